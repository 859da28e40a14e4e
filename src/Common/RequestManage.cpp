/*
 * Talks to the cloud over HTTPS for sign-in, token refresh, profile, upgrade, support and
 * storage-credential requests, and keeps the session values that later requests need. A request
 * method copies the stored fields it needs under the lock, builds headers and body, and hands both
 * to Send, which passes the reply text to the matching parser. The parser checks the envelope,
 * then stores or hands out the data and returns the result code. Order matters: PwdLogin stores
 * the region that picks the server and the account that SendVerifyCode and CodeLogin reuse, and a
 * sign-in must have stored an access token before the authorised calls carry one. The _External
 * methods add one token refresh and one repeat around the plain calls.
 */
#include "Common/RequestManage.h"

#include <QJsonDocument>
#include <QLocale>
#include <QMutexLocker>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "BL/utils/DevUtil.h"
#include "BL/utils/httpsrequest.h"
#include "Common/Constants.h"
#include "Common/InstallSettings.h"
#include "Common/LogMask.h"
#include "Common/ReplyReader.h"

namespace {

const QString kAppId = QStringLiteral("Norvik");
const QString kProjectId = QStringLiteral("Norvik Security");
const QString kAppSource = QStringLiteral("NORVIK-SECURITY");

// Request bodies go out in this form, without line breaks or indentation.
QByteArray Compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A text field of a reply; anything but a JSON string reads as empty.
QString Text(const QJsonObject& data, const char* key, int maxLength = ReplyReader::kMaxText) {
    return ReplyReader::TextOr(data, key, QString(), maxLength);
}

// A credential text of a reply (tokens and keys are longer than ordinary texts).
QString Secret(const QJsonObject& data, const char* key) { return Text(data, key, ReplyReader::kMaxSecretText); }

// The expiry of a token: a whole number of seconds as decimal text, else empty.
QString Expiry(const QJsonObject& data) {
    qint64 value = 0;
    return ReplyReader::Int64(data, "expire_time", &value) ? QString::number(value) : QString();
}

// An int field of a reply: a whole number in range, else 0.
int Int(const QJsonObject& data, const char* key) {
    int value = 0;
    return ReplyReader::Int(data, key, &value) ? value : 0;
}

// The "msg" of a reply text, for the log.
QString MessageOf(const QString& reply) {
    // ParseEnvelope hands back only the code and the data object, so a parser that logs for itself
    // reads the message from the reply text again.
    QJsonObject o;
    return ReplyReader::ParseObject(reply, &o) ? Text(o, "msg") : QString();
}

// An '@' anywhere makes the account an e-mail address; everything else, an empty text included, is
// treated as a phone number. The request builders use this to choose which field carries the
// account.
bool IsEmail(const QString& account) { return account.contains(QLatin1Char('@')); }

// This mutex guards the two refresh variables below and is separate from m_mutex, which guards the
// stored fields. Keeping them apart lets other threads read the session values while a refresh is
// under way.
std::mutex g_refreshMutex;
std::condition_variable g_refreshDone;
bool g_refreshRunning = false;
// Written by the thread that ran the refresh before it wakes the others, so a waiter reads the
// result of the refresh that has just ended.
int g_lastRefreshResult = 0;

}  // namespace

RequestManage::~RequestManage() { LOG(INFO) << "~RequestManage()"; }

void RequestManage::Reset() {
    QMutexLocker lock(&m_mutex);
    // Every stored text is listed here, so a new member must be added to the list or it survives a
    // reset. With the region cleared, GetDomain and GetOSSRegion fall back to the China settings
    // until PwdLogin stores a region again.
    for (QString* f : {&m_phoneCode, &m_region, &m_countryCode, &m_account, &m_password, &m_checkPhone, &m_checkEmail,
                       &m_checkEncryptMode, &m_randCode, &m_accessToken, &m_expiry, &m_authCode, &m_checkCountryCode,
                       &m_checkPhoneCode, &access_key_id, &access_key_secret, &security_token, &expiration}) {
        f->clear();
    }
}

// ---- frame ----

QString RequestManage::GetDomain() const {
    // The region is copied under the lock and the lock released before the settings are asked, so
    // m_mutex is held no longer than the copy takes.
    QString region;
    {
        QMutexLocker lock(&m_mutex);
        region = m_region;
    }
    // Only these region keys are accepted. An empty or unlisted region logs an error and gets the
    // address of REGION_CN, so a request still has a server to go to.
    for (const QString& key : {REGION_CN, REGION_SA, REGION_NA, REGION_EU, REGION_TEST, REGION_UTEST}) {
        if (region == key) return InstallSettings::instance().ApiBase(key);
    }
    LOG(ERROR) << "GetDomain Domain name matching failed! Please check the Default Domain";
    return InstallSettings::instance().ApiBase(REGION_CN);
}

