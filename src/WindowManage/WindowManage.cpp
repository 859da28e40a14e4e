/*
 * Creates the business objects and the windows, wires them together with signals and slots, and
 * steers the steps that involve more than one of them. Requests travel from a window to a business
 * object, and results come back mostly over queued connections, so window code runs from the event
 * loop. Sign-in passes through here in stages: an authorisation code goes to the device cloud, its
 * answer opens the main window, and the device list that follows may resume the previous live
 * play. Objects are created first, then connected, and only then started, so that no early signal
 * is lost. The class also sweeps old log files and reacts to network and language changes.
 */
#include "WindowManage/WindowManage.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QTimer>
#include <QTranslator>

#include "BL/BL_ConfigInfo.h"
#include "BL/BL_DeviceManage.h"
#include "BL/BL_EventMsg.h"
#include "BL/BL_IotManage.h"
#include "BL/BL_LivePlayControl.h"
#include "BL/BL_Login.h"
#include "BL/BL_MsgPlayControl.h"
#include "BL/BL_NetworkMonitor.h"
#include "BL/BL_VodPlayControl.h"
#include "Common/AccountRecords.h"
#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "Common/DataPaths.h"
#include "Common/DeviceTreeRecord.h"
#include "Common/IIotOaManage.h"
#include "Common/IotConnectChannelMgr.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/LoginRecords.h"
#include "Common/RememberPlayConfig.h"
#include "Common/RequestManage.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_NetworkTips.h"

WindowManage::WindowManage(bool english, QObject* parent) : WindowManage(english, Options(), parent) {}

// The order is fixed: the connect functions dereference pointers that InitObjects sets, and the
// monitor and the login start last.
WindowManage::WindowManage(bool english, const Options& options, QObject* parent)
    : QObject(parent), m_options(options) {
    InitObjects(english);
    ConnectLoginSignals();
    ConnectMainSignals();
    // The monitor probes on a thread of its own, while the slot shows and hides widgets. Queueing
    // moves the call to this object's thread, where widgets may be touched.
    connect(m_networkMonitor, &BL_NetworkMonitor::sig_NetworkStatusChanged, this,
            &WindowManage::slot_NetworkStatusChanged, Qt::QueuedConnection);
    // From here on the objects may emit: every connection exists.
    m_networkMonitor->StartMonitor();
    m_login->Init();
}

// The business objects and the windows live until the process ends; only the translator and the
// timer go with us.
WindowManage::~WindowManage() {
    // The monitor's probe thread must end before the process does (it holds TLS state).
    delete m_networkMonitor;
    // The windows go with the composition root that made them.
    delete m_networkTips;
    // The dialog goes before the play controls it is connected to; Qt drops a destroyed object's
    // connections, so late reports from the controls no longer reach it.
    delete m_mainDlg;
    delete m_loginWindow;
    // The play controls' players run threads of their own that call back into them: they are stopped
    // and joined here, after the windows that show their views, not left running into the exit.
    delete m_msgControl;
    delete m_vodControl;
    delete m_liveControl;
}

// The window handed out is the login window, not m_mainDlg, which slot_IotLoginCB shows after a
// successful sign-in.
QWidget* WindowManage::mainWindow() const { return m_loginWindow; }

// The translator is installed before a window is created, because constructors such as that of
// UI_NetworkTips call tr() once and keep the resulting text.
void WindowManage::InitObjects(bool english) {
    // 1 selects the English translation file and 0 the Chinese one.
    m_language = english ? 1 : 0;
    m_translator = new QTranslator(this);
    m_translator->load(m_language == 1 ? TRANSLATION_EN_US : TRANSLATION_ZH_CN,
                       QCoreApplication::applicationDirPath());
    QCoreApplication::installTranslator(m_translator);

    // A queued signal stores copies of its arguments in an event, which Qt can do only for types
    // known to its metatype system. The record types carried by queued signals are therefore
    // registered before they are needed.
    qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
    qRegisterMetaType<LoggedInfo_t>("LoggedInfo_t");

    m_login = new BL_Login();
    m_iotManage = new BL_IotManage();
    m_channel = new IotConnectChannelMgr();
    // It gets no parent, so its lifetime is ended by hand in the destructor. The two timing values
    // come from the options.
    m_networkMonitor = new BL_NetworkMonitor(nullptr, m_options.probeTimeoutMs, m_options.probePauseMs);
    m_liveControl = new BL_LivePlayControl();
    m_vodControl = new BL_VodPlayControl();
    m_msgControl = new BL_MsgPlayControl();
    m_eventMsg = new BL_EventMsg();
    m_deviceManage = new BL_DeviceManage();
    m_configInfo = new BL_ConfigInfo();
    m_IIotOaManage = new IIotOaManage();
    m_loginWindow = new UI_MainLogin();
    m_mainDlg = new UI_MainDlg();
    m_networkTips = new UI_NetworkTips();

    // A QTimer first fires after a full interval, so the direct call below does one sweep at
    // start-up and the timer repeats it while the program runs.
    m_logTimer = new QTimer(this);
    connect(m_logTimer, &QTimer::timeout, this, &WindowManage::ClearExpiredLogs);
    m_logTimer->start(kLogCleanupIntervalMs);
    ClearExpiredLogs();
}

