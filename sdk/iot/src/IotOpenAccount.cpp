// The open account: sign-in to the device cloud with an authorisation code. Answers come on the
// account's own worker thread, in the order of the requests.
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

#include "IotChannel.h"
#include "IotJson.h"
#include "IotShared.h"
#include "WorkerThread.h"
#include "iotoa.h"

namespace iotlib {

namespace {

// The first two codes are set on this side. -1 covers every cloud answer that cannot be used: a
// transfer that failed, a body that is not the expected JSON, or sign-in data that breaks a rule
// below.
constexpr int kCodeEmpty = 400;
constexpr int kCodeRefused = 401;
constexpr int kCodeTransport = -1;

// The session counts only when ok is true. failed() leaves it at its defaults, so a failed outcome
// carries no token and no half-filled identity.
struct LoginOutcome {
    bool ok = false;
    int code = 0;
    std::string error;
    Session session;
};

LoginOutcome failed(int code, const std::string& error) {
    LoginOutcome outcome;
    outcome.code = code;
    outcome.error = error;
    return outcome;
}

// Without a device cloud: the test controls decide; the identity is a fixed local one.
LoginOutcome localLogin(const std::string& authCode) {
    if (!oaAccepts(authCode)) return failed(kCodeRefused, "invalid auth code");
    LoginOutcome outcome;
    outcome.ok = true;
    outcome.code = 200;
    outcome.session.loggedIn = true;
    outcome.session.token = randomHex(16);
    outcome.session.user.identityId = "local";
    outcome.session.user.loginId = "local";
    outcome.session.user.loginName = "local";
    outcome.session.mqttTopic = "kvs/local/#";
    return outcome;
}

// The account's own topics: "kvs/<identity>/" and below, with no wildcard but a closing "#", and an
// identity that is one plain topic level.
bool topicOfAccount(const std::string& topic, const std::string& identity) {
    // The identity becomes one level of the topic. A "/" in it would add levels, and "+" or "#"
    // would be read as wildcards reaching other accounts. An empty one would give the prefix
    // "kvs//".
    if (identity.empty() || identity.find_first_of("/+#") != std::string::npos) return false;
    const std::string prefix = "kvs/" + identity + "/";
    // With identity "u1" the bare prefix "kvs/u1/" is refused too: at least one character has to
    // follow it.
    if (topic.size() <= prefix.size() || topic.compare(0, prefix.size(), prefix) != 0) return false;
    // MQTT forbids the null character in a topic, and a C string interface would cut the topic off
    // at it.
    if (topic.find('\0') != std::string::npos) return false;
    const std::string rest = topic.substr(prefix.size());
    if (rest.find('+') != std::string::npos) return false;
    const size_t hash = rest.find('#');
    // With identity "u1", "kvs/u1/#" leaves "#" (hash 0) and passes, and "kvs/u1/a/#" leaves "a/#"
    // (hash 2, the last position, after a slash) and passes. "kvs/u1/a#" fails because "a" stands
    // before the hash, and "kvs/u1/#/a" because the hash is not last.
    return hash == std::string::npos ||
           (hash == rest.size() - 1 && (hash == 0 || rest[hash - 1] == '/'));
}

LoginOutcome cloudLogin(const IotEndpoint& where, const std::string& authCode,
                        const std::atomic<bool>& cancel) {
    const std::string body = compactText(QJsonObject{{"authCode", QString::fromStdString(authCode)}});
    const HttpReply reply =
        postJson(joinUrl(where.deviceCloudUrl, "/iot/oa/login"), body, where.caFile, &cancel);
    if (!reply.completed) return failed(kCodeTransport, reply.error);
    QJsonObject envelope;
    int code = 0;
    // The HTTP status does not decide the result, it only appears in the error text. A reply with
    // status 500 whose envelope holds a whole-number code is still judged by that code.
    if (!parseObject(reply.body, &envelope) || !wholeInt(envelope.value("code"), &code)) {
        return failed(kCodeTransport, "invalid reply (HTTP " + std::to_string(reply.status) + ")");
    }
    if (code != 200) return failed(code, text(envelope, "message"));
    const QJsonObject data = envelope.value("data").toObject();
    LoginOutcome outcome;
    outcome.session.token = text(data, "iotToken");
    if (outcome.session.token.empty()) return failed(kCodeTransport, "invalid reply: no token");
    outcome.ok = true;
    outcome.code = code;
    outcome.session.loggedIn = true;
    outcome.session.user.identityId = text(data, "identityId");
    outcome.session.user.loginId = text(data, "loginId");
    outcome.session.user.loginName = text(data, "loginName");
    outcome.session.user.phone = text(data, "phone");
    outcome.session.mqttTopic = text(data, "mqttTopic");
    // A reply without a topic gets the whole subtree of the account. If the identity is missing as
    // well this gives "kvs//#", which topicOfAccount refuses because of the empty identity.
    if (outcome.session.mqttTopic.empty())
        outcome.session.mqttTopic = "kvs/" + outcome.session.user.identityId + "/#";
    // The refusals from here on return a new outcome from failed(), so the ok and the token
    // already set above do not reach the caller.
    if (!topicOfAccount(outcome.session.mqttTopic, outcome.session.user.identityId))
        return failed(kCodeTransport, "invalid reply: the event topic is not the account's");
    outcome.session.mqttUsername = text(data, "mqttUsername");
    outcome.session.mqttPassword = text(data, "mqttPassword");
    // With an event broker the session needs its sign-in there: without it no push would ever arrive.
    const bool broker = !where.mqttHost.empty() && where.mqttPort > 0;
    if (broker && (outcome.session.mqttUsername.empty() || outcome.session.mqttPassword.empty()))
        return failed(kCodeTransport, "invalid reply: no event broker sign-in");
    return outcome;
}

class IotOpenAccount : public IIotOpenAccount {
public:
    IotOpenAccount() : m_worker(WorkerThread::create()) {}

