#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"
#include "UI/Common/PageFullScreen.h"

class QGridLayout;
class QKeyEvent;
class UI_FullScreenTips;
class UI_IntercomTips;
class UI_LiveBar;
class UI_LivePlayExistTips;
class UI_LiveReminder;
class UI_PTZ;
class UI_PTZTips;
class UI_SplitDisplay;

// The live page of the main window (page 0): the split display of live panes, the PTZ panel beside it and
// the live bar below, wired to each other. The main window calls its operations (device lists, results of
// the live control, network loss and return, logout) and re-emits its signals to the business layer. The
// page itself handles full screen, the PTZ panel, snapshot and recording results, the PTZ limit and
// intercom error hints and the notices that dropped devices cannot be placed.
class UI_LiveStackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPtzPanelWidth = 174;
    static constexpr int kLiveBarHeight = 57;
    static constexpr int kReminderRaise = 50;

    explicit UI_LiveStackWidget(QWidget* parent = nullptr);
    ~UI_LiveStackWidget() override;

    // Stops a running live recording, a running intercom (through the live bar).
    void InterruptRecord();
    void InterruptIntercom();
    // Stops the intercom and every pane, resets the split display and clears the bar.
    void ResetLive();
    // Erases the remembered live layout, on the global thread pool.
    void ClearRememberPlay();
    // Restores the remembered live layout for the devices of the list.
    void ContinuePlay(QVector<DeviceTree_t> list);
    // Re-checks every pane against the device model after a new device list.
    void UpdateDeviceList();
    // Retries every pane that holds a device.
    void NetworkReconnected();
    void SetVideoAutoPause(bool bAutoPause);
    // Enters (true) or leaves (false) full screen.
    void SetFullScreen(bool bFull);
    void SetMaximized(bool bMax);
    // Stops a running recording and plays the device in the focused pane.
    void PlayIot(QString sIotId);
    // Places dropped devices into free panes.
    void DragList(QStringList list);
    void IotPropertiesChanged(QString sIotId);

    // Results of the live control, passed on to the panes, the bar or a hint.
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
    void UpdateOneClickMasking();

    bool IsVideoAutoPause() const { return m_bVideoAutoPause; }
    bool IsMaximized() const { return m_bMaximized; }
    // Whether the page is out of the main window as a full-screen window of its own.
    bool IsFullScreen() const { return m_bFullScreen; }

    // The parts, for the main window's and the end-to-end tests.
    UI_SplitDisplay* splitDisplay() const { return widget_Live; }
    UI_LiveBar* liveBar() const { return widget_LiveBar; }
    UI_PTZ* ptzPanel() const { return widget_PTZ; }
    UI_LiveReminder* reminder() const { return m_pLiveReminder; }
    UI_LivePlayExistTips* playExistTips() const { return m_pPlayExistTips; }
    UI_FullScreenTips* fullScreenTips() const { return m_pFullScreenTips; }
    UI_IntercomTips* intercomTips() const { return m_pIntercomTips; }
    UI_PTZTips* ptzTips() const { return m_pPTZTips; }

signals:
    void sig_LiveStartPlay(int nPlayNum, QString sIotId, int nStreamType);
    void sig_LiveStopPlay(int nPlayNum);
    void sig_Photo(QString sIotId);
    void sig_Record(QString sIotId, bool bStart);
    void sig_InterCom(QString sIotId);
    void sig_SoundOff(QString sIotId);
    void sig_AdjustPTZWidth(bool bOpen);
    void sig_OneClickMasking(QString sIotId);
    void sig_OneKeyAlarm(QString sIotId, int operate);
    void sig_ChangeResolution(int nResolution);
    void sig_FullScreen(bool bFull);
    void sig_PTZCalibrate(QString sIotId);
    void sig_PTZControl(bool bStart, QString sIotId, int actionType, int nSpeed);
    void sig_SelLiveView(QString sIotId);
    void sig_GetSingleIotInfo(QString sIotId);
    void sig_SendLiveFocusIot(QString sIotId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void ConnectParts();
    void OnShowPTZ(bool bShow, QString sIotId);
    void OnClosePTZ();
    void OnBarStopPlay();
    // Leaves full screen as Esc and the hint's request do: flags back, normal size, bar button back.
    void LeaveFullScreenByKey();
    // Top-left corner that centres a widget of that size on the page, in screen coordinates.
    QPoint CentredFor(const QSize& size) const;
    void ShowReminder();

    QGridLayout* gridLayout = nullptr;
    UI_SplitDisplay* widget_Live = nullptr;
    UI_PTZ* widget_PTZ = nullptr;
    UI_LiveBar* widget_LiveBar = nullptr;

    UI_LiveReminder* m_pLiveReminder = nullptr;
    UI_LivePlayExistTips* m_pPlayExistTips = nullptr;
    UI_FullScreenTips* m_pFullScreenTips = nullptr;
    UI_IntercomTips* m_pIntercomTips = nullptr;
    UI_PTZTips* m_pPTZTips = nullptr;

    // The live page shows the hint before it centres it.
    PageFullScreen m_fullScreen{PageFullScreen::HintOrder::ShowThenCentre};
    bool m_bMaximized = false;
    bool m_bVideoAutoPause = false;
    bool m_bFullScreen = false;
    // The main window was widened for the open PTZ panel and is owed the width back.
    bool m_bPtzWidthAdded = false;
};