// Wires sign-in, verification, upgrade notices, user info and sign-out. Signals from the window to
// BL_Login use the default connection, which is a plain call when the emitter runs on the
// receiver's thread. Most answers are queued, so the window handles them after the emitting code
// has returned.
void WindowManage::ConnectLoginSignals() {
    BL_Login* login = m_login;
    UI_MainLogin* window = m_loginWindow;
    UI_MainDlg* mainDlg = m_mainDlg;
    const auto queued = Qt::QueuedConnection;

    connect(window, &UI_MainLogin::LoginSignal, login, &BL_Login::slot_Login);
    // The sign-in chain passes through this object: sig_AuthCode reaches slot_AuthCode, which
    // hands the code to m_IIotOaManage, whose sig_LoginCB then brings the outcome to
    // slot_IotLoginCB.
    connect(login, &BL_Login::sig_AuthCode, this, &WindowManage::slot_AuthCode, queued);
    connect(m_IIotOaManage, &IIotOaManage::sig_LoginCB, this, &WindowManage::slot_IotLoginCB);
    connect(login, &BL_Login::sig_Logging, window, &UI_MainLogin::slot_Logging, queued);
    connect(login, &BL_Login::sig_PwdWrong, window, &UI_MainLogin::slot_PwdWrong, queued);
    connect(login, &BL_Login::sig_VersionLow, window, &UI_MainLogin::slot_VersionLow, queued);
    connect(login, &BL_Login::sig_AccountMerge, window, &UI_MainLogin::slot_AccountMerge, queued);
    connect(login, &BL_Login::sig_Unregistered, window, &UI_MainLogin::slot_Unregistered, queued);
    connect(login, &BL_Login::sig_beStopServering, window, &UI_MainLogin::slot_beStopServering, queued);
    connect(window, &UI_MainLogin::sig_SendAgain, login, &BL_Login::slot_RequestVeriCode);
    connect(window, &UI_MainLogin::sig_EnterCode, login, &BL_Login::slot_ConfirmVeriCode);
    connect(login, &BL_Login::sig_RequestVerifyCodeSuccess, window, &UI_MainLogin::slot_showVerification,
            queued);
    connect(login, &BL_Login::sig_RequestCodeTooOften, window, &UI_MainLogin::slot_RequestCodeTooOften,
            queued);
    connect(login, &BL_Login::sig_RequestCodeOvermuch, window, &UI_MainLogin::slot_RequestCodeOvermuch,
            queued);
    connect(login, &BL_Login::sig_LoginErrorResp, window, &UI_MainLogin::slot_LoginErrorResp, queued);
    connect(login, &BL_Login::sig_DifferentRegion, window, &UI_MainLogin::slot_DifferentRegion, queued);
    connect(login, &BL_Login::sig_EnterVerifyCodeError, window, &UI_MainLogin::slot_CodeWrong, queued);
    connect(login, &BL_Login::sig_VerifyCodeExpired, window, &UI_MainLogin::slot_CodeExpried, queued);
    connect(login, &BL_Login::sig_StopServeInfo, window, &UI_MainLogin::slot_StopServeInfo, queued);
    connect(login, &BL_Login::sig_VersionUpgradeInfo, window, &UI_MainLogin::slot_VersionUpgradeInfo, queued);
    // These two are not queued: emitted on the window's thread, they run to completion before
    // BL_Login continues, so making them queued would change the order of its steps.
    connect(login, &BL_Login::sig_LoginNext, window, &UI_MainLogin::slot_LoginNext);
    connect(login, &BL_Login::sig_LoginLast, window, &UI_MainLogin::slot_LoginLast);
    // Passing this as the context object runs the lambda on this object's thread and removes the
    // connection when this object is destroyed.
    connect(
        login, &BL_Login::sig_NoVersionUpgrade, this,
        [mainDlg] {
            LOG(INFO) << "No version upgrade.";
            mainDlg->show();
        },
        queued);
    qRegisterMetaType<AccountInfo_t>("AccountInfo_t");
    // One answer feeds two windows. The login window needs the uid as well, because it is the one
    // that slot_ContactUs asks for customer service.
    connect(
        login, &BL_Login::sig_GetUserInfoSuccess, this,
        [window, mainDlg](AccountInfo_t info) {
            mainDlg->SetUserInfo(info);
            window->SetCustomerServiceUserId(info.uid);
        },
        queued);
    connect(login, &BL_Login::sig_ShowHeadPortrait, mainDlg, &UI_MainDlg::slot_ShowHeadPortrait, queued);
    connect(window, &UI_MainLogin::sig_CancelUpgrade, this,
            [] { LOG(INFO) << "The user cancelled the upgrade."; });
    connect(window, &UI_MainLogin::sig_Known, login, &BL_Login::slot_JudgeLoginLast);
    // The session is cleared before slot_Logout gives the login window its turn, so a new sign-in
    // does not start on top of the old account's data. Keep the two resets first when adding steps
    // here.
    connect(mainDlg, &UI_MainDlg::sig_Logout, this, [this, login, window] {
        // The signed-out account's identity and devices go with it, answers still on their way included.
        login->SignedOut();
        m_iotManage->ResetSession();
        login->slot_JudgeLoginLast();
        window->slot_Logout();
    });
    connect(window, &UI_MainLogin::sig_GetCustomerConfig, m_configInfo,
            &BL_ConfigInfo::slot_GetCustomerConfig);
    qRegisterMetaType<CustomerConfigInfo_t>("CustomerConfigInfo_t");
    connect(m_configInfo, &BL_ConfigInfo::sig_GetCustomerConfigReponse, window,
            &UI_MainLogin::slot_GetCustomerConfigReponse, queued);
}