    void init(IIotOaInitCallback* callback) override { m_initCallback = callback; }

    std::string loginWithAuthCode(std::string authCode, IIotOaCallback* callback) override {
        const std::string id = nextId();
        const iotsim::OaMode mode = oaMode();
        // The request still uses up an id, but nothing is queued and the callback stays silent.
        if (mode == iotsim::OaMode::NeverAnswer) return id;
        auto done = std::make_shared<Latch>();
        // The task sits in the worker's own queue, so a shared pointer captured in it would make
        // the worker keep itself alive. The lock inside the task holds the worker only while the
        // answer runs.
        std::weak_ptr<WorkerThread> weakWorker = m_worker;
        const bool queued = m_worker->post([weakWorker, id, authCode, callback, done] {
            if (auto worker = weakWorker.lock()) answerLogin(*worker, id, authCode, callback);
            done->set();
        });
        // The answer runs on the worker and has completed before the caller gets the id (unless the caller
        // is the worker itself, which would wait for its own queue).
        if (queued && mode == iotsim::OaMode::AnswerBeforeReturn && !m_worker->onThisThread()) {
            // Waiting with the stop flag matters at shutdown: stop() may drop the queued task, the
            // latch would then stay unset, and the flag is what releases the caller.
            done->wait(m_worker->stopFlag());
        }
        return id;
    }

    std::string getUserInfo(IIotOaUserInfoCallback* callback) override {
        const std::string id = nextId();
        m_worker->post([id, callback] {
            if (!callback) return;
            // The session is read when the task runs, not when it is requested. A call made right
            // after loginWithAuthCode therefore sees the result of that login, which is ahead of
            // it in the same queue.
            const Session current = session();
            if (current.loggedIn) {
                callback->onUserInfo(id, current.user);
            } else {
                callback->onFailure(id, kCodeRefused, "not signed in", "not signed in");
            }
        });
        return id;
    }

    void logout() override {
        // Acts at once on the calling thread, without passing through the worker's queue.
        setSession(Session());
        IotChannel::instance().stop();
    }

    bool isLogin() override { return session().loggedIn; }

private:
    // fetch_add returns the old value, so the first id is "oa-1". Logins and user info requests
    // draw from the same counter, and concurrent callers get different ids without a lock.
    std::string nextId() { return "oa-" + std::to_string(m_nextId.fetch_add(1)); }

    static void answerLogin(WorkerThread& worker, const std::string& id, const std::string& authCode,
                            IIotOaCallback* callback) {
        LoginOutcome outcome;
        if (authCode.empty()) {
            outcome = failed(kCodeEmpty, "auth code is empty");
        } else {
            // One copy serves the whole login, so a change of endpoint during the transfer cannot
            // mix the old cloud with the new broker.
            const IotEndpoint where = endpoint();
            outcome = where.deviceCloudUrl.empty() ? localLogin(authCode)
                                                   : cloudLogin(where, authCode, worker.stopFlag());
            if (outcome.ok) {
                // The session is stored and the channel started before onSuccess, so a callback
                // that asks isLogin() or getUserInfo() already finds the new identity. This also
                // happens when no callback was given.
                setSession(outcome.session);
                if (!where.mqttHost.empty() && where.mqttPort > 0) {
                    IotChannel::instance().start(
                        {where.mqttHost, where.mqttPort, where.caFile, outcome.session.mqttUsername,
                         outcome.session.mqttPassword},
                        outcome.session.mqttTopic);
                }
            }
        }
        // A transfer aborted by shutdown comes back here as a failure; it ends without a callback,
        // since the program is already being taken down.
        if (worker.stopping() || !callback) return;
        if (outcome.ok) {
            callback->onSuccess(id);
        } else {
            callback->onFailure(id, outcome.code, outcome.error, outcome.error);
        }
    }

    std::shared_ptr<WorkerThread> m_worker;
    std::atomic<IIotOaInitCallback*> m_initCallback{nullptr};
    std::atomic<unsigned long long> m_nextId{1};
};

}  // namespace

}  // namespace iotlib

extern "C" IIotOpenAccount* getSharedIotOpenAccount() {
    static iotlib::IotOpenAccount* account = new iotlib::IotOpenAccount();  // process-wide, never freed
    return account;
}
