// The cloud API request frame without a server: envelopes and parsers, regions, header sets, language
// tags, and credentials kept out of the log.
#include <QRegularExpression>

#include "BL/utils/DevUtil.h"
#include "BL/utils/httpsrequest.h"
#include "Common/InstallSettings.h"
#include "Common/LogMask.h"
#include "Common/RequestManage.h"
#include "LogCapture.h"
#include "TestSupport.h"

// JSON written with single quotes, for readable fixtures.
QString J(const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')); }

// Every test drives the one shared RequestManage instance: it feeds reply texts straight into the
// parsers, then reads the stored state back through the getters. Nothing here needs a server,
// because the settings loaded once at the start send the few real calls to a port that refuses
// them. State set by one call stays for the next within a test, so the order of calls inside a
// test matters; init() clears it between tests.
class TestRequestManage : public QObject {
    Q_OBJECT
    RequestManage& rm() { return RequestManage::instance(); }

    // Points every region at a closed loopback port, so a call fails at once without a reply.
    void loadUnreachableSettings() {
        QJsonObject bases;
        for (const char* key : {"cn", "sa", "na", "eu", "test", "utest"}) {
            bases.insert(key, QString("https://127.0.0.1:1/%1").arg(key));
        }
        // Four endpoints serve six regions: the rows of regions_data expect "test" to share the
        // china endpoint and "utest" the america one.
        const QJsonObject oss{{"china", "oss-china.example"}, {"europe", "oss-eu.example"},
                              {"america", "oss-us.example"}, {"singapore", "oss-sg.example"}};
        // The app key goes into every expected signature. headerSets() repeats it as a literal, so
        // change both together.
        const QJsonObject o{{"api_base", bases}, {"oss_endpoint", oss},
                            {"app_key", "00000000-1111-2222-3333-444444444444"}};
        // QVERIFY only returns from this helper, but the recorded failure inside initTestCase()
        // makes Qt Test skip the test functions, so none runs with settings that did not load.
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(o).toJson()));
    }
    // Sets the region by way of a password login that cannot succeed. It relies on PwdLogin
    // keeping the region even though the call fails; if the region were stored only after a reply,
    // the rows of regions() would see the default.
    void signInWithRegion(const QString& region) {
        // The password login stores the region before it sends anything.
        const int rc = rm().PwdLogin("86", region.toStdString(), "CN", "user@example.com", "secret");
        // With the port closed, the login must report that no reply came. A failure here returns
        // to the caller, which carries on, but the test is already marked as failed.
        QCOMPARE(rc, RequestManage::kNoReply);
    }

