// The local cloud itself: header sets, signatures, sign-in, codes, tokens, device queries, admin API.
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>

#include "CloudSim.h"
#include "TestSupport.h"

namespace {

// This one value goes into the Terminal header, the signed text, the request bodies and some query
// strings. The server compares the copies: a body terminal that differs from the header gives
// 100400, so build requests from this constant and not from a second literal.
const QString kTerminal = QStringLiteral("5f0e3c2a9b7d41e6a8c4d2b0f1e3a5c7");
const QString kCheck = QStringLiteral("/nk/nk-user-api/internal/index/login/check/v2");
const QString kPasswordLogin = QStringLiteral("/nk/nk-user-api/internal/login/password/v2");
const QString kSendCode = QStringLiteral("/nk/nk-user-api/internal/code/send/v2");
// Differs from kCheck only by the missing "index/" segment. kCheck asks whether an account exists,
// while this path signs in with a verification code, so swapping the two still compiles and sends
// the wrong kind of body.
const QString kCodeLogin = QStringLiteral("/nk/nk-user-api/internal/login/check/v2");
const QString kRefresh = QStringLiteral("/nk/nk-user-api/internal/index/refresh/v2");
const QString kUserInfo = QStringLiteral("/nk/nk-user-api/internal/user/info/v1");
const QString kUserEdit = QStringLiteral("/nk/nk-user-api/internal/user/edit/v1");
const QString kLogout = QStringLiteral("/nk/nk-user-api/internal/user/logout/v2");
const QString kUpgrade = QStringLiteral("/nk/nk-edge-api/application/upgrade/v1");
const QString kCustomer = QStringLiteral("/nk/nk-edge-api/customer_service/customer-config/info/v1");
const QString kSts = QStringLiteral("/nkwifi/nkwifi-app-aggr-api/oss-bridge/sts-token/v1");
// The path constants hold no query string. Tests append "?iotid=..." themselves, because the
// request log is looked up by the bare path and keeps the query apart from it.
const QString kStorage =
    QStringLiteral("/pellox/pellox-storage-api/internal/storage/get/device/storage/status/v1");
const QString kHide = QStringLiteral("/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1");
const QString kShare = QStringLiteral("/nk/nk-device-api/shared-manage/permission/get/v1");

// Header sets as the client writes them.
enum class Set { Authorised, Refresh, SignIn, AccountCheck, Query };

// Gives the hash as 32 lowercase hex digits, the form used for both the sig header and the sig
// inside a code request.
QString md5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Whole seconds since the epoch, the unit of the Timestamp header and of the signed text. Call it
// once per request and reuse the value, since two calls can fall on either side of a second
// boundary.
qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }

// Computes the password proof. The UTF-8 password is padded with zero bytes to a multiple of four,
// the 20 raw bytes of SHA-1(identity) are appended, and MD5 is applied five times. "Demo@1234" has
// 9 bytes, is padded to 12 and makes a 32-byte message for the first round.
QString digest(const QString& identity, const QString& password) {
    QByteArray message = password.toUtf8();
    while (message.size() % 4) message.append('\0');
    message += QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1);
    // The rounds run over the raw 16-byte hash, not over its hex text. Only the final result is
    // turned into hex, and converting earlier would change every later round.
    for (int i = 0; i < 5; ++i) message = QCryptographicHash::hash(message, QCryptographicHash::Md5);
    return message.toHex();
}

// Builds the exact header lines for one kind of call. Order and spacing matter to the callers:
// rejectedRequests_data removes or overwrites lines by index, and requestLogKeepsHeaderLines
// compares the text. SignIn and AccountCheck ignore the token, while Authorised and Query ignore
// secs because they carry no Timestamp line.
QStringList headerLines(Set set, const QString& sig, qint64 secs, const QString& token) {
    const QString ts = QString::number(secs);
    switch (set) {
        case Set::SignIn:
            return {"Content-Type: application/json",
                    "pcv:1.0.6",
                    "sig:" + sig,
                    "Terminal:" + kTerminal,
                    "Timestamp:" + ts,
                    "App-Id: Norvik",
                    "Project-Id: Norvik Security",
                    "AppSource: NORVIK-SECURITY"};
        case Set::AccountCheck:
            // An account check sends the first five sign-in lines, Content-Type to Timestamp, and
            // none of the three application lines. A new line inserted among the first five of
            // SignIn would therefore change this set as well.
            return headerLines(Set::SignIn, sig, secs, token).mid(0, 5);
        case Set::Authorised:
        // These lines have no space after the colon, unlike the Query set. With an empty token the
        // line becomes "Authorization:Bearer ", which is what calls made before sign-in send.
        case Set::Refresh: {
            QStringList a{"Content-Type:application/json",
                          "AppVersion:1.0.6",
                          "App-Id:Norvik",
                          "Project-Id:Norvik Security",
                          "AppSource:NORVIK-SECURITY",
                          "Terminal:" + kTerminal,
                          "sig:" + sig,
                          "Authorization:Bearer " + token,
                          "pcv:1.0.6"};
            // The refresh call is the authorised set plus a Timestamp at the end. Appending it
            // last keeps the indexes of the shared lines the same in both sets.
            if (set == Set::Refresh) a << "Timestamp:" + ts;
            return a;
        }
        case Set::Query:
            // nk-uuid has to stay last, because the "query without nk-uuid" row drops it with
            // removeLast().
            return {"Content-Type: application/json",
                    "AppVersion: 1.0.6",
                    "App-Id: Norvik",
                    "Project-Id: Norvik Security",
                    "AppSource: NORVIK-SECURITY",
                    "Authorization: Bearer " + token,
                    "sig: " + sig,
                    "Terminal: " + kTerminal,
                    "pcv: 1.0.6",
                    "nk-uuid: 1.0.6"};
    }
    // Reached only if set holds a value outside the enumerators, since each case above returns. It
    // keeps every path of the function returning a list.
    return {};
}

// Bound to kTerminal so that the terminal in the body agrees with the Terminal header written by
// headerLines.
QJsonObject terminalFields() { return CloudSimTerminalFields(kTerminal); }

// Body keys of an account: "email" or "phone" filled, the other one empty.
QJsonObject accountKeys(const QString& account) {
    // An '@' anywhere makes the account an e-mail address, anything else counts as a phone number.
    // "13800000001" gives {"email": "", "phone": "13800000001"}; both keys are present either way.
    const bool mail = account.contains('@');
    return {{"email", mail ? account : QString()}, {"phone", mail ? QString() : account}};
}

// On a key found in both objects the value from b wins. a is taken by value, so the caller's
// object stays as it was and calls can be nested.
QJsonObject merged(QJsonObject a, const QJsonObject& b) {
    for (auto it = b.begin(); it != b.end(); ++it) a.insert(it.key(), it.value());
    return a;
}

}  // namespace

