// Reachability monitor against a small HTTP(S) responder on loopback.
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "BL/BL_NetworkMonitor.h"
#include "Common/InstallSettings.h"
#include "LogCapture.h"
#include "TestCa.h"
#include "TestSupport.h"

namespace {

// Answers each GET according to the current mode; counts the requests it has read.
class HttpStub : public QTcpServer {
public:
    // The first three modes write a complete response and then close the connection. Silent counts
    // the request and leaves the connection open, so the client has to run into its own timeout.
    // CloseAtOnce drops the connection after the request was read, so the client sees a failure
    // without any HTTP status.
    enum Mode { NoContent, OkWithBody, ServerError, Silent, CloseAtOnce };

    Mode mode = NoContent;
    // Goes up once the blank line after the headers has been read, so a connection whose TLS
    // handshake fails leaves it unchanged.
    int requests = 0;
    QByteArray lastRequest;

    // Call it before the first connection arrives, since incomingConnection() looks at m_tls for
    // each new socket. An unreadable file, or content that does not parse as a PEM certificate and
    // an RSA key, gives false, and the stub then answers plain HTTP.
    bool useTls(const QString& certFile, const QString& keyFile) {
        QFile c(certFile), k(keyFile);
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
        m_cert = QSslCertificate(c.readAll(), QSsl::Pem);
        m_key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
        m_tls = !m_cert.isNull() && !m_key.isNull();
        return m_tls;
    }

protected:
    // Takes the descriptor over from QTcpServer and does not register the socket as a pending
    // connection, so nextPendingConnection() has nothing to hand out. Everything after this
    // happens in the lambdas connected here.
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (m_tls) {
            auto* ssl = new QSslSocket(this);
            ssl->setSocketDescriptor(descriptor);
            // Certificate and key have to be in place before startServerEncryption(), because the
            // handshake presents them to the client.
            ssl->setLocalCertificate(m_cert);
            ssl->setPrivateKey(m_key);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        // The sockets are children of the stub, which lives through the whole test run; this frees
        // each one as soon as its connection ends.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer per connection, kept alive by the lambda that captures it. A request may
        // arrive in several pieces, and readyRead fires for each piece.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A GET has no body, so the empty line after the headers completes the request.
            if (!buffer->contains("\r\n\r\n")) return;
            ++requests;
            lastRequest = *buffer;
            buffer->clear();
            switch (mode) {
                case NoContent:
                    socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                    break;
                case OkWithBody:
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot a 204");
                    break;
                case ServerError:
                    socket->write(
                        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    break;
                case Silent:
                    // Returns past the disconnectFromHost() below, which would otherwise end the
                    // wait for the client.
                    return;
                case CloseAtOnce:
                    socket->abort();
                    return;
            }
            // Closes after the written bytes have gone out, where abort() would throw them away.
            socket->disconnectFromHost();
        });
    }

private:
    bool m_tls = false;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// INFO lines, which the test processes do not write by default, collected while this is alive.
struct InfoCapture : LogCapture {
    // The old level is read in the initialiser list, before the body lowers the flag to 0, which
    // is INFO. Reading it in the body after the assignment would restore the wrong level.
    InfoCapture() : LogCapture(google::GLOG_INFO), m_before(FLAGS_minloglevel) { FLAGS_minloglevel = 0; }
    ~InfoCapture() override { FLAGS_minloglevel = m_before; }
    const int m_before;
};

// Replaces the settings of the process-wide instance, so each test loads its address before it
// builds a monitor. Both keys are written every time: leaving caFile out stores an empty ca_file
// and not the one from an earlier call.
void loadSettings(const QString& url, const QString& caFile = QString()) {
    const QJsonObject o{{"reachability_url", url}, {"ca_file", caFile}};
    InstallSettings::instance().LoadFromJson(QJsonDocument(o).toJson());
}

}  // namespace

// Runs a BL_NetworkMonitor against m_stub and watches its signal, its log lines and the stub's
// request count. The stub lives on the test's own thread and can answer only while that thread
// runs its event loop, which the QTRY macros and qWait() do. Of the two numbers given to each
// monitor, the first limits the wait for an answer and the second is the pause between probes,
// both in milliseconds.
class TestNetworkMonitor : public QObject {
    Q_OBJECT
    HttpStub m_stub;
    QString m_ca, m_cert, m_key;

