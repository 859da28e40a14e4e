#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <string>

#include "Common/AccountRecords.h"
#include "Common/CountryCodeConfig.h"
#include "Common/LoginRecords.h"

// Business logic behind the login window: the login page choice, the password sign-in (one attempt at a
// time), the verification-code road and the mapping of every cloud result to one signal.
class NetworkHandler;
class QTimer;
class UploadDumpLog;

class BL_Login : public QObject {
    Q_OBJECT
public:
    explicit BL_Login(QObject* parent = nullptr);
    ~BL_Login() override;

    void Init();
    bool IsSameAccount();
    void GetLoginAccountInfo();
    // The account signed out: its identity is forgotten, and a profile still on its way is dropped.
    void SignedOut();

    // The leading decimal number of a calling code text; false when there is none within int.
    static bool LeadingInt(const std::string& text, int* value);

    UploadDumpLog* uploader() const { return m_upload; }
    // The 10 s token-check throttle; ClearRecentTokenCheck is what its end does.
    QTimer* tokenCheckTimer() const { return m_tokenCheckTimer; }
    static bool recentTokenCheck() { return s_recentTokenCheck; }
    static void ClearRecentTokenCheck() { s_recentTokenCheck = false; }

    // How long an unanswered password sign-in holds the lock (2000 ms).
    void setLockReleaseInterval(int ms) { m_lockReleaseMs = ms; }
    bool isSignInLocked() const { return s_signInLock.load() != 0; }

signals:
    void sig_StopServeInfo(QDateTime begin, QDateTime end);
    void sig_VersionUpgradeInfo(bool bEnableUpgrade, bool bForceUpgrade, QString sVersion, QString sDescription,
                                QString url);
    void sig_NoVersionUpgrade();
    void sig_AuthCode(QString sAuthCode);
    void sig_Logging();
    void sig_PwdWrong();
    void sig_Unregistered();
    void sig_VersionLow();
    void sig_AccountMerge();
    void sig_RequestVerifyCodeSuccess(QString sMainAccout);
    void sig_RequestCodeTooOften(QString sMainAccout);
    void sig_RequestCodeOvermuch(QString sMainAccout);
    void sig_EnterVerifyCodeError();
    void sig_VerifyCodeExpired();
    void sig_LoginErrorResp();
    void sig_DifferentRegion(QString Check_country_code, QString Check_phone_code);
    void sig_GetAccountInfoResp(int RespCode);
    void sig_LoginLast(LoggedInfo_t loggedinfo, AreaInfo_t areainfo);
    void sig_LoginNext(AreaInfo_t areainfo);
    void sig_ReqServerError(QString error);
    void sig_GetUserInfoSuccess(AccountInfo_t info);
    void sig_DownloadAvatar(QString sUrl);
    void sig_RefreshUserInfo(bool bFresh);
    void sig_beStopServering();
    void sig_ForceLogout();
    void sig_TokenFailLogout();
    void sig_ShowHeadPortrait(QString photopath);

public slots:
    void slot_Login(int nCountryCode, QString sRegin, QString sLocal, QString sAccount, QString sPwd);
    void slot_RequestVeriCode();
    void slot_ConfirmVeriCode(QString sVeriCode);
    void slot_JudgeVersionUpgrade();
    void slot_JudgeLoginLast();
    void slot_GetUserInfo();
    void slot_JudgeToken();
    void slot_DownloadAvatar(QString sUrl);
    void slot_ChangeUserNickname(std::string strNickname);
    void slot_ChangeUserPhoto(std::string strPhotoPath);

private:
    // What a cloud call of a pool task found, handed back to this object's thread.
    struct CallOutcome {
        int result = -1;
        bool failed = false;  // the task itself failed: no signal
        QString authCode;
        QString countryCode;
        QString phoneCode;
        QString account;
    };
    static CallOutcome PasswordSignIn(int countryCode, const QString& region, const QString& locale,
                                      const QString& account, const QString& password);
    void OnPasswordSignIn(const CallOutcome& outcome);
    void StartSendCode();
    void OnSendCode(const CallOutcome& outcome);
    void OnCodeSignIn(const CallOutcome& outcome);
    // What a task of the signed-in account found, handed back to this object's thread.
    struct AccountOutcome {
        int result = -1;
        AccountInfo_t info;
        VersionUpgradeInfo_t upgrade;
        bool done = false;     // sign-in profile: stored and remembered; photo change: uploaded
        int credentials = 0;   // photo change: the object-storage credentials call
        QString address;       // photo change: the uploaded photo's address
    };
    static AccountOutcome SignInProfile();
    static AccountOutcome ChangePhoto(const std::string& path);
    void OnSignInProfile(const AccountOutcome& outcome);
    void OnRefreshProfile(const AccountOutcome& outcome);
    void OnCheckToken(int result);
    void OnCheckUpgrade(const AccountOutcome& outcome);
    void OnChangeNickname(int result);
    void OnChangePhoto(const AccountOutcome& outcome);
    void OnAvatarDownloaded(const QByteArray& data, bool success);

    NetworkHandler* m_network;

    QDateTime m_stopServeBegin;
    QDateTime m_stopServeEnd;
    UploadDumpLog* m_upload;
    QTimer* m_tokenCheckTimer;
    int m_lockReleaseMs = 2000;
    quint64 m_signIn = 0;  // counts logouts (GUI thread)

    // The sign-in lock names the attempt holding it (0: free), so an attempt only ever frees its own.
    static std::atomic<quint64> s_signInLock;
    static std::atomic<quint64> s_attempts;
    static bool s_recentTokenCheck;  // GUI thread only
};
