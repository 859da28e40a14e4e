// The device business logic: the device-list road through the in-process IoT responder (paging, the
// poll and the final announcement, dropped refreshes, failures, pushes, answers of an earlier session),
// the property and status replies, and the REST follow-ups (URLs, bodies, reply parsing and the token
// rule) together with the network handler, against a small HTTP responder on loopback.
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <memory>
#include <mutex>

#include "BL/BL_IotManage.h"
#include "BL/utils/DevUtil.h"
#include "Common/AccountInfoModel.h"
#include "Common/IIotOaManage.h"
#include "Common/InstallSettings.h"
#include "Common/IotModel.h"
#include "Common/NetworkHandler.h"
#include "Common/RequestManage.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "iot_sim.h"

namespace {

// Each single quote becomes a double quote, so JSON can be typed without escapes: J("{'code':0}")
// gives {"code":0}. A test value therefore can't contain an apostrophe of its own.
QByteArray J(const char* text) { return QByteArray(text).replace('\'', '"'); }

// Builds one element of the list reply. The status is fixed at 1, so a test that wants another
// state sets it through the status reply. With owned at 0 the binding counts as shared and leads
// to a share query.
QJsonObject Binding(const QString& id, const QString& category, const QString& name, int owned = 1,
                    const QString& productKey = QStringLiteral("pk-camera")) {
    return QJsonObject{
        {"iotId", id},        {"productKey", productKey}, {"productModel", "M"}, {"categoryKey", category},
        {"deviceName", name}, {"nickName", ""},           {"status", 1},         {"owned", owned}};
}

// The device cloud as the in-process responder answers it.
struct FakeDeviceCloud {
    // Taken by answer() and by the test bodies that read or change the cloud while queries may be
    // running, because the two can be on different threads. Tests that set a field before the
    // first query skip it.
    std::mutex mutex;
    // The order matters: pages are cut from this vector by index, so the device at index 200 is
    // the first one of page 2 when the page size is 200.
    QVector<QJsonObject> bindings;
    QHash<QString, QByteArray> properties;  // iotId -> reply data
    QHash<QString, QByteArray> statuses;
    bool listFails = false;
    int listCode = 200;
    QByteArray listData;     // replaces the paged answer when set
    bool listTotal = false;  // the paged answer carries "total"
    bool propertiesFail = false;
    bool statusFails = false;
    // The three ask lists record what arrived, in order and with repeats. A count taken from them
    // therefore shows a duplicate query as well as a missing one.
    QList<int> pagesAsked;
    QStringList propertyAsks;
    QStringList statusAsks;

    // Returning false stands for a failure of the library call and goes with the exception.
    // Returning true means a reply came, which can still carry a bad code through listCode. The
    // two cases test different failure branches of the list refresh.
    bool answer(const IotRequest& request, IotResponse* response, IotException* exception) {
        std::lock_guard<std::mutex> lock(mutex);
        const QJsonObject params =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
        // Preset for every road; the list branch overwrites it with listCode, while property and
        // status replies keep 200.
        response->code = 200;
        if (request.path == "/uc/listBindingByAccount") {
            // A wrong version is turned away before the page is recorded, so it also shows up as a
            // missing entry in pagesAsked.
            if (request.apiVersion != "1.0.8") return false;
            const int page = params.value("pageNo").toInt();
            const int size = params.value("pageSize").toInt();
            pagesAsked << page;
            if (listFails) {
                exception->code = 7;
                exception->message = "list refused";
                return false;
            }
            response->code = listCode;
            // The test is for null, not for empty, so even an empty text set by a test replaces
            // the paged answer. Assigning QByteArray() switches back to paging.
            if (!listData.isNull()) {
                response->data = listData.toStdString();
                return true;
            }
            QJsonArray data;
            // Pages count from 1. With size 200 and 201 bindings, page 1 covers indexes 0 to 199
            // and page 2 starts at (2 - 1) * 200 = 200, giving one element. A page past the end
            // gives an empty array, not an error.
            for (int i = (page - 1) * size; i < bindings.size() && i < page * size; ++i)
                data.append(bindings[i]);
            QJsonObject reply{{"data", data}};
            // The number of all bindings, not of those on this page: that is what lets the reader
            // know that a full page is the last one.
            if (listTotal) reply.insert("total", bindings.size());
            response->data = QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
            return true;
        }
        const QString id = params.value("iotId").toString();
        if (request.path == "/thing/properties/get" && request.apiVersion == "1.0.2") {
            // Recorded before the failure switch is looked at, so a refused query still counts as
            // asked.
            propertyAsks << id;
            if (propertiesFail) {
                exception->code = 9;
                exception->message = "no properties";
                return false;
            }
            // A device without an entry gets an empty object, which is a reply with no properties
            // and not a failure.
            response->data = properties.value(id, "{}").toStdString();
            return true;
        }
        if (request.path == "/thing/status/get" && request.apiVersion == "1.0.4") {
            statusAsks << id;
            if (statusFails) {
                exception->code = 11;
                exception->message = "no status";
                return false;
            }
            // Devices without an entry report status 1 with a small valid time. The time is
            // needed: a status reply without one is refused as a whole.
            response->data = statuses.value(id, "{\"status\":1,\"time\":5}").toStdString();
            return true;
        }
        // Reached for an unknown path and also for a known property or status path asked with
        // another API version, so a changed version makes the tests fail instead of passing
        // unnoticed.
        exception->code = 404;
        exception->message = "unknown path";
        return false;
    }
};

// A plain HTTP/1.1 responder on loopback, on a thread of its own (so blocking calls on the test thread
// still get answers). One request per connection; the handler decides the answer.
class HttpStub {
public:
    // One request as it came over the wire. Header names keep their spelling and order, which
    // handlerIdsAndHeaders compares exactly.
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
        QByteArray body;
        // The target without its query, so "/a?x=1" gives "/a". Handlers and requestsTo() match on
        // this, while tests that check parameters read the target itself.
        QByteArray path() const {
            return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        }
        // Compares names without regard to case and returns the first match. An absent header
        // gives a null array, which is how a test tells it from a header sent with an empty value.
        QByteArray header(const QByteArray& name) const {
            for (const auto& h : headers) {
                if (h.first.toLower() == name.toLower()) return h.second;
            }
            return QByteArray();
        }
    };
    // The defaults make a successful reply with empty data, so a handler fills in just the paths
    // its test cares about and the remaining queries still complete.
    struct Answer {
        bool send = true;   // false: never answer
        bool hold = false;  // answered only by releaseHeld()
        int status = 200;
        QByteArray body = "{\"code\":0,\"data\":{}}";
    };
    using Handler = std::function<Answer(const Request&)>;

    // The server is created here but handed to the stub thread before it listens, since sockets
    // must be used on the thread they belong to. The blocking call returns after listen(), so the
    // port is known when the constructor ends. Port 0 lets the system choose a free one.
    HttpStub() {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                m_server->listen(QHostAddress::LocalHost, 0);
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket* socket = m_server->nextPendingConnection()) serve(socket);
                });
            },
            Qt::BlockingQueuedConnection);
    }
    // The server is deleted on its own thread while that thread's event loop still runs, and the
    // sockets, being its children, go with it. Only then is the loop stopped and waited for,
    // because a QThread must not be destroyed while running.
    ~HttpStub() {
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }
    // Applies to requests that arrive from now on. Answers already held back were computed when
    // their request came in and keep the old body. A null handler brings back the default Answer.
    void setHandler(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    // Returns a copy made under the lock, so the caller can walk through it while the stub thread
    // keeps adding requests.
    QList<Request> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Matches the path without the query and keeps the order of arrival, so element 0 is the first
    // request sent to that path.
    QList<Request> requestsTo(const QByteArray& path) {
        QList<Request> result;
        for (const Request& r : requests()) {
            if (r.path() == path) result << r;
        }
        return result;
    }
    // Forgets the recorded requests but leaves the handler and the held answers alone.
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    // Sends the answers held back so far.
    void releaseHeld() {
        // Runs on the stub thread because m_held and the sockets belong there. The call blocks
        // until the held replies are written, and it must not be made from a handler: a blocking
        // call to the own thread would deadlock.
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                // The list is taken out and left empty first, so each held answer is sent once and
                // a later releaseHeld() deals just with newer ones. The pointer is null when the
                // client has gone meanwhile, and that answer is dropped.
                const QList<QPair<QPointer<QTcpSocket>, Answer>> held = std::move(m_held);
                m_held.clear();
                for (const auto& h : held)
                    if (h.first) reply(h.first, h.second);
            },
            Qt::BlockingQueuedConnection);
    }

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in several pieces. The buffer is shared with the lambda, so it
        // lasts from one readyRead to the next and goes away with the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            // The blank line that ends the headers has not come yet; the bytes stay in the buffer
            // for the next call.
            if (end < 0) return;
            Request request;
            // Splitting at the line feed leaves the carriage return on each line; trimming removes
            // it. The first line splits at spaces into method, target and protocol version.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            int length = 0;
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i];
                const int colon = line.indexOf(':');
                // Skips lines without a colon and lines with nothing before it, which give no
                // header name.
                if (colon <= 0) continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers << qMakePair(name, value);
                // Without this header the length stays 0 and the request is complete at the blank
                // line, as for a GET.
                if (name.toLower() == "content-length") length = value.toInt();
            }
            // The 4 bytes are the blank line's "\r\n\r\n". With the headers ending at 100 and a
            // body of 20, at least 124 bytes must be there; until then the whole request is parsed
            // again on the next piece.
            if (buffer->size() < end + 4 + length) return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            Handler handler;
            {
                // The handler is copied under the lock and called outside it, so it can run while
                // the test thread replaces it or reads the requests. The request is recorded
                // before it is answered: a test that sees it counted must still wait for the
                // effect of the reply.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests << request;
                handler = m_handler;
            }
            const Answer answer = handler ? handler(request) : Answer();
            // The connection stays open without a reply, so the client ends it by its own time-out
            // or by going away.
            if (!answer.send) return;
            if (answer.hold) {
                // A guarded pointer is stored because the client can disconnect before the
                // release, and the disconnect deletes the socket.
                m_held << qMakePair(QPointer<QTcpSocket>(socket), answer);
                return;
            }
            reply(socket, answer);
        });
    }
    // Announces the close and the exact body length, so the client knows where the body ends.
    // disconnectFromHost() first sends what is still queued and then closes, so the text just
    // written is not lost.
    static void reply(QTcpSocket* socket, const Answer& answer) {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          (answer.status < 400 ? " OK" : " Not Found") +
                          "\r\nContent-Type: application/json" +
                          "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(text);
        socket->disconnectFromHost();
    }

    QThread m_thread;
    // Belongs to m_thread from the constructor on. Work on it goes through invokeMethod, which is
    // why it is a plain pointer deleted there and not a member object.
    QTcpServer* m_server = nullptr;
    // Guards the handler and the recorded requests, the two things both threads touch. The held
    // answers need no lock because they stay on the stub thread.
    std::mutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
    QList<QPair<QPointer<QTcpSocket>, Answer>> m_held;  // stub thread only
};

// These are the full paths as path() returns them, with the leading slash and without a query. The
// stub picks its answers by equality, so a changed URL gets the default answer and its test fails
// on the stored value.
const QByteArray kStoragePath = "/pellox/pellox-storage-api/internal/storage/get/device/storage/status/v1";
const QByteArray kHidePath = "/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1";
const QByteArray kSharePath = "/nk/nk-device-api/shared-manage/permission/get/v1";
const QByteArray kRefreshPath = "/nk/nk-user-api/internal/index/refresh/v2";

}  // namespace

