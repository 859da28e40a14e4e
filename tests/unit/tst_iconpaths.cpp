// Every icon constant names a picture that the resource file holds, once, under ":/img/icon/".
#include <QFile>
#include <QSet>

#include "Common/Constants.h"
#include "TestSupport.h"

// Checks the list returned by AllScreenIconPaths in two steps: first its shape, with no
// duplicates, a few known members and a common prefix, and then, one data row per path, that the
// compiled resources hold each file.
class TestIconPaths : public QObject {
    Q_OBJECT

private slots:
    void listHoldsEveryConstantOnce() {
        const QStringList paths = AllScreenIconPaths();
        // A set drops duplicates, so equal sizes mean that no path is listed twice.
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());
        QVERIFY(paths.contains(LOGO_ICON));
        QVERIFY(paths.contains(ICON_DSP13_SELECTED));
        QVERIFY(paths.contains(ICON_SPEED_X8));
        QVERIFY(paths.contains(ICON_DISABLE_SPEED_X8));
        QVERIFY(paths.contains(ICON_MSG_MUTE_OFF));
        QCOMPARE(ICON_SPEED_X8, QStringLiteral(":/img/icon/mainWindow/playback/x8.png"));
        QCOMPARE(ICON_DISABLE_ALARM, QStringLiteral(":/img/icon/mainWindow/playback/disable/alramD.png"));
        QCOMPARE(LOGO_ICON, QStringLiteral(":/img/icon/Login/norvik.png"));
        for (const QString& path : paths)
            QVERIFY2(path.startsWith(QStringLiteral(":/img/icon/")), qPrintable(path));
    }

    void pathExists_data() {
        QTest::addColumn<QString>("path");
        // The prefix ":/img/icon/" has 11 characters. Cutting it leaves a short row name such as
        // "Login/norvik.png", so a failure names the picture concerned.
        for (const QString& path : AllScreenIconPaths()) QTest::newRow(qPrintable(path.mid(11))) << path;
    }

    void pathExists() {
        QFETCH(QString, path);
        QVERIFY2(QFile::exists(path), qPrintable(path + " is missing from the resource file"));
    }
};

KVS_TEST_MAIN(TestIconPaths)
#include "tst_iconpaths.moc"
