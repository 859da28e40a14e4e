// The device-cloud side of the local cloud: open-account login, the IoT API answered from the world,
// paging, sessions, the pushes on the event broker and the admin controls behind them.
#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "CloudSim.h"
#include "MqttProbe.h"
#include "TestSupport.h"

namespace {

// Both accounts take the same kPassword, so the helpers below need just the account to sign in.
// The uid is what appears in broker topics: pushes for kLin go out under "kvs/10000001/", those
// for kAlex under "kvs/10000002/".
const QString kLin = QStringLiteral("13800000001");        // uid 10000001
const QString kAlex = QStringLiteral("demo@example.com");  // uid 10000002
const QString kPassword = QStringLiteral("Demo@1234");

// These paths are relative to the IoT API root. The call() helper passes them on as they are,
// while tests that send a raw request, script a reply or read the request log put "/iot/api" in
// front. A new path also needs an entry in versionOf.
const QString kBindings = QStringLiteral("/uc/listBindingByAccount");
const QString kProps = QStringLiteral("/thing/properties/get");
const QString kStatus = QStringLiteral("/thing/status/get");
const QString kInvoke = QStringLiteral("/thing/service/invoke");
const QString kSet = QStringLiteral("/thing/properties/set");
const QString kEvents = QStringLiteral("/vision/customer/event/query");
const QString kMonth = QStringLiteral("/vision/customer/monthrecord/query");
const QString kRecords = QStringLiteral("/vision/customer/record/query");
const QString kFacts = QStringLiteral("/_media/facts");

// Looks up the apiVersion that goes out with a path. The versions differ per path and the cloud
// answers 400 to a wrong one, as wrongVersionOrShape checks. A path without an entry gives an
// empty string here instead of an error, so a forgotten entry shows up only in the answers.
QString versionOf(const QString& path) {
    static const QMap<QString, QString> versions{
        {kBindings, "1.0.8"}, {kProps, "1.0.2"}, {kStatus, "1.0.4"},  {kInvoke, "1.0.5"}, {kSet, "1.0.5"},
        {kEvents, "2.1.5"},   {kMonth, "2.0.1"}, {kRecords, "2.1.3"}, {kFacts, "1.0"}};
    return versions.value(path);
}

// A zone built from an offset has no daylight-saving rules, so a day in it is exactly 86400
// seconds long. The day windows depend on that. Cameras that change their clocks are tested with
// explicit UTC times in daylightSaving instead.
QTimeZone fixedZone(int offsetSeconds) { return QTimeZone(offsetSeconds); }

// The local day `days` away from the anchor's, in a fixed-offset zone: [00:00:00, 23:59:59] in Unix seconds.
QPair<qint64, qint64> dayWindow(qint64 anchorMs, int offsetSeconds, int days) {
    // The calendar date is taken in the zone before the days are added, because the UTC date may
    // differ. With an anchor of 2024-07-01T20:00:00Z and an offset of 28800, the local date is
    // already 2 July, so days = -1 gives 1 July: from 2024-06-30T16:00:00Z to
    // 2024-07-01T15:59:59Z.
    const QDate date =
        QDateTime::fromMSecsSinceEpoch(anchorMs, fixedZone(offsetSeconds)).date().addDays(days);
    // Both ends belong to the day, so second is first + 86399. The values are seconds: the
    // recording queries take them as they are, and the event queries need them multiplied by 1000.
    return {QDateTime(date, QTime(0, 0), fixedZone(offsetSeconds)).toSecsSinceEpoch(),
            QDateTime(date, QTime(23, 59, 59), fixedZone(offsetSeconds)).toSecsSinceEpoch()};
}

// An entry that lacks the key, or holds something other than a string there, adds an empty string.
// The result therefore has the length and order of the list, and an index found in it can be used
// on the list itself.
QStringList idsOf(const QJsonArray& list, const char* key) {
    QStringList ids;
    for (const QJsonValue& v : list) ids.append(v.toObject().value(key).toString());
    return ids;
}

}  // namespace

// Qt Test runs the parameterless private slots in the order they are declared, with init() before
// each test and before each row of a data-driven one. A _data slot runs ahead of its rows, so it
// can hold only constants; tokens and broker sign-ins are made inside the test. Most tests act
// through the IoT API or an admin control of m_sim, then compare the API answer, the push on the
// broker and the list of recorded commands.
class TestCloudSimDevices : public QObject {
    Q_OBJECT

private:
    // One process serves all the tests, because starting it with its broker for each would be
    // slow. Tests change its world freely and count on init() to put it back.
    CloudSimProcess m_sim;

    // Signs in anew on each call and returns the token that the API expects as clientValue. A
    // token does not outlive a reset, so it has to be fetched within the test that uses it.
    // badClientValue relies on one call making exactly one session.
    QString session(const QString& account = kLin) const { return m_sim.iotSession(account, kPassword); }

