// Area table: the loaded resource tables, the three lookups, the default record and damaged files.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <QtConcurrent>

#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "Common/Log.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {


// Tests one process-wide area list that is built by joining a JSON array of areas with a JSON map
// from locale to region. The list lives in the singleton and survives from slot to slot, so a slot
// starts with whatever the one before it left loaded. The lookups search that list and load
// nothing themselves, so most slots call LoadAreas or LoadAreasFrom first, while GetAllAreas
// refills an empty list from the resource files. A failed lookup still returns a record, and its
// log line is read back through m_sink.
CountryCodeConfig& config() { return CountryCodeConfig::instance(); }

// Keeps the order of the list, so callers can check which of several areas sharing a code comes
// first, and not just which areas share it.
QStringList localesWithCode(const QVector<AreaInfo_t>& areas, int code) {
    QStringList locales;
    for (const AreaInfo_t& a : areas) {
        if (a.code == code) locales << a.locale;
    }
    return locales;
}

}  // namespace

// Qt Test runs the private slots in declaration order on one object, so m_sink and m_dir are
// shared by the whole run. A slot named with the suffix _data fills the rows for the slot of the
// same name, which reads them by column name through QFETCH.
class TestCountryCode : public QObject {
    Q_OBJECT

    ErrorCapture m_sink;
    // Removed with its contents when the test object is destroyed, so fixture paths stay valid for
    // the whole run.
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file can't be opened. The QFile destructor
    // closes and flushes the file on return, so the caller can load it at once. Truncate lets a
    // name be reused, as the rows of unusablePhoneFile do with phone5.json.
    QString writeFixture(const QString& name, const QByteArray& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
        f.write(text);
        return path;
    }
    // No slot writes a fixture called missing.json, and that must stay so, because the failure
    // tests need a path that doesn't exist.
    QString missingFile() const { return m_dir.filePath(QStringLiteral("missing.json")); }

private slots:
    void initTestCase() {
        // A failure in initTestCase stops the whole run, so no later slot works with an unusable
        // directory.
        QVERIFY(m_dir.isValid());
    }
    // Qt Test calls this before each slot and again before each data row, so messages from one row
    // can't show up in the next.
    void init() { m_sink.clear(); }

    // Must stay the first test: nothing has loaded the list yet.
    void lookupBeforeLoadFindsNothing() {
        const AreaInfo_t byCode = config().FindByCode("86", "cn");
        // The searched code comes back as a number even though nothing matched, so a filled code
        // alone doesn't mean a hit; an empty locale marks the miss.
        QCOMPARE(byCode.code, 86);
        QVERIFY(byCode.locale.isEmpty() && byCode.zh.isEmpty() && byCode.region.isEmpty());
        // Searches by text have no number to hand back, so a miss gives -1 here, unlike the miss
        // by code above.
        QCOMPARE(config().FindByLocale("CN").code, -1);
        QCOMPARE(config().FindByZhName("China").code, -1);
        // Compares the whole log, so it also proves that each lookup wrote one line, in call
        // order. No space stands between "region" and its value, hence "regioncn".
        QCOMPARE(m_sink.lines(),
                 QStringList({"find region error, no such code:86 regioncn",
                              "find locale error, no such area:CN", "find zh error, no such area:China"}));
    }

    void instanceIsOneObjectForAllThreads() {
        CountryCodeConfig* const first = &CountryCodeConfig::instance();
        QVector<QFuture<CountryCodeConfig*>> futures;
        for (int i = 0; i < 8; ++i) {
            futures << QtConcurrent::run([] { return &CountryCodeConfig::instance(); });
        }
        // result() blocks until its task has finished, so no other waiting is needed before the
        // pointers are compared.
        for (auto& f : futures) QCOMPARE(f.result(), first);
    }

