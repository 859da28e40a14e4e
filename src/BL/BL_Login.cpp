#include "BL/BL_Login.h"

#include <QLocale>
#include <QTimer>
#include <memory>

#include "Common/EncrptyUserConfig.h"
#include "Common/Log.h"
#include "Common/PoolTask.h"
#include "Common/RequestManage.h"

std::atomic<quint64> BL_Login::s_signInLock{0};
std::atomic<quint64> BL_Login::s_attempts{0};

BL_Login::BL_Login(QObject* parent) : QObject(parent) {}

BL_Login::~BL_Login() = default;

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
    const quint64 attempt = ++s_attempts;
    quint64 expected = 0;
    if (!s_signInLock.compare_exchange_strong(expected, attempt)) {
        LOG(INFO) << "slot_Login a sign-in is in progress, the request is ignored";
        return;
    }
    auto answered = std::make_shared<std::atomic<bool>>(false);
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
            struct Release {
                std::shared_ptr<std::atomic<bool>> answered;
                quint64 attempt;
                ~Release() {
                    answered->store(true);
                    quint64 mine = attempt;
                    s_signInLock.compare_exchange_strong(mine, 0);
                }
            } release{answered, attempt};
            CallOutcome outcome;
            try {
                outcome = PasswordSignIn(nCountryCode, sRegin, sLocal, sAccount, sPwd);
            } catch (...) {
                LOG(ERROR) << "slot_Login the sign-in task failed";
                outcome.failed = true;
            }
            return outcome;
        },
        [this](const CallOutcome& outcome) { OnPasswordSignIn(outcome); });
}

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
    if (!info.key.isEmpty() && !info.value.isEmpty() && !info.head.isEmpty() && info.index != -1) {
        const AreaInfo_t area = CountryCodeConfig::instance().FindByCode(QString::number(info.index), info.region);
        emit sig_LoginLast(info, area);
        return;
    }
    const QString localeCode = QLocale().name().split(QLatin1Char('_')).last();
    AreaInfo_t area = CountryCodeConfig::instance().FindByLocale(localeCode);
    if (area.code == -1 || area.region.isEmpty()) area = CountryCodeConfig::instance().GetDefaultArea();
    emit sig_LoginNext(area);
}

bool BL_Login::IsSameAccount() {
    std::string phoneCode, region, countryCode, account, password;
    RequestManage::instance().GetLoginParams(phoneCode, region, countryCode, account, password);
    const LoggedInfo_t info = EncrptyUserConfig::instance().LoadUserConfig();
    return account == info.key.toUtf8().toStdString() &&
           phoneCode == QString::number(info.index).toUtf8().toStdString() &&
           region == info.region.toUtf8().toStdString();
}
