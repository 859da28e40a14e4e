#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"

// The playback page of the main window (page 1). For now an empty page: it offers the signals and
// operations through which the main window routes playback requests and results; panes, bar and time
// line come later. Every operation the main window calls is recorded in calls(), in order.
class UI_PlaybackStackWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_PlaybackStackWidget(QWidget* parent = nullptr);
    ~UI_PlaybackStackWidget() override;

    // Stops a running playback recording through the bar.
    void InterruptRecord();
    // On leaving the page: resets the bar buttons, clears both panes' caches, hides the second pane.
    void ClearPlayback();
    // Clears both panes and the bar and forgets the current device.
    void ResetPlayback();
    void setFullScreen(bool bFull);
    void SetAutoPause(bool bAutoPause);
    // Selects the device (speed back to 1x).
    void SelectIot(QString sIotId);
    void DragListToPlayback(QStringList fullList);
    // Re-checks the current playback device after a new device list.
    void RefreshVod(QVector<DeviceTree_t> list);

    // Results of the playback control, passed on to the bar or the panes.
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

    QString CurrentIot() const { return m_sCurIotId; }
    bool IsAutoPause() const { return m_bAutoPause; }

    // The operations called so far, as "Name" or "Name(arg,...)".
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

signals:
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);
    void sig_PlayVod(QString sIotId, QDate date, bool bCloud);
    void sig_StopVod(int nPlayId);
    void sig_VodSeekTo(int nPlayId, qlonglong timeStampSec);
    void sig_VodSetSpeed(int nPlayId, float speed);
    void sig_VodPause(int nPlayId, bool pause);
    void sig_VodMute(int nPlayId, bool mute);
    void sig_VodSnapShot(int nPlayId);
    void sig_VodRecorder(int nPlayId, bool record);
    void sig_FullScreen(bool bFull);

private:
    void Note(const QString& call) { m_calls << call; }

    QString m_sCurIotId;
    bool m_bAutoPause = false;
    QStringList m_calls;
};
