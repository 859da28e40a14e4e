// Every HTTPS road of the client against a local cloud that shows a bad certificate: one signed by a CA
// the installation does not trust, one for another host name, and an expired one. Each road refuses the
// peer and reports no reply; the same roads work against a good certificate of the trusted CA.
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>

#include "BL/utils/httpsrequest.h"
#include "CloudSim.h"
#include "Common/Constants.h"
#include "Common/NetworkHandler.h"
#include "Common/NetworkImageCache.h"
#include "Common/OSS.h"
#include "ossclient.h"
#include "Common/RequestManage.h"
#include "TestSupport.h"
#include "iot_sim.h"
#include "iotapiclient.h"
#include "iotendpoint.h"
#include "iotoa.h"
#include "lvmedia.h"
#include "lvmedia_sim.h"

namespace {

// Builds a small set of certificates with the openssl tool, then takes the clients one after
// another through an exchange with a simulated cloud, once per certificate. The setup writes two
// CAs and four server certificates to a temporary directory. Each data row starts its own
// simulator with one of them and compares what the clients report with the row's trusted flag. The
// IoT endpoint is shared by the whole process, so it is set before the IoT clients run and cleared
// after them. Callback answers land in probes and atomics that the test polls.
bool openssl(const QStringList& args, QString* error) {
    QProcess p;
    p.start("openssl", args);
    // waitForFinished is also false when the program could not be started. The exit code means
    // something only after a normal exit, so the exit status is tested first.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = "openssl " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// The first error a player reports, or (0, 0) while none.
class ErrorProbe : public ILVPlayerCallback {
public:
    void onError(const LVErrorInfo_t& e, long) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Code 0 doubles as "no error yet", so later errors cannot overwrite the first. Both
        // numbers change under one lock, so error() never returns a mixed pair.
        if (m_code == 0) {
            m_code = e.code;
            m_subCode = e.subCode;
        }
    }
    void onPlayerStateChange(int state, long) override {
        if (state == 2) playing = true;
    }
    QPair<int, int> error() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_code, m_subCode};
    }
    std::atomic<bool> playing{false};

private:
    std::mutex m_mutex;
    int m_code = 0;
    int m_subCode = 0;
};

// Either callback ends the wait; a success leaves code at 0.
class OaProbe : public IIotOaCallback {
public:
    void onSuccess(std::string) override { answered = true; }
    void onFailure(std::string, int c, std::string, std::string) override {
        // The code is stored before answered is set, so a test that sees answered also sees the
        // code that belongs to it.
        code = c;
        answered = true;
    }
    std::atomic<bool> answered{false};
    std::atomic<int> code{0};
};

}  // namespace