    // The port is picked by the system when the stub starts to listen, so this is valid only after
    // init() has done that.
    QString url() const { return QString("http://127.0.0.1:%1/generate_204").arg(m_stub.serverPort()); }

    // Fills the three paths for the HTTPS test. On failure they stay as they were and the caller
    // skips itself.
    bool prepareCertificates(QString* why) {
        TestCa ca;
        if (!TestCa::Prepare(&ca, why)) return false;
        m_ca = ca.caFile;
        m_cert = ca.certFile;
        m_key = ca.keyFile;
        return true;
    }

private slots:
    void init() {
        // Listens once and keeps the port for all later tests; only the mode, the count and the
        // settings are reset.
        if (!m_stub.isListening()) QVERIFY(m_stub.listen(QHostAddress::LocalHost));
        m_stub.mode = HttpStub::NoContent;
        m_stub.requests = 0;
        loadSettings(url());
    }

    // Waits 100 ms with a pause of 10 ms, long enough for several probes if construction alone
    // started them. The inner block destroys the monitor while the log is still captured, which
    // shows that a worker that was not started also ends without the complaint about its thread.
    void notStartedSendsNothing() {
        InfoCapture info;
        {
            BL_NetworkMonitor monitor(nullptr, 1000, 10);
            QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
            QTest::qWait(100);
            QCOMPARE(m_stub.requests, 0);
            QCOMPARE(spy.count(), 0);
        }
        QVERIFY(info.lines().contains("~BL_NetworkMonitor()"));
        QVERIFY(!info.lines().contains("m_workThread did not quit normally!"));
        QVERIFY(!info.lines().contains("NetworkChecker Finish DoWork"));
    }

    // Walks through reachable, 503, dropped connection and 200. Expected are two signals: false at
    // the 503 and true at the 200. The change from one kind of failure to another is no change of
    // state.
    void reportsEachChangeOnce() {
        BL_NetworkMonitor monitor(nullptr, 5000, 5);
        QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
        monitor.StartMonitor();

        // Reachable from the start: nothing to report.
        QTRY_VERIFY(m_stub.requests >= 3);
        QCOMPARE(spy.count(), 0);
        QVERIFY(m_stub.lastRequest.startsWith("GET /generate_204 HTTP/1.1\r\n"));

        m_stub.mode = HttpStub::ServerError;
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        int seen = m_stub.requests;
        // Three more probes give a repeated report the chance to appear.
        QTRY_VERIFY(m_stub.requests >= seen + 3);
        m_stub.mode = HttpStub::CloseAtOnce;
        seen = m_stub.requests;
        QTRY_VERIFY(m_stub.requests >= seen + 3);

        // Any answer without a network error counts, whatever its body.
        m_stub.mode = HttpStub::OkWithBody;
        QTRY_COMPARE(spy.count(), 2);
        // A second "unreachable" would also have brought the count to 2; the value tells the two
        // cases apart.
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        seen = m_stub.requests;
        QTRY_VERIFY(m_stub.requests >= seen + 3);
        QCOMPARE(spy.count(), 2);
    }