void RequestManage::GetOSSRegion(QString& bucket, QString& endpoint, QString& region) const {
    QString stored;
    {
        QMutexLocker lock(&m_mutex);
        stored = m_region;
    }
    // The China values are set first and replaced only by a matching branch. REGION_CN and
    // REGION_TEST keep them silently, an unknown region keeps them with an error in the log.
    QString storageKey = QStringLiteral("china");
    bucket = OSS_BUCKET_CHINA;
    region = OSS_REGION_CHINA;
    if (stored == REGION_SA) {
        storageKey = QStringLiteral("singapore");
        bucket = OSS_BUCKET_SINGAPORE;
        // The bucket, region and storage key must change together, since the endpoint looked up at
        // the end has to belong to the same place as the bucket. REGION_UTEST shares the America
        // set, so it ends with the storage key "america".
        region = OSS_REGION_SINGAPORE;
    } else if (stored == REGION_NA || stored == REGION_UTEST) {
        storageKey = QStringLiteral("america");
        bucket = OSS_BUCKET_AMERICA;
        region = OSS_REGION_AMERICA;
    } else if (stored == REGION_EU) {
        storageKey = QStringLiteral("europe");
        bucket = OSS_BUCKET_EUROPE;
        region = OSS_REGION_EUROPE;
    } else if (stored != REGION_CN && stored != REGION_TEST) {
        LOG(ERROR) << "GetOSSRegion Domain name matching failed! Please check the Default Domain";
    }
    endpoint = InstallSettings::instance().OssEndpoint(storageKey);
}

QString RequestManage::LanguageTagFor(const QString& localeName) {
    // The match is on the whole locale name, language and territory together. "de_DE" gives
    // "de-DE", while "de_AT" is not in the table and falls through to "en-US".
    static const char* const kTags[][2] = {
        {"zh_CN", "zh-CN"}, {"zh_TW", "zh-TW"}, {"en_US", "en-US"}, {"pl_PL", "pl-PL"}, {"cs_CZ", "cs-CZ"},
        {"vi_VN", "vi-VN"}, {"de_DE", "de-DE"}, {"es_ES", "es-ES"}, {"it_IT", "it-IT"}, {"fr_FR", "fr-FR"},
        {"pt_BR", "pt-BR"}, {"ru_RU", "ru-RU"}, {"ar_AR", "ar-AR"}, {"tr_TR", "tr-TR"}, {"th_TH", "th-TH"},
        {"in_ID", "in-ID"}, {"uk_UA", "uk-UA"}, {"hu_HU", "hu-HU"}, {"ro_RO", "ro-RO"}};
    for (const auto& row : kTags) {
        if (localeName == QLatin1String(row[0])) return QString::fromLatin1(row[1]);
    }
    return QStringLiteral("en-US");
}

QString RequestManage::GetSystemLanguage() {
    const QLocale locale = QLocale::system();
    LOG(INFO) << "GetSystemLanguage country:" << QLocale::countryToString(locale.country())
              << " language:" << QLocale::languageToString(locale.language()) << " bcp47:" << locale.bcp47Name()
              << " native:" << locale.nativeLanguageName() << " " << locale.nativeCountryName();
    // QLocale::name() gives the language_TERRITORY form with an underscore, which is the form the
    // table in LanguageTagFor is keyed by; the bcp47 name logged above would not match it.
    return LanguageTagFor(locale.name());
}

QString RequestManage::GetUpgradeLanguage() {
    // The upgrade service gets its own language codes, not the tags of LanguageTagFor: "zh-Hans"
    // for exactly zh_CN and "en" for every other locale, zh_TW included. UpgradeQueryFor applies
    // the same rule and must be changed along with this one.
    return QLocale::system().name() == QLatin1String("zh_CN") ? QStringLiteral("zh-Hans") : QStringLiteral("en");
}

QString RequestManage::UpgradeQueryFor(const QString& localeName) {
    // The area is what follows the last underscore: "en_US" gives area_code=US with language=en,
    // and "zh_CN" gives area_code=CN with language=zh-Hans. A name without an underscore, such as
    // "C", is used whole as the area.
    const int underscore = localeName.lastIndexOf(QLatin1Char('_'));
    const QString area = underscore < 0 ? localeName : localeName.mid(underscore + 1);
    const QString language = localeName == QLatin1String("zh_CN") ? QStringLiteral("zh-Hans") : QStringLiteral("en");
    return QStringLiteral("area_code=") + area + QStringLiteral("&client_type=PC&cur_soft_ver=") + APP_VERSION +
           QStringLiteral("&language=") + language;
}

