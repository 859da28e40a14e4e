/*
 * Runs the account's cloud calls as pool tasks and turns their numeric results into signals. A
 * slot hands RunPoolTask a lambda that calls RequestManage and fills an outcome struct without
 * touching this object; the matching On method then reads that struct on the object's thread and
 * emits. Three pieces of state steer this: a process-wide lock that admits one password sign-in at
 * a time, a process-wide flag that spaces out token checks, and a per-object logout counter that
 * makes late profiles and photos recognisable. SignedOut has to be called at a logout for that
 * counter to work. After a successful sign-in, GetLoginAccountInfo fetches the profile, which in
 * turn starts the photo download and the log upload.
 */
#include "BL/BL_Login.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <climits>
#include <memory>

#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/Log.h"
#include "Common/NetworkHandler.h"
#include "Common/OSS.h"
#include "Common/PictureBounds.h"
#include "Common/PoolTask.h"
#include "Common/RequestManage.h"
#include "Common/UpgradeOffer.h"
#include "Common/UploadDumpLog.h"

// Both are static, so every BL_Login object in the process competes for the same lock. Attempts
// are numbered by pre-increment from 0, so the first is 1 and none takes the value 0 that means
// free.
std::atomic<quint64> BL_Login::s_signInLock{0};
std::atomic<quint64> BL_Login::s_attempts{0};
bool BL_Login::s_recentTokenCheck = false;

namespace {

constexpr int kTokenCheckIntervalMs = 10000;
constexpr int kAvatarTimeoutMs = 20000;

// Token expired, account cancelled or taken offline: the answers that sign the user out.
bool EndsSession(int code) { return code == 100410 || code == 100446 || (code >= 100471 && code <= 100474); }

}  // namespace

BL_Login::BL_Login(QObject* parent)
    : QObject(parent),
      m_network(new NetworkHandler(this)),
      m_upload(new UploadDumpLog()),
      m_tokenCheckTimer(new QTimer(this)) {
    m_tokenCheckTimer->setSingleShot(true);
    m_tokenCheckTimer->setInterval(kTokenCheckIntervalMs);
    connect(m_tokenCheckTimer, &QTimer::timeout, this, [] { ClearRecentTokenCheck(); });
    // Queued on purpose of order: the slot runs from the event loop after the emitting method has
    // returned. In OnSignInProfile the log upload is therefore started before the photo request.
    connect(this, &BL_Login::sig_DownloadAvatar, this, &BL_Login::slot_DownloadAvatar, Qt::QueuedConnection);
}

// The uploader is created without a parent, so it must be deleted here; a pointer obtained through
// uploader() is invalid afterwards.
BL_Login::~BL_Login() {
    delete m_network;
    delete m_upload;
}

// Both ends of the service-stop window are set a year back, so the present is past its end and
// slot_Login does not refuse sign-ins. slot_JudgeLoginLast emits before Init returns, so the
// receivers of sig_LoginLast and sig_LoginNext must be connected first.
void BL_Login::Init() {
    m_stopServeBegin = QDateTime::currentDateTime().addDays(-365);
    m_stopServeEnd = QDateTime::currentDateTime().addDays(-365);
    slot_JudgeLoginLast();
}

