#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"

// The live page of the main window (page 0). For now an empty page: it offers the signals and operations
// through which the main window routes live requests and results; its panes, bar and PTZ panel come
// later. Every operation the main window calls is recorded in calls(), in order.
class UI_LiveStackWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_LiveStackWidget(QWidget* parent = nullptr);
    ~UI_LiveStackWidget() override;

    // Stops a running live recording (nothing when none runs), a running intercom.
    void InterruptRecord();
    void InterruptIntercom();
    // Stops the intercom and every pane and resets the split display and the bar.
    void ResetLive();
    // Erases the remembered live panes, on the global thread pool.
    void ClearRememberPlay();
    // Restores the remembered live panes for the devices of the list.
    void ContinuePlay(QVector<DeviceTree_t> list);
    // Re-checks every pane against the device model after a new device list.
    void UpdateDeviceList();
    // Retries every pane that holds a device.
    void NetworkReconnected();
    void SetVideoAutoPause(bool bAutoPause);
    void SetFullScreen(bool bFull);
    void SetMaximized(bool bMax);
    // Stops a running recording and plays the device in the next pane.
    void PlayIot(QString sIotId);
    // Places dropped devices into free panes.
    void DragList(QStringList list);

    // Results of the live control, passed on to the pane, the bar or a toast.
    void LiveFirstFrameArrived(int nPlayId);
    void LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg);
    void LiveInterComStatus(QString sIotId, int nStatus);
    void LiveMuteStatus(QString sIotId, bool bMute);
    void LivePlayError(int nPlayId, int code, int subCode, QString message);
    void LivePlayStatus(QString sIotId, int nPlayStatus);
    void LiveStreamTypeStatus(QString sIotId, int nStreamType);
    void OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void PtzSpeedStatus(QString sIotId, int ptzSpeed, qlonglong nTime);
    void PtzLimitReached(QString sIotId, int ptzStatus, qlonglong nTime);
    void LivePhotoStatus(QString sIotId, int nStatus, QString sSnapShotFile);
    void LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime);
    void RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);

    bool IsVideoAutoPause() const { return m_bVideoAutoPause; }
    bool IsMaximized() const { return m_bMaximized; }
    bool IsFullScreen() const { return m_bFullScreen; }

    // The operations called so far, as "Name" or "Name(arg,...)".
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

signals:
    void sig_LiveStartPlay(int nPlayNum, QString sIotId, int nStreamType);
    void sig_LiveStopPlay(int nPlayNum);
    void sig_Photo(QString sIotId);
    void sig_Record(QString sIotId);
    void sig_InterCom(QString sIotId);
    void sig_SoundOff(QString sIotId);
    void sig_OneClickMasking(QString sIotId);
    void sig_PTZCalibrate(QString sIotId);
    void sig_SelLiveView(QString sIotId);
    void sig_GetSingleIotInfo(QString sIotId);
    void sig_SendLiveFocusIot(QString sIotId);
    void sig_OneKeyAlarm(QString sIotId, int operate);
    void sig_PTZControl(bool bStart, QString sIotId, int actionType, int nSpeed);
    void sig_ChangeResolution(int nResolution);
    void sig_AdjustPTZWidth(bool bOpen);
    void sig_FullScreen(bool bFull);

private:
    void Note(const QString& call) { m_calls << call; }

    bool m_bVideoAutoPause = false;
    bool m_bMaximized = false;
    bool m_bFullScreen = false;
    QStringList m_calls;
};