    void loadedListFollowsTheFile() {
        // The list is still empty at this point, so this call is what loads the resource files.
        const QVector<AreaInfo_t> areas = config().GetAllAreas();
        QCOMPARE(areas.size(), 249);
        // Skipped elements and areas without a region are logged during loading, so an empty log
        // shows that the shipped tables have neither.
        QVERIFY2(m_sink.lines().isEmpty(), qPrintable(m_sink.lines().join('\n')));

        QFile f(AREA_PHONE_CODE_FILE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray raw = QJsonDocument::fromJson(f.readAll()).array();
        // Equal sizes are needed before the loop, which uses one index for both; QCOMPARE leaves
        // the slot on failure. Equality also means that no element was dropped.
        QCOMPARE(raw.size(), areas.size());
        QSet<QString> seen;
        for (int i = 0; i < areas.size(); ++i) {
            const AreaInfo_t& a = areas[i];
            QCOMPARE(a.locale, raw[i].toObject().value("locale").toString());
            QCOMPARE(a.code, raw[i].toObject().value("code").toInt());
            // keys() returns the names sorted, so the order of fields in the file doesn't matter,
            // but an added or missing field fails the test.
            QCOMPARE(raw[i].toObject().keys(), QStringList({"code", "en", "locale", "tw", "zh"}));
            // The region is not among the fields of the area file; it is joined in from the region
            // table by locale.
            QVERIFY2(!a.region.isEmpty(), qPrintable(a.locale));
            QVERIFY2(!a.zh.isEmpty() && !a.tw.isEmpty() && !a.en.isEmpty(), qPrintable(a.locale));
            QVERIFY(a.reserved.isEmpty());
            QCOMPARE(a.locale.size(), 2);
            // Locales must be unique, or FindByLocale could return just one of the duplicates.
            QVERIFY2(!seen.contains(a.locale), qPrintable(a.locale));
            seen.insert(a.locale);
        }
        // last() needs a non-empty list, which the size check above guarantees. CN being last also
        // pins the order of the file.
        const AreaInfo_t& last = areas.last();
        QCOMPARE(last.code, 86);
        QCOMPARE(last.locale, QString("CN"));
        QCOMPARE(last.region, QString("cn"));
        QCOMPARE(last.zh, QString("中国大陆"));
        QCOMPARE(last.tw, QString("中國大陸"));
        QCOMPARE(last.en, QString("China"));
    }

    void everyTableKeyButTheTestKeysHasAnArea() {
        QFile f(AREA_REGION_FILE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
        // 249 areas plus the two test keys give 251.
        QCOMPARE(table.size(), 251);
        QCOMPARE(table.value("CNTEST").toString(), QString("test"));
        QCOMPARE(table.value("UNTEST").toString(), QString("utest"));
        QSet<QString> keys;
        for (const QString& k : table.keys()) keys.insert(k);
        keys.remove("CNTEST");
        keys.remove("UNTEST");
        QSet<QString> locales;
        for (const AreaInfo_t& a : config().GetAllAreas()) locales.insert(a.locale);
        // Set equality works both ways: an area without a region key fails, and so does a region
        // key without an area.
        QCOMPARE(locales, keys);
    }

    void regionCounts_data() {
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("count");
        // The counts 1 + 132 + 52 + 64 add up to 249, so no area lies outside these four regions.
        // Adding an area means changing one of these counts as well as the totals elsewhere.
        QTest::newRow("cn") << "cn" << 1;
        QTest::newRow("eu") << "eu" << 132;
        QTest::newRow("sa") << "sa" << 52;
        QTest::newRow("na") << "na" << 64;
        // The region table does hold the values "test" and "utest", but their keys have no area,
        // so neither value reaches the list.
        QTest::newRow("test") << "test" << 0;
        QTest::newRow("utest") << "utest" << 0;
    }
    void regionCounts() {
        QFETCH(QString, region);
        QFETCH(int, count);
        int n = 0;
        for (const AreaInfo_t& a : config().GetAllAreas()) n += a.region == region ? 1 : 0;
        QCOMPARE(n, count);
    }

    void areaCodeEntries_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("code");
        // None of these codes is shared with another area, which the reverse lookup in
        // areaCodeEntries relies on.
        const QList<QPair<const char*, int>> rows = {
            {"AI", 1264},   {"AG", 1268},   {"BB", 1246}, {"BS", 1242},  {"BM", 1441}, {"PR", 1787},
            {"DO", 1809},   {"DM", 1767},   {"GD", 1473}, {"SX", 1721},  {"KY", 1345}, {"VI", 1340},
            {"MS", 1664},   {"KN", 1869},   {"LC", 1758}, {"VC", 1784},  {"TC", 1649}, {"TT", 1868},
            {"JM", 1876},   {"VG", 1284},   {"MP", 1670}, {"GU", 1671},  {"AS", 1684}, {"AX", 35818},
            {"GG", 441481}, {"IM", 441624}, {"SJ", 4779}, {"JE", 441534}};
        for (const auto& r : rows) QTest::newRow(r.first) << r.first << r.second;
    }
    void areaCodeEntries() {
        QFETCH(QString, locale);
        QFETCH(int, code);
        // FindByLocale doesn't load, so the real tables are loaded here to let the slot also run
        // alone.
        config().LoadAreas();
        const AreaInfo_t a = config().FindByLocale(locale);
        QCOMPARE(a.code, code);
        // Goes back from code to locale using the region just found. For AI, the text "1264" and
        // the region of the AI record must lead to AI again.
        QCOMPARE(config().FindByCode(QString::number(code), a.region).locale, locale);
    }

    void sharedCodeGroups_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("locales");
        // The locales stand in file order, not alphabetical order. For code 1 CA precedes US,
        // which is why FindByCode gives CA for "1" and "na".
        QTest::newRow("1") << 1 << QStringList({"CA", "US"});
        QTest::newRow("7") << 7 << QStringList({"KZ", "RU"});
        QTest::newRow("33") << 33 << QStringList({"TF", "FR"});
        QTest::newRow("47") << 47 << QStringList({"BV", "NO"});
        QTest::newRow("61") << 61 << QStringList({"AU", "CC", "CX"});
        QTest::newRow("64") << 64 << QStringList({"PN", "NZ"});
        QTest::newRow("212") << 212 << QStringList({"MA", "EH"});
        QTest::newRow("246") << 246 << QStringList({"UM", "IO"});
        QTest::newRow("262") << 262 << QStringList({"RE", "YT"});
        QTest::newRow("500") << 500 << QStringList({"GS", "FK"});
        QTest::newRow("590") << 590 << QStringList({"MF", "GP", "BL"});
        QTest::newRow("599") << 599 << QStringList({"BQ", "CW"});
        QTest::newRow("672") << 672 << QStringList({"NF", "HM", "AQ"});
    }
    void sharedCodeGroups() {
        QFETCH(int, code);
        QFETCH(QStringList, locales);
        QCOMPARE(localesWithCode(config().GetAllAreas(), code), locales);
    }

