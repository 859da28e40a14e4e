/*
 * Creates the process-wide IoT API client, builds its requests, and runs device-cloud sign-ins.
 * The manager's constructor sets the endpoint and initialises the libraries; SetAuthCode then
 * starts an attempt and arms a timer. The library answers through the relay into onSuccess or
 * onFailure, TakeAnswer compares the request id with the current attempt, and the one answer
 * accepted becomes sig_LoginCB. The flag m_answered, guarded by m_mutex, settles the race between
 * an answer and the timeout.
 */
#include "Common/IIotOaManage.h"

#include <QJsonDocument>

#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "iotendpoint.h"
#include "iotsmart.h"

namespace {
std::mutex g_holderMutex;
IotApiClientHolder* g_holder = nullptr;
}  // namespace

IotApiClientHolder& IotApiClientHolder::instance() {
    // The lock spans both the test and the creation, so two threads asking at the same time cannot
    // build two clients. It protects this pointer alone, not later use of Client.
    std::lock_guard<std::mutex> lock(g_holderMutex);
    if (!g_holder) {
        g_holder = new IotApiClientHolder;
        g_holder->Client = createIotApiClient();
    }
    return *g_holder;
}

IotRequest IotApiClientHolder::MakeRequest(IIotApiClient* client, const char* path, const char* apiVersion,
                                           const QJsonObject& params) {
    IotRequest request;
    request.reserved = 0;
    request.path = path;
    request.apiVersion = apiVersion;
    request.params = QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
    // client is dereferenced without a test, so the caller checks Client for null before it builds
    // a request.
    request.clientValue = client->getClientValue();
    return request;
}

IotRequest IotApiClientHolder::MakeRequest(IIotApiClient* client, const IotCall& call,
                                           const QJsonObject& params) {
    return MakeRequest(client, call.path, call.version, params);
}

// Passes the library's calls on to its manager while the manager lives. A call in progress holds the
// lock, so the manager's destructor waits for it and no call starts after the withdrawal. The library
// keeps the pointer for as long as it likes, so a relay is never freed.
class IIotOaManage::Relay : public IIotOaInitCallback, public IIotOaCallback {
public:
    explicit Relay(IIotOaManage* owner) : m_owner(owner) {}

    void withdraw() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_owner = nullptr;
    }

    void onInitSuccess() override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_owner) m_owner->onInitSuccess();
    }
    void onInitFailure(int code, std::string message) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_owner) m_owner->onInitFailure(code, std::move(message));
    }
    void onInitProgress(int percent) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_owner) m_owner->onInitProgress(percent);
    }
    void onSuccess(std::string requestId) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_owner) {
            m_owner->onSuccess(std::move(requestId));
        } else {
            LOG(INFO) << "IIotOaManage gone, sign-in answer dropped, requestId: " << requestId;
        }
    }
    void onFailure(std::string requestId, int code, std::string error, std::string localizedMessage) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_owner) {
            m_owner->onFailure(std::move(requestId), code, std::move(error), std::move(localizedMessage));
        } else {
            LOG(INFO) << "IIotOaManage gone, sign-in answer dropped, requestId: " << requestId;
        }
    }

private:
    // Recursive: an answer given inside loginWithAuthCode on the calling thread may come back here.
    std::recursive_mutex m_mutex;
    IIotOaManage* m_owner;
};

IIotOaManage::IIotOaManage(int loginTimeoutMs) : QObject(nullptr), m_relay(new Relay(this)) {
    m_loginTimer.setSingleShot(true);
    m_loginTimer.setInterval(loginTimeoutMs);
    connect(&m_loginTimer, &QTimer::timeout, this, &IIotOaManage::slot_LoginTimeout);

    const InstallSettings& settings = InstallSettings::instance();
    IotEndpoint endpoint;
    endpoint.deviceCloudUrl = settings.DeviceCloudUrl().toStdString();
    endpoint.caFile = settings.CaFile().toStdString();
    endpoint.mqttHost = settings.MqttHost().toStdString();
    endpoint.mqttPort = settings.MqttPort();
    iotSetEndpoint(endpoint);

    IotSmartConfig config;
    config.mode = 1;
    config.debug = false;
    config.env = 0;
    config.appKey = settings.IotAppKey().toStdString();
    config.securityBlob = settings.IotSecurityBlob().toStdString();
    if (IIotSmart* smart = getSharedIotSmart()) smart->init(config);
    if (IIotOpenAccount* account = getSharedIotOpenAccount()) account->init(m_relay);
}