// Connects the main dialog to the device, live, message and account objects. The dialog is the
// hub: it emits commands and receives results, and the business objects do not call it directly.
void WindowManage::ConnectMainSignals() {
    UI_MainDlg* mainDlg = m_mainDlg;
    BL_IotManage* devices = m_iotManage;
    BL_LivePlayControl* live = m_liveControl;
    IotConnectChannelMgr* channel = m_channel;
    const auto queued = Qt::QueuedConnection;

    connect(mainDlg, &UI_MainDlg::sig_ChangeLanguage, this, &WindowManage::slot_ChangeLanguage);
    connect(mainDlg, &UI_MainDlg::sig_ContactUs, this, &WindowManage::slot_ContactUs);
    connect(mainDlg, &UI_MainDlg::sig_GetUserInfo, m_login, &BL_Login::slot_GetUserInfo);
    // The device list comes to this object and not straight to the dialog, because
    // slot_UpdateDeviceList must convert it and may have to resume the last play. The status
    // signals below need neither and go directly to the dialog.
    connect(devices, &BL_IotManage::sig_UpdateDeviceList, this, &WindowManage::slot_UpdateDeviceList, queued);
    connect(devices, &BL_IotManage::sig_UpdateIotStatus, mainDlg, &UI_MainDlg::slot_UpdateIotStatus, queued);
    connect(devices, &BL_IotManage::sig_IotPermissionChanged, mainDlg, &UI_MainDlg::slot_IotPermissionChanged,
            queued);
    connect(mainDlg, &UI_MainDlg::sig_Refresh, this, &WindowManage::slot_RefreshDeviceTree);

    // Live view commands. With the default connection type, an emit on the control's own thread
    // returns only after the control's slot has run.
    connect(mainDlg, &UI_MainDlg::sig_LiveStartPlay, live, &BL_LivePlayControl::slot_StartPlay);
    connect(mainDlg, &UI_MainDlg::sig_LiveStopPlay, live, &BL_LivePlayControl::slot_StopPlay);
    connect(mainDlg, &UI_MainDlg::sig_Photo, live, &BL_LivePlayControl::slot_LiveSnapShot);
    connect(mainDlg, &UI_MainDlg::sig_Record, live, &BL_LivePlayControl::slot_LiveRecorder);
    connect(mainDlg, &UI_MainDlg::sig_SoundOff, live, &BL_LivePlayControl::slot_LiveMute);
    connect(mainDlg, &UI_MainDlg::sig_LiveMutePure, live, &BL_LivePlayControl::slot_LiveMutePure);
    connect(mainDlg, &UI_MainDlg::sig_InterCom, live, &BL_LivePlayControl::slot_LiveInterCom);
    connect(mainDlg, &UI_MainDlg::sig_SelLiveView, live, &BL_LivePlayControl::slot_SelLiveView);
    connect(mainDlg, &UI_MainDlg::sig_OneClickMasking, live, &BL_LivePlayControl::slot_OneClickMasking);
    connect(mainDlg, &UI_MainDlg::sig_OneKeyAlarm, live, &BL_LivePlayControl::slot_OneKeyAlarm);
    connect(mainDlg, &UI_MainDlg::sig_PTZControl, live, &BL_LivePlayControl::slot_PTZControl);
    connect(mainDlg, &UI_MainDlg::sig_PTZCalibrate, live, &BL_LivePlayControl::slot_PTZCalibrate);
    // Qt calls receivers in the order they were connected. The message control connects to this
    // same signal further down, so the live players are torn down first; moving this line below
    // that one would reverse it.
    connect(mainDlg, &UI_MainDlg::sig_DestroyLivePlayers, live, &BL_LivePlayControl::slot_DestroyLivePlayers);

    // Live view reports. The players work on threads of their own, and queueing brings what they
    // report to the dialog's thread, so these connections must not be made direct.
    connect(live, &BL_LivePlayControl::sig_LivePlayStatus, mainDlg, &UI_MainDlg::slot_LivePlayStatus, queued);
    connect(live, &BL_LivePlayControl::sig_LivePlayError, mainDlg, &UI_MainDlg::slot_LivePlayError, queued);
    connect(live, &BL_LivePlayControl::sig_LiveSnapShotStatus, mainDlg, &UI_MainDlg::slot_LivePhotoStatus,
            queued);
    connect(live, &BL_LivePlayControl::sig_LiveRecordStatus, mainDlg, &UI_MainDlg::slot_LiveRecordStatus,
            queued);
    connect(live, &BL_LivePlayControl::sig_LiveMuteStatus, mainDlg, &UI_MainDlg::slot_LiveMuteStatus, queued);
    connect(live, &BL_LivePlayControl::sig_LiveInterComStatus, mainDlg, &UI_MainDlg::slot_LiveInterComStatus,
            queued);
    connect(live, &BL_LivePlayControl::sig_LiveInterComError, mainDlg, &UI_MainDlg::slot_LiveInterComError,
            queued);
    connect(live, &BL_LivePlayControl::sig_LiveStreamTypeStatus, mainDlg,
            &UI_MainDlg::slot_LiveStreamTypeStatus, queued);
    connect(live, &BL_LivePlayControl::sig_PTZ_Status, mainDlg, &UI_MainDlg::slot_PTZStatus, queued);
    connect(live, &BL_LivePlayControl::sig_Ptz_Speed_Status, mainDlg, &UI_MainDlg::slot_PtzSpeedStatus,
            queued);
    connect(live, &BL_LivePlayControl::sig_OneClickMaskingStatus, mainDlg,
            &UI_MainDlg::slot_OneClickMaskingStatus, queued);
    connect(live, &BL_LivePlayControl::sig_RemainConnNumStatus, mainDlg,
            &UI_MainDlg::slot_RemainConnNumStatus, queued);
    connect(live, &BL_LivePlayControl::sig_LiveReConn, mainDlg, &UI_MainDlg::slot_LiveReConn, queued);
    connect(live, &BL_LivePlayControl::sig_LiveFirstFrameArrived, mainDlg,
            &UI_MainDlg::slot_LiveFirstFrameArrived, queued);
    connect(live, &BL_LivePlayControl::sig_refreshLiveBar, mainDlg, &UI_MainDlg::slot_GetSingleIotInfoReady,
            queued);

    // Notices from the device channel go to the business objects, not to the dialog. PTZ, masking
    // and connection-count changes enter the live control here, and the dialog learns of them
    // through that control's own signals connected above.
    connect(channel, &IotConnectChannelMgr::sig_UpdateDeviceState, devices,
            &BL_IotManage::slot_UpdateDeviceState);
    connect(channel, &IotConnectChannelMgr::sig_BindNotify, devices, &BL_IotManage::slot_BindNotify);
    connect(channel, &IotConnectChannelMgr::sig_PTZ_Status, live, &BL_LivePlayControl::slot_PTZ_Status);
    connect(channel, &IotConnectChannelMgr::sig_PtzSpeed, live, &BL_LivePlayControl::slot_PtzSpeed_Status);
    connect(channel, &IotConnectChannelMgr::sig_OneClickMasking, live,
            &BL_LivePlayControl::slot_OneClickMaskingStatus);
    connect(channel, &IotConnectChannelMgr::sig_RemainConnNum, live, &BL_LivePlayControl::slot_RemainConnNum);

    connect(mainDlg, &UI_MainDlg::sig_ChangeUserNickName, m_login, &BL_Login::slot_ChangeUserNickname);
    connect(mainDlg, &UI_MainDlg::sig_ChangeUserPhoto, m_login, &BL_Login::slot_ChangeUserPhoto);

    // Direct: the page reads the store right after a mark or delete returns.
    connect(mainDlg, &UI_MainDlg::sig_QueryEventMsg, m_eventMsg, &BL_EventMsg::slot_QueryEventMsg);
    connect(mainDlg, &UI_MainDlg::sig_ReadMsg, m_eventMsg, &BL_EventMsg::slot_ReadEventMsg);
    connect(mainDlg, &UI_MainDlg::sig_DeleteMsg, m_eventMsg, &BL_EventMsg::slot_DeleteEventMsg);
    // The refresh is queued although the requests are direct, so the page is redrawn after the
    // call that changed the store has returned, not in the middle of it.
    connect(m_eventMsg, &BL_EventMsg::sig_RefreshEventMsgPage, mainDlg, &UI_MainDlg::slot_RefreshEventMsgPage,
            queued);
    BL_MsgPlayControl* clip = m_msgControl;
    // Playback of a message's clip has its own control and players, separate from those of the
    // live and playback pages, with the same split into direct commands and queued reports.
    connect(mainDlg, &UI_MainDlg::sig_MsgPlayCloudVod, clip, &BL_MsgPlayControl::slot_PlayCloudVod);
    connect(mainDlg, &UI_MainDlg::sig_MsgPlaySDVod, clip, &BL_MsgPlayControl::slot_PlaySDVod);
    connect(mainDlg, &UI_MainDlg::sig_MsgVodMute, clip, &BL_MsgPlayControl::slot_MsgVodMute);
    connect(mainDlg, &UI_MainDlg::sig_MsgVodPause, clip, &BL_MsgPlayControl::slot_MsgVodPause);
    connect(mainDlg, &UI_MainDlg::sig_MsgVodStop, clip, &BL_MsgPlayControl::slot_MsgVodStop);
    // After the live control's own receiver of the same signal.
    connect(mainDlg, &UI_MainDlg::sig_DestroyLivePlayers, clip,
            &BL_MsgPlayControl::slot_DestroyMsgVodPlayers);
    connect(clip, &BL_MsgPlayControl::sig_MsgVodPlayStatus, mainDlg, &UI_MainDlg::slot_MsgVodPlayStatus,
            queued);
    connect(clip, &BL_MsgPlayControl::sig_MsgVodEmpty, mainDlg, &UI_MainDlg::slot_MsgVodEmpty, queued);
    connect(clip, &BL_MsgPlayControl::sig_MsgVodPlayError, mainDlg, &UI_MainDlg::slot_MsgVodPlayError,
            queued);
    connect(clip, &BL_MsgPlayControl::sig_MsgVodFirstFrameArrived, mainDlg,
            &UI_MainDlg::slot_MsgVodFirstFrameArrived, queued);
    connect(clip, &BL_MsgPlayControl::sig_MsgVodCompletion, mainDlg, &UI_MainDlg::slot_MsgVodCompletion,
            queued);

    connect(mainDlg, &UI_MainDlg::sig_RebootDevice, m_deviceManage, &BL_DeviceManage::slot_RebootDevice);
    connect(m_deviceManage, &BL_DeviceManage::sig_RebootResult, mainDlg, &UI_MainDlg::slot_RebootResult, queued);
    connect(mainDlg, &UI_MainDlg::sig_ReqIotPro, devices, &BL_IotManage::slot_ReqIotPro);
    connect(mainDlg, &UI_MainDlg::sig_JudgeToken, m_login, &BL_Login::slot_JudgeToken);

    // Four sources of a lost session end in the same slot. The first uses the default connection
    // and may run inside the emit, while the others are queued, so several calls can arrive for
    // one expired token and the slot has to cope with repeats.
    connect(m_login, &BL_Login::sig_ForceLogout, mainDlg, &UI_MainDlg::slot_ForceLogout);
    connect(m_login, &BL_Login::sig_TokenFailLogout, mainDlg, &UI_MainDlg::slot_ForceLogout, queued);
    connect(m_configInfo, &BL_ConfigInfo::sig_TokenFailLogout, mainDlg, &UI_MainDlg::slot_ForceLogout,
            queued);
    connect(devices, &BL_IotManage::sig_TokenFailLogout, mainDlg, &UI_MainDlg::slot_ForceLogout, queued);

    // Direct: the recordings are finished before the main window goes on (or the process ends).
    connect(mainDlg, &UI_MainDlg::sig_StopLocalRecordings, live, &BL_LivePlayControl::StopAllRecords);
    ConnectPlaybackSignals();
}

