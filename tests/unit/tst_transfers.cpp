// Reply transfers of the REST transport and the network handler: a body over the size limit, a body cut
// shorter than its Content-Length, or a broken connection is no reply, never a parsed one. Uploads to the
// object store end at their overall limit and at an endless reply.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <ossclient.h>
#include <atomic>
#include <mutex>

#include "BL/utils/httpsrequest.h"
#include "Common/InstallSettings.h"
#include "Common/NetworkHandler.h"
#include "Common/RequestManage.h"
#include "DripServer.h"
#include "ServerThread.h"
#include "TestCa.h"
#include "TestSupport.h"

namespace {

// Answers every request with the same raw bytes, on a thread of its own (so blocking calls of the test
// thread get their answers), and closes the connection.
class RawHttpServer {
public:
    RawHttpServer() {
        m_thread.run([this] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* s = m_server->nextPendingConnection()) serve(s);
            });
        });
    }
    ~RawHttpServer() {
        m_thread.run([this] { delete m_server; });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }
    void setReply(const QByteArray& raw) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_raw = raw;
    }
    int requests() const { return m_requests.load(); }

    // A whole HTTP/1.1 answer whose Content-Length promises missing bytes more than the body has.
    static QByteArray answer(const QByteArray& body, int missing = 0) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size() + missing) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_buffers[socket] += socket->readAll();
            if (!WholeRequest(m_buffers[socket])) return;
            m_buffers.remove(socket);
            ++m_requests;
            QByteArray raw;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                raw = m_raw;
            }
            socket->write(raw);
            socket->disconnectFromHost();
        });
    }

    ServerThread m_thread;
    QTcpServer* m_server = nullptr;
    std::mutex m_mutex;
    QByteArray m_raw;
    std::atomic<int> m_requests{0};
    QHash<QTcpSocket*, QByteArray> m_buffers;  // server thread only
};

const QByteArray kSignIn = R"({"code":0,"data":{"access_token":"t","expire_time":1,"auth_code":"a"}})";

}  // namespace

class TestTransfers : public QObject {
    Q_OBJECT

    RawHttpServer m_server;

    // Which bodies count as no reply. A chunked body cut between chunks is detected by libcurl only: Qt
    // may report it finished, and the half body is then no JSON envelope to its parser.
    void bodies_data(bool withChunked) {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole") << RawHttpServer::answer(kSignIn) << true;
        QTest::newRow("cut short") << RawHttpServer::answer(kSignIn, 40) << false;
        QTest::newRow("just under the cap")
            << RawHttpServer::answer(QByteArray(int(kMaxReplyBytes) - 2, ' ') + "{}") << true;
        QTest::newRow("over the cap") << RawHttpServer::answer(QByteArray(int(kMaxReplyBytes) + 10, ' ')) << false;
        QTest::newRow("over the cap, no length")
            << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(int(kMaxReplyBytes) + 10, ' ')
            << false;
        if (withChunked)
            QTest::newRow("chunked, cut") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n") +
                                             kSignIn.left(16) + "\r\n"
                                      << false;
    }

private slots:
    void initTestCase() {
        QJsonObject bases;
        for (const char* key : {"cn", "sa", "na", "eu", "test", "utest"}) bases.insert(key, m_server.base());
        QVERIFY(InstallSettings::instance().LoadFromJson(
            QJsonDocument(QJsonObject{{"api_base", bases}, {"app_key", "00000000-1111-2222-3333-444444444444"}})
                .toJson()));
    }
    void init() { RequestManage::instance().Reset(); }

    void restTransport_data() { bodies_data(true); }
    void restTransport() {
        QFETCH(QByteArray, raw);
        QFETCH(bool, taken);
        m_server.setReply(raw);
        const std::string post = httpsPost(m_server.base() + "/p", {"Content-Type:application/json"}, "{}");
        const std::string get = httpsGet(m_server.base() + "/g", {"Content-Type:application/json"}, "a=1");
        QCOMPARE(!post.empty(), taken);
        QCOMPARE(!get.empty(), taken);
        QVERIFY(post.size() <= size_t(kMaxReplyBytes));
    }

