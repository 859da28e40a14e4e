#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <mutex>
#include <string>
#include <vector>

#include "iotapiclient.h"
#include "iotoa.h"

// A device-cloud call: its path and API version (the table is BL/IotCalls.h).
struct IotCall {
    const char* path;
    const char* version;
};

// The one IoT API client of the process, created on first use and never freed. Client is null when the
// platform library could not create one; callers then send nothing.
class IotApiClientHolder {
public:
    static IotApiClientHolder& instance();

    // A request of the path and API version with the parameters as compact JSON and the client's value.
    static IotRequest MakeRequest(IIotApiClient* client, const char* path, const char* apiVersion,
                                  const QJsonObject& params);
    // The same for a call of the table; the form the business objects use.
    static IotRequest MakeRequest(IIotApiClient* client, const IotCall& call, const QJsonObject& params);

    IIotApiClient* Client = nullptr;

private:
    IotApiClientHolder() = default;
};

// Initialises the device-cloud platform libraries once and signs the account in to the device cloud with
// the authorisation code of the cloud sign-in. The outcome of the latest attempt is one sig_LoginCB.
class IIotOaManage : public QObject,
                     public IIotOaInitCallback,
                     public IIotOaCallback,
                     public IIotOaUserInfoCallback {
    Q_OBJECT

public:
    static constexpr int kLoginTimeoutMs = 15000;

    // loginTimeoutMs: how long a sign-in may stay unanswered before it counts as refused.
    explicit IIotOaManage(int loginTimeoutMs = kLoginTimeoutMs);
    ~IIotOaManage() override;

    // Starts a device-cloud sign-in; answers of earlier attempts are dropped from now on.
    void SetAuthCode(QString authcode);

    // IIotOaInitCallback
    void onInitSuccess() override;
    void onInitFailure(int code, std::string message) override;
    void onInitProgress(int percent) override;

    // IIotOaCallback (onFailure also serves IIotOaUserInfoCallback)
    void onSuccess(std::string requestId) override;
    void onFailure(std::string requestId, int code, std::string error, std::string localizedMessage) override;

    // IIotOaUserInfoCallback
    void onUserInfo(std::string requestId, LVUserInfo info) override;

signals:
    void sig_LoginCB(bool);

private:
    class Relay;
    void slot_LoginTimeout();
    enum class AnswerUse { Report, Kept, Dropped };
    // Decides under the lock what becomes of an answer: reported now (at most once per attempt), kept
    // for SetAuthCode while loginWithAuthCode has not returned, or dropped as not the current attempt's.
    AnswerUse TakeAnswer(const std::string& requestId, bool success);

    struct Answer {
        std::string requestId;
        bool success;
    };

    std::string m_requestId;

    // Guards the attempt's state between the GUI thread and the library's threads. It is never held
    // while the library is called: the library may wait for its own answer inside loginWithAuthCode.
    // Answers arriving while loginWithAuthCode runs are kept until its id is known.
    std::mutex m_mutex;
    bool m_inLogin = false;
    bool m_answered = true;
    std::vector<Answer> m_early;

    QTimer m_loginTimer;
    // What the library holds in place of this object: it outlives the manager, and the destructor
    // withdraws the manager from it, so an answer arriving later reaches nobody.
    Relay* m_relay = nullptr;
};
