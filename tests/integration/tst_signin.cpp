// Sign-in against the local cloud: every outcome of the password and code roads, the one-attempt lock,
// the token refresh of the account calls, and the request lines the cloud receives.
#include <QElapsedTimer>
#include <QtConcurrent>

#include "BL/BL_ConfigInfo.h"
#include "BL/BL_IotManage.h"
#include "BL/BL_Login.h"
#include "BL/utils/DevUtil.h"
#include "CloudSim.h"
#include "Common/Constants.h"
#include "Common/IotModel.h"
#include "Common/RequestManage.h"
#include "TestSupport.h"

namespace {
// These accounts have to exist in the simulated cloud's own data, so the literals here and in the
// test rows must change together with it.
const QString kPhone = "13800000001";
const QString kEmail = "demo@example.com";
const QString kPassword = "Demo@1234";
// A correct password is not enough for this account: the cloud answers its password login by
// asking for a verification code, which makes it the way into the code tests.
const QString kCodeAccount = "13800000003";
}  // namespace

// All tests share one simulator process and the RequestManage singleton, so a test may leave
// scripted replies, tokens or changed settings behind. init() wipes these before each test, which
// is what keeps the tests independent of their order.
class TestSignIn : public QObject {
    Q_OBJECT
    CloudSimProcess m_sim;
    RequestManage& rm() { return RequestManage::instance(); }

    // Signs in directly through the request frame; returns the result code.
    int signIn(const QString& account = kPhone, const QString& password = kPassword, const QString& region = "cn") {
        return rm().PwdLogin("86", region.toStdString(), "CN", account.toStdString(), password.toStdString());
    }

private slots:
    void initTestCase() {
        // The structs must be known to the meta-type system before a signal carrying them can be
        // queued between threads or its arguments stored by QSignalSpy.
        qRegisterMetaType<AreaInfo_t>();
        qRegisterMetaType<LoggedInfo_t>();
        qRegisterMetaType<CustomerConfigInfo_t>();
        // A failure here makes Qt Test skip all the test functions, so none of them has to check
        // that the simulator runs.
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
    }
    // Runs before each test function and again before each data row. The settings are applied each
    // time, not just once, because networkFailures points them at another simulator that has been
    // stopped.
    void init() {
        QVERIFY(m_sim.reset());
        QVERIFY(m_sim.applySettings());
        rm().Reset();
    }