void BL_Login::slot_Login(int nCountryCode, QString sRegin, QString sLocal, QString sAccount, QString sPwd) {
    const QDateTime now = QDateTime::currentDateTime();
    if (m_stopServeBegin < now && now < m_stopServeEnd) {
        emit sig_beStopServering();
        return;
    }
    // A number is used up even when the request is refused below. Gaps do no harm, because the
    // numbers only have to differ.
    const quint64 attempt = ++s_attempts;
    quint64 expected = 0;
    // Taking the lock is one atomic step. With the lock at 0, attempt 1 stores 1 and goes on; a
    // second click as attempt 2 finds 1 instead of the expected 0 and returns without a signal.
    if (!s_signInLock.compare_exchange_strong(expected, attempt)) {
        LOG(INFO) << "slot_Login a sign-in is in progress, the request is ignored";
        return;
    }
    // Shared by the timer and the pool task, either of which can finish last, so neither may own
    // the flag alone.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // Frees the lock when the answer is slow, so that the user can try again. It does not cancel
    // the request: the task runs on and its late outcome still reaches OnPasswordSignIn. With this
    // object as context the timer does not fire after the object is gone; the task then frees the
    // lock itself.
    QTimer::singleShot(m_lockReleaseMs, this, [answered, attempt] {
        if (answered->load()) return;
        quint64 mine = attempt;
        if (s_signInLock.compare_exchange_strong(mine, 0)) {
            LOG(WARNING) << "slot_Login PwdLogin no response within 2s, unlock for retry.";
        }
    });
    // The task only talks to the cloud; its outcome reaches this object on its own thread while it lives.
    RunPoolTask(
        this,
        [answered, attempt, nCountryCode, sRegin, sLocal, sAccount, sPwd] {
            // Frees the lock on every way out of the task, exceptions included. It runs as the
            // lambda returns, so the lock is already free when OnPasswordSignIn handles the
            // outcome.
            struct Release {
                std::shared_ptr<std::atomic<bool>> answered;
                quint64 attempt;
                ~Release() {
                    answered->store(true);
                    // Swaps only if the lock still holds this attempt's number. If attempt 1 timed
                    // out and attempt 2 has the lock, the comparison of 1 with 2 fails and attempt
                    // 2 keeps it.
                    quint64 mine = attempt;
                    s_signInLock.compare_exchange_strong(mine, 0);
                }
            } release{answered, attempt};
            CallOutcome outcome;
            try {
                outcome = PasswordSignIn(nCountryCode, sRegin, sLocal, sAccount, sPwd);
            } catch (...) {
                // The exception must not leave the pool task. The flag is needed because result is
                // still -1 here, which OnPasswordSignIn would otherwise report as a login error.
                LOG(ERROR) << "slot_Login the sign-in task failed";
                outcome.failed = true;
            }
            return outcome;
        },
        [this](const CallOutcome& outcome) { OnPasswordSignIn(outcome); });
}

// Runs on a pool thread and is static, so it cannot reach the object's members. The follow-up
// calls are made here too, which keeps the GUI thread from waiting on them: the auth code after a
// success, the area codes after 105009.
BL_Login::CallOutcome BL_Login::PasswordSignIn(int countryCode, const QString& region, const QString& locale,
                                               const QString& account, const QString& password) {
    RequestManage& requests = RequestManage::instance();
    CallOutcome outcome;
    outcome.result = requests.PwdLogin(QString::number(countryCode).toStdString(), region.toUtf8().toStdString(),
                                       locale.toUtf8().toStdString(), account.toUtf8().toStdString(),
                                       password.toUtf8().toStdString());
    if (outcome.result == 0) outcome.authCode = requests.GetAuthCode();
    if (outcome.result == 105009) requests.GetCheckAreaCodes(outcome.countryCode, outcome.phoneCode);
    return outcome;
}

void BL_Login::OnPasswordSignIn(const CallOutcome& outcome) {
    if (outcome.failed) return;
    switch (outcome.result) {
        case 0:
            emit sig_Logging();
            emit sig_AuthCode(outcome.authCode);
            break;
        case 100422:
            emit sig_PwdWrong();
            break;
        case 100421:
            emit sig_Unregistered();
            break;
        // This result is not final for the user: a verification code is requested at once, and the
        // next signal comes from OnSendCode.
        case 100464:
            StartSendCode();
            break;
        case 110:
            emit sig_VersionLow();
            break;
        case 105009:
            emit sig_DifferentRegion(outcome.countryCode, outcome.phoneCode);
            break;
        case 105008:
        case 105011:
        case 105012:
            emit sig_AccountMerge();
            break;
        default:
            emit sig_LoginErrorResp();
            break;
    }
}

void BL_Login::slot_RequestVeriCode() { StartSendCode(); }

// Serves both the user's request for a code and the password sign-in that ends in 100464. The
// account is read in the same task, so the signals can name it without another call.
void BL_Login::StartSendCode() {
    RunPoolTask(
        this,
        [] {
            CallOutcome outcome;
            outcome.result = RequestManage::instance().SendVerifyCode();
            outcome.account = RequestManage::instance().GetAccount();
            return outcome;
        },
        [this](const CallOutcome& outcome) { OnSendCode(outcome); });
}