// One server process serves the whole class, and QtTest runs the private slots in the order of
// their declaration. A slot named x_data fills the table for x, and init() runs before each row,
// so every row starts from the same seeded accounts, codes and limits. Replies are judged by the
// "code" in the JSON envelope: 0 is success, 100401 a bad header set or signature, 100400 a bad
// body or query, 100410 a token that is not valid.
class TestCloudSim : public QObject {
    Q_OBJECT

private:
    // Shared by every test, so tokens, edits, scripts and logged requests would leak from one test
    // into the next without the reset in init().
    CloudSimProcess m_sim;

    QString appKey() const { return m_sim.appKey(); }
    // Hashes terminal, decimal seconds and application key joined without separators. Taking the
    // second as an argument lets tests sign for a moment other than now, such as now - 301.
    QString sigAt(qint64 secs) const { return md5((kTerminal + QString::number(secs) + appKey()).toUtf8()); }

    // The lowest-level sender: it signs nothing and checks nothing, so a test can pass
    // deliberately wrong header lines or a short timeout and inspect the HTTP status itself.
    CloudSimHttpResult send(const QString& method, const QString& pathAndQuery, const QStringList& lines,
                            const QJsonObject& body = QJsonObject(), long timeoutMs = 10000) const {
        const QByteArray data =
            method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return m_sim.request(method, pathAndQuery, lines, data, timeoutMs);
    }

    // A correctly signed call; the reply envelope.
    QJsonObject call(const QString& method, const QString& pathAndQuery, Set set,
                     const QJsonObject& body = QJsonObject(), const QString& token = QString()) const {
        // The signature and the Timestamp header must come from the same second. Reading the clock
        // twice could sign 1700000000 and send 1700000001, which is refused with 100401 like the
        // "sig of another second" row.
        const qint64 secs = nowSecs();
        const CloudSimHttpResult r =
            send(method, pathAndQuery, headerLines(set, sigAt(secs), secs, token), body);
        return r.json();
    }

    // The account goes into the body and the identity only into the digest. They are separate so
    // that a test can send a digest made for another identity; a normal sign-in passes the same
    // text twice.
    QJsonObject passwordLogin(const QString& account, const QString& identity,
                              const QString& password) const {
        // The server wants the same digest under both password keys; the "se_password differs" row
        // shows 100400 when they disagree.
        const QString d = digest(identity, password);
        return call(
            "POST", kPasswordLogin, Set::SignIn,
            merged(merged(accountKeys(account), terminalFields()), {{"password", d}, {"se_password", d}}));
    }

    // Signs in the main demo account, uid 10000001, and returns its token. If the sign-in fails,
    // the lookups fall through missing keys to an empty string, so the error shows up in the
    // caller's next check and not here.
    QString signIn() const {
        return passwordLogin("13800000001", "13800000001", "Demo@1234")
            .value("data")
            .toObject()
            .value("access_token")
            .toString();
    }

    // Does not go through call(), because the body repeats the second that stands in the Timestamp
    // header and the caller has to know it. The request has two signatures: the header one covers
    // terminal and time, the body one covers account, code type and key.
    QJsonObject sendCode(const QString& account) const {
        const qint64 secs = nowSecs();
        const QJsonObject body =
            merged(accountKeys(account), {{"code_type", "TERMINAL"},
                                          {"sig", md5((account + "TERMINAL" + appKey()).toUtf8())},
                                          {"timestamp", secs},
                                          {"phone_code", "86"},
                                          {"language", "en-US"},
                                          {"captcha_type", 2},
                                          {"captcha_verify_param", ""}});
        return send("POST", kSendCode, headerLines(Set::SignIn, sigAt(secs), secs, QString()), body).json();
    }

    // randCode comes from the reply to the code request and names that request, while code is the
    // six-digit number the user would type. The server checks both, and either one being wrong
    // gives 100426.
    QJsonObject codeLogin(const QString& account, const QString& randCode, const QString& code) const {
        return call("POST", kCodeLogin, Set::SignIn,
                    merged(merged(accountKeys(account), terminalFields()),
                           {{"rand_code", randCode}, {"verify_code", code}}));
    }

    // Sends the token twice, in the body and in the Authorization header, together with the one
    // header set that has both a bearer token and a Timestamp.
    QJsonObject refresh(const QString& token) const {
        return call("POST", kRefresh, Set::Refresh,
                    {{"access_token", token}, {"terminal", kTerminal}, {"login_ip", "192.168.1.20"}}, token);
    }

private slots:
    // A failure here makes QtTest skip the test functions, so a server that did not start is
    // reported once with its own error text.
    void initTestCase() { QVERIFY2(m_sim.start(), qPrintable(m_sim.error())); }
    // Runs before every test function and before every data row. Rows that ask for codes or edit
    // the profile depend on it; without it the second codeLogin row would meet the wait between
    // two codes.
    void init() { QVERIFY(m_sim.reset()); }

