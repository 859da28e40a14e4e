#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace cloudsim {

class SavedState;

// Tunables of the "settings" object of a world.
struct Settings {
    int tokenLifetime = 7200;      // "token_lifetime_s": seconds until an access token expires
    int codeLifetime = 1800;       // "code_lifetime_s": seconds a verification code stays usable
    int codeResendInterval = 60;   // "code_resend_interval_s": minimum seconds between code requests
    int codeDailyLimit = 10;       // "code_daily_limit": code requests per account and 24 hours
    int signatureWindow = 300;     // "signature_window_s": accepted clock difference of signatures
    int iotTokenLifetime = 86400;  // "iot_token_lifetime_s": seconds a device-cloud session stays valid
    int rebootDurationMs = 5000;   // "reboot_duration_ms": a rebooting device is offline this long
    int ptzCalibrateMs = 2000;     // "ptz_calibrate_ms": duration of a pan-tilt calibration
    int stsLifetime = 3600;        // "sts_lifetime_s": seconds object-storage credentials stay valid
    double ptzPanLimit = 170;      // "ptz_pan_limit": pan runs from minus to plus this many degrees
    double ptzTiltLimit = 45;      // "ptz_tilt_limit": the same for tilt
    double ptzDegreesPerS[3] = {40, 20, 10};  // "ptz_degrees_per_s": [high, middle, low] speed
};

struct Account {
    QJsonObject raw;  // the world's entry with the profile edits applied
    QString uid;
    QString phone;
    QString email;
    QString password;
    QString encryptMode;  // what the account check answers; "ENCRYPT_PHONE" digests over the phone
    QString region;
    QString countryCode;
    QString phoneCode;
    QString name;
    QString avatar;
    QString identityId;
    int terminalManage = 0;
    bool needsCode = false;    // password login answers "verification code required"
    bool otherRegion = false;  // account check answers "other region" with these codes
    QString otherCountryCode;
    QString otherPhoneCode;
    int mergeCode = 0;   // password login answers this merge code when not 0
    QString minVersion;  // password login answers "version too low" below this version
};

// A camera, a recorder or a recorder's channel.
struct Device {
    QJsonObject raw;
    QString iotId;
    QString productKey;
    QString deviceName;
    QString nickName;
    QString category;
    QString owner;                // uid
    int channelNumber = 0;        // > 0 for a recorder channel
    QString parentIotId;          // the recorder of a channel
    bool inheritsGrants = false;  // a channel without "owner" and "shared_with" of its own

    // Device-cloud state, starting from the world's keys.
    int status = 1;                    // "status": 1 online, 3 offline
    int64_t statusTimeMs = 0;          // time of the last status change
    int64_t bootTimeMs = 0;            // start of the current run time
    QMap<QString, int64_t> propTimes;  // time of the last change per property key (load time otherwise)

    bool isRecorder() const { return category == QLatin1String("nvr"); }
};

struct TokenInfo {
    QString token;
    QString uid;
    QString terminal;
    QString authCode;
    int64_t issuedAt = 0;
    int64_t expiresAt = 0;
    bool expiredByAdmin = false;
};

// Temporary object-storage credentials handed out by the credential call.
struct StsInfo {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QString uid;
    int64_t expiresAt = 0;
    bool expiredByAdmin = false;
};

struct CodeInfo {
    QString verifyCode;
    QString randCode;
    int64_t createdAt = 0;
    bool used = false;
};

// The world fixture and the state that grows from the requests (tokens, codes, profile edits).
// Every member locks the world, so handlers on different threads can call them directly.
class World {
public:
    bool loadFile(const QString& path, QString* error);
    bool reload(QString* error);
    void reset();  // back to the loaded fixture: no tokens, no codes, no edits
    QString path() const;
    Settings settings() const;
    QJsonObject fixture() const;  // the loaded JSON, for handlers that read keys of their own

    // Accounts. find() matches a phone, an e-mail address or a uid.
    std::optional<Account> accountByPhone(const QString& phone) const;
    std::optional<Account> accountByEmail(const QString& email) const;
    std::optional<Account> accountByUid(const QString& uid) const;
    std::optional<Account> find(const QString& any) const;
    bool editAccount(const QString& uid, const QString& key, const QString& value);
    // Keeps the profile edits in state from now on and applies the ones it holds (of accounts that exist).
    // A reset or reload forgets them there too.
    void keepEditsIn(const SavedState* state);

