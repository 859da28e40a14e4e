#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "Common/IotModel.h"

class NetworkHandler;
class QTimer;
struct IotCall;
struct IotResponse;
struct IotException;

// The device business object: refreshes the account's device list from the device cloud into IotModel,
// queries each device's status and properties, follows up with the cloud-storage, hidden-channel and
// share-permission queries of the REST API, and takes the status and binding pushes of the event channel.
// Lives on the GUI thread; the IoT replies are handled on the library's threads.
class BL_IotManage : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 200;
    static constexpr int kMaxPollTicks = 50;
    static constexpr int kFinishDelayMs = 2000;
    static constexpr int kPageSize = 200;
    // Bound on the pages of one refresh, against a cloud that never sends a short page.
    static constexpr int kMaxPages = 100;
    static constexpr int kRestTimeoutMs = 5000;
    // REST queries sent per turn of the event loop, so that a large list never blocks the GUI thread.
    static constexpr int kRestBatch = 50;
    // REST queries in flight at once. The network layer opens six connections per host and queues the
    // rest; a query's time-out must not run out while it waits there for a connection.
    static constexpr int kRestInFlight = 6;
    // Devices whose status and property requests one pool task sends.
    static constexpr int kQueryChunk = 50;
    static constexpr int kTokenExpired = 100410;
    static constexpr int kTokenNotExpired = 100416;

    explicit BL_IotManage(QObject* parent = nullptr);
    ~BL_IotManage() override;

    // Starts a device-list refresh unless one is running (the call is then dropped).
    void UpdateDeviceList();
    // Sign-out: forgets the account's devices in IotModel, ends a running refresh, and drops every answer
    // still to come for requests sent before.
    void ResetSession();
    // Poll interval and the wait before a new list is announced (tests shorten them).
    void SetTimings(int pollIntervalMs, int finishDelayMs);
    bool IsLoading() const { return m_bLoading.load(); }

    // Device list reply: the records of the "data" array; false for a document that is not an object.
    // elementCount receives the array's size (non-object elements included).
    static bool ParseDeviceList(const QJsonDocument& doc, QVector<Iot_DeviceInfo>& devices,
                                int* elementCount = nullptr);
    // Property reply: applies the properties the reply carries to properties and makes the runtime-state
    // calls of IotModel for the device.
    static void ParseThingProperties(const QJsonDocument& doc, Iot_Properties& properties,
                                     const QString& iotId);
    // Status reply: "status" and "time" in ms; false (nothing written) without a known whole status.
    static bool ParseDeviceStatus(const QJsonDocument& doc, int& status, qint64& timeMs);
    // The online states the device cloud reports.
    static constexpr int kStatusInactive = 0;
    static constexpr int kStatusOnline = 1;
    static constexpr int kStatusOffline = 3;
    static constexpr int kStatusDisabled = 8;
    static bool IsDeviceStatus(int status);

    // The REST follow-up requests: URL texts (query values percent-encoded) and the hidden-channel body.
    static QString CloudStorageStatusUrl(const QString& domain, const QString& iotId);
    static QString HideChannelUrl(const QString& domain);
    static QByteArray HideChannelBody(const Iot_DeviceInfo& recorder);
    static QString SharePermissionUrl(const QString& domain, const QString& uid, const QString& deviceType,
                                      const QString& deviceName);
    // Their reply parsers; they write IotModel (the share parser also emits sig_IotPermissionChanged).
    void ParseCloudStorageStatus(const QJsonDocument& doc, const QString& iotId);
    void ParseHideState(const QJsonDocument& doc, const QString& iotId);
    void ParseSharePermission(const QJsonDocument& doc, const QString& iotId);

signals:
    void sig_TokenFailLogout();
    void sig_UpdateDeviceList();
    void sig_UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void sig_IotPermissionChanged(QString sIotId);
    void sig_SearchOver();
    void sig_CheckHide(QString sIotId);
    void sig_getCloudStorageStatus(QString sIotId, int is_share);
    void sig_SharePermission(QString sIotId, QString deviceType, QString deviceName);

public slots:
    void slot_ReqIotPro(QString sIotId);
    void slot_UpdateDeviceState(QString sIotId, int nStatus, qlonglong nTime);
    void slot_BindNotify(QString sIotId, int owned, QString sOperation);
    void slot_getCloudStorageStatus(QString sIotId, int is_share);
    void slot_SharePermission(QString sIotId, QString deviceType, QString deviceName);
    void slot_queryDevOfflineTime(QString sIotId);
    void slot_ReadyUpdateTree();
    void slot_CheckHide(QString sIotId);
    void slot_SearchOver();