private slots:
    void initTestCase() { loadUnreachableSettings(); }
    // Qt Test runs this before each test function and before each data row. Tests that expect an
    // empty token after a refused reply, such as resultCodeForms(), depend on it, since an earlier
    // row may have stored one.
    void init() { rm().Reset(); }

    void regions_data() {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("ossRegion");
        QTest::addColumn<bool>("error");
        QTest::newRow("cn") << "cn" << "https://127.0.0.1:1/cn" << "norvik-china" << "oss-china.example" << "cn-hangzhou" << false;
        QTest::newRow("sa") << "sa" << "https://127.0.0.1:1/sa" << "norvik-singapore" << "oss-sg.example" << "ap-southeast-1" << false;
        QTest::newRow("na") << "na" << "https://127.0.0.1:1/na" << "norvik-america" << "oss-us.example" << "us-east-1" << false;
        QTest::newRow("eu") << "eu" << "https://127.0.0.1:1/eu" << "norvik-europe" << "oss-eu.example" << "eu-central-1" << false;
        // A region with its own base URL but the bucket, endpoint and OSS region of "cn".
        // GetDomain and GetOSSRegion therefore need separate mappings.
        QTest::newRow("test") << "test" << "https://127.0.0.1:1/test" << "norvik-china" << "oss-china.example" << "cn-hangzhou" << false;
        QTest::newRow("utest") << "utest" << "https://127.0.0.1:1/utest" << "norvik-america" << "oss-us.example" << "us-east-1" << false;
        // Region names match by exact case: "CN" is not "cn". It falls back to the cn values and
        // both getters log an error, so the right-looking result is still reported as a mismatch.
        QTest::newRow("upper case") << "CN" << "https://127.0.0.1:1/cn" << "norvik-china" << "oss-china.example" << "cn-hangzhou" << true;
        QTest::newRow("empty") << "" << "https://127.0.0.1:1/cn" << "norvik-china" << "oss-china.example" << "cn-hangzhou" << true;
    }
    void regions() {
        QFETCH(QString, region);
        QFETCH(QString, base);
        QFETCH(QString, bucket);
        QFETCH(QString, endpoint);
        QFETCH(QString, ossRegion);
        QFETCH(bool, error);
        // The empty row makes no login, so it checks what the getters answer straight after
        // Reset(): the cn fallback with both errors logged.
        if (!region.isEmpty()) signInWithRegion(region);
        // Starts after the login, so the lines examined below come from the two getters and not
        // from the failed call.
        ErrorCapture errors;
        QCOMPARE(rm().GetDomain(), base);
        QString b, e, r;
        rm().GetOSSRegion(b, e, r);
        QCOMPARE(b, bucket);
        QCOMPARE(e, endpoint);
        QCOMPARE(r, ossRegion);
        // Compared with the flag rather than just verified, so the good rows also prove that the
        // message is absent.
        QCOMPARE(errors.lines().contains("GetDomain Domain name matching failed! Please check the Default Domain"), error);
        QCOMPARE(errors.lines().contains("GetOSSRegion Domain name matching failed! Please check the Default Domain"), error);
    }

    void envelopes_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::newRow("success") << J("{'code':0,'msg':'ok','data':{'uid':'u1'}}") << 0;
        // A code from the cloud is handed through unchanged, while -1 stands for a reply that
        // could not be used at all. Callers can tell the two apart.
        QTest::newRow("cloud code") << J("{'code':100410,'msg':'expired'}") << 100410;
        QTest::newRow("no code") << "{}" << -1;
        // The uid in this reply must not be taken over: without a code, data counts for nothing.
        QTest::newRow("no code with data") << J("{'msg':'x','data':{'uid':'1'}}") << -1;
        QTest::newRow("null") << "null" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("html") << "<html><body>502 Bad Gateway</body></html>" << -1;
        QTest::newRow("truncated") << J("{'code':0,'data':{'uid':'1'") << -1;
        // Valid JSON, yet not an object, so there is no envelope to read and the result is the
        // same as for broken text.
        QTest::newRow("array") << "[1]" << -1;
    }
    void envelopes() {
        QFETCH(QString, reply);
        QFETCH(int, code);
        AccountInfo_t info;
        // A marker value: if a refused reply wrote to the record, or cleared it, the comparison
        // with "before" would fail.
        info.uid = "before";
        QCOMPARE(rm().PraseUserInfoJson(reply, info), code);
        QCOMPARE(info.uid, code == 0 ? QString("u1") : QString("before"));
        QCOMPARE(rm().PraseEditUserJson(reply), code);
    }

    // Every parser: a "code" counts only as a whole number in the int range; anything else is -1 and
    // stores nothing.
    void resultCodeForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << "0" << 0;
        // JSON has one number type, so 0.0 is the whole number 0 and counts as success.
        QTest::newRow("whole float") << "0.0" << 0;
        QTest::newRow("negative") << "-7" << -7;
        // J() turns the single quotes into double ones, so the reply holds the text "0".
        // Converting it to a number would turn a malformed reply into a success.
        QTest::newRow("text") << "'0'" << -1;
        QTest::newRow("null") << "null" << -1;
        QTest::newRow("array") << "[0]" << -1;
        QTest::newRow("object") << "{}" << -1;
        // A loose conversion of false would give 0, which means success; hence -1 is demanded.
        QTest::newRow("bool") << "false" << -1;
        // Cutting 0.5 down to an int would also give 0 and pass for success.
        QTest::newRow("fraction") << "0.5" << -1;
        // One more than the largest 32-bit int, 2147483647. The range has to be checked before the
        // conversion, not after it.
        QTest::newRow("above int") << "2147483648" << -1;
        QTest::newRow("huge") << "1e30" << -1;
        QTest::newRow("huge negative") << "-1e30" << -1;
    }
    void resultCodeForms() {
        QFETCH(QString, code);
        QFETCH(int, expected);
        // The row's text is spliced in without added quotes, so "[0]" gives
        // {"code":[0],"data":{...}}. The data object carries the fields of all the parsers called
        // below at once, which lets one reply serve them all, and leaves the code as the only
        // reason for a refusal.
        const QString reply = J(("{'code':" + code.toStdString() +
                                 ",'data':{'access_token':'t9','auth_code':'a9','uid':'u9','rand_code':'r',"
                                 "'access_key_id':'i9','access_key_secret':'s9','security_token':'st9',"
                                 "'phone':'p9','email':'','encrypt_mode':'ENCRYPT_PHONE'}}")
                                    .c_str());
        AccountInfo_t info;
        VersionUpgradeInfo_t up;
        CustomerConfigInfo_t cs;
        QCOMPARE(rm().PraseAccountJson(reply), expected);
        QCOMPARE(rm().PraseSendCodeJson(reply), expected);
        QCOMPARE(rm().PraseUserInfoJson(reply, info), expected);
        QCOMPARE(rm().PraseEditUserJson(reply), expected);
        QCOMPARE(rm().ParseVersionUpgrade(reply, up), expected);
        QCOMPARE(rm().ParseGetCustomerConfig(reply, cs), expected);
        QCOMPARE(rm().PraseOSSJson(reply), expected);
        QCOMPARE(rm().PraseLoginJson(reply), expected);
        QCOMPARE(rm().ParseRefreshTokenConfig(reply), expected);
        // Only code 0 may store anything. The "negative" row returns -7 as it stands, but the
        // token and the auth code must stay empty as Reset() left them.
        QCOMPARE(rm().GetAccessToken(), expected == 0 ? QString("t9") : QString());
        QCOMPARE(rm().GetAuthCode(), expected == 0 ? QString("a9") : QString());
        QCOMPARE(info.uid, expected == 0 ? QString("u9") : QString());
        // Logout comes last because its success empties the access token, which the checks above
        // still need.
        QCOMPARE(rm().PraseLogoutJson(reply), expected);
    }

    // A success without what its caller needs is a failure of that call, and nothing is stored.
    void successWithoutNeededFields_data() {
        // Names the parser that successWithoutNeededFields() calls for the row; a new name here
        // needs a matching branch there.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("reply");
        QTest::newRow("login without data") << "login" << J("{'code':0}");
        QTest::newRow("login data not object") << "login" << J("{'code':0,'data':'t'}");
        QTest::newRow("login without auth code") << "login" << J("{'code':0,'data':{'access_token':'t'}}");
        QTest::newRow("login without token") << "login" << J("{'code':0,'data':{'auth_code':'a'}}");
        // An empty text is treated like a missing field: a login is of no use without both its
        // token and its auth code.
        QTest::newRow("login empty auth code") << "login" << J("{'code':0,'data':{'access_token':'t','auth_code':''}}");
        QTest::newRow("refresh without data") << "refresh" << J("{'code':0}");
        QTest::newRow("refresh without token") << "refresh" << J("{'code':0,'data':{'expire_time':7200}}");
        QTest::newRow("refresh token not text") << "refresh" << J("{'code':0,'data':{'access_token':[1]}}");
        QTest::newRow("credentials without secret")
            << "oss" << J("{'code':0,'data':{'access_key_id':'i','security_token':'s'}}");
        QTest::newRow("user info data array") << "info" << J("{'code':0,'data':[{'uid':'u'}]}");
        QTest::newRow("service without data") << "service" << J("{'code':0}");
        QTest::newRow("upgrade data null") << "upgrade" << J("{'code':0,'data':null}");
        QTest::newRow("account check without data") << "check" << J("{'code':0}");
        // Values of the wrong type: a number is never a text.
        QTest::newRow("login token a number") << "login" << J("{'code':0,'data':{'access_token':12345,'auth_code':'a'}}");
        QTest::newRow("login auth code a number") << "login" << J("{'code':0,'data':{'access_token':'t','auth_code':12345}}");
        QTest::newRow("refresh token a number") << "refresh" << J("{'code':0,'data':{'access_token':12345,'expire_time':7200}}");
        QTest::newRow("code request without rand_code") << "sendcode" << J("{'code':0,'data':{}}");
        QTest::newRow("code request rand_code a number") << "sendcode" << J("{'code':0,'data':{'rand_code':123456}}");
        QTest::newRow("code request rand_code empty") << "sendcode" << J("{'code':0,'data':{'rand_code':''}}");
        QTest::newRow("account check empty data") << "check" << J("{'code':0,'data':{}}");
        // The phone must be present as a text even in e-mail mode. It may be empty there, as
        // accountCheckKeepsTheLastGoodIdentity() shows, but not absent.
        QTest::newRow("account check without phone")
            << "check" << J("{'code':0,'data':{'email':'a@b.c','encrypt_mode':'ENCRYPT_EMAIL'}}");
        QTest::newRow("account check without encrypt_mode") << "check" << J("{'code':0,'data':{'phone':'5550100','email':''}}");
        QTest::newRow("account check phone a number")
            << "check" << J("{'code':0,'data':{'phone':5550100,'email':'','encrypt_mode':'ENCRYPT_PHONE'}}");
        // encrypt_mode decides which of the two must be filled. ENCRYPT_PHONE with an empty phone
        // fails although the e-mail is good; the next row is the mirror case.
        QTest::newRow("account check phone mode without a phone")
            << "check" << J("{'code':0,'data':{'phone':'','email':'a@b.c','encrypt_mode':'ENCRYPT_PHONE'}}");
        QTest::newRow("account check e-mail mode without an e-mail")
            << "check" << J("{'code':0,'data':{'phone':'5550100','email':'','encrypt_mode':'ENCRYPT_EMAIL'}}");
        // The uid is what makes a profile usable, so a good name and e-mail do not make up for its
        // absence.
        QTest::newRow("profile without uid") << "info" << J("{'code':0,'data':{'name':'n','email':'a@b.c'}}");
        QTest::newRow("profile uid a number") << "info" << J("{'code':0,'data':{'uid':42}}");
        QTest::newRow("profile uid empty") << "info" << J("{'code':0,'data':{'uid':''}}");
        QTest::newRow("credentials key id a number")
            << "oss" << J("{'code':0,'data':{'access_key_id':1,'access_key_secret':'s','security_token':'t'}}");
        QTest::newRow("credentials secret a number")
            << "oss" << J("{'code':0,'data':{'access_key_id':'i','access_key_secret':2,'security_token':'t'}}");
        QTest::newRow("credentials token a number")
            << "oss" << J("{'code':0,'data':{'access_key_id':'i','access_key_secret':'s','security_token':3}}");
        // The object before the extra text is complete and would pass alone. The whole reply has
        // to be valid JSON, so nothing is taken from its good part.
        QTest::newRow("trailing text") << "login" << J("{'code':0,'data':{'access_token':'t','auth_code':'a'}}garbage");
    }
    void successWithoutNeededFields() {
        QFETCH(QString, call);
        QFETCH(QString, reply);
        // Seeds a token and a set of credentials, so that both overwriting and clearing them would
        // show. The token comes from a refresh, not a login, which keeps the auth code empty for
        // the check further down.
        QCOMPARE(rm().ParseRefreshTokenConfig(J("{'code':0,'data':{'access_token':'keep','expire_time':1}}")), 0);
        QCOMPARE(rm().PraseOSSJson(J("{'code':0,'data':{'access_key_id':'i1','access_key_secret':'s1','security_token':'t1'}}")),
                 0);
        AccountInfo_t info;
        info.uid = "before";
        VersionUpgradeInfo_t up;
        CustomerConfigInfo_t cs;
        cs.phoneCustomer = "before";
        // Starts as success on purpose: a row whose call name matches no branch keeps 0 and fails
        // the comparison with -1 instead of passing unnoticed.
        int result = 0;
        if (call == "login") result = rm().PraseLoginJson(reply);
        if (call == "refresh") result = rm().ParseRefreshTokenConfig(reply);
        if (call == "oss") result = rm().PraseOSSJson(reply);
        if (call == "info") result = rm().PraseUserInfoJson(reply, info);
        if (call == "service") result = rm().ParseGetCustomerConfig(reply, cs);
        if (call == "upgrade") result = rm().ParseVersionUpgrade(reply, up);
        if (call == "check") result = rm().PraseAccountJson(reply);
        if (call == "sendcode") result = rm().PraseSendCodeJson(reply);
        QCOMPARE(result, -1);
        // In "login without auth code" the reply does carry a token, "t". It must not replace
        // "keep", so a parser has to check all the fields it needs before it stores the first.
        QCOMPARE(rm().GetAccessToken(), QString("keep"));
        QCOMPARE(rm().GetAuthCode(), QString());
        QString id, secret, token;
        rm().GetOSSCredentials(id, secret, token);
        QCOMPARE(secret, QString("s1"));
        QCOMPARE(info.uid, QString("before"));
        QCOMPARE(cs.phoneCustomer, QString("before"));
    }

    // A good check is stored; one that fails afterwards leaves the identity the login digests over.
    void accountCheckKeepsTheLastGoodIdentity() {
        QCOMPARE(rm().PraseAccountJson(
                     J("{'code':0,'data':{'phone':'5550100','email':'','encrypt_mode':'ENCRYPT_PHONE'}}")),
                 0);
        // The phone key is absent here, which fails even in e-mail mode.
        QCOMPARE(rm().PraseAccountJson(J("{'code':0,'data':{'email':'x@y.z','encrypt_mode':'ENCRYPT_EMAIL'}}")),
                 -1);
        QCOMPARE(rm().PraseAccountJson(J("{'code':0,'data':{'phone':'','email':'','encrypt_mode':'ENCRYPT_EMAIL'}}")),
                 -1);
        // The phone is empty but present, and the mode asks for the e-mail, which is filled. That
        // is enough for success.
        QCOMPARE(rm().PraseAccountJson(J("{'code':0,'data':{'phone':'','email':'a@b.c','encrypt_mode':'ENCRYPT_EMAIL'}}")),
                 0);
    }

    // Customer-service settings: each field is taken only with its type; a missing or wrong one keeps the
    // value the record held before.
    void customerServiceKeepsLastGoodFields_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");  // online status, online, phone status, phone, e-mail status, e-mail
        const QString last = "2,1,2,400,2,s@x.y";
        QTest::newRow("empty data") << "{}" << last;
        // The texts say 1 while the record holds 2, so a silent conversion to a number would
        // change the result.
        QTest::newRow("statuses as texts")
            << "{'onlineCustomerStatus':'1','phoneCustomerStatus':'1','emailCustomerStatus':'1'}" << last;
        // Rounding or cutting 1.5 and 2.7 would alter both fields; a fraction is refused whole and
        // 2 and 1 stay.
        QTest::newRow("fractions") << "{'onlineCustomerStatus':1.5,'onlineCustomer':2.7}" << last;
        QTest::newRow("nulls") << "{'phoneCustomer':null,'emailCustomer':null,'onlineCustomer':null}" << last;
        QTest::newRow("texts as numbers") << "{'phoneCustomer':400,'emailCustomer':1}" << last;
        QTest::newRow("too large") << "{'phoneCustomerStatus':1e30}" << last;
        QTest::newRow("one good field") << "{'phoneCustomer':'500','emailCustomer':7}" << "2,1,2,500,2,s@x.y";
    }
    void customerServiceKeepsLastGoodFields() {
        QFETCH(QString, data);
        QFETCH(QString, expected);
        CustomerConfigInfo_t cs;
        QCOMPARE(rm().ParseGetCustomerConfig(J("{'code':0,'data':{'onlineCustomerStatus':2,'onlineCustomer':1,"
                                               "'phoneCustomerStatus':2,'phoneCustomer':'400',"
                                               "'emailCustomerStatus':2,'emailCustomer':'s@x.y'}}"),
                                             cs),
                 0);
        // The same record goes in again, now filled by the first reply. Fields of the wrong type
        // do not fail this call: it still returns 0, unlike the login or credential parsers.
        QCOMPARE(rm().ParseGetCustomerConfig(J(("{'code':0,'data':" + data.toStdString() + "}").c_str()), cs), 0);
        // Joined into one text in the order named in the data function, so a single comparison
        // shows every field when a row fails.
        const QString got = QStringList{QString::number(cs.onlineCustomerStatus), QString::number(cs.onlineCustomer),
                                        QString::number(cs.phoneCustomerStatus), cs.phoneCustomer,
                                        QString::number(cs.emailCustomerStatus), cs.emailCustomer}
                                .join(',');
        QCOMPARE(got, expected);
    }

    void userInfoFillsOnlyWhatItCarries() {
        AccountInfo_t info;
        info.name = "old";
        const QString reply =
            J("{'code':0,'data':{'uid':'u1','name':'','email':'a@b.c','password':'x','terminal_manage':1}}");
        QCOMPARE(rm().PraseUserInfoJson(reply, info), 0);
        QCOMPARE(info.uid, QString("u1"));
        QCOMPARE(info.email, QString("a@b.c"));
        // The reply carries an empty name, and that replaces "old": an empty text is a value here,
        // not a missing one.
        QVERIFY(info.name.isEmpty() && info.avatar.isEmpty() && info.phone.isEmpty());
        QCOMPARE(info.terminal_manage, 1);
        QCOMPARE(rm().PraseUserInfoJson(J("{'code':100410,'msg':'e'}"), info), 100410);
        QCOMPARE(info.uid, QString("u1"));
    }

    void upgradeAndCustomerService() {
        VersionUpgradeInfo_t up;
        QCOMPARE(rm().ParseVersionUpgrade(J("{'code':0,'data':{'soft_ver':'1.0.7','soft_url':'x.example/y','soft_hash':'h','upgrade_rule_code':1,'description':'d'}}"),
                                          up),
                 0);
        QCOMPARE(up.soft_ver, QString("1.0.7"));
        QCOMPARE(up.upgrade_rule_code, 1);
        CustomerConfigInfo_t cs;
        // Neighbouring fields get different values, so a parser that mixed up a status with its
        // channel, or the phone status with the e-mail status, would be noticed.
        QCOMPARE(rm().ParseGetCustomerConfig(J("{'code':0,'data':{'onlineCustomerStatus':2,'onlineCustomer':1,'phoneCustomerStatus':1,'phoneCustomer':'400','emailCustomerStatus':2,'emailCustomer':'s@x.y'}}"),
                                             cs),
                 0);
        QCOMPARE(cs.onlineCustomer, 1);
        QCOMPARE(cs.phoneCustomerStatus, 1);
        QCOMPARE(cs.phoneCustomer, QString("400"));
        QCOMPARE(cs.emailCustomerStatus, 2);
        QCOMPARE(cs.emailCustomer, QString("s@x.y"));
    }

    void refreshStoresTokenAndExpiryText() {
        QCOMPARE(rm().ParseRefreshTokenConfig(J("{'code':0,'data':{'access_token':'t2','expire_time':7200}}")), 0);
        QCOMPARE(rm().GetAccessToken(), QString("t2"));
        ErrorCapture errors;
        // The code is returned as it came and the held token stays, because a token that is still
        // valid needs no replacement.
        QCOMPARE(rm().ParseRefreshTokenConfig(J("{'code':100416,'msg':'still valid'}")), 100416);
        QCOMPARE(rm().GetAccessToken(), QString("t2"));
        // The routine answer of the periodic check is no error; a refusal is.
        QVERIFY(errors.lines().isEmpty());
        QCOMPARE(rm().ParseRefreshTokenConfig(J("{'code':100411,'msg':'refresh failed'}")), 100411);
        QCOMPARE(rm().GetAccessToken(), QString("t2"));
        // The whole list is compared, so this refusal must log exactly one line.
        QCOMPARE(errors.lines(), QStringList("ParseRefreshTokenConfig resp_Code:100411 msg:refresh failed"));
    }

    void credentialsKeptOnFailure() {
        QCOMPARE(rm().PraseOSSJson(J("{'code':0,'data':{'access_key_id':'id1','access_key_secret':'s1','security_token':'st1','expiration':'e'}}")),
                 0);
        // One refusal by the cloud and one unreadable reply, in turn. Neither may touch the
        // credentials stored first, and all three parts are checked so that a partial overwrite
        // would show.
        QCOMPARE(rm().PraseOSSJson(J("{'code':500,'msg':'no'}")), 500);
        QCOMPARE(rm().PraseOSSJson("garbage"), -1);
        QString id, secret, token;
        rm().GetOSSCredentials(id, secret, token);
        QCOMPARE(id, QString("id1"));
        QCOMPARE(secret, QString("s1"));
        QCOMPARE(token, QString("st1"));
    }

    void logoutEmptiesTokenOnlyOnSuccess() {
        rm().ParseRefreshTokenConfig(J("{'code':0,'data':{'access_token':'tok','expire_time':1}}"));
        // No usable reply means the logout is not confirmed, so the token must survive; only code
        // 0 empties it.
        QCOMPARE(rm().PraseLogoutJson(""), -1);
        QCOMPARE(rm().GetAccessToken(), QString("tok"));
        QCOMPARE(rm().PraseLogoutJson(J("{'code':0,'data':{}}")), 0);
        QCOMPARE(rm().GetAccessToken(), QString());
    }

    void accountCheckStoresAreaCodesSilently() {
        ErrorCapture errors;
        // A special case among the non-zero codes: the result is still 105009, but the area codes
        // in its data are stored and no error is logged. The code 100421 below goes through the
        // ordinary error log.
        QCOMPARE(rm().PraseAccountJson(J("{'code':105009,'msg':'other','data':{'country_code':'DE','phone_code':'49'}}")),
                 105009);
        QString country, phone;
        rm().GetCheckAreaCodes(country, phone);
        QCOMPARE(country, QString("DE"));
        QCOMPARE(phone, QString("49"));
        QVERIFY(errors.lines().isEmpty());
        QCOMPARE(rm().PraseAccountJson(J("{'code':100421,'msg':'unregistered'}")), 100421);
        QCOMPARE(errors.lines(), QStringList("PraseAccountJson resp_Code:100421 msg:unregistered"));
    }

    void headerSets() {
        const qint64 seconds = 1718400000;
        rm().ParseRefreshTokenConfig(J("{'code':0,'data':{'access_token':'','expire_time':1}}"));
        const QString id = DevUtil::GetDevId();
        // The signature is the MD5 hex of device id, decimal seconds and app key, joined without
        // separators. A fixed time makes it repeatable.
        const QString sig = DevUtil::Md5Hex(id + "1718400000" + "00000000-1111-2222-3333-444444444444");
        QCOMPARE(RequestManage::Signature(seconds), sig);
        // Vectors compare element by element, so order and spacing count: this set has no blank
        // after the colons, while the sign-in set has one in some headers. With no token held, the
        // Authorization header is still sent and ends after "Bearer ".
        const QVector<QString> authorised{
            "Content-Type:application/json", "AppVersion:1.0.6", "App-Id:Norvik", "Project-Id:Norvik Security",
            "AppSource:NORVIK-SECURITY", "Terminal:" + id, "sig:" + sig, "Authorization:Bearer ", "pcv:1.0.6"};
        QCOMPARE(rm().AuthorisedHeaders(seconds), authorised);
        QVector<QString> refresh = authorised;
        refresh << "Timestamp:1718400000";
        QCOMPARE(rm().RefreshHeaders(seconds), refresh);
        const QVector<QString> signIn{"Content-Type: application/json", "pcv:1.0.6", "sig:" + sig, "Terminal:" + id,
                                      "Timestamp:1718400000", "App-Id: Norvik", "Project-Id: Norvik Security",
                                      "AppSource: NORVIK-SECURITY"};
        QCOMPARE(RequestManage::SignInHeaders(seconds), signIn);
        // The account check sends the first five sign-in headers, up to Timestamp, and leaves out
        // the three that name the app and project. Reordering the sign-in list would break this.
        QCOMPARE(RequestManage::AccountCheckHeaders(seconds), signIn.mid(0, 5));
    }

    void languageTags_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("upgradeQuery");
        QTest::newRow("zh_CN") << "zh_CN" << "zh-CN" << "area_code=CN&client_type=PC&cur_soft_ver=1.0.6&language=zh-Hans";
        // The two functions map a locale separately: zh_TW keeps its own tag, zh-TW, but the
        // upgrade query asks for language en. Only zh_CN gives zh-Hans in these rows.
        QTest::newRow("zh_TW") << "zh_TW" << "zh-TW" << "area_code=TW&client_type=PC&cur_soft_ver=1.0.6&language=en";
        QTest::newRow("en_US") << "en_US" << "en-US" << "area_code=US&client_type=PC&cur_soft_ver=1.0.6&language=en";
        QTest::newRow("en_GB") << "en_GB" << "en-US" << "area_code=GB&client_type=PC&cur_soft_ver=1.0.6&language=en";
        QTest::newRow("ar_AR") << "ar_AR" << "ar-AR" << "area_code=AR&client_type=PC&cur_soft_ver=1.0.6&language=en";
        // Arabic is recognised by the full locale, not by its language part: ar_AR keeps its tag,
        // ar_SA falls back to en-US. The area code still follows the locale.
        QTest::newRow("ar_SA") << "ar_SA" << "en-US" << "area_code=SA&client_type=PC&cur_soft_ver=1.0.6&language=en";
        // A locale without an underscore has no country part, so the whole name ends up as the
        // area code.
        QTest::newRow("C") << "C" << "en-US" << "area_code=C&client_type=PC&cur_soft_ver=1.0.6&language=en";
    }
    void languageTags() {
        QFETCH(QString, locale);
        QFETCH(QString, tag);
        QFETCH(QString, upgradeQuery);
        QCOMPARE(RequestManage::LanguageTagFor(locale), tag);
        QCOMPARE(RequestManage::UpgradeQueryFor(locale), upgradeQuery);
    }

    // Unparsable replies are logged whole; their credentials never are.
    void secretsNeverLogged_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("secrets");
        QTest::newRow("sign-in reply, truncated")
            << J("{'code':0,'data':{'access_token':'TOKEN123','expire_time':7200,'auth_code':'AUTH456'")
            << QStringList{"TOKEN123", "AUTH456"};
        QTest::newRow("refresh reply, html around json")
            << J("<pre>{'code':0,'data':{'access_token':'TOKEN789','cloud_token':'CLOUD1'}}</pre>")
            << QStringList{"TOKEN789", "CLOUD1"};
        // The last value has no closing quote, so masking must also cover a value that runs to the
        // end of the text.
        QTest::newRow("credential reply, unterminated")
            << J("{'code':0,'data':{'access_key_id':'KEYID','access_key_secret':'SECRET1','security_token':'STS")
            << QStringList{"KEYID", "SECRET1", "STS"};
        // This one is valid JSON, but without a code it is refused and logged like the broken
        // replies.
        QTest::newRow("user info echoing a digest, no code")
            << J("{'data':{'password':'d47674ac2c7e54972b55dccb0338e717','se_password':'abcdef0123'}}")
            << QStringList{"d47674ac2c7e54972b55dccb0338e717", "abcdef0123"};
    }
    void secretsNeverLogged() {
        QFETCH(QString, reply);
        QFETCH(QStringList, secrets);
        ErrorCapture errors;
        AccountInfo_t info;
        rm().PraseLoginJson(reply);
        rm().ParseRefreshTokenConfig(reply);
        rm().PraseOSSJson(reply);
        rm().PraseUserInfoJson(reply, info);
        // Each of the four parsers must log exactly one line. Without this count the loop below
        // could pass by looking at nothing.
        QCOMPARE(errors.lines().size(), 4);
        for (const QString& line : errors.lines()) {
            QVERIFY(line.contains(" error! buffer: "));
            for (const QString& secret : secrets) QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void maskCoversHeadersAndQueries() {
        // Three notations in one text: a header, a query pair and a JSON field. The password
        // contains a blank, so a JSON value has to be masked up to its closing quote, not up to
        // the first space.
        const QString masked = MaskSecrets(" \n header--Authorization:Bearer abc.def \n header--pcv:1.0.6 "
                                           "data: access_token=xyz&terminal=t1 {\"password\": \"p w\"}");
        QVERIFY(!masked.contains("abc.def"));
        QVERIFY(!masked.contains("xyz"));
        QVERIFY(!masked.contains("p w"));
        // Masking must stop at the end of the secret: the pair after "&" and the header after the
        // token have to stay readable.
        QVERIFY(masked.contains("terminal=t1"));
        QVERIFY(masked.contains("pcv:1.0.6"));
    }

    // Secret values are masked by their key whatever their length.
    void maskCoversLongValues_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 8;
        QTest::newRow("60,000 characters") << 60000;
        QTest::newRow("one megabyte") << (1 << 20);
    }
    void maskCoversLongValues() {
        QFETCH(int, length);
        const QString token(length, QLatin1Char('k'));
        // The second value starts with an escaped quote. Taking that quote for the end of the
        // value would leave the long run of k behind it in the log.
        const QString text = "{\"access_token\":\"" + token + "\",\"uid\":\"u1\",\"security_token\": \"a\\\"" + token +
                             "\"}";
        const QString masked = MaskSecrets(text);
        // The mask is three asterisks whatever the length, and the blank after the colon survives,
        // so the log does not even show how long a secret was.
        QCOMPARE(masked, QString("{\"access_token\":\"***\",\"uid\":\"u1\",\"security_token\": \"***\"}"));
        // A value cut short by the end of the text is masked too.
        QCOMPARE(MaskSecrets("{\"password\":\"" + token), QString("{\"password\":\"***"));
    }

    // The request signature never reaches the log.
    void signatureNeverLogged() {
        LogCapture info(google::GLOG_INFO);
        // glog drops messages below this level, so it is lowered to let INFO lines through. It is
        // put back before the first check, because a failing QVERIFY leaves the function at once
        // and would carry the changed level into later tests.
        const int before = FLAGS_minloglevel;
        FLAGS_minloglevel = 0;
        rm().GetOSSToken();
        rm().CheckAccount("user@example.com");
        rm().SendVerifyCode();
        FLAGS_minloglevel = before;
        const QString sig = RequestManage::Signature(DevUtil::CurrentUnixSeconds());
        // The code request also signs its body.
        const QString bodySig = DevUtil::Md5Hex("TERMINAL" + InstallSettings::instance().AppKey());
        const QString all = info.lines().join('\n');
        // The masked forms must be present, in the body and in the header. This proves that the
        // requests were logged, so the absence of the digests means something.
        QVERIFY(all.contains("\"sig\":\"***\""));
        QVERIFY2(!all.contains(bodySig), qPrintable(all));
        QVERIFY(all.contains("header--sig:<hidden>"));
        QVERIFY2(!all.contains(sig), qPrintable(all));
        // The header signature changes with each second, and the calls may have signed in an
        // earlier one than the value computed above. Looking for any 32 hex digits after "sig:"
        // does not depend on the clock.
        QVERIFY(!all.contains(QRegularExpression("sig:[0-9a-f]{32}")));
    }

    void passwordNeverLoggedBySignIn() {
        LogCapture info(google::GLOG_INFO);
        const int before = FLAGS_minloglevel;
        FLAGS_minloglevel = 0;
        rm().PwdLogin("86", "cn", "CN", "user@example.com", "VerySecret!9");
        FLAGS_minloglevel = before;
        // An empty log would pass the loop below without checking a line.
        QVERIFY(!info.lines().isEmpty());
        for (const QString& line : info.lines()) QVERIFY2(!line.contains("VerySecret!9"), qPrintable(line));
        QVERIFY(info.lines().join('\n').contains("pwd:<hidden>"));
    }

    void queryAppending_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        // Without data the URL comes back unchanged, with no "?" left hanging at its end.
        QTest::newRow("no data") << "https://h/p" << QByteArray() << "https://h/p";
        QTest::newRow("no query") << "https://h/p" << QByteArray("terminal=x") << "https://h/p?terminal=x";
        QTest::newRow("query") << "https://h/p?a=1" << QByteArray("terminal=x") << "https://h/p?a=1&terminal=x";
        // A separator already at the end is used as it is; adding another would give "&&" here or
        // "?&" in the next row.
        QTest::newRow("ends with &") << "https://h/p?a=1&" << QByteArray("terminal=x") << "https://h/p?a=1&terminal=x";
        QTest::newRow("ends with ?") << "https://h/p?" << QByteArray("terminal=x") << "https://h/p?terminal=x";
    }
    void queryAppending() {
        QFETCH(QString, url);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        QCOMPARE(httpsAppendQuery(url, data), expected);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it;
// without that the meta-object code is missing and the test does not link.
KVS_TEST_MAIN(TestRequestManage)
#include "tst_requestmanage.moc"