QString RequestManage::Signature(qint64 seconds) {
    // The three parts are joined without a separator before hashing: a device id "ab", 100 seconds
    // and a key "k" give the MD5 of "ab100k". A request that also sends a timestamp must send the
    // same seconds, or the signature and the timestamp disagree.
    return DevUtil::Md5Hex(DevUtil::GetDevId() + QString::number(seconds) + InstallSettings::instance().AppKey());
}

QVector<QString> RequestManage::AuthorisedHeaders(qint64 seconds) const {
    // The token is read when the headers are built, not when the session starts. That is why a
    // call repeated after a refresh carries the new token without further work.
    const QString token = GetAccessToken();
    return {QStringLiteral("Content-Type:application/json"),
            QStringLiteral("AppVersion:") + APP_VERSION,
            QStringLiteral("App-Id:") + kAppId,
            QStringLiteral("Project-Id:") + kProjectId,
            QStringLiteral("AppSource:") + kAppSource,
            QStringLiteral("Terminal:") + DevUtil::GetDevId(),
            QStringLiteral("sig:") + Signature(seconds),
            QStringLiteral("Authorization:Bearer ") + token,
            QStringLiteral("pcv:") + APP_VERSION};
}

QVector<QString> RequestManage::RefreshHeaders(qint64 seconds) const {
    QVector<QString> headers = AuthorisedHeaders(seconds);
    // Takes the same seconds that AuthorisedHeaders has just signed, so the header and the
    // signature match.
    headers.append(QStringLiteral("Timestamp:") + QString::number(seconds));
    return headers;
}

QVector<QString> RequestManage::SignInHeaders(qint64 seconds) {
    // No Authorization header here, because these requests are sent before the session has a
    // token. The order counts too: AccountCheckHeaders takes the first five entries by position.
    return {QStringLiteral("Content-Type: application/json"),
            QStringLiteral("pcv:") + APP_VERSION,
            QStringLiteral("sig:") + Signature(seconds),
            QStringLiteral("Terminal:") + DevUtil::GetDevId(),
            QStringLiteral("Timestamp:") + QString::number(seconds),
            QStringLiteral("App-Id: ") + kAppId,
            QStringLiteral("Project-Id: ") + kProjectId,
            QStringLiteral("AppSource: ") + kAppSource};
}

// Keeps Content-Type, pcv, sig, Terminal and Timestamp and drops the App-Id, Project-Id and
// AppSource entries. Inserting or moving a header among the first five of SignInHeaders changes
// what the account check sends.
QVector<QString> RequestManage::AccountCheckHeaders(qint64 seconds) { return SignInHeaders(seconds).mid(0, 5); }

bool RequestManage::ResultCode(const QJsonValue& value, int* code) { return ReplyReader::Int(value, code); }

int RequestManage::ParseEnvelope(const QString& reply, const char* logName, QJsonObject* data, bool logCode,
                                 int* codeOut) {
    QJsonObject obj;
    // Starts at -1 so that a reply which fails to parse can never look like the success code 0.
    int code = -1;
    // An envelope without a usable result code is no answer to rely on.
    if (!ReplyReader::ParseObject(reply, &obj) || !ResultCode(obj.value(QLatin1String("code")), &code)) {
        // The reply goes through MaskSecrets because it may hold tokens or keys that must not
        // reach the log as they are.
        LOG(ERROR) << logName << " error! buffer: " << MaskSecrets(reply);
        if (codeOut) *codeOut = -1;
        return -1;
    }
    // With data asked for, {"code":0} alone becomes -1; with a null data pointer the same reply is
    // a plain success, which is how logout and profile edits use it.
    const QJsonValue dataValue = obj.value(QLatin1String("data"));
    // A caller reading the data of a success needs it as an object.
    if (code == 0 && data && !dataValue.isObject()) {
        LOG(ERROR) << logName << " success without data! buffer: " << MaskSecrets(reply);
        if (codeOut) *codeOut = -1;
        return -1;
    }
    if (codeOut) *codeOut = code;
    // Filled for non-zero codes as well: PraseAccountJson reads the area codes from the data of a
    // 105009 reply. When "data" is absent or not an object, toObject() gives an empty object.
    if (data) *data = dataValue.toObject();
    if (code != 0 && logCode) {
        LOG(ERROR) << logName << " resp_Code:" << code << " msg:" << Text(obj, "msg");
    }
    return code;
}