// Wires the dialog to the recorded-video control. Month overviews, record lists and play commands
// come in separate cloud and SD versions, while stop, seek, speed, mute, pause, snapshot and
// recording use one signal for both sources.
void WindowManage::ConnectPlaybackSignals() {
    UI_MainDlg* mainDlg = m_mainDlg;
    BL_VodPlayControl* vod = m_vodControl;
    const auto queued = Qt::QueuedConnection;

    connect(mainDlg, &UI_MainDlg::sig_QueryCloudMonthRecord, vod,
            &BL_VodPlayControl::slot_QueryCloudMonthRecord);
    connect(mainDlg, &UI_MainDlg::sig_QuerySDMonthRecord, vod, &BL_VodPlayControl::slot_QuerySDMonthRecord);
    connect(mainDlg, &UI_MainDlg::sig_QueryCloudRecord, vod, &BL_VodPlayControl::slot_QueryCloudRecord);
    connect(mainDlg, &UI_MainDlg::sig_QuerySDRecord, vod, &BL_VodPlayControl::slot_QuerySDRecord);
    connect(mainDlg, &UI_MainDlg::sig_PlayCloudVod, vod, &BL_VodPlayControl::slot_PlayCloudVod);
    connect(mainDlg, &UI_MainDlg::sig_PlaySDVod, vod, &BL_VodPlayControl::slot_PlaySDVod);
    connect(mainDlg, &UI_MainDlg::sig_StopVod, vod, &BL_VodPlayControl::slot_StopVod);
    connect(mainDlg, &UI_MainDlg::sig_VodSeekTo, vod, &BL_VodPlayControl::slot_VodSeekTo);
    connect(mainDlg, &UI_MainDlg::sig_VodSetSpeed, vod, &BL_VodPlayControl::slot_VodSetSpeed);
    connect(mainDlg, &UI_MainDlg::sig_VodMute, vod, &BL_VodPlayControl::slot_VodMute);
    connect(mainDlg, &UI_MainDlg::sig_VodPause, vod, &BL_VodPlayControl::slot_VodPause);
    connect(mainDlg, &UI_MainDlg::sig_VodSnapShot, vod, &BL_VodPlayControl::slot_VodSnapShot);
    connect(mainDlg, &UI_MainDlg::sig_VodRecorder, vod, &BL_VodPlayControl::slot_VodRecorder);
    connect(mainDlg, &UI_MainDlg::sig_DestroyVodPlayers, vod, &BL_VodPlayControl::slot_DestroyVodPlayers);

    // The record answers keep the cloud and SD split of the requests. The remaining reports, from
    // position to play errors, are shared, and all of them are queued to reach the dialog on its
    // own thread.
    connect(vod, &BL_VodPlayControl::sig_CloudMonthRecord, mainDlg, &UI_MainDlg::slot_CloudMonthRecord,
            queued);
    connect(vod, &BL_VodPlayControl::sig_SDMonthRecord, mainDlg, &UI_MainDlg::slot_SDMonthRecord, queued);
    connect(vod, &BL_VodPlayControl::sig_RefreshCloudRecord, mainDlg, &UI_MainDlg::slot_RefreshCloudRecord,
            queued);
    connect(vod, &BL_VodPlayControl::sig_RefreshSDRecords, mainDlg, &UI_MainDlg::slot_RefreshSDRecords,
            queued);
    connect(vod, &BL_VodPlayControl::sig_AutoSeekToNextCloudRecord, mainDlg,
            &UI_MainDlg::slot_AutoSeekToNextCloudRecord, queued);
    connect(vod, &BL_VodPlayControl::sig_CurVodPosition, mainDlg, &UI_MainDlg::slot_CurVodPosition, queued);
    connect(vod, &BL_VodPlayControl::sig_VodSnapShotStatus, mainDlg, &UI_MainDlg::slot_VodSnapShotStatus,
            queued);
    connect(vod, &BL_VodPlayControl::sig_VodRecordStatus, mainDlg, &UI_MainDlg::slot_VodRecordStatus, queued);
    connect(vod, &BL_VodPlayControl::sig_VodMuteStatus, mainDlg, &UI_MainDlg::slot_VodMuteStatus, queued);
    connect(vod, &BL_VodPlayControl::sig_VodPlayStatus, mainDlg, &UI_MainDlg::slot_VodPlayStatus, queued);
    connect(vod, &BL_VodPlayControl::sig_VodPlayCompletion, mainDlg, &UI_MainDlg::slot_VodPlayCompletion,
            queued);
    connect(vod, &BL_VodPlayControl::sig_VodPlayError, mainDlg, &UI_MainDlg::slot_VodPlayError, queued);
    connect(vod, &BL_VodPlayControl::sig_VodFirstFrameArrived, mainDlg,
            &UI_MainDlg::slot_VodFirstFrameArrived, queued);
    connect(vod, &BL_VodPlayControl::sig_VodEmpty, mainDlg, &UI_MainDlg::slot_VodEmpty, queued);
}

