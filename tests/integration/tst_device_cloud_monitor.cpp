// The reachability monitor against the local cloud's probe address: reachable while it answers, one
// report when the probe hangs past its time-out or the network goes, one when it comes back. The probe
// goes through a loopback relay that the test can unplug, so the address stays the same throughout.
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "BL/BL_NetworkMonitor.h"
#include "CloudSim.h"
#include "Common/InstallSettings.h"
#include "TestSupport.h"

namespace {

const QString kProbe = QStringLiteral("/generate_204");
constexpr int kProbeTimeoutMs = 1000;
constexpr int kPauseMs = 100;
constexpr int kWaitMs = 20000;

// Relays loopback TCP connections to the cloud's port. Unplugged, it refuses new connections and cuts
// the ones it carries, as a lost network does.
class Relay : public QObject {
public:
    explicit Relay(quint16 target) : m_target(target) {
        connect(&m_server, &QTcpServer::newConnection, this, &Relay::accept);
    }
    bool plug() {
        if (m_server.isListening()) return true;
        return m_server.listen(QHostAddress::LocalHost, m_port) && (m_port = m_server.serverPort()) != 0;
    }
    void unplug() {
        m_server.close();
        for (const QPointer<QTcpSocket>& s : qAsConst(m_sockets))
            if (s) s->abort();
        m_sockets.clear();
    }
    quint16 port() const { return m_port; }

private:
    void accept() {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            auto* upstream = new QTcpSocket(client);
            m_sockets << client << upstream;
            connect(client, &QTcpSocket::readyRead, upstream,
                    [client, upstream] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client,
                    [client, upstream] { client->write(upstream->readAll()); });
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    QTcpServer m_server;
    quint16 m_target;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
};

}  // namespace

class TestDeviceCloudMonitor : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim{CloudSimProcess::defaultWorld(), false};

    int probesReceived() { return m_sim.requests(kProbe).size(); }

    // The installation settings of the cloud, with the probe address taken through the relay.
    bool useRelay(quint16 port) {
        QFile in(m_sim.settingsFile());
        if (!in.open(QIODevice::ReadOnly)) return false;
        QJsonObject settings = QJsonDocument::fromJson(in.readAll()).object();
        settings.insert("reachability_url", QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(kProbe));
        return InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson()) &&
               InstallSettings::instance().ReachabilityUrl().contains(QString::number(port));
    }

private slots:
    void initTestCase() { QVERIFY2(m_sim.start(), qPrintable(m_sim.error())); }
    void cleanupTestCase() { m_sim.applySettings(); }

    void lossAndReturn() {
        Relay relay(quint16(m_sim.port()));
        QVERIFY(relay.plug());
        QVERIFY(useRelay(relay.port()));
        QVERIFY(m_sim.clearRequests());
        auto monitor = std::make_unique<BL_NetworkMonitor>(nullptr, kProbeTimeoutMs, kPauseMs);
        QSignalSpy changed(monitor.get(), &BL_NetworkMonitor::sig_NetworkStatusChanged);
        monitor->StartMonitor();

        // Answered probes: reachable, which is where the monitor starts, so nothing is reported.
        QTRY_VERIFY_WITH_TIMEOUT(probesReceived() >= 3, kWaitMs);
        QCOMPARE(changed.count(), 0);
        for (const CloudSimRequest& r : m_sim.requests(kProbe)) QCOMPARE(r.status, 204);

        // The probe path hangs past the probe's time-out: unreachable, reported once.
        QVERIFY(m_sim.scriptReply(kProbe, CloudSimProcess::kNoCode, 3 * kProbeTimeoutMs, 0, QString(), 0));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kWaitMs);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        const int hungProbes = probesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(probesReceived() >= hungProbes + 2, kWaitMs);
        QCOMPARE(changed.count(), 1);

        // Answers again.
        QVERIFY(m_sim.clearScripts(kProbe));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kWaitMs);
        QCOMPARE(changed.at(1).at(0).toBool(), true);

        // The network goes: refused connections, reported once.
        relay.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, kWaitMs);
        QCOMPARE(changed.at(2).at(0).toBool(), false);
        const int beforeOutage = probesReceived();
        QTest::qWait(5 * (kPauseMs + 50));  // a few refused probes
        QCOMPARE(changed.count(), 3);
        QCOMPARE(probesReceived(), beforeOutage);

        // And comes back.
        QVERIFY(relay.plug());
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, kWaitMs);
        QCOMPARE(changed.at(3).at(0).toBool(), true);
        QVERIFY(probesReceived() > beforeOutage);

        // The stop joins the work thread without a further report.
        monitor.reset();
        QCOMPARE(changed.count(), 4);
    }
};

KVS_TEST_MAIN(TestDeviceCloudMonitor)
#include "tst_device_cloud_monitor.moc"