bool RequestManage::HasTexts(const QJsonObject& data, std::initializer_list<const char*> keys, const char* logName) {
    // Stops at the first key that fails. Parsers call this before they store anything, so an
    // incomplete success leaves the earlier values in place.
    for (const char* key : keys) {
        QString value;
        if (!ReplyReader::NonEmptyText(data, key, &value, ReplyReader::kMaxSecretText)) {
            LOG(ERROR) << logName << " success without " << key;
            return false;
        }
    }
    return true;
}

// The common path of all requests. The server is chosen from the stored region at the moment of
// sending, so the region has to be stored before the first call. The parser runs on the calling
// thread and its return value becomes the result.
template <typename Parser>
int RequestManage::Send(Method method, const QString& path, const QVector<QString>& headers, const QByteArray& data,
                        const char* logName, Parser parse) {
    const QString url = GetDomain() + path;
    const std::string reply = method == Method::Get ? httpsGet(url, headers, data) : httpsPost(url, headers, data);
    // Without a reply the parser is not run, so stored fields and the caller's records stay as
    // they were.
    if (reply.empty()) {
        LOG(ERROR) << logName << " error! buffer: ";
        return kNoReply;
    }
    return parse(QString::fromUtf8(reply.data(), int(reply.size())));
}

QJsonObject RequestManage::TerminalFields() const {
    const QString id = DevUtil::GetDevId();
    QString countryCode, phoneCode;
    {
        // Both codes are copied under one lock so they come from the same sign-in. The lock ends
        // here because the fields below query the system for the language and the local address.
        QMutexLocker lock(&m_mutex);
        countryCode = m_countryCode;
        phoneCode = m_phoneCode;
    }
    return {{"terminal", id},
            {"terminal_os", "Windows"},
            {"push_token", ""},
            {"push_OS", "ali"},
            {"source", kAppSource},
            {"language", GetSystemLanguage()},
            {"timezone", "Asia/Shanghai"},
            {"country_code", countryCode},
            {"ip", DevUtil::GetLocalIPv4()},
            {"phone_code", phoneCode},
            {"app_version", APP_VERSION},
            {"phone_model", QStringLiteral("PC_") + id}};
}

// ---- token refresh ----

int RequestManage::RefreshToken() { return RefreshTokenFrom(GetAccessToken()); }

// Refreshes the token at most once for threads that fail together. If the stored token already
// differs from the one the caller used, another thread has replaced it and 0 is returned without a
// request. Otherwise the first thread to arrive sends the request and the later ones wait for its
// result.
int RequestManage::RefreshTokenFrom(const QString& staleToken) {
    if (GetAccessToken() != staleToken) return 0;  // refreshed meanwhile
    std::unique_lock<std::mutex> lock(g_refreshMutex);
    if (g_refreshRunning) {
        // One refresh at a time: wait for the running one and share its result.
        g_refreshDone.wait(lock, [] { return !g_refreshRunning; });
        return g_lastRefreshResult;
    }
    g_refreshRunning = true;
    // The mutex is released for the length of the request so that other threads can get in, see
    // the running flag and wait on the condition.
    lock.unlock();

    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    const QJsonObject body{{"access_token", GetAccessToken()},
                           {"terminal", DevUtil::GetDevId()},
                           {"login_ip", DevUtil::GetLocalIPv4()}};
    const int result = Send(Method::Post, API_TOKEN_REFRESH, RefreshHeaders(seconds), Compact(body),
                            "ParseRefreshTokenConfig", [this](const QString& r) { return ParseRefreshTokenConfig(r); });

    // The flag and the result change under the mutex in one step. A waiter that wakes up therefore
    // finds the result of this refresh, and the flag is clear for the next one.
    lock.lock();
    g_refreshRunning = false;
    g_lastRefreshResult = result;
    lock.unlock();
    g_refreshDone.notify_all();
    return result;
}