    void noOtherCodeIsShared() {
        // Holds the same 13 codes as the rows of sharedCodeGroups_data, so the two must be changed
        // together.
        const QSet<int> groups = {1, 7, 33, 47, 61, 64, 212, 246, 262, 500, 590, 599, 672};
        QMap<int, int> uses;
        // operator[] inserts a zero for a code seen for the first time, so the increment makes it
        // 1.
        for (const AreaInfo_t& a : config().GetAllAreas()) ++uses[a.code];
        for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
            QVERIFY2(it.value() == 1 || groups.contains(it.key()), qPrintable(QString::number(it.key())));
        }
    }

    void tellingRows_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("tw");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("region");
        // clang-format off
        QTest::newRow("CN") << "CN" << 86 << "中国大陆" << "中國大陸" << "China" << "cn";
        // The region table gives these three areas "sa", while "cn" belongs to CN alone.
        QTest::newRow("HK") << "HK" << 852 << "中国香港" << "中國香港" << "Hong Kong" << "sa";
        QTest::newRow("MO") << "MO" << 853 << "中国澳门" << "中國澳門" << "Macau" << "sa";
        QTest::newRow("TW") << "TW" << 886 << "中国台湾" << "中國台灣" << "Taiwan" << "sa";
        // clang-format on
    }
    void tellingRows() {
        QFETCH(QString, locale);
        QFETCH(int, code);
        QFETCH(QString, zh);
        QFETCH(QString, tw);
        QFETCH(QString, en);
        QFETCH(QString, region);
        config().LoadAreas();
        const AreaInfo_t a = config().FindByLocale(locale);
        QCOMPARE(a.code, code);
        QCOMPARE(a.zh, zh);
        QCOMPARE(a.tw, tw);
        QCOMPARE(a.en, en);
        QCOMPARE(a.region, region);
    }

    void unitedStatesName() {
        config().LoadAreas();
        const AreaInfo_t us = config().FindByLocale("US");
        QCOMPARE(us.code, 1);
        QCOMPARE(us.en, QString("United States of America"));
        QCOMPARE(us.region, QString("na"));
    }

    void findByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<QString>("expectedLocale");
        // CA and US both match code 1 in "na"; the one that comes first in the file wins. US can
        // therefore not be reached by code, only by locale or name.
        QTest::newRow("1 na: first in file") << "1"
                                             << "na" << 1 << "CA";
        QTest::newRow("7 eu: first in file") << "7"
                                             << "eu" << 7 << "KZ";
        QTest::newRow("61 sa") << "61"
                               << "sa" << 61 << "AU";
        QTest::newRow("86 cn") << "86"
                               << "cn" << 86 << "CN";
        QTest::newRow("441534 eu") << "441534"
                                   << "eu" << 441534 << "JE";
        // "086" converts to 86, and a CN record with 86 and "cn" exists, yet the search misses.
        // The match is thus made on the text of the code, while the returned number comes from the
        // conversion.
        QTest::newRow("leading zero") << "086"
                                      << "cn" << 86 << "";
        QTest::newRow("wrong region") << "1"
                                      << "eu" << 1 << "";
        QTest::newRow("region case") << "86"
                                     << "CN" << 86 << "";
        // A text that is no number converts to 0, so a miss can return code 0 as well as the
        // searched number.
        QTest::newRow("not a number") << "abc"
                                      << "cn" << 0 << "";
        QTest::newRow("empty") << ""
                               << "" << 0 << "";
    }
    void findByCode() {
        QFETCH(QString, code);
        QFETCH(QString, region);
        QFETCH(int, expectedCode);
        QFETCH(QString, expectedLocale);
        config().LoadAreas();
        // Drops anything logged while loading, so that the checks below see the lookup's output
        // alone.
        m_sink.clear();
        const AreaInfo_t a = config().FindByCode(code, region);
        QCOMPARE(a.code, expectedCode);
        QCOMPARE(a.locale, expectedLocale);
        if (expectedLocale.isEmpty()) {
            QVERIFY(a.zh.isEmpty() && a.tw.isEmpty() && a.en.isEmpty() && a.region.isEmpty());
            // The message carries the code as it was typed, "086" and not 86.
            QCOMPARE(m_sink.lines(),
                     QStringList("find region error, no such code:" + code + " region" + region));
        } else {
            QCOMPARE(a.region, region);
            QVERIFY(!a.zh.isEmpty());
            QVERIFY(m_sink.lines().isEmpty());
        }
    }

    void findByLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<QString>("expectedEn");
        // clang-format off
        QTest::newRow("CN") << "CN" << 86 << "China";
        QTest::newRow("US") << "US" << 1 << "United States of America";
        QTest::newRow("lower case") << "cn" << -1 << "";
        // CNTEST is a key of the region table, but areas come only from the area file, so there is
        // nothing to find.
        QTest::newRow("test key") << "CNTEST" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }
    void findByLocale() {
        QFETCH(QString, locale);
        QFETCH(int, expectedCode);
        QFETCH(QString, expectedEn);
        config().LoadAreas();
        m_sink.clear();
        const AreaInfo_t a = config().FindByLocale(locale);
        QCOMPARE(a.code, expectedCode);
        // Holds for hits and misses alike, because a miss copies the searched locale into the
        // record. Callers have to look at the code to tell them apart.
        QCOMPARE(a.locale, locale);
        QCOMPARE(a.en, expectedEn);
        if (expectedCode == -1) {
            QVERIFY(a.zh.isEmpty() && a.tw.isEmpty() && a.region.isEmpty());
            QCOMPARE(m_sink.lines(), QStringList("find locale error, no such area:" + locale));
        }
    }

    void findByZhName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedLocale");
        QTest::newRow("English name") << "China" << "CN";
        QTest::newRow("Chinese name") << "中国大陆" << "CN";
        QTest::newRow("Canada") << "Canada" << "CA";
        QTest::newRow("加拿大") << "加拿大" << "CA";
        // Only the zh and en texts are compared; the tw text of CN exists in the list but doesn't
        // match.
        QTest::newRow("traditional name is not searched") << "中國大陸" << "";
        QTest::newRow("case matters") << "china" << "";
        QTest::newRow("locale is not a name") << "CN" << "";
    }
    void findByZhName() {
        QFETCH(QString, name);
        QFETCH(QString, expectedLocale);
        config().LoadAreas();
        m_sink.clear();
        const AreaInfo_t a = config().FindByZhName(name);
        if (expectedLocale.isEmpty()) {
            QCOMPARE(a.code, -1);
            // On a miss the locale field holds the searched name, so it isn't a locale code at all
            // in that case.
            QCOMPARE(a.locale, name);
            QVERIFY(a.zh.isEmpty() && a.tw.isEmpty() && a.en.isEmpty() && a.region.isEmpty());
            QCOMPARE(m_sink.lines(), QStringList("find zh error, no such area:" + name));
        } else {
            QCOMPARE(a.locale, expectedLocale);
            QCOMPARE(a.locale, config().FindByLocale(expectedLocale).locale);
            // Either field may have matched: "China" is found through en and "中国大陆" through zh.
            QVERIFY(a.zh == name || a.en == name);
            QVERIFY(!a.region.isEmpty());
        }
    }

    void defaultAreaDoesNotDependOnTheList() {
        config().LoadAreasFrom(missingFile(), missingFile());
        QVERIFY(config().GetAllAreas().size() == 249);  // reload restores the list
        // GetAllAreas has just refilled the list, so it is emptied again for the first pass.
        config().LoadAreasFrom(missingFile(), missingFile());
        // The first pass asks with an empty list; LoadAreas at the end of the body fills it, and
        // the second pass expects the same record.
        for (int pass = 0; pass < 2; ++pass) {
            const AreaInfo_t d = config().GetDefaultArea();
            QCOMPARE(d.code, 86);
            QCOMPARE(d.zh, QString("中国大陆"));
            // The default record uses the simplified name here, while the CN record in the list
            // has "中國大陸", so the two are not interchangeable.
            QCOMPARE(d.tw, QString("中国大陆"));
            QCOMPARE(d.en, QString("China"));
            QCOMPARE(d.locale, QString("CN"));
            QCOMPARE(d.region, QString("cn"));
            QVERIFY(d.reserved.isEmpty());
            config().LoadAreas();
        }
    }

    void reloadRebuildsTheList() {
        config().LoadAreas();
        config().LoadAreas();
        // Without clearing before the load, the second call would leave 498 records.
        QCOMPARE(config().GetAllAreas().size(), 249);
    }

    void nonObjectElementIsSkipped() {
        const QString phone = writeFixture(
            "phone.json",
            R"([{"code":1,"en":"Alpha","locale":"AA","tw":"甲一","zh":"甲"}, 5, "text", [],)"
            R"( {"code":2,"en":"Beta","locale":"BB","tw":"乙一","zh":"乙"}, {}])");
        const QString regions = writeFixture("regions.json", R"({"AA":"eu","BB":"na"})");
        config().LoadAreasFrom(phone, regions);
        // Of the six elements, 5, "text" and [] are skipped with one message each. The empty
        // object still counts as an object and becomes a record.
        QCOMPARE(m_sink.lines().count("Parsing a single node failed"), 3);

        // The checks use the lookups because they leave the loaded fixture as it is. BB stands
        // after the skipped elements, so finding it shows that loading carries on past them.
        QCOMPARE(config().FindByLocale("AA").region, QString("eu"));
        const AreaInfo_t beta = config().FindByZhName("Beta");
        QCOMPARE(beta.code, 2);
        QCOMPARE(beta.zh, QString("乙"));
        QCOMPARE(beta.tw, QString("乙一"));
        QCOMPARE(beta.locale, QString("BB"));
        QCOMPARE(beta.region, QString("na"));
        // The empty object gives a record with code 0 and empty texts, which has no region.
        const AreaInfo_t blank = config().FindByLocale("");
        QCOMPARE(blank.code, 0);
        QVERIFY(blank.zh.isEmpty() && blank.en.isEmpty() && blank.region.isEmpty());
        QVERIFY(m_sink.lines().contains("No shorthand is found for the country:[], check region.json. code:0 zh: en:"));
    }

    void areaMissingFromRegionTableKeepsEmptyRegion() {
        const QString phone = writeFixture("phone2.json",
                                           R"([{"code":44,"en":"Alpha","locale":"AA","tw":"甲","zh":"甲"},)"
                                           R"({"code":45,"en":"Beta","locale":"BB","tw":"乙","zh":"乙"}])");
        // "aa" differs from "AA" only in case and must not match, so Alpha gets no region while
        // Beta gets "eu".
        const QString regions = writeFixture("regions2.json", R"({"BB":"eu","aa":"na"})");
        config().LoadAreasFrom(phone, regions);
        QCOMPARE(config().FindByLocale("AA").region, QString());
        QCOMPARE(config().FindByLocale("BB").region, QString("eu"));
        QCOMPARE(m_sink.lines(),
                 QStringList("No shorthand is found for the country:[AA], check region.json. code:44 zh:甲 en:Alpha"));
    }

    void missingRegionFileLeavesRegionsEmpty() {
        const QString phone = writeFixture("phone3.json",
                                           R"([{"code":44,"en":"Alpha","locale":"AA","tw":"甲","zh":"甲"},)"
                                           R"({"code":45,"en":"Beta","locale":"BB","tw":"乙","zh":"乙"}])");
        config().LoadAreasFrom(phone, missingFile());
        // One message covers the whole missing table; the warning per area isn't repeated for AA
        // and BB.
        QCOMPARE(m_sink.lines(),
                 QStringList("Can't find RegionJson, Please check file location! :" + missingFile()));
        for (const char* locale : {"AA", "BB"}) {
            const AreaInfo_t a = config().FindByLocale(locale);
            QVERIFY(a.code > 0);
            QVERIFY(a.region.isEmpty());
        }
        // An empty region is compared like any other value, so areas without a region can still be
        // found by passing an empty one.
        QCOMPARE(config().FindByCode("44", "").locale, QString("AA"));
    }

    void missingPhoneFileLeavesListEmpty() {
        // Starts from a full list, so the miss for CN at the end proves that a failed load drops
        // the old records.
        config().LoadAreas();
        const QString regions = writeFixture("regions4.json", R"({"CN":"cn"})");
        m_sink.clear();
        config().LoadAreasFrom(missingFile(), regions);
        QCOMPARE(m_sink.lines(), QStringList("Can't find Json, Please check file location! :" + missingFile()));
        QCOMPARE(config().FindByLocale("CN").code, -1);
    }

    void unusablePhoneFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty array") << QByteArray("[]");
        // Valid JSON, but the top level must be an array; a single area object is treated like
        // broken text.
        QTest::newRow("object") << QByteArray(R"({"code":86,"locale":"CN"})");
        QTest::newRow("not json") << QByteArray("[{\"code\":86,");
        QTest::newRow("empty file") << QByteArray();
    }
    void unusablePhoneFile() {
        QFETCH(QByteArray, text);
        config().LoadAreas();
        const QString phone = writeFixture("phone5.json", text);
        m_sink.clear();
        // Passing a missing region file makes the second step visible, since its message appears
        // only if loading goes on after the first failure.
        config().LoadAreasFrom(phone, missingFile());
        // The region table is still opened after the failure.
        QCOMPARE(m_sink.lines(), QStringList({"Parsing area_phone_code.json failed",
                                              "Can't find RegionJson, Please check file location! :" +
                                                  missingFile()}));
        QCOMPARE(config().FindByLocale("CN").code, -1);
    }

    void recordTravelsInVariant() {
        AreaInfo_t a;
        // The record is declared without an initialiser, so the type itself has to set the code to
        // 0.
        QCOMPARE(a.code, 0);
        QVERIFY(a.zh.isEmpty() && a.tw.isEmpty() && a.en.isEmpty() && a.locale.isEmpty() && a.region.isEmpty() &&
                a.reserved.isEmpty());
        a.code = 7;
        a.zh = "甲";
        a.tw = "乙";
        a.en = "E";
        a.locale = "KZ";
        a.region = "eu";
        a.reserved = "r";
        // Gives each field its own value and sends the record through QVariant and back, so a lost
        // or swapped field shows up.
        const AreaInfo_t b = QVariant::fromValue(a).value<AreaInfo_t>();
        QCOMPARE(b.code, 7);
        QCOMPARE(b.zh, a.zh);
        QCOMPARE(b.tw, a.tw);
        QCOMPARE(b.en, a.en);
        QCOMPARE(b.locale, a.locale);
        QCOMPARE(b.region, a.region);
        QCOMPARE(b.reserved, a.reserved);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included here, after the class is
// complete.
KVS_TEST_MAIN(TestCountryCode)
#include "tst_countrycode.moc"
