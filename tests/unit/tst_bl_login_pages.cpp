// The login page choice and the same-account test (no cloud needed).
#include "BL/BL_Login.h"
#include "Common/CountryCodeConfig.h"
#include "Common/DataPaths.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/InstallSettings.h"
#include "Common/RequestManage.h"
#include "Platform/DataProtection.h"
#include "TestSupport.h"

// Checks which sign-in signal BL_Login emits and whether it takes the current login for the
// remembered account. Most cases save a record through remember(), create a new BL_Login and then
// call it, so the login object starts after the record is stored. Spies separate the two outcomes:
// sig_LoginLast carries the remembered details with their area, while sig_LoginNext carries only
// an area. The data folder and the default locale are shared by the whole process, so init()
// resets both before each case and each data row.
class TestLoginPages : public QObject {
    Q_OBJECT

    void remember(int index, const QString& region, const QString& key, const QString& value, const QString& head) {
        LoginRecord_t r;
        r.index = index;
        r.region = region;
        r.key = key;
        r.value = value;
        r.head = head;
        // A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test
        // runs on.
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(r));
    }

private slots:
    void initTestCase() {
        // The spies keep signal arguments as QVariant, so both custom types must be registered
        // before a spy can record them.
        qRegisterMetaType<AreaInfo_t>();
        qRegisterMetaType<LoggedInfo_t>();
        CountryCodeConfig::instance().GetAllAreas();
        // Unreachable cloud: the password login stores its parameters and fails at once.
        QVERIFY(InstallSettings::instance().LoadFromJson(
            "{\"api_base\":{\"cn\":\"https://127.0.0.1:1\",\"sa\":\"https://127.0.0.1:1\"},"
            "\"app_key\":\"00000000-1111-2222-3333-444444444444\"}"));
    }
    void init() {
        QDir(DataFolder()).removeRecursively();
        // Undoes the German or C locale that an earlier case left as the default.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    void rememberedSignInShowsLastPage() {
        remember(852, "sa", "user@example.com", "pw", CachedAvatarPath());
        BL_Login login;
        QSignalSpy last(&login, &BL_Login::sig_LoginLast);
        QSignalSpy next(&login, &BL_Login::sig_LoginNext);
        // The counts are read straight after this call, with no event loop in between, so the
        // signal has to be emitted before the slot returns.
        login.slot_JudgeLoginLast();
        QCOMPARE(last.count(), 1);
        QCOMPARE(next.count(), 0);
        const auto info = last.first().at(0).value<LoggedInfo_t>();
        const auto area = last.first().at(1).value<AreaInfo_t>();
        QCOMPARE(info.key, QString("user@example.com"));
        QCOMPARE(info.value, QString("pw"));
        // Code 852 with region "sa" resolves to HK although the default locale is China, so the
        // area comes from the record and not from the locale.
        QCOMPARE(area.locale, QString("HK"));
    }

    void incompleteMemoryShowsNextPage_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("head");
        // Each row spoils one field of an otherwise complete record, so the tag names the single
        // cause of the fallback.
        QTest::newRow("no photo path") << 86 << "a@b.c" << "pw" << "";
        QTest::newRow("no password") << 86 << "a@b.c" << "" << CachedAvatarPath();
        QTest::newRow("no account") << 86 << "" << "pw" << CachedAvatarPath();
        QTest::newRow("no calling code") << -1 << "a@b.c" << "pw" << CachedAvatarPath();
        // A photo path that is filled in but differs from CachedAvatarPath() counts as incomplete
        // too.
        QTest::newRow("photo elsewhere") << 86 << "a@b.c" << "pw" << "/h.jpg";
    }
    void incompleteMemoryShowsNextPage() {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, head);
        remember(index, "cn", key, value, head);
        // The record says 86 and "cn" while the locale says Germany. Getting DE and "eu" below
        // shows that an incomplete record does not lend its area to the next page.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        BL_Login login;
        QSignalSpy last(&login, &BL_Login::sig_LoginLast);
        QSignalSpy next(&login, &BL_Login::sig_LoginNext);
        login.slot_JudgeLoginLast();
        QCOMPARE(last.count(), 0);
        QCOMPARE(next.count(), 1);
        QCOMPARE(next.first().at(0).value<AreaInfo_t>().locale, QString("DE"));
        QCOMPARE(next.first().at(0).value<AreaInfo_t>().region, QString("eu"));
    }

    // The password's key lost after the sign-in was remembered: the sign-in page asks for everything,
    // and no sealed text is offered as a password.
    void lostPasswordKeyShowsNextPage() {
        remember(86, "cn", "a@b.c", "Secret@123", "/h.jpg");
        QVERIFY(QFile::remove(Platform::DataProtection::DefaultKeyFile()));
        BL_Login login;
        QSignalSpy last(&login, &BL_Login::sig_LoginLast);
        QSignalSpy next(&login, &BL_Login::sig_LoginNext);
        login.slot_JudgeLoginLast();
        QCOMPARE(last.count(), 0);
        QCOMPARE(next.count(), 1);
    }

    void unknownLocaleFallsBackToChina() {
        // The C locale names no country, so there is nothing to look up an area by.
        QLocale::setDefault(QLocale::c());
        BL_Login login;
        QSignalSpy next(&login, &BL_Login::sig_LoginNext);
        login.Init();
        QCOMPARE(next.count(), 1);
        const auto area = next.first().at(0).value<AreaInfo_t>();
        QCOMPARE(area.code, 86);
        QCOMPARE(area.region, QString("cn"));
    }

    void sameAccount_data() {
        QTest::addColumn<int>("rememberedCode");
        QTest::addColumn<QString>("rememberedRegion");
        QTest::addColumn<QString>("rememberedAccount");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << 86 << "cn" << "13800138000" << true;
        // Each of the next three rows changes one part of the identity: 852 for 86, "sa" for "cn",
        // or a last digit of 1 for 0.
        QTest::newRow("other calling code") << 852 << "cn" << "13800138000" << false;
        QTest::newRow("other region") << 86 << "sa" << "13800138000" << false;
        QTest::newRow("other account") << 86 << "cn" << "13800138001" << false;
    }
    void sameAccount() {
        QFETCH(int, rememberedCode);
        QFETCH(QString, rememberedRegion);
        QFETCH(QString, rememberedAccount);
        QFETCH(bool, same);
        remember(rememberedCode, rememberedRegion, rememberedAccount, "other password", "/h.jpg");
        // Supplies the current side of the comparison. The password here is "pw" and the
        // remembered one is "other password", so the row expecting true also shows that passwords
        // take no part.
        RequestManage::instance().PwdLogin("86", "cn", "XX", "13800138000", "pw");
        BL_Login login;
        QCOMPARE(login.IsSameAccount(), same);
    }
};

KVS_TEST_MAIN(TestLoginPages)
#include "tst_bl_login_pages.moc"
