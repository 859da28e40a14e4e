#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVector>
#include <initializer_list>
#include <string>

#include "Common/AccountRecords.h"
#include "Common/SingletonTemplate.h"

// Client of the maker's cloud REST API. Every call is blocking and returns the reply's result code:
// 0 success, -1 a reply that is not a JSON envelope with a "code", kNoReply when no reply arrived at all
// (network failure), otherwise the cloud's code. One mutex guards the stored fields and is never held
// while a request is sent.
class RequestManage : public SingletonTemplate<RequestManage> {
    friend class SingletonTemplate<RequestManage>;

public:
    static constexpr int kNoReply = -2;

    // Frame
    QString GetDomain() const;
    void GetOSSRegion(QString& bucket, QString& endpoint, QString& region) const;
    static QString GetSystemLanguage();
    static QString LanguageTagFor(const QString& localeName);
    static QString GetUpgradeLanguage();
    static QString UpgradeQueryFor(const QString& localeName);
    int RefreshToken();

    QString GetAccessToken() const;
    void GetLoginParams(std::string& phoneCode, std::string& region, std::string& countryCode, std::string& account,
                        std::string& password) const;
    QString GetAuthCode() const;
    void GetCheckAreaCodes(QString& countryCode, QString& phoneCode) const;
    QString GetAccount() const;
    void GetOSSCredentials(QString& accessKeyId, QString& accessKeySecret, QString& securityToken) const;

    // Sign-in calls
    int CheckAccount(const QString& account);
    int PwdLogin(std::string phoneCode, std::string region, std::string countryCode, std::string account,
                 std::string password);
    int SendVerifyCode();
    int CodeLogin(const QString& verifyCode);

    // Account and service calls
    int GetLoginAccountInfo(AccountInfo_t& info);
    int ChangeHeadPortrait(const QString& avatar);
    int ChangeNickName(QString name);
    int Logout();
    int GetVersionUpgrade(VersionUpgradeInfo_t& info);
    int GetCustomerConfig(CustomerConfigInfo_t& info);
    int GetOSSToken();

    // The same calls under the token rule: an expired token is refreshed once and the call repeated;
    // a failed refresh gives 100475.
    int ChangeHeadPortrait_External(const QString& avatar);
    int ChangeNickName_External(QString name);
    int GetCustomerConfig_External(CustomerConfigInfo_t& info);
    int GetLoginAccountInfo_External(AccountInfo_t& info);
    int GetOSSToken_External();
    int GetVersionUpgrade_External(VersionUpgradeInfo_t& info);

    // Reply parsers
    int PraseAccountJson(const QString& reply);
    int PraseLoginJson(const QString& reply);
    int PraseCodeLoginJson(const QString& reply);
    int PraseSendCodeJson(const QString& reply);
    int ParseRefreshTokenConfig(const QString& reply);
    int PraseEditUserJson(const QString& reply);
    int PraseLogoutJson(const QString& reply);
    int PraseUserInfoJson(const QString& reply, AccountInfo_t& info);
    int ParseGetCustomerConfig(const QString& reply, CustomerConfigInfo_t& info);
    int ParseVersionUpgrade(const QString& reply, VersionUpgradeInfo_t& info);
    int PraseOSSJson(const QString& reply);

    // The "code" of a reply envelope: true only for a whole JSON number in the int range.
    static bool ResultCode(const QJsonValue& value, int* code);

    // Header sets, built for the given seconds.
    QVector<QString> AuthorisedHeaders(qint64 seconds) const;
    QVector<QString> RefreshHeaders(qint64 seconds) const;
    static QVector<QString> SignInHeaders(qint64 seconds);
    static QVector<QString> AccountCheckHeaders(qint64 seconds);
    static QString Signature(qint64 seconds);

    // Forgets every stored value (tests and a fresh sign-in road).
    void Reset();

private:
    RequestManage() = default;
    ~RequestManage() override;

    enum class Method { Get, Post };
    // Sends and parses; no reply at all gives kNoReply.
    template <typename Parser>
    int Send(Method method, const QString& path, const QVector<QString>& headers, const QByteArray& data,
             const char* logName, Parser parse);
    // Parses the envelope; logs and returns -1 or the non-zero code; fills data on 0. A reply without a
    // usable code, or a success without a data object when data is asked for, gives -1.
    static int ParseEnvelope(const QString& reply, const char* logName, QJsonObject* data, bool logCode = true,
                             int* codeOut = nullptr);
    // Whether a success carries every one of these texts; logs the first missing one.
    static bool HasTexts(const QJsonObject& data, std::initializer_list<const char*> keys, const char* logName);
    QJsonObject TerminalFields() const;
    // Runs call under the token rule.
    template <typename Call>
    int WithTokenRule(Call call);
    // Refreshes unless another thread already refreshed away from the token the caller used.
    int RefreshTokenFrom(const QString& staleToken);

    mutable QMutex m_mutex;
    QString m_phoneCode;
    QString m_region;
    QString m_countryCode;
    QString m_account;
    QString m_password;
    QString m_checkPhone;
    QString m_checkEmail;
    QString m_checkEncryptMode;
    QString m_randCode;
    QString m_accessToken;
    QString m_expiry;
    QString m_authCode;
    QString m_checkCountryCode;
    QString m_checkPhoneCode;
    QString access_key_id;
    QString access_key_secret;
    QString security_token;
    QString expiration;

};
