// The signed-in account against the local cloud: uploads to the object store and what it refuses, the
// sign-in profile that remembers the sign-in and sends new logs and crash reports once, the photo change
// and download, the upgrade check, the token check's throttle and every result code's one signal.
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QtConcurrent>
#include <ossclient.h>

#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/OSS.h"
#include "Common/RequestManage.h"
#include "Common/UploadDumpLog.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {
// The account that init signs in before each test. The uid is part of every folder the account may
// write to, and the first label of the bucket host is the bucket name, which storeRequest cuts out
// for the path it signs.
const QString kPhone = "13800000001";
const QString kPassword = "Demo@1234";
const QString kUid = "10000001";
const QString kBucketHost = "norvik-china.oss-china.localhost";
// A log folder of the signed-in account, the only kind of place besides its photos that its
// credentials reach.
const QString kLogs = "pc_log/" + kUid + "/20240305/log";

// Creates missing folders on the way and replaces an earlier file of the same name. A file that
// cannot be opened or is written short gives false, so callers can put the call straight into
// QVERIFY.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The signals of the account side, by name.
const QStringList kAccountSignals{"sig_GetUserInfoSuccess", "sig_GetAccountInfoResp", "sig_ForceLogout",
                                  "sig_TokenFailLogout",    "sig_VersionUpgradeInfo", "sig_NoVersionUpgrade",
                                  "sig_RefreshUserInfo",    "sig_DownloadAvatar"};
}  // namespace

// Tests the account code against one simulated cloud process that is started once and reset before
// each test. The client side lives partly in singletons (the request manager, the uploader, the
// saved user settings), so init resets the request manager, empties the data folder and signs in
// again. Tests then drive a BL_Login or the uploader and look at the result from both ends:
// signals and files here, recorded requests and stored objects in the cloud.
class TestAccount : public QObject {
    Q_OBJECT
    CloudSimProcess m_sim;
    // One folder for the whole run: files written by one test are still there in the next, so a
    // test that needs a file to be absent has to remove it first.
    QTemporaryDir m_files;
    RequestManage& rm() { return RequestManage::instance(); }

    struct Credentials {
        QString id, secret, token, bucket, endpoint, region;
    };
    // The token request has to succeed before the two getters are asked for its parts. When it
    // fails the struct comes back with empty strings, which is why tests check that the id is not
    // empty.
    Credentials fetchCredentials() {
        Credentials c;
        if (rm().GetOSSToken_External() != 0) return c;
        rm().GetOSSRegion(c.bucket, c.endpoint, c.region);
        rm().GetOSSCredentials(c.id, c.secret, c.token);
        return c;
    }

    // One upload with the storage client itself, to read its outcome.
    oss::PutObjectOutcome putDirectly(const Credentials& cr, const std::string& key, const QString& file,
                                      long requestTimeoutMs) {
        // Hands out exactly the credentials the test passed in, altered or expired ones included,
        // so the client cannot replace them with good ones before it signs.
        struct Fixed : oss::CredentialsProvider {
            oss::Credentials c;
            oss::Credentials getCredentials() override { return c; }
        };
        // The client has to accept the certificate of the local cloud and to connect there
        // although the endpoint names another host. The time limit is a parameter so that a stall
        // can be tested in one second.
        oss::ClientConfiguration conf;
        conf.caFile = m_sim.caFile().toStdString();
        conf.connectTo = InstallSettings::instance().OssConnectTo().toStdString();
        conf.requestTimeoutMs = requestTimeoutMs;
        auto provider = std::make_shared<Fixed>();
        provider->c = oss::Credentials(cr.id.toStdString(), cr.secret.toStdString(), cr.token.toStdString());
        oss::OssClient client(cr.endpoint.toStdString(), provider, conf);
        client.SetRegion(cr.region.toStdString());
        return client.PutObject(cr.bucket.toStdString(), key, file.toStdString());
    }