void BL_Login::OnSendCode(const CallOutcome& outcome) {
    const QString& account = outcome.account;
    switch (outcome.result) {
        case 0:
            emit sig_RequestVerifyCodeSuccess(account);
            break;
        case 100439:
            emit sig_RequestCodeTooOften(account);
            break;
        case 100445:
            emit sig_RequestCodeOvermuch(account);
            break;
        case RequestManage::kNoReply:
            // No reply at all is a network failure, not a refusal of the cloud.
            LOG(ERROR) << "SMS Send Error! no reply";
            emit sig_LoginErrorResp();
            break;
        // Any other refusal is shown to the user as asking too often; only the log tells it apart
        // from 100439.
        default:
            emit sig_RequestCodeTooOften(account);
            LOG(ERROR) << "SMS Send Error!";
            break;
    }
}

void BL_Login::slot_ConfirmVeriCode(QString sVeriCode) {
    RunPoolTask(
        this,
        [sVeriCode] {
            CallOutcome outcome;
            outcome.result = RequestManage::instance().CodeLogin(sVeriCode);
            if (outcome.result == 0) outcome.authCode = RequestManage::instance().GetAuthCode();
            return outcome;
        },
        [this](const CallOutcome& outcome) { OnCodeSignIn(outcome); });
}

// A success emits the same two signals in the same order as the password sign-in, so receivers
// need not know which way the user came.
void BL_Login::OnCodeSignIn(const CallOutcome& outcome) {
    switch (outcome.result) {
        case 0:
            emit sig_Logging();
            emit sig_AuthCode(outcome.authCode);
            break;
        case 100447:
            emit sig_VerifyCodeExpired();
            break;
        case RequestManage::kNoReply:
            emit sig_LoginErrorResp();
            break;
        default:
            emit sig_EnterVerifyCodeError();
            break;
    }
}

void BL_Login::slot_JudgeLoginLast() {
    const LoggedInfo_t info = EncrptyUserConfig::instance().LoadUserConfig();
    // All four parts of the remembered sign-in must be present, with -1 standing for no calling
    // code. If one is missing, the stored record is ignored and the page for a new sign-in is
    // chosen.
    if (!info.key.isEmpty() && !info.value.isEmpty() && !info.head.isEmpty() && info.index != -1) {
        const AreaInfo_t area = CountryCodeConfig::instance().FindByCode(QString::number(info.index), info.region);
        emit sig_LoginLast(info, area);
        return;
    }
    // The part after the last underscore is the territory: "de_DE" gives "DE". A name without an
    // underscore, such as "C", is passed on whole, and the default area below covers a lookup that
    // finds nothing.
    const QString localeCode = QLocale().name().split(QLatin1Char('_')).last();
    AreaInfo_t area = CountryCodeConfig::instance().FindByLocale(localeCode);
    if (area.code == -1 || area.region.isEmpty()) area = CountryCodeConfig::instance().GetDefaultArea();
    emit sig_LoginNext(area);
}

// Compares account, calling code and region of the current sign-in with the stored record.
// Password and country code are fetched but not compared, so a changed password still counts as
// the same account. The calling code is compared as text: a stored 49 matches only "49".
bool BL_Login::IsSameAccount() {
    std::string phoneCode, region, countryCode, account, password;
    RequestManage::instance().GetLoginParams(phoneCode, region, countryCode, account, password);
    const LoggedInfo_t info = EncrptyUserConfig::instance().LoadUserConfig();
    return account == info.key.toUtf8().toStdString() &&
           phoneCode == QString::number(info.index).toUtf8().toStdString() &&
           region == info.region.toUtf8().toStdString();
}

// ---- signed-in account ----

bool BL_Login::LeadingInt(const std::string& text, int* value) {
    // Anchored at the start, so "49-1" yields 49 while "x49" has no match and returns false.
    static const QRegularExpression leading(QStringLiteral("^[+-]?[0-9]+"));
    const QRegularExpressionMatch match = leading.match(QString::fromStdString(text));
    if (!match.hasMatch()) return false;
    bool ok = false;
    const qlonglong number = match.captured(0).toLongLong(&ok);
    // Two range checks are needed. A number of twenty-five digits already fails in toLongLong;
    // 3000000000 fits there but exceeds INT_MAX. In both cases the caller's value stays untouched.
    if (!ok || number < INT_MIN || number > INT_MAX) return false;
    *value = int(number);
    return true;
}