// A folder given in the options wins; an empty one means the "log" folder under DataFolder().
QString WindowManage::LogFolder() const {
    return m_options.logFolder.isEmpty() ? DataFolder() + QStringLiteral("/log") : m_options.logFolder;
}

// The options may supply a clock function, which then decides which logs count as expired; without
// one the system's local time is used.
QDateTime WindowManage::Now() const { return m_options.now ? m_options.now() : QDateTime::currentDateTime(); }

// Deletes log files last changed before the keep time ran out. If, say, kLogKeepDays were 7 and it
// is noon on day 10, the limit is noon on day 3: a file changed at 11:59 that day goes, one
// changed at 12:00 stays. A missing folder gives an empty listing, so nothing happens.
void WindowManage::ClearExpiredLogs() {
    const QDir folder(LogFolder());
    const QDateTime limit = Now().addDays(-kLogKeepDays);
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::NoSort)) {
        // suffix() is the text after the last dot and the comparison is case-sensitive: "run.log"
        // is considered, while "run.log.1" (suffix "1") and "run.LOG" are left alone.
        if (file.suffix() != QLatin1String("log")) continue;
        if (!file.exists() || file.lastModified() >= limit) continue;
        // A file that cannot be removed, for example because it is in use, is only reported; it
        // still counts as expired, so the next sweep tries it again.
        if (QFile::remove(file.absoluteFilePath())) {
            qDebug() << "Deleted:" << file.fileName();
        } else {
            qDebug() << "Failed to delete:" << file.fileName();
        }
    }
}