int RequestManage::ParseRefreshTokenConfig(const QString& reply) {
    QJsonObject data;
    int code = 0;
    // Logging of the code is switched off here because the check below decides which codes deserve
    // an error line. The code comes back through the last argument, so the return value is not
    // needed.
    ParseEnvelope(reply, "ParseRefreshTokenConfig", &data, false, &code);
    // A token that has not expired yet is the routine answer of the periodic check, no failure.
    if (code != 0 && code != -1 && code != 100416) {
        LOG(ERROR) << "ParseRefreshTokenConfig resp_Code:" << code
                   << " msg:" << QJsonDocument::fromJson(reply.toUtf8()).object().value("msg").toString();
    }
    // A refresh without a new token would leave the session with none.
    if (code == 0 && !HasTexts(data, {"access_token"}, "ParseRefreshTokenConfig")) return -1;
    if (code == 0) {
        QMutexLocker lock(&m_mutex);
        // Token and expiry are replaced under one lock. The token is required, while an unreadable
        // expiry is stored as empty and does not fail the refresh.
        m_accessToken = Secret(data, "access_token");
        m_expiry = Expiry(data);
    }
    return code;
}

template <typename Call>
int RequestManage::WithTokenRule(Call call) {
    // The token has to be read before the call. Suppose the call goes out with token A, gets
    // 100410, and another thread stores token B meanwhile: RefreshTokenFrom(A) sees the
    // difference, returns 0 at once, and the repeat goes out with B.
    const QString tokenUsed = GetAccessToken();
    const int first = call();
    if (first != 100410) return first;
    const int refresh = RefreshTokenFrom(tokenUsed);
    // 100416 means the token has not expired yet, so the call is still worth repeating. Every
    // other refresh result, kNoReply included, is turned into 100475, so callers have a single
    // code for a failed refresh.
    if (refresh != 0 && refresh != 100416) return 100475;
    // The second result is returned whatever it is, even another 100410, which keeps the rule from
    // looping.
    return call();
}

// ---- accessors ----

QString RequestManage::GetAccessToken() const {
    QMutexLocker lock(&m_mutex);
    return m_accessToken;
}

void RequestManage::GetLoginParams(std::string& phoneCode, std::string& region, std::string& countryCode,
                                   std::string& account, std::string& password) const {
    // All five values are copied under one lock, so a sign-in on another thread cannot leave the
    // caller with a mix of old and new ones.
    QMutexLocker lock(&m_mutex);
    phoneCode = m_phoneCode.toStdString();
    region = m_region.toStdString();
    countryCode = m_countryCode.toStdString();
    account = m_account.toStdString();
    password = m_password.toStdString();
}

QString RequestManage::GetAuthCode() const {
    QMutexLocker lock(&m_mutex);
    return m_authCode;
}

void RequestManage::GetCheckAreaCodes(QString& countryCode, QString& phoneCode) const {
    QMutexLocker lock(&m_mutex);
    countryCode = m_checkCountryCode;
    phoneCode = m_checkPhoneCode;
}

QString RequestManage::GetAccount() const {
    QMutexLocker lock(&m_mutex);
    return m_account;
}

void RequestManage::GetOSSCredentials(QString& accessKeyId, QString& accessKeySecret, QString& securityToken) const {
    QMutexLocker lock(&m_mutex);
    accessKeyId = access_key_id;
    accessKeySecret = access_key_secret;
    securityToken = security_token;
}

// ---- sign-in calls ----

int RequestManage::CheckAccount(const QString& account) {
    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    QJsonObject body;
    // The account goes under one key only, unlike the login bodies, which send both keys and leave
    // one empty. On success the parser stores the phone, e-mail and mode that PwdLogin reads next.
    body.insert(IsEmail(account) ? "email" : "phone", account);
    return Send(Method::Post, API_ACCOUNT_CHECK, AccountCheckHeaders(seconds), Compact(body), "PraseAccountJson",
                [this](const QString& r) { return PraseAccountJson(r); });
}

int RequestManage::PraseAccountJson(const QString& reply) {
    QJsonObject data;
    int code = 0;
    ParseEnvelope(reply, "PraseAccountJson", &data, false, &code);
    if (code == 0) {
        // The login needs the account's phone, its mode and the identity the mode names: a check without
        // them would digest the password over nothing.
        QString phone, email, mode;
        const bool complete = ReplyReader::Text(data, "phone", &phone) &&
                              ReplyReader::NonEmptyText(data, "encrypt_mode", &mode) &&
                              (!data.contains(QLatin1String("email")) || ReplyReader::Text(data, "email", &email));
        // ENCRYPT_PHONE selects the phone and any other mode the e-mail. A reply with that mode, a
        // phone and no "email" key passes; the same reply with a different mode leaves the
        // identity empty and gives -1. PwdLogin makes the same choice, so both places must stay
        // alike.
        const QString identity = mode == QLatin1String("ENCRYPT_PHONE") ? phone : email;
        if (!complete || identity.isEmpty()) {
            LOG(ERROR) << "PraseAccountJson success without the account's phone, e-mail or encrypt_mode";
            return -1;
        }
        QMutexLocker lock(&m_mutex);
        m_checkPhone = phone;
        m_checkEmail = email;
        m_checkEncryptMode = mode;
    } else if (code == 105009) {
        // The area codes that come with this code are kept for GetCheckAreaCodes, and 105009 is
        // still returned, so PwdLogin stops and its caller can read them.
        QMutexLocker lock(&m_mutex);
        m_checkCountryCode = Text(data, "country_code");
        m_checkPhoneCode = Text(data, "phone_code");
    } else if (code != -1) {
        LOG(ERROR) << "PraseAccountJson resp_Code:" << code
                   << " msg:" << MessageOf(reply);
    }
    return code;
}