    // start() must have filled the process-wide settings: every region name has to resolve to the
    // local server, so that no test reaches another host whichever region it picks.
    void installSettingsPointAtTheServer() {
        InstallSettings& s = InstallSettings::instance();
        for (const char* region : {"cn", "sa", "na", "eu", "test", "utest"})
            QCOMPARE(s.ApiBase(region), m_sim.baseUrl());
        QCOMPARE(s.AppKey(), m_sim.appKey());
        QCOMPARE(s.CaFile(), m_sim.caFile());
        QVERIFY(QFile::exists(s.CaFile()));
        QCOMPARE(s.ReachabilityUrl(), m_sim.baseUrl() + "/generate_204");
        // The probe is sent with no header lines and still gets 204, so this path is outside the
        // signature check.
        const CloudSimHttpResult probe = m_sim.request("GET", "/generate_204", {});
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.status, 204L);
    }

    // The last three rows separate two refusals. A well-formed but unknown account gives 100421,
    // while an e-mail address under the "phone" key gives 100400, even though that address is
    // registered.
    void accountCheck_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("mode");
        QTest::newRow("phone") << "phone"
                               << "13800000001" << 0 << "13800000001"
                               << ""
                               << "ENCRYPT_PHONE";
        QTest::newRow("e-mail") << "email"
                                << "demo@example.com" << 0 << ""
                                << "demo@example.com"
                                << "ENCRYPT_EMAIL";
        QTest::newRow("unregistered phone") << "phone"
                                            << "13900000000" << 100421 << ""
                                            << ""
                                            << "";
        QTest::newRow("unregistered e-mail") << "email"
                                             << "nobody@example.com" << 100421 << ""
                                             << ""
                                             << "";
        QTest::newRow("e-mail under phone") << "phone"
                                            << "demo@example.com" << 100400 << ""
                                            << ""
                                            << "";
    }
    void accountCheck() {
        QFETCH(QString, key);
        QFETCH(QString, account);
        QFETCH(int, code);
        const QJsonObject r = call("POST", kCheck, Set::AccountCheck, {{key, account}});
        // The default of -1 matters because 0 means success. A reply without "code" would read as
        // 0 with a plain toInt() and let a broken reply pass.
        QCOMPARE(r.value("code").toInt(-1), code);
        // A refused check has no account data to compare, so the phone, email and mode columns of
        // those rows are only fillers.
        if (code != 0) return;
        const QJsonObject data = r.value("data").toObject();
        QTEST(data.value("phone").toString(), "phone");
        QTEST(data.value("email").toString(), "email");
        QTEST(data.value("encrypt_mode").toString(), "mode");
    }

    // Here a non-zero code still carries data: the reply for an account of another region includes
    // the country and dialling code, so a client must not discard data just because code is not 0.
    void otherRegionCheckGivesAreaCodes() {
        const QJsonObject r = call("POST", kCheck, Set::AccountCheck, {{"email", "far@example.com"}});
        QCOMPARE(r.value("code").toInt(), 105009);
        QCOMPARE(r.value("data").toObject().value("country_code").toString(), QString("DE"));
        QCOMPARE(r.value("data").toObject().value("phone_code").toString(), QString("49"));
    }

    void rejectedRequests_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("code");
        // The table is built once, before its first row runs, so all rows share this second and
        // the later ones are sent slightly aged. The "good" rows rely on the whole table finishing
        // well inside the time window.
        const qint64 now = nowSecs();
        const QString good = sigAt(now);
        const QString wrongKey =
            md5((kTerminal + QString::number(now) + "00000000-0000-4000-8000-000000000000").toUtf8());
        const QStringList c = headerLines(Set::AccountCheck, good, now, QString());
        QTest::newRow("good") << "POST" << kCheck << c << 0;
        QTest::newRow("signed with another key")
            << "POST" << kCheck << headerLines(Set::AccountCheck, wrongKey, now, QString()) << 100401;
        // The signature is valid for its own second, but that is not the second in the Timestamp
        // line. When a Timestamp is present the two must match exactly, even a difference of one
        // second is refused.
        QTest::newRow("sig of another second")
            << "POST" << kCheck << headerLines(Set::AccountCheck, sigAt(now - 1), now, QString()) << 100401;
        // Signature and header agree here, so age alone causes the refusal. A stale stamp only
        // grows older while the rows run, so 301 is enough; a future stamp comes closer to the
        // present, which is why the next row uses 400 and keeps a margin.
        QTest::newRow("stale timestamp")
            << "POST" << kCheck << headerLines(Set::AccountCheck, sigAt(now - 301), now - 301, QString())
            << 100401;
        QTest::newRow("future timestamp")
            << "POST" << kCheck << headerLines(Set::AccountCheck, sigAt(now + 400), now + 400, QString())
            << 100401;
        QStringList noTerminal = c;
        // Indexes follow the sign-in order in headerLines: 1 is pcv, 3 Terminal, 5 App-Id and 7
        // AppSource. Reordering those lines would make these rows damage a different header than
        // their names say.
        noTerminal.removeAt(3);
        QTest::newRow("no Terminal") << "POST" << kCheck << noTerminal << 100401;
        QStringList noPcv = c;
        noPcv.removeAt(1);
        QTest::newRow("no pcv") << "POST" << kCheck << noPcv << 100401;
        QStringList badPcv = c;
        badPcv[1] = "pcv:1.0.5";
        QTest::newRow("wrong pcv") << "POST" << kCheck << badPcv << 100401;
        const QStringList s = headerLines(Set::SignIn, good, now, QString());
        QStringList badAppId = s;
        badAppId[5] = "App-Id: Other";
        QTest::newRow("wrong App-Id") << "POST" << kPasswordLogin << badAppId << 100401;
        QStringList badSource = s;
        badSource[7] = "AppSource: OTHER";
        QTest::newRow("wrong AppSource") << "POST" << kPasswordLogin << badSource << 100401;
        // AppVersion is a correct line for the authorised set, but the account check must not have
        // it. Header sets are matched exactly for the client's own lines, while the next row shows
        // that ordinary transport headers may be added.
        QStringList extra = c;
        extra << "AppVersion:1.0.6";
        QTest::newRow("line of another set") << "POST" << kCheck << extra << 100401;
        QTest::newRow("transport headers tolerated")
            << "POST" << kCheck << (c + QStringList{"Accept-Language: en-US,*", "Connection: Keep-Alive"})
            << 0;
        // The authorised set has no Timestamp, so the request does not say when it was signed. The
        // server accepts a signature from a range of recent seconds: one made 200 seconds ago
        // passes and one made 400 seconds ago fails. The now argument has no effect for this set.
        const QStringList a = headerLines(Set::Authorised, sigAt(now - 200), now, QString());
        QTest::newRow("customer service, sig within the window") << "POST" << kCustomer << a << 0;
        QTest::newRow("customer service, sig outside the window")
            << "POST" << kCustomer << headerLines(Set::Authorised, sigAt(now - 400), now, QString())
            << 100401;
        QStringList wrongVersion = a;
        wrongVersion[1] = "AppVersion:1.0.7";
        QTest::newRow("wrong AppVersion") << "POST" << kCustomer << wrongVersion << 100401;
        QStringList noBearer = a;
        // In the authorised set index 1 is AppVersion and index 7 is Authorization. The list a
        // carries an empty bearer token and is accepted by this path, so here the scheme is
        // refused and not the token.
        noBearer[7] = "Authorization:Basic abc";
        QTest::newRow("not a bearer token") << "POST" << kCustomer << noBearer << 100401;
        // The placeholder token "x" would be a token error, yet the row expects 100401 and not
        // 100410: the header set is judged before the token.
        QStringList noUuid = headerLines(Set::Query, good, now, "x");
        noUuid.removeLast();
        QTest::newRow("query without nk-uuid")
            << "GET" << kStorage + "?iotid=iot-cam-0001" << noUuid << 100401;
    }
    void rejectedRequests() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, lines);
        QFETCH(int, code);
        // Each path gets a body that fits it, so that a refusal can be put down to the headers.
        // The GET row ignores the body, and its path already contains the query, so neither
        // comparison below matches it.
        QJsonObject body{{"phone", "13800000001"}};
        if (path == kCustomer)
            body = {{"appId", "Norvik"}, {"countryCode", "CN"}, {"projectId", "Norvik Security"}};
        // No password fields are included. The rows for this path expect 100401, so the headers
        // must be refused before the incomplete body is looked at.
        if (path == kPasswordLogin) body = merged(accountKeys("13800000001"), terminalFields());
        const CloudSimHttpResult r = send(method, path, lines, body);
        QVERIFY2(r.ok, qPrintable(r.error));
        // A refused request is still HTTP 200. The refusal stands in the envelope's code, so a
        // caller that looks at the HTTP status alone would take it for a success.
        QCOMPARE(r.status, 200L);
        QCOMPARE(r.json().value("code").toInt(-1), code);
        if (code == 100401) QCOMPARE(r.json().value("msg").toString(), QString("signature error"));
    }

    void passwordLogin_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::newRow("phone") << "13800000001"
                               << "13800000001"
                               << "Demo@1234" << 0;
        QTest::newRow("e-mail") << "demo@example.com"
                                << "demo@example.com"
                                << "Demo@1234" << 0;
        QTest::newRow("wrong password") << "13800000001"
                                        << "13800000001"
                                        << "demo@1234" << 100422;
        QTest::newRow("digest over the wrong identity") << "13800000001"
                                                        << ""
                                                        << "Demo@1234" << 100422;
        QTest::newRow("unregistered") << "13900000000"
                                      << "13900000000"
                                      << "Demo@1234" << 100421;
        // The rows from here on send the right password and are still refused, because of the
        // state of the account. The client must tell these codes apart from 100422, a wrong
        // password, since asking for the password again would not help.
        QTest::newRow("needs a code") << "13800000003"
                                      << "13800000003"
                                      << "Code@1234" << 100464;
        QTest::newRow("merge") << "13800000005"
                               << "13800000005"
                               << "Merge@1234" << 105008;
        QTest::newRow("version too low") << "old@example.com"
                                         << "old@example.com"
                                         << "Old@1234" << 110;
    }
    // The test itself, an overload of the three-argument helper of the same name. QtTest runs this
    // one because it takes no arguments; the call below resolves to the helper.
    void passwordLogin() {
        QFETCH(QString, account);
        QFETCH(QString, identity);
        QFETCH(QString, password);
        QFETCH(int, code);
        const QJsonObject r = passwordLogin(account, identity, password);
        QCOMPARE(r.value("code").toInt(-1), code);
        const QJsonObject data = r.value("data").toObject();
        if (code != 0) {
            // No refusal may hand out a token, not even the codes that mean the password was right
            // but another step is needed.
            QVERIFY(!data.contains("access_token"));
            return;
        }
        QVERIFY(!data.value("access_token").toString().isEmpty());
        QVERIFY(data.value("expire_time").isDouble());
        // toInt() gives 0 for a value that is not a whole number or does not fit an int, so this
        // also rejects an expiry of the wrong form.
        QVERIFY(data.value("expire_time").toInt() > 0);
        QVERIFY(!data.value("auth_code").toString().isEmpty());
        // The new token opens the authorised calls.
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, data.value("access_token").toString())
                     .value("code")
                     .toInt(-1),
                 0);
    }

    // Each row replaces one key of a body that would otherwise sign in, so the 100400 can only
    // come from that key. The value column is a QJsonValue because the JSON type is part of the
    // check: ip as the number 1 is refused.
    void passwordLoginBodyChecked_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("se_password differs") << "se_password" << QJsonValue("0123");
        QTest::newRow("terminal differs from the header") << "terminal" << QJsonValue("other");
        QTest::newRow("phone_model") << "phone_model" << QJsonValue("PC_other");
        QTest::newRow("terminal_os") << "terminal_os" << QJsonValue("Linux");
        QTest::newRow("ip as a number") << "ip" << QJsonValue(1);
        // The base body already has the phone filled, so setting email gives two accounts in one
        // request, and the server refuses to choose between them.
        QTest::newRow("both account keys filled") << "email" << QJsonValue("demo@example.com");
    }
    void passwordLoginBodyChecked() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const QString d = digest("13800000001", "Demo@1234");
        QJsonObject body = merged(merged(accountKeys("13800000001"), terminalFields()),
                                  {{"password", d}, {"se_password", d}});
        // insert() overwrites the existing key, so the rest of the body, including the digest
        // pair, stays valid.
        body.insert(key, value);
        QCOMPARE(call("POST", kPasswordLogin, Set::SignIn, body).value("code").toInt(-1), 100400);
    }

    void codeLogin_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("wrongCode");
        QTest::addColumn<bool>("wrongRand");
        QTest::addColumn<int>("code");
        QTest::newRow("right code") << 0 << false << false << 0;
        QTest::newRow("wrong code") << 0 << true << false << 100426;
        QTest::newRow("wrong rand_code") << 0 << false << true << 100426;
        // The two ages stand on either side of a 30-minute lifetime: 29 * 60 = 1740 is accepted
        // and 31 * 60 = 1860 gives 100447. The one-minute distance keeps the time the test itself
        // takes from tipping a row over.
        QTest::newRow("29 minutes old") << 1740 << false << false << 0;
        QTest::newRow("31 minutes old") << 1860 << false << false << 100447;
    }
    void codeLogin() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, wrongCode);
        QFETCH(bool, wrongRand);
        QFETCH(int, code);
        const QString account = "13800000003";
        // Confirms the starting point: this account is refused with 100464 even with its right
        // password, so the token below can come only from the code.
        QCOMPARE(passwordLogin(account, account, "Code@1234").value("code").toInt(-1), 100464);
        const QJsonObject sent = sendCode(account);
        QCOMPARE(sent.value("code").toInt(-1), 0);
        const QString rand = sent.value("data").toObject().value("rand_code").toString();
        QVERIFY(!rand.isEmpty());
        // Reads through the control interface what the server stored, and checks that it is the
        // value the reply gave. The digits themselves are not taken from the reply, they are
        // fetched the same way on the next line.
        QCOMPARE(m_sim.lastRandCode(account), rand);
        const QString verify = m_sim.lastVerificationCode(account);
        QCOMPARE(verify.size(), 6);
        // Moves the stored code back in time, so the test does not have to wait half an hour. It
        // must come after sendCode and before codeLogin.
        if (ageSeconds) QVERIFY(m_sim.ageCodes(account, ageSeconds));
        // Builds a code that is sure to differ yet keeps six digits. "000041" becomes 42 and is
        // padded to "000042"; "999999" wraps round to 0 and becomes "000000". Without the padding
        // a refusal might come from the length and not from the value.
        const QString typed =
            wrongCode ? QString::number((verify.toInt() + 1) % 1000000).rightJustified(6, '0') : verify;
        const QJsonObject r = codeLogin(account, wrongRand ? rand + "0" : rand, typed);
        QCOMPARE(r.value("code").toInt(-1), code);
        if (code != 0) return;
        const QJsonObject data = r.value("data").toObject();
        QVERIFY(!data.value("access_token").toString().isEmpty());
        QVERIFY(data.value("expire_time").isDouble());
        QVERIFY(!data.value("auth_code").toString().isEmpty());
        // A code signs in once.
        QCOMPARE(codeLogin(account, rand, verify).value("code").toInt(-1), 100426);
    }

    // With nothing requested since the reset there is no code to compare with, and the answer is
    // the same 100426 as for a wrong code.
    void codeLoginWithoutCodeRequest() {
        QCOMPARE(codeLogin("13800000003", "", "123456").value("code").toInt(-1), 100426);
    }

    // Covers two separate limits: 100439 for asking again too soon and 100445 for too many codes
    // in a day. The order of the steps matters, because every accepted request counts towards
    // both.
    void codeRequestLimits() {
        const QString account = "13800000003";
        QCOMPARE(sendCode(account).value("code").toInt(-1), 0);
        QCOMPARE(sendCode(account).value("code").toInt(-1), 100439);
        // Forgets the code accepted above. Otherwise it would use up one of the three allowed for
        // the day and the loop would fail in its last round.
        QVERIFY(m_sim.resetCodeLimits(account));
        for (int i = 0; i < 3; ++i) {  // the daily limit of the test world
            QCOMPARE(sendCode(account).value("code").toInt(-1), 0);
            // Ages the last code past the wait between two requests, so the next one is not
            // stopped by 100439. After three rounds the wait is over too, which is why the refusal
            // below must be 100445.
            QVERIFY(m_sim.ageCodes(account, 61));
        }
        QCOMPARE(sendCode(account).value("code").toInt(-1), 100445);
        QVERIFY(m_sim.ageCodes(account, 86400));  // a day later
        QCOMPARE(sendCode(account).value("code").toInt(-1), 0);
        QCOMPARE(sendCode("13900000000").value("code").toInt(-1), 100421);
    }

    // A wrong signature in the body is answered with 100401, like a wrong header signature, while
    // other faults in the body give 100400.
    void codeRequestBodyChecked_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("body sig with another key")
            << "sig" << QJsonValue(md5("13800000003TERMINALx")) << 100401;
        QTest::newRow("timestamp differs from the header") << "timestamp" << QJsonValue(12345) << 100400;
        QTest::newRow("timestamp as text") << "timestamp" << QJsonValue("12345") << 100400;
        QTest::newRow("captcha_type as text") << "captcha_type" << QJsonValue("2") << 100400;
        QTest::newRow("code_type") << "code_type" << QJsonValue("LOGIN") << 100400;
    }
    void codeRequestBodyChecked() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, code);
        const QString account = "13800000003";
        // One second is used for the header signature, the Timestamp line and the body, so the
        // unmodified body would be accepted and the replaced key is the sole reason for refusal.
        const qint64 secs = nowSecs();
        QJsonObject body =
            merged(accountKeys(account), {{"code_type", "TERMINAL"},
                                          {"sig", md5((account + "TERMINAL" + appKey()).toUtf8())},
                                          {"timestamp", secs},
                                          {"phone_code", "86"},
                                          {"language", "en-US"},
                                          {"captcha_type", 2},
                                          {"captcha_verify_param", ""}});
        body.insert(key, value);
        const QJsonObject r =
            send("POST", kSendCode, headerLines(Set::SignIn, sigAt(secs), secs, QString()), body).json();
        QCOMPARE(r.value("code").toInt(-1), code);
        // A refused request must not create a code. The check needs the reset in init(), since a
        // code left from an earlier row would make it fail.
        QVERIFY(m_sim.lastVerificationCode(account).isEmpty());
    }

    // Follows one token through its life: valid, expired, exchanged for a new one, retired.
    // Refreshing is possible only in the expired state; before that the answer is 100416 and after
    // the exchange 100411.
    void expiredTokenIsRefreshed() {
        const QString token = signIn();
        QVERIFY(!token.isEmpty());
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, token).value("code").toInt(-1), 0);
        QCOMPARE(refresh(token).value("code").toInt(-1), 100416);  // still valid

        // Expires tokens by account and returns how many it touched. The result is 1 because this
        // test signed in exactly once; another signIn() above would change the count.
        QCOMPARE(m_sim.expireToken("13800000001"), 1);
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, token).value("code").toInt(-1), 100410);
        const QJsonObject r = refresh(token);
        QCOMPARE(r.value("code").toInt(-1), 0);
        const QString fresh = r.value("data").toObject().value("access_token").toString();
        QVERIFY(!fresh.isEmpty());
        QVERIFY(fresh != token);
        QVERIFY(r.value("data").toObject().value("expire_time").isDouble());
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, fresh).value("code").toInt(-1), 0);

        // The old token is retired: calls and a second refresh fail.
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, token).value("code").toInt(-1), 100410);
        QCOMPARE(refresh(token).value("code").toInt(-1), 100411);
    }

    // A token the server never issued and an empty one both give 100411, the same answer as a
    // token that was already exchanged.
    void refreshOfUnknownToken() {
        QCOMPARE(refresh("feedfacefeedfacefeedfacefeedface").value("code").toInt(-1), 100411);
        QCOMPARE(refresh("").value("code").toInt(-1), 100411);
    }

    void authorisedCallsNeedAValidToken_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("user info") << "GET" << kUserInfo << QJsonObject();
        QTest::newRow("nickname") << "POST" << kUserEdit << QJsonObject{{"name", "x"}};
        QTest::newRow("logout") << "GET" << kLogout + "?terminal=" + kTerminal << QJsonObject();
        QTest::newRow("upgrade") << "GET"
                                 << kUpgrade + "?area_code=CN&client_type=PC&cur_soft_ver=1.0.6&language=en"
                                 << QJsonObject();
        QTest::newRow("credentials") << "GET" << kSts + "?terminal=" + kTerminal << QJsonObject();
    }
    void authorisedCallsNeedAValidToken() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // An empty token and an unknown one are both refused with 100410. The same request then
        // succeeds with a real token, which shows that path, query and body were right and the
        // token alone was at fault.
        QCOMPARE(call(method, path, Set::Authorised, body, QString()).value("code").toInt(-1), 100410);
        QCOMPARE(call(method, path, Set::Authorised, body, "0123456789abcdef").value("code").toInt(-1),
                 100410);
        // Signing in again for every row matters for the logout row, whose successful call ends
        // the token it was made with.
        const QString token = signIn();
        QCOMPARE(call(method, path, Set::Authorised, body, token).value("code").toInt(-1), 0);
    }

    void profileAndEdits() {
        const QString token = signIn();
        QJsonObject info = call("GET", kUserInfo, Set::Authorised, {}, token);
        QCOMPARE(info.value("code").toInt(-1), 0);
        QJsonObject data = info.value("data").toObject();
        QCOMPARE(data.value("uid").toString(), QString("10000001"));
        QCOMPARE(data.value("phone").toString(), QString("13800000001"));
        QCOMPARE(data.value("name").toString(), QString("Lin"));
        QCOMPARE(data.value("country_code").toString(), QString("CN"));
        QCOMPARE(data.value("identity_id").toString(), QString("ident-10000001"));
        // The type is checked before the value, so that a number sent as text fails here with a
        // clear cause and not as a plain mismatch on the next line.
        QVERIFY(data.value("terminal_manage").isDouble());
        QCOMPARE(data.value("terminal_manage").toInt(), 1);

        QCOMPARE(
            call("POST", kUserEdit, Set::Authorised, {{"name", "Lin Wei"}}, token).value("code").toInt(-1),
            0);
        QCOMPARE(call("POST", kUserEdit, Set::Authorised, {{"avatar", "https://store.example/a.png"}}, token)
                     .value("code")
                     .toInt(-1),
                 0);
        // An edit may change one key at a time. Both together are refused as a whole: the profile
        // read below still has "Lin Wei" and the earlier avatar, not "a" and "b".
        QCOMPARE(call("POST", kUserEdit, Set::Authorised, {{"name", "a"}, {"avatar", "b"}}, token)
                     .value("code")
                     .toInt(-1),
                 100400);
        data = call("GET", kUserInfo, Set::Authorised, {}, token).value("data").toObject();
        QCOMPARE(data.value("name").toString(), QString("Lin Wei"));
        QCOMPARE(data.value("avatar").toString(), QString("https://store.example/a.png"));
        // Reads the account through the control interface as well, so the edit is shown to be in
        // the server's own data and not just in the reply to this token.
        QCOMPARE(m_sim.account("13800000001").value("name").toString(), QString("Lin Wei"));

        // Logout comes last because it ends the token: the same user info call that worked before
        // now gives 100410.
        QCOMPARE(call("GET", kLogout + "?terminal=" + kTerminal, Set::Authorised, {}, token)
                     .value("code")
                     .toInt(-1),
                 0);
        QCOMPARE(call("GET", kUserInfo, Set::Authorised, {}, token).value("code").toInt(-1), 100410);
    }

    // The profile edits outlive a restart of the local cloud; a fresh start or a reset forgets them.
    void profileEditsSurviveARestart() {
        const QString photo = "https://norvik-china.oss-china.localhost/avatar/10000001/20240305101010.jpg";
        // Kept from before the edits, to show later that saving one account's profile does not
        // alter another's.
        const QString otherName = m_sim.account("demo@example.com").value("name").toString();
        // Signs in for every edit, as profile() does for every read, so the test does not depend
        // on a token living through a restart.
        auto edit = [this](const QJsonObject& body) {
            return call("POST", kUserEdit, Set::Authorised, body, signIn()).value("code").toInt(-1);
        };
        auto profile = [this] { return call("GET", kUserInfo, Set::Authorised, {}, signIn()).value("data").toObject(); };
        QCOMPARE(edit({{"name", "Lin Wei"}}), 0);
        QCOMPARE(edit({{"avatar", photo}}), 0);

        QVERIFY2(m_sim.restart(), qPrintable(m_sim.error()));
        QJsonObject data = profile();
        QCOMPARE(data.value("name").toString(), QString("Lin Wei"));
        QCOMPARE(data.value("avatar").toString(), photo);
        QCOMPARE(m_sim.account("demo@example.com").value("name").toString(), otherName);
        // A later edit of one key keeps the other.
        QCOMPARE(edit({{"name", "Lin W."}}), 0);
        QVERIFY2(m_sim.restart(), qPrintable(m_sim.error()));
        data = profile();
        QCOMPARE(data.value("name").toString(), QString("Lin W."));
        QCOMPARE(data.value("avatar").toString(), photo);

        // With true the server starts afresh and drops the saved edits, so the name is the seeded
        // "Lin" again and the avatar is empty.
        QVERIFY2(m_sim.restart(true), qPrintable(m_sim.error()));
        data = profile();
        QCOMPARE(data.value("name").toString(), QString("Lin"));
        QCOMPARE(data.value("avatar").toString(), QString());

        QCOMPARE(edit({{"name", "Lin Wei"}}), 0);
        // The restart after the reset is the real check. If reset() cleared just the running
        // state, the saved "Lin Wei" would come back here.
        QVERIFY(m_sim.reset());
        QVERIFY2(m_sim.restart(), qPrintable(m_sim.error()));
        QCOMPARE(profile().value("name").toString(), QString("Lin"));
    }

    // The offer is the same for both rows except for the description, which follows the language
    // in the query. The Chinese text goes through fromUtf8 because the source file stores it as
    // UTF-8 bytes.
    void upgradeOffer_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("description");
        QTest::newRow("en") << "en"
                            << "Faster live view.\nFixes for playback.";
        QTest::newRow("zh-Hans") << "zh-Hans" << QString::fromUtf8("实时预览更快。\n修复回放问题。");
    }
    void upgradeOffer() {
        QFETCH(QString, language);
        const QString token = signIn();
        const QJsonObject r =
            call("GET", kUpgrade + "?area_code=GB&client_type=PC&cur_soft_ver=1.0.6&language=" + language,
                 Set::Authorised, {}, token);
        QCOMPARE(r.value("code").toInt(-1), 0);
        const QJsonObject d = r.value("data").toObject();
        QCOMPARE(d.value("soft_ver").toString(), QString("1.0.7"));
        QVERIFY(d.value("soft_url").toString().startsWith("https://"));
        QCOMPARE(d.value("soft_hash").toString(), QString("5d41402abc4b2a76b9719d911017c592"));
        QTEST(d.value("description").toString(), "description");
        QVERIFY(d.value("upgrade_rule_code").isDouble());
        QCOMPARE(d.value("upgrade_rule_code").toInt(), 2);
        // The same query with another client type is refused with 100400, so the offer depends on
        // client_type=PC and is not given to whoever asks.
        QCOMPARE(call("GET", kUpgrade + "?area_code=GB&client_type=MAC&cur_soft_ver=1.0.6&language=en",
                      Set::Authorised, {}, token)
                     .value("code")
                     .toInt(-1),
                 100400);
    }

    void customerService_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("phoneStatus");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::newRow("CN") << "CN" << 1 << 2 << "400-000-0000"
                            << "support-cn@example.com";
        QTest::newRow("other country") << "GB" << 2 << 1 << ""
                                       << "support@example.com";
    }
    void customerService() {
        QFETCH(QString, country);
        // Asked before sign-in, with an empty token.
        const QJsonObject r =
            call("POST", kCustomer, Set::Authorised,
                 {{"appId", "Norvik"}, {"countryCode", country}, {"projectId", "Norvik Security"}});
        QCOMPARE(r.value("code").toInt(-1), 0);
        const QJsonObject d = r.value("data").toObject();
        QTEST(d.value("onlineCustomer").toInt(), "online");
        QTEST(d.value("phoneCustomerStatus").toInt(), "phoneStatus");
        QTEST(d.value("phoneCustomer").toString(), "phone");
        QCOMPARE(d.value("emailCustomerStatus").toInt(), 2);
        QTEST(d.value("emailCustomer").toString(), "email");
        QVERIFY(d.value("onlineCustomerStatus").isDouble());
    }

    void stsCredentials() {
        // Each signIn() is evaluated anew, so the two calls in this test use separate sign-ins and
        // still have to return different credentials.
        const QJsonObject r = call("GET", kSts + "?terminal=" + kTerminal, Set::Authorised, {}, signIn());
        QCOMPARE(r.value("code").toInt(-1), 0);
        const QJsonObject d = r.value("data").toObject();
        // Fresh credentials per call, named after the world's key id, valid for an hour.
        QVERIFY2(d.value("access_key_id").toString().startsWith("STS.LOCALKEYID0001."),
                 qPrintable(d.value("access_key_id").toString()));
        QVERIFY(d.value("access_key_secret").toString().size() >= 32);
        QVERIFY(d.value("security_token").toString().size() >= 32);
        // Parsed as ISO 8601. The text needs its UTC mark or offset, because Qt reads a time
        // without one as local time, and the one-hour check below would then be off by the time
        // zone.
        const QDateTime expires = QDateTime::fromString(d.value("expiration").toString(), Qt::ISODate);
        QVERIFY2(expires.isValid(), qPrintable(d.value("expiration").toString()));
        // Allows a minute either way for a slow run and for rounding. An expiry 3598 seconds ahead
        // gives a difference of 2 and passes.
        QVERIFY(qAbs(expires.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() - 3600) < 60);
        const QJsonObject again =
            call("GET", kSts + "?terminal=" + kTerminal, Set::Authorised, {}, signIn()).value("data").toObject();
        QVERIFY(again.value("access_key_id").toString() != d.value("access_key_id").toString());
        QVERIFY(again.value("security_token").toString() != d.value("security_token").toString());
    }

    void storageStatus_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("remain");
        QTest::newRow("own camera") << "iot-cam-0001" << 0 << 1 << 2592000.0;
        QTest::newRow("shared camera") << "iot-cam-0002" << 0 << 0 << 0.0;
        QTest::newRow("recorder channel") << "iot-nvr-0001-ch1" << 0 << 1 << 604800.0;
        QTest::newRow("unknown device") << "iot-none" << 100404 << 0 << 0.0;
    }
    void storageStatus() {
        QFETCH(QString, iotId);
        QFETCH(int, code);
        // The id is percent-encoded as any query value should be, so a seeded id with reserved
        // characters could be added to the table without breaking the URL.
        const QJsonObject r =
            call("GET", kStorage + "?iotid=" + QUrl::toPercentEncoding(iotId), Set::Query, {}, signIn());
        QCOMPARE(r.value("code").toInt(-1), code);
        if (code != 0) return;
        const QJsonObject d = r.value("data").toObject();
        // -1 stands for a missing key. The shared camera is expected to report 0, which a plain
        // toInt() would also return if the key were not there at all.
        QTEST(d.value("service_status").toInt(-1), "status");
        QVERIFY(d.value("remain_time").isDouble());
        QTEST(d.value("remain_time").toDouble(), "remain");
        QVERIFY(d.value("commodity_code").isString());
        QVERIFY(d.value("can_get_free").isString());
    }

    void hiddenChannels() {
        const QJsonObject body{
            {"channels", QJsonArray{QJsonObject{{"channel_number", 2}}, QJsonObject{{"channel_number", 3}}}},
            {"sn", "NVR0001"}};
        const QJsonObject r = call("POST", kHide, Set::Query, body, signIn());
        QCOMPARE(r.value("code").toInt(-1), 0);
        const QJsonArray channels = r.value("data").toObject().value("channels").toArray();
        // QCOMPARE leaves the function when it fails, so the indexes 0 and 1 below are reached
        // only when both entries exist.
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].toObject().value("channel_number").toInt(), 2);
        // Channel 2 is visible and channel 3 hidden, in the order they were asked for. The default
        // of -1 keeps a missing "hide" from passing as the visible value 0.
        QCOMPARE(channels[0].toObject().value("hide").toInt(-1), 0);
        QCOMPARE(channels[1].toObject().value("channel_number").toInt(), 3);
        QCOMPARE(channels[1].toObject().value("hide").toInt(-1), 1);
        // An empty channel list is a valid question with an empty answer, not an error.
        const QJsonObject empty =
            call("POST", kHide, Set::Query, {{"channels", QJsonArray()}, {"sn", "NVR0001"}}, signIn());
        QCOMPARE(empty.value("code").toInt(-1), 0);
        QVERIFY(empty.value("data").toObject().value("channels").toArray().isEmpty());
    }

    void sharePermission_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("code");
        QTest::newRow("shared camera") << "share_uuid=10000001&dev_type=ipc&sn=CAM0002" << 0;
        // The account's own camera is known but not shared with it, hence 100404. The two rows
        // below are malformed questions and give 100400: share_uuid has to be the signed-in uid,
        // 10000001, and dev_type a known kind.
        QTest::newRow("own camera") << "share_uuid=10000001&dev_type=ipc&sn=CAM0001" << 100404;
        QTest::newRow("someone else's uid") << "share_uuid=10000002&dev_type=ipc&sn=CAM0002" << 100400;
        QTest::newRow("unknown kind") << "share_uuid=10000001&dev_type=tv&sn=CAM0002" << 100400;
    }
    void sharePermission() {
        QFETCH(QString, query);
        QFETCH(int, code);
        const QJsonObject r = call("GET", kShare + "?" + query, Set::Query, {}, signIn());
        QCOMPARE(r.value("code").toInt(-1), code);
        if (code != 0) return;
        const QJsonObject d = r.value("data").toObject();
        QCOMPARE(d.value("video_control").toInt(-1), 1);
        QCOMPARE(d.value("playback").toInt(-1), 1);
        QCOMPARE(d.value("nightVision").toInt(-1), 1);
        QCOMPARE(d.value("voice").toInt(-1), 0);
        // These flags are checked for type alone, so the seeded values may change freely. The key
        // is passed as the failure message, as the loop would otherwise not show which one was
        // wrong.
        for (const char* k : {"cloud_storage", "dev_manage", "light", "one_key_alarm", "osd", "shelter"})
            QVERIFY2(d.value(k).isDouble(), k);
    }

    void deviceQueryWithExpiredToken() {
        const QString token = signIn();
        // Expires this one token by its value, unlike expireToken(), which goes by account. The
        // device queries then answer with the same 100410 as the authorised calls.
        QVERIFY(m_sim.expireAccessToken(token) == 1);
        QCOMPARE(call("GET", kStorage + "?iotid=iot-cam-0001", Set::Query, {}, token).value("code").toInt(-1),
                 100410);
    }

    void requestLogKeepsHeaderLines() {
        // The exact counts below include whatever the log held before, so it is emptied first and
        // nothing but the two sends may come in between.
        QVERIFY(m_sim.clearRequests());
        const qint64 secs = nowSecs();
        const QStringList lines = headerLines(Set::SignIn, sigAt(secs), secs, QString());
        const QJsonObject body = merged(accountKeys("13800000001"), terminalFields());
        // The replies are ignored on purpose. Neither request has to succeed, as the body lacks a
        // password and "tok" is no issued token; both must still be logged.
        send("POST", kPasswordLogin, lines, body);
        // "%2D" is an escaped hyphen, which needs no escaping. Finding it unchanged in the log
        // shows that the query is kept as sent and not decoded and encoded again.
        send("GET", kStorage + "?iotid=iot%2Dcam", headerLines(Set::Query, sigAt(secs), secs, "tok"));

        const QList<CloudSimRequest> logged = m_sim.requests(kPasswordLogin);
        QCOMPARE(logged.size(), 1);
        const CloudSimRequest& r = logged.first();
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.path, kPasswordLogin);
        // Compares the bytes of the body, which works because send() uses the same compact form.
        QCOMPARE(r.body.toUtf8(), QJsonDocument(body).toJson(QJsonDocument::Compact));
        QCOMPARE(r.header("Timestamp"), QString::number(secs));
        QCOMPARE(r.header("App-Id"), QString("Norvik"));
        // The client's lines, as sent and in order, among the transport's own.
        QStringList own;
        // Keeps the logged lines that match one of ours exactly, in logged order. Comparing the
        // result with the whole list then catches a changed space, a missing line, a repeated one
        // or a different order.
        for (const QString& h : r.headers)
            if (lines.contains(h)) own << h;
        QCOMPARE(own, lines);
        QVERIFY(r.answered);
        QVERIFY(r.hasCode);

        const QList<CloudSimRequest> queries = m_sim.requests(kStorage);
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().query, QString("iotid=iot%2Dcam"));
        QVERIFY(queries.first().headers.contains("nk-uuid: 1.0.6"));
        // Two in total, although the log has been read twice by now, so reading it adds no
        // entries.
        QCOMPARE(m_sim.requests().size(), 2);
        QVERIFY(m_sim.clearRequests());
        QVERIFY(m_sim.requests().isEmpty());
    }

    // kNoCode means that no result code is scripted, and an HTTP status of 0 leaves the usual 200.
    // A null rawBody asks for the normal envelope with the given code, a non-null one replaces the
    // body as it stands.
    void scriptedReplies_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("rawBody");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expectedStatus");
        QTest::newRow("result code") << 100475 << 0 << QString() << 1 << 200;
        QTest::newRow("result code, twice") << 100446 << 0 << QString() << 2 << 200;
        QTest::newRow("HTTP error") << 0 << 500 << QString() << 1 << 500;
        QTest::newRow("HTML page") << CloudSimProcess::kNoCode << 0 << QString("<html>busy</html>") << 1
                                   << 200;
        QTest::newRow("null") << CloudSimProcess::kNoCode << 0 << QString("null") << 1 << 200;
        QTest::newRow("empty body") << CloudSimProcess::kNoCode << 502 << QString("") << 1 << 502;
    }
    void scriptedReplies() {
        QFETCH(int, code);
        QFETCH(int, httpStatus);
        QFETCH(QString, rawBody);
        QFETCH(int, count);
        QFETCH(int, expectedStatus);
        const QString token = signIn();
        // The third argument is the delay in milliseconds, 0 here. The script is set after
        // signIn(), is tied to kUserInfo and serves count requests before it runs out.
        QVERIFY(m_sim.scriptReply(kUserInfo, code, 0, httpStatus, rawBody, count));
        for (int i = 0; i < count; ++i) {
            const qint64 secs = nowSecs();
            const CloudSimHttpResult r =
                send("GET", kUserInfo, headerLines(Set::Authorised, sigAt(secs), secs, token));
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.status, long(expectedStatus));
            // isNull and not isEmpty: the "empty body" row has a raw body that is empty but not
            // null, and it must be compared as text, as there is no JSON to read.
            if (rawBody.isNull()) {
                QCOMPARE(r.json().value("code").toInt(-1), code);
                QVERIFY(r.json().value("data").toObject().isEmpty());
            } else {
                QCOMPARE(QString::fromUtf8(r.body), rawBody);
            }
        }
        // Then the normal reply again.
        const QJsonObject normal = call("GET", kUserInfo, Set::Authorised, {}, token);
        QCOMPARE(normal.value("code").toInt(-1), 0);
        QCOMPARE(normal.value("data").toObject().value("uid").toString(), QString("10000001"));
        // The sign-in went to another path, so this path has just the scripted calls and the
        // normal one: with count 2 that is three entries, the first marked as scripted and the
        // last not.
        const QList<CloudSimRequest> logged = m_sim.requests(kUserInfo);
        QCOMPARE(logged.size(), count + 1);
        QVERIFY(logged.first().scripted);
        QVERIFY(!logged.last().scripted);
    }

    void scriptedDelay() {
        // A delay longer than the caller waits: the transfer times out; the next request is answered.
        QVERIFY(m_sim.scriptReply(kCheck, CloudSimProcess::kNoCode, 3000));
        qint64 secs = nowSecs();
        const CloudSimHttpResult slow =
            send("POST", kCheck, headerLines(Set::AccountCheck, sigAt(secs), secs, QString()),
                 {{"phone", "13800000001"}}, 500);
        QVERIFY(!slow.ok);
        // The clock is read again, since the timed-out request has used up time and the signature
        // must belong to the second in the header.
        secs = nowSecs();
        const CloudSimHttpResult next =
            send("POST", kCheck, headerLines(Set::AccountCheck, sigAt(secs), secs, QString()),
                 {{"phone", "13800000001"}});
        QVERIFY2(next.ok, qPrintable(next.error));
        QCOMPARE(next.json().value("code").toInt(-1), 0);

        // A delay alone keeps the normal reply, checks included.
        QVERIFY(m_sim.scriptReply(kCheck, CloudSimProcess::kNoCode, 50));
        // Asks about an unregistered phone on purpose: 100421 comes from the server's own lookup,
        // so the script has delayed the reply without replacing it.
        const QJsonObject delayed = call("POST", kCheck, Set::AccountCheck, {{"phone", "13900000000"}});
        QCOMPARE(delayed.value("code").toInt(-1), 100421);
    }

    void clearedScriptsNoLongerApply() {
        // A count of 0 keeps the script in force for any number of requests. Two calls get the
        // scripted code, where a single-use script would have run out after the first.
        QVERIFY(m_sim.scriptReply(kCheck, 100475, 0, 0, QString(), 0));  // until cleared
        QCOMPARE(call("POST", kCheck, Set::AccountCheck, {{"phone", "13800000001"}}).value("code").toInt(-1),
                 100475);
        QCOMPARE(call("POST", kCheck, Set::AccountCheck, {{"phone", "13800000001"}}).value("code").toInt(-1),
                 100475);
        QVERIFY(m_sim.clearScripts(kCheck));
        QCOMPARE(call("POST", kCheck, Set::AccountCheck, {{"phone", "13800000001"}}).value("code").toInt(-1),
                 0);
    }

    // These refusals are HTTP statuses and not envelope codes: 404 for an unknown path, 405 for a
    // known path with the wrong method. The control interface answers an unknown command with 404
    // as well, returned through the status pointer.
    void unknownPathAndMethod() {
        const qint64 secs = nowSecs();
        const QStringList lines = headerLines(Set::AccountCheck, sigAt(secs), secs, QString());
        QCOMPARE(send("POST", "/nk/none", lines).status, 404L);
        QCOMPARE(send("GET", kCheck, lines).status, 405L);
        long status = 0;
        m_sim.admin("GET", "nothing", {}, &status);
        QCOMPARE(status, 404L);
    }

    void endsOnTerminate() {
        // A second server next to m_sim, so that stopping it does not take the shared one away
        // from other tests.
        CloudSimProcess other;
        QVERIFY2(other.start(), qPrintable(other.error()));
        QVERIFY(other.isRunning());
        QVERIFY(other.admin("GET", "ping").value("ok").toBool());
        other.stop();
        // Checked after stop(), so it covers a server that was running and had already answered a
        // request, not one that failed while starting.
        QVERIFY(other.exitedCleanly());
        // The shared settings pointed at the other process; point them back.
        QVERIFY(m_sim.applySettings());
    }

    // Stops the shared server explicitly, so that a bad exit counts as a test failure and does not
    // go unnoticed when m_sim is destroyed.
    void cleanupTestCase() {
        m_sim.stop();
        QVERIFY(m_sim.exitedCleanly());
    }
};

// The .moc include below has to follow the class: a Q_OBJECT class declared in a source file gets
// its meta-object code from there, and QtTest finds the slots through it.
KVS_TEST_MAIN(TestCloudSim)
#include "tst_cloudsim.moc"