    // A sign-in reply cut short is no sign-in: no token, no authorisation code.
    void cutShortSignInIsNoReply() {
        m_server.setReply(RawHttpServer::answer(kSignIn, 40));
        QCOMPARE(RequestManage::instance().CodeLogin("123456"), RequestManage::kNoReply);
        QVERIFY(RequestManage::instance().GetAccessToken().isEmpty());
        QVERIFY(RequestManage::instance().GetAuthCode().isEmpty());
        m_server.setReply(RawHttpServer::answer(kSignIn));
        QCOMPARE(RequestManage::instance().CodeLogin("123456"), 0);
        QCOMPARE(RequestManage::instance().GetAuthCode(), QString("a"));
    }

    void networkHandler_data() { bodies_data(false); }
    void networkHandler() {
        QFETCH(QByteArray, raw);
        QFETCH(bool, taken);
        m_server.setReply(raw);
        NetworkHandler handler;
        int calls = 0;
        bool success = false;
        QByteArray data;
        handler.startRequest(NetworkHandler::Get, QUrl(m_server.base() + "/q"), "t", QByteArray(), 5000,
                             [&](QByteArray body, bool ok) {
                                 ++calls;
                                 success = ok;
                                 data = body;
                             });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 8000);
        QCOMPARE(success, taken);
        if (!taken) QVERIFY(data.size() < 1000);  // the error text, not the body
        QTest::qWait(20);
        QCOMPARE(calls, 1);
    }

    // The stall watch alone never ends a reply that drips a byte every half second; the transfer limit
    // does. A reply body without an end is refused once it outgrows any reply of the store.
    void objectStoreLimits_data() {
        QTest::addColumn<QString>("key");  // its first level picks the server's answer
        QTest::addColumn<long>("transferMs");
        QTest::addColumn<QString>("code");  // empty: stored
        QTest::newRow("dripping reply") << "drip/a.log" << 1500L << "RequestTimeout";
        QTest::newRow("endless reply") << "endless/a.log" << oss::kDefaultTransferTimeoutMs << "InvalidResponse";
        QTest::newRow("whole reply") << "log/a.log" << 1500L << "";
    }
    void objectStoreLimits() {
        QFETCH(QString, key);
        QFETCH(long, transferMs);
        QFETCH(QString, code);
        TestCa ca;
        QString why;
        QVERIFY2(TestCa::Prepare(&ca, &why), qPrintable(why));
        DripServer server;
        QTemporaryDir dir;
        const QString path = dir.filePath("a.log");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(20000, 'L'));
        }
        oss::InitializeSdk();
        oss::ClientConfiguration configuration;
        configuration.requestTimeoutMs = 10000;
        configuration.connectTimeoutMs = 5000;
        configuration.transferTimeoutMs = transferMs;
        configuration.caFile = ca.caFile.toStdString();
        configuration.connectTo = QString("127.0.0.1:%1").arg(server.port()).toStdString();
        struct Fixed : oss::CredentialsProvider {
            oss::Credentials getCredentials() override { return oss::Credentials("id", "secret", "token"); }
        };
        oss::OssClient client("oss-china.localhost", std::make_shared<Fixed>(), configuration);
        client.SetRegion("cn-test");
        QFuture<oss::PutObjectOutcome> put = QtConcurrent::run(
            [&] { return client.PutObject("logs", key.toStdString(), path.toStdString()); });
        QVERIFY(QTest::qWaitFor([&] { return put.isFinished(); }, 30000));
        const oss::PutObjectOutcome outcome = put.result();
        QCOMPARE(server.requests(), 1);
        QCOMPARE(outcome.isSuccess(), code.isEmpty());
        QCOMPARE(QString::fromStdString(outcome.error().Code()), code);
    }
};

KVS_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