    // Devices, channels included (a recorder's channels follow it, in world order).
    QList<Device> devices() const;
    std::optional<Device> deviceByIotId(const QString& iotId) const;
    std::optional<Device> deviceByName(const QString& deviceName) const;
    QList<Device> channelsOf(const QString& recorderIotId) const;
    bool visibleTo(const Device& device, const QString& uid) const;
    // The grant of a device shared with uid; nullopt when it is not shared with uid.
    std::optional<QJsonObject> sharePermissions(const Device& device, const QString& uid) const;
    // Accounts that own or share the device.
    QStringList audienceOf(const Device& device) const;
    // Changes one device under the world's lock; false when no device has the id. edit must not call
    // the world.
    bool updateDevice(const QString& iotId, const std::function<void(Device&)>& edit);
    // Binds the device (and the channels of a recorder that follow it) to uid: as owner (the previous
    // owner loses it) or shared with the grant. Returns the accounts that lost the device.
    std::optional<QStringList> bindDevice(const QString& iotId, const QString& uid, bool owned,
                                          const QJsonObject& permissions);
    // Removes uid as owner or sharer; false when uid neither owns nor shares it.
    bool unbindDevice(const QString& iotId, const QString& uid);
    // When the world was loaded or reset, ms since the epoch: the "today" of relative recording days.
    int64_t anchorMs() const;
    // Called after every reset and reload (not under the lock).
    void onReset(std::function<void()> hook);

    QJsonObject customerService(const QString& countryCode) const;
    QJsonObject upgradeOffer() const;

    // Tokens.
    enum class TokenState { Unknown, Valid, Expired };
    TokenInfo issueToken(const QString& uid, const QString& terminal, int64_t now);
    TokenState tokenState(const QString& token, int64_t now, QString* uid = nullptr) const;
    enum class Refresh { Renewed, StillValid, Unknown };
    Refresh refresh(const QString& token, int64_t now, TokenInfo* fresh);
    bool revoke(const QString& token);
    int expireToken(const QString& token);
    int expireTokensOf(const QString& uid);
    QList<TokenInfo> tokensOf(const QString& uid) const;
    // The sign-in that issued an authorisation code (kept after its token is retired).
    std::optional<TokenInfo> signInByAuthCode(const QString& authCode) const;

    // Object-storage credentials: fresh ones per call, the fixture's "sts" key id as their prefix.
    StsInfo issueSts(const QString& uid, int64_t now);
    std::optional<StsInfo> stsByKeyId(const QString& accessKeyId) const;
    int expireSts();  // every issued set; returns how many

    // Verification codes.
    enum class CodeRequest { Sent, TooOften, OverLimit };
    CodeRequest requestCode(const QString& uid, int64_t now, CodeInfo* sent);
    enum class CodeCheck { Ok, Wrong, Expired };
    CodeCheck useCode(const QString& uid, const QString& randCode, const QString& verifyCode, int64_t now);
    std::optional<CodeInfo> lastCode(const QString& uid) const;
    // Moves the codes and the request history back by seconds; empty uid: every account.
    int ageCodes(const QString& uid, int seconds);
    void resetCodeLimits(const QString& uid);  // empty uid: every account

private:
    bool parse(const QJsonObject& root, QString* error);
    void runResetHooks();
    Device* deviceLockedMutable(const QString& iotId);
    void clearState();
    void saveEditsLocked() const;
    const Account* accountLocked(const QString& uid) const;
    const Device* deviceLocked(const QString& iotId) const;

    mutable std::mutex m_mutex;
    QString m_path;
    QJsonObject m_fixture;
    Settings m_settings;
    std::vector<Account> m_accounts;
    std::vector<Device> m_devices;
    int64_t m_anchorMs = 0;
    std::vector<std::function<void()>> m_resetHooks;
    const SavedState* m_saved = nullptr;
    QJsonObject m_edits;  // by uid: {"name", "avatar"} as the users changed them

    QMap<QString, TokenInfo> m_tokens;                   // by token
    QMap<QString, TokenInfo> m_authCodes;                // by authorisation code, as issued
    QMap<QString, StsInfo> m_sts;                        // by access key id
    QMap<QString, CodeInfo> m_codes;                     // by uid
    QMap<QString, std::vector<int64_t>> m_codeRequests;  // by uid: request times
};

}  // namespace cloudsim
