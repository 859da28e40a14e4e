// Every key the code looks up with tr or Tr has an English and a Chinese text, and both compiled
// translation files load from the resource file.
#include <QDirIterator>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTranslator>

#include "Common/Constants.h"
#include "TestSupport.h"

// Scans the C++ sources for translation lookups with a regular expression and compares the keys it
// finds with the finished entries parsed from the .ts files of each language. The static helpers
// keep no state, so each test row reads the files afresh. Two further tests leave the .ts files
// aside and query the compiled files through QTranslator objects of their own, which checks that
// these load and carry the expected texts.
class TestTranslations : public QObject {
    Q_OBJECT

    static QSet<QString> keysInSources() {
        QSet<QString> keys;
        // Matches a call whose sole argument is one string literal, with no space inside the
        // parentheses; a key held in a variable or followed by further arguments is not collected.
        // Backslash pairs are stepped over, so an escaped quote does not end the key.
        const QRegularExpression call(QStringLiteral("\\b(?:Tr|tr)\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
        QDirIterator it(QStringLiteral(KVS_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = call.globalMatch(text);
            while (matches.hasNext()) {
                QString key = matches.next().captured(1);
                // The capture is source text while the .ts side holds the decoded key, so these
                // two escapes become the characters they stand for. Other escapes stay as written.
                key.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\n"), "\n");
                keys.insert(key);
            }
        }
        return keys;
    }

    // key -> translation of the "QObject" context in every .ts file of a language folder; unfinished or empty
    // translations are left out.
    static QHash<QString, QString> translations(const QString& folder) {
        QHash<QString, QString> result;
        // When two files share a key, the text of the file read later replaces the earlier one.
        for (const QFileInfo& ts : QDir(folder).entryInfoList({"*.ts"}, QDir::Files)) {
            result.insert(translationsOf(ts.filePath()));
        }
        return result;
    }
    static QHash<QString, QString> translationsOf(const QString& tsFile) {
        QHash<QString, QString> result;
        QFile f(tsFile);
        if (!f.open(QIODevice::ReadOnly)) return result;
        QDomDocument doc;
        // A file that can't be parsed yields no entries, so its keys turn up as missing unless
        // another file of the folder has them.
        if (!doc.setContent(&f)) return result;
        const QDomNodeList contexts = doc.elementsByTagName("context");
        for (int c = 0; c < contexts.size(); ++c) {
            const QDomElement context = contexts.at(c).toElement();
            if (context.firstChildElement("name").text() != "QObject") continue;
            for (QDomElement m = context.firstChildElement("message"); !m.isNull();
                 m = m.nextSiblingElement("message")) {
                const QDomElement tr = m.firstChildElement("translation");
                if (tr.attribute("type") == "unfinished" || tr.text().isEmpty()) continue;
                result.insert(m.firstChildElement("source").text(), tr.text());
            }
        }
        return result;
    }

private slots:
    void everyKeyIsTranslated_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("Chinese") << QStringLiteral(KVS_SOURCE_DIR "/resources/translations/zh_CN");
        QTest::newRow("English") << QStringLiteral(KVS_SOURCE_DIR "/resources/translations/en_US");
    }
    void everyKeyIsTranslated() {
        QFETCH(QString, folder);
        const QHash<QString, QString> known = translations(folder);
        // Tells a wrong or unreadable folder apart from a long list of missing keys.
        QVERIFY(!known.isEmpty());
        QStringList missing;
        for (const QString& key : keysInSources()) {
            if (!known.contains(key)) missing << key;
        }
        // QSet has no fixed order; sorting keeps the failure text the same from run to run.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("untranslated keys: " + missing.join(" | ")));
    }

    void compiledFilesLoad_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << TRANSLATION_ZH_CN;
        QTest::newRow("English") << TRANSLATION_EN_US;
    }
    void compiledFilesLoad() {
        QFETCH(QString, file);
        QTranslator translator;
        QVERIFY(translator.load(file));
        QVERIFY(!translator.isEmpty());
        QCOMPARE(translator.translate("QObject", "Title%1"), QString("Pellox Studio%1"));
    }

    // The personal centre's, the about page's and the upgrade notices' texts, as the compiled files give them.
    void personalCentreTexts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("Version") << "Version" << "Version" << QString::fromUtf8("版本号");
        QTest::newRow("About us") << "About us" << "About Us" << QString::fromUtf8("关于我们");
        QTest::newRow("User Agreement") << "User Agreement" << "User Agreement" << QString::fromUtf8("用户协议");
        QTest::newRow("Privacy Policy") << "Privacy Policy" << "Privacy Policy" << QString::fromUtf8("隐私政策");
        QTest::newRow("Version Not Found") << "Version Not Found" << "Already the latest version"
                                           << QString::fromUtf8("您现在版本就是最新版本啦～");
        // The English text ends in a space and the comparison is exact, so trimming the
        // translation breaks this row.
        QTest::newRow("New Version Not Found") << "New Version Not Found" << "No updates available "
                                               << QString::fromUtf8("未发现新版本");
        QTest::newRow("CheckUpgrade") << "CheckUpgrade" << "Check for Update" << QString::fromUtf8("检查更新");
    }
    void personalCentreTexts() {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Neither translator is installed in the application, so each language is queried on its
        // own. A key without an entry gives an empty string, not the key, so a row whose key
        // equals its English text still proves that an entry exists.
        QTranslator en;
        QTranslator zh;
        QVERIFY(en.load(TRANSLATION_EN_US));
        QVERIFY(zh.load(TRANSLATION_ZH_CN));
        QCOMPARE(en.translate("QObject", key.toUtf8().constData()), english);
        QCOMPARE(zh.translate("QObject", key.toUtf8().constData()), chinese);
    }
};

KVS_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