    void reportArrivesOnMonitorThread() {
        BL_NetworkMonitor monitor(nullptr, 5000, 5);
        QThread* deliveredOn = nullptr;
        // With a direct connection the lambda runs on whichever thread emits. The default
        // connection type would deliver on the monitor's thread in any case and prove nothing.
        connect(
            &monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged, &monitor,
            [&deliveredOn] { deliveredOn = QThread::currentThread(); }, Qt::DirectConnection);
        m_stub.mode = HttpStub::ServerError;
        monitor.StartMonitor();
        QTRY_VERIFY(deliveredOn != nullptr);
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    // The limit of 200 ms lies well inside the five seconds that QTRY_COMPARE waits by default, so
    // the report can come only from the timeout of the silent probe.
    void unansweredProbeTimesOut() {
        BL_NetworkMonitor monitor(nullptr, 200, 5);
        QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
        m_stub.mode = HttpStub::Silent;
        monitor.StartMonitor();
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }

    void nothingListeningIsUnreachable() {
        // Borrows a free port from the system and gives it back, so that a connection to it is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        loadSettings(QString("http://127.0.0.1:%1/generate_204").arg(port));
        BL_NetworkMonitor monitor(nullptr, 5000, 5);
        QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
        monitor.StartMonitor();
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }

    // The pause of 600000 ms is ten minutes, so the destructor has to wake the worker to return in
    // time. The request count of 1 at the end shows that waking it does not start another probe.
    void stopDuringPauseJoinsThread() {
        InfoCapture info;
        {
            BL_NetworkMonitor monitor(nullptr, 5000, 600000);
            monitor.StartMonitor();
            QTRY_COMPARE(m_stub.requests, 1);
            // Let the answer arrive so that the worker is in its pause.
            QTest::qWait(200);
        }
        const QStringList lines = info.lines();
        QVERIFY(!lines.contains("m_workThread did not quit normally!"));
        const int finished = lines.indexOf("NetworkChecker Finish DoWork");
        const int destroyed = lines.indexOf("~BL_NetworkMonitor()");
        QVERIFY(finished >= 0);
        QVERIFY(destroyed > finished);
        // indexOf() gives -1 for a missing line, so being greater than destroyed also proves that
        // the line was written.
        QVERIFY(lines.indexOf("~NetworkChecker()") > destroyed);
        QCOMPARE(m_stub.requests, 1);
    }

    // Destroys the monitor while a probe waits for an answer that is not coming, with a limit of
    // ten minutes. The probe has to be broken off, and its failure must not count as a loss of the
    // network: no signal and no log line about it.
    void stopDuringProbeDropsOutcome() {
        InfoCapture info;
        QSignalSpy* spy = nullptr;
        {
            m_stub.mode = HttpStub::Silent;
            BL_NetworkMonitor monitor(nullptr, 600000, 5);
            // On the heap so that it outlives the monitor and can still be read after the inner
            // block.
            spy = new QSignalSpy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
            monitor.StartMonitor();
            QTRY_COMPARE(m_stub.requests, 1);
        }
        // Runs whatever is still queued on this thread, so a late report would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy->count(), 0);
        delete spy;
        const QStringList lines = info.lines();
        QVERIFY(!lines.contains("m_workThread did not quit normally!"));
        QVERIFY(lines.contains("NetworkChecker Finish DoWork"));
        QVERIFY(!lines.contains("checkNetwork status: disconnected"));
    }

    void httpsWithInstalledCa() {
        QString why;
        if (!prepareCertificates(&why)) QSKIP(qPrintable("no test certificates: " + why));
        // Declared before the second monitor and therefore destroyed after it, so the server is
        // there for as long as that monitor probes.
        HttpStub tlsStub;
        QVERIFY(tlsStub.useTls(m_cert, m_key));
        QVERIFY(tlsStub.listen(QHostAddress::LocalHost));
        const QString httpsUrl = QString("https://127.0.0.1:%1/generate_204").arg(tlsStub.serverPort());

        // Without the installation's CA the peer is not trusted: unreachable.
        loadSettings(httpsUrl);
        {
            BL_NetworkMonitor monitor(nullptr, 5000, 5);
            QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
            monitor.StartMonitor();
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toBool(), false);
        }
        // The handshake failed before any HTTP was sent, which separates a refused certificate
        // from a bad answer.
        QCOMPARE(tlsStub.requests, 0);

        // With it the probe gets through: starting from reachable, nothing changes.
        loadSettings(httpsUrl, m_ca);
        BL_NetworkMonitor monitor(nullptr, 5000, 5);
        QSignalSpy spy(&monitor, &BL_NetworkMonitor::sig_NetworkStatusChanged);
        monitor.StartMonitor();
        QTRY_VERIFY(tlsStub.requests >= 2);
        QCOMPARE(spy.count(), 0);
        // Silence alone could also mean a monitor that reports nothing, so a failure is provoked
        // to show that this one does.
        tlsStub.mode = HttpStub::ServerError;
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }
};

KVS_TEST_MAIN(TestNetworkMonitor)
#include "tst_network_monitor.moc"