// The account tasks below only talk to the cloud and the process-wide stores; their outcomes reach this
// object on its own thread while it lives, and nobody waits for a slow reply.
void BL_Login::GetLoginAccountInfo() {
    // Remembers the logout count at the time of the request. If it is 0 now and SignedOut raises
    // it to 1 before the answer arrives, the comparison fails and the profile is dropped. Both
    // happen on the object's thread, so a plain integer is enough.
    const quint64 signIn = m_signIn;
    RunPoolTask(this, &BL_Login::SignInProfile, [this, signIn](const AccountOutcome& outcome) {
        // A profile that arrives after its account signed out is not the next account's.
        if (signIn != m_signIn) {
            LOG(INFO) << "GetAccountInfo answer of a signed-out account dropped";
            return;
        }
        OnSignInProfile(outcome);
    });
}

// Both steps are needed: clearing the model removes the known identity, and raising the counter
// stops a late answer from writing it back.
void BL_Login::SignedOut() {
    ++m_signIn;
    AccountInfoModel::instance().SetAccountInfo(AccountInfo_t());
}

// Fetches the profile and then stores the login parameters as the remembered sign-in, on the pool
// thread. An unreadable calling code returns result 0 with done still false: the profile is valid,
// but nothing was remembered.
BL_Login::AccountOutcome BL_Login::SignInProfile() {
    AccountOutcome outcome;
    outcome.result = RequestManage::instance().GetLoginAccountInfo_External(outcome.info);
    if (outcome.result != 0) return outcome;
    std::string phoneCode, region, countryCode, account, password;
    RequestManage::instance().GetLoginParams(phoneCode, region, countryCode, account, password);
    int callingCode = 0;
    if (!LeadingInt(phoneCode, &callingCode)) {
        LOG(ERROR) << "GetAccountInfo the calling code is not a number: " << phoneCode;
        return outcome;
    }
    LoginRecord_t record;
    record.index = callingCode;
    record.region = QString::fromStdString(region);
    record.key = QString::fromStdString(account);
    record.value = QString::fromStdString(password);
    // The path is recorded before the photo is downloaded, because slot_JudgeLoginLast requires a
    // non-empty head.
    record.head = CachedAvatarPath();
    // A failed save is only logged; done is set all the same, so the session continues with its
    // photo and log upload.
    if (!EncrptyUserConfig::instance().SaveUserConfig(record)) LOG(ERROR) << "GetAccountInfo the sign-in was not saved";
    outcome.done = true;
    return outcome;
}

void BL_Login::OnSignInProfile(const AccountOutcome& outcome) {
    if (outcome.result == 100475) {
        emit sig_TokenFailLogout();
        LOG(WARNING) << "GetAccountInfo GetLoginAccountInfo_External token refresh fail.";
        return;
    }
    if (outcome.result != 0) {
        emit sig_GetAccountInfoResp(outcome.result);
        LOG(ERROR) << "GetAccountInfo error:" << outcome.result;
        return;
    }
    AccountInfoModel::instance().SetAccountInfo(outcome.info);
    // The model is filled by now, so the session has its identity; without a stored record the
    // photo and log upload are skipped.
    if (!outcome.done) return;
    emit sig_DownloadAvatar(outcome.info.avatar);
    m_upload->StartUpload(outcome.info.uid);
}

void BL_Login::slot_GetUserInfo() {
    const quint64 signIn = m_signIn;
    RunPoolTask(
        this,
        [] {
            AccountOutcome outcome;  // nothing is stored
            outcome.result = RequestManage::instance().GetLoginAccountInfo_External(outcome.info);
            return outcome;
        },
        [this, signIn](const AccountOutcome& outcome) {
            if (signIn == m_signIn) OnRefreshProfile(outcome);
        });
}

// Here a failed token refresh (100475) forces the logout just like an ended session, whereas
// OnSignInProfile answers the same code with sig_TokenFailLogout.
void BL_Login::OnRefreshProfile(const AccountOutcome& outcome) {
    const int result = outcome.result;
    if (result == 0) {
        emit sig_GetUserInfoSuccess(outcome.info);
    } else if (EndsSession(result)) {
        emit sig_ForceLogout();
    } else if (result == 100475) {
        LOG(WARNING) << "slot_GetUserInfo GetLoginAccountInfo_External token refresh fail:" << result;
        emit sig_ForceLogout();
    } else {
        emit sig_GetAccountInfoResp(result);
        LOG(ERROR) << "slot_GetUserInfo error:" << result;
    }
}