    // Returns the whole envelope with its "code", for tests that expect a refusal. Tests that only
    // want the content of a successful answer use data() instead.
    QJsonObject call(const QString& path, const QJsonObject& params, const QString& clientValue) const {
        return m_sim.iot(path, versionOf(path), params, clientValue);
    }
    QJsonValue data(const QString& path, const QJsonObject& params, const QString& clientValue) const {
        const QJsonObject r = call(path, params, clientValue);
        // The answer is logged but not failed here, since the helper returns a value and QVERIFY
        // cannot be used in such a function. The caller's own comparison then fails on the missing
        // content, and the log shows the code and message behind it.
        if (r.value("code").toInt() != 200) qWarning() << path << r;
        return r.value("data");
    }
    // The answer has two levels named "data": data() takes off the envelope, and the object inside
    // carries the list next to "total". A page size of 200 is more than any account here has
    // devices, so the default call returns the complete list.
    QJsonArray bindings(const QString& clientValue, int pageNo = 1, int pageSize = 200) const {
        return data(kBindings, {{"pageNo", pageNo}, {"pageSize", pageSize}}, clientValue)
            .toObject()
            .value("data")
            .toArray();
    }
    // Returns the envelope, because most callers check its code. For the memory card queries the
    // device's reply sits one level deeper, so those callers read "data" twice before they reach
    // TimeList or RecordFlags.
    QJsonObject invoke(const QString& iotId, const QString& identifier, const QJsonObject& args,
                       const QString& clientValue) const {
        return call(kInvoke, {{"args", args}, {"identifier", identifier}, {"iotId", iotId}}, clientValue);
    }
    // Takes milliseconds, unlike the recording queries, which take seconds. Pages count from 0
    // here but from 1 in the device list. An eventType of 0 does not filter: for day -2 it yields
    // 146 events where type 2 yields one. The page size is fixed at 100, which the expected counts
    // in the event tests rest on.
    QJsonObject eventPage(const QString& iotId, qint64 beginMs, qint64 endMs, int page,
                          const QString& clientValue, int eventType = 0) const {
        // JSON numbers are doubles, and QJsonValue has a constructor for them. Millisecond times
        // stay exact, as they are far below 2^53.
        return data(kEvents,
                    {{"beginTime", double(beginMs)},
                     {"endTime", double(endMs)},
                     {"eventType", eventType},
                     {"iotId", iotId},
                     {"pageSize", 100},
                     {"pageStart", page},
                     {"pictureType", 0}},
                    clientValue)
            .toObject();
    }
    // Subscribes to the account's topics with the broker sign-in of a new session of it.
    bool openProbe(MqttProbe& probe, const QString& account) const {
        // An invalid sign-in ends the chain before a connection is tried, so the caller's QVERIFY
        // covers login, connect and subscribe together. Open the probe before causing the change
        // whose push is awaited; otherwise the push may go out before the subscription exists.
        const CloudSimProcess::BrokerLogin login = m_sim.brokerLogin(account, kPassword);
        return login.valid() &&
               probe.open(m_sim.mqttPort(), {m_sim.caFile(), login.username, login.password}, login.topic);
    }

private slots:
    // When a check fails here, Qt Test skips all the tests instead of letting each one fail by
    // itself. The port is above 0 only for a process started with a broker;
    // pushesListedWithoutBroker shows 0 for one without.
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY(m_sim.mqttPort() > 0);
        QVERIFY(m_sim.brokerConnected());
    }
    // Undoes changed devices, bindings and sessions, and empties the lists of commands, requests
    // and pushes. Tests compare exact counts, such as one recorded command or two logged requests,
    // so entries left by an earlier test or data row would break them.
    void init() { QVERIFY(m_sim.reset()); }

    void settingsNameTheBroker() {
        // The client learns the broker's address from this file, so the port in it has to be the
        // one this run really listens on, not a fixed number.
        QFile f(m_sim.settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject s = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(s.value("mqtt_host").toString(), QString("127.0.0.1"));
        QCOMPARE(s.value("mqtt_port").toInt(), m_sim.mqttPort());
        QCOMPARE(s.value("device_cloud").toString(), m_sim.baseUrl());
    }

    // ---- the event broker's access ----

    void brokerRefusesClient_data() {
        // Sign-ins are created per session at run time and cannot stand in a table. The word "lin"
        // is replaced in the test by the real user name or password of a fresh session.
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("username");  // "lin": the session's own user
        QTest::addColumn<QString>("password");  // "lin": the session's own password
        QTest::addColumn<bool>("answered");     // a CONNACK came (a refusal), not a cut connection
        // This row uses a valid user and password, so the missing TLS is the only thing that can
        // make the connection fail. The other rows connect over TLS and vary the sign-in alone.
        QTest::newRow("plain MQTT") << false << "lin" << "lin" << false;
        QTest::newRow("anonymous") << true << "" << "" << true;
        QTest::newRow("wrong password") << true << "lin" << "not-the-password" << true;
        QTest::newRow("unknown user") << true << "s-0000000000000000" << "lin" << true;
    }
    void brokerRefusesClient() {
        QFETCH(bool, tls);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, answered);
        const CloudSimProcess::BrokerLogin lin = m_sim.brokerLogin(kLin, kPassword);
        QVERIFY(lin.valid());
        MqttProbe probe;
        // An empty CA path makes the probe connect without TLS. Together with the replaced "lin"
        // values, each row differs from a working sign-in in just the point it names.
        const int rc = probe.connect(m_sim.mqttPort(), {tls ? m_sim.caFile() : QString(),
                                                        username == "lin" ? lin.username : username,
                                                        password == "lin" ? lin.password : password});
        QVERIFY2(rc != 0, "the broker took the client");
        // The result has three outcomes: 0 for accepted, kNoAnswer for a connection that ended
        // without a reply, and another code for a refusal. With 0 excluded above, this tells the
        // last two apart. A wrong password must give a code, plain MQTT must give kNoAnswer.
        QCOMPARE(rc != MqttProbe::kNoAnswer, answered);
    }

    // A session reads its own account's pushes only, whatever it subscribes to.
    void brokerKeepsAccountsApart() {
        const CloudSimProcess::BrokerLogin alex = m_sim.brokerLogin(kAlex, kPassword);
        QVERIFY(alex.valid());
        QCOMPARE(alex.topic, QString("kvs/10000002/#"));
        MqttProbe snoop, lin;
        QVERIFY(openProbe(lin, kLin));
        QCOMPARE(snoop.connect(m_sim.mqttPort(), {m_sim.caFile(), alex.username, alex.password}), 0);
        // The filters cover everything, the other account by its uid, and the other account
        // through a wildcard. Either reply to the subscription is accepted, granted or refused; it
        // only has to come. What counts is which messages arrive later.
        for (const QString& filter : {QString("#"), QString("kvs/10000001/#"), QString("kvs/+/thing/status")}) {
            const int granted = snoop.subscribe(filter);
            QVERIFY(granted != MqttProbe::kNoAnswer);
        }
        QVERIFY(snoop.subscribe(alex.topic) == 1);
        // Waiting on the probe of kLin proves that this push really went out. Without that, the
        // silence on the other probe would show nothing.
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0001", false));  // Lin's own camera
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0001"));
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0002", false));  // Alex's, shared with Lin
        // This is a push the second account may read. Waiting for it ensures that the loop below
        // has at least one message to look at and that the connection was still delivering after
        // the first change.
        QVERIFY(snoop.waitFor("thing.status", "iot-cam-0002"));
        for (const MqttProbe::Message& m : snoop.messages())
            QVERIFY2(m.topic.startsWith("kvs/10000002/"), qPrintable(m.topic));
    }

    // Only the local cloud publishes: a push from a client, of this or another account, reaches nobody.
    void forgedPushNeverArrives() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        // Method, device and value match what a real offline push carries, so a client could not
        // tell it from one. The extra "forged" member is the only mark, and the loop at the end
        // searches for it.
        const QByteArray forged =
            R"({"method":"thing.status","params":{"iotId":"iot-cam-0001","status":{"value":3,"time":1},"forged":1}})";
        // Runs for the foreign account and for the account that owns the topic. Being allowed to
        // read a topic must not include the right to publish on it.
        for (const QString& account : {kAlex, kLin}) {
            const CloudSimProcess::BrokerLogin who = m_sim.brokerLogin(account, kPassword);
            MqttProbe forger;
            QCOMPARE(forger.connect(m_sim.mqttPort(), {m_sim.caFile(), who.username, who.password}), 0);
            // This only says that the client side could send the message. Whether the broker
            // passed it on is seen from what the other probe receives.
            QVERIFY(forger.publish("kvs/10000001/thing/status", forged));
        }
        // A real push after the forged ones arrives; nothing forged came before it.
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0001", false));
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0001"));
        for (const MqttProbe::Message& m : lin.messages())
            QVERIFY2(!m.params().contains("forged"), qPrintable(m.topic));
    }

    // ---- open account ----

    void openAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone account") << kLin << "10000001" << kLin << "Lin";
        QTest::newRow("e-mail account") << kAlex << "10000002" << kAlex << "Alex";
    }
    void openAccount() {
        QFETCH(QString, account);
        // The login runs in two steps: the password gives an auth_code, and the device cloud
        // exchanges that code for the identity, the token and the broker sign-in. The session()
        // helper hides this, so the steps are checked one by one here.
        const QJsonObject login = m_sim.passwordLogin(account, kPassword);
        const QString code = login.value("data").toObject().value("auth_code").toString();
        QVERIFY2(!code.isEmpty(), qPrintable(QJsonDocument(login).toJson()));
        const QJsonObject r = m_sim.iotLogin(code);
        QCOMPARE(r.value("code").toInt(), 200);
        const QJsonObject d = r.value("data").toObject();
        QTEST(d.value("identityId").toString(), "uid");
        QTEST(d.value("loginId").toString(), "loginId");
        QTEST(d.value("loginName").toString(), "name");
        // The topic is built from the identity in the same answer, so the phone account must get
        // "kvs/10000001/#". The client subscribes to it unchanged.
        QCOMPARE(d.value("mqttTopic").toString(), "kvs/" + d.value("identityId").toString() + "/#");
        QCOMPARE(d.value("iotToken").toString().size(), 32);
        QVERIFY(!d.value("mqttUsername").toString().isEmpty());
        QVERIFY(d.value("mqttPassword").toString().size() >= 32);
        // The token opens the API; a second login gives another token, both valid.
        const QString second = m_sim.iotLogin(code).value("data").toObject().value("iotToken").toString();
        // The same auth_code is exchanged twice: a code is not used up by its first login. The
        // first token has to keep working too, so that a second sign-in does not throw out the
        // first client.
        QVERIFY(!second.isEmpty() && second != d.value("iotToken").toString());
        for (const QString& token : {d.value("iotToken").toString(), second})
            QCOMPARE(call(kBindings, {{"pageNo", 1}, {"pageSize", 200}}, token).value("code").toInt(), 200);
    }

    void openAccountRefused_data() {
        // A code that is missing, empty or not a string is a malformed request and gives 400. A
        // well-formed string that the cloud does not know gives 401.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown code") << QJsonObject{{"authCode", "0123456789abcdef01234567"}} << 401;
        QTest::newRow("empty code") << QJsonObject{{"authCode", ""}} << 400;
        QTest::newRow("no code") << QJsonObject{} << 400;
        QTest::newRow("number") << QJsonObject{{"authCode", 12}} << 400;
    }
    void openAccountRefused() {
        QFETCH(QJsonObject, body);
        const CloudSimHttpResult r =
            m_sim.request("POST", "/iot/oa/login", {"Content-Type: application/json"},
                          QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The HTTP status stays 200 even when the login is refused, and the outcome is in the JSON
        // "code". "data" remains an object then, so a client can read it without checking its type
        // first.
        QCOMPARE(r.status, 200L);
        QTEST(r.json().value("code").toInt(), "code");
        QVERIFY(r.json().value("data").isObject());
        if (r.json().value("code").toInt() == 401)
            QCOMPARE(r.json().value("message").toString(), QString("invalid auth code"));
    }

    void resetForgetsSessions() {
        const QString token = session();
        QVERIFY(!token.isEmpty());
        // init() has already reset the world, but the token was made after that. This second reset
        // is the one under test: the token that was valid a moment ago must now give 401.
        QVERIFY(m_sim.reset());
        QCOMPARE(call(kBindings, {{"pageNo", 1}, {"pageSize", 200}}, token).value("code").toInt(), 401);
    }

    // ---- sessions and envelopes ----

    void badClientValue_data() {
        QTest::addColumn<QString>("path");
        for (const QString& p :
             {kBindings, kProps, kStatus, kInvoke, kSet, kEvents, kMonth, kRecords, kFacts})
            QTest::newRow(qPrintable(p)) << p;
    }
    void badClientValue() {
        QFETCH(QString, path);
        // Only iotId is sent, although some of these paths need more, such as an identifier or a
        // page number. The answer must still be 401 and not 400, so the session has to be checked
        // before the parameters.
        const QJsonObject params{{"iotId", "iot-cam-0001"}};
        const QJsonObject unknown = call(path, params, "ffffffffffffffffffffffffffffffff");
        QCOMPARE(unknown.value("code").toInt(), 401);
        QCOMPARE(unknown.value("message").toString(), QString("identity expired"));

        const QString token = session();
        // The count is 1 because init() cleared the earlier sessions and the line above made one.
        // An expired token must give the same code and message as one that never existed, so a
        // client needs a single branch for signing in again.
        QCOMPARE(m_sim.expireIotSessions(kLin), 1);
        const QJsonObject expired = call(path, params, token);
        QCOMPARE(expired.value("code").toInt(), 401);
        QCOMPARE(expired.value("message").toString(), QString("identity expired"));
    }

    void wrongVersionOrShape_data() {
        QTest::addColumn<QByteArray>("body");
        // 1.0.2 is a version that another path uses, but it is wrong for this one. The other rows
        // send the right version and break one parameter each, so every 400 has a single cause.
        // The text "200" has to be refused, not converted to a number.
        QTest::newRow("other version") << QByteArray(
            R"({"apiVersion":"1.0.2","params":{"pageNo":1,"pageSize":200},"clientValue":"%1"})");
        QTest::newRow("params not an object")
            << QByteArray(R"({"apiVersion":"1.0.8","params":"x","clientValue":"%1"})");
        QTest::newRow("page 0") << QByteArray(
            R"({"apiVersion":"1.0.8","params":{"pageNo":0,"pageSize":200},"clientValue":"%1"})");
        QTest::newRow("page size as text") << QByteArray(
            R"({"apiVersion":"1.0.8","params":{"pageNo":1,"pageSize":"200"},"clientValue":"%1"})");
    }
    void wrongVersionOrShape() {
        QFETCH(QByteArray, body);
        // The bodies are sent raw because call() always adds the right version and an object as
        // params. A real token replaces %1, since an invalid one would end in 401 before version
        // and shape matter.
        const QByteArray filled = QString::fromUtf8(body).arg(session()).toUtf8();
        const CloudSimHttpResult r =
            m_sim.request("POST", "/iot/api" + kBindings, {"Content-Type: application/json"}, filled);
        QCOMPARE(r.json().value("code").toInt(), 400);
    }

    // ---- device list ----

    void listBindings_data() {
        // The ids are compared in order, and "owned" is matched to them by position, so both lists
        // of a row need the same length. The channels come right after their recorder and share
        // its value: 1 for kLin, who owns it, and 0 for kAlex, with whom it is shared.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("owned");
        QTest::newRow("own, shared, recorder with channels, offline")
            << kLin
            << QStringList{"iot-cam-0001",     "iot-cam-0002",     "iot-nvr-0001",     "iot-nvr-0001-ch1",
                           "iot-nvr-0001-ch2", "iot-nvr-0001-ch3", "iot-nvr-0001-ch4", "iot-cam-0003"}
            << QList<int>{1, 0, 1, 1, 1, 1, 1, 1};
        QTest::newRow("shared recorder")
            << kAlex << QStringList{"iot-cam-0002",     "iot-nvr-0001",     "iot-nvr-0001-ch1",
                                    "iot-nvr-0001-ch2", "iot-nvr-0001-ch3", "iot-nvr-0001-ch4"}
            << QList<int>{1, 0, 0, 0, 0, 0};
    }
    void listBindings() {
        QFETCH(QString, account);
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, owned);
        const QJsonArray list = bindings(session(account));
        QCOMPARE(idsOf(list, "iotId"), ids);
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject b = list[i].toObject();
            // The default of -1 keeps a missing "owned" apart from a real 0, which means shared.
            // The index is in range because the id comparison above has already stopped the test
            // on a list of another length.
            QCOMPARE(b.value("owned").toInt(-1), owned[i]);
            for (const char* k : {"productKey", "productModel", "categoryKey", "deviceName", "nickName"})
                QVERIFY2(b.value(k).isString(), k);
        }
        // Looks devices up by their place in the expected ids, which the comparison above proved
        // equal to the received order. Both accounts have the recorder with four channels, so this
        // part needs no condition, unlike the offline camera further down.
        const QJsonObject recorder = list[ids.indexOf("iot-nvr-0001")].toObject();
        QCOMPARE(recorder.value("categoryKey").toString(), QString("NVR"));
        QCOMPARE(recorder.value("productKey").toString(), QString("pk-recorder"));
        // Channels are cameras named after their recorder: <recorder>IPC<n>.
        for (int n = 1; n <= 4; ++n) {
            const QJsonObject ch = list[ids.indexOf(QString("iot-nvr-0001-ch%1").arg(n))].toObject();
            QCOMPARE(ch.value("categoryKey").toString(), QString("Camera"));
            QCOMPARE(ch.value("deviceName").toString(), QString("NVR0001IPC%1").arg(n));
        }
        if (ids.contains("iot-cam-0003"))
            QCOMPARE(list[ids.indexOf("iot-cam-0003")].toObject().value("status").toInt(), 3);
        QCOMPARE(list[0].toObject().value("status").toInt(), 1);
    }

    void listBindingsPaging() {
        const QString token = session();
        const QStringList all = idsOf(bindings(token), "iotId");
        QCOMPARE(all.size(), 8);
        QStringList paged;
        QList<int> sizes;
        // Eight devices in pages of three give 3, 3, 2 and then an empty page. A page past the end
        // is no error and still states the total of 8. The joined pages must equal the full list,
        // which excludes a device that is repeated or skipped at a page border.
        for (int page = 1; page <= 4; ++page) {
            const QJsonObject d = data(kBindings, {{"pageNo", page}, {"pageSize", 3}}, token).toObject();
            QCOMPARE(d.value("total").toInt(), 8);
            const QJsonArray list = d.value("data").toArray();
            sizes.append(list.size());
            paged += idsOf(list, "iotId");
        }
        QCOMPARE(sizes, QList<int>({3, 3, 2, 0}));
        QCOMPARE(paged, all);
    }

    // ---- properties and status ----

    void cameraProperties() {
        const QJsonObject p = data(kProps, {{"iotId", "iot-cam-0001"}}, session()).toObject();
        // Each property is wrapped as an object with "value" and "time", including those whose
        // value is an object itself. All the reads below therefore go through "value" first.
        for (auto it = p.begin(); it != p.end(); ++it) {
            QVERIFY2(it.value().toObject().contains("value"), qPrintable(it.key()));
            QVERIFY2(it.value().toObject().value("time").isDouble(), qPrintable(it.key()));
        }
        const QJsonObject info = p.value("DeviceInformation").toObject().value("value").toObject();
        QCOMPARE(info.value("device_type").toString(), QString("RV5K31DV1.0"));
        QCOMPARE(info.value("device_uid").toString(), QString("SN-CAM0001"));
        const QJsonObject functions = p.value("FunctionSet").toObject().value("value").toObject();
        // Only the presence of these switches as numbers is checked, not what they are set to. A
        // missing key or one sent as text or boolean fails, and the failure message names it.
        for (const char* k :
             {"SDPlayBackVersion", "SDSeekPlayUseMS", "SDPlayFirst", "SupportSpeedPlayBack", "singleTalk",
              "oneKeyAlarm", "reboot", "SDSeek", "sdPlayerV2", "PtzSpeedEnable"})
            QVERIFY2(functions.value(k).isDouble(), k);
        QCOMPARE(p.value("AbilityMap").toObject().value("value").toObject().value("SupportPTZ").toInt(), 1);
        QVERIFY(p.contains("OneClickMasking"));
        QCOMPARE(p.value("RebootStatus").toObject().value("value").toInt(), 1);
        QCOMPARE(p.value("StorageStatus").toObject().value("value").toInt(), 1);
        // The run time goes on from what the world states.
        QVERIFY(
            p.value("DynamicInformation").toObject().value("value").toObject().value("RunTime").toDouble() >=
            259200);
        const QJsonObject zone = p.value("TimeZoneSetting").toObject().value("value").toObject();
        QCOMPARE(zone.value("TimeZone").toString(), QString("+08:00"));
        QCOMPARE(zone.value("DSTEnable").toInt(-1), 0);
    }

    void timeZoneRules_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // The rules use the POSIX form month.week.weekday/hour: "M3.2.0/2" is the second Sunday in
        // March at 2:00, and week 5 means the last one. The offset is standard time. In the Sydney
        // row the beginning lies later in the year than the end, as the southern summer runs over
        // New Year.
        QTest::newRow("New York recorder") << "iot-nvr-0001"
                                           << "-05:00"
                                           << "M3.2.0/2"
                                           << "M11.1.0/2";
        QTest::newRow("Berlin camera") << "iot-cam-0002"
                                       << "+01:00"
                                       << "M3.5.0/2"
                                       << "M10.5.0/3";
        QTest::newRow("Sydney camera") << "iot-cam-0003"
                                       << "+10:00"
                                       << "M10.1.0/2"
                                       << "M4.1.0/3";
    }
    void timeZoneRules() {
        QFETCH(QString, iotId);
        const QJsonObject p = data(kProps, {{"iotId", iotId}}, session()).toObject();
        const QJsonObject zone = p.value("TimeZoneSetting").toObject().value("value").toObject();
        QTEST(zone.value("TimeZone").toString(), "offset");
        QTEST(zone.value("DSTBeginTime").toString(), "begin");
        QTEST(zone.value("DSTEndTime").toString(), "end");
        QCOMPARE(zone.value("DSTEnable").toInt(), 1);
        // The shift is in minutes. New York at -05:00 plus 60 minutes is -04:00 in summer, which
        // is why daylightSaving expects 12:00 local time as 16:00 UTC in July.
        QCOMPARE(zone.value("DSTOffest").toInt(), 60);
    }

    void recorderChannelList() {
        const QJsonObject p = data(kProps, {{"iotId", "iot-nvr-0001"}}, session()).toObject();
        // Three different channel counts are in play: the recorder can take 8, the account's
        // device list shows 4, and ChannelList names just the 3 that have a camera. A client must
        // not derive one from another.
        QCOMPARE(p.value("MaxChannelNumber").toObject().value("value").toInt(), 8);
        QList<int> numbers;
        for (const QJsonValue& v : p.value("ChannelList").toObject().value("value").toArray()) {
            numbers.append(v.toObject().value("ChannelNumber").toInt());
            QVERIFY(v.toObject().value("DeviceName").isString());
        }
        QCOMPARE(numbers, QList<int>({1, 2, 3}));  // channel 4 has no camera
        QCOMPARE(p.value("DiskState").toObject().value("value").toInt(-1), 0);
        const QJsonObject channel = data(kProps, {{"iotId", "iot-nvr-0001-ch1"}}, session()).toObject();
        QCOMPARE(channel.value("AbilityMap").toObject().value("value").toObject().value("SupportPTZ").toInt(),
                 1);
    }

    void unknownOrForeignDevice_data() {
        QTest::addColumn<QString>("path");
        // These are the paths that read something about one device. The device list takes no
        // iotId, and the two paths that change a device have their own refusal tests.
        for (const QString& p : {kProps, kStatus, kEvents, kMonth, kRecords, kFacts})
            QTest::newRow(qPrintable(p)) << p;
    }
    void unknownOrForeignDevice() {
        QFETCH(QString, path);
        const QString token = session();
        QCOMPARE(call(path, {{"iotId", "iot-none"}}, token).value("code").toInt(), 404);
        // This camera exists in the world but is bound to no account at the start; bindAndUnbind
        // binds it later. It gets the same 404 as an id that does not exist, so the answer does
        // not reveal which of the two applies.
        QCOMPARE(call(path, {{"iotId", "iot-cam-0004"}}, token).value("code").toInt(), 404);  // nobody's
    }

    void status_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("age");
        QTest::newRow("online") << "iot-cam-0001" << 1 << qint64(0);
        QTest::newRow("offline for two hours") << "iot-cam-0003" << 3 << qint64(7200000);
        QTest::newRow("channel") << "iot-nvr-0001-ch2" << 1 << qint64(0);
    }
    void status() {
        QFETCH(QString, iotId);
        QFETCH(qint64, age);
        const QJsonObject d = data(kStatus, {{"iotId", iotId}}, session()).toObject();
        QTEST(d.value("status").toInt(), "status");
        // Status times are stated relative to the anchor of the world, not the wall clock, so they
        // can be compared exactly. The camera that went offline two hours before has the anchor
        // minus 7200000 ms.
        QCOMPARE(static_cast<qint64>(d.value("time").toDouble()), m_sim.anchorMs() - age);
    }

    // ---- alarm events ----

    void eventPaging() {
        const QString token = session();
        // The day before the anchor's is complete whatever time of day the anchor has, so the
        // number of events in it is fixed: one every ten minutes makes 6 * 24 = 144. Pages of 100
        // split them into 100 and 44.
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        const QJsonObject first = eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, 0, token);
        QCOMPARE(first.value("eventList").toArray().size(), 100);
        QCOMPARE(first.value("nextValid").toBool(), true);
        const QJsonObject second = eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, 1, token);
        QCOMPARE(second.value("eventList").toArray().size(), 44);
        QCOMPARE(second.value("nextValid").toBool(), false);

        QJsonArray all = first.value("eventList").toArray();
        for (const QJsonValue& v : second.value("eventList").toArray()) all.append(v);
        // Counts distinct ids over both pages. If the second page repeated entries of the first,
        // the total could still be 144, but the set would be smaller.
        QCOMPARE(
            [&] {
                const QStringList ids = idsOf(all, "eventId");
                return QSet<QString>(ids.begin(), ids.end()).size();
            }(),
            144);
        // Newest first, every ten minutes from 00:05 local (+08:00).
        qint64 expected = day.first + 23 * 3600 + 55 * 60;
        for (const QJsonValue& v : all) {
            const QJsonObject e = v.toObject();
            QCOMPARE(
                QDateTime::fromString(e.value("eventTimeUTC").toString(), Qt::ISODate).toSecsSinceEpoch(),
                expected);
            QCOMPARE(
                e.value("eventTime").toString(),
                QDateTime::fromSecsSinceEpoch(expected, fixedZone(8 * 3600)).toString("yyyy-MM-dd hh:mm:ss"));
            QCOMPARE(e.value("eventType").toInt(), 1);
            QCOMPARE(e.value("eventDesc").toString(), QString("Motion detected"));
            QVERIFY(e.value("eventPicUrl").toString().startsWith(m_sim.baseUrl() + "/media/pictures/"));
            QVERIFY(e.value("eventPicThumbUrl").toString().startsWith(m_sim.baseUrl() + "/media/pictures/"));
            expected -= 600;
        }
    }

    void eventTypesAndWindow() {
        const QString token = session();
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -2);
        QJsonArray all;
        // 146 events fill one page and 46 places of the next. The third page must add nothing, so
        // it would reveal surplus entries.
        for (int page = 0; page < 3; ++page)
            for (const QJsonValue& v :
                 eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, page, token)
                     .value("eventList")
                     .toArray())
                all.append(v);
        QCOMPARE(all.size(), 146);  // the motion events, one person event, one device event
        const QJsonArray people = eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, 0, token, 2)
                                      .value("eventList")
                                      .toArray();
        QCOMPARE(people.size(), 1);
        QCOMPARE(people[0].toObject().value("eventDesc").toString(), QString("Person detected"));
        // A window of one hour holds six events.
        const qint64 nine = day.first + 9 * 3600;
        const QJsonArray hour = eventPage("iot-cam-0001", nine * 1000, (nine + 3599) * 1000, 0, token, 1)
                                    .value("eventList")
                                    .toArray();
        QCOMPARE(hour.size(), 6);
    }

    void eventsNeverEnd() {
        const QString token = session();
        // With this key the cloud claims that more pages follow even when a page is empty. Page 40
        // would begin at entry 4000, far past the 144 events of the day. It lets a client be
        // tested for ending its paging without relying on nextValid.
        QVERIFY(m_sim.setDeviceKey("iot-cam-0001", "events_never_end", true));
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        const QJsonObject far = eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, 40, token);
        QVERIFY(far.value("eventList").toArray().isEmpty());
        QCOMPARE(far.value("nextValid").toBool(), true);
    }

    void eventPicturesAreServed() {
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        const QJsonObject e = eventPage("iot-cam-0001", day.first * 1000, day.second * 1000, 0, session())
                                  .value("eventList")
                                  .toArray()
                                  .first()
                                  .toObject();
        for (const char* key : {"eventPicUrl", "eventPicThumbUrl"}) {
            const QString url = e.value(key).toString();
            // The URLs in events are absolute, while request() takes a path, so the base address
            // is cut off first.
            const CloudSimHttpResult r = m_sim.request("GET", url.mid(m_sim.baseUrl().size()), {});
            QCOMPARE(r.status, 200L);
            // A PNG file begins with byte 0x89 and the letters PNG. The hex escape ends by itself
            // before the P, as P is no hex digit.
            QVERIFY(r.body.startsWith("\x89PNG"));
        }
        QCOMPARE(m_sim.request("GET", "/media/pictures/bad%20name.png", {}).status, 404L);
    }

    // Local times of the world's entries follow each device's daylight-saving rules.
    void daylightSaving_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("utc");
        // Every row sets an entry at 12:00 local time, so only the UTC time differs. New York is
        // at -04:00 in July and gives 16:00, at -05:00 in January and gives 17:00. The clocks
        // changed on Sunday 10 March 2024, so the 11th already gives 16:00. The rows use a
        // channel, which has to follow the zone of its recorder.
        QTest::newRow("New York, summer") << "iot-nvr-0001-ch1"
                                          << "2024-07-01"
                                          << "2024-07-01T16:00:00Z";
        QTest::newRow("New York, winter") << "iot-nvr-0001-ch1"
                                          << "2024-01-15"
                                          << "2024-01-15T17:00:00Z";
        QTest::newRow("New York, day after the change") << "iot-nvr-0001-ch1"
                                                        << "2024-03-11"
                                                        << "2024-03-11T16:00:00Z";
        QTest::newRow("Berlin, summer") << "iot-cam-0002"
                                        << "2024-07-01"
                                        << "2024-07-01T10:00:00Z";
        QTest::newRow("Berlin, winter") << "iot-cam-0002"
                                        << "2024-12-02"
                                        << "2024-12-02T11:00:00Z";
        QTest::newRow("Sydney, southern summer") << "iot-cam-0003"
                                                 << "2024-01-15"
                                                 << "2024-01-15T01:00:00Z";
        QTest::newRow("Sydney, southern winter") << "iot-cam-0003"
                                                 << "2024-07-01"
                                                 << "2024-07-01T02:00:00Z";
    }
    void daylightSaving() {
        QFETCH(QString, iotId);
        QFETCH(QString, date);
        QFETCH(QString, utc);
        // This replaces the events of the device with a single one, hence the list size of 1
        // further down. The key takes local date and time, and the cloud has to work out the UTC
        // time from the device's own rules.
        QVERIFY(m_sim.setDeviceKey(iotId, "events",
                                   QJsonArray{QJsonObject{{"date", date}, {"time", "12:00:00"}}}));
        // The window reaches a day to either side of the expected moment. An event placed with a
        // wrong offset is still found, so the failure shows the wrong time instead of just an
        // empty list.
        const qint64 at = QDateTime::fromString(utc, Qt::ISODate).toMSecsSinceEpoch();
        const QJsonArray list =
            eventPage(iotId, at - 86400000, at + 86400000, 0, session()).value("eventList").toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("eventTimeUTC").toString(), utc);
        QCOMPARE(list[0].toObject().value("eventTime").toString(), date + " 12:00:00");
    }

    // ---- recordings ----

    void cloudRecordPages() {
        const QString token = session();
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        // This query takes seconds. The page start stays 0 throughout; paging is done by moving
        // the end of the window, which is why the end is a parameter.
        auto page = [&](qint64 end, int size) {
            return data(kRecords,
                        {{"beginTime", double(day.first)},
                         {"endTime", double(end)},
                         {"iotId", "iot-cam-0001"},
                         {"pageSize", size},
                         {"pageStart", 0},
                         {"recordType", 99}},
                        token)
                .toObject();
        };
        const QJsonObject whole = page(day.second, 500);
        const QJsonArray files = whole.value("recordFileList").toArray();
        QCOMPARE(files.size(), 48);
        QCOMPARE(whole.value("nextValid").toBool(), false);
        // Newest first: 23:45 local first, 00:15 last.
        const QJsonObject newest = files.first().toObject();
        QCOMPARE(
            QDateTime::fromString(newest.value("beginTimeUTC").toString(), Qt::ISODate).toSecsSinceEpoch(),
            day.first + 23 * 3600 + 45 * 60);
        QCOMPARE(QDateTime::fromString(newest.value("endTimeUTC").toString(), Qt::ISODate).toSecsSinceEpoch(),
                 day.first + 23 * 3600 + 46 * 60);
        QCOMPARE(newest.value("recordType").toInt(), 1);
        QVERIFY(newest.value("fileName").toString().startsWith("CAM0001_"));

        // Pages of ten that move back toward the day's start with endTime = nextBeginTime.
        QStringList names;
        qint64 end = day.second;
        int pages = 0;
        // 48 files in pages of ten make five pages, the last with eight. The joined names must
        // equal the single large query, so the file at a border is neither repeated nor lost when
        // the window ends at nextBeginTime. The limit on pages ends the loop if nextValid never
        // turns false.
        for (;;) {
            const QJsonObject p = page(end, 10);
            names += idsOf(p.value("recordFileList").toArray(), "fileName");
            ++pages;
            if (!p.value("nextValid").toBool() || pages > 10) break;
            end = static_cast<qint64>(p.value("nextBeginTime").toDouble());
        }
        QCOMPARE(pages, 5);
        QCOMPARE(names, idsOf(files, "fileName"));
    }

    void cardRecordPages() {
        const QString token = session();
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        // The card is paged the opposite way to the cloud files: the list is ascending and the
        // beginning of the window moves forward. Type 99 returns all segments, type 1 only the
        // alarm ones.
        auto page = [&](qint64 begin, int type) {
            return invoke("iot-cam-0001", "QueryRecordTimeList",
                          {{"BeginTime", double(begin)},
                           {"EndTime", double(day.second)},
                           {"QuerySize", 100},
                           {"Type", type}},
                          token);
        };
        const QJsonObject first = page(day.first, 99);
        QCOMPARE(first.value("code").toInt(), 200);
        const QJsonArray list =
            first.value("data").toObject().value("data").toObject().value("TimeList").toArray();
        QCOMPARE(list.size(), 100);
        qint64 maxEnd = 0, previous = 0;
        for (const QJsonValue& v : list) {
            const qint64 b = static_cast<qint64>(v.toObject().value("BeginTime").toDouble());
            QVERIFY(b >= previous);  // ascending
            previous = b;
            // The next page starts from the latest end, not from the end of the last entry. The
            // list is sorted by beginning, and segments of different types may overlap, so the
            // last entry need not be the one that ends last.
            maxEnd = std::max(maxEnd, static_cast<qint64>(v.toObject().value("EndTime").toDouble()));
        }
        QCOMPARE(static_cast<qint64>(list[0].toObject().value("BeginTime").toDouble()), day.first);
        QCOMPARE(static_cast<qint64>(list[0].toObject().value("EndTime").toDouble()), day.first + 480);
        // The rest of the day from the last end (the alarm segment at 12:08 came on the first page).
        const QJsonArray rest =
            page(maxEnd, 99).value("data").toObject().value("data").toObject().value("TimeList").toArray();
        // 100 segments on the first page and 45 on the second give the 145 that mediaFacts counts
        // for the same day. A segment returned on both pages would raise this number.
        QCOMPARE(rest.size(), 45);
        const QJsonArray alarms =
            page(day.first, 1).value("data").toObject().value("data").toObject().value("TimeList").toArray();
        QCOMPARE(alarms.size(), 1);
        QCOMPARE(static_cast<qint64>(alarms[0].toObject().value("BeginTime").toDouble()),
                 day.first + 12 * 3600 + 480);
        // A window that starts inside a segment cuts it.
        const QJsonArray cut = page(day.first + 60, 99)
                                   .value("data")
                                   .toObject()
                                   .value("data")
                                   .toObject()
                                   .value("TimeList")
                                   .toArray();
        // The first segment runs from second 0 to 480 of the day. A query from second 60 still
        // returns it, but with the beginning moved to 60, so a client must not take BeginTime as
        // the identity of a segment.
        QCOMPARE(static_cast<qint64>(cut[0].toObject().value("BeginTime").toDouble()), day.first + 60);
    }

    void monthFlags() {
        const QString token = session();
        const qint64 anchor = m_sim.anchorMs();
        // "Today" is the camera's local date at the anchor. Taken from the wall clock or in UTC,
        // it could be another day and even another month.
        const QDate today = QDateTime::fromMSecsSinceEpoch(anchor, fixedZone(8 * 3600)).date();
        const QString month = today.toString("yyyyMM");
        const QString cloud = data(kMonth, {{"iotId", "iot-cam-0001"}, {"month", month}}, token)
                                  .toObject()
                                  .value("recordFlags")
                                  .toString();
        const QJsonObject card = invoke("iot-cam-0001", "QueryMonthRecord", {{"Month", month}}, token);
        QCOMPARE(card.value("code").toInt(), 200);
        const QString cardFlags =
            card.value("data").toObject().value("data").toObject().value("RecordFlags").toString();
        QCOMPARE(cloud.size(), today.daysInMonth());
        QCOMPARE(cardFlags.size(), today.daysInMonth());
        for (int day = 1; day <= today.daysInMonth(); ++day) {
            // Counts the days from the given one to today, and is negative for days still to come.
            // If today is the 2nd, day 1 has ago 1 and expects '1' in both strings, and day 3 has
            // ago -1 and expects '0'. Recorded days that fall into the previous month are simply
            // not part of the string.
            const int ago = static_cast<int>(QDate(today.year(), today.month(), day).daysTo(today));
            const QChar expected = ago >= 1 && ago <= 3 ? '1' : '0';
            // The flag for day n is at index n - 1. Today's flag is compared only for the card,
            // where it must be set; the cloud's flag for today is left open.
            if (ago != 0) QCOMPARE(cloud.at(day - 1), expected);
            QCOMPARE(cardFlags.at(day - 1), ago >= 0 && ago <= 3 ? QChar('1') : QChar('0'));
        }
        // The month has to be six digits, so a single-digit July is refused with 400 and not read
        // leniently.
        QCOMPARE(call(kMonth, {{"iotId", "iot-cam-0001"}, {"month", "2024-7"}}, token).value("code").toInt(),
                 400);
    }

    void recordQueriesHonourGrants_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<int>("cloud");
        QTest::addColumn<int>("card");
        // The two sources are refused for different reasons. Cloud files depend on what the owner
        // granted, so the shared camera gives 403, yet they can be read while a camera is offline.
        // The card is read through the device, so the offline camera gives 503 although the
        // account owns it.
        QTest::newRow("shared without cloud storage") << "iot-cam-0002" << 403 << 200;
        QTest::newRow("offline own camera") << "iot-cam-0003" << 200 << 503;
    }
    void recordQueriesHonourGrants() {
        QFETCH(QString, iotId);
        const QString token = session();
        const QJsonObject cloud = call(kRecords,
                                       {{"beginTime", 0},
                                        {"endTime", 2000000000},
                                        {"iotId", iotId},
                                        {"pageSize", 500},
                                        {"pageStart", 0},
                                        {"recordType", 99}},
                                       token);
        QTEST(cloud.value("code").toInt(), "cloud");
        const QJsonObject card =
            invoke(iotId, "QueryRecordTimeList",
                   {{"BeginTime", 0}, {"EndTime", 2000000000}, {"QuerySize", 100}, {"Type", 99}}, token);
        QTEST(card.value("code").toInt(), "card");
    }

    // ---- commands and pushes ----

    // The pan-tilt status pushes of a device, as values.
    QList<int> ptzPushes(const QString& iotId) const {
        QList<int> values;
        for (const QJsonValue& v : m_sim.pushes("kvs/10000001/thing/properties")) {
            const QJsonObject params = v.toObject().value("payload").toObject().value("params").toObject();
            const QJsonObject item = params.value("items").toObject().value("Get_PTZ_Status").toObject();
            if (params.value("iotId").toString() == iotId && !item.isEmpty())
                values << item.value("value").toInt();
        }
        return values;
    }

    // A move turns the camera while it is held and reports nothing; every command is recorded.
    void ptzMoveTurnsSilently() {
        const QString token = session();
        QCOMPARE(invoke("iot-cam-0001", "StartPTZAction", {{"ActionType", 1}, {"Speed", 0}}, token)
                     .value("code")
                     .toInt(),
                 200);
        QVERIFY(m_sim.ptzState("iot-cam-0001").value("moving").toBool());
        // At 40 degrees a second, 300 ms give about 12 degrees. The bounds of 10 and 100 below
        // leave room for a slow machine, which may take up to 2.5 seconds before the stop arrives.
        QTest::qWait(300);
        QCOMPARE(invoke("iot-cam-0001", "StopPTZAction", {}, token).value("code").toInt(), 200);
        const QJsonObject state = m_sim.ptzState("iot-cam-0001");
        QVERIFY(!state.value("moving").toBool());
        // 40 degrees a second at high speed, to the right.
        QVERIFY2(state.value("pan").toDouble() >= 10 && state.value("pan").toDouble() < 100,
                 QJsonDocument(state).toJson().constData());
        QCOMPARE(state.value("tilt").toDouble(), 0.0);
        QTest::qWait(300);
        // Compares the position read right after the stop with a new one 300 ms later. A camera
        // that kept turning would have moved about 12 degrees by now.
        QCOMPARE(state.value("pan").toDouble(), m_sim.ptzState("iot-cam-0001").value("pan").toDouble());
        QCOMPARE(ptzPushes("iot-cam-0001"), QList<int>());

        const QJsonArray commands = m_sim.deviceCommands("iot-cam-0001");
        // Commands are kept in the order they arrived, each with its arguments, the uid of the
        // caller and the code it was answered with. Client tests can use this to see what a click
        // really sent.
        QCOMPARE(idsOf(commands, "identifier"), QStringList({"StartPTZAction", "StopPTZAction"}));
        const QJsonObject start = commands[0].toObject();
        QCOMPARE(start.value("args").toObject(), QJsonObject({{"ActionType", 1}, {"Speed", 0}}));
        QCOMPARE(start.value("uid").toString(), QString("10000001"));
        QCOMPARE(start.value("code").toInt(), 200);
        // The request log has the call as sent.
        const QList<CloudSimRequest> logged = m_sim.requests("/iot/api" + kInvoke);
        QCOMPARE(logged.size(), 2);
        QCOMPARE(logged[0].jsonBody().value("params").toObject().value("identifier").toString(),
                 QString("StartPTZAction"));
    }

    // A move held into a limit stops there and pushes the status once; a start towards that limit reports
    // it again, a start away from it turns.
    void ptzLimitIsPushedOnce() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        // Puts the camera two degrees below its upper limit of 45, so the limit is reached soon
        // after the move begins. Action 2 turns it upwards.
        QVERIFY(m_sim.setDeviceKey("iot-cam-0001", "ptz", QJsonObject{{"pan", 0}, {"tilt", 43}}));
        const QString token = session();
        QCOMPARE(invoke("iot-cam-0001", "StartPTZAction", {{"ActionType", 2}, {"Speed", 1}}, token)
                     .value("code")
                     .toInt(),
                 200);
        // The predicate skips property pushes that do not carry this status with the value 1. The
        // result may be empty, so it is checked before it is dereferenced below; QVERIFY leaves
        // the test if no push came.
        auto limit = lin.waitFor("thing.properties", "iot-cam-0001", [](const QJsonObject& p) {
            return p.value("items").toObject().value("Get_PTZ_Status").toObject().value("value").toInt() == 1;
        });
        QVERIFY(limit);
        QCOMPARE(limit->topic, QString("kvs/10000001/thing/properties"));
        QVERIFY(limit->params()
                    .value("items")
                    .toObject()
                    .value("Get_PTZ_Status")
                    .toObject()
                    .value("time")
                    .isDouble());
        // No stop has been sent, so the move is still held from the client's point of view. The
        // wait gives a repeated report time to appear before the list is compared.
        QTest::qWait(500);
        QCOMPARE(ptzPushes("iot-cam-0001"), QList<int>({1}));
        const QJsonObject state = m_sim.ptzState("iot-cam-0001");
        QVERIFY(!state.value("moving").toBool());
        QCOMPARE(state.value("tilt").toDouble(), 45.0);
        QCOMPARE(data(kProps, {{"iotId", "iot-cam-0001"}}, token)
                     .toObject()
                     .value("Get_PTZ_Status")
                     .toObject()
                     .value("value")
                     .toInt(),
                 1);

        QCOMPARE(invoke("iot-cam-0001", "StartPTZAction", {{"ActionType", 2}, {"Speed", 2}}, token)
                     .value("code")
                     .toInt(),
                 200);
        // The camera is already at the limit, so this start cannot move it and must add a second
        // report. The comparison is retried for a few seconds because the push need not be there
        // when the call returns.
        QTRY_COMPARE(ptzPushes("iot-cam-0001"), QList<int>({1, 1}));
        // Action 3 leads away from the upper limit, so it must turn the camera and add no third
        // report. The final comparison after the stop confirms that the list is unchanged.
        QCOMPARE(invoke("iot-cam-0001", "StartPTZAction", {{"ActionType", 3}, {"Speed", 2}}, token)
                     .value("code")
                     .toInt(),
                 200);
        QVERIFY(m_sim.ptzState("iot-cam-0001").value("moving").toBool());
        QCOMPARE(invoke("iot-cam-0001", "StopPTZAction", {}, token).value("code").toInt(), 200);
        QTest::qWait(300);
        QCOMPARE(ptzPushes("iot-cam-0001"), QList<int>({1, 1}));
    }

    // Calibration goes home without a report; the status is kept for the property query.
    void ptzCalibrationEnds() {
        // The camera starts away from home on both axes. From (0, 0) the final position would look
        // right even if the calibration did nothing.
        QVERIFY(m_sim.setDeviceKey("iot-cam-0001", "ptz", QJsonObject{{"pan", 30}, {"tilt", -10}}));
        const QString token = session();
        QCOMPARE(invoke("iot-cam-0001", "PTZCalibrate", {}, token).value("code").toInt(), 200);
        auto status = [&] {
            return data(kProps, {{"iotId", "iot-cam-0001"}}, token)
                .toObject()
                .value("Get_PTZ_Status")
                .toObject()
                .value("value")
                .toInt(-1);
        };
        // The status must already be 2 when the command returns, so it is read once without a
        // retry. It turns to 0 later, when the camera has arrived, so that is polled. The default
        // of -1 keeps a missing property from passing as 0.
        QCOMPARE(status(), 2);
        QTRY_COMPARE(status(), 0);
        QCOMPARE(m_sim.ptzState("iot-cam-0001").value("pan").toDouble(), 0.0);
        QCOMPARE(m_sim.ptzState("iot-cam-0001").value("tilt").toDouble(), 0.0);
        QCOMPARE(ptzPushes("iot-cam-0001"), QList<int>());
        QCOMPARE(m_sim.deviceCommands(QString(), "PTZCalibrate").size(), 1);
    }

    void refusedCommands_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<int>("code");
        // Each code stands for one kind of refusal: 501 when the device lacks the function, 400
        // for bad arguments or an unknown service, 403 when a shared device was not granted the
        // action, and 503 when it is offline. The last row is accepted with 200 and shows that an
        // alarm can go to a recorder as well.
        QTest::newRow("fixed lens") << "iot-cam-0002"
                                    << "StartPTZAction" << QJsonObject{{"ActionType", 0}, {"Speed", 0}}
                                    << 501;
        QTest::newRow("action out of range")
            << "iot-cam-0001"
            << "StartPTZAction" << QJsonObject{{"ActionType", 4}, {"Speed", 0}} << 400;
        QTest::newRow("speed missing") << "iot-cam-0001"
                                       << "StartPTZAction" << QJsonObject{{"ActionType", 1}} << 400;
        QTest::newRow("alarm not granted") << "iot-cam-0002"
                                           << "oneKeyAlarm" << QJsonObject{{"operate", 1}} << 403;
        QTest::newRow("reboot not granted") << "iot-cam-0002"
                                            << "Reboot" << QJsonObject{} << 403;
        QTest::newRow("offline") << "iot-cam-0003"
                                 << "Reboot" << QJsonObject{} << 503;
        QTest::newRow("unknown service") << "iot-cam-0001"
                                         << "SelfDestruct" << QJsonObject{} << 400;
        QTest::newRow("alarm of the recorder") << "iot-nvr-0001"
                                               << "oneKeyAlarm" << QJsonObject{{"operate", 0}} << 200;
    }
    void refusedCommands() {
        QFETCH(QString, iotId);
        QFETCH(QString, identifier);
        QFETCH(QJsonObject, args);
        QFETCH(int, code);
        QCOMPARE(invoke(iotId, identifier, args, session()).value("code").toInt(), code);
        const QJsonArray commands = m_sim.deviceCommands(iotId, identifier);
        // Refused commands are recorded like accepted ones, even an unknown service, with the code
        // the caller got. The count of 1 holds because init() runs before each row.
        QCOMPARE(commands.size(), 1);  // recorded with its answer
        QCOMPARE(commands[0].toObject().value("code").toInt(), code);
        QCOMPARE(commands[0].toObject().value("args").toObject(), args);
    }

    void propertySetIsStoredAndPushed_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("pan-tilt speed") << "PtzSpeed" << 2;
        QTest::newRow("masking on") << "OneClickMasking" << 1;
    }
    void propertySetIsStoredAndPushed() {
        QFETCH(QString, key);
        QFETCH(int, value);
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        const QString token = session();
        const QJsonObject r =
            call(kSet, {{"iotId", "iot-cam-0001"}, {"items", QJsonObject{{key, value}}}}, token);
        QCOMPARE(r.value("code").toInt(), 200);
        // A setting leaves three traces, which are checked in turn: the push, the value in a later
        // property query and the recorded command. The default of -1 makes a push without this key
        // fail the predicate.
        QVERIFY(lin.waitFor("thing.properties", "iot-cam-0001", [&](const QJsonObject& p) {
            return p.value("items").toObject().value(key).toObject().value("value").toInt(-1) == value;
        }));
        QCOMPARE(data(kProps, {{"iotId", "iot-cam-0001"}}, token)
                     .toObject()
                     .value(key)
                     .toObject()
                     .value("value")
                     .toInt(),
                 value);
        // A property set is recorded with the property key in the place of the service identifier.
        // The path tells the two kinds of command apart.
        const QJsonArray commands = m_sim.deviceCommands("iot-cam-0001", key);
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands[0].toObject().value("path").toString(), kSet);
        QCOMPARE(commands[0].toObject().value("args").toObject(), QJsonObject({{key, value}}));
    }

    void propertySetRefused_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QJsonObject>("items");
        QTest::addColumn<int>("code");
        // The order of codes matches the commands: 403 for a missing grant, 501 for a device that
        // cannot do it, 400 for a key that may not be set, a value out of range or an empty set.
        QTest::newRow("masking not granted") << "iot-cam-0002" << QJsonObject{{"OneClickMasking", 1}} << 403;
        QTest::newRow("speed not settable") << "iot-nvr-0001-ch2" << QJsonObject{{"PtzSpeed", 1}} << 501;
        QTest::newRow("other key") << "iot-cam-0001" << QJsonObject{{"RebootStatus", 0}} << 400;
        QTest::newRow("masking value 2") << "iot-cam-0001" << QJsonObject{{"OneClickMasking", 2}} << 400;
        QTest::newRow("no items") << "iot-cam-0001" << QJsonObject{} << 400;
    }
    void propertySetRefused() {
        QFETCH(QString, iotId);
        QFETCH(QJsonObject, items);
        QTEST(call(kSet, {{"iotId", iotId}, {"items", items}}, session()).value("code").toInt(), "code");
    }

    void propertySetOnOfflineDevice() {
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0001", false));
        // The same property on the same camera is accepted while it is online, so the 503 comes
        // from the offline state alone.
        QCOMPARE(call(kSet, {{"iotId", "iot-cam-0001"}, {"items", QJsonObject{{"PtzSpeed", 0}}}}, session())
                     .value("code")
                     .toInt(),
                 503);
    }

    void statusPushesReachOwnerAndSharer() {
        MqttProbe lin, alex;
        QVERIFY(openProbe(lin, kLin));
        QVERIFY(openProbe(alex, kAlex));
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0002", false));
        // Each account gets its own copy on its own topic, so both probes have to see it. The
        // predicate asks for value 3, which is offline.
        for (MqttProbe* p : {&lin, &alex}) {
            auto m = p->waitFor("thing.status", "iot-cam-0002", [](const QJsonObject& params) {
                return params.value("status").toObject().value("value").toInt() == 3;
            });
            QVERIFY(m);
            QVERIFY(m->topic.endsWith("/thing/status"));
            QVERIFY(m->params().value("status").toObject().value("time").isDouble());
        }
        QCOMPARE(data(kStatus, {{"iotId", "iot-cam-0002"}}, session()).toObject().value("status").toInt(), 3);
        // The shared camera is the first in the list of kAlex, as listBindings shows, so first()
        // is the right entry without a search.
        QCOMPARE(bindings(session(kAlex)).first().toObject().value("status").toInt(), 3);
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0002", true));
        // The offline push for this camera has the same method and iotId, so without the predicate
        // the wait could be satisfied by that earlier message.
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0002", [](const QJsonObject& params) {
            return params.value("status").toObject().value("value").toInt() == 1;
        }));
        // Lin's own camera is no business of Alex's.
        QVERIFY(m_sim.setDeviceOnline("iot-cam-0001", false));
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0001"));
        for (const auto& m : alex.messages()) QVERIFY(m.params().value("iotId").toString() != "iot-cam-0001");
    }

    void propertyChangePush() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        // An admin change of a property must reach clients just as one made through the API does.
        // No predicate is needed, as this is the only property change of the test.
        QVERIFY(m_sim.setDeviceProperties("iot-cam-0001", {{"RemainConnNum", 2}}));
        auto m = lin.waitFor("thing.properties", "iot-cam-0001");
        QVERIFY(m);
        QCOMPARE(
            m->params().value("items").toObject().value("RemainConnNum").toObject().value("value").toInt(),
            2);
    }

    void bindAndUnbind() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        // The token is fetched before the device is bound. The list and the property query below
        // use it unchanged, so a running session has to see a new device without signing in again.
        const QString token = session();
        QVERIFY(m_sim.bindDevice("iot-cam-0004", kLin));
        auto bound = lin.waitFor("_thing.event.notify", "iot-cam-0004");
        QVERIFY(bound);
        QCOMPARE(bound->topic, QString("kvs/10000001/_thing/event/notify"));
        QCOMPARE(bound->params().value("identifier").toString(), QString("awss.BindNotify"));
        QCOMPARE(bound->params().value("value").toObject().value("owned").toInt(), 1);
        QCOMPARE(bound->params().value("value").toObject().value("operation").toString(), QString("Bind"));
        const QJsonArray list = bindings(token);
        QVERIFY(idsOf(list, "iotId").contains("iot-cam-0004"));
        QCOMPARE(data(kProps, {{"iotId", "iot-cam-0004"}}, token).toObject().isEmpty(), false);

        QVERIFY(m_sim.unbindDevice("iot-cam-0004", kLin));
        // The Bind and Unbind notices share method and iotId and differ only in "operation", hence
        // the predicate. After the notice the device is gone from the list and its properties give
        // 404, as for a device that was never bound.
        QVERIFY(lin.waitFor("_thing.event.notify", "iot-cam-0004", [](const QJsonObject& p) {
            return p.value("value").toObject().value("operation").toString() == "Unbind";
        }));
        QVERIFY(!idsOf(bindings(token), "iotId").contains("iot-cam-0004"));
        QCOMPARE(call(kProps, {{"iotId", "iot-cam-0004"}}, token).value("code").toInt(), 404);
        QVERIFY(!m_sim.unbindDevice("iot-cam-0004", kLin));  // no longer Lin's
    }

    void bindSharedAndNewOwner() {
        MqttProbe lin, alex;
        QVERIFY(openProbe(lin, kLin));
        QVERIFY(openProbe(alex, kAlex));
        // Shared: owned 0, and the grant answers the REST share query too.
        QVERIFY(m_sim.bindDevice("iot-cam-0001", kAlex, false, {{"video_control", 1}, {"playback", 1}}));
        auto shared = alex.waitFor("_thing.event.notify", "iot-cam-0001");
        QVERIFY(shared);
        QCOMPARE(shared->params().value("value").toObject().value("owned").toInt(-1), 0);
        const QJsonArray alexList = bindings(session(kAlex));
        QCOMPARE(alexList.first().toObject().value("iotId").toString(), QString("iot-cam-0001"));
        QCOMPARE(alexList.first().toObject().value("owned").toInt(-1), 0);
        // A new owner of the recorder: the channels follow, Lin is told it is gone.
        QVERIFY(m_sim.bindDevice("iot-nvr-0001", kAlex, true));
        QVERIFY(lin.waitFor("_thing.event.notify", "iot-nvr-0001", [](const QJsonObject& p) {
            return p.value("value").toObject().value("operation").toString() == "Unbind";
        }));
        const QJsonArray after = bindings(session(kAlex));
        for (const QJsonValue& v : after)
            if (v.toObject().value("iotId").toString().startsWith("iot-nvr-0001"))
                QCOMPARE(v.toObject().value("owned").toInt(), 1);
        QVERIFY(!idsOf(bindings(session()), "iotId").contains("iot-nvr-0001-ch1"));
    }

    void alarmIsStoredAndPushed() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        // The returned event is the reference for the rest of the test. The push must carry its
        // time, and the query must return its id, description and picture, so a client can match
        // an alarm it was pushed with the one it finds in the list.
        const QJsonObject event =
            m_sim.pushAlarm("iot-nvr-0001-ch2", {{"desc", "Line crossing"}, {"name", "LineCross"}});
        QVERIFY(!event.value("eventId").toString().isEmpty());
        auto pushed = lin.waitFor("thing.events", "iot-nvr-0001-ch2");
        QVERIFY(pushed);
        QCOMPARE(pushed->topic, QString("kvs/10000001/thing/events"));
        QCOMPARE(pushed->params().value("type").toString(), QString("alert"));
        QCOMPARE(pushed->params().value("name").toString(), QString("LineCross"));
        QCOMPARE(static_cast<qint64>(pushed->params().value("time").toDouble()),
                 static_cast<qint64>(event.value("time_ms").toDouble()));
        // The event query has it, with its picture.
        const qint64 at = static_cast<qint64>(event.value("time_ms").toDouble());
        // The event time is in milliseconds already, so it is not multiplied. One second to either
        // side keeps other events of the channel out, and the list must hold this event alone.
        const QJsonArray list =
            eventPage("iot-nvr-0001-ch2", at - 1000, at + 1000, 0, session()).value("eventList").toArray();
        QCOMPARE(idsOf(list, "eventId"), QStringList{event.value("eventId").toString()});
        QCOMPARE(list[0].toObject().value("eventDesc").toString(), QString("Line crossing"));
        const QString picture = list[0].toObject().value("eventPicUrl").toString();
        QCOMPARE(picture, event.value("eventPicUrl").toString());
        QCOMPARE(m_sim.request("GET", picture.mid(m_sim.baseUrl().size()), {}).status, 200L);
    }

    void rebootGoesOfflineThenOnline() {
        MqttProbe lin;
        QVERIFY(openProbe(lin, kLin));
        const QString token = session();
        QCOMPARE(invoke("iot-cam-0001", "Reboot", {}, token).value("code").toInt(), 200);
        // Builds a predicate for a given status value. The value is captured by copy, because the
        // parameter no longer exists when waitFor calls the predicate.
        auto status = [](int v) {
            return [v](const QJsonObject& p) {
                return p.value("status").toObject().value("value").toInt() == v;
            };
        };
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0001", status(3)));
        // While it restarts: offline, and its reboot state says so.
        const QJsonObject during = data(kProps, {{"iotId", "iot-cam-0001"}}, token).toObject();
        const int rebootStatus = during.value("RebootStatus").toObject().value("value").toInt(-1);
        const int statusNow =
            data(kStatus, {{"iotId", "iot-cam-0001"}}, token).toObject().value("status").toInt();
        // The restart may already be over by the second read. A status of 1 is therefore accepted
        // whatever RebootStatus was.
        QVERIFY(statusNow == 1 || rebootStatus == 0);
        QVERIFY(lin.waitFor("thing.status", "iot-cam-0001", status(1)));
        QCOMPARE(data(kStatus, {{"iotId", "iot-cam-0001"}}, token).toObject().value("status").toInt(), 1);
        QCOMPARE(data(kProps, {{"iotId", "iot-cam-0001"}}, token)
                     .toObject()
                     .value("RebootStatus")
                     .toObject()
                     .value("value")
                     .toInt(),
                 1);
        // The offline push came before the online one.
        int offlineAt = -1, onlineAt = -1;
        const auto messages = lin.messages();
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i].method() != "thing.status") continue;
            const int v = messages[i].params().value("status").toObject().value("value").toInt();
            // Remembers the first message of each kind. Two successful waits show only that both
            // pushes came; the positions show that the offline one was first.
            if (v == 3 && offlineAt < 0) offlineAt = i;
            if (v == 1 && onlineAt < 0) onlineAt = i;
        }
        QVERIFY(offlineAt >= 0 && offlineAt < onlineAt);
    }

    void recorderRebootTakesItsChannels() {
        MqttProbe alex;
        QVERIFY(openProbe(alex, kAlex));  // the recorder is shared with Alex
        QCOMPARE(invoke("iot-nvr-0001", "Reboot", {}, session()).value("code").toInt(), 200);
        // Waits for one device after the other, although their pushes may be mixed. A channel's
        // offline push can arrive while the recorder is still being awaited, so waitFor has to
        // find messages that came before it was called. Channel 4 is included because it goes
        // offline and online as well, even without a camera.
        for (const QString id : {"iot-nvr-0001", "iot-nvr-0001-ch1", "iot-nvr-0001-ch4"}) {
            QVERIFY2(alex.waitFor("thing.status", id,
                                  [](const QJsonObject& p) {
                                      return p.value("status").toObject().value("value").toInt() == 3;
                                  }),
                     qPrintable(id));
            QVERIFY2(alex.waitFor("thing.status", id,
                                  [](const QJsonObject& p) {
                                      return p.value("status").toObject().value("value").toInt() == 1;
                                  }),
                     qPrintable(id));
        }
    }

    void mediaFacts() {
        const QString token = session();
        const QJsonObject f = data(kFacts, {{"iotId", "iot-cam-0001"}}, token).toObject();
        QCOMPARE(f.value("online").toBool(), true);
        // Whole objects are compared here, so an additional member fails the test just like a
        // wrong number.
        QCOMPARE(f.value("hd").toObject(), QJsonObject({{"w", 1920}, {"h", 1080}}));
        QCOMPARE(f.value("sd").toObject(), QJsonObject({{"w", 640}, {"h", 360}}));
        QCOMPARE(f.value("fps").toInt(), 20);
        QCOMPARE(f.value("audio").toObject(), QJsonObject({{"bits", 16}, {"rate", 8000}, {"channels", 1}}));
        QCOMPARE(f.value("playbackVersion").toInt(), 3);
        QCOMPARE(f.value("seekUnitMs").toBool(), true);
        for (const char* k : {"firstFrameDelayMs", "connectType", "decoderType", "viewerLimit"})
            QVERIFY2(f.value(k).isDouble(), k);
        // The same recordings as the queries: day -1 holds 145 card segments and 48 cloud files.
        const auto day = dayWindow(m_sim.anchorMs(), 8 * 3600, -1);
        // Counts entries by their beginning, so one that runs past midnight still belongs to the
        // day it started on. Card segments state their times in seconds and cloud files as UTC
        // text, which has to be converted before the comparison.
        int card = 0, cloud = 0;
        for (const QJsonValue& v : f.value("cardSegments").toArray()) {
            const qint64 b = static_cast<qint64>(v.toObject().value("begin").toDouble());
            QVERIFY(v.toObject().value("end").toDouble() > b);
            if (b >= day.first && b <= day.second) ++card;
        }
        for (const QJsonValue& v : f.value("cloudFiles").toArray()) {
            const QJsonObject o = v.toObject();
            const qint64 b =
                QDateTime::fromString(o.value("begin").toString(), Qt::ISODate).toSecsSinceEpoch();
            QVERIFY(o.value("begin").toString().endsWith('Z'));
            QVERIFY(!o.value("fileName").toString().isEmpty());
            if (b >= day.first && b <= day.second) ++cloud;
        }
        // 145 is the 100 plus 45 of cardRecordPages, and 48 the files of cloudRecordPages. The
        // media side must offer exactly what the queries list, or a client would find a recording
        // that it cannot play.
        QCOMPARE(card, 145);
        QCOMPARE(cloud, 48);
        // Defaults, and facts set through the admin API.
        const QJsonObject channel = data(kFacts, {{"iotId", "iot-nvr-0001-ch2"}}, token).toObject();
        QCOMPARE(channel.value("hd").toObject(), QJsonObject({{"w", 1280}, {"h", 720}}));
        QCOMPARE(channel.value("fps").toInt(), 15);
        // Sets two facts of a channel and returns the resulting facts. The query afterwards shows
        // that they were stored and not only echoed.
        const QJsonObject set = m_sim.setMediaFacts("iot-nvr-0001-ch2", {{"fps", 25}, {"viewerLimit", 2}});
        QCOMPARE(set.value("fps").toInt(), 25);
        const QJsonObject after = data(kFacts, {{"iotId", "iot-nvr-0001-ch2"}}, token).toObject();
        QCOMPARE(after.value("fps").toInt(), 25);
        QCOMPARE(after.value("viewerLimit").toInt(), 2);
        // The default is true here, so an answer without "online" fails the comparison instead of
        // passing as offline.
        QCOMPARE(data(kFacts, {{"iotId", "iot-cam-0003"}}, token).toObject().value("online").toBool(true),
                 false);
    }

    void scriptedIotReply() {
        // The scripted path is the full HTTP path, so it needs the "/iot/api" prefix. The script
        // applies to one request: the second call gets the normal 200 again, so nothing needs to
        // be cleared.
        QVERIFY(m_sim.scriptReply("/iot/api" + kStatus, 500));
        const QJsonObject r = call(kStatus, {{"iotId", "iot-cam-0001"}}, session());
        QCOMPARE(r.value("code").toInt(), 500);
        QVERIFY(r.contains("message"));
        QCOMPARE(call(kStatus, {{"iotId", "iot-cam-0001"}}, session()).value("code").toInt(), 200);
    }

    void pushesListedWithoutBroker() {
        // The second argument turns the broker off. Pushes are still worked out and listed, each
        // with "sent" false, so tests that only ask who would be told can do without a broker.
        CloudSimProcess alone(CloudSimProcess::defaultWorld(), false);
        QVERIFY2(alone.start(), qPrintable(alone.error()));
        QCOMPARE(alone.mqttPort(), 0);
        QVERIFY(alone.setDeviceOnline("iot-cam-0002", false));
        const QJsonArray pushes = alone.pushes("kvs/");
        QCOMPARE(pushes.size(), 2);  // owner and sharer
        QStringList topics = idsOf(pushes, "topic");
        // Sorted because the order in which owner and sharer are served is not part of what is
        // checked.
        topics.sort();
        QCOMPARE(topics, QStringList({"kvs/10000001/thing/status", "kvs/10000002/thing/status"}));
        // The default of true makes a missing "sent" fail the test rather than pass as false.
        QCOMPARE(pushes[0].toObject().value("sent").toBool(true), false);
        alone.stop();
        // The tests that follow go on with m_sim, so its settings are applied again once the
        // second process is stopped. generatedWorld does the same.
        QVERIFY(m_sim.applySettings());
    }

    void generatedWorld() {
        // Declared before the process that reads the world file, so it is destroyed after it, and
        // the file exists for as long as the process may need it.
        QTemporaryDir dir;
        const QString file = dir.filePath("big.json");
        QProcess gen;
        // Runs the simulator binary as a generator that writes a world of 12 devices and exits.
        // Two of them are recorders with four channels each, which is where the 8 channels in the
        // list below come from.
        gen.start(CloudSimProcess::binaryPath(), {"--generate-world", "12", "--out", file});
        QVERIFY(gen.waitForFinished(30000));
        QCOMPARE(gen.exitCode(), 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject world = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(world.value("accounts").toArray().size(), 1);
        const QJsonArray devices = world.value("devices").toArray();
        QCOMPARE(devices.size(), 12);
        int recorders = 0;
        for (const QJsonValue& v : devices)
            if (v.toObject().value("category").toString() == "nvr") {
                ++recorders;
                QCOMPARE(v.toObject().value("channels").toArray().size(), 4);
            }
        QCOMPARE(recorders, 2);

        CloudSimProcess big(file, false);
        QVERIFY2(big.start(), qPrintable(big.error()));
        const QString token = big.iotSession("13800009999", "Bench@1234");
        QVERIFY(!token.isEmpty());
        // The path version is given directly, because call() always talks to m_sim. The API lists
        // channels as devices of their own, so the 12 devices of the file become 20 entries.
        const QJsonArray list = big.iot(kBindings, "1.0.8", {{"pageNo", 1}, {"pageSize", 200}}, token)
                                    .value("data")
                                    .toObject()
                                    .value("data")
                                    .toArray();
        QCOMPARE(list.size(), 20);  // 12 devices and 8 channels
        for (const QJsonValue& v : list) QCOMPARE(v.toObject().value("owned").toInt(), 1);
        big.stop();
        QVERIFY(m_sim.applySettings());
    }

    void cleanupTestCase() {
        m_sim.stop();
        // Checked only after stop(), when the process has ended. A crash or an error on the way
        // out then fails the run even if all the tests before it passed, and the report says what
        // happened.
        QVERIFY2(m_sim.exitedCleanly(), qPrintable(m_sim.stopReport()));
    }
};

KVS_TEST_MAIN(TestCloudSimDevices)
#include "tst_cloudsim_devices.moc"
