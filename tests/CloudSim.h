#pragma once

// Test-side control of the local cloud: starts tools/cloudsim on a free loopback port with a world file,
// points the client's installation settings at it and talks to its admin API. An event broker
// (mosquitto) is started beside it on another free loopback port for the device pushes: TLS under the
// test CA, no anonymous clients, a password file and access list that the local cloud fills (its own
// user, and one per device-cloud session that reads only its account's topics).
//
//   CloudSimProcess sim;                    // the test world
//   QVERIFY2(sim.start(), qPrintable(sim.error()));
//   sim.scriptReply("/nk/...", 100475);     // next request of that path answers 100475
//   sim.setDeviceOnline("iot-cam-0001", false);   // status push to the accounts of the device
//
// Certificates: TestCa ($KVS_TEST_CA made by run.sh, or a throw-away CA). Signing key: the file $KVS_APP_KEY_FILE or a fixed test key.

#include <curl/curl.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

#include <climits>
#include <memory>

#include "Common/InstallSettings.h"
#include "TestCa.h"

#ifndef KVS_BINARY_DIR
#error "KVS_BINARY_DIR must name the build folder"
#endif
#ifndef KVS_SOURCE_DIR
#error "KVS_SOURCE_DIR must name the source folder"
#endif

// One request as the local cloud received it.
// The terminal fields the client sends with every sign-in (this machine's fixed test values).
inline QJsonObject CloudSimTerminalFields(const QString& terminal) {
    return {{"terminal", terminal},
            {"terminal_os", "Windows"},
            {"push_token", ""},
            {"push_OS", "ali"},
            {"source", "NORVIK-SECURITY"},
            {"language", "en-US"},
            {"timezone", "Asia/Shanghai"},
            {"country_code", "CN"},
            {"ip", "192.168.1.20"},
            {"phone_code", "86"},
            {"app_version", "1.0.6"},
            {"phone_model", "PC_" + terminal}};
}

struct CloudSimRequest {
    qint64 id = 0;
    qint64 timeMs = 0;
    QString method;
    QString path;
    QString query;
    QStringList headers;  // the header lines as received, in order
    QString body;
    bool answered = false;
    int status = 0;
    bool hasCode = false;
    int code = 0;
    bool scripted = false;

    // Trimmed value of the first header line with that name (case-insensitive), or a null string.
    QString header(const QString& name) const {
        for (const QString& line : headers) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return QString();
    }
    QJsonObject jsonBody() const { return QJsonDocument::fromJson(body.toUtf8()).object(); }
};

