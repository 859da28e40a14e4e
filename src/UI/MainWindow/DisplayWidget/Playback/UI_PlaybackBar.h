#pragma once

#include <QDate>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "UI_TimeLine.h"

class CalendarV2;
class QLabel;
class QPushButton;
class QTimer;
class UI_PlaybackSpeed;
class UI_PushButton;

// Control bar of the playback page: play controls, day, source and full screen above the day's time line.
// It reads the device and record models, drives its time line and pop-ups, and reports the rest by signals.
class UI_PlaybackBar : public QWidget {
    Q_OBJECT
public:
    // Time the refresh button ignores clicks after an accepted one.
    static constexpr int kRefreshBlockMs = 300;

    explicit UI_PlaybackBar(QWidget* parent = nullptr);
    ~UI_PlaybackBar() override;

    void UpdateBtnStates(QString sIotId);
    void ResetBar();
    void ClearTimeLine();
    void SetCurVodPosition(QDateTime dt, qint64 posMs);
    QDate GetSelectedDate() const;
    bool IsCloud() const { return m_bCloud; }
    void SetCalendarCloud(bool bCloud);
    void SetMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud);
    // The device's stored cloud files or card ranges of the day on the time line, in that source's mode.
    void RefreshCloudRecords(QString sIotId);
    void RefreshSDRecords(QString sIotId);
    // Hands the time line the segments of a day, sorted, with the last one cut at its midnight.
    void ShowSegments(QVector<RecordSegment_t> segments, bool logCut);

    void ResetSpeed();
    void ApplySpeed(bool bAll);
    void SetMuteState(QString sIotId, bool bMute);
    void SetFullScreenState(bool bFull);
    void SetVodPause(bool bPause);
    void VodPlayCompletion(QString sIotId);
    void InterruptRecord();

    QString IotId() const { return m_sIotId; }
    bool IsOverRange() const { return m_bOverRange; }
    UI_TimeLine* TimeLine() const { return m_pTimeLine; }
    UI_PlaybackSpeed* SpeedChooser() const { return m_PlaybackSpeed; }
    CalendarV2* Calendar() const { return m_CalendarV2; }

public slots:
    void slot_ChooseSpeed();

signals:
    void sig_SeekTo(qlonglong qtime);
    void sig_OverRange(bool bOver);
    void sig_VodSetSpeed(double speed);
    void sig_VodMute(bool mute);
    void sig_VodPause(bool pause);
    void sig_FullScreen(bool bFull);
    void sig_Refresh();
    void sig_SwitchCloud(bool bCloud);
    void sig_VodSnapShot();
    void sig_VodRecorder(bool record);
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitUi();
    void InitConnect();
    void UpdateIotBtns(const QString& sIotId);
    void SetPlayBtnsEnabled(bool bEnabled);
    void SetDSTRangeFor(const QString& sIotId);
    void OnSeekTo(qlonglong secs);
    void OnOverRange();
    void OnPauseClicked();
    void OnSoundClicked();
    void OnRecordClicked();
    void OnFullScreenClicked();
    void OnLocalClicked();
    void OnCloudClicked();
    void OnRefreshClicked();
    void OnSpeedChosen(double speed);
    void OnDateClicked();
    void OnDateChosen(QDate date);

    QPixmap m_pixBackground;
    QPixmap m_pixScaled;
    QSize m_scaledFor;
    QString m_sIotId;
    bool m_bCloud = false;
    UI_PlaybackSpeed* m_PlaybackSpeed = nullptr;
    CalendarV2* m_CalendarV2 = nullptr;
    bool m_bOverRange = false;

    UI_PushButton* m_pPause = nullptr;
    UI_PushButton* m_pSpeed = nullptr;
    UI_PushButton* m_pSound = nullptr;
    UI_PushButton* m_pPhoto = nullptr;
    UI_PushButton* m_pRecord = nullptr;
    QPushButton* m_pDateEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QWidget* m_pSourceBox = nullptr;
    UI_PushButton* m_pLocal = nullptr;
    UI_PushButton* m_pCloud = nullptr;
    UI_PushButton* m_pRefresh = nullptr;
    UI_PushButton* m_pFullScreen = nullptr;
    UI_PushButton* m_pDecrease = nullptr;
    UI_TimeLine* m_pTimeLine = nullptr;
    UI_PushButton* m_pIncrease = nullptr;
    QTimer* m_pRefreshTimer = nullptr;
};