// An empty code is logged but still passed on. Returning early would leave the login window
// without an answer, since in this class LoginFail is called only from slot_IotLoginCB.
void WindowManage::slot_AuthCode(QString sAuthCode) {
    if (sAuthCode.isEmpty()) {
        LOG(ERROR) << " sAuthCode[" << sAuthCode << "]is Empty. m_IIotOaManage will onFailure.";
    }
    // The device cloud answers through sig_LoginCB; an empty code is refused there.
    m_IIotOaManage->SetAuthCode(sAuthCode);
}

// Ends the sign-in. On failure only the login window is told, and no session state is touched. On
// success the steps below prepare the account's state, switch windows and then request its data.
void WindowManage::slot_IotLoginCB(bool result) {
    if (!result) {
        m_loginWindow->LoginFail();
        return;
    }
    LOG(WARNING) << "sign-in succeeded";
    m_channel->Register();
    // This comes before the device list is requested, because the list's arrival may resume the
    // last play, and the remembered layout must by then be that of the current account.
    BindLiveLayoutToAccount();
    // For the same account the flag only notes that play should resume; the resuming waits for the
    // device list in slot_UpdateDeviceList. For a different account the flag is cleared and the
    // dialog forgets what the previous user was watching.
    if (m_login->IsSameAccount()) {
        LOG(INFO) << "The same account signed in again.";
        m_loginWindow->SetContinueLastPlay(true);
    } else {
        m_loginWindow->SetContinueLastPlay(false);
        m_mainDlg->ClearLastPlay();
    }
    m_login->GetLoginAccountInfo();
    m_loginWindow->LoginSuccess();
    // Done on each successful sign-in, so that a forced logout can act again for the new session.
    m_mainDlg->ArmForceLogout();
    // Emitting the dialog's own signal reuses the connection to BL_Login::slot_GetUserInfo made in
    // ConnectMainSignals; the answer later fills in the user's details.
    emit m_mainDlg->sig_GetUserInfo();
    // The tree is emptied before the dialog is shown, so devices from an earlier session do not
    // appear while the new list is being fetched.
    m_mainDlg->ClearDeviceTree();
    m_mainDlg->show();
    m_login->slot_JudgeVersionUpgrade();
    // The result returns through a queued signal, so slot_UpdateDeviceList runs from the event
    // loop and not inside this call. The players created below are therefore normally in place
    // before a resumed play asks for them.
    m_iotManage->UpdateDeviceList();
    m_liveControl->CreateLivePlayers();
    m_vodControl->CreateVodPlayers();
    m_msgControl->CreateMsgVodPlayer();
}