class TestTlsRefusals : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written by openssl() only when a command fails; the QVERIFY2 calls of the setup print it.
    QString m_error;
    IIotApiClient* m_client = nullptr;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A server certificate for subjectAltName, signed by the CA named caName, valid for days.
    bool makeServerCert(const QString& name, const QString& caName, const QString& altName, const QString& days) {
        QFile ext(path(name + ".ext"));
        if (!ext.open(QIODevice::WriteOnly)) return false;
        // The extensions go in a separate file because x509 -req does not take them over from the
        // signing request by default.
        ext.write("subjectAltName=" + altName.toUtf8() +
                  "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        return openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + altName.section(',', 0, 0).section(':', 1), "-keyout",
                        path(name + ".key"), "-out", path(name + ".csr")},
                       &m_error) &&
               openssl({"x509", "-req", "-in", path(name + ".csr"), "-CA", path(caName + ".pem"), "-CAkey",
                        path(caName + ".key"), "-CAcreateserial", "-days", days, "-extfile", path(name + ".ext"),
                        "-out", path(name + ".pem")},
                       &m_error);
    }
    // A self-signed certificate and its key in one step. makeServerCert finds both again through
    // the same base name, so the CAs must be made first.
    bool makeCa(const QString& name) {
        return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                        "-keyout", path(name + ".key"), "-out", path(name + ".pem")},
                       &m_error);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(makeCa("trusted") && makeCa("stranger"), qPrintable(m_error));
        // The local cloud's address and the object store's bucket hosts.
        const QString names = "IP:127.0.0.1,DNS:*.oss-china.localhost";
        QVERIFY2(makeServerCert("good", "trusted", names, "2"), qPrintable(m_error));
        QVERIFY2(makeServerCert("untrusted", "stranger", names, "2"), qPrintable(m_error));
        // Each bad certificate differs from the good one in a single property, here the name; CA
        // and validity stay the same. A refusal therefore points to that one check.
        QVERIFY2(makeServerCert("otherhost", "trusted", "DNS:other.example", "2"), qPrintable(m_error));
        // Valid until yesterday.
        QVERIFY2(makeServerCert("expired", "trusted", names, "-1"), qPrintable(m_error));
        m_client = createIotApiClient();
        QVERIFY(m_client);
    }
    void cleanupTestCase() {
        delete m_client;
        // A failed check returns from the test function at once and may skip its own endpoint
        // reset, so it is repeated here.
        iotSetEndpoint(IotEndpoint{});
    }

    // cert is the base name of the .pem and .key files; trusted is the outcome expected of the
    // clients.
    void everyHttpsRoad_data() {
        QTest::addColumn<QString>("cert");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("good certificate") << "good" << true;
        QTest::newRow("untrusted CA") << "untrusted" << false;
        QTest::newRow("other host name") << "otherhost" << false;
        QTest::newRow("expired") << "expired" << false;
    }
    void everyHttpsRoad() {
        QFETCH(QString, cert);
        QFETCH(bool, trusted);
        CloudSimProcess sim(CloudSimProcess::defaultWorld(), false);
        sim.useCertificates(path("trusted.pem"), path(cert + ".pem"), path(cert + ".key"));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Guards the meaning of the refusals: with some other CA file in the settings, the bad
        // rows could pass for the wrong reason.
        QCOMPARE(InstallSettings::instance().CaFile(), path("trusted.pem"));
        RequestManage::instance().Reset();

        // The REST transport (libcurl).
        const int check = RequestManage::instance().CheckAccount("13800000001");
        // Only kNoReply counts as a refused peer. With the good certificate any other result
        // passes, whatever the cloud says about the account.
        QCOMPARE(check == RequestManage::kNoReply, !trusted);

        // The network handler (Qt).
        NetworkHandler handler;
        int calls = 0;
        bool ok = false;
        handler.startRequest(NetworkHandler::Get, QUrl(sim.baseUrl() + API_STORAGE_STATUS + "?iotid=x"), "t",
                             QByteArray(), 5000, [&](QByteArray, bool success) {
                                 ++calls;
                                 ok = success;
                             });
        // The waiting macro runs the event loop, which the Qt handler needs to deliver its reply.
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 8000);
        QCOMPARE(ok, trusted);

        // The IoT stand-in's HTTPS: the API client and the open account.
        IotEndpoint where;
        where.deviceCloudUrl = sim.baseUrl().toStdString();
        where.caFile = path("trusted.pem").toStdString();
        // m_client was created once in the setup, so the address of this row's simulator has to be
        // set here before it sends.
        iotSetEndpoint(where);
        std::atomic<int> answer{0};  // 1 response, 2 failure
        std::atomic<int> failureCode{0};
        IotRequest request;
        request.path = "/thing/status/get";
        request.apiVersion = "1.0.4";
        request.params = "{\"iotId\":\"iot-cam-0001\"}";
        m_client->send(
            request,
            [&](const IotRequest*, const IotException* e) {
                // Stored before answer, which is what the test waits for. A null exception gives 0
                // and so fails the check for -1 below.
                failureCode = e ? e->code : 0;
                answer = 2;
            },
            [&](const IotRequest*, const IotResponse*) { answer = 1; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.load() != 0, 15000);
        if (trusted) {
            QCOMPARE(answer.load(), 1);
        } else {
            QCOMPARE(answer.load(), 2);
            QCOMPARE(failureCode.load(), -1);
        }
        OaProbe oa;
        getSharedIotOpenAccount()->loginWithAuthCode("no-such-code", &oa);
        QTRY_VERIFY_WITH_TIMEOUT(oa.answered.load(), 15000);
        // The code is made up, so even a good peer may refuse the login; only -1 stands for a peer
        // that was not accepted.
        QCOMPARE(oa.code.load() == -1, !trusted);

        // The media stand-in's device facts: a refused peer is the unreachable cloud (6, 1005).
        lvsim::reset();
        lvsim::setCloudLookup(true);
        ILVLivePlayer* player = createLVLivePlayer();
        ErrorProbe probe;
        player->SetPlayerCallback(&probe, 1);
        player->SetDataSource("iot-cam-0001", 1);
        QCOMPARE(player->StartPlay(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe.error().first != 0 || probe.playing.load(), 15000);
        // The good row need not reach playback here: any outcome except the pair (6, 1005) shows
        // that the cloud was reached.
        const bool unreachable = probe.error() == qMakePair(6, 1005);
        QCOMPARE(unreachable, !trusted);
        // The player was given a pointer to probe, so it is destroyed while probe still exists.
        destroyLVLivePlayer(&player);
        iotSetEndpoint(IotEndpoint{});

        // The object-storage road: the uploader's client over libcurl, set up as the uploader sets it up.
        // A refused peer is a transport failure (no HTTP status); past a sound handshake the store itself
        // answers, here refusing the made-up credentials.
        QFile log(m_dir.filePath("upload.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("upload\n");
        log.close();
        // The bucket in front of the endpoint adds one label to the host name, which the wildcard
        // *.oss-china.localhost covers.
        const QString bucket = "norvik-china", endpoint = "oss-china.localhost", region = "cn-hangzhou";
        const bool stored = OssUploader::instance().uploadLogFiles({log.fileName()}, "STS.made-up", "made-up-secret",
                                                                   "made-up-token", bucket, endpoint, region,
                                                                   "pc_log/10000001/tls");
        // False in each row, because the credentials are made up. This call cannot tell a refused
        // peer from a refusing store, so the same upload is repeated below with a client whose
        // error can be read.
        QVERIFY(!stored);
        struct Fixed : oss::CredentialsProvider {
            oss::Credentials getCredentials() override { return {"STS.made-up", "made-up-secret", "made-up-token"}; }
        };
        oss::ClientConfiguration conf;
        conf.caFile = InstallSettings::instance().CaFile().toStdString();
        conf.connectTo = InstallSettings::instance().OssConnectTo().toStdString();
        oss::OssClient client(endpoint.toStdString(), std::make_shared<Fixed>(), conf);
        client.SetRegion(region.toStdString());
        const oss::PutObjectOutcome outcome =
            client.PutObject(bucket.toStdString(), "pc_log/10000001/tls/upload.log", log.fileName().toStdString());
        QVERIFY(!outcome.isSuccess());
        QVERIFY2((outcome.error().Status() == 0) == !trusted, outcome.error().Message().c_str());

        // The image loader refuses the bad peers (no picture).
        if (!trusted) {
            int pictures = 0;
            bool empty = false;
            // The certificate name is part of the URL, so no row can be served a picture cached
            // for another.
            NetworkImageCache::instance().load(sim.baseUrl() + "/media/pictures/tls-" + cert + ".png",
                                               [&](const QPixmap& p) {
                                                   ++pictures;
                                                   empty = p.isNull();
                                               });
            QTRY_COMPARE_WITH_TIMEOUT(pictures, 1, 15000);
            // A failed load still calls back, with a null pixmap.
            QVERIFY(empty);
        }
    }
};

KVS_TEST_MAIN(TestTlsRefusals)
#include "tst_tls_refusals.moc"