void BL_Login::slot_JudgeToken() {
    if (s_recentTokenCheck) {
        LOG(INFO) << "slot_JudgeToken the last check was within 10s";
        return;
    }
    RunPoolTask(
        this, [] { return RequestManage::instance().RefreshToken(); }, [this](int result) { OnCheckToken(result); });
    // Set when the check is requested, not when it is answered, so repeated calls during a slow
    // reply do not start more refreshes. The flag is static and holds back the other instances
    // too.
    s_recentTokenCheck = true;
    m_tokenCheckTimer->start();
}

// 100416 is accepted like a success. Unknown codes are only logged, so an error such as -1 does
// not sign the user out.
void BL_Login::OnCheckToken(int result) {
    if (result == 0 || result == 100416) return;
    if (EndsSession(result) || result == 100475) {
        emit sig_ForceLogout();
    } else {
        LOG(ERROR) << "slot_JudgeToken Unprocessed error:" << result;
    }
}

void BL_Login::slot_JudgeVersionUpgrade() {
    RunPoolTask(
        this,
        [] {
            AccountOutcome outcome;
            outcome.result = RequestManage::instance().GetVersionUpgrade_External(outcome.upgrade);
            return outcome;
        },
        [this](const AccountOutcome& outcome) { OnCheckUpgrade(outcome); });
}

// Each path emits exactly one signal, so a caller waiting for the check gets an answer even when
// the request failed. The refresh failure is tested first, since the general error branch would
// otherwise report it as no upgrade.
void BL_Login::OnCheckUpgrade(const AccountOutcome& outcome) {
    const int result = outcome.result;
    const VersionUpgradeInfo_t& info = outcome.upgrade;
    if (result == 100475) {
        LOG(WARNING) << "BL_Login JudgetVersionUpgrade GetVersionUpgrade_External token refresh fail.";
        emit sig_TokenFailLogout();
        return;
    }
    if (result != 0) {
        LOG(ERROR) << "Can't connect server. JudgetVersionUpgrade.";
        emit sig_NoVersionUpgrade();
        return;
    }
    const UpgradeOffer offer = ReadUpgradeOffer(result, info, APP_VERSION);
    if (!offer.offered()) {
        emit sig_NoVersionUpgrade();
        return;
    }
    emit sig_VersionUpgradeInfo(true, offer.kind == UpgradeOffer::Forced, offer.version, offer.description,
                                offer.url);
}

void BL_Login::slot_ChangeUserNickname(std::string strNickname) {
    RunPoolTask(
        this,
        [strNickname] { return RequestManage::instance().ChangeNickName_External(QString::fromUtf8(strNickname.c_str())); },
        [this](int result) { OnChangeNickname(result); });
}

void BL_Login::OnChangeNickname(int result) {
    if (result == 0) {
        emit sig_RefreshUserInfo(true);
    } else if (result == 100475) {
        LOG(WARNING) << "slot_ChangeUserNickname ChangeNickName_External token refresh fail.";
        emit sig_TokenFailLogout();
    }
}

void BL_Login::slot_ChangeUserPhoto(std::string strPhotoPath) {
    RunPoolTask(
        this, [strPhotoPath] { return ChangePhoto(strPhotoPath); },
        [this](const AccountOutcome& outcome) { OnChangePhoto(outcome); });
}