struct CloudSimHttpResult {
    bool ok = false;  // the transfer completed
    QString error;    // libcurl's text when it did not
    long status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class CloudSimProcess {
public:
    static constexpr int kNoCode = INT_MIN;  // scriptReply: keep the normal reply (delay or status only)

    // withBroker false: no event broker; the pushes are then only listed by pushes().
    explicit CloudSimProcess(const QString& worldFile = defaultWorld(), bool withBroker = true)
        : m_world(worldFile), m_withBroker(withBroker) {
        static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        Q_UNUSED(curlReady);
    }
    ~CloudSimProcess() { stop(); }

    CloudSimProcess(const CloudSimProcess&) = delete;
    CloudSimProcess& operator=(const CloudSimProcess&) = delete;

    static QString defaultWorld() {
        return QStringLiteral(KVS_SOURCE_DIR "/tools/cloudsim/worlds/test.json");
    }
    static QString binaryPath() { return QStringLiteral(KVS_BINARY_DIR "/bin/cloudsim"); }
    static QString testAppKey() { return QStringLiteral("0badc0de-1234-4abc-8def-0123456789ab"); }

    // Starts the process, waits until it listens, writes the installation settings and loads them into
    // InstallSettings::instance(). False (with error()) when anything fails.
    bool start() {
        stop();
        if (!m_dir.isValid()) return fail("no temporary folder");
        if (!prepareCertificates() || !prepareAppKey()) return false;
        if (m_withBroker && !startBroker()) return false;

        const QString portFile = m_dir.filePath("port");
        QFile::remove(portFile);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{"--world", m_world,      "--port", "0",         "--port-file",    portFile,
                         "--cert",  m_serverCert, "--key",  m_serverKey, "--app-key-file", m_appKeyFile,
                         "--state-dir", stateFolder()};
        if (m_freshStart) args << "--fresh";
        if (m_mqttPort > 0)
            args << "--mqtt-host"
                 << "127.0.0.1"
                 << "--mqtt-port" << QString::number(m_mqttPort) << "--mqtt-ca" << m_caFile
                 << "--mqtt-password-file" << brokerPasswordFile() << "--mqtt-acl-file" << brokerAclFile()
                 << "--mqtt-broker-pid" << QString::number(m_broker->processId());
        m_process->start(binaryPath(), args);
        if (!m_process->waitForStarted(5000)) return fail("cannot start " + binaryPath());

        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        const QByteArray marker = "cloudsim listening on 127.0.0.1:";
        while (timer.elapsed() < 10000) {
            if (m_process->state() != QProcess::Running) break;
            m_process->waitForReadyRead(200);
            out += m_process->readAllStandardOutput();
            const int at = out.indexOf(marker);
            if (at >= 0 && out.indexOf('\n', at) > at) {
                m_port =
                    out.mid(at + marker.size(), out.indexOf('\n', at) - at - marker.size()).trimmed().toInt();
                break;
            }
        }
        if (m_port <= 0) {
            const QString err = QString::fromLocal8Bit(m_process->readAllStandardError());
            stop();
            return fail("cloudsim did not start listening: " + err);
        }
        return writeInstallSettings();
    }

    // Ends the process and starts it again (the broker too) on the same state folder: what users changed
    // is found again, unless fresh.
    bool restart(bool fresh = false) {
        m_freshStart = fresh;
        const bool started = start();
        m_freshStart = false;
        return started;
    }
    // Where the process keeps what users changed.
    QString stateFolder() const { return m_dir.filePath("state"); }

    // Before start: serve this certificate and key, and name ca as the trusted CA of the settings.
    void useCertificates(const QString& ca, const QString& cert, const QString& key) {
        m_customCa = ca;
        m_customCert = cert;
        m_customKey = key;
    }

    // Ends the process with SIGTERM (SIGKILL after 5 s), then the broker.
    void stop() {
        stopCloud();
        stopBroker();
    }

    // Ends only the broker (the server keeps running and tries to reconnect).
    void stopBroker() {
        if (m_broker) {
            if (m_broker->state() != QProcess::NotRunning) {
                m_broker->terminate();
                if (!m_broker->waitForFinished(5000)) {
                    m_broker->kill();
                    m_broker->waitForFinished(2000);
                }
            }
            m_broker.reset();
        }
        m_mqttPort = 0;
    }

private:
    void stopCloud() {
        if (m_process) {
            bool killed = false;
            if (m_process->state() != QProcess::NotRunning) {
                m_process->terminate();
                if (!m_process->waitForFinished(5000)) {
                    killed = true;
                    m_process->kill();
                    m_process->waitForFinished(2000);
                }
            }
            m_exitedCleanly = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
            m_stopReport = QStringLiteral("%1, exit code %2; last output: %3")
                               .arg(killed ? "killed after 5 s" : "ended")
                               .arg(m_process->exitCode())
                               .arg(QString::fromLocal8Bit(m_process->readAllStandardError().right(1500)));
            m_process.reset();
        }
        m_port = 0;
    }

public:
    // Whether the last stop() found the process ending by itself with exit code 0.
    bool exitedCleanly() const { return m_exitedCleanly; }
    // How the last stop() ended, with the end of the process's error output.
    QString stopReport() const { return m_stopReport; }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString caFile() const { return m_caFile; }
    QString appKey() const { return m_appKey; }
    QString settingsFile() const { return m_dir.filePath("install_settings.json"); }
    QString worldFile() const { return m_world; }
    int mqttPort() const { return m_mqttPort; }  // 0 without a broker
    // What the process wrote on its error output so far (rejected requests are explained there).
    QString standardError() {
        return m_process ? QString::fromLocal8Bit(m_process->readAllStandardError()) : QString();
    }

    // Points the process's installation settings (and $KVS_INSTALL_SETTINGS) at this server again.
    bool applySettings() {
        qputenv("KVS_INSTALL_SETTINGS", settingsFile().toLocal8Bit());
        if (!InstallSettings::instance().Load(settingsFile()))
            return fail("InstallSettings cannot load the file");
        return true;
    }

    // One HTTPS request to the local cloud with exactly these header lines, trusting the test CA.
    // pathAndQuery: "/path" or "/path?a=1". An empty body with method POST still sends a POST.
    CloudSimHttpResult request(const QString& method, const QString& pathAndQuery,
                               const QStringList& headerLines, const QByteArray& body = QByteArray(),
                               long timeoutMs = 10000) const {
        CloudSimHttpResult result;
        CURL* curl = curl_easy_init();
        if (!curl) {
            result.error = "curl_easy_init failed";
            return result;
        }
        const QByteArray url = (baseUrl() + pathAndQuery).toUtf8();
        const QByteArray ca = m_caFile.toUtf8();
        const QByteArray verb = method.toUtf8();
        curl_slist* list = nullptr;
        for (const QString& line : headerLines) list = curl_slist_append(list, line.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        if (method == "GET") {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.constData());
            if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.constData());
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CloudSimProcess::collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
        const CURLcode rc = curl_easy_perform(curl);
        result.ok = rc == CURLE_OK;
        if (!result.ok) result.error = QString::fromUtf8(curl_easy_strerror(rc));
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        return result;
    }

    // Admin API: the JSON answer, or an empty object when the call failed; *status gets the HTTP status.
    QJsonObject admin(const QString& method, const QString& pathAndQuery,
                      const QJsonObject& body = QJsonObject(), long* status = nullptr) const {
        const QByteArray data =
            method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        const CloudSimHttpResult r =
            request(method, "/_admin/" + pathAndQuery, {"Content-Type: application/json"}, data);
        if (status) *status = r.status;
        return r.ok ? r.json() : QJsonObject();
    }

    // Expires every token of the account (phone, e-mail or uid); the number of tokens, -1 on failure.
    int expireToken(const QString& account) const {
        const QJsonObject r = admin("POST", "tokens/expire", QJsonObject{{"account", account}});
        return r.value("ok").toBool() ? r.value("expired").toInt() : -1;
    }
    int expireAccessToken(const QString& token) const {
        const QJsonObject r = admin("POST", "tokens/expire", QJsonObject{{"token", token}});
        return r.value("ok").toBool() ? r.value("expired").toInt() : -1;
    }

    // The next count requests of path (0: until cleared) wait delayMs, then answer the envelope with code
    // (kNoCode: the normal reply), or rawBody when it is not null, with httpStatus when not 0.
    bool scriptReply(const QString& path, int code, int delayMs = 0, int httpStatus = 0,
                     const QString& rawBody = QString(), int count = 1) const {
        QJsonObject script{
            {"path", path}, {"delay_ms", delayMs}, {"http_status", httpStatus}, {"count", count}};
        if (!rawBody.isNull()) {
            script.insert("raw_body", rawBody);
        } else if (code != kNoCode) {
            script.insert("code", code);
        }
        return scriptReply(script);
    }
    bool scriptReply(const QJsonObject& script) const {
        return admin("POST", "scripts", script).value("ok").toBool();
    }
    bool clearScripts(const QString& path = QString()) const {
        return admin("POST", "scripts/clear", QJsonObject{{"path", path}}).value("ok").toBool();
    }

    QList<CloudSimRequest> requests(const QString& pathFilter = QString()) const {
        const QString q = pathFilter.isEmpty()
                              ? QString()
                              : "?path=" + QString::fromUtf8(QUrl::toPercentEncoding(pathFilter));
        QList<CloudSimRequest> list;
        for (const QJsonValue& v : admin("GET", "requests" + q).value("requests").toArray()) {
            const QJsonObject o = v.toObject();
            CloudSimRequest r;
            r.id = static_cast<qint64>(o.value("id").toDouble());
            r.timeMs = static_cast<qint64>(o.value("time_ms").toDouble());
            r.method = o.value("method").toString();
            r.path = o.value("path").toString();
            r.query = o.value("query").toString();
            for (const QJsonValue& h : o.value("headers").toArray()) r.headers.append(h.toString());
            r.body = o.value("body").toString();
            const QJsonObject reply = o.value("reply").toObject();
            r.answered = o.contains("reply");
            r.status = reply.value("status").toInt();
            r.hasCode = reply.contains("code");
            r.code = reply.value("code").toInt();
            r.scripted = reply.value("scripted").toBool();
            list.append(r);
        }
        return list;
    }
    bool clearRequests() const { return admin("POST", "requests/clear").value("ok").toBool(); }

    // The last verification code and random code sent to the account; empty when none.
    QString lastVerificationCode(const QString& account) const {
        return admin("GET", "code?account=" + encoded(account)).value("verify_code").toString();
    }
    QString lastRandCode(const QString& account) const {
        return admin("GET", "code?account=" + encoded(account)).value("rand_code").toString();
    }
    bool ageCodes(const QString& account, int seconds) const {
        return admin("POST", "code/age", QJsonObject{{"account", account}, {"seconds", seconds}})
            .value("ok")
            .toBool();
    }
    bool resetCodeLimits(const QString& account = QString()) const {
        QJsonObject body;
        if (!account.isEmpty()) body.insert("account", account);
        return admin("POST", "code/reset-limits", body).value("ok").toBool();
    }
    QJsonObject account(const QString& account) const {
        return admin("GET", "account?account=" + encoded(account)).value("account").toObject();
    }
    // ---- the object store ----

    // Stored objects: {"bucket","key","size","sha256","content_type","uid","stored_at_ms"}, by bucket and key.
    QJsonArray objects() const { return admin("GET", "objects").value("objects").toArray(); }
    QStringList objectKeys() const {
        QStringList keys;
        for (const QJsonValue& v : objects()) keys << v.toObject().value("key").toString();
        return keys;
    }
    bool clearObjects() const { return admin("POST", "objects/clear").value("ok").toBool(); }
    // The next count uploads answer status, or wait ms before they are handled.
    bool failUploads(int count, int status = 500) const {
        return admin("POST", "objects/fail", QJsonObject{{"count", count}, {"status", status}}).value("ok").toBool();
    }
    bool stallUploads(int count, int ms) const {
        return admin("POST", "objects/stall", QJsonObject{{"count", count}, {"ms", ms}}).value("ok").toBool();
    }
    // Expires every object-storage credential set handed out so far.
    bool expireStorageCredentials() const { return admin("POST", "sts/expire").value("ok").toBool(); }
    // A plain GET of a stored object, as any reader of its address would make it (the store answers it
    // only for a public object).
    CloudSimHttpResult getObject(const QString& bucketHost, const QString& key) const {
        return request("GET", "/" + key, {"Host: " + bucketHost});
    }

    // Back to the loaded world: no tokens, codes, edits, scripts or logged requests.
    bool reset() const { return admin("POST", "reset").value("ok").toBool(); }

    // ---- the device cloud ----

    // A correctly signed password login of the REST API (terminal fixed); the reply envelope. identity
    // is what the account's digest goes over (its phone or e-mail address); empty: the account itself.
    QJsonObject passwordLogin(const QString& account, const QString& password,
                              const QString& identity = QString()) const {
        const QString terminal = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString secs = QString::number(QDateTime::currentSecsSinceEpoch());
        const QString sig =
            QCryptographicHash::hash((terminal + secs + m_appKey).toUtf8(), QCryptographicHash::Md5).toHex();
        QByteArray message = password.toUtf8();
        while (message.size() % 4) message.append('\0');
        message += QCryptographicHash::hash((identity.isEmpty() ? account : identity).toUtf8(),
                                            QCryptographicHash::Sha1);
        for (int i = 0; i < 5; ++i) message = QCryptographicHash::hash(message, QCryptographicHash::Md5);
        const QString digest = QString::fromLatin1(message.toHex());
        const bool mail = account.contains('@');
        QJsonObject body = CloudSimTerminalFields(terminal);
        body.insert("email", mail ? account : QString());
        body.insert("phone", mail ? QString() : account);
        body.insert("password", digest);
        body.insert("se_password", digest);
        const QStringList lines{"Content-Type: application/json",
                                "pcv: 1.0.6",
                                "sig: " + sig,
                                "Terminal: " + terminal,
                                "Timestamp: " + secs,
                                "App-Id: Norvik",
                                "Project-Id: Norvik Security",
                                "AppSource: NORVIK-SECURITY"};
        return request("POST", "/nk/nk-user-api/internal/login/password/v2", lines,
                       QJsonDocument(body).toJson(QJsonDocument::Compact))
            .json();
    }

    // The open-account login of the device cloud with an authorisation code; the reply envelope.
    QJsonObject iotLogin(const QString& authCode) const {
        return request("POST", "/iot/oa/login", {"Content-Type: application/json"},
                       QJsonDocument(QJsonObject{{"authCode", authCode}}).toJson(QJsonDocument::Compact))
            .json();
    }
    // Password login, then open-account login: the session's iotToken, empty on failure.
    QString iotSession(const QString& account, const QString& password) const {
        const QString code =
            passwordLogin(account, password).value("data").toObject().value("auth_code").toString();
        if (code.isEmpty()) return QString();
        return iotLogin(code).value("data").toObject().value("iotToken").toString();
    }
    // What the open-account login hands a session for the event broker.
    struct BrokerLogin {
        QString uid;
        QString topic;
        QString username;
        QString password;
        bool valid() const { return !uid.isEmpty() && !username.isEmpty() && !password.isEmpty(); }
    };
    BrokerLogin brokerLogin(const QString& account, const QString& password) const {
        const QString code =
            passwordLogin(account, password).value("data").toObject().value("auth_code").toString();
        if (code.isEmpty()) return {};
        const QJsonObject d = iotLogin(code).value("data").toObject();
        return {d.value("identityId").toString(), d.value("mqttTopic").toString(),
                d.value("mqttUsername").toString(), d.value("mqttPassword").toString()};
    }
    // POST /iot/api<path> as the IoT layer sends it; the reply envelope {"code","message","data"}.
    QJsonObject iot(const QString& path, const QString& apiVersion, const QJsonObject& params,
                    const QString& clientValue) const {
        const QJsonObject body{{"apiVersion", apiVersion}, {"params", params}, {"clientValue", clientValue}};
        return request("POST", "/iot/api" + path, {"Content-Type: application/json"},
                       QJsonDocument(body).toJson(QJsonDocument::Compact))
            .json();
    }

    // When the world was loaded or last reset (ms): its recording days count from that local day.
    qint64 anchorMs() const {
        return static_cast<qint64>(admin("GET", "mqtt").value("anchor_ms").toDouble());
    }
    bool brokerConnected() const { return admin("GET", "mqtt").value("connected").toBool(); }

    // The device as the cloud holds it now: status, owner, shares, properties, media facts.
    QJsonObject deviceState(const QString& iotId) const {
        return admin("GET", "devices/state?iotId=" + encoded(iotId)).value("device").toObject();
    }
    // Status push ("thing.status") to every account of the device.
    bool setDeviceOnline(const QString& iotId, bool online) const {
        return admin("POST", "devices/status", QJsonObject{{"iotId", iotId}, {"online", online}})
            .value("ok")
            .toBool();
    }
    // Property change with its "thing.properties" push.
    bool setDeviceProperties(const QString& iotId, const QJsonObject& items) const {
        return admin("POST", "devices/properties", QJsonObject{{"iotId", iotId}, {"items", items}})
            .value("ok")
            .toBool();
    }
    // Binds to the account as owner (owned) or shared with the grant; "awss.BindNotify" push.
    bool bindDevice(const QString& iotId, const QString& account, bool owned = true,
                    const QJsonObject& permissions = QJsonObject()) const {
        return admin("POST", "devices/bind",
                     QJsonObject{{"iotId", iotId},
                                 {"account", account},
                                 {"owned", owned ? 1 : 0},
                                 {"permissions", permissions}})
            .value("ok")
            .toBool();
    }
    bool unbindDevice(const QString& iotId, const QString& account) const {
        return admin("POST", "devices/unbind", QJsonObject{{"iotId", iotId}, {"account", account}})
            .value("ok")
            .toBool();
    }
    // Stores an alarm event (now unless fields has "time_ms"; "type", "desc", "name", "picture") and
    // pushes "thing.events"; the event as stored, empty on failure.
    QJsonObject pushAlarm(const QString& iotId, QJsonObject fields = QJsonObject()) const {
        fields.insert("iotId", iotId);
        return admin("POST", "devices/alarm", fields).value("event").toObject();
    }
    // Media facts of the device (merged into the world's, or replacing them); the facts now.
    QJsonObject setMediaFacts(const QString& iotId, const QJsonObject& facts, bool replace = false) const {
        return admin("POST", "devices/media",
                     QJsonObject{{"iotId", iotId}, {"facts", facts}, {"replace", replace}})
            .value("media")
            .toObject();
    }
    // Any world key of a device ("events_never_end", "card_segments", "events", ...).
    bool setDeviceKey(const QString& iotId, const QString& key, const QJsonValue& value) const {
        return admin("POST", "devices/set", QJsonObject{{"iotId", iotId}, {"key", key}, {"value", value}})
            .value("ok")
            .toBool();
    }
    // The pan-tilt position now: {pan, tilt (degrees), moving, action}.
    QJsonObject ptzState(const QString& iotId) const {
        return admin("GET", "devices/ptz?iotId=" + encoded(iotId)).value("ptz").toObject();
    }
    // Service calls and property sets received: {id, time_ms, uid, iotId, path, identifier, args, code}.
    QJsonArray deviceCommands(const QString& iotId = QString(), const QString& identifier = QString()) const {
        QString q = "devices/commands?iotId=" + encoded(iotId) + "&identifier=" + encoded(identifier);
        return admin("GET", q).value("commands").toArray();
    }
    bool clearDeviceCommands() const { return admin("POST", "devices/commands/clear").value("ok").toBool(); }
    // Pushes published (or, without a broker, not sent): {topic, payload, time_ms, sent}.
    QJsonArray pushes(const QString& topicPrefix = QString()) const {
        return admin("GET", "pushes?topic=" + encoded(topicPrefix)).value("pushes").toArray();
    }
    // Expires the account's device-cloud sessions (empty: all); the number, -1 on failure.
    int expireIotSessions(const QString& account = QString()) const {
        QJsonObject body;
        if (!account.isEmpty()) body.insert("account", account);
        const QJsonObject r = admin("POST", "iot/sessions/expire", body);
        return r.value("ok").toBool() ? r.value("expired").toInt() : -1;
    }

private:
    static size_t collect(char* data, size_t size, size_t count, void* target) {
        static_cast<QByteArray*>(target)->append(data, static_cast<int>(size * count));
        return size * count;
    }
    static QByteArray randomBytes(int n) {
        QByteArray b(n, '\0');
        for (char& c : b) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return b;
    }
    static QString encoded(const QString& s) { return QString::fromUtf8(QUrl::toPercentEncoding(s)); }

    bool fail(const QString& why) {
        m_error = why;
        return false;
    }

    static int freePort() {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
        return probe.serverPort();
    }

    QString brokerPasswordFile() const { return m_dir.filePath("mosquitto.passwd"); }
    QString brokerAclFile() const { return m_dir.filePath("mosquitto.acl"); }

    // TLS only, no anonymous clients; the local cloud fills the password file and the access list.
    QByteArray brokerConfig(int port) const {
        QByteArray conf = "per_listener_settings false\nallow_anonymous false\npersistence false\n";
        conf += "password_file " + brokerPasswordFile().toUtf8() + "\nacl_file " + brokerAclFile().toUtf8() + "\n";
        // Started as root the broker would switch to its own user, who cannot read these files.
        if (geteuid() == 0) conf += "user root\n";
        conf += "listener " + QByteArray::number(port) + " 127.0.0.1\n";
        conf += "cafile " + m_caFile.toUtf8() + "\ncertfile " + m_serverCert.toUtf8() + "\nkeyfile " +
                m_serverKey.toUtf8() + "\n";
        return conf;
    }

    static bool writePrivateFile(const QString& path, const QByteArray& content) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return f.write(content) == content.size();
    }

