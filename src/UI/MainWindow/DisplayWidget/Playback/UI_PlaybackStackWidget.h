/*
 * Ties the video panes, the playback bar and the dialogs of one page together behind a single
 * interface. Commands leave as signals, some naming a device by sIotId and others a player by
 * nPlayId; results come back as Set and Refresh calls that use the same two kinds of id. The
 * current device id, the last position, the auto-pause flag and the pause lock are kept here, and
 * the small getters return their members as they stand.
 */
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <atomic>

#include "Common/DeviceTreeRecord.h"
#include "UI/Common/PageFullScreen.h"

// These types are held by pointer, so forward declarations do; PageFullScreen is a value member
// below and needs its full header.
class QTimer;
class UI_FullScreenTips;
class UI_LiveReminder;
class UI_PlaybackBar;
class UI_SplitPlayback;
class UI_VodEmpty;

// The playback page of the main window (page 1): one or two panes above the playback bar. It turns the
// user's actions into its signals, which the main window passes to the playback control, and shows the
// control's answers through the operations below.
class UI_PlaybackStackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPauseLockMs = 1000;

    explicit UI_PlaybackStackWidget(QWidget* parent = nullptr);
    ~UI_PlaybackStackWidget() override;

    void InterruptRecord();
    void ClearPlayback();
    void ResetPlayback();
    void setFullScreen(bool bFull);
    void SetAutoPause(bool bAutoPause);
    void SelectIot(QString sIotId);
    void DragListToPlayback(QStringList fullList);
    void RefreshVod(QVector<DeviceTree_t> list);

    void SetMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud);
    void SetCurVodPosition(qlonglong timestampInMs);
    void RefreshCloudRecords(QString sIotId);
    void RefreshSDRecords(QString sIotId);
    void SetRemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void SetUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void SetVodEmpty(int nPlayId, QString sIotId);
    void VodFirstFrameArrived(int nPlayId);
    void SetVodMuteStatus(QString sIotId, bool bMute);
    void VodPlayCompletion(QString sIotId);
    void SetVodPlayError(int nPlayId, int code, int subCode, QString message);
    void SetVodPlayStatus(QString sIotId, int nPlayStatus);
    void SetVodRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void SetVodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile);

    QString CurrentIot() const { return m_sIotId; }
    bool IsAutoPause() const { return m_bAutoPause; }
    // Reads an atomic, so a call from another thread needs no lock, but the answer is a snapshot
    // that may be out of date at once.
    bool IsPauseLocked() const { return m_bPauseLock.load(); }
    // The pointers behind these getters start as null and are returned unchecked.
    UI_PlaybackBar* Bar() const { return m_pBar; }
    UI_SplitPlayback* Split() const { return m_pSplit; }
    UI_LiveReminder* Reminder() const { return m_pReminder; }
    UI_VodEmpty* VodEmptyDialog() const { return m_pVodEmpty; }
    UI_FullScreenTips* FullScreenTips() const { return m_pFullScreenTips; }


public slots:
    void slot_SeekTo(qlonglong qtime);
    void slot_OverRange(bool bOver);
    void slot_SwitchCloud(bool bCloud);

signals:
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);
    void sig_PlayVod(QString sIotId, QDate date, bool bCloud);
    void sig_StopVod(int nPlayId);
    // By the parameter names the seek time is in seconds while SetCurVodPosition takes
    // milliseconds, so 1700000000 here matches 1700000000000 there.
    void sig_VodSeekTo(int nPlayId, qlonglong timeStampSec);
    void sig_VodSetSpeed(int nPlayId, float speed);
    void sig_VodPause(int nPlayId, bool pause);
    void sig_VodMute(int nPlayId, bool mute);
    void sig_VodSnapShot(int nPlayId);
    void sig_VodRecorder(int nPlayId, bool record);
    void sig_FullScreen(bool bFull);

protected:
    // Qt delivers a key here when this widget has the focus or a focused child ignores the key.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitConnect();
    void setIot(QString sIotId);
    void StartDevice(const QString& sIotId, bool bSetCalendar);
    QList<int> PlayerIds() const;
    void OnSplitPause(bool bPause);
    void OnVodEmptyTips();
    void LeaveFullScreenByKey();
    void CentreAbove(QWidget* window);

    UI_SplitPlayback* m_pSplit = nullptr;
    UI_PlaybackBar* m_pBar = nullptr;
    UI_FullScreenTips* m_pFullScreenTips = nullptr;
    UI_LiveReminder* m_pReminder = nullptr;
    UI_VodEmpty* m_pVodEmpty = nullptr;
    QTimer* m_pPauseLockTimer = nullptr;
    PageFullScreen m_fullScreen;
    QString m_sIotId;
    qint64 m_lastPosition = 0;
    // Brace form because std::atomic cannot be copy-initialised from a bool before C++17.
    std::atomic<bool> m_bPauseLock{false};
    bool m_bAutoPause = false;
};
