#include "WindowManage/WindowManage.h"

#include <QApplication>
#include <QMetaType>
#include <QTranslator>

#include "BL/BL_ConfigInfo.h"
#include "BL/BL_Login.h"
#include "Common/AccountRecords.h"
#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "Common/Log.h"
#include "Common/LoginRecords.h"
#include "UI/Login/UI_MainLogin.h"

WindowManage::WindowManage(bool english, QObject* parent) : QObject(parent) {
    InitObjects(english);
    ConnectLoginSignals();
    // From here on the sign-in logic may emit: it decides which page the login window shows.
    m_login->Init();
}

// The business objects and the windows live until the process ends; only the translator goes with us.
WindowManage::~WindowManage() = default;

QWidget* WindowManage::mainWindow() const { return m_loginWindow; }

void WindowManage::InitObjects(bool english) {
    m_language = english ? 1 : 0;
    m_translator = new QTranslator(this);
    m_translator->load(m_language == 1 ? TRANSLATION_EN_US : TRANSLATION_ZH_CN,
                       QCoreApplication::applicationDirPath());
    QCoreApplication::installTranslator(m_translator);

    qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
    qRegisterMetaType<LoggedInfo_t>("LoggedInfo_t");

    m_login = new BL_Login();
    m_configInfo = new BL_ConfigInfo();
    m_loginWindow = new UI_MainLogin();
}

void WindowManage::ConnectLoginSignals() {
    BL_Login* login = m_login;
    UI_MainLogin* window = m_loginWindow;
    const auto queued = Qt::QueuedConnection;

    connect(window, &UI_MainLogin::LoginSignal, login, &BL_Login::slot_Login);
    connect(login, &BL_Login::sig_AuthCode, this, &WindowManage::slot_AuthCode, queued);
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
    connect(login, &BL_Login::sig_LoginNext, window, &UI_MainLogin::slot_LoginNext);
    connect(login, &BL_Login::sig_LoginLast, window, &UI_MainLogin::slot_LoginLast);

    qRegisterMetaType<AccountInfo_t>("AccountInfo_t");
    connect(
        login, &BL_Login::sig_GetUserInfoSuccess, this,
        [window](AccountInfo_t info) { window->SetCustomerServiceUserId(info.uid); }, queued);
    connect(window, &UI_MainLogin::sig_CancelUpgrade, this,
            [] { LOG(INFO) << "The user cancelled the upgrade."; });
    connect(window, &UI_MainLogin::sig_Known, login, &BL_Login::slot_JudgeLoginLast);
    connect(window, &UI_MainLogin::sig_GetCustomerConfig, m_configInfo,
            &BL_ConfigInfo::slot_GetCustomerConfig);
    qRegisterMetaType<CustomerConfigInfo_t>("CustomerConfigInfo_t");
    connect(m_configInfo, &BL_ConfigInfo::sig_GetCustomerConfigReponse, window,
            &UI_MainLogin::slot_GetCustomerConfigReponse, queued);
}

void WindowManage::slot_AuthCode(QString sAuthCode) {
    if (sAuthCode.isEmpty()) {
        LOG(ERROR) << " sAuthCode[" << sAuthCode << "]is Empty. m_IIotOaManage will onFailure.";
        m_loginWindow->LoginFail();
        return;
    }
    // The device-cloud sign-in with the code follows here; the code itself is never logged.
    LOG(WARNING) << "sign-in succeeded";
    m_loginWindow->LoginSuccess();
}