int RequestManage::PwdLogin(std::string phoneCode, std::string region, std::string countryCode, std::string account,
                            std::string password) {
    {
        QMutexLocker lock(&m_mutex);
        // An authorisation code of an earlier sign-in is dropped first, so GetAuthCode stays empty
        // if this attempt fails.
        m_authCode.clear();
        m_phoneCode = QString::fromStdString(phoneCode);
        m_region = QString::fromStdString(region);
        m_countryCode = QString::fromStdString(countryCode);
        m_account = QString::fromStdString(account);
        m_password = QString::fromStdString(password);
    }
    LOG(INFO) << "PwdLogin phone_code:" << phoneCode << " region:" << region << " locale:" << countryCode
              << " account:" << account << " pwd:<hidden>";
    const QString typedAccount = QString::fromStdString(account);
    // The region has to be stored before this point because the check already uses it to find the
    // server. Any result but 0 ends the sign-in here, before a digest is made.
    const int check = CheckAccount(typedAccount);
    if (check != 0) return check;

    QString checkPhone, checkEmail, mode;
    {
        QMutexLocker lock(&m_mutex);
        checkPhone = m_checkPhone;
        checkEmail = m_checkEmail;
        mode = m_checkEncryptMode;
    }
    QJsonObject body = TerminalFields();
    // The typed account decides which field is filled, but the value comes from the account check,
    // not from what was typed.
    if (IsEmail(typedAccount)) {
        body.insert("email", checkEmail);
        body.insert("phone", "");
    } else {
        body.insert("phone", checkPhone);
        body.insert("email", "");
    }
    // The digest follows the account's mode and not the typed form: signing in by e-mail to an
    // ENCRYPT_PHONE account digests the password with the phone number.
    const QString identity = mode == QLatin1String("ENCRYPT_PHONE") ? checkPhone : checkEmail;
    const QString digest =
        QString::fromStdString(DevUtil::PasswordDigest(identity.toUtf8().toStdString(), password));
    body.insert("password", digest);
    body.insert("se_password", digest);
    // Read again after the check, so the signature and timestamp belong to this request and not to
    // the one before it.
    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    return Send(Method::Post, API_PASSWORD_LOGIN, SignInHeaders(seconds), Compact(body), "PraseLoginJson",
                [this](const QString& r) { return PraseLoginJson(r); });
}

int RequestManage::PraseLoginJson(const QString& reply) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "PraseLoginJson", &data);
    // Both texts are required before either is stored, so a success lacking one of them leaves the
    // session fields unchanged and returns -1.
    if (code == 0 && !HasTexts(data, {"access_token", "auth_code"}, "PraseLoginJson")) return -1;
    if (code == 0) {
        QMutexLocker lock(&m_mutex);
        m_accessToken = Secret(data, "access_token");
        m_expiry = Expiry(data);
        m_authCode = Secret(data, "auth_code");
    }
    return code;
}

int RequestManage::PraseCodeLoginJson(const QString& reply) { return PraseLoginJson(reply); }

int RequestManage::SendVerifyCode() {
    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    QString account, phoneCode;
    {
        // Both values were stored by PwdLogin, which therefore has to run before a code is
        // requested.
        QMutexLocker lock(&m_mutex);
        account = m_account;
        phoneCode = m_phoneCode;
    }
    // The "sig" in this body hashes the account, the code type and the application key, while the
    // header signature covers the device id and the seconds. The code type appears both in the
    // hash and as code_type, so the two must change together.
    QJsonObject body{{"code_type", "TERMINAL"},
                     {"sig", DevUtil::Md5Hex(account + QStringLiteral("TERMINAL") + InstallSettings::instance().AppKey())},
                     {"timestamp", double(seconds)},
                     {"phone_code", phoneCode},
                     {"language", GetSystemLanguage()},
                     {"captcha_type", 2},
                     {"captcha_verify_param", ""}};
    body.insert("email", IsEmail(account) ? account : QString());
    body.insert("phone", IsEmail(account) ? QString() : account);
    return Send(Method::Post, API_SEND_CODE, SignInHeaders(seconds), Compact(body), "PraseLoginJson",
                [this](const QString& r) { return PraseSendCodeJson(r); });
}

