#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

#include "BL/BL_NetworkMonitor.h"
#include "Common/SharedTypes.h"

class BL_ConfigInfo;
class BL_DeviceManage;
class BL_EventMsg;
class BL_MsgPlayControl;
class BL_IotManage;
class BL_LivePlayControl;
class BL_VodPlayControl;
class BL_Login;
class IIotOaManage;
class IotConnectChannelMgr;
class QTimer;
class QTranslator;
class QWidget;
class UI_MainDlg;
class UI_MainLogin;
class UI_NetworkTips;

// Composition root: installs the translation, creates the business objects and the windows once, wires
// their signals to each other, starts the network monitor and the remembered-sign-in check that brings
// the first window up, and carries the steps that belong to no single object: the device-cloud sign-in
// after the cloud sign-in, the hand-over of each device list to the main window, the network dialog,
// the restart for a language change and the daily removal of old log files.
class WindowManage : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestartExitCode = 9528;
    static constexpr int kLogCleanupIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr int kLogKeepDays = 14;

    // What a test may set before the objects are made; the defaults are the program's.
    struct Options {
        int probeTimeoutMs = BL_NetworkMonitor::kProbeTimeoutMs;  // reachability probe time-out
        int probePauseMs = BL_NetworkMonitor::kPauseMs;           // pause between two probes
        QString logFolder;               // empty: the data folder's "/log"
        std::function<QDateTime()> now;  // empty: the current local time
    };

    explicit WindowManage(bool english, QObject* parent = nullptr);
    WindowManage(bool english, const Options& options, QObject* parent = nullptr);
    ~WindowManage() override;

    bool isEnglish() const { return m_language == 1; }
    int language() const { return m_language; }
    // The window on screen at start: the login window.
    QWidget* mainWindow() const;
    UI_MainLogin* loginWindow() const { return m_loginWindow; }
    UI_MainDlg* mainDialog() const { return m_mainDlg; }
    UI_NetworkTips* networkTips() const { return m_networkTips; }
    BL_Login* signInLogic() const { return m_login; }
    BL_ConfigInfo* customerConfig() const { return m_configInfo; }
    BL_IotManage* deviceLogic() const { return m_iotManage; }
    IotConnectChannelMgr* eventChannel() const { return m_channel; }
    BL_NetworkMonitor* networkMonitor() const { return m_networkMonitor; }
    BL_LivePlayControl* liveControl() const { return m_liveControl; }
    BL_VodPlayControl* vodControl() const { return m_vodControl; }
    BL_DeviceManage* deviceManage() const { return m_deviceManage; }
    BL_EventMsg* eventMsg() const { return m_eventMsg; }
    BL_MsgPlayControl* msgPlayControl() const { return m_msgControl; }
    IIotOaManage* iotOaManage() const { return m_IIotOaManage; }
    QTimer* logCleanupTimer() const { return m_logTimer; }

    // Removes the ".log" files of the log folder last changed more than 14 days ago (at start and then
    // every 24 hours). Sub-folders and other files stay.
    void ClearExpiredLogs();

public slots:
    // The cloud sign-in succeeded and delivered the device cloud's authorisation code.
    void slot_AuthCode(QString sAuthCode);
    // Result of the device-cloud sign-in.
    void slot_IotLoginCB(bool result);
    void slot_ChangeLanguage(LanguageStyle language);
    void slot_ContactUs();
    // A new device list is in the device model.
    void slot_UpdateDeviceList();
    void slot_RefreshDeviceTree();
    void slot_NetworkStatusChanged(bool bConnected);

private:
    void InitObjects(bool english);
    void ConnectLoginSignals();
    void ConnectMainSignals();
    void ConnectPlaybackSignals();
    // Hands the signed-in account to the remembered live layout.
    void BindLiveLayoutToAccount();
    // Finishes every live recording in progress before returning.
    QString LogFolder() const;
    QDateTime Now() const;

    QTranslator* m_translator = nullptr;
    IIotOaManage* m_IIotOaManage = nullptr;
    IotConnectChannelMgr* m_channel = nullptr;
    BL_Login* m_login = nullptr;
    BL_IotManage* m_iotManage = nullptr;
    BL_NetworkMonitor* m_networkMonitor = nullptr;
    BL_LivePlayControl* m_liveControl = nullptr;
    BL_VodPlayControl* m_vodControl = nullptr;
    BL_DeviceManage* m_deviceManage = nullptr;
    BL_EventMsg* m_eventMsg = nullptr;
    BL_MsgPlayControl* m_msgControl = nullptr;
    BL_ConfigInfo* m_configInfo = nullptr;
    UI_MainLogin* m_loginWindow = nullptr;
    UI_MainDlg* m_mainDlg = nullptr;
    UI_NetworkTips* m_networkTips = nullptr;
    QTimer* m_logTimer = nullptr;
    int m_language = 0;
    Options m_options;
};