    // mosquitto on a free loopback port; a few ports are tried in case another process takes one.
    bool startBroker() {
        QString why;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int port = freePort();
            if (port <= 0) return fail("no free port for the broker");
            const QString conf = m_dir.filePath("mosquitto.conf");
            if (!writePrivateFile(conf, brokerConfig(port)) || !writePrivateFile(brokerPasswordFile(), {}) ||
                !writePrivateFile(brokerAclFile(), {}))
                return fail("cannot write the broker's files in " + m_dir.path());
            m_broker = std::make_unique<QProcess>();
            m_broker->setProcessChannelMode(QProcess::MergedChannels);
            m_broker->start(QStringLiteral("mosquitto"), {"-c", conf});
            if (!m_broker->waitForStarted(5000)) {
                m_broker.reset();
                return fail("cannot start mosquitto");
            }
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 5000 && m_broker->state() == QProcess::Running) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                if (probe.waitForConnected(200)) {
                    m_mqttPort = port;
                    return true;
                }
                m_broker->waitForFinished(50);
            }
            why = QString::fromLocal8Bit(m_broker->readAll());
            stopBroker();
        }
        return fail("the broker did not start: " + why);
    }

    bool prepareCertificates() {
        if (!m_customCert.isEmpty()) {
            m_caFile = m_customCa;
            m_serverCert = m_customCert;
            m_serverKey = m_customKey;
            return true;
        }
        TestCa ca;
        QString why;
        if (!TestCa::Prepare(&ca, &why)) return fail(why);
        m_caFile = ca.caFile;
        m_serverCert = ca.certFile;
        m_serverKey = ca.keyFile;
        return true;
    }

    bool prepareAppKey() {
        const QString shared = QString::fromLocal8Bit(qgetenv("KVS_APP_KEY_FILE"));
        if (!shared.isEmpty()) {
            QFile f(shared);
            if (!f.open(QIODevice::ReadOnly)) return fail("cannot read KVS_APP_KEY_FILE " + shared);
            m_appKey = QString::fromUtf8(f.readAll()).trimmed();
            m_appKeyFile = shared;
            return true;
        }
        m_appKey = testAppKey();
        m_appKeyFile = m_dir.filePath("app_key");
        QFile f(m_appKeyFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write " + m_appKeyFile);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(m_appKey.toUtf8() + "\n");
        return true;
    }

    // The same keys as run.sh writes for the demo; the device-cloud key and blob are made up per run.
    bool writeInstallSettings() {
        const QString base = baseUrl();
        QJsonObject api;
        for (const char* region : {"cn", "sa", "na", "eu", "test", "utest"}) api.insert(region, base);
        const QJsonObject settings{
            {"api_base", api},
            {"oss_endpoint", QJsonObject{{"china", "oss-china.localhost"},
                                         {"europe", "oss-europe.localhost"},
                                         {"america", "oss-america.localhost"},
                                         {"singapore", "oss-singapore.localhost"}}},
            {"app_key", m_appKey},
            {"reachability_url", base + "/generate_204"},
            {"chat_page_type1", QJsonObject{{"host", base + "/chat1"},
                                            {"k", "0123456789abcdef0123456789abcdef"},
                                            {"robotId", "1"},
                                            {"gid", "1"},
                                            {"templateId", "1"},
                                            {"qtype", "1"}}},
            {"chat_page_type2",
             QJsonObject{{"host", base + "/chat2"}, {"accessId", "00000000-0000-4000-8000-000000000001"}}},
            {"device_cloud", base},
            {"mqtt_host", "127.0.0.1"},
            {"mqtt_port", m_mqttPort},
            {"ca_file", m_caFile},
            {"oss_connect_to", QStringLiteral("127.0.0.1:%1").arg(m_port)},
            {"iot_app_key",
             QString::number(QRandomGenerator::global()->bounded(100000000)).rightJustified(8, '0')},
            {"iot_security_blob", QString::fromLatin1(randomBytes(258).toBase64())}};
        QFile f(settingsFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail("cannot write " + settingsFile());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QJsonDocument(settings).toJson());
        f.close();
        return applySettings();
    }

    QString m_world;
    QTemporaryDir m_dir{QDir::tempPath() + "/cloudsim-XXXXXX"};
    bool m_withBroker = true;
    bool m_freshStart = false;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QProcess> m_broker;
    int m_mqttPort = 0;
    QString m_error;
    int m_port = 0;
    bool m_exitedCleanly = false;
    QString m_stopReport;
    QString m_caFile;
    QString m_serverCert;
    QString m_serverKey;
    QString m_customCa;
    QString m_customCert;
    QString m_customKey;
    QString m_appKey;
    QString m_appKeyFile;
};
