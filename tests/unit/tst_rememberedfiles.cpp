// The remembered sign-in and the remembered live layout files.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include "BL/utils/DevUtil.h"
#include "Common/DataPaths.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/RememberPlayConfig.h"
#include "Platform/DataProtection.h"
#include "TestSupport.h"

// Saves and loads the remembered sign-in and live layout through their singletons, and checks both
// the returned values and the bytes on disk. Tests work from one of two ends: they save through
// the singleton and inspect the file, or plant file content with writeAll and see what loading
// makes of it. The key file behind the password is treated the same way, being removed or replaced
// between a save and a load. The singletons live on between tests, so the state that has to be
// reset is on disk, and init clears the data folder first. The last test runs saves and loads at
// the same time.
class TestRememberedFiles : public QObject {
    Q_OBJECT

    static QByteArray readAll(const QString& path) {
        // A file that cannot be opened reads as empty, so a missing file fails the caller's
        // content checks instead of needing its own test.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The parent folder is made first because init removes the data folder before each test.
    static void writeAll(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // QVERIFY returns from this helper alone: after a failed open the calling test is marked
        // failed but still runs on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile destructor flushes and closes on return, so the code under test sees the whole
        // content.
        f.write(text);
    }
    // Masking with 0777 drops the file type bits, so a regular file of 0100600 gives 0600. A
    // failed stat gives -1, which equals no real mode, so a missing file cannot pass a comparison.
    static int mode(const QString& path) {
        struct stat st {};
        return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    // A layout file of the given count with panes playing "dev-0", "dev-1", ...
    static QByteArray layoutText(int count, int paneCount) {
        QByteArray list;
        // The longest entry, such as ,{"index":63,"iot":"dev-999999"}, takes 32 bytes, so even the
        // million-pane text is built without regrowing the buffer.
        list.reserve(paneCount * 32);
        // The index wraps at 64, so pane 64 gets index 0 again. A text with too many panes
        // therefore has no index out of range and differs in its number of entries alone.
        for (int i = 0; i < paneCount; ++i)
            list += (i ? "," : "") + QByteArray("{\"index\":") + QByteArray::number(i % 64) + ",\"iot\":\"dev-" +
                    QByteArray::number(i) + "\"}";
        return "{\"count\":" + QByteArray::number(count) + ",\"list\":[" + list + "]}";
    }
    // The ids that layoutText(count, n) writes, in the same order, for use as the expected result.
    static QStringList panes(int n) {
        QStringList ids;
        for (int i = 0; i < n; ++i) ids << QString("dev-%1").arg(i);
        return ids;
    }
    // Both paths come from the singletons, so a test damages the very file that is loaded
    // afterwards.
    QString signInFile() const { return EncrptyUserConfig::instance().FilePath(); }
    QString layoutFile() const { return RememberPlayConfig::instance().FilePath(); }

private slots:
    // Qt Test calls this before each test function and before each data row, so a row named
    // "missing" finds no file left by the row before it.
    void init() { QDir(DataFolder()).removeRecursively(); }

    void signInRoundTrip_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::newRow("phone") << "13800138000" << "Secret#123";
        // Brackets and braces are JSON's own delimiters and the yen sign takes two bytes in UTF-8,
        // so a slip in quoting or in text encoding would show up here.
        QTest::newRow("e-mail") << "user@example.com" << "pa\u00A5ss[]{}";
        QTest::newRow("chinese") << QString::fromUtf8("\u7528\u6237@example.com") << QString::fromUtf8("\u5BC6\u7801x");
        // The two rows with an empty field take the other branch of the stored-value checks below.
        QTest::newRow("empty password") << "user@example.com" << "";
        QTest::newRow("empty account") << "" << "abc";
    }
    // Checks the record twice, through LoadUserConfig and then in the stored JSON, because a round
    // trip alone would also pass with the password written in clear.
    void signInRoundTrip() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        LoginRecord_t record;
        record.index = 86;
        record.region = "cn";
        record.key = account;
        record.value = password;
        // Loading hands back a photo path only if it is the cached one, so this has to be that
        // path for the head comparison below to hold.
        record.head = DataFolder() + "/avatar.jpg";
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(record));