int RequestManage::PraseSendCodeJson(const QString& reply) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "PraseLoginJson", &data);
    // Without its random code the code sign-in that follows cannot succeed: the code was not sent.
    if (code == 0 && !HasTexts(data, {"rand_code"}, "PraseLoginJson")) return -1;
    if (code == 0) {
        QMutexLocker lock(&m_mutex);
        // CodeLogin sends this value back with the code the user enters. A later successful
        // request replaces it, and the next sign-in then uses the newer one.
        m_randCode = Secret(data, "rand_code");
    }
    return code;
}

int RequestManage::CodeLogin(const QString& verifyCode) {
    QString account, randCode;
    {
        // The account is the one stored by PwdLogin and the random code the one stored by the last
        // successful SendVerifyCode, so both calls must come first.
        QMutexLocker lock(&m_mutex);
        account = m_account;
        randCode = m_randCode;
    }
    QJsonObject body = TerminalFields();
    body.insert("email", IsEmail(account) ? account : QString());
    body.insert("phone", IsEmail(account) ? QString() : account);
    body.insert("rand_code", randCode);
    body.insert("verify_code", verifyCode);
    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    return Send(Method::Post, API_CODE_LOGIN, SignInHeaders(seconds), Compact(body), "PraseLoginJson",
                [this](const QString& r) { return PraseCodeLoginJson(r); });
}

// ---- account and service calls ----

int RequestManage::GetLoginAccountInfo(AccountInfo_t& info) {
    return Send(Method::Get, API_USER_INFO, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()), QByteArray(),
                "PraseLoginJson", [&](const QString& r) { return PraseUserInfoJson(r, info); });
}

int RequestManage::PraseUserInfoJson(const QString& reply, AccountInfo_t& info) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "PraseLoginJson", &data);
    // The uid keys the account's logs, events and shares: a profile without one is no profile.
    if (code == 0 && !HasTexts(data, {"uid"}, "PraseLoginJson")) return -1;
    if (code == 0) {
        // A new record is filled and then assigned whole, so a field missing from the reply
        // becomes empty or 0 and nothing of an earlier profile remains. On any failure the
        // caller's record is not touched.
        AccountInfo_t filled;
        filled.avatar = Text(data, "avatar");
        filled.name = Text(data, "name");
        filled.uid = Text(data, "uid");
        filled.phone = Text(data, "phone");
        filled.email = Text(data, "email");
        filled.country_code = Text(data, "country_code");
        filled.terminal_manage = Int(data, "terminal_manage");
        filled.identity_id = Text(data, "identity_id");
        info = filled;
    }
    return code;
}

int RequestManage::ChangeHeadPortrait(const QString& avatar) {
    return Send(Method::Post, API_USER_EDIT, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()),
                Compact({{"avatar", avatar}}), "PraseLoginJson",
                [this](const QString& r) { return PraseEditUserJson(r); });
}

int RequestManage::ChangeNickName(QString name) {
    return Send(Method::Post, API_USER_EDIT, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()),
                Compact({{"name", name}}), "PraseLoginJson", [this](const QString& r) { return PraseEditUserJson(r); });
}

// Success needs only the code here, since both edit calls read nothing back. The caller has to
// fetch the profile again to see the stored values.
int RequestManage::PraseEditUserJson(const QString& reply) { return ParseEnvelope(reply, "PraseLoginJson", nullptr); }

int RequestManage::Logout() {
    return Send(Method::Get, API_LOGOUT, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()),
                (QStringLiteral("terminal=") + DevUtil::GetDevId()).toUtf8(), "PraseLoginJson",
                [this](const QString& r) { return PraseLogoutJson(r); });
}

int RequestManage::PraseLogoutJson(const QString& reply) {
    const int code = ParseEnvelope(reply, "PraseLoginJson", nullptr);
    if (code == 0) {
        QMutexLocker lock(&m_mutex);
        // Only the access token is dropped, and only when the cloud confirms the logout. The
        // account, region and other fields stay until Reset or the next sign-in.
        m_accessToken.clear();
    }
    return code;
}