    // Each row names the one signal its sign-in must end in. That name must also stand in the list
    // inside passwordOutcomes, because the spy is looked up by it and a name missing there would
    // yield a null pointer.
    void passwordOutcomes_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("signal");
        QTest::newRow("phone") << kPhone << kPassword << "cn" << "sig_AuthCode";
        QTest::newRow("e-mail") << kEmail << kPassword << "eu" << "sig_AuthCode";
        QTest::newRow("wrong password") << kPhone << "Wrong@1234" << "cn" << "sig_PwdWrong";
        QTest::newRow("unregistered") << "13900000000" << kPassword << "cn" << "sig_Unregistered";
        QTest::newRow("unregistered e-mail") << "nobody@example.com" << kPassword << "cn" << "sig_Unregistered";
        QTest::newRow("other region") << "far@example.com" << "Far@1234" << "eu" << "sig_DifferentRegion";
        QTest::newRow("merge") << "13800000005" << "Merge@1234" << "cn" << "sig_AccountMerge";
        QTest::newRow("version too low") << "old@example.com" << "Old@1234" << "na" << "sig_VersionLow";
        QTest::newRow("needs a code") << kCodeAccount << "Code@1234" << "cn" << "sig_RequestVerifyCodeSuccess";
    }
    void passwordOutcomes() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, region);
        QFETCH(QString, signal);
        BL_Login login;
        // The list holds the rival outcomes as well as the expected one, so that a sign-in
        // reporting two results at once fails the test.
        const QStringList all{"sig_AuthCode", "sig_PwdWrong", "sig_Unregistered", "sig_DifferentRegion",
                              "sig_AccountMerge", "sig_VersionLow", "sig_RequestVerifyCodeSuccess", "sig_LoginErrorResp",
                              "sig_RequestCodeTooOften"};
        QMap<QString, QSignalSpy*> spies;
        for (const QString& name : all) {
            const QByteArray sig = "2" + name.toLatin1() + "(";
            const QMetaObject* mo = login.metaObject();
            // Starting at methodOffset() skips the methods inherited from QObject. The spies are
            // built by looking up names at run time because the rows hold the signal as a string.
            for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
                if (mo->method(i).name() == name.toLatin1()) {
                    // The leading "2" is the marker that Qt's SIGNAL() macro puts before a
                    // signature; QSignalSpy's string constructor rejects a signature without it.
                    spies.insert(name, new QSignalSpy(&login, QByteArray("2" + mo->method(i).methodSignature())));
                }
            }
        }
        // Any region but "cn" goes out with dialling code 44, so the "na" row uses 44 just as the
        // "eu" rows do.
        login.slot_Login(region == "cn" ? 86 : 44, region, "CN", account, password);
        QTRY_COMPARE_WITH_TIMEOUT(spies[signal]->count(), 1, 15000);
        // Gives a stray extra signal time to arrive; without the pause the check below could pass
        // just because it ran too early.
        QTest::qWait(100);
        for (const QString& name : all) {
            if (name != signal) QVERIFY2(spies[name]->isEmpty(), qPrintable(name));
        }
        if (signal == "sig_AuthCode") {
            QVERIFY(!spies[signal]->first().at(0).toString().isEmpty());
            // The code handed to the listener must be the one RequestManage stored, since later
            // calls read it from there.
            QCOMPARE(spies[signal]->first().at(0).toString(), rm().GetAuthCode());
        } else if (signal == "sig_DifferentRegion") {
            // The arguments tell the user where the account belongs: country DE and dialling code
            // 49, although the sign-in was tried with 44 and CN.
            QCOMPARE(spies[signal]->first().at(0).toString(), QString("DE"));
            QCOMPARE(spies[signal]->first().at(1).toString(), QString("49"));
        } else if (signal == "sig_RequestVerifyCodeSuccess") {
            QCOMPARE(spies[signal]->first().at(0).toString(), account);
        }
        // The lock may be freed slightly after the result signal, so this waits for it instead of
        // testing once.
        QTRY_VERIFY(!login.isSignInLocked());
        qDeleteAll(spies);
    }

    // The password login sends the sign-in header set and the digest, never the password.
    void passwordLoginRequestLines() {
        // Drops what was recorded earlier, so the counts of exactly one login and one account
        // check below belong to this sign-in alone.
        QVERIFY(m_sim.clearRequests());
        QCOMPARE(signIn(), 0);
        const auto logins = m_sim.requests(API_PASSWORD_LOGIN);
        QCOMPARE(logins.size(), 1);
        const CloudSimRequest& r = logins.first();
        QCOMPARE(r.header("Content-Type"), QString("application/json"));
        QCOMPARE(r.header("pcv"), QString("1.0.6"));
        QCOMPARE(r.header("App-Id"), QString("Norvik"));
        QCOMPARE(r.header("Terminal"), DevUtil::GetDevId());
        const QString seconds = r.header("Timestamp");
        // The signature is the MD5 of device id, timestamp and app key joined in that order. The
        // timestamp is taken from the request itself, so the check does not depend on the clock at
        // the time of the comparison.
        QCOMPARE(r.header("sig"), DevUtil::Md5Hex(DevUtil::GetDevId() + seconds + m_sim.appKey()));
        const QJsonObject body = r.jsonBody();
        // The digest is computed from the account as well as the password, so the expected value
        // has to use the same phone number that signIn() sends.
        const QString digest = QString::fromStdString(DevUtil::PasswordDigest(kPhone.toStdString(), kPassword.toStdString()));
        QCOMPARE(body.value("password").toString(), digest);
        QCOMPARE(body.value("se_password").toString(), digest);
        QCOMPARE(body.value("phone").toString(), kPhone);
        // A missing field also reads as an empty string here, so this accepts both an absent and
        // an empty e-mail.
        QCOMPARE(body.value("email").toString(), QString());
        QCOMPARE(body.value("terminal_os").toString(), QString("Windows"));
        QCOMPARE(body.value("phone_model").toString(), "PC_" + DevUtil::GetDevId());
        QVERIFY(!r.body.contains(kPassword));
        const auto checks = m_sim.requests(API_ACCOUNT_CHECK);
        QCOMPARE(checks.size(), 1);
        // Comparing the whole key list, not one value, proves that the account check carries the
        // phone and nothing else.
        QCOMPARE(checks.first().jsonBody().keys(), QStringList{"phone"});
    }

    // Walks one BL_Login through password, wrong code and right code. The object must stay the
    // same throughout: slot_ConfirmVeriCode receives only the code, and the account comes from the
    // earlier slot_Login.
    void codeRoad() {
        BL_Login login;
        QSignalSpy codeSent(&login, &BL_Login::sig_RequestVerifyCodeSuccess);
        QSignalSpy authCode(&login, &BL_Login::sig_AuthCode);
        QSignalSpy wrong(&login, &BL_Login::sig_EnterVerifyCodeError);
        login.slot_Login(86, "cn", "CN", kCodeAccount, "Code@1234");
        QTRY_COMPARE_WITH_TIMEOUT(codeSent.count(), 1, 15000);
        const QString code = m_sim.lastVerificationCode(kCodeAccount);
        QCOMPARE(code.size(), 6);

        // The wrong code must differ from the real one, which could happen to be 000000; in that
        // case 111111 is sent.
        const QString wrongCode = code == "000000" ? "111111" : "000000";
        login.slot_ConfirmVeriCode(wrongCode);
        QTRY_COMPARE_WITH_TIMEOUT(wrong.count(), 1, 15000);
        QCOMPARE(authCode.count(), 0);

        // The same code still works after one wrong try, so a single mistake must not use it up.
        login.slot_ConfirmVeriCode(code);
        QTRY_COMPARE_WITH_TIMEOUT(authCode.count(), 1, 15000);
        QVERIFY(!authCode.first().at(0).toString().isEmpty());
        const auto codeLogins = m_sim.requests(API_CODE_LOGIN);
        QVERIFY(!codeLogins.isEmpty());
        // The rand_code ties the login to the code request that the cloud issued. The last login
        // is inspected because the wrong try may have been recorded too.
        QCOMPARE(codeLogins.last().jsonBody().value("rand_code").toString(), m_sim.lastRandCode(kCodeAccount));
    }

    // The order matters: the first code must be fresh for the "too often" refusal, then aged for
    // the "expired" one, and the daily limit is reached last because it blocks further codes.
    void codeRequestRefusals() {
        BL_Login login;
        QSignalSpy sent(&login, &BL_Login::sig_RequestVerifyCodeSuccess);
        QSignalSpy tooOften(&login, &BL_Login::sig_RequestCodeTooOften);
        QSignalSpy overmuch(&login, &BL_Login::sig_RequestCodeOvermuch);
        QSignalSpy expired(&login, &BL_Login::sig_VerifyCodeExpired);
        login.slot_Login(86, "cn", "CN", kCodeAccount, "Code@1234");
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 15000);

        // Asked again at once: too often.
        login.slot_RequestVeriCode();
        QTRY_COMPARE_WITH_TIMEOUT(tooOften.count(), 1, 15000);
        QCOMPARE(tooOften.first().at(0).toString(), kCodeAccount);

        // An aged code is refused as expired.
        QVERIFY(m_sim.ageCodes(kCodeAccount, 3600));
        login.slot_ConfirmVeriCode(m_sim.lastVerificationCode(kCodeAccount));
        QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, 15000);

        // Over the daily limit of the test world (3).
        for (int i = 0; i < 3; ++i) {
            // Ageing the last code before each request gets past the "too often" refusal, so the
            // daily limit is the only thing left that can refuse.
            QVERIFY(m_sim.ageCodes(kCodeAccount, 120));
            login.slot_RequestVeriCode();
            // One code was sent before the loop, so the totals are 2, 3 and 4: two more codes
            // reach the limit of 3 and the last request is refused. The earlier "too often"
            // refusal must not count towards the limit, or there would be two refusals here.
            QTRY_COMPARE_WITH_TIMEOUT(sent.count() + overmuch.count(), 2 + i, 15000);
        }
        QCOMPARE(overmuch.count(), 1);
        QCOMPARE(overmuch.first().at(0).toString(), kCodeAccount);
    }

    // No reply at all is a network failure on every road, never "wrong code" or "too often".
    void networkFailures() {
        BL_Login login;
        QSignalSpy error(&login, &BL_Login::sig_LoginErrorResp);
        QSignalSpy tooOften(&login, &BL_Login::sig_RequestCodeTooOften);
        QSignalSpy wrong(&login, &BL_Login::sig_EnterVerifyCodeError);
        // A second simulator is used so that m_sim keeps running for the later tests. It has to
        // start before its settings are applied, and stop only after that.
        CloudSimProcess down;
        QVERIFY2(down.start(), qPrintable(down.error()));
        QVERIFY(down.applySettings());
        down.stop();  // the settings now name a closed port
        login.slot_Login(86, "cn", "CN", kPhone, kPassword);
        // The spy is not cleared between steps, so the expected count rises from 1 to 3, one
        // network error for each slot.
        QTRY_COMPARE_WITH_TIMEOUT(error.count(), 1, 15000);
        login.slot_RequestVeriCode();
        QTRY_COMPARE_WITH_TIMEOUT(error.count(), 2, 15000);
        login.slot_ConfirmVeriCode("123456");
        QTRY_COMPARE_WITH_TIMEOUT(error.count(), 3, 15000);
        QCOMPARE(tooOften.count(), 0);
        QCOMPARE(wrong.count(), 0);
    }

    // The rows are text that is not JSON, an object without a code, and valid JSON that is not an
    // object. A missing code must not be read as 0, which means success.
    void unparsableReplyIsAFailure_data() {
        QTest::addColumn<QString>("raw");
        QTest::newRow("html") << "<html>gateway</html>";
        QTest::newRow("no code") << "{\"msg\":\"ok\",\"data\":{}}";
        QTest::newRow("null") << "null";
    }
    void unparsableReplyIsAFailure() {
        QFETCH(QString, raw);
        QVERIFY(m_sim.scriptReply(API_PASSWORD_LOGIN, CloudSimProcess::kNoCode, 0, 0, raw));
        // The caller gets -1, a value distinct from the cloud's own codes, and no auth code may be
        // stored.
        QCOMPARE(signIn(), -1);
        QVERIFY(rm().GetAuthCode().isEmpty());
    }

    // One attempt at a time; an attempt only frees its own lock.
    void signInLock() {
        BL_Login login;
        login.setLockReleaseInterval(300);
        QSignalSpy auth(&login, &BL_Login::sig_AuthCode);
        // The last argument makes the 3 s delay apply to two replies, one for each attempt that
        // reaches the cloud.
        QVERIFY(m_sim.scriptReply(API_PASSWORD_LOGIN, CloudSimProcess::kNoCode, 3000, 0, QString(), 2));
        QVERIFY(m_sim.clearRequests());
        login.slot_Login(86, "cn", "CN", kPhone, kPassword);
        QVERIFY(login.isSignInLocked());
        login.slot_Login(86, "cn", "CN", kPhone, kPassword);  // dropped
        QTRY_VERIFY_WITH_TIMEOUT(!login.isSignInLocked(), 2000);  // released unanswered
        // Must be set before the second attempt. With 300 ms still in force, the timer would free
        // the second lock long before the check after the first reply.
        login.setLockReleaseInterval(60000);
        login.slot_Login(86, "cn", "CN", kPhone, kPassword);  // a second attempt runs
        QVERIFY(login.isSignInLocked());
        QTRY_COMPARE_WITH_TIMEOUT(auth.count(), 1, 15000);
        // The first attempt has ended; the second still holds its own lock until it answers.
        QVERIFY(login.isSignInLocked());
        QTRY_COMPARE_WITH_TIMEOUT(auth.count(), 2, 15000);
        QTRY_VERIFY(!login.isSignInLocked());
        // Three calls but two requests: the dropped attempt was stopped before it reached the
        // cloud.
        QCOMPARE(m_sim.requests(API_PASSWORD_LOGIN).size(), 2);
    }

    void expiredTokenIsRefreshedOnce() {
        QCOMPARE(signIn(), 0);
        const QString before = rm().GetAccessToken();
        // Expires the token on the cloud's side only. The client still holds it and learns of the
        // expiry from the refusal of its next call.
        QVERIFY(m_sim.expireToken(kPhone) > 0);
        QVERIFY(m_sim.clearRequests());
        AccountInfo_t info;
        QCOMPARE(rm().GetLoginAccountInfo_External(info), 0);
        QCOMPARE(info.uid, QString("10000001"));
        QCOMPARE(info.phone, kPhone);
        QVERIFY(rm().GetAccessToken() != before);
        // Two requests for one call: the first is refused for the expired token, the second
        // repeats it after the refresh.
        QCOMPARE(m_sim.requests(API_USER_INFO).size(), 2);
        const auto refreshes = m_sim.requests(API_TOKEN_REFRESH);
        QCOMPARE(refreshes.size(), 1);
        // The refresh has to name the expired token it replaces, not an empty or already renewed
        // one.
        QCOMPARE(refreshes.first().jsonBody().value("access_token").toString(), before);
        QVERIFY(!refreshes.first().header("Timestamp").isEmpty());
    }

    void refusedRefreshGives100475() {
        QCOMPARE(signIn(), 0);
        QVERIFY(m_sim.expireToken(kPhone) > 0);
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, 100411));
        QVERIFY(m_sim.clearRequests());
        // When the refresh is refused, its own code 100411 stays hidden and the caller gets
        // 100475. The call is not repeated, hence the single token request below.
        QCOMPARE(rm().GetOSSToken_External(), 100475);
        QCOMPARE(m_sim.requests(API_STS_TOKEN).size(), 1);
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 1);
        // A second 100410 after a good refresh is returned as it is, with no second refresh.
        QVERIFY(m_sim.scriptReply(API_STS_TOKEN, 100410, 0, 0, QString(), 2));
        QVERIFY(m_sim.clearRequests());
        QCOMPARE(rm().GetOSSToken_External(), 100410);
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 1);
    }

    // Two calls that meet an expired token at once share one refresh and both succeed.
    void concurrentRefreshesAreSerialised() {
        QCOMPARE(signIn(), 0);
        QVERIFY(m_sim.expireToken(kPhone) > 0);
        QVERIFY(m_sim.clearRequests());
        // The 500 ms delay keeps the refresh open long enough for the other thread to meet the
        // expired token as well; with an instant reply the calls might simply run one after the
        // other.
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, CloudSimProcess::kNoCode, 500));
        QFuture<int> a = QtConcurrent::run([this] { return rm().GetOSSToken_External(); });
        QFuture<int> b = QtConcurrent::run([this] {
            AccountInfo_t info;
            return rm().GetLoginAccountInfo_External(info);
        });
        // result() blocks this thread until the worker is done, so both calls have finished before
        // the refreshes are counted.
        QCOMPARE(a.result(), 0);
        QCOMPARE(b.result(), 0);
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 1);
    }

    void accountAndServiceCalls() {
        QCOMPARE(signIn(), 0);
        QCOMPARE(rm().ChangeNickName_External("Lin 2"), 0);
        AccountInfo_t info;
        // The name is read back through a separate request, which shows that the cloud stored it.
        QCOMPARE(rm().GetLoginAccountInfo_External(info), 0);
        QCOMPARE(info.name, QString("Lin 2"));
        QCOMPARE(rm().ChangeHeadPortrait_External("https://cdn.example/a.jpg"), 0);
        QCOMPARE(rm().GetLoginAccountInfo_External(info), 0);
        QCOMPARE(info.avatar, QString("https://cdn.example/a.jpg"));

        VersionUpgradeInfo_t up;
        QCOMPARE(rm().GetVersionUpgrade_External(up), 0);
        QVERIFY(!up.soft_ver.isEmpty());
        const auto upgrades = m_sim.requests(API_UPGRADE);
        QVERIFY(upgrades.last().query.contains("client_type=PC&cur_soft_ver=1.0.6"));

        QCOMPARE(rm().GetOSSToken_External(), 0);
        QString id, secret, token;
        // GetOSSToken_External returns only a result code and keeps the credentials inside
        // RequestManage, so it has to succeed before they are fetched.
        rm().GetOSSCredentials(id, secret, token);
        QVERIFY(!id.isEmpty() && !secret.isEmpty() && !token.isEmpty());

        QCOMPARE(rm().Logout(), 0);
        // Logout must drop the token locally too, or later calls would still go out as the old
        // user.
        QVERIFY(rm().GetAccessToken().isEmpty());
        QCOMPARE(m_sim.requests(API_LOGOUT).last().query, "terminal=" + DevUtil::GetDevId());
    }

    // A refresh "success" without a new token is a failed refresh: 100475, and the old token stays.
    void refreshWithoutTokenGives100475() {
        QCOMPARE(signIn(), 0);
        const QString before = rm().GetAccessToken();
        QVERIFY(m_sim.expireToken(kPhone) > 0);
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, CloudSimProcess::kNoCode, 0, 0,
                                  "{\"code\":0,\"msg\":\"ok\",\"data\":{\"expire_time\":7200}}"));
        QCOMPARE(rm().GetOSSToken_External(), 100475);
        // The old token has to stay: an empty one written over it would leave the next call with
        // nothing to present or refresh. The second half relies on this, meeting the same expiry
        // again with a reply that has no data at all.
        QCOMPARE(rm().GetAccessToken(), before);
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, CloudSimProcess::kNoCode, 0, 0, "{\"code\":0,\"msg\":\"ok\"}"));
        QCOMPARE(rm().GetOSSToken_External(), 100475);
    }

    // A success envelope without its data signs nobody in.
    void signInWithoutDataIsAFailure() {
        BL_Login login;
        QSignalSpy auth(&login, &BL_Login::sig_AuthCode);
        QSignalSpy error(&login, &BL_Login::sig_LoginErrorResp);
        // The code alone says success, so this catches a client that looks at the code and emits
        // an empty auth code.
        QVERIFY(m_sim.scriptReply(API_PASSWORD_LOGIN, CloudSimProcess::kNoCode, 0, 0, "{\"code\":0,\"msg\":\"ok\"}"));
        login.slot_Login(86, "cn", "CN", kPhone, kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(error.count(), 1, 15000);
        QCOMPARE(auth.count(), 0);
        QVERIFY(rm().GetAuthCode().isEmpty());
    }

    // Objects closed while their cloud calls are slow: closing waits for no reply, and the late replies
    // reach nobody (clean under AddressSanitizer).
    void objectsDeletedDuringSlowReplies() {
        QCOMPARE(signIn(), 0);
        for (const QString& path : {API_PASSWORD_LOGIN, API_SEND_CODE, API_CODE_LOGIN, API_CUSTOMER_CONFIG})
            QVERIFY(m_sim.scriptReply(path, CloudSimProcess::kNoCode, 3000));
        QVERIFY(m_sim.clearRequests());
        QElapsedTimer timer;
        timer.start();
        {
            // The objects live on the heap so that the moment of deletion is under the test's
            // control and can be timed.
            auto* login = new BL_Login;
            auto* config = new BL_ConfigInfo;
            login->slot_Login(86, "cn", "CN", kPhone, kPassword);
            login->slot_RequestVeriCode();
            login->slot_ConfirmVeriCode("123456");
            config->slot_GetCustomerConfig();
            QTest::qWait(300);  // the calls are on their way; their replies take 3 s
            // Restarted so that the 300 ms wait is not counted. A destructor that waited for its
            // reply would take about 2.7 s, well above the 1.5 s limit.
            timer.restart();
            delete login;
            delete config;
            QVERIFY(timer.elapsed() < 1500);  // far less than the replies take
        }
        // The replies arrive and their tasks end; a living object still gets its answer afterwards.
        QTest::qWait(3500);
        BL_ConfigInfo config;
        QSignalSpy reply(&config, &BL_ConfigInfo::sig_GetCustomerConfigReponse);
        config.slot_GetCustomerConfig();
        QTRY_COMPARE_WITH_TIMEOUT(reply.count(), 1, 15000);
    }

    // A device query meets an expired token while the cloud takes 5 s to refresh it: the GUI thread
    // keeps answering meanwhile, and the query is repeated with the new token.
    void deviceQueryRefreshKeepsTheGuiAnswering() {
        QCOMPARE(signIn(), 0);
        const QString before = rm().GetAccessToken();
        QVERIFY(m_sim.expireToken(kPhone) > 0);
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, CloudSimProcess::kNoCode, 5000));
        QVERIFY(m_sim.clearRequests());
        IotModel::instance().SetIotProperties("iot-cam-0001", Iot_Properties());
        BL_IotManage devices;
        // Turns of the event loop while the old token is still in force: with the refresh on this thread
        // there would be none during the 5 s.
        int ticksBeforeRefresh = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            // Only ticks under the old token count. Those after the refresh would prove nothing
            // about the time spent waiting for it.
            if (rm().GetAccessToken() == before) ++ticksBeforeRefresh;
        });
        // A tick each 20 ms gives up to 250 in 5 s; asking for 50 leaves room for a slow machine
        // while still failing when the thread is blocked.
        ticker.start(20);
        devices.slot_getCloudStorageStatus("iot-cam-0001", 0);
        // The waiting macro runs the event loop between its polls, which lets the ticker fire. Two
        // queries are expected, the refused one and its repeat.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.requests(API_STORAGE_STATUS).size(), 2, 20000);
        ticker.stop();
        QVERIFY2(ticksBeforeRefresh >= 50, qPrintable(QString::number(ticksBeforeRefresh)));
        const auto queries = m_sim.requests(API_STORAGE_STATUS);
        QCOMPARE(queries.first().header("Authorization"), "Bearer " + before);
        QVERIFY(rm().GetAccessToken() != before);
        QCOMPARE(queries.last().header("Authorization"), "Bearer " + rm().GetAccessToken());
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 1);
    }

    void customerServiceConfiguration() {
        QCOMPARE(signIn(), 0);  // country code CN
        BL_ConfigInfo config;
        QSignalSpy reply(&config, &BL_ConfigInfo::sig_GetCustomerConfigReponse);
        // Two requests in a row must give two replies; the second is neither dropped nor merged
        // with the first.
        config.slot_GetCustomerConfig();
        config.slot_GetCustomerConfig();
        QTRY_COMPARE_WITH_TIMEOUT(reply.count(), 2, 15000);
        const auto record = reply.first().at(0).value<CustomerConfigInfo_t>();
        QCOMPARE(record.onlineCustomer, 1);
        QCOMPARE(record.phoneCustomerStatus, 2);
        QCOMPARE(record.phoneCustomer, QString("400-000-0000"));
        QCOMPARE(record.emailCustomer, QString("support-cn@example.com"));
        const QJsonObject body = m_sim.requests(API_CUSTOMER_CONFIG).last().jsonBody();
        QCOMPARE(body.value("countryCode").toString(), QString("CN"));
        QCOMPARE(body.value("appId").toString(), QString("Norvik"));

        QSignalSpy logout(&config, &BL_ConfigInfo::sig_TokenFailLogout);
        QVERIFY(m_sim.scriptReply(API_CUSTOMER_CONFIG, 100410));
        // Both refusals are needed: with only the first, the refresh would succeed and the query
        // would be repeated. A failed refresh must end in the logout signal and add no reply, so
        // that count stays at 2.
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, 100411));
        config.slot_GetCustomerConfig();
        QTRY_COMPARE_WITH_TIMEOUT(logout.count(), 1, 15000);
        QCOMPARE(reply.count(), 2);
    }

    // Settings the cloud sends without a field, or with one of the wrong type, keep the last good values.
    void customerServiceKeepsTheLastGoodSettings_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty data") << R"({"code":0,"data":{}})";
        // Each field breaks its type differently: a number as text, a fraction where a whole
        // number is due, a number for text, and null. None may be converted, so "2" must not turn
        // into 2.
        QTest::newRow("wrong types")
            << R"({"code":0,"data":{"onlineCustomer":"2","phoneCustomerStatus":2.5,"phoneCustomer":7,"emailCustomer":null}})";
    }
    void customerServiceKeepsTheLastGoodSettings() {
        QFETCH(QString, body);
        QCOMPARE(signIn(), 0);
        BL_ConfigInfo config;
        QSignalSpy reply(&config, &BL_ConfigInfo::sig_GetCustomerConfigReponse);
        // The first, unscripted reply supplies the good values. The scripted one must still raise
        // the signal, but with those earlier values in place of the unusable fields.
        config.slot_GetCustomerConfig();
        QTRY_COMPARE_WITH_TIMEOUT(reply.count(), 1, 15000);
        QVERIFY(m_sim.scriptReply(API_CUSTOMER_CONFIG, CloudSimProcess::kNoCode, 0, 0, body));
        config.slot_GetCustomerConfig();
        QTRY_COMPARE_WITH_TIMEOUT(reply.count(), 2, 15000);
        const auto first = reply.at(0).at(0).value<CustomerConfigInfo_t>();
        const auto record = reply.at(1).at(0).value<CustomerConfigInfo_t>();
        QCOMPARE(record.onlineCustomer, first.onlineCustomer);
        QCOMPARE(record.phoneCustomerStatus, first.phoneCustomerStatus);
        QCOMPARE(record.phoneCustomer, QString("400-000-0000"));
        QCOMPARE(record.emailCustomer, QString("support-cn@example.com"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
KVS_TEST_MAIN(TestSignIn)
#include "tst_signin.moc"