        const LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        QCOMPARE(loaded.index, 86);
        QCOMPARE(loaded.region, QString("cn"));
        QCOMPARE(loaded.key, account);
        QCOMPARE(loaded.value, password);
        QCOMPARE(loaded.head, record.head);
        // The saved account comes back in the fields of LoggedInfo_t itself and is not repeated in
        // records.
        QVERIFY(loaded.records.isEmpty());

        const QByteArray text = readAll(signInFile());
        const QJsonArray array = QJsonDocument::fromJson(text).array();
        QCOMPARE(array.size(), 1);
        const QJsonObject stored = array.first().toObject();
        // The account carries the field encoding alone. An empty one is expected as empty text,
        // not as the encoding of empty text; toString() also gives an empty string for a missing
        // key, so either form passes.
        QCOMPARE(stored.value("key").toString(), account.isEmpty() ? QString() : DevUtil::EncodeUserField(account));
        if (password.isEmpty()) {
            QCOMPARE(stored.value("value").toString(), QString());
        } else {
            // The password is neither in the file nor behind the field encoding alone.
            QVERIFY(!text.contains(password.toUtf8()));
            QVERIFY(DevUtil::DecodeUserField(stored.value("value").toString()) != password);
        }
        // Read and write for the owner, nothing for group and others.
        QCOMPARE(mode(signInFile()), 0600);
        // An empty password needs no key, so the key file may not exist in that row and mode()
        // would then give -1.
        if (!password.isEmpty()) {
            QCOMPARE(mode(Platform::DataProtection::DefaultKeyFile()), 0600);
            // The folder has 0700 where the files have 0600, because a folder needs the execute
            // bit to be entered.
            QCOMPARE(mode(QFileInfo(Platform::DataProtection::DefaultKeyFile()).absolutePath()), 0700);
        }
    }

    // Pins the file's exact form: compact JSON with its names in alphabetical order, which is how
    // QJsonObject keeps them.
    void signInFileFormat() {
        LoginRecord_t record;
        record.index = 1;
        record.region = "na";
        record.key = "a@b.c";
        record.value = "pw";
        record.head = "/h.jpg";
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(record));
        const QByteArray text = readAll(signInFile());
        QVERIFY(text.startsWith("[{\"head\":\"/h.jpg\",\"index\":1,\"key\":\""));
        // The prefix check above puts "key" at a real position, and indexOf gives -1 for a missing
        // name. Each comparison in this chain therefore proves that the later name is present as
        // well as in order.
        QVERIFY(text.indexOf("\"key\":") < text.indexOf("\"region\":\"na\""));
        QVERIFY(text.indexOf("\"region\":") < text.indexOf("\"value\":"));
        // Indented output from QJsonDocument would contain both line breaks and ": ".
        QVERIFY(!text.contains('\n') && !text.contains(": "));
    }

    // Loading passes over the number 5 and takes the last object, b. Saving then replaces the
    // whole array instead of appending, so one entry is left.
    void lastObjectWinsAndSaveKeepsOne() {
        QJsonObject a{{"head", "/a"}, {"index", 7}, {"key", DevUtil::EncodeUserField("first")},
                      {"region", "eu"}, {"value", DevUtil::EncodeUserField("one")}};
        // b names the cached photo because any other path would load as empty and the head check
        // could not tell a from b.
        QJsonObject b{{"head", CachedAvatarPath()}, {"index", 44}, {"key", DevUtil::EncodeUserField("second")},
                      {"region", "eu"}, {"value", DevUtil::EncodeUserField("two")}};
        // toJson() without an argument writes the indented form, so this also shows that loading
        // does not depend on the compact one.
        writeAll(signInFile(), QJsonDocument(QJsonArray{a, 5, b}).toJson());
        LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        QCOMPARE(loaded.index, 44);
        QCOMPARE(loaded.key, QString("second"));
        QCOMPARE(loaded.head, CachedAvatarPath());

        LoginRecord_t record;
        record.index = 33;
        record.key = "third";
        record.value = "three";
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(record));
        QCOMPARE(QJsonDocument::fromJson(readAll(signInFile())).array().size(), 1);
    }

    // A password stored with the field encoding alone is still accepted on load, and the next save
    // puts it under protection. Dropping that fallback would lose the password of anyone with such
    // a file.
    void olderUnprotectedPasswordStillLoads() {
        QJsonObject old{{"head", "/a"}, {"index", 86}, {"key", DevUtil::EncodeUserField("13800138000")},
                        {"region", "cn"}, {"value", DevUtil::EncodeUserField("plainPass1")}};
        writeAll(signInFile(), QJsonDocument(QJsonArray{old}).toJson(QJsonDocument::Compact));
        LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        QCOMPARE(loaded.value, QString("plainPass1"));

        // The loaded values are copied over by hand because loading gives a LoggedInfo_t while
        // saving takes a LoginRecord_t.
        LoginRecord_t again;
        again.index = loaded.index;
        again.region = loaded.region;
        again.key = loaded.key;
        again.value = loaded.value;
        again.head = loaded.head;
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(again));
        const QJsonObject stored = QJsonDocument::fromJson(readAll(signInFile())).array().first().toObject();
        // After the new save, undoing the field encoding no longer yields the password, while
        // loading, checked next, still does.
        QVERIFY(DevUtil::DecodeUserField(stored.value("value").toString()) != "plainPass1");
        QCOMPARE(EncrptyUserConfig::instance().LoadUserConfig().value, QString("plainPass1"));
    }

    // The password's key file lost or damaged after a save: the account stays, no password is offered.
    void lostKeyGivesNoPassword_data() {
        QTest::addColumn<QByteArray>("key");  // the key file's new content; null: removed
        QTest::newRow("removed") << QByteArray();
        QTest::newRow("truncated") << QByteArray(16, 'k');
        // QByteArray("") is empty but not null, so the test writes a key file of zero length. The
        // null value of the "removed" row leaves no file at all.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("another key") << QByteArray(32, 'k');
    }
    void lostKeyGivesNoPassword() {
        QFETCH(QByteArray, key);
        LoginRecord_t record;
        record.index = 86;
        record.key = "13800138000";
        record.value = "Secret@123";
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(record));
        const QString keyFile = Platform::DataProtection::DefaultKeyFile();
        // Nothing but the save could have made the key file here, so this also shows that saving a
        // password creates it.
        QVERIFY(QFile::exists(keyFile));
        QVERIFY(QFile::remove(keyFile));
        if (!key.isNull()) writeAll(keyFile, key);
        const LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        // The account is stored without the key, so it loads whatever happened to the key file.
        QCOMPARE(loaded.key, QString("13800138000"));
        QCOMPARE(loaded.value, QString());
    }

    void saveWithDamagedKeyReportsFailure() {
        // The 7-byte key file is in place before the first save, so the save meets a damaged key
        // instead of making a new one.
        writeAll(Platform::DataProtection::DefaultKeyFile(), QByteArray(7, 'k'));
        LoginRecord_t record;
        record.index = 86;
        record.key = "13800138000";
        record.value = "Secret@123";
        // False does not mean that nothing was written: the load that follows finds the account,
        // with an empty password.
        QVERIFY(!EncrptyUserConfig::instance().SaveUserConfig(record));
        const LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        QCOMPARE(loaded.key, QString("13800138000"));  // the account is remembered, the password is not
        QCOMPARE(loaded.value, QString());
        // An empty password needs no key: nothing is lost.
        record.value.clear();
        QVERIFY(EncrptyUserConfig::instance().SaveUserConfig(record));
    }

    // The photo named by the file is the cached one or nothing: no other path or address is passed on.
    void rememberedPhoto_data() {
        QTest::addColumn<QJsonValue>("head");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cached photo") << QJsonValue(CachedAvatarPath()) << CachedAvatarPath();
        QTest::newRow("none") << QJsonValue("") << QString();
        // JSON cannot hold an undefined value, so for this row the test leaves "head" out of the
        // object.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("other file") << QJsonValue("/etc/passwd") << QString();
        QTest::newRow("device file") << QJsonValue("/dev/zero") << QString();
        // This path starts with the data folder and ends in the photo's name, so comparing only
        // its start or its end would let it through.
        QTest::newRow("climbs out") << QJsonValue(DataFolder() + "/../avatar.jpg") << QString();
        QTest::newRow("https address") << QJsonValue("https://example.com/a.jpg") << QString();
        QTest::newRow("plain http") << QJsonValue("http://example.com/a.jpg") << QString();
        // The cached path is in here whole, but behind a scheme; the match has to be on the full
        // string.
        QTest::newRow("file url") << QJsonValue("file://" + CachedAvatarPath()) << QString();
        QTest::newRow("number") << QJsonValue(12) << QString();
        QTest::newRow("object") << QJsonValue(QJsonObject{{"path", CachedAvatarPath()}}) << QString();
    }
    void rememberedPhoto() {
        QFETCH(QJsonValue, head);
        QFETCH(QString, expected);
        QJsonObject o{{"index", 86}, {"key", DevUtil::EncodeUserField("13800138000")}, {"region", "cn"},
                      {"value", DevUtil::EncodeUserField("plainPass1")}};
        if (!head.isUndefined()) o.insert("head", head);
        writeAll(signInFile(), QJsonDocument(QJsonArray{o}).toJson(QJsonDocument::Compact));
        const LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        QCOMPARE(loaded.head, expected);
        QCOMPARE(loaded.key, QString("13800138000"));  // the rest of the record stands
    }

    void unreadableSignInGivesNothingRemembered_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        // The create flag separates a file that does not exist from one with unusable content.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not json") << QByteArray("[{\"index\":") << true;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("no objects") << QByteArray("[1,\"x\",null]") << true;
        // The object has a usable index, but a record counts only inside an array.
        QTest::newRow("object not array") << QByteArray("{\"index\":86}") << true;
    }
    void unreadableSignInGivesNothingRemembered() {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        if (create) writeAll(signInFile(), content);
        const LoggedInfo_t loaded = EncrptyUserConfig::instance().LoadUserConfig();
        // An index of -1 marks that nothing is remembered; the other fields are left empty.
        QCOMPARE(loaded.index, -1);
        QVERIFY(loaded.key.isEmpty() && loaded.value.isEmpty() && loaded.head.isEmpty() && loaded.region.isEmpty());
    }

    void failedSaveIsReported() {
        LoginRecord_t record;
        record.index = 86;
        record.key = "first";
        record.value = "pw";
        // A folder in the file's place cannot be replaced, whatever the rights of the user.
        QVERIFY(QDir().mkpath(signInFile()));
        // Both saves must hand the failed write back as false, since the caller has no other sign
        // of it here.
        QVERIFY(!EncrptyUserConfig::instance().SaveUserConfig(record));
        QVERIFY(QDir().mkpath(layoutFile()));
        QVERIFY(!RememberPlayConfig::instance().SetRememberPlay({4, {{0, "a"}}, {}}));
        QVERIFY(QDir(signInFile()).removeRecursively());
        QVERIFY(QDir(layoutFile()).removeRecursively());
    }

    void layoutRoundTrip() {
        RememberPlayInfo_t info;
        info.count = 4;
        // The indexes 0 and 2 leave a gap, so a loader that numbered the panes by their position
        // would fail.
        info.list = {{0, "dev-a"}, {2, "dev-b"}};
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(info));
        const RememberPlayInfo_t loaded = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(loaded.count, 4);
        QCOMPARE(loaded.list.size(), 2);
        QCOMPARE(loaded.list[0].index, 0);
        QCOMPARE(loaded.list[0].iot, QString("dev-a"));
        QCOMPARE(loaded.list[1].index, 2);
        QCOMPARE(loaded.list[1].iot, QString("dev-b"));
        const QByteArray text = readAll(layoutFile());
        // Unlike the sign-in file, the layout is written indented, four spaces a level, with
        // "count" ahead of "list".
        QVERIFY(text.startsWith("{\n    \"count\": 4,\n    \"list\": [\n        {\n            \"index\": 0,"));
    }

    // Saving an empty list removes the panes saved before it, and the count is still stored.
    void layoutClearing() {
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay({4, {{1, "x"}}, {}}));
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay({6, {}, {}}));
        const RememberPlayInfo_t loaded = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(loaded.count, 6);
        QVERIFY(loaded.list.isEmpty());
    }

    void layoutDamage_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("iots");
        QTest::newRow("missing") << QByteArray() << false << 0 << QStringList();
        QTest::newRow("not json") << QByteArray("{\"count\":") << true << 0 << QStringList();
        // The entry that is not an object is dropped; its neighbours and the count of 9 stay.
        QTest::newRow("number in list")
            << QByteArray(R"({"count":9,"list":[{"index":1,"iot":"a"},7,{"index":3,"iot":"b"}]})") << true << 9
            << QStringList{"a", "b"};
        QTest::newRow("no list") << QByteArray(R"({"count":16})") << true << 16 << QStringList();
        QTest::newRow("largest layout") << layoutText(64, 64) << true << 64 << panes(64);
        // One pane over the limit of 64 rejects the whole file: the count comes back as 0 and the
        // list is not cut down to 64.
        QTest::newRow("more panes than any layout") << layoutText(64, 65) << true << 0 << QStringList();
        QTest::newRow("a million panes") << layoutText(64, 1000000) << true << 0 << QStringList();
        QByteArray padded = layoutText(4, 2);
        // The blanks go in front of the closing brace, so the text stays valid JSON with two good
        // panes. It is longer than kMaxFileBytes by its original length, which leaves its size as
        // the one reason to refuse it.
        padded.insert(padded.size() - 1, QByteArray(int(RememberPlayConfig::kMaxFileBytes), ' '));
        QTest::newRow("larger than any layout's file") << padded << true << 0 << QStringList();
    }
    void layoutDamage() {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(int, count);
        QFETCH(QStringList, iots);
        if (create) writeAll(layoutFile(), content);
        // The time is logged for the reader and has no limit that could fail the test.
        QElapsedTimer clock;
        clock.start();
        const RememberPlayInfo_t loaded = RememberPlayConfig::instance().GetRememberPlay();
        qInfo() << "read in" << clock.elapsed() << "ms";
        QCOMPARE(loaded.count, count);
        QStringList got;
        for (const auto& item : loaded.list) got << item.iot;
        QCOMPARE(got, iots);
    }

    // Overlapping saves on the thread pool never leave a partial file behind.
    void overlappingLayoutSaves() {
        QList<QFuture<bool>> saves;
        for (int i = 0; i < 40; ++i) {
            RememberPlayInfo_t info;
            info.count = 64;
            // The save's number is part of each id, as in "dev-7-0", so panes from two different
            // saves can be told apart.
            for (int pane = 0; pane < 64; ++pane) info.list.append({pane, QString("dev-%1-%2").arg(i).arg(pane)});
            // info is captured by copy because the loop's own variable is gone before the pool may
            // get to run the save.
            saves << QtConcurrent::run([info] { return RememberPlayConfig::instance().SetRememberPlay(info); });
        }
        // These loads run while saves may still be under way. An empty list is allowed because no
        // save may have finished yet; anything between 0 and 64 panes would be a torn file.
        for (int i = 0; i < 40; ++i) {
            const RememberPlayInfo_t read = RememberPlayConfig::instance().GetRememberPlay();
            QVERIFY(read.list.isEmpty() || read.list.size() == 64);
        }
        // result() blocks until its save is done, so the load below comes after the last write.
        for (auto& f : saves) QVERIFY(f.result());
        const RememberPlayInfo_t last = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(last.list.size(), 64);
        // Any of the 40 saves may finish last, so the prefix is taken from the file: "dev-7-0"
        // gives "dev-7". The dash added below keeps "dev-1" from matching "dev-10-3".
        const QString prefix = last.list.first().iot.section('-', 0, 1);
        for (const auto& item : last.list) QVERIFY(item.iot.startsWith(prefix + "-"));
    }
};

KVS_TEST_MAIN(TestRememberedFiles)
#include "tst_rememberedfiles.moc"