int RequestManage::GetVersionUpgrade(VersionUpgradeInfo_t& info) {
    return Send(Method::Get, API_UPGRADE, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()),
                UpgradeQueryFor(QLocale::system().name()).toUtf8(), "ParseGetCustomerConfig",
                [&](const QString& r) { return ParseVersionUpgrade(r, info); });
}

int RequestManage::ParseVersionUpgrade(const QString& reply, VersionUpgradeInfo_t& info) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "ParseGetCustomerConfig", &data);
    if (code == 0) {
        // Success requires a data object but none of its fields: a missing text arrives as empty
        // and a missing rule code as 0, and both overwrite what the record held.
        info.soft_ver = Text(data, "soft_ver");
        info.soft_url = Text(data, "soft_url");
        info.soft_hash = Text(data, "soft_hash");
        info.upgrade_rule_code = Int(data, "upgrade_rule_code");
        info.description = Text(data, "description");
    }
    return code;
}

int RequestManage::GetCustomerConfig(CustomerConfigInfo_t& info) {
    QString countryCode;
    {
        QMutexLocker lock(&m_mutex);
        countryCode = m_countryCode;
    }
    // The key names are in camel case here, unlike the country_code style of the sign-in bodies,
    // and must be kept as they are.
    const QJsonObject body{{"countryCode", countryCode}, {"appId", kAppId}, {"projectId", kProjectId}};
    return Send(Method::Post, API_CUSTOMER_CONFIG, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()), Compact(body),
                "ParseGetCustomerConfig", [&](const QString& r) { return ParseGetCustomerConfig(r, info); });
}

int RequestManage::ParseGetCustomerConfig(const QString& reply, CustomerConfigInfo_t& info) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "ParseGetCustomerConfig", &data);
    if (code == 0) {
        // Each field is taken only when it reads; a missing or wrong one keeps what the record held.
        ReplyReader::Int(data, "onlineCustomerStatus", &info.onlineCustomerStatus);
        ReplyReader::Int(data, "onlineCustomer", &info.onlineCustomer);
        ReplyReader::Int(data, "phoneCustomerStatus", &info.phoneCustomerStatus);
        ReplyReader::Text(data, "phoneCustomer", &info.phoneCustomer);
        ReplyReader::Int(data, "emailCustomerStatus", &info.emailCustomerStatus);
        ReplyReader::Text(data, "emailCustomer", &info.emailCustomer);
    }
    return code;
}

int RequestManage::GetOSSToken() {
    return Send(Method::Get, API_STS_TOKEN, AuthorisedHeaders(DevUtil::CurrentUnixSeconds()),
                (QStringLiteral("terminal=") + DevUtil::GetDevId()).toUtf8(), "PraseOSSJson",
                [this](const QString& r) { return PraseOSSJson(r); });
}

int RequestManage::PraseOSSJson(const QString& reply) {
    QJsonObject data;
    const int code = ParseEnvelope(reply, "PraseOSSJson", &data);
    if (code == 0 && !HasTexts(data, {"access_key_id", "access_key_secret", "security_token"}, "PraseOSSJson"))
        return -1;
    if (code == 0) {
        // The credentials belong together, so they are replaced under one lock and
        // GetOSSCredentials cannot return a mix of two sets. The expiration is stored if present
        // but is not needed for success.
        QMutexLocker lock(&m_mutex);
        access_key_id = Secret(data, "access_key_id");
        access_key_secret = Secret(data, "access_key_secret");
        security_token = Secret(data, "security_token");
        expiration = Text(data, "expiration");
    }
    return code;
}

// ---- token rule ----

int RequestManage::ChangeHeadPortrait_External(const QString& avatar) {
    return WithTokenRule([&] { return ChangeHeadPortrait(avatar); });
}
int RequestManage::ChangeNickName_External(QString name) {
    // The name is captured by reference, which holds because WithTokenRule runs both attempts
    // before this method returns.
    return WithTokenRule([&] { return ChangeNickName(name); });
}
int RequestManage::GetCustomerConfig_External(CustomerConfigInfo_t& info) {
    return WithTokenRule([&] { return GetCustomerConfig(info); });
}
int RequestManage::GetLoginAccountInfo_External(AccountInfo_t& info) {
    return WithTokenRule([&] { return GetLoginAccountInfo(info); });
}
int RequestManage::GetOSSToken_External() {
    // On 0 the credentials are in the stored fields and are read with GetOSSCredentials; the
    // method itself hands back only the code.
    return WithTokenRule([&] { return GetOSSToken(); });
}
int RequestManage::GetVersionUpgrade_External(VersionUpgradeInfo_t& info) {
    return WithTokenRule([&] { return GetVersionUpgrade(info); });
}