void WindowManage::BindLiveLayoutToAccount() {
    std::string phoneCode, region, countryCode, account, password;
    RequestManage::instance().GetLoginParams(phoneCode, region, countryCode, account, password);
    // The remembered live layout belongs to the account now signed in; only a digest of it is stored.
    RememberPlayConfig::instance().SetAccount(
        QString::fromStdString(region + "|" + phoneCode + "|" + account));
}

// The signal carries no data, so the list is read from IotModel at the time the slot runs. If
// several updates are queued, each call shows the newest list, not the one current when its signal
// was emitted.
void WindowManage::slot_UpdateDeviceList() {
    const QVector<DeviceTree_t> list = ToDeviceTree(IotModel::instance().GetDeviceList());
    // The dialog gets the devices first, so that the play resumed below refers to devices it
    // already shows.
    m_mainDlg->SetDeviceList(list);
    if (m_loginWindow->IsContinueLastPlay()) {
        m_mainDlg->ContinueLastPlay(list);
        // Resuming is done once per sign-in: with the flag cleared, later updates, such as those
        // from slot_RefreshDeviceTree, only redraw the tree and do not restart what the user has
        // since stopped.
        m_loginWindow->SetContinueLastPlay(false);
    }
}

// This only sends the request; the tree changes when sig_UpdateDeviceList leads back to
// slot_UpdateDeviceList.
void WindowManage::slot_RefreshDeviceTree() { m_iotManage->UpdateDeviceList(); }

// Keeps the notice and the main dialog in step with the connection. The user may have closed the
// notice already, in which case hiding it again has no effect.
void WindowManage::slot_NetworkStatusChanged(bool bConnected) {
    LOG(INFO) << "NetworkStatus changed: " << bConnected;
    if (bConnected) {
        m_networkTips->setHidden(true);
        m_mainDlg->OnNetworkBack();
    } else {
        // The notice is application-modal, so the main window stays blocked until the user
        // dismisses it or the connection returns.
        m_networkTips->setHidden(false);
        m_mainDlg->OnNetworkLost();
    }
}

// The language is not switched in place, as window texts are set at construction. exit() only
// tells the event loop to end, and exec() then returns kRestartExitCode, which lets its caller
// tell a restart from an ordinary quit.
void WindowManage::slot_ChangeLanguage(LanguageStyle language) {
    m_language = language;
    QCoreApplication::exit(kRestartExitCode);
}

void WindowManage::slot_ContactUs() { m_loginWindow->RequestCustomerService(); }