    // A request to the store, signed as the storage client signs but over canonicalPath when one is given
    // (a client could take it from its raw address); without cr an anonymous one.
    CloudSimHttpResult storeRequest(const QString& method, const QString& host, const QString& target,
                                    const Credentials* cr, const QString& canonicalPath = QString(),
                                    const QByteArray& body = QByteArray()) {
        // QMap iterates in key order, and the signature needs its headers sorted by name:
        // content-type, host, x-oss-content-sha256, x-oss-date, x-oss-security-token. The
        // Content-Type line is sent with each request but is signed only for a PUT.
        QMap<QString, QString> headers{{"host", host}};
        if (method == "PUT") headers.insert("content-type", "text/plain");
        QStringList lines{"Host: " + host, "Content-Type: text/plain"};
        if (cr) {
            // Day and date come from one reading of the clock, so the scope and the x-oss-date
            // header cannot fall on different days around midnight. Example: 20240305 and
            // 20240305T101010Z.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QString day = now.toString("yyyyMMdd");
            const QString date = day + "T" + now.toString("HHmmss") + "Z";
            const QString region = "cn-hangzhou";
            headers.insert("x-oss-date", date);
            headers.insert("x-oss-content-sha256", "UNSIGNED-PAYLOAD");
            headers.insert("x-oss-security-token", cr->token);
            // The target is decoded and then encoded again, so different spellings of one key give
            // one signed path. "/a%7eb%20c.log" decodes to "/a~b c.log" and is signed as
            // "/a~b%20c.log"; a plain "+" becomes "%2B". Slashes stay as they are, and the bucket
            // is put in front because the address carries it only in the host name.
            const QString path =
                !canonicalPath.isEmpty()
                    ? canonicalPath
                    : "/" + host.section('.', 0, 0) +
                          QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromPercentEncoding(target.toUtf8()), "/"));
            // Method, path and query each take a line here; the query is empty, so its line is
            // blank. Leaving that line out would change the hash and with it the signature.
            QByteArray canonical = method.toUtf8() + "\n" + path.toUtf8() + "\n\n";
            for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
                canonical += it.key().toUtf8() + ":" + it.value().toUtf8() + "\n";
            const QString names = QStringList(headers.keys()).join(';');
            canonical += "\n" + names.toUtf8() + "\nUNSIGNED-PAYLOAD";
            const QString scope = day + "/" + region + "/oss/oss4_request";
            const QByteArray toSign = "OSS4-HMAC-SHA256\n" + date.toUtf8() + "\n" + scope.toUtf8() + "\n" +
                                      QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
            // Qt's hash function takes the message first and the key second; the lambda turns this
            // round so that the chain below reads from the key outwards.
            auto mac = [](const QByteArray& key, const QByteArray& text) {
                return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256);
            };
            // The signing key is derived in four steps from the secret, over the day, the region,
            // the service and the request type. It therefore fits only the scope built above, and
            // a change to one of these parts must be made in both places.
            const QByteArray key =
                mac(mac(mac(mac("OSS4" + cr->secret.toUtf8(), day.toUtf8()), region.toUtf8()), "oss"), "oss4_request");
            // The store can only rebuild the signature from values it receives, so the signed
            // x-oss headers are sent with the very strings that were hashed.
            for (const char* name : {"x-oss-date", "x-oss-content-sha256", "x-oss-security-token"})
                lines << QString::fromLatin1(name) + ": " + headers.value(name);
            lines << "Authorization: OSS4-HMAC-SHA256 Credential=" + cr->id + "/" + scope + ",SignedHeaders=" + names +
                         ",Signature=" + QString::fromLatin1(mac(key, toSign).toHex());
        }
        return m_sim.request(method, target, lines, body);
    }

    // Writes a file of that name and uploads it to the account's log folder with fresh credentials.
    bool uploadLog(const QString& name, const QByteArray& bytes) {
        // The file's own name becomes the last part of the object key: "kept.log" is stored as
        // kLogs + "/kept.log". The result is false when the file cannot be written as well as when
        // the upload fails.
        const QString file = m_files.filePath(name);
        if (!writeFile(file, bytes)) return false;
        const Credentials cr = fetchCredentials();
        return OssUploader::instance().uploadLogFiles({file}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                      cr.region, kLogs);
    }

    // Filters the recorded requests by method alone, so refused uploads and those still waiting
    // for an answer are included. That is what lets tests count attempts instead of successes.
    QList<CloudSimRequest> uploads() {
        QList<CloudSimRequest> puts;
        for (const CloudSimRequest& r : m_sim.requests())
            if (r.method == "PUT") puts << r;
        return puts;
    }

    // Finds the signals by name through the meta object, starting at BL_Login's own methods and
    // leaving out inherited ones. The "2" is the prefix that Qt's SIGNAL macro puts before a
    // signature. The spies are allocated on the heap because they cannot be copied into a map; the
    // caller deletes them, and they may be read after the login object is gone.
    static QMap<QString, QSignalSpy*> spiesOf(BL_Login& login) {
        QMap<QString, QSignalSpy*> spies;
        const QMetaObject* mo = login.metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QString name = QString::fromLatin1(mo->method(i).name());
            if (kAccountSignals.contains(name))
                spies.insert(name, new QSignalSpy(&login, QByteArray("2" + mo->method(i).methodSignature())));
        }
        return spies;
    }

    static QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

    // Runs the upload now, as the end of its 20 s wait would, and waits for the run to end.
    static void runUpload(BL_Login& login) {
        // Needs a GetLoginAccountInfo call before it: the delay timer starts only once the profile
        // has been answered, hence the wait. The spy is created before the timer is fired by hand,
        // so even a run that ends at once is noticed.
        UploadDumpLog* up = login.uploader();
        QTRY_VERIFY(up->delayTimer()->isActive());
        QCOMPARE(up->delayTimer()->interval(), 20000);
        QSignalSpy finished(up, &UploadDumpLog::sig_RunFinished);
        QVERIFY(TestSupport::FireTimer(up->delayTimer()));
        QVERIFY(finished.wait(30000));
    }

    // Reads one list of names from the upload record, for example "a.log" from
    // {"logRecord":[{"logName":"a.log"}]}. A missing file, broken JSON or an absent key all give
    // an empty list.
    static QStringList recorded(const char* arrayKey, const char* nameKey) {
        QFile f(UploadDumpLog::RecordFilePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList names;
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(arrayKey).toArray())
            names << v.toObject().value(nameKey).toString();
        return names;
    }