// One HTTP responder serves the whole run, while each test gets a new device cloud and a new
// BL_IotManage. The model, the account, the settings and the token live in singletons that outlast
// a test, so init() resets the model and account, and a test that changes the settings puts them
// back.
class TestBlIotManage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeDeviceCloud> m_cloud;
    // Kept for the whole run because the settings loaded in initTestCase() carry its port.
    std::unique_ptr<HttpStub> m_http;
    std::unique_ptr<BL_IotManage> m_bl;

    IotModel& model() { return IotModel::instance(); }
    BL_IotManage& bl() { return *m_bl; }

    // The responder holds its own reference to the cloud, so it stays valid even after init() has
    // put another one in m_cloud. The delay lets a test act while an answer is still on its way.
    void useCloud(int delayMs = 0) {
        std::shared_ptr<FakeDeviceCloud> cloud = m_cloud;
        iotsim::setResponder(
            [cloud](const IotRequest& request, IotResponse* response, IotException* exception) {
                return cloud->answer(request, response, exception);
            },
            delayMs);
    }

    // A recorder with two channels (the second shared), an own camera and a shared offline camera.
    void standardWorld() {
        std::lock_guard<std::mutex> lock(m_cloud->mutex);
        // Channels are recognized by name: NVR0001IPC1 and NVR0001IPC2 belong under NVR0001, while
        // CAM0001 and CAM0002 stand alone. Five bindings therefore become three top-level devices.
        m_cloud->bindings = {Binding("nvr", "NVR", "NVR0001", 1, "pk-recorder"),
                             Binding("ch1", "Camera", "NVR0001IPC1"),
                             Binding("ch2", "Camera", "NVR0001IPC2", 0), Binding("cam1", "Camera", "CAM0001"),
                             Binding("cam2", "Camera", "CAM0002", 0)};
        // The channel list names channel 1 only, so the two channels end up with different
        // channelListed values although both are bound to the account.
        m_cloud->properties["nvr"] =
            J("{'DeviceInformation':{'value':{'device_type':'RV5K31DV1.0'}},"
              "'MaxChannelNumber':{'value':16},"
              "'ChannelList':{'value':[{'DeviceName':'a','ChannelNumber':1}]}}");
        m_cloud->properties["cam1"] = J("{'FunctionSet':{'value':{'sdPlayerV2':1}}}");
        // The time is written as a double on purpose: 1.7e12 is whole and has to be stored as
        // 1700000000000.
        m_cloud->statuses["cam2"] = J("{'status':3,'time':1.7e12}");
    }

    // Takes the lock itself, so it must not be called while the caller holds the cloud's mutex.
    int statusAsks(const QString& iotId) {
        std::lock_guard<std::mutex> lock(m_cloud->mutex);
        return m_cloud->statusAsks.count(iotId);
    }

    // Waits for the announcement of a new list.
    bool waitForList(QSignalSpy& spy, int count = 1) {
        // qWait runs the event loop, without which no signal would arrive. It gives up after 500
        // rounds of 10 ms, about 5 seconds. The count covers all signals since the spy was made,
        // so waiting for a second refresh takes count 2.
        for (int i = 0; i < 500 && spy.count() < count; ++i) QTest::qWait(10);
        return spy.count() >= count;
    }

    // Signs in through the real login call. That call blocks the test thread, which works because
    // the stub answers on a thread of its own. It installs its own handler, so a test must set its
    // handler after this call.
    void signInToken(const char* token) {
        m_http->setHandler([token](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path().endsWith("/login/check/v2")) {
                a.body = J("{'code':0,'data':{'phone':'1','email':'a@b.c','encrypt_mode':'ENCRYPT_EMAIL'}}");
            } else {
                a.body = "{\"code\":0,\"data\":{\"access_token\":\"" + QByteArray(token) +
                         "\",\"expire_time\":7200,\"auth_code\":\"ac\"}}";
            }
            return a;
        });
        QCOMPARE(RequestManage::instance().PwdLogin("86", "cn", "CN", "a@b.c", "pw"), 0);
        QCOMPARE(RequestManage::instance().GetAccessToken(), QString(token));
        // The login requests are forgotten so that the test counts its own requests from zero.
        m_http->clear();
    }