private:
    // What the library threads share with this object: the session counter and, under the lock, whether
    // the object is still alive. A reply holds the lock (for reading) while it writes IotModel, so a
    // session reset never interleaves with the writes of an earlier session.
    struct Shared;
    struct ListRequest;
    // Runs work with the owner while the session is still current; stale answers are dropped.
    template <typename Work>
    static void WithSession(const std::shared_ptr<Shared>& shared, quint64 session, Work work);
    enum class RestQuery { CloudStorage, HideChannel, SharePermission };
    struct RestCall {
        RestQuery query;
        int method;
        QUrl url;
        QByteArray body;
        QString iotId;
        quint64 session = 0;
    };

    void SendListPage(const std::shared_ptr<ListRequest>& request);
    void HandleDeviceListReply(const std::shared_ptr<ListRequest>& request, const IotResponse& response);
    void EndRefreshFromCallback(int refreshId);
    void StartDeviceQueries(const QStringList& iotIds, quint64 session);
    void QueryProperties(const QString& iotId, quint64 session);
    void QueryStatus(const QString& iotId, quint64 session);
    // Sends one device-cloud query named name for the device; an answer of code 200 goes to handle
    // within the session. A failure (or a missing client, code -1) is logged, as an error when
    // failureIsError, and so is an answer of another code.
    using ReplyHandler = void (BL_IotManage::*)(const QString& iotId, const IotResponse& response);
    void SendDeviceQuery(const QString& iotId, quint64 session, const IotCall& call, const char* name,
                         bool failureIsError, ReplyHandler handle);
    void HandlePropertiesReply(const QString& iotId, const IotResponse& response);
    void HandleStatusReply(const QString& iotId, const IotResponse& response);
    void BuildDeviceTree();
    void FinishDeviceTree();

    void GetCloudStorageStatus(const QString& iotId);
    void RequestSharePermission(const QString& iotId, const QString& deviceType, const QString& deviceName);
    void CheckHide(const Iot_DeviceInfo& recorder);
    // Queues a query (false, with the warning line, for an invalid URL); the queue is sent as places
    // among the queries in flight come free.
    bool SendRest(const RestCall& call, const QString& invalidUrlLine);
    void DrainRestQueue();
    // A query has had its last answer (or its time-out): its place goes to the next queued one.
    void RestSettled();
    void OnRestFirstReply(const RestCall& call, const QString& tokenUsed, quint64 session,
                          const QByteArray& data, bool ok);
    void OnRestRetryReply(const RestCall& call, quint64 session, const QByteArray& data, bool ok);
    void ParseRest(const RestCall& call, const QJsonDocument& doc);
    // The "data" object of a reply whose "code" is a whole 0; false for anything else.
    static bool SuccessData(const QJsonDocument& doc, QJsonObject* data);
    // The token refresh of an expired REST query, off this thread: once per token, shared by every query
    // sent with it; AfterRefresh then repeats the query or signs out.
    void AwaitRefresh(const RestCall& call, const QString& tokenUsed, quint64 session);
    void RefreshDone(const QString& tokenUsed, int result);
    void AfterRefresh(const RestCall& call, quint64 session, int result);

    std::atomic<bool> m_bLoading{false};
    std::atomic<bool> m_bSearchOver{false};
    NetworkHandler* m_pNetworkHandler;
    QTimer* m_pSearchTimer;
    int m_TimeCount = 0;

    QTimer* m_pFinishTimer;
    int m_finishDelayMs = kFinishDelayMs;
    int m_pollIntervalMs = kPollIntervalMs;
    int m_refreshId = 0;                       // GUI thread: the refresh now running
    std::atomic<int> m_searchOverRefresh{-1};  // the refresh whose list has been stored
    std::shared_ptr<Shared> m_shared;
    bool m_listGrouped = false;              // GUI thread: the stored list has been grouped
    std::atomic<int> m_openListRefresh{-1};  // the refresh whose list replies are still taken
    std::deque<RestCall> m_restQueue;
    bool m_drainScheduled = false;
    int m_restInFlight = 0;        // REST queries sent and not yet settled, of any session
    struct RefreshWaiter {
        RestCall call;
        quint64 session = 0;
    };
    bool m_refreshRunning = false;              // a refresh task is running
    std::vector<RefreshWaiter> m_refreshWaiters;  // queries waiting for its result
    bool m_refreshFailed = false;  // a refresh failed for m_failedRefreshToken, with this result
    QString m_failedRefreshToken;
    int m_failedRefreshResult = 0;
};