private slots:
    void initTestCase() {
        // The type is registered by name so that signals carrying it can cross threads in queued
        // connections and be recorded by a spy.
        qRegisterMetaType<AccountInfo_t>("AccountInfo_t");
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
    }
    // Runs before each data row too. The cloud is reset and the settings are pointed at it before
    // the first request; the old session and the data folder go before the sign-in, so nothing
    // saved by an earlier test is found. The token check is cleared through a static function
    // because what it remembers is not tied to one login object.
    void init() {
        QVERIFY(m_sim.reset());
        QVERIFY(m_sim.applySettings());
        rm().Reset();
        QDir(DataFolder()).removeRecursively();
        QCOMPARE(rm().PwdLogin("86", "cn", "CN", kPhone.toStdString(), kPassword.toStdString()), 0);
        BL_Login::ClearRecentTokenCheck();
    }
    // Requests and uploads run on the global thread pool. Waiting here keeps a late task of one
    // test from reaching the cloud after the next test has reset it.
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    // ---- the object store ----

    void listWithMissingFile() {
        // The missing file stands in the middle of the list, so the test shows that the uploader
        // carries on after it: a and c are stored and listed, yet the result as a whole is false.
        // The prefix is passed with a slash at both ends, and the keys must come out without
        // doubled or leading slashes.
        const QString a = m_files.filePath("a.log"), b = m_files.filePath("b.log"), c = m_files.filePath("c.log");
        QVERIFY(writeFile(a, "first file\n"));
        QFile::remove(b);
        QVERIFY(writeFile(c, QByteArray(300000, 'c')));
        const Credentials cr = fetchCredentials();
        QVERIFY(!cr.id.isEmpty());
        QCOMPARE(cr.bucket, QString("norvik-china"));
        ErrorCapture errors;
        QStringList stored;
        QVERIFY(!OssUploader::instance().uploadLogFiles({a, b, c}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                        cr.region, "/" + kLogs + "/", &stored));
        QCOMPARE(stored, (QStringList{a, c}));
        QCOMPARE(errors.lines().filter("uploadLogFiles file not found, path=").size(), 1);
        QCOMPARE(m_sim.objectKeys(), (QStringList{kLogs + "/a.log", kLogs + "/c.log"}));
        // Index 1 is c.log, as in the key list above. Its digest shows that all 300000 bytes
        // arrived unchanged, and its uid that the store assigned it to the account whose
        // credentials signed it.
        const QJsonObject big = m_sim.objects().at(1).toObject();
        QCOMPARE(big.value("sha256").toString(), sha256(QByteArray(300000, 'c')));
        QCOMPARE(big.value("uid").toString(), kUid);
        // Served back to a signed read of the account, never to an anonymous one.
        const CloudSimHttpResult got = storeRequest("GET", kBucketHost, "/" + kLogs + "/a.log", &cr);
        QCOMPARE(got.status, 200L);
        QCOMPARE(got.body, QByteArray("first file\n"));
        QCOMPARE(m_sim.getObject(kBucketHost, kLogs + "/a.log").status, 403L);
    }

    // Names the store encodes: the client's key in its path and in its signature agree with the store's.
    void keyWithCharactersToEncode() {
        QVERIFY(uploadLog("a b+c~(1).log", "encoded\n"));
        // The key is listed decoded, with its space and its plus sign intact. A plus taken for an
        // encoded space on either side would show up here as a different name.
        QCOMPARE(m_sim.objectKeys(), QStringList{kLogs + "/a b+c~(1).log"});
        QCOMPARE(uploads().at(0).status, 200);
    }

    // The fault column names the part of the credentials or the target that gets spoiled. Rows
    // with an empty fault use good credentials and are refused for their folder alone.
    void refused_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("wrong secret") << "secret" << kLogs << "SignatureDoesNotMatch";
        QTest::newRow("wrong token") << "token" << kLogs << "InvalidSecurityToken";
        QTest::newRow("key never issued") << "id" << kLogs << "InvalidAccessKeyId";
        QTest::newRow("expired credentials") << "expired" << kLogs << "SecurityTokenExpired";
        QTest::newRow("wrong region") << "region" << kLogs << "AccessDenied";
        QTest::newRow("bucket under another region's endpoint") << "endpoint" << kLogs << "AccessDenied";
        QTest::newRow("another account's log folder") << "" << "pc_log/10000002/20240305/log" << "AccessDenied";
        QTest::newRow("another account's photos") << "" << "avatar/10000002" << "AccessDenied";
        QTest::newRow("outside the account's folders") << "" << "p" << "AccessDenied";
        QTest::newRow("the log folder itself") << "" << "pc_log" << "AccessDenied";
    }
    void refused() {
        QFETCH(QString, fault);
        QFETCH(QString, prefix);
        QFETCH(QString, errorCode);
        const QString file = m_files.filePath("r.log");
        QVERIFY(writeFile(file, "refused\n"));
        Credentials cr = fetchCredentials();
        if (fault == "secret") cr.secret += "x";
        // Changes the first character and keeps the length: a token starting with "0" now starts
        // with "1", and one starting with anything else now starts with "0". The result is certain
        // to differ from the issued token.
        if (fault == "token") cr.token = (cr.token.startsWith('0') ? "1" : "0") + cr.token.mid(1);
        if (fault == "id") cr.id += "9";
        // The credentials in hand stay as they were; they are made to expire on the cloud's side
        // after they were fetched.
        if (fault == "expired") QVERIFY(m_sim.expireStorageCredentials());
        if (fault == "region") cr.region = "eu-central-1";
        if (fault == "endpoint") cr.endpoint = "oss-europe.localhost";
        QVERIFY(!OssUploader::instance().uploadLogFiles({file}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                        cr.region, prefix));
        QVERIFY(m_sim.objects().isEmpty());
        const QList<CloudSimRequest> puts = uploads();
        // Exactly one request shows that a refusal is not retried, and its path that the upload
        // did go to the folder under test.
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.at(0).path, "/" + prefix + "/r.log");
        QCOMPARE(puts.at(0).status, 403);
        // The error text the store gave reaches the uploader's outcome.
        const oss::PutObjectOutcome outcome = putDirectly(cr, (prefix + "/r.log").toStdString(), file, 10000);
        QVERIFY(!outcome.isSuccess());
        QCOMPARE(QString::fromStdString(outcome.error().Code()), errorCode);
        QCOMPARE(outcome.error().Status(), 403);
    }

    // Each form a real store refuses, and the forms next to them that it takes.
    void storeRefuses_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("signer");  // "", "own", "other" (another account's), "bad" (wrong secret)
        QTest::addColumn<QString>("canonical");  // the path signed; empty: the store's encoding
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        const QString log = "/" + kLogs + "/read.log", photo = "/avatar/" + kUid + "/p.png";
        QTest::newRow("anonymous read of a log") << "GET" << kBucketHost << log << "" << "" << 403 << "AccessDenied";
        QTest::newRow("read of a log signed by its account") << "GET" << kBucketHost << log << "own" << "" << 200 << "";
        QTest::newRow("read of a log signed by another account")
            << "GET" << kBucketHost << log << "other" << "" << 403 << "AccessDenied";
        QTest::newRow("anonymous read of a photo") << "GET" << kBucketHost << photo << "" << "" << 200 << "";
        QTest::newRow("read with a wrong signature, of a photo too")
            << "GET" << kBucketHost << photo << "bad" << "" << 403 << "SignatureDoesNotMatch";
        QTest::newRow("photo under another region's endpoint")
            << "GET" << "norvik-china.oss-europe.localhost" << photo << "" << "" << 403 << "AccessDenied";
        QTest::newRow("unknown bucket") << "GET" << "nobody.oss-china.localhost" << photo << "" << "" << 404
                                        << "NoSuchBucket";
        // The store signs the decoded and re-encoded key, where "%7e" has become "~". A signature
        // over the raw "%7e" therefore does not match, even though the secret is right.
        QTest::newRow("upload signed over an escape as sent")
            << "PUT" << kBucketHost << "/" + kLogs + "/a%7eb.log" << "own"
            << "/norvik-china/" + kLogs + "/a%7eb.log" << 403 << "SignatureDoesNotMatch";
        // The same mismatch for a plus sign: the client signs "+", while the store's encoding of
        // that key has "%2B".
        QTest::newRow("upload signed over a plus as sent")
            << "PUT" << kBucketHost << "/" + kLogs + "/a+b.log" << "own" << "/norvik-china/" + kLogs + "/a+b.log"
            << 403 << "SignatureDoesNotMatch";
        QTest::newRow("upload of an escaped key signed in the store's encoding")
            << "PUT" << kBucketHost << "/" + kLogs + "/a%7eb%20c.log" << "own" << "" << 200 << "";
        QTest::newRow("upload to another account's folder")
            << "PUT" << kBucketHost << "/pc_log/10000002/x.log" << "own" << "" << 403 << "AccessDenied";
        QTest::newRow("anonymous upload") << "PUT" << kBucketHost << "/" + kLogs + "/anon.log" << "" << "" << 403
                                          << "AccessDenied";
    }
    void storeRefuses() {
        QFETCH(QString, method);
        QFETCH(QString, host);
        QFETCH(QString, target);
        QFETCH(QString, signer);
        QFETCH(QString, canonical);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // Every row begins with the same two objects, a log and a photo, so reads have something
        // to find and the count to compare with is 2.
        QVERIFY(uploadLog("read.log", "stored\n"));
        Credentials own = fetchCredentials();
        QCOMPARE(storeRequest("PUT", kBucketHost, "/avatar/" + kUid + "/p.png", &own, QString(), "png").status, 200L);
        const int stored = m_sim.objects().size();
        QCOMPARE(stored, 2);
        Credentials other;
        if (signer == "other") {
            // This sign-in replaces the session in the shared request manager, so the first
            // account's credentials must have been fetched before it. They are held as copies in
            // own and stay usable.
            QCOMPARE(rm().PwdLogin("44", "eu", "GB", "demo@example.com", "Demo@1234"), 0);
            other = fetchCredentials();
            QVERIFY(!other.id.isEmpty());
        }
        if (signer == "bad") own.secret += "x";
        // A null pointer makes the request anonymous. The "bad" signer also ends up with own,
        // whose secret was spoiled on the line before, so its id and token are still known to the
        // store.
        const Credentials* cr = signer.isEmpty() ? nullptr : signer == "other" ? &other : &own;
        const CloudSimHttpResult r = storeRequest(method, host, target, cr, canonical, "body");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.status, long(status));
        if (!errorCode.isEmpty()) QVERIFY2(r.body.contains("<Code>" + errorCode.toUtf8() + "</Code>"), r.body.constData());
        // A refused upload stores nothing; a taken one stores the key decoded.
        if (method == "PUT")
            QCOMPARE(m_sim.objects().size(), stored + (status == 200 ? 1 : 0));
        if (method == "PUT" && status == 200) QVERIFY(m_sim.objectKeys().contains(kLogs + "/a~b c.log"));
        if (method == "GET" && status == 200) QVERIFY(r.body == "stored\n" || r.body == "png");
    }

    // Stored objects outlive a restart of the local cloud; a fresh start forgets them.
    void objectsSurviveARestart() {
        QVERIFY(uploadLog("kept.log", "kept\n"));
        // The list is kept as a whole and compared after the restart, so the stored details of the
        // object have to survive along with its key.
        const QJsonArray before = m_sim.objects();
        QCOMPARE(before.size(), 1);
        QVERIFY2(m_sim.restart(), qPrintable(m_sim.error()));
        QCOMPARE(m_sim.objects(), before);
        // The credentials went with the old process; those of a new sign-in read the object.
        rm().Reset();
        QCOMPARE(rm().PwdLogin("86", "cn", "CN", kPhone.toStdString(), kPassword.toStdString()), 0);
        const Credentials fresh = fetchCredentials();
        const CloudSimHttpResult got = storeRequest("GET", kBucketHost, "/" + kLogs + "/kept.log", &fresh);
        QCOMPARE(got.status, 200L);
        QCOMPARE(got.body, QByteArray("kept\n"));
        QVERIFY2(m_sim.restart(true), qPrintable(m_sim.error()));
        QVERIFY(m_sim.objects().isEmpty());
    }

    // Covers two ways an upload can fail without a refusal: the store answers with a server error,
    // and the store does not answer in time. Both faults are scripted for one upload only, so what
    // follows meets a normal store again.
    void storeFailureAndStall() {
        const QString file = m_files.filePath("s.log");
        QVERIFY(writeFile(file, "stall\n"));
        const Credentials cr = fetchCredentials();
        QVERIFY(m_sim.failUploads(1, 500));
        QVERIFY(!OssUploader::instance().uploadLogFiles({file}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                        cr.region, kLogs));
        QVERIFY(m_sim.objects().isEmpty());
        // No retry: one request for the one failure; the next upload goes through.
        QCOMPARE(uploads().size(), 1);
        QVERIFY(OssUploader::instance().uploadLogFiles({file}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                       cr.region, kLogs));
        QCOMPARE(m_sim.objectKeys(), QStringList{kLogs + "/s.log"});

        // A store that stops answering: the stall limit ends the upload as a failure.
        QVERIFY(m_sim.stallUploads(1, 4000));
        // The store holds its answer for 4000 ms while the client waits 1000 ms, so the client
        // gives up first. No HTTP answer has arrived by then, which is why the status is 0 and the
        // error code comes from the client.
        const oss::PutObjectOutcome outcome = putDirectly(cr, (kLogs + "/t.log").toStdString(), file, 1000);
        QVERIFY(!outcome.isSuccess());
        QCOMPARE(QString::fromStdString(outcome.error().Code()), QString("RequestTimeout"));
        QCOMPARE(outcome.error().Status(), 0);
    }

    // Runs one upload that succeeds and one signed with a wrong secret, so both the success lines
    // and the failure lines are searched for credentials.
    void noSecretsInLog() {
        const QString file = m_files.filePath("n.log");
        QVERIFY(writeFile(file, "quiet\n"));
        const Credentials cr = fetchCredentials();
        // Info lines are normally held back at this level; they are let through for the two
        // uploads and held back again afterwards, so later tests log as before.
        FLAGS_minloglevel = 0;
        LogCapture info(google::GLOG_INFO);
        ErrorCapture errors;
        QVERIFY(OssUploader::instance().uploadLogFiles({file}, cr.id, cr.secret, cr.token, cr.bucket, cr.endpoint,
                                                       cr.region, kLogs));
        QString wrong;
        OssUploader::instance().UploadUserPhoto(wrong, file, cr.id, cr.secret + "x", cr.token, cr.bucket, cr.endpoint,
                                                cr.region, kUid);
        FLAGS_minloglevel = 1;
        const QString all = (info.lines() + errors.lines()).join('\n');
        // Proves that the capture caught the upload at all. Without it the checks below would also
        // pass on an empty log.
        QVERIFY(all.contains("uploadLogFiles success=1"));
        QVERIFY(!all.contains(cr.secret));
        QVERIFY(!all.contains(cr.token));
        QVERIFY(!all.contains(cr.id));
        QVERIFY(!all.contains("Signature="));
    }

    // ---- the sign-in profile, the remembered sign-in and the log upload ----

    void signInProfileRemembers() {
        BL_Login login;
        QSignalSpy shown(&login, &BL_Login::sig_ShowHeadPortrait);
        ErrorCapture errors;
        // The data folder was emptied in init, so nothing is remembered yet and the index is -1.
        // This makes the values read further down the work of this sign-in.
        QCOMPARE(EncrptyUserConfig::instance().LoadUserConfig().index, -1);
        login.GetLoginAccountInfo();
        // The upload delay starts as a result of the profile answer, so the running timer is used
        // as the sign that the answer has been handled. The saved sign-in is read only after that.
        QTRY_VERIFY_WITH_TIMEOUT(login.uploader()->delayTimer()->isActive(), 15000);
        QCOMPARE(AccountInfoModel::instance().GetAccountInfo().uid, kUid);
        const LoggedInfo_t saved = EncrptyUserConfig::instance().LoadUserConfig();
        // The saved fields match what init passed to PwdLogin: country code 86, region "cn", the
        // phone number as key and the password as value.
        QCOMPARE(saved.index, 86);
        QCOMPARE(saved.region, QString("cn"));
        QCOMPARE(saved.key, kPhone);
        QCOMPARE(saved.value, kPassword);
        QCOMPARE(saved.head, DataFolder() + "/avatar.jpg");
        QVERIFY(login.IsSameAccount());
        // The world's account has no photo: no download is tried (so none fails), nothing is cached.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 15000);
        QCOMPARE(shown.at(0).at(0).toString(), QString());
        QVERIFY(!QFile::exists(DataFolder() + "/avatar.jpg"));
        QCOMPARE(errors.lines().filter("onImageDownloaded").size(), 0);
    }

    // Only an https photo address is fetched: none, or one of another scheme, is no photo.
    void photoAddressNotFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << "";
        QTest::newRow("plain http") << "http://" + kBucketHost + "/avatar/" + kUid + "/1.jpg";
    }
    void photoAddressNotFetched() {
        QFETCH(QString, address);
        const QString cached = DataFolder() + "/avatar.jpg";
        // An old picture is put in the cache first, so the test can see it being removed.
        // Otherwise a missing file would prove nothing.
        QVERIFY(writeFile(cached, "an earlier photo"));
        BL_Login login;
        QSignalSpy shown(&login, &BL_Login::sig_ShowHeadPortrait);
        ErrorCapture errors;
        // The test emits the login object's own signal, as if a profile with this address had
        // arrived. The address has to lead to one empty portrait path and no logged error, since
        // having no photo is a normal case.
        emit login.sig_DownloadAvatar(address);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QString());
        QVERIFY(!QFile::exists(cached));
        QCOMPARE(errors.lines(), QStringList());
    }

    // Of four log files only one qualifies: its name has INFO in capitals and ends in ".log". The
    // WARNING file, the ".txt" file and the lower-case one stay behind. The number of uploads goes
    // from 2 (one log, one crash report) to 2 after a run with nothing new, and to 3 after a new
    // crash report.
    void logsAndDumpsOnce() {
        const QString logs = DataFolder() + "/log/", dumps = DataFolder() + "/dumps/";
        QVERIFY(writeFile(logs + "KVS.host.INFO.20240305-101010.1.log", "info lines\n"));
        QVERIFY(writeFile(logs + "KVS.host.WARNING.20240305-101010.1.log", "warnings\n"));
        QVERIFY(writeFile(logs + "KVS.host.INFO.20240305-101010.1.txt", "text\n"));
        QVERIFY(writeFile(logs + "KVS.host.info.20240305-101010.2.log", "lower case\n"));
        QVERIFY(writeFile(dumps + "crash-1.dmp", "signal 11\n"));
        BL_Login login;
        login.GetLoginAccountInfo();
        runUpload(login);
        const QString base = "pc_log/" + kUid + "/" + today();
        QCOMPARE(m_sim.objectKeys(),
                 (QStringList{base + "/dumps/crash-1.dmp", base + "/log/KVS.host.INFO.20240305-101010.1.log"}));
        QCOMPARE(recorded("logRecord", "logName"), QStringList{"KVS.host.INFO.20240305-101010.1.log"});
        QCOMPARE(recorded("dumpRecord", "dumpName"), QStringList{"crash-1.dmp"});
        QCOMPARE(uploads().size(), 2);

        // Signed in again: nothing new, nothing sent (not even credentials asked for).
        const int stsCalls = m_sim.requests(API_STS_TOKEN).size();
        login.GetLoginAccountInfo();
        runUpload(login);
        QCOMPARE(uploads().size(), 2);
        QCOMPARE(m_sim.requests(API_STS_TOKEN).size(), stsCalls);

        // A new crash report goes without a new log file.
        QVERIFY(writeFile(dumps + "crash-2.dmp", "signal 6\n"));
        login.GetLoginAccountInfo();
        runUpload(login);
        QCOMPARE(uploads().size(), 3);
        QVERIFY(m_sim.objectKeys().contains(base + "/dumps/crash-2.dmp"));
        QCOMPARE(recorded("dumpRecord", "dumpName").size(), 2);
    }

    // The first run is held up by a slow store while a second one is requested and its timer
    // fired. The second has to wait, send only the file that was added meanwhile, and leave both
    // files in the record.
    void runsNeverOverlap() {
        QVERIFY(writeFile(DataFolder() + "/log/first.INFO.1.log", "1\n"));
        BL_Login login;
        UploadDumpLog* up = login.uploader();
        login.GetLoginAccountInfo();
        QTRY_VERIFY_WITH_TIMEOUT(up->delayTimer()->isActive(), 15000);
        QVERIFY(m_sim.stallUploads(1, 1500));
        QSignalSpy finished(up, &UploadDumpLog::sig_RunFinished);
        QVERIFY(TestSupport::FireTimer(up->delayTimer()));
        QVERIFY(up->isRunning());
        // A second request while the first run's upload hangs: it waits for the first to end.
        QTRY_VERIFY_WITH_TIMEOUT(!uploads().isEmpty(), 10000);
        QVERIFY(writeFile(DataFolder() + "/log/second.INFO.2.log", "2\n"));
        up->StartUpload(kUid);
        QTRY_VERIFY(up->delayTimer()->isActive());
        QVERIFY(TestSupport::FireTimer(up->delayTimer()));
        QVERIFY(up->isRunning());
        QVERIFY(finished.wait(30000));
        // Two runs were requested but the signal came once, and both files are stored by then. So
        // it marks the point where no run is left waiting, not the end of each run.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_sim.objects().size(), 2);
        QCOMPARE(recorded("logRecord", "logName").size(), 2);
        // The second run asked for its credentials only after the first had stored its file.
        const QList<CloudSimRequest> sts = m_sim.requests(API_STS_TOKEN);
        const QList<CloudSimRequest> puts = uploads();
        QCOMPARE(sts.size(), 2);
        QCOMPARE(puts.size(), 2);
        // The first upload is held for 1500 ms, so a run that waits its turn asks for credentials
        // about that much later. The limit of 1000 leaves 500 ms for timing differences, while an
        // overlapping run would ask well before it.
        QVERIFY(sts.at(1).timeMs >= puts.at(0).timeMs + 1000);
    }

    void failedUploadOfferedAgain() {
        const QString logs = DataFolder() + "/log/";
        QVERIFY(writeFile(logs + "a.INFO.1.log", "a\n"));
        QVERIFY(writeFile(logs + "b.INFO.2.log", "b\n"));
        BL_Login login;
        login.GetLoginAccountInfo();
        // Scripted after the profile request and before the timer is fired, so the one failure
        // hits the first of the two uploads. The other file has to go through in the same run.
        QVERIFY(m_sim.failUploads(1, 503));
        runUpload(login);
        QCOMPARE(m_sim.objects().size(), 1);
        QCOMPARE(recorded("logRecord", "logName").size(), 1);
        // The test does not assume which file is sent first. The one that made it into the record
        // is the one that was stored, so the other is the one that must appear after the next run.
        const QString failed = recorded("logRecord", "logName").at(0) == "a.INFO.1.log" ? "b.INFO.2.log" : "a.INFO.1.log";
        login.GetLoginAccountInfo();
        runUpload(login);
        QCOMPARE(m_sim.objects().size(), 2);
        QVERIFY(m_sim.objectKeys().contains("pc_log/" + kUid + "/" + today() + "/log/" + failed));
        QCOMPARE(recorded("logRecord", "logName").size(), 2);
    }

    void credentialsRefused() {
        QVERIFY(writeFile(DataFolder() + "/log/c.INFO.1.log", "c\n"));
        // Only one refusal is scripted. The first run meets it and sends nothing; the second gets
        // real credentials.
        QVERIFY(m_sim.scriptReply(API_STS_TOKEN, 100400));
        BL_Login login;
        ErrorCapture errors;
        login.GetLoginAccountInfo();
        runUpload(login);
        QVERIFY(m_sim.objects().isEmpty());
        QCOMPARE(errors.lines().filter("uploadRecord GetOSSToken failed, ret=100400").size(), 1);
        // Not sent, so not recorded: the next run offers it again.
        QVERIFY(recorded("logRecord", "logName").isEmpty());
        login.GetLoginAccountInfo();
        runUpload(login);
        QCOMPARE(m_sim.objects().size(), 1);
    }

    void damagedRecordCountsAsEmpty() {
        QVERIFY(writeFile(DataFolder() + "/log/d.INFO.1.log", "d\n"));
        // The record is a bare array here instead of an object with a logRecord key. Although it
        // names the very file, it has to be read as empty: sending a log twice is accepted, losing
        // it is not.
        QVERIFY(writeFile(UploadDumpLog::RecordFilePath(), "[{\"logName\":\"d.INFO.1.log\"}]"));
        BL_Login login;
        login.GetLoginAccountInfo();
        runUpload(login);
        QCOMPARE(m_sim.objects().size(), 1);
    }

    void photoChange() {
        BL_Login login;
        login.GetLoginAccountInfo();
        // The profile has been handled before the photo is changed, so the account is known when
        // the upload builds its key.
        QTRY_VERIFY_WITH_TIMEOUT(login.uploader()->delayTimer()->isActive(), 15000);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        const QString chosen = m_files.filePath("me.PNG");
        QVERIFY(picture.save(chosen));
        QSignalSpy shown(&login, &BL_Login::sig_ShowHeadPortrait);
        login.slot_ChangeUserPhoto(chosen.toStdString());
        // The account has no photo at first, so an empty path from the profile may still arrive.
        // The wait therefore goes on until the latest path is not empty.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !shown.last().at(0).toString().isEmpty(), 20000);
        const QString cached = shown.last().at(0).toString();
        QCOMPARE(cached, DataFolder() + "/avatar.jpg");
        QCOMPARE(QImage(cached).size(), QSize(64, 48));
        const QStringList keys = m_sim.objectKeys();
        QCOMPARE(keys.size(), 1);
        // The chosen file is a PNG with a capital extension, yet the stored key ends in ".jpg" and
        // the object is typed image/jpeg, so the picture is converted before it is sent. Between
        // the folder and the extension stand exactly 14 digits.
        QVERIFY2(QRegularExpression("^avatar/10000001/[0-9]{14}\\.jpg$").match(keys.at(0)).hasMatch(),
                 qPrintable(keys.at(0)));
        QCOMPARE(m_sim.objects().at(0).toObject().value("content_type").toString(), QString("image/jpeg"));
        QCOMPARE(m_sim.account(kPhone).value("avatar").toString(), "https://" + kBucketHost + "/" + keys.at(0));
    }

    // The name has a picture extension but the content is plain text, so the change fails when the
    // picture is loaded. The pool is drained before the request lists are checked, so that an
    // upload or a profile edit started by mistake would have shown up.
    void photoThatDoesNotLoad() {
        BL_Login login;
        const QString chosen = m_files.filePath("broken.jpg");
        QVERIFY(writeFile(chosen, "not a picture"));
        ErrorCapture errors;
        login.slot_ChangeUserPhoto(chosen.toStdString());
        QTRY_VERIFY(!errors.lines().filter("slot_ChangeUserPhoto the picture could not be loaded").isEmpty());
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(uploads().isEmpty());
        QVERIFY(m_sim.requests(API_USER_EDIT).isEmpty());
    }

    // ---- objects gone before their replies ----

    // A profile, an upgrade check and a photo change wait for slow replies while their object is deleted:
    // the delete waits for none of them, and what comes back reaches nobody. The same calls made by a
    // living object afterwards bring their signals.
    void objectsDeletedDuringSlowReplies() {
        const QString picture = m_files.filePath("slow.png");
        QImage(16, 16, QImage::Format_RGB32).save(picture);
        auto avatarReads = [this] {
            int n = 0;
            for (const CloudSimRequest& r : m_sim.requests())
                if (r.method == "GET" && r.path.startsWith("/avatar/")) ++n;
            return n;
        };
        // Collects the requests of the three slow calls by path. A size of 3 means that each has
        // reached the cloud, as each call sends one.
        auto slowCalls = [this] {
            QList<CloudSimRequest> calls;
            for (const QString& path : {API_USER_INFO, API_UPGRADE, API_USER_EDIT}) calls << m_sim.requests(path);
            return calls;
        };
        // Profile and upgrade get a delayed error; the edit is only delayed, because the photo
        // change has to succeed in the second half. The request list is cleared last, so counting
        // starts from zero each time the script is set.
        auto scriptSlowReplies = [this] {
            return m_sim.scriptReply(API_USER_INFO, 100400, 1500) && m_sim.scriptReply(API_UPGRADE, 100400, 1500) &&
                   m_sim.scriptReply(API_USER_EDIT, CloudSimProcess::kNoCode, 1500) && m_sim.clearRequests();
        };
        ErrorCapture errors;
        QVERIFY(scriptSlowReplies());
        {
            auto* login = new BL_Login;
            QMap<QString, QSignalSpy*> spies = spiesOf(*login);
            login->GetLoginAccountInfo();
            login->slot_JudgeVersionUpgrade();
            login->slot_ChangeUserPhoto(picture.toStdString());
            QTRY_COMPARE_WITH_TIMEOUT(slowCalls().size(), 3, 15000);
            // Checked right before and right after the delete. Unanswered before shows that the
            // object goes while its calls are under way; unanswered after shows that the delete
            // returned without waiting out the 1500 ms.
            for (const CloudSimRequest& r : slowCalls()) QVERIFY2(!r.answered, qPrintable(r.path));
            delete login;
            for (const CloudSimRequest& r : slowCalls()) QVERIFY2(!r.answered, qPrintable(r.path));
            // The replies arrive and the tasks end.
            QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
            // Queued results would only be delivered by the event loop. Running it here gives a
            // stray signal the chance to reach the spies before they are checked.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            for (const CloudSimRequest& r : slowCalls()) QVERIFY2(r.answered, qPrintable(r.path));
            for (const QString& name : kAccountSignals) QVERIFY2(spies[name]->isEmpty(), qPrintable(name));
            qDeleteAll(spies);
        }
        QVERIFY(errors.lines().filter("GetAccountInfo error:").isEmpty());
        QVERIFY(errors.lines().filter("Can't connect server. JudgetVersionUpgrade.").isEmpty());

        QVERIFY(scriptSlowReplies());
        BL_Login login;
        QSignalSpy failed(&login, &BL_Login::sig_GetAccountInfoResp);
        QSignalSpy noUpgrade(&login, &BL_Login::sig_NoVersionUpgrade);
        QSignalSpy shown(&login, &BL_Login::sig_ShowHeadPortrait);
        login.GetLoginAccountInfo();
        login.slot_JudgeVersionUpgrade();
        login.slot_ChangeUserPhoto(picture.toStdString());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        QCOMPARE(failed.at(0).at(0).toInt(), 100400);
        QTRY_COMPARE_WITH_TIMEOUT(noUpgrade.count(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !shown.last().at(0).toString().isEmpty(), 20000);
        // Only the living object read its new photo back, and only it logged its answers.
        QCOMPARE(avatarReads(), 1);
        QCOMPARE(errors.lines().filter("GetAccountInfo error:100400").size(), 1);
        QCOMPARE(errors.lines().filter("Can't connect server. JudgetVersionUpgrade.").size(), 1);
    }

    // An upload run still waiting for the store when its object goes: the delete does not wait for it,
    // and the run ends on its own, recording what it sent.
    void uploadRunOutlivesItsObject() {
        QVERIFY(writeFile(DataFolder() + "/log/slow.INFO.1.log", "slow\n"));
        auto* login = new BL_Login;
        UploadDumpLog* up = login->uploader();
        login->GetLoginAccountInfo();
        QTRY_VERIFY_WITH_TIMEOUT(up->delayTimer()->isActive(), 15000);
        QVERIFY(m_sim.stallUploads(1, 1500));
        QVERIFY(TestSupport::FireTimer(up->delayTimer()));
        QVERIFY(up->isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 15000);
        QVERIFY(!uploads().at(0).answered);
        delete login;
        QVERIFY(!uploads().at(0).answered);
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(uploads().at(0).answered);
        QCOMPARE(m_sim.objects().size(), 1);
        QCOMPARE(recorded("logRecord", "logName"), QStringList{"slow.INFO.1.log"});
    }

    // ---- every result code reaches its one signal ----

    void results_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");  // "" for none

        QTest::newRow("profile 0") << "profile" << "" << 0 << "sig_DownloadAvatar";
        QTest::newRow("profile 100475") << "profile" << API_USER_INFO << 100475 << "sig_TokenFailLogout";
        QTest::newRow("profile 100400") << "profile" << API_USER_INFO << 100400 << "sig_GetAccountInfoResp";
        QTest::newRow("refresh 0") << "refresh" << "" << 0 << "sig_GetUserInfoSuccess";
        for (int code : {100410, 100446, 100471, 100472, 100473, 100474, 100475})
            QTest::newRow(qPrintable(QString("refresh %1").arg(code)))
                << "refresh" << API_USER_INFO << code << "sig_ForceLogout";
        QTest::newRow("refresh 100400") << "refresh" << API_USER_INFO << 100400 << "sig_GetAccountInfoResp";
        QTest::newRow("token 100416") << "token" << API_TOKEN_REFRESH << 100416 << "";
        for (int code : {100410, 100446, 100471, 100472, 100473, 100474, 100475})
            QTest::newRow(qPrintable(QString("token %1").arg(code)))
                << "token" << API_TOKEN_REFRESH << code << "sig_ForceLogout";
        QTest::newRow("token 100400") << "token" << API_TOKEN_REFRESH << 100400 << "";
        QTest::newRow("upgrade 100475") << "upgrade" << API_UPGRADE << 100475 << "sig_TokenFailLogout";
        QTest::newRow("upgrade 100400") << "upgrade" << API_UPGRADE << 100400 << "sig_NoVersionUpgrade";
        QTest::newRow("upgrade no reply") << "upgrade" << API_UPGRADE << -1 << "sig_NoVersionUpgrade";
        QTest::newRow("nickname 0") << "nickname" << "" << 0 << "sig_RefreshUserInfo";
        QTest::newRow("nickname 100475") << "nickname" << API_USER_EDIT << 100475 << "sig_TokenFailLogout";
        QTest::newRow("nickname 100400") << "nickname" << API_USER_EDIT << 100400 << "";
        QTest::newRow("photo credentials 100475") << "photo" << API_STS_TOKEN << 100475 << "sig_TokenFailLogout";
        QTest::newRow("photo credentials 100400") << "photo" << API_STS_TOKEN << 100400 << "";
        QTest::newRow("photo edit 100475") << "photo" << API_USER_EDIT << 100475 << "sig_TokenFailLogout";
    }
    void results() {
        QFETCH(QString, task);
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, expected);
        if (!path.isEmpty()) {
            // Twice, so that a token refresh in between does not hide the answer.
            if (code == -1) {
                // Code -1 is not sent anywhere; it selects a reply with status 200 whose body is
                // HTML, so the client gets an answer but finds no result code in it.
                QVERIFY(m_sim.scriptReply(path, CloudSimProcess::kNoCode, 0, 200, "<html>busy</html>", 2));
            } else {
                QVERIFY(m_sim.scriptReply(path, code, 0, 0, QString(), 2));
            }
        }
        BL_Login login;
        QMap<QString, QSignalSpy*> spies = spiesOf(login);
        const QString picture = m_files.filePath("p.png");
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        if (task == "profile") login.GetLoginAccountInfo();
        if (task == "refresh") login.slot_GetUserInfo();
        if (task == "token") login.slot_JudgeToken();
        if (task == "upgrade") login.slot_JudgeVersionUpgrade();
        if (task == "nickname") login.slot_ChangeUserNickname("Night Watch");
        if (task == "photo") login.slot_ChangeUserPhoto(picture.toStdString());
        // An idle pool means the requests are over, but their results may still be queued for this
        // thread. The 200 ms of event loop deliver them, which matters most for rows that expect
        // no signal.
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
        QTest::qWait(200);
        // Each known signal is checked, not just the expected one: it has to come exactly once and
        // the others not at all. A result reported through two signals would fail here.
        for (const QString& name : kAccountSignals) {
            const int want = name == expected ? 1 : 0;
            QVERIFY2(spies[name]->count() == want,
                     qPrintable(QString("%1: %2 times").arg(name).arg(spies[name]->count())));
        }
        qDeleteAll(spies);
    }

    // Rule 1 forces the upgrade, 2 and 3 offer it, 0 offers nothing, and a version that is not
    // newer cancels the offer whatever the rule says. "1.0.10" counts as newer and "1.0.5" as
    // older, which comparing them as text would get the wrong way round; "2.0" has only two parts.
    void upgradeOffers_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced") << 1 << "1.0.7" << true << true;
        QTest::newRow("optional 2") << 2 << "1.0.10" << true << false;
        QTest::newRow("optional 3") << 3 << "2.0" << true << false;
        QTest::newRow("none") << 0 << "1.0.7" << false << false;
        QTest::newRow("not newer") << 2 << APP_VERSION << false << false;
        QTest::newRow("older") << 1 << "1.0.5" << false << false;
    }
    void upgradeOffers() {
        QFETCH(int, rule);
        QFETCH(QString, version);
        QFETCH(bool, offered);
        QFETCH(bool, forced);
        const QJsonObject data{{"soft_ver", version},
                               {"soft_url", "https://downloads.example.com/kvs.tar.gz"},
                               {"soft_hash", "00"},
                               {"upgrade_rule_code", rule},
                               {"description", "Faster."}};
        QVERIFY(m_sim.scriptReply(QJsonObject{{"path", API_UPGRADE}, {"code", 0}, {"data", data}}));
        BL_Login login;
        QSignalSpy offer(&login, &BL_Login::sig_VersionUpgradeInfo);
        QSignalSpy none(&login, &BL_Login::sig_NoVersionUpgrade);
        login.slot_JudgeVersionUpgrade();
        // The two counts are added, so the wait ends with whichever signal comes. Checking the
        // offer count afterwards then settles the other one as well.
        QTRY_COMPARE_WITH_TIMEOUT(offer.count() + none.count(), 1, 15000);
        QCOMPARE(offer.count(), offered ? 1 : 0);
        if (offered) {
            QCOMPARE(offer.at(0).at(0).toBool(), true);
            QCOMPARE(offer.at(0).at(1).toBool(), forced);
            QCOMPARE(offer.at(0).at(2).toString(), version);
            QCOMPARE(offer.at(0).at(3).toString(), QString("Faster."));
            QCOMPARE(offer.at(0).at(4).toString(), QString("https://downloads.example.com/kvs.tar.gz"));
        }
    }

    // The first check sends a request and starts a 10 s timer; a second check while it runs sends
    // nothing. Firing the timer by hand stands for the 10 s passing, after which a check is sent
    // again. The requests go from before to +1, still +1, then +2.
    void tokenCheckThrottle() {
        BL_Login login;
        const int before = m_sim.requests(API_TOKEN_REFRESH).size();
        login.slot_JudgeToken();  // 0 s
        QVERIFY(login.tokenCheckTimer()->isActive());
        QCOMPARE(login.tokenCheckTimer()->interval(), 10000);
        login.slot_JudgeToken();  // 5 s: inside the 10 s, dropped
        // The check runs on the thread pool, so the pool is drained before counting. Otherwise a
        // second request that should have been dropped might simply not have arrived yet.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), before + 1);
        QVERIFY(TestSupport::FireTimer(login.tokenCheckTimer()));  // 10 s have passed
        login.slot_JudgeToken();  // 11 s
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), before + 2);
    }
};

KVS_TEST_MAIN(TestAccount)
#include "tst_account.moc"