// The stages leave their mark in the outcome: a non-zero credentials value means the storage token
// was refused, done false means the picture was not uploaded, and only with done true does result
// hold the cloud's answer. The token is requested first because the region and credentials read
// further down are needed for the upload.
BL_Login::AccountOutcome BL_Login::ChangePhoto(const std::string& path) {
    RequestManage& requests = RequestManage::instance();
    AccountOutcome outcome;
    outcome.credentials = requests.GetOSSToken_External();
    if (outcome.credentials != 0) {
        LOG(ERROR) << "slot_ChangeUserPhoto GetOSSToken failed, ret=" << outcome.credentials;
        return outcome;
    }
    // The chosen picture is saved as JPEG; one that does not load or save is not uploaded.
    const QString saved = DataFolder() + QStringLiteral("/config/avatar.jpg");
    QDir().mkpath(DataFolder() + QStringLiteral("/config"));
    const QImage picture(QString::fromUtf8(path.c_str()));
    // QImage takes the format from the file suffix, so the .jpg name is what makes this a JPEG,
    // whatever format the user chose.
    if (picture.isNull() || !picture.save(saved)) {
        LOG(ERROR) << "slot_ChangeUserPhoto the picture could not be loaded or saved, path=" << path;
        return outcome;
    }
    QString bucket, endpoint, region, id, secret, token;
    requests.GetOSSRegion(bucket, endpoint, region);
    requests.GetOSSCredentials(id, secret, token);
    if (!OssUploader::instance().UploadUserPhoto(outcome.address, saved, id, secret, token, bucket, endpoint, region,
                                                 AccountInfoModel::instance().GetAccountInfo().uid)) {
        LOG(ERROR) << "slot_ChangeUserPhoto OSS upload failed, path=" << path;
        return outcome;
    }
    outcome.done = true;
    outcome.result = requests.ChangeHeadPortrait_External(outcome.address);
    return outcome;
}

void BL_Login::OnChangePhoto(const AccountOutcome& outcome) {
    if (outcome.credentials != 0) {
        if (outcome.credentials == 100475) emit sig_TokenFailLogout();
        return;
    }
    if (!outcome.done) return;
    if (outcome.result == 0) {
        // Uses the same download path as the sign-in, so the cached file and the displayed photo
        // are replaced together.
        emit sig_DownloadAvatar(outcome.address);
    } else if (outcome.result == 100475) {
        LOG(WARNING) << "slot_ChangeUserPhoto ChangeHeadPortrait_External token refresh fail.";
        emit sig_TokenFailLogout();
    }
}

void BL_Login::slot_DownloadAvatar(QString sUrl) {
    // An account without a photo has no address: nothing is fetched, and there is no photo to show. Like
    // every picture, a photo comes only from an https address.
    const bool secure = QUrl(sUrl).scheme() == QLatin1String("https");
    if (sUrl.isEmpty() || !secure) {
        if (!sUrl.isEmpty()) LOG(WARNING) << "slot_DownloadAvatar the photo address is not https; not fetched";
        // Without this a photo cached earlier would remain on disk for an account that has none.
        QFile::remove(CachedAvatarPath());
        emit sig_ShowHeadPortrait(QString());
        return;
    }
    // Checked before OnAvatarDownloaded runs, so a late photo neither appears nor overwrites the
    // cached file.
    const quint64 signIn = m_signIn;
    m_network->startRequest(NetworkHandler::Get, QUrl(sUrl), QString(), QByteArray(), kAvatarTimeoutMs,
                            [this, signIn](QByteArray data, bool success) {
                                // The photo of an account that has signed out since is not shown.
                                if (signIn == m_signIn) OnAvatarDownloaded(data, success);
                            });
}

// Ends in exactly one sig_ShowHeadPortrait, with an empty path when there is no photo to show. The
// data is decoded before anything is written, so a reply that is not a picture leaves the cached
// file as it was; a failed transfer removes it.
void BL_Login::OnAvatarDownloaded(const QByteArray& data, bool success) {
    const QString path = CachedAvatarPath();
    if (!success) {
        LOG(ERROR) << "onImageDownloaded Error:" << data;
        if (QFile::exists(path)) QFile::remove(path);
        emit sig_ShowHeadPortrait(QString());
        return;
    }
    const QImage picture = DecodeBoundedPicture(data);
    if (picture.isNull()) {
        LOG(ERROR) << "onImageDownloaded Failed to load image.";
        emit sig_ShowHeadPortrait(QString());
        return;
    }
    QDir().mkpath(DataFolder());
    // The format is named explicitly and does not depend on the suffix of the cache path. The
    // folder is made first because save does not create it.
    if (!picture.save(path, "JPEG")) {
        LOG(ERROR) << "onImageDownloaded the photo could not be saved, path=" << path;
        emit sig_ShowHeadPortrait(QString());
        return;
    }
    emit sig_ShowHeadPortrait(path);
}