IIotOaManage::~IIotOaManage() {
    // Withdrawal comes first: it waits for a forwarded call still using m_mutex and the attempt's
    // fields, which are destroyed after this body.
    m_relay->withdraw();
    m_loginTimer.stop();
}

void IIotOaManage::SetAuthCode(QString authcode) {
    IIotOpenAccount* account = getSharedIotOpenAccount();
    {
        // The attempt is marked open before the library is called, since an answer may arrive on
        // another thread or inside the call, before the new id is known.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inLogin = true;
        m_answered = false;
        m_early.clear();
    }
    const std::string requestId =
        account ? account->loginWithAuthCode(authcode.toUtf8().toStdString(), m_relay) : std::string();

    bool reportNow = false;
    bool result = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inLogin = false;
        m_requestId = requestId;
        if (!account) {
            LOG(ERROR) << "IIotOaManage::SetAuthCode: no open-account library";
            m_answered = true;
            reportNow = true;
        }
        // Takes the first kept answer with the returned id. With kept answers (a, failure) and (b,
        // success) and the returned id b, the first is skipped and result becomes true. Without an
        // account library m_answered is already set, so result stays false.
        for (const Answer& early : m_early) {
            if (!m_answered && early.requestId == m_requestId) {
                m_answered = true;
                reportNow = true;
                result = early.success;
            }
        }
        m_early.clear();
    }
    // The signal goes out after the lock is released, so a slot that calls SetAuthCode again does
    // not block on the non-recursive m_mutex.
    if (reportNow) {
        m_loginTimer.stop();
        emit sig_LoginCB(result);
    } else {
        // start() also restarts a timer left running by an earlier attempt. An answer may slip in
        // between the unlock and this line; the timer then runs out and slot_LoginTimeout finds
        // m_answered set.
        m_loginTimer.start();
    }
}

IIotOaManage::AnswerUse IIotOaManage::TakeAnswer(const std::string& requestId, bool success) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_inLogin) {
        // loginWithAuthCode has not returned the id yet; SetAuthCode decides once it has.
        m_early.push_back({requestId, success});
        return AnswerUse::Kept;
    }
    // m_answered drops a repeated answer and one that comes after the timeout; the id test drops
    // those of superseded attempts.
    if (m_answered || requestId != m_requestId) return AnswerUse::Dropped;
    m_answered = true;
    return AnswerUse::Report;
}

void IIotOaManage::slot_LoginTimeout() {
    std::string requestId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answers reported from the callbacks leave the timer running, as a QTimer has to be
        // stopped on its own thread; this test makes the late expiry do nothing.
        if (m_answered) return;
        m_answered = true;
        requestId = m_requestId;
    }
    LOG(ERROR) << "IIotOaManage login timed out, requestId: " << requestId;
    emit sig_LoginCB(false);
}

void IIotOaManage::onInitSuccess() {}

void IIotOaManage::onInitFailure(int, std::string) {}

void IIotOaManage::onInitProgress(int) {}

void IIotOaManage::onSuccess(std::string requestId) {
    const AnswerUse use = TakeAnswer(requestId, true);
    LOG(INFO) << "IIotOaManage::onSuccess, requestId: " << requestId
              << (use == AnswerUse::Dropped ? " (not the current sign-in)" : "");
    // The emission runs on the thread that delivered the answer; Qt's automatic connection queues
    // it for receivers living in another thread.
    if (use == AnswerUse::Report) emit sig_LoginCB(true);
}

void IIotOaManage::onFailure(std::string requestId, int code, std::string error,
                             std::string localizedMessage) {
    LOG(ERROR) << "IIotOaManage::onFailure!, requestId: " << requestId << ", code: " << code << " err"
               << error << " localizedMessage" << localizedMessage;
    if (TakeAnswer(requestId, false) == AnswerUse::Report) emit sig_LoginCB(false);
}

void IIotOaManage::onUserInfo(std::string requestId, LVUserInfo info) {
    LOG(INFO) << "IIotOaManage::onUserInfo, requestId: " << requestId << ", phone: " << info.phone
              << ", loginId: " << info.loginId << ", loginName: " << info.loginName
              << ", identityId: " << info.identityId;
}