private slots:
    // The stub comes first because its port goes into the settings. Each region key points to it,
    // so a request reaches the stub whichever region is in force.
    void initTestCase() {
        m_http.reset(new HttpStub);
        QJsonObject bases;
        for (const char* key : {"cn", "sa", "na", "eu", "test", "utest"}) bases.insert(key, m_http->base());
        QVERIFY(InstallSettings::instance().LoadFromJson(
            QJsonDocument(
                QJsonObject{{"api_base", bases}, {"app_key", "00000000-1111-2222-3333-444444444444"}})
                .toJson()));
        QVERIFY(IotApiClientHolder::instance().Client);
    }
    // The responder is installed before the object under test exists, so its first query is
    // already answered by the new cloud.
    void init() {
        m_cloud = std::make_shared<FakeDeviceCloud>();
        useCloud();
        m_http->setHandler(nullptr);
        m_http->clear();
        m_bl.reset(new BL_IotManage);
        // Short timings keep the refreshes quick. The second value is the delay between the built
        // list and its announcement; resetForgetsTheAccountMidRefresh() raises it to act in that
        // gap.
        m_bl->SetTimings(2, 10);
        model().ClearAll();
        AccountInfo_t account;
        // The plus sign is deliberate: unencoded in a query it can be read as a space, so the
        // share URL has to carry it as %2B.
        account.uid = "user+1";
        AccountInfoModel::instance().SetAccountInfo(account);
    }
    // The object under test goes first, so it is gone before its responder is taken away.
    void cleanup() {
        m_bl.reset();
        iotsim::clearResponder();
    }
    void cleanupTestCase() { m_http.reset(); }

    // ---- device list road ----

    void wholeRoad() {
        standardWorld();
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        QSignalSpy permission(&bl(), &BL_IotManage::sig_IotPermissionChanged);
        m_http->setHandler([](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path() == kStoragePath)
                a.body = J("{'code':0,'data':{'service_status':2,'remain_time':60}}");
            if (r.path() == kSharePath) a.body = J("{'code':0,'data':{'playback':1,'voice':1}}");
            // The channels come in reverse order, so the flags are right only if they are matched
            // by channel_number and not by position.
            if (r.path() == kHidePath)
                a.body =
                    J("{'code':0,'data':{'channels':[{'channel_number':2,'hide':1},{'channel_number':1,'hide'"
                      ":0}]}}");
            return a;
        });
        bl().UpdateDeviceList();
        // The loading flag is set before UpdateDeviceList() returns and is already clear when the
        // announcement is seen. Callers can rely on it directly after the call.
        QVERIFY(bl().IsLoading());
        QVERIFY(waitForList(list));
        QVERIFY(!bl().IsLoading());

        const QVector<Iot_DeviceInfo> devices = model().GetDeviceList();
        QCOMPARE(devices.size(), 3);
        QCOMPARE(devices[0].iotId, QString("nvr"));
        QCOMPARE(devices[0].children.size(), 2);
        QCOMPARE(devices[0].children[0].iotId, QString("ch1"));
        QVERIFY(devices[0].children[0].channelListed);
        QVERIFY(!devices[0].children[1].channelListed);
        // The reported type RV5K31DV1.0 loses its version part. The channels sent no type of their
        // own, so they take over the recorder's name.
        QCOMPARE(devices[0].modelName, QString("RV5K31D"));
        QCOMPARE(devices[0].children[1].modelName, QString("RV5K31D"));
        QCOMPARE(devices[0].children[1].deviceNameTail, QString("0001"));
        QVERIFY(model().GetDeviceInfo("cam1").sdPlaybackSupported);
        QVERIFY(!model().GetDeviceInfo("cam2").sdPlaybackSupported);
        // Polled, because the status reply may come in after the list was announced.
        QTRY_COMPARE(model().GetDeviceInfo("cam2").status, 3);
        QCOMPARE(model().GetDeviceInfo("cam2").statusTime, qint64(1700000000000));
        QCOMPARE(model().GetDeviceInfo("cam1").owned, 1);
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            // Five bindings are fewer than a full page, so one page is asked. Properties and
            // status are asked for all five, channels included.
            QCOMPARE(m_cloud->pagesAsked, QList<int>{1});
            QCOMPARE(m_cloud->propertyAsks.size(), 5);
            QCOMPARE(m_cloud->statusAsks.size(), 5);
        }

        // Follow-ups: the recorder's hidden channels; storage of every channel and camera; shares of the
        // shared ones, with the recorder's kind for its channel.
        QTRY_COMPARE(m_http->requests().size(), 7);
        QCOMPARE(m_http->requestsTo(kHidePath).size(), 1);
        // Compared as text: QJsonObject writes its keys in sorted order, so the body is the same
        // each time.
        QCOMPARE(m_http->requestsTo(kHidePath)[0].body,
                 QByteArray("{\"channels\":[{\"channel_number\":1},"
                            "{\"channel_number\":2}],\"sn\":\"NVR0001\"}"));
        QStringList storageIds;
        for (const auto& r : m_http->requestsTo(kStoragePath)) {
            storageIds << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("iotid");
        }
        // Sorted because the queries travel on separate connections and may arrive in any order.
        storageIds.sort();
        QCOMPARE(storageIds, QStringList({"cam1", "cam2", "ch1", "ch2"}));
        QStringList shares;
        for (const auto& r : m_http->requestsTo(kSharePath)) {
            const QUrlQuery q(QUrl(QString::fromUtf8(r.target)).query());
            // Full decoding is needed to see the account id as "user+1": the default decoding of
            // QUrlQuery leaves %2B as it is.
            shares << q.queryItemValue("dev_type") + ":" + q.queryItemValue("sn") + ":" +
                          q.queryItemValue("share_uuid", QUrl::FullyDecoded);
        }
        shares.sort();
        QCOMPARE(shares, QStringList({"ipc:CAM0002:user+1", "nvr:NVR0001IPC2:user+1"}));

        // One signal for each shared device, ch2 and cam2. Devices owned by the account announce
        // no permission.
        QTRY_COMPARE(permission.count(), 2);
        QCOMPARE(model().GetSharePermission("ch2").voice, 1);
        QTRY_COMPARE(model().GetIotProperties("cam1").cloudServiceStatus, 2);
        QCOMPARE(model().GetIotProperties("cam1").cloudRemainTime, qint64(60));
        // Hidden until the answer shows channel 1.
        QTRY_VERIFY(!model().GetDeviceInfo("ch1").noPermission);
        QVERIFY(model().GetDeviceInfo("ch2").noPermission);
    }

    // The page size behind these numbers is 200. A page with fewer elements ends the list; a full
    // one without a total needs another ask, so 200 devices take pages 1 and 2, the second empty.
    // 450 is 200 + 200 + 50, hence three pages.
    void pages_data() {
        QTest::addColumn<int>("bindings");
        QTest::addColumn<bool>("total");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("none") << 0 << false << QList<int>{1};
        QTest::newRow("short first page") << 199 << false << QList<int>{1};
        QTest::newRow("exactly one page") << 200 << false << QList<int>{1, 2};
        QTest::newRow("one more") << 201 << false << QList<int>{1, 2};
        QTest::newRow("three pages") << 450 << false << QList<int>{1, 2, 3};
        // With "total" a full last page is known to be the last.
        QTest::newRow("exactly one page, total") << 200 << true << QList<int>{1};
        QTest::newRow("exactly two pages, total") << 400 << true << QList<int>{1, 2};
        QTest::newRow("one more, total") << 201 << true << QList<int>{1, 2};
    }
    void pages() {
        QFETCH(int, bindings);
        QFETCH(bool, total);
        QFETCH(QList<int>, pages);
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            m_cloud->listTotal = total;
            for (int i = 0; i < bindings; ++i) {
                m_cloud->bindings << Binding(QString("cam%1").arg(i), "Camera", QString("CAM%1").arg(i));
            }
        }
        // An old device is put in first so that the result shows a replacement, also in the case
        // without bindings, where the list has to become empty.
        Iot_DeviceInfo old;
        old.iotId = "old";
        model().SetDeviceList({old});
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QCOMPARE(model().GetDeviceList().size(), bindings);
        // The last element proves that the pages were joined in order and nothing was cut at the
        // end.
        if (bindings > 0) QCOMPARE(model().GetDeviceList().last().iotId, QString("cam%1").arg(bindings - 1));
        std::lock_guard<std::mutex> lock(m_cloud->mutex);
        QCOMPARE(m_cloud->pagesAsked, pages);
        QCOMPARE(m_cloud->propertyAsks.size(), bindings);
    }

    // The follow-up queries go out a few at a time: a query waiting for its turn does not spend its
    // time-out, and each answer lets the next one go.
    void followUpsInFlight() {
        // Has to be at least twice kRestInFlight, or the second wave below could not reach 2 *
        // window requests.
        const int cameras = 20;
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            for (int i = 0; i < cameras; ++i)
                m_cloud->bindings << Binding(QString("cam%1").arg(i), "Camera", QString("CAM%1").arg(i));
        }
        m_http->setHandler([](const HttpStub::Request& r) {
            HttpStub::Answer a;
            // Holding just the storage queries fills the window with a known kind and keeps it
            // full until the release.
            a.hold = r.path() == kStoragePath;
            a.body = J("{'code':0,'data':{'service_status':1,'remain_time':9}}");
            return a;
        });
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        const int window = BL_IotManage::kRestInFlight;
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), window);
        // Reaching the window is not enough: the pause gives a query too many the time to show up.
        QTest::qWait(100);
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), window);

        m_http->releaseHeld();
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), 2 * window);
        // Set before the second release. The answers already held keep their text and hold nothing
        // further, while the queries they let through are answered at once, so the rest runs
        // without another release.
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.body = J("{'code':0,'data':{'service_status':1,'remain_time':9}}");
            return a;
        });
        m_http->releaseHeld();
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), cameras);
        for (int i = 0; i < cameras; ++i)
            QTRY_COMPARE(model().GetIotProperties(QString("cam%1").arg(i)).cloudServiceStatus, 1);
        // After all answers are stored the total is still one query for each camera, so none was
        // repeated.
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), cameras);
    }

    // After a session reset the old session's unanswered queries keep their places (they hold the
    // handler's connections) and their answers are dropped; the new session's queries follow them.
    void followUpsAfterReset() {
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            for (int i = 0; i < 10; ++i)
                m_cloud->bindings << Binding(QString("cam%1").arg(i), "Camera", QString("CAM%1").arg(i));
        }
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.hold = true;
            a.body = J("{'code':0,'data':{'service_status':2,'remain_time':1}}");
            return a;
        });
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        const int window = BL_IotManage::kRestInFlight;
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), window);

        bl().ResetSession();
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list, 2));
        QTest::qWait(100);
        // The new session's queries are waiting: the count stays at the window because the old
        // ones still occupy their places.
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), window);
        // The new handler goes in before the release, since freed places are filled at once and
        // those queries must get the new session's answer.
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.body = J("{'code':0,'data':{'service_status':1,'remain_time':9}}");
            return a;
        });
        m_http->releaseHeld();
        // The old session contributes just the queries it had already sent, and the new one all
        // ten. Old queries still waiting at the reset are not sent at all.
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), window + 10);
        for (int i = 0; i < 10; ++i) {
            QTRY_COMPARE(model().GetIotProperties(QString("cam%1").arg(i)).cloudServiceStatus, 1);
            QCOMPARE(model().GetIotProperties(QString("cam%1").arg(i)).cloudRemainTime, qint64(9));
        }
    }

    void emptyListAnnouncedWithoutFollowUps() {
        // Starts with one device so that the empty result shows the old list was removed, not that
        // nothing happened.
        model().SetDeviceList({Iot_DeviceInfo()});
        m_cloud->listData = "{\"data\":[]}";
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QVERIFY(model().GetDeviceList().isEmpty());
        // Nothing marks the absence of a request, so the test waits a little before it looks.
        QTest::qWait(50);
        QVERIFY(m_http->requests().isEmpty());
    }

    // One reply with missing fields, wrong types and an element that is no object. The readable
    // bindings are taken and each unusable field falls back by itself, without losing the device.
    void bindingFields() {
        m_cloud->listData =
            J("{'data':[{'iotId':'a','deviceName':'A','categoryKey':'Camera'},7,"
              "{'iotId':'b','status':3,'owned':1.5,'nickName':'Door','productModel':'PM'}]}");
        // The separate status query would otherwise answer with status 1 and overwrite the values
        // this test reads.
        m_cloud->statusFails = true;  // keep the listed status
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        const QVector<Iot_DeviceInfo> devices = model().GetDeviceList();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0].status, 0);  // absent: offline
        QCOMPARE(devices[0].owned, 0);   // absent: shared
        QCOMPARE(devices[1].status, 3);
        QCOMPARE(devices[1].owned, 0);  // not a whole number
        QCOMPARE(devices[1].nickName, QString("Door"));
        QCOMPARE(devices[1].productModel, QString("PM"));
        // Both count as shared, so each gets a share query besides its storage query.
        QTRY_COMPARE(m_http->requestsTo(kSharePath).size(), 2);
    }

    // Bindings without a text id are skipped, once logged; a repeated id is listed once.
    void bindingsSkippedAndDeduplicated_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("id a number") << J("{'data':[{'iotId':5,'deviceName':'N'},{'iotId':'a'}]}") << QStringList{"a"};
        QTest::newRow("id missing") << J("{'data':[{'deviceName':'N'},{'iotId':'a'}]}") << QStringList{"a"};
        QTest::newRow("id empty") << J("{'data':[{'iotId':''},{'iotId':'a'}]}") << QStringList{"a"};
        QTest::newRow("element not an object") << J("{'data':[[],'a',{'iotId':'a'}]}") << QStringList{"a"};
        // The repeat carries another nickname, so the test can tell which of the two entries was
        // kept: the first.
        QTest::newRow("id repeated") << J("{'data':[{'iotId':'a'},{'iotId':'b'},{'iotId':'a','nickName':'2nd'}]}")
                                     << QStringList{"a", "b"};
    }
    void bindingsSkippedAndDeduplicated() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, ids);
        m_cloud->listData = data;
        WarningCapture warnings;
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QStringList got;
        for (const Iot_DeviceInfo& d : model().GetDeviceList()) got << d.iotId;
        QCOMPARE(got, ids);
        // In each row device "a" comes without a nickname in its first entry; a name here would
        // mean that the repeat replaced it.
        QVERIFY(model().GetDeviceInfo("a").nickName.isEmpty());
        // One line for the whole refresh, however many entries were left out: the row with [] and
        // 'a' skips two, and a repeated id is reported by the same line.
        int skipLines = 0;
        for (const QString& line : warnings.lines()) skipLines += line.contains("bindings skipped") ? 1 : 0;
        QCOMPARE(skipLines, 1);
    }

    // Repeated full pages with a "total" beyond any account stop when a page brings no new device.
    void repeatedPagesEndTheList_data() {
        // The total is kept as raw JSON text, so a number, a text and a null can be put into the
        // reply unchanged.
        QTest::addColumn<QString>("total");
        QTest::newRow("total 1e9") << "1e9";
        QTest::newRow("total a text") << "'400'";
        QTest::newRow("no total") << "null";
    }
    void repeatedPagesEndTheList() {
        QFETCH(QString, total);
        QJsonArray page;
        // The same full page is returned for each page number, as listData ignores the one asked
        // for. Counting alone would go on asking for as long as the total promised more.
        for (int i = 0; i < BL_IotManage::kPageSize; ++i) page.append(Binding(QString("cam%1").arg(i), "Camera", "C"));
        m_cloud->listData = QJsonDocument(QJsonObject{{"data", page}}).toJson(QJsonDocument::Compact);
        // Removes the closing brace and appends the total as raw text, giving
        // {"data":[...],"total":1e9}.
        m_cloud->listData.chop(1);
        m_cloud->listData += ",\"total\":" + J(total.toUtf8().constData()) + "}";
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QCOMPARE(model().GetDeviceList().size(), BL_IotManage::kPageSize);
        std::lock_guard<std::mutex> lock(m_cloud->mutex);
        // Page 1 is full, so page 2 is asked; it repeats known ids, adds nothing and ends the
        // list.
        QCOMPARE(m_cloud->pagesAsked, (QList<int>{1, 2}));
    }

    void refreshWhileRunningIsDropped() {
        standardWorld();
        // The delay keeps the first refresh open while the second call and the bind notification
        // come in.
        useCloud(20);
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        bl().UpdateDeviceList();
        bl().slot_BindNotify("cam1", 1, "Bind");
        QVERIFY(waitForList(list));
        QTest::qWait(50);
        // The two extra triggers are dropped, not queued: even after a pause there is one
        // announcement and one page asked.
        QCOMPARE(list.count(), 1);
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            QCOMPARE(m_cloud->pagesAsked, QList<int>{1});
        }
        // Once idle, a bind notification starts a new refresh.
        bl().slot_BindNotify("cam9", 0, "Unbind");
        // The notification names a device that is not in the list; it still starts a full refresh.
        QVERIFY(waitForList(list, 2));
        std::lock_guard<std::mutex> lock(m_cloud->mutex);
        QCOMPARE(m_cloud->pagesAsked, QList<int>({1, 1}));
    }

    // Mode selects how the answer goes wrong. An empty log line means that the row checks no log
    // text, not that nothing may be logged.
    void failedListKeepsTheOldModel_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("library failure")
            << 0
            << "===UPDATE DEVICE TREE END.===  POST FAIL: getDeviceList Failed code=7 message=list refused";
        QTest::newRow("code not 200") << 1 << "";
        QTest::newRow("not an object") << 2 << "UpdateDeviceList ignored due to parse failure.";
        QTest::newRow("no data") << 3 << "UpdateDeviceList parse failed: no data array.";
        QTest::newRow("data not an array") << 4 << "UpdateDeviceList parse failed: no data array.";
        QTest::newRow("no readable binding") << 5 << "UpdateDeviceList parse failed: no readable binding.";
        QTest::newRow("no binding with a text id") << 6 << "UpdateDeviceList parse failed: no readable binding.";
    }
    void failedListKeepsTheOldModel() {
        QFETCH(int, mode);
        QFETCH(QString, logLine);
        // The device that has to survive. A refresh clears nothing until it has a usable list.
        Iot_DeviceInfo old;
        old.iotId = "old";
        model().SetDeviceList({old});
        if (mode == 0) m_cloud->listFails = true;
        if (mode == 1) m_cloud->listCode = 500;
        if (mode == 2) m_cloud->listData = "[1,2]";
        if (mode == 3) m_cloud->listData = "{}";
        if (mode == 4) m_cloud->listData = "{\"data\":{\"iotId\":\"x\"}}";
        if (mode == 5) m_cloud->listData = "{\"data\":[1,2,3]}";
        if (mode == 6) m_cloud->listData = J("{'data':[{'iotId':7},{'iotId':''},{'deviceName':'x'},{'iotId':null}]}");
        // Both captures are in place before the refresh, because the rows log at different levels
        // and the check below looks through both.
        ErrorCapture errors;
        WarningCapture warnings;
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QTRY_VERIFY(!bl().IsLoading());
        // Longer than the announcement delay of 10 set in init(), so a wrongly planned
        // announcement would have come by now.
        QTest::qWait(50);
        QCOMPARE(list.count(), 0);
        QCOMPARE(model().GetDeviceList().size(), 1);
        QCOMPARE(model().GetDeviceList()[0].iotId, QString("old"));
        if (!logLine.isEmpty()) QVERIFY((errors.lines() + warnings.lines()).contains(logLine));
        // A new refresh may start at once.
        m_cloud->listFails = false;
        m_cloud->listCode = 200;
        // Null puts the paged answer back. There are no bindings, so this refresh succeeds with an
        // empty list and shows that the failure left the loading state free.
        m_cloud->listData = QByteArray();
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
    }

    // The build normally waits for the property replies. Here each of them fails, so it goes ahead
    // when the ticks are used up and the devices are listed from their bindings alone. Without
    // that limit a silent device would block the whole list.
    void noPropertiesBuildsAtTheTickLimit() {
        standardWorld();
        m_cloud->propertiesFail = true;
        ErrorCapture errors;
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QCOMPARE(model().GetDeviceList().size(), 3);
        QVERIFY(errors.lines().contains("POST FAIL getIotProperties Failed code=9 message=no properties"));
        // The follow-ups still go out.
        QTRY_COMPARE(m_http->requests().size(), 7);
    }

    // ---- pushes ----

    void statusPush() {
        // The model is filled by hand with a channel below a recorder, to show that a push finds a
        // child as well as a top-level device.
        Iot_DeviceInfo recorder;
        recorder.iotId = "nvr";
        Iot_DeviceInfo channel;
        channel.iotId = "ch1";
        channel.parentIotId = "nvr";
        recorder.children = {channel};
        model().SetDeviceList({recorder});
        QSignalSpy status(&bl(), &BL_IotManage::sig_UpdateIotStatus);
        bl().slot_UpdateDeviceState("ch1", 3, 1234);
        QCOMPARE(model().GetDeviceInfo("ch1").status, 3);
        QCOMPARE(model().GetDeviceInfo("ch1").statusTime, qint64(1234));
        // There is no device to store this for, yet it is announced: the signal doesn't depend on
        // the id being in the list.
        bl().slot_UpdateDeviceState("unknown", 1, 5);
        QCOMPARE(status.count(), 2);
        QCOMPARE(status[0][0].toString(), QString("ch1"));
        QCOMPARE(status[0][1].toInt(), 3);
        QCOMPARE(status[0][2].toLongLong(), qlonglong(1234));
        QCOMPARE(status[1][0].toString(), QString("unknown"));
    }

    // ---- sessions ----

    void earlierSessionAnswersAreDropped() {
        standardWorld();
        m_cloud->properties["marker"] = J("{'DeviceInformation':{'value':{'device_type':'MARK'}}}");
        m_cloud->properties["oldcam"] = J("{'DeviceInformation':{'value':{'device_type':'OLD'}}}");
        useCloud(30);
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        // A list query and a property query are both unanswered when the session is reset, so both
        // kinds of late answer are covered.
        bl().UpdateDeviceList();
        bl().slot_ReqIotPro("oldcam");
        bl().ResetSession();
        // The old refresh counts as ended at once, otherwise the new session could not start its
        // own until the old answer came.
        QVERIFY(!bl().IsLoading());
        // The responder answers in order, so once the marker of the new session is stored, the old
        // session's answers have come and gone.
        bl().slot_ReqIotPro("marker");
        QTRY_COMPARE(model().GetIotProperties("marker").device_type, QString("MARK"));
        QTest::qWait(30);
        QVERIFY(model().GetDeviceList().isEmpty());
        QVERIFY(model().GetIotProperties("oldcam").device_type.isEmpty());
        QCOMPARE(list.count(), 0);
        // The new session refreshes normally.
        useCloud(0);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QCOMPARE(model().GetDeviceList().size(), 3);
    }

    // Covers the gap between building the list and announcing it. The reset has to empty the model
    // and also cancel the announcement that is already planned.
    void resetForgetsTheAccountMidRefresh() {
        standardWorld();
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        // Makes the gap 200 ms, wide enough for the polling below to catch the list while it is
        // built but not announced.
        bl().SetTimings(2, 200);
        bl().UpdateDeviceList();
        QTRY_VERIFY(model().GetDeviceList().size() == 3);  // built, announcement pending
        bl().ResetSession();
        QVERIFY(model().GetDeviceList().isEmpty());
        QVERIFY(model().GetIotProperties("nvr").device_type.isEmpty());
        // Waits past the 200 ms after which the announcement would have come.
        QTest::qWait(300);
        QCOMPARE(list.count(), 0);
    }

    // ---- properties and status ----

    void propertyMapping_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // The combined object wins over the single key when both carry the same value.
        QTest::newRow("DeviceInformation before single keys")
            << J("{'DeviceInformation':{'value':{'mac_address':'AA'}},'MacAddress':{'value':'BB'}}")
            << "mac_address" << QVariant("AA");
        // The presence of the combined object decides, not its content: even an empty one stops
        // the single keys from being read.
        QTest::newRow("empty DeviceInformation: single keys not read")
            << J("{'DeviceInformation':{'value':{}},'MacAddress':{'value':'BB'}}") << "mac_address"
            << QVariant("");
        QTest::newRow("single keys") << J("{'SoftVersion':{'value':'1.2'},'IPAddress':{'value':'10.0.0.2'}}")
                                     << "system_version" << QVariant("1.2");
        // The channels are read only with a maximum beside them; the next row shows that the
        // maximum itself then keeps its default of 16.
        QTest::newRow("ChannelList needs MaxChannelNumber")
            << J("{'ChannelList':{'value':[{'ChannelNumber':3}]}}") << "channels" << QVariant(0);
        QTest::newRow("MaxChannelNumber default kept")
            << J("{'ChannelList':{'value':[{'ChannelNumber':3}]}}") << "MaxChannelNumber" << QVariant(16);
        // The bare 5 is passed over without losing the entries around it, so two of three remain.
        QTest::newRow("ChannelList objects only") << J("{'MaxChannelNumber':{'value':8},'ChannelList':{'"
                                                       "value':[{'ChannelNumber':3},5,{'ChannelNumber':4}]}}")
                                                  << "channels" << QVariant(2);
        // The separate key is applied after the combined object, so 20 replaces 10. In the next
        // row 20.7 is not whole and is ignored, which leaves the 10.
        QTest::newRow("SRunTime replaces RunTime")
            << J("{'DynamicInformation':{'value':{'RunTime':10}},'SRunTime':{'value':20}}") << "RunTime"
            << QVariant(qint64(20));
        QTest::newRow("SRunTime with a fraction refused")
            << J("{'DynamicInformation':{'value':{'RunTime':10}},'SRunTime':{'value':20.7}}") << "RunTime"
            << QVariant(qint64(10));
        QTest::newRow("capacity with a fraction refused")
            << J("{'DynamicInformation':{'value':{'StorageRemainCapacity':5.9}}}") << "StorageRemainCapacity"
            << QVariant(qint64(0));
        // PTZ counts as supported until a device says otherwise. Only an explicit 0 turns it off;
        // an AbilityMap that doesn't mention it changes nothing.
        QTest::newRow("no AbilityMap") << J("{}") << "ptzSupported" << QVariant(1);
        QTest::newRow("SupportPTZ 0")
            << J("{'AbilityMap':{'value':{'SupportPTZ':0}}}") << "ptzSupported" << QVariant(0);
        QTest::newRow("AbilityMap without SupportPTZ keeps it")
            << J("{'AbilityMap':{'value':{'SupportTalkBack':1}}}") << "ptzSupported" << QVariant(1);
        // As with the device information, the presence of the first form blocks the second, so the
        // default zone stays although the second form holds a valid one.
        QTest::newRow("empty TimeZoneSetting: TimeZone not read")
            << J("{'TimeZoneSetting':{'value':{}},'TimeZone':{'value':{'time_zone':'-05:00'}}}") << "TimeZone"
            << QVariant("+08:00");
        QTest::newRow("second time-zone form")
            << J("{'TimeZone':{'value':{'time_zone':'-05:00','dstOffset':30}}}") << "DSTOffset"
            << QVariant(30);
        // The two forms spell the offset key differently, DSTOffest here and dstOffset in the
        // other form. Both end in the same field, and the spellings must match the replies letter
        // by letter.
        QTest::newRow("first time-zone form")
            << J("{'TimeZoneSetting':{'value':{'TimeZone':'+01:00','DSTOffest':45}}}") << "DSTOffset"
            << QVariant(45);
        QTest::newRow("masking present")
            << J("{'OneClickMasking':{'value':1}}") << "oneClickMaskingSupported" << QVariant(1);
        // The key's presence alone marks the feature as supported. The value isn't even in the
        // usual object form here.
        QTest::newRow("masking with any value")
            << J("{'OneClickMasking':'x'}") << "oneClickMaskingSupported" << QVariant(1);
        QTest::newRow("FunctionSet lacking a sub-key keeps it")
            << J("{'FunctionSet':{'value':{'sdPlayerV2':1}}}") << "SDPlayBackVersion" << QVariant(3);
        QTest::newRow("int must be whole")
            << J("{'RebootStatus':{'value':1.5}}") << "RebootStatus" << QVariant(1);
        QTest::newRow("disk state") << J("{'DiskState':{'value':2}}") << "DiskState" << QVariant(2);
        QTest::newRow("not an object") << QByteArray("[1]") << "SDPlayFirst" << QVariant(1);
    }
    void propertyMapping() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // A fresh object for each row, so a field the parser leaves alone shows its default.
        Iot_Properties p;
        BL_IotManage::ParseThingProperties(QJsonDocument::fromJson(reply), p, "dev");
        // Lets a row name the field it checks by text. The check for the key below is needed
        // because value() on an unknown name would quietly return an invalid variant.
        const QHash<QString, QVariant> fields{{"mac_address", p.mac_address},
                                              {"system_version", p.system_version},
                                              {"channels", p.channels.size()},
                                              {"MaxChannelNumber", p.MaxChannelNumber},
                                              {"RunTime", p.RunTime},
                                              {"StorageRemainCapacity", p.StorageRemainCapacity},
                                              {"ptzSupported", p.ptzSupported},
                                              {"TimeZone", p.TimeZone},
                                              {"DSTOffset", p.DSTOffset},
                                              {"oneClickMaskingSupported", p.oneClickMaskingSupported},
                                              {"SDPlayBackVersion", p.SDPlayBackVersion},
                                              {"RebootStatus", p.RebootStatus},
                                              {"DiskState", p.DiskState},
                                              {"SDPlayFirst", p.SDPlayFirst}};
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), value);
    }

    // Every field keeps its last value when a reply lacks it or carries it with the wrong type or range.
    void propertiesKeepTheLastGoodValue_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("field");
        QTest::newRow("data an array") << QByteArray("[1,2,3]") << "all";
        QTest::newRow("data empty") << QByteArray("{}") << "all";
        QTest::newRow("TimeZone a number") << J("{'TimeZoneSetting':{'value':{'TimeZone':8}}}") << "TimeZone";
        QTest::newRow("TimeZone +99:99") << J("{'TimeZoneSetting':{'value':{'TimeZone':'+99:99'}}}") << "TimeZone";
        QTest::newRow("TimeZone without sign") << J("{'TimeZone':{'value':{'time_zone':'08:00'}}}") << "TimeZone";
        QTest::newRow("DSTEnable a text") << J("{'TimeZoneSetting':{'value':{'DSTEnable':'1'}}}") << "DSTEnable";
        QTest::newRow("DSTEnable 7") << J("{'TimeZoneSetting':{'value':{'DSTEnable':7}}}") << "DSTEnable";
        QTest::newRow("DSTOffest 100000") << J("{'TimeZoneSetting':{'value':{'DSTOffest':100000}}}") << "DSTOffset";
        QTest::newRow("DSTOffest null") << J("{'TimeZoneSetting':{'value':{'DSTOffest':null}}}") << "DSTOffset";
        QTest::newRow("DST rule M99.99.99/99")
            << J("{'TimeZoneSetting':{'value':{'DSTBeginTime':'M99.99.99/99','DSTEndTime':'M3'}}}") << "DSTRules";
        QTest::newRow("SDPlayBackVersion a text")
            << J("{'FunctionSet':{'value':{'SDPlayBackVersion':'3','sdPlayerV2':1}}}") << "SDPlayBackVersion";
        QTest::newRow("SDPlayBackVersion negative")
            << J("{'FunctionSet':{'value':{'SDPlayBackVersion':-2}}}") << "SDPlayBackVersion";
        QTest::newRow("SupportPTZ a fraction") << J("{'AbilityMap':{'value':{'SupportPTZ':0.5}}}") << "SupportPTZ";
        QTest::newRow("SupportPTZ missing") << J("{'AbilityMap':{'value':{'SupportTalkBack':0}}}") << "SupportPTZ";
        QTest::newRow("MaxChannelNumber 100000") << J("{'MaxChannelNumber':{'value':100000}}") << "MaxChannelNumber";
        QTest::newRow("MaxChannelNumber a text") << J("{'MaxChannelNumber':{'value':'8'}}") << "MaxChannelNumber";
        QTest::newRow("ChannelList not an array")
            << J("{'MaxChannelNumber':{'value':8},'ChannelList':{'value':{'DeviceName':'x'}}}") << "channels";
        // Four entries, none usable: no object, a number given as text, channel 0 and channel 300.
        // A list without any readable entry must not wipe out the channels known so far.
        QTest::newRow("ChannelList of unreadable entries")
            << J("{'MaxChannelNumber':{'value':8},'ChannelList':{'value':[1,{'DeviceName':'y','ChannelNumber':'1'},"
                 "{'DeviceName':'x','ChannelNumber':0},{'DeviceName':'z','ChannelNumber':300}]}}")
            << "channels";
        QTest::newRow("StorageStatus a text") << J("{'StorageStatus':{'value':'1'}}") << "StorageStatus";
        QTest::newRow("StorageStatus 99") << J("{'StorageStatus':{'value':99}}") << "StorageStatus";
        // The other key in the same object is valid, so the refusal of system_version applies to
        // that value alone and not to its neighbours.
        QTest::newRow("system_version a number")
            << J("{'DeviceInformation':{'value':{'system_version':2.1,'device_uid':'u'}}}") << "system_version";
        QTest::newRow("SoftVersion null") << J("{'SoftVersion':{'value':null}}") << "system_version";
    }
    void propertiesKeepTheLastGoodValue() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, field);
        // Most of these values differ from the defaults seen in propertyMapping_data(), such as
        // -05:00 against +08:00 or version 2 against 3, so a fall back to the default can't pass
        // for a kept value.
        Iot_Properties last;
        last.TimeZone = "-05:00";
        last.DSTEnable = 1;
        last.DSTOffset = 30;
        last.DSTBeginTime = "M3.2.0/2";
        last.DSTEndTime = "M11.1.0/2";
        last.SDPlayBackVersion = 2;
        last.SupportPTZ = 1;
        last.ptzSupported = 1;
        last.MaxChannelNumber = 8;
        last.channels = {ChannelInfo_t{"ch1", 1}};
        last.StorageStatus = 1;
        last.system_version = "V1.2";
        last.oneClickMaskingSupported = 1;
        // Flattens the fields into one list, so a row also fails when its bad value disturbs some
        // other field. Masking stands last because its expectation is replaced below.
        auto values = [](const Iot_Properties& p) {
            return QStringList{p.TimeZone, QString::number(p.DSTEnable), QString::number(p.DSTOffset),
                               p.DSTBeginTime + "/" + p.DSTEndTime, QString::number(p.SDPlayBackVersion),
                               QString::number(p.SupportPTZ) + QString::number(p.ptzSupported),
                               QString::number(p.MaxChannelNumber), QString::number(p.channels.size()),
                               QString::number(p.StorageStatus), p.system_version,
                               QString::number(p.oneClickMaskingSupported)};
        };
        Iot_Properties now = last;
        BL_IotManage::ParseThingProperties(QJsonDocument::fromJson(reply), now, "cam");
        QStringList expected = values(last);
        // A reply that holds properties but not the masking one says the device has no masking.
        if (field != "all") expected.last() = "0";
        QCOMPARE(values(now), expected);
    }

    // These three values don't go into the properties object but into the model's runtime state,
    // under the id passed to the parser. A value absent from the reply reads as -1, here
    // RemainConnNum.
    void propertyRuntimeValues() {
        Iot_Properties p;
        BL_IotManage::ParseThingProperties(
            QJsonDocument::fromJson(J("{'OneClickMasking':{'value':1},'Get_PTZ_Status':{'value':3},"
                                      "'PtzSpeed':{'value':2}}")),
            p, "dev");
        const DeviceRuntimeState_t s = model().GetRuntimeState("dev");
        QCOMPARE(s.OneClickMasking, 1);
        QCOMPARE(s.PtzStatus, 3);
        QCOMPARE(s.PtzSpeed, 2);
        QCOMPARE(s.RemainConnNum, -1);
    }

    // A property reply is merged into what is stored. interComActive and cloudServiceStatus come
    // from elsewhere and StorageStatus isn't in this reply, so writing a fresh object would lose
    // all three.
    void propertyReplyKeepsOtherFields() {
        Iot_Properties stored;
        stored.interComActive = true;
        stored.cloudServiceStatus = 2;
        stored.StorageStatus = 1;
        stored.RebootStatus = 0;
        model().SetIotProperties("cam", stored);
        m_cloud->properties["cam"] = J("{'RebootStatus':{'value':1},'DeviceType':{'value':'QX6'}}");
        bl().slot_ReqIotPro("cam");
        QTRY_COMPARE(model().GetIotProperties("cam").RebootStatus, 1);
        const Iot_Properties now = model().GetIotProperties("cam");
        QCOMPARE(now.device_type, QString("QX6"));
        QVERIFY(now.interComActive);
        QCOMPARE(now.cloudServiceStatus, 2);
        QCOMPARE(now.StorageStatus, 1);
    }

    // A reply without a usable status writes nothing: the last known status stays.
    void statusReply_data() {
        // -7 is what the test puts into both outputs beforehand, so the rows marked invalid check
        // that neither output was touched.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("time");
        QTest::newRow("offline with time") << J("{'status':3,'time':1.7e12}") << true << 3 << qint64(1700000000000);
        QTest::newRow("online") << J("{'status':1,'time':12}") << true << 1 << qint64(12);
        // The status is fine here and the time is not, yet the whole reply is refused: state and
        // time are taken together or not at all.
        QTest::newRow("fraction time") << J("{'status':1,'time':12.9}") << false << -7 << qint64(-7);
        QTest::newRow("without time") << J("{'status':1}") << false << -7 << qint64(-7);
        QTest::newRow("time as text") << J("{'status':1,'time':'12'}") << false << -7 << qint64(-7);
        QTest::newRow("absent status") << QByteArray("{}") << false << -7 << qint64(-7);
        QTest::newRow("not a number") << J("{'status':'1','time':12.9}") << false << -7 << qint64(-7);
        QTest::newRow("not whole") << J("{'status':1.5}") << false << -7 << qint64(-7);
        QTest::newRow("unknown state") << J("{'status':77}") << false << -7 << qint64(-7);
        QTest::newRow("huge") << J("{'status':1e30}") << false << -7 << qint64(-7);
        QTest::newRow("null") << J("{'status':null}") << false << -7 << qint64(-7);
        QTest::newRow("negative time") << J("{'status':1,'time':-5}") << false << -7 << qint64(-7);
        QTest::newRow("not an object") << J("[1]") << false << -7 << qint64(-7);
    }
    void statusReply() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, valid);
        QFETCH(int, status);
        QFETCH(qint64, time);
        int s = -7;
        qint64 t = -7;
        QCOMPARE(BL_IotManage::ParseDeviceStatus(QJsonDocument::fromJson(reply), s, t), valid);
        QCOMPARE(s, status);
        QCOMPARE(t, time);
    }

    // An offline camera stays offline when a later status reply carries no status.
    void statusReplyWithoutStatusKeepsTheLastOne() {
        standardWorld();
        QSignalSpy list(&bl(), &BL_IotManage::sig_UpdateDeviceList);
        bl().UpdateDeviceList();
        QVERIFY(waitForList(list));
        QCOMPARE(model().GetDeviceInfo("cam2").status, 3);
        {
            std::lock_guard<std::mutex> lock(m_cloud->mutex);
            m_cloud->statuses["cam2"] = J("{'time':5}");
        }
        bl().slot_queryDevOfflineTime("cam2");
        // One ask comes from the refresh and one from the slot, so 2 means that the second query
        // has been made.
        QTRY_COMPARE(statusAsks("cam2"), 2);
        // The ask is recorded before its reply is handled, so the test gives the reply time to do
        // harm before it looks at the status.
        QTest::qWait(50);
        QCOMPARE(model().GetDeviceInfo("cam2").status, 3);
        QCOMPARE(model().GetDeviceInfo("cam2").statusTime, qint64(1700000000000));
    }

    // ---- REST follow-ups: requests and parsers ----

    void urlsArePercentEncoded() {
        const QString storage = BL_IotManage::CloudStorageStatusUrl("https://api.example", "a b&c=d");
        // In "a b&c=d" the space becomes %20, & becomes %26 and = becomes %3D. Left as they are,
        // the id would end at the & and a second parameter would begin.
        QCOMPARE(storage,
                 QString("https://api.example/pellox/pellox-storage-api/internal/storage/get/device/storage/"
                         "status/v1?iotid=a%20b%26c%3Dd"));
        const QString share = BL_IotManage::SharePermissionUrl("https://api.example", "u+1/x", "nvr",
                                                               QString::fromUtf8("门#1&sn=x"));
        QVERIFY(share.startsWith(
            "https://api.example/nk/nk-device-api/shared-manage/permission/get/v1?share_uuid="));
        QVERIFY(share.contains("share_uuid=u%2B1%2Fx&dev_type=nvr&sn="));
        // A raw # would start the fragment, and everything after it would not reach the server.
        QVERIFY(!share.contains('#'));
        const QUrlQuery query(QUrl(share).query());
        QCOMPARE(query.queryItemValue("share_uuid", QUrl::FullyDecoded), QString("u+1/x"));
        QCOMPARE(query.queryItemValue("sn", QUrl::FullyDecoded), QString::fromUtf8("门#1&sn=x"));
        // One sn value means that the "&sn=x" inside the device name stayed part of the name and
        // did not become a parameter.
        QCOMPARE(query.allQueryItemValues("sn").size(), 1);
        // This URL has no query; the recorder and its channels go into the POST body.
        QCOMPARE(BL_IotManage::HideChannelUrl("https://api.example"),
                 QString("https://api.example/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1"));
    }

    void hideChannelBody() {
        Iot_DeviceInfo recorder;
        recorder.deviceName = "NVR\"1";
        // The serial in the body is the recorder's device name, with the quote escaped. Without
        // channels the array is still sent, but empty.
        QCOMPARE(BL_IotManage::HideChannelBody(recorder),
                 QByteArray("{\"channels\":[],\"sn\":\"NVR\\\"1\"}"));
        // Number 0 means that the channel has no known number. It is left out, so the three
        // children give the entries 2 and 5.
        for (int n : {0, 2, 5}) {
            Iot_DeviceInfo c;
            c.channelNumber = n;
            recorder.children << c;
        }
        QCOMPARE(
            BL_IotManage::HideChannelBody(recorder),
            QByteArray("{\"channels\":[{\"channel_number\":2},{\"channel_number\":5}],\"sn\":\"NVR\\\"1\"}"));
    }

    void cloudStorageReply() {
        const QJsonDocument reply =
            QJsonDocument::fromJson(J("{'code':0,'data':{'service_status':3,'commodity_code':'C','remain_"
                                      "time':99,'can_get_free':'1'}}"));
        // An answer for a device that has no stored properties must not create an entry for it.
        bl().ParseCloudStorageStatus(reply, "cam");  // no properties yet: dropped
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
        model().SetIotProperties("cam", Iot_Properties());
        // The code is not 0, so the data beside it is ignored although it is well formed.
        bl().ParseCloudStorageStatus(QJsonDocument::fromJson(J("{'code':5,'data':{'service_status':3}}")),
                                     "cam");
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
        bl().ParseCloudStorageStatus(reply, "cam");
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 3);
        QCOMPARE(model().GetIotProperties("cam").cloudRemainTime, qint64(99));
    }

    // Storage status: a missing, wrong or negative value keeps the last one.
    void cloudStorageKeepsTheLastGoodValue_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("remain");
        QTest::newRow("both missing") << J("{}") << 3 << qint64(99);
        QTest::newRow("status missing") << J("{'remain_time':5}") << 3 << qint64(5);
        QTest::newRow("remain missing") << J("{'service_status':1}") << 1 << qint64(99);
        QTest::newRow("status -1") << J("{'service_status':-1,'remain_time':-1}") << 3 << qint64(99);
        QTest::newRow("status a text") << J("{'service_status':'1','remain_time':'5'}") << 3 << qint64(99);
        QTest::newRow("fractions") << J("{'service_status':1.5,'remain_time':5.5}") << 3 << qint64(99);
        QTest::newRow("nulls") << J("{'service_status':null,'remain_time':null}") << 3 << qint64(99);
    }
    // First stores the good pair 3 and 99, then applies the row's data. The two fields are judged
    // separately: a reply with just the time set to 5 leaves status 3 and stores 5.
    void cloudStorageKeepsTheLastGoodValue() {
        QFETCH(QByteArray, data);
        QFETCH(int, status);
        QFETCH(qint64, remain);
        model().SetIotProperties("cam", Iot_Properties());
        bl().ParseCloudStorageStatus(
            QJsonDocument::fromJson(J("{'code':0,'data':{'service_status':3,'remain_time':99}}")), "cam");
        bl().ParseCloudStorageStatus(QJsonDocument::fromJson("{\"code\":0,\"data\":" + data + "}"), "cam");
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, status);
        QCOMPARE(model().GetIotProperties("cam").cloudRemainTime, remain);
    }

    // A grant is 0 or 1: any other value, or none, keeps the last grant.
    void shareGrantsKeepTheLastGoodValue_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("-1") << "-1";
        QTest::newRow("2") << "2";
        QTest::newRow("text 1") << "'1'";
        QTest::newRow("null") << "null";
        QTest::newRow("fraction") << "0.5";
        QTest::newRow("missing") << "";
    }
    // Runs with both 0 and 1 as the last good grant, so a parser that falls back to a fixed value
    // fails in one of the two rounds.
    void shareGrantsKeepTheLastGoodValue() {
        QFETCH(QString, value);
        Iot_DeviceInfo shared;
        shared.iotId = "cam";
        shared.owned = 0;
        model().SetDeviceList({shared});
        const char* keys[] = {"video_control", "cloud_storage", "playback", "voice", "osd",
                              "shelter", "dev_manage", "nightVision", "light"};
        for (int last : {0, 1}) {
            QJsonObject data;
            for (const char* key : keys) data.insert(key, last);
            bl().ParseSharePermission(QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}), "cam");
            // One key always carries a good value, so the reply as a whole is usable and the
            // others are judged one by one. For value 2 and last grant 1 the text is
            // {'code':0,'data':{'osd':1,'video_control':2,...}}, and all nine must still be 1. An
            // empty value leaves the other keys out.
            QString text = "{'code':0,'data':{'osd':" + QString::number(last);
            if (!value.isEmpty()) {
                for (const char* key : keys) {
                    if (QLatin1String(key) != QLatin1String("osd")) text += QString(",'%1':%2").arg(key, value);
                }
            }
            text += "}}";
            bl().ParseSharePermission(QJsonDocument::fromJson(J(text.toUtf8().constData())), "cam");
            const SharePermission_t p = model().GetSharePermission("cam");
            // The extra parentheses keep the commas inside the braces from being taken as
            // separators of the macro's arguments.
            QCOMPARE((QList<int>{p.video_control, p.cloud_storage, p.playback, p.voice, p.osd, p.shelter,
                                 p.dev_manage, p.nightVision, p.light}),
                     (QList<int>{last, last, last, last, last, last, last, last, last}));
        }
    }

    void hideReply() {
        Iot_DeviceInfo recorder;
        recorder.iotId = "nvr";
        for (int n : {1, 2}) {
            Iot_DeviceInfo c;
            c.iotId = QString("c%1").arg(n);
            c.parentIotId = "nvr";
            c.channelNumber = n;
            recorder.children << c;
        }
        model().SetDeviceList({recorder});
        // The channels are listed out of order and matched by number: 2 is hidden and 1 is shown.
        bl().ParseHideState(
            QJsonDocument::fromJson(J("{'code':0,'data':{'channels':[{'channel_number':2,'hide':1},"
                                      "{'channel_number':1,'hide':0}]}}")),
            "nvr");
        QVERIFY(model().GetDeviceInfo("c2").noPermission);
        QVERIFY(!model().GetDeviceInfo("c1").noPermission);
        ErrorCapture errors;
        // The refused answer carries an empty channel list. If it were applied, c2 could lose its
        // flag; it is logged with its code and message instead.
        bl().ParseHideState(QJsonDocument::fromJson(J("{'code':7,'msg':'denied','data':{'channels':[]}}")),
                            "nvr");
        QVERIFY(errors.lines().contains("CheckHide resp_Code:7 msg:denied"));
        QVERIFY(model().GetDeviceInfo("c2").noPermission);
    }

    // The first two answers, one without data and one with a code other than 0, neither store nor
    // announce. The device isn't in the list, so its grants read as allowed until one is stored.
    void shareReply() {
        QSignalSpy changed(&bl(), &BL_IotManage::sig_IotPermissionChanged);
        bl().ParseSharePermission(QJsonDocument::fromJson(J("{'code':0}")), "cam");
        bl().ParseSharePermission(QJsonDocument::fromJson(J("{'code':1,'data':{'voice':1}}")), "cam");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model().GetSharePermission("cam").video_control, 1);
        bl().ParseSharePermission(
            QJsonDocument::fromJson(
                J("{'code':0,'data':{'video_control':0,'cloud_storage':1,'playback':1,"
                  "'osd':1,'shelter':1,'dev_manage':1,'nightVision':1,'light':1,'one_key_alarm':1}}")),
            "cam");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toString(), QString("cam"));
        const SharePermission_t p = model().GetSharePermission("cam");
        QCOMPARE(p.video_control, 0);
        QCOMPARE(p.voice, 0);  // absent
        // Each grant is 0 or 1, so a sum of 7 means that all seven are 1.
        QCOMPARE(p.cloud_storage + p.playback + p.osd + p.shelter + p.dev_manage + p.nightVision + p.light,
                 7);
    }

    // ---- REST follow-ups: the token rule ----

    void tokenRule_data() {
        QTest::addColumn<QByteArray>("refreshReply");
        QTest::addColumn<QByteArray>("secondReply");
        QTest::addColumn<int>("storageRequests");
        QTest::addColumn<QByteArray>("retryToken");
        QTest::addColumn<bool>("logout");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("warning");
        QTest::newRow("refreshed") << J("{'code':0,'data':{'access_token':'tok2','expire_time':7200}}")
                                   << J("{'code':0,'data':{'service_status':2}}") << 2
                                   << QByteArray("Bearer tok2") << false << 2 << "";
        // The refresh says that the token is still valid. The query is repeated all the same, with
        // the token already held.
        QTest::newRow("not expired") << J("{'code':100416,'msg':'valid'}")
                                     << J("{'code':0,'data':{'service_status':2}}") << 2
                                     << QByteArray("Bearer tok1") << false << 2 << "";
        // An unreadable refresh answer counts as a failure: there is no second storage query, and
        // the logout signal follows.
        QTest::newRow("refresh fails")
            << QByteArray("<html>") << QByteArray() << 1 << QByteArray() << true << 0
            << "getCloudStorageStatus refresh token failed, token_resp:-1 iotId:cam";
        // The new token is refused as well. The rule ends here with a logout and does not refresh
        // again, otherwise it could go round without end.
        QTest::newRow("still expired") << J("{'code':0,'data':{'access_token':'tok2','expire_time':7200}}")
                                       << J("{'code':100410}") << 2 << QByteArray("Bearer tok2") << false << 0
                                       << "getCloudStorageStatus still 100410 after retry, iotId:cam";
    }
    void tokenRule() {
        QFETCH(QByteArray, refreshReply);
        QFETCH(QByteArray, secondReply);
        QFETCH(int, storageRequests);
        QFETCH(QByteArray, retryToken);
        QFETCH(bool, logout);
        QFETCH(int, stored);
        QFETCH(QString, warning);
        // Comes before setHandler() below, because signing in installs a handler of its own.
        signInToken("tok1");
        model().SetIotProperties("cam", Iot_Properties());
        // Counted on the stub thread, hence atomic. It is shared by value because the handler
        // stays installed after this function has returned, when a local variable would be gone.
        auto storageCount = std::make_shared<std::atomic<int>>(0);
        m_http->setHandler([=](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path() == kRefreshPath) a.body = refreshReply;
            if (r.path() == kStoragePath)
                a.body = storageCount->fetch_add(1) == 0 ? J("{'code':100410}") : secondReply;
            return a;
        });
        WarningCapture warnings;
        QSignalSpy fail(&bl(), &BL_IotManage::sig_TokenFailLogout);
        bl().slot_getCloudStorageStatus("cam", 0);
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), storageRequests);
        QTRY_COMPARE(fail.count(), logout ? 1 : 0);
        QTRY_COMPARE(model().GetIotProperties("cam").cloudServiceStatus, stored);
        if (!warning.isEmpty()) QTRY_VERIFY(warnings.lines().contains(warning));
        // Leaves time for a third storage query or a second refresh, which the exact counts below
        // would then show.
        QTest::qWait(50);
        const QList<HttpStub::Request> storage = m_http->requestsTo(kStoragePath);
        QCOMPARE(storage.size(), storageRequests);
        QCOMPARE(storage[0].header("Authorization"), QByteArray("Bearer tok1"));
        if (storageRequests > 1) QCOMPARE(storage[1].header("Authorization"), retryToken);
        QCOMPARE(m_http->requestsTo(kRefreshPath).size(), 1);
    }

    void oneRefreshPerToken_data() {
        QTest::addColumn<bool>("refreshWorks");
        QTest::newRow("refresh works") << true;
        QTest::newRow("refresh fails") << false;
    }
    // The handler answers by token, so all queries sent with tok1 run into the expiry together.
    // One refresh has to serve the three: on success each is repeated, 3 + 3 = 6 storage requests;
    // on failure there are 3 requests and 3 logout signals, one for each query.
    void oneRefreshPerToken() {
        QFETCH(bool, refreshWorks);
        signInToken("tok1");
        for (const char* id : {"a", "b", "c"}) model().SetIotProperties(id, Iot_Properties());
        m_http->setHandler([refreshWorks](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path() == kRefreshPath) {
                a.body = refreshWorks ? J("{'code':0,'data':{'access_token':'tok2','expire_time':7200}}")
                                      : J("{'code':100475}");
            } else if (r.header("Authorization") == "Bearer tok1") {
                a.body = J("{'code':100410}");
            } else {
                a.body = J("{'code':0,'data':{'service_status':4}}");
            }
            return a;
        });
        QSignalSpy fail(&bl(), &BL_IotManage::sig_TokenFailLogout);
        for (const char* id : {"a", "b", "c"}) bl().slot_getCloudStorageStatus(id, 0);
        if (refreshWorks) {
            for (const char* id : {"a", "b", "c"})
                QTRY_COMPARE(model().GetIotProperties(id).cloudServiceStatus, 4);
        } else {
            QTRY_COMPARE(fail.count(), 3);
        }
        QTest::qWait(50);
        QCOMPARE(m_http->requestsTo(kRefreshPath).size(), 1);
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), refreshWorks ? 6 : 3);
    }

    // A slow refresh runs off the GUI thread: the event loop keeps turning while the cloud holds it, and
    // the held queries all share the one refresh.
    void refreshRunsOffTheGuiThread() {
        signInToken("tok1");
        for (const char* id : {"a", "b"}) model().SetIotProperties(id, Iot_Properties());
        m_http->setHandler([](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path() == kRefreshPath) {
                a.hold = true;
                a.body = J("{'code':0,'data':{'access_token':'tok2','expire_time':7200}}");
            } else if (r.header("Authorization") == "Bearer tok1") {
                a.body = J("{'code':100410}");
            } else {
                a.body = J("{'code':0,'data':{'service_status':6}}");
            }
            return a;
        });
        int ticks = 0;
        QTimer ticker;
        // The ticks come from the event loop of the test thread, so they stand still when
        // something blocks it.
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        for (const char* id : {"a", "b"}) bl().slot_getCloudStorageStatus(id, 0);
        QTRY_COMPARE(m_http->requestsTo(kRefreshPath).size(), 1);
        const int ticksAtRefresh = ticks;
        QTest::qWait(400);  // the refresh is still held by the cloud
        // About 40 ticks fit into 400 ms. Asking for just 5 leaves room for a slow machine and
        // still fails when the loop is blocked.
        QVERIFY2(ticks - ticksAtRefresh >= 5, qPrintable(QString::number(ticks - ticksAtRefresh)));
        QCOMPARE(model().GetIotProperties("a").cloudServiceStatus, 0);
        m_http->releaseHeld();
        for (const char* id : {"a", "b"}) QTRY_COMPARE(model().GetIotProperties(id).cloudServiceStatus, 6);
        QCOMPARE(m_http->requestsTo(kRefreshPath).size(), 1);
        // Two queries refused with the old token and the same two repeated with the new one.
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), 4);
    }

    // The object goes away while its refresh is held: the late result reaches nobody.
    void destroyedDuringRefresh() {
        signInToken("tok1");
        model().SetIotProperties("a", Iot_Properties());
        m_http->setHandler([](const HttpStub::Request& r) {
            HttpStub::Answer a;
            if (r.path() == kRefreshPath) {
                a.hold = true;
                a.body = J("{'code':0,'data':{'access_token':'tok2','expire_time':7200}}");
            } else {
                a.body = J("{'code':100410}");
            }
            return a;
        });
        bl().slot_getCloudStorageStatus("a", 0);
        QTRY_COMPARE(m_http->requestsTo(kRefreshPath).size(), 1);
        m_bl.reset();  // returns while the cloud still holds the refresh: it waits for no reply
        m_http->releaseHeld();
        // The refresh belongs to the account and not to the object: the new token is stored
        // although nobody waits for it any more. Only the repeated query is dropped, so the
        // storage count stays at 1.
        QTRY_COMPARE(RequestManage::instance().GetAccessToken(), QString("tok2"));
        QTest::qWait(100);
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), 1);
        m_bl.reset(new BL_IotManage);
    }

    // Result codes that are not a whole number count as no answer: nothing is stored.
    void restCodeMustBeAnInteger_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("text") << J("{'code':'0','data':{'service_status':3}}");
        QTest::newRow("null") << J("{'code':null,'data':{'service_status':3}}");
        QTest::newRow("array") << J("{'code':[0],'data':{'service_status':3}}");
        QTest::newRow("object") << J("{'code':{},'data':{'service_status':3}}");
        QTest::newRow("fraction") << J("{'code':0.5,'data':{'service_status':3}}");
        QTest::newRow("out of range") << J("{'code':1e30,'data':{'service_status':3}}");
        QTest::newRow("absent") << J("{'data':{'service_status':3}}");
        QTest::newRow("data not object") << J("{'code':0,'data':[3]}");
    }
    void restCodeMustBeAnInteger() {
        QFETCH(QByteArray, reply);
        model().SetIotProperties("cam", Iot_Properties());
        // A shared device without a stored grant reads 0, so a grant taken from a refused reply
        // would be seen.
        Iot_DeviceInfo shared;
        shared.iotId = "cam";
        shared.owned = 0;
        model().SetDeviceList({shared});
        // Renaming the key turns the same reply into a share reply, so one row checks both
        // parsers.
        const QByteArray share = QByteArray(reply).replace("service_status", "video_control");
        QSignalSpy changed(&bl(), &BL_IotManage::sig_IotPermissionChanged);
        bl().ParseCloudStorageStatus(QJsonDocument::fromJson(reply), "cam");
        bl().ParseSharePermission(QJsonDocument::fromJson(share), "cam");
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model().GetSharePermission("cam").video_control, 0);
    }

    // A shared device is allowed nothing until its sharer's grant is read; a failed or malformed answer
    // later keeps the last good grant.
    void sharePermissionFailsClosed() {
        Iot_DeviceInfo shared;
        shared.iotId = "cam";
        shared.owned = 0;
        Iot_DeviceInfo own;
        own.iotId = "mine";
        model().SetDeviceList({shared, own});
        QCOMPARE(model().GetSharePermission("cam").video_control, 0);
        QCOMPARE(model().GetSharePermission("mine").video_control, 1);
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.status = 500;
            return a;
        });
        bl().slot_SharePermission("cam", "ipc", "CAM");
        QTRY_COMPARE(m_http->requestsTo(kSharePath).size(), 1);
        // The request is counted before its error answer is handled; the pause covers that second
        // part.
        QTest::qWait(50);
        QCOMPARE(model().GetSharePermission("cam").video_control, 0);
        bl().ParseSharePermission(QJsonDocument::fromJson(J("{'code':0,'data':{'video_control':1,'voice':0}}")),
                                  "cam");
        QCOMPARE(model().GetSharePermission("cam").video_control, 1);
        // Each reply fails differently: without data, with the code as text, with a code other
        // than 0. The last two carry voice 1, which would show if they were taken.
        for (const char* bad : {"{'code':0}", "{'code':'0','data':{'voice':1}}", "{'code':1,'data':{'voice':1}}"})
            bl().ParseSharePermission(QJsonDocument::fromJson(J(bad)), "cam");
        QCOMPARE(model().GetSharePermission("cam").video_control, 1);
        QCOMPARE(model().GetSharePermission("cam").voice, 0);
    }

    // Channels hidden by a good answer stay hidden across list refreshes and failed or malformed answers.
    void hiddenChannelsFailClosed() {
        // Rebuilds the list from nothing as a refresh does. The entries are new objects each time,
        // so a flag that survives must be kept outside them.
        auto buildList = [this] {
            model().ClearDeviceList();
            Iot_DeviceInfo recorder;
            recorder.iotId = "nvr";
            recorder.deviceName = "NVR0001";
            recorder.categoryKey = "NVR";
            model().AppendDevice(recorder);
            for (int n : {1, 2}) {
                Iot_DeviceInfo c;
                c.iotId = QString("c%1").arg(n);
                c.deviceName = QString("NVR0001IPC%1").arg(n);
                c.categoryKey = "Camera";
                model().AppendDevice(c);
            }
            model().SetDeviceList();
        };
        buildList();
        // No channel number was set above; it is worked out while the list is built, and the hide
        // answers find their channel by it.
        QCOMPARE(model().GetDeviceInfo("c2").channelNumber, 2);
        // Before any good answer no channel is shown.
        QVERIFY(model().GetDeviceInfo("c1").noPermission && model().GetDeviceInfo("c2").noPermission);
        // The answer mentions channel 2 only. A good answer opens the channels it does not hide,
        // so c1 is shown from here on.
        bl().ParseHideState(QJsonDocument::fromJson(J("{'code':0,'data':{'channels':[{'channel_number':2,'hide':1}]}}")),
                            "nvr");
        QVERIFY(model().GetDeviceInfo("c2").noPermission);
        // All but the last would show channel 2 if they were taken loosely: code as text, code
        // with a fraction, channels not an array, number as text, hide missing. The last has no
        // data at all.
        const char* bad[] = {"{'code':'0','data':{'channels':[{'channel_number':2,'hide':0}]}}",
                             "{'code':0.5,'data':{'channels':[{'channel_number':2,'hide':0}]}}",
                             "{'code':0,'data':{'channels':{'channel_number':2,'hide':0}}}",
                             "{'code':0,'data':{'channels':[{'channel_number':'2','hide':0}]}}",
                             "{'code':0,'data':{'channels':[{'channel_number':2}]}}",
                             "{'code':0}"};
        for (const char* reply : bad) {
            bl().ParseHideState(QJsonDocument::fromJson(J(reply)), "nvr");
            // Rebuilt after each bad reply, so neither the reply nor the refresh may bring the
            // hidden channel back.
            buildList();
            QVERIFY2(model().GetDeviceInfo("c2").noPermission, reply);
            QVERIFY(!model().GetDeviceInfo("c1").noPermission);
        }
        bl().ParseHideState(QJsonDocument::fromJson(J("{'code':0,'data':{'channels':[{'channel_number':2,'hide':0}]}}")),
                            "nvr");
        QVERIFY(!model().GetDeviceInfo("c2").noPermission);
        // The opened state has to outlast a rebuild too, in the same way as the hidden one.
        buildList();
        QVERIFY(!model().GetDeviceInfo("c2").noPermission);
    }

    // Pushed states outside the known set (or with a negative time) are neither stored nor announced.
    void statusPushChecked_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qlonglong>("time");
        QTest::addColumn<bool>("taken");
        QTest::newRow("online") << 1 << 7ll << true;
        QTest::newRow("inactive") << 0 << 0ll << true;
        QTest::newRow("unknown") << 42 << 7ll << false;
        QTest::newRow("negative") << -1 << 7ll << false;
        QTest::newRow("negative time") << 1 << -7ll << false;
    }
    void statusPushChecked() {
        QFETCH(int, status);
        QFETCH(qlonglong, time);
        QFETCH(bool, taken);
        Iot_DeviceInfo cam;
        cam.iotId = "cam";
        // Starts at 3, a state that no row pushes, so an accepted push always changes it and a
        // refused one leaves it.
        cam.status = 3;
        model().SetDeviceList({cam});
        QSignalSpy spy(&bl(), &BL_IotManage::sig_UpdateIotStatus);
        bl().slot_UpdateDeviceState("cam", status, time);
        QCOMPARE(spy.count(), taken ? 1 : 0);
        QCOMPARE(model().GetDeviceInfo("cam").status, taken ? status : 3);
    }

    void restTransportError() {
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.status = 404;
            return a;
        });
        // The account id is part of the URL in the log line, so a plain one is set to keep the
        // expected text simple.
        AccountInfo_t account;
        account.uid = "u1";
        AccountInfoModel::instance().SetAccountInfo(account);
        WarningCapture warnings;
        QSignalSpy changed(&bl(), &BL_IotManage::sig_IotPermissionChanged);
        bl().slot_SharePermission("cam", "ipc", "CAM 1");
        QTRY_VERIFY(!warnings.lines().filter("Share fail url:").isEmpty());
        const QString line = warnings.lines().filter("Share fail url:").first();
        // Compares just the beginning, because the line goes on with the text of the network
        // error.
        QVERIFY2(line.startsWith("Share fail url:" + m_http->base() + QString::fromLatin1(kSharePath) +
                                 "?share_uuid=u1&dev_type=ipc&sn=CAM%201  re:"),
                 qPrintable(line));
        QCOMPARE(changed.count(), 0);
    }

    // Far more queries than may be in flight at once, so they get through only if each answer lets
    // the next one go.
    void manyQueriesAllSent() {
        for (int i = 0; i < 120; ++i) bl().slot_getCloudStorageStatus(QString("cam%1").arg(i), 0);
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), 120);
    }

    void queuedQueriesOfAnEarlierSessionAreNotSent() {
        // The slot puts queries in a queue and sends nothing before the event loop runs. The reset
        // follows at once, so none of the 20 has left yet and all of them are dropped.
        for (int i = 0; i < 20; ++i) bl().slot_getCloudStorageStatus(QString("cam%1").arg(i), 0);
        bl().ResetSession();
        bl().slot_getCloudStorageStatus("fresh", 0);
        QTRY_COMPARE(m_http->requestsTo(kStoragePath).size(), 1);
        QTest::qWait(50);
        QCOMPARE(m_http->requestsTo(kStoragePath).size(), 1);
        QVERIFY(m_http->requestsTo(kStoragePath)[0].target.endsWith("iotid=fresh"));
    }

    void invalidUrlSendsNothing() {
        // The address has an opening bracket without a closing one, which QUrl does not accept as
        // a host.
        QVERIFY(InstallSettings::instance().LoadFromJson(
            QJsonDocument(QJsonObject{{"api_base", QJsonObject{{"cn", "http://[::1"}}}}).toJson()));
        WarningCapture warnings;
        bl().slot_getCloudStorageStatus("cam", 0);
        bl().slot_SharePermission("cam", "ipc", "CAM");
        // The working settings are put back before the results are checked, so a failed check does
        // not leave the following tests without a usable address.
        QJsonObject bases;
        for (const char* key : {"cn", "sa", "na", "eu", "test", "utest"}) bases.insert(key, m_http->base());
        QVERIFY(InstallSettings::instance().LoadFromJson(
            QJsonDocument(
                QJsonObject{{"api_base", bases}, {"app_key", "00000000-1111-2222-3333-444444444444"}})
                .toJson()));
        // Both patterns are tied to the start of the line, since the share message contains the
        // text of the other one.
        QCOMPARE(warnings.lines().filter(QRegularExpression("^Invalid URL:")).size(), 1);
        QCOMPARE(warnings.lines().filter(QRegularExpression("^Share Invalid URL:")).size(), 1);
        QTest::qWait(50);
        QVERIFY(m_http->requests().isEmpty());
    }

    // ---- network handler ----

    void handlerIdsAndHeaders() {
        NetworkHandler first;
        NetworkHandler second;
        // Reads the next number without using it up. The counter is common to all handlers: one
        // request from each of the two moves it by 2.
        const long id = NetworkHandler::NextRequestId();
        int calls = 0;
        QByteArray body;
        bool success = false;
        first.startRequest(0, QUrl(m_http->base() + "/a?x=1"), "tokA", QByteArray(), 2000,
                           [&](QByteArray data, bool ok) {
                               ++calls;
                               body = data;
                               success = ok;
                           });
        // A request without a callback is allowed, and its answer is then simply not reported.
        second.startRequest(1, QUrl(m_http->base() + "/b"), QString(), QByteArray(), 2000, nullptr);
        QCOMPARE(NetworkHandler::NextRequestId(), id + 2);
        QTRY_COMPARE(calls, 1);
        QVERIFY(success);
        QCOMPARE(body, QByteArray("{\"code\":0,\"data\":{}}"));
        QTRY_COMPARE(m_http->requests().size(), 2);
        // The callback must come exactly once, so the count is read again after a pause.
        QTest::qWait(50);
        QCOMPARE(calls, 1);

        const HttpStub::Request get = m_http->requestsTo("/a").value(0);
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.target, QByteArray("/a?x=1"));
        QStringList ours;
        // The network library adds headers of its own, such as Host. They are filtered out so that
        // only the handler's headers are compared, in the order and spelling sent.
        const QSet<QByteArray> names{"content-type",  "appversion", "app-id",   "project-id", "appsource",
                                     "authorization", "sig",        "terminal", "pcv",        "nk-uuid"};
        for (const auto& h : get.headers) {
            if (names.contains(h.first.toLower())) ours << QString::fromUtf8(h.first);
        }
        QCOMPARE(ours, QStringList({"Content-Type", "AppVersion", "App-Id", "Project-Id", "AppSource",
                                    "Authorization", "sig", "Terminal", "pcv", "nk-uuid"}));
        QCOMPARE(get.header("Authorization"), QByteArray("Bearer tokA"));
        QCOMPARE(get.header("App-Id"), QByteArray("Norvik"));
        QCOMPARE(get.header("Project-Id"), QByteArray("Norvik Security"));
        QCOMPARE(get.header("AppSource"), QByteArray("NORVIK-SECURITY"));
        QCOMPARE(get.header("pcv"), QByteArray("1.0.6"));
        QCOMPARE(get.header("nk-uuid"), QByteArray("1.0.6"));
        QCOMPARE(get.header("sig").size(), 32);
        QVERIFY(get.header("Timestamp").isNull());

        const HttpStub::Request post = m_http->requestsTo("/b").value(0);
        QCOMPARE(post.method, QByteArray("POST"));                     // empty body, still a POST
        QCOMPARE(post.header("Authorization"), QByteArray("Bearer"));  // "Bearer " (the stub trims)
    }

    // The signature is the request frame's for the second of sending, also when the handler reuses it
    // within a second and when the signing key changes.
    void handlerSignature() {
        NetworkHandler handler;
        auto send = [&](const QString& path) {
            // The handler reads the clock itself, somewhere between these two readings. The
            // signature of each second in that span is accepted, usually one and two when the
            // second changes during the call.
            const qint64 before = DevUtil::CurrentUnixSeconds();
            handler.startRequest(0, QUrl(m_http->base() + path), "t", QByteArray(), 2000, nullptr);
            const qint64 after = DevUtil::CurrentUnixSeconds();
            QSet<QByteArray> expected;
            // Computed at once with the key in force now. That is why the set for the third
            // request, sent after the change of key, holds signatures made with the new key.
            for (qint64 s = before; s <= after; ++s) expected << RequestManage::Signature(s).toUtf8();
            return expected;
        };
        const QSet<QByteArray> first = send("/s1");
        // Usually falls into the same second as the first request, which is the case where a
        // signature could be reused.
        const QSet<QByteArray> second = send("/s2");
        QJsonObject bases;
        for (const char* key : {"cn", "sa", "na", "eu", "test", "utest"}) bases.insert(key, m_http->base());
        const QJsonObject original{{"api_base", bases}, {"app_key", InstallSettings::instance().AppKey()}};
        QJsonObject changed = original;
        changed.insert("app_key", "99999999-1111-2222-3333-444444444444");
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(changed).toJson()));
        const QSet<QByteArray> third = send("/s3");
        QTRY_COMPARE(m_http->requests().size(), 3);
        QVERIFY(first.contains(m_http->requestsTo("/s1").value(0).header("sig")));
        QVERIFY(second.contains(m_http->requestsTo("/s2").value(0).header("sig")));
        QVERIFY(third.contains(m_http->requestsTo("/s3").value(0).header("sig")));
        // The signature kept from the earlier sends must not outlive the key it was made with.
        QVERIFY(!first.contains(m_http->requestsTo("/s3").value(0).header("sig")));
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(original).toJson()));
    }

    // On an HTTP error the callback gets a description of the error and not the body the server
    // sent, and it comes once.
    void handlerHttpError() {
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.status = 404;
            a.body = "missing";
            return a;
        });
        ErrorCapture errors;
        NetworkHandler handler;
        int calls = 0;
        bool success = true;
        QByteArray text;
        handler.startRequest(0, QUrl(m_http->base() + "/missing"), "t", QByteArray(), 2000,
                             [&](QByteArray data, bool ok) {
                                 ++calls;
                                 success = ok;
                                 text = data;
                             });
        QTRY_COMPARE(calls, 1);
        QVERIFY(!success);
        QVERIFY(!text.isEmpty());
        QVERIFY(text != "missing");
        QVERIFY(!errors.lines().filter("startRequest error:").isEmpty());
        QVERIFY(!errors.lines().filter("handleResponse Error occurred for request").isEmpty());
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    void handlerTimeout() {
        m_http->setHandler([](const HttpStub::Request&) {
            HttpStub::Answer a;
            a.send = false;
            return a;
        });
        ErrorCapture errors;
        NetworkHandler handler;
        QStringList order;
        bool success = true;
        // The longer time-out is started first, yet the shorter one has to end first: each request
        // has its own time.
        handler.startRequest(0, QUrl(m_http->base() + "/long"), "t", QByteArray(), 300,
                             [&](QByteArray, bool ok) {
                                 order << "long";
                                 // Stays true only when each callback so far has reported a
                                 // failure.
                                 success = success && !ok;
                             });
        handler.startRequest(0, QUrl(m_http->base() + "/short"), "t", QByteArray(), 50,
                             [&](QByteArray, bool ok) {
                                 order << "short";
                                 success = success && !ok;
                             });
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, QStringList({"short", "long"}));
        QVERIFY(success);
        QCOMPARE(errors.lines().filter("startRequest timed out.").size(), 2);
        // Ending a request by time-out also ends its network reply. That must not be logged as a
        // second error, nor call the callback again.
        QVERIFY(errors.lines().filter("startRequest error:").isEmpty());
        QTest::qWait(100);
        QCOMPARE(order.size(), 2);
    }

    void handlerOtherMethodAndDestruction() {
        const long id = NetworkHandler::NextRequestId();
        // Declared outside the block so that a callback arriving after the handler is gone would
        // still count into a living variable.
        int calls = 0;
        {
            NetworkHandler handler;
            // Method 2 is neither GET nor POST here. Nothing is sent, no id is used and the
            // callback stays silent.
            handler.startRequest(2, QUrl(m_http->base() + "/never"), "t", QByteArray(), 100,
                                 [&](QByteArray, bool) { ++calls; });
            QCOMPARE(NetworkHandler::NextRequestId(), id);
            m_http->setHandler([](const HttpStub::Request&) {
                HttpStub::Answer a;
                a.send = false;
                return a;
            });
            handler.startRequest(0, QUrl(m_http->base() + "/pending"), "t", QByteArray(), 60000,
                                 [&](QByteArray, bool) { ++calls; });
            // Waits until the request has reached the stub, so the handler is destroyed with a
            // request truly under way. The 60 second time-out keeps that from ending it first.
            QTRY_COMPARE(m_http->requests().size(), 1);
        }
        QTest::qWait(100);
        QCOMPARE(calls, 0);
        QVERIFY(m_http->requestsTo("/never").isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// after it, as the next line does.
KVS_TEST_MAIN(TestBlIotManage)
#include "tst_bl_iotmanage.moc"
