// Settings store: first creation, damaged and foreign files, setters and the file names it builds.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "Common/ConfigMgr.h"
#include "Common/DataPaths.h"
#include "Common/IotModel.h"
#include "TestSupport.h"

// Runs the settings store against a real settingData.json and compares the file on disk with what
// the getters return. The usual path is to put a file in place or leave it absent, call Init() to
// load or create it, then use setters and read the JSON again. ConfigMgr is one instance for the
// whole process and keeps its values between cases, so each test calls Init() after init() has
// deleted the data folder. The last tests cover the snapshot and record names, which are built
// from the device list in IotModel.
class TestConfigMgr : public QObject {
    Q_OBJECT

    QString settingsFile() const { return DataFolder() + "/setup/settingData.json"; }
    QByteArray readSettings() const {
        // A file that cannot be opened reads as empty bytes, which readObject() turns into an
        // empty object, so a missing file shows up as failed value checks.
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject readObject() const { return QJsonDocument::fromJson(readSettings()).object(); }
    void writeSettings(const QByteArray& text) {
        // init() has removed the whole data folder, and opening a file for writing does not create
        // its parent folders.
        QDir().mkpath(DataFolder() + "/setup");
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init() { QDir(DataFolder()).removeRecursively(); }

    void firstStartCreatesCompactFileWithSevenKeys() {
        ConfigMgr::instance().Init();
        const QByteArray text = readSettings();
        // Compact JSON has no space after a colon or comma and no line breaks. This has to be
        // checked on the raw bytes, since parsing discards the layout.
        QVERIFY(!text.contains("\": ") && !text.contains(", \"") && !text.contains('\n'));
        // Starting at -1 serves two checks. The first key is found at offset 1, just after the
        // brace, and passes; a missing key gives -1, which is never greater than the last
        // position, and fails.
        int last = -1;
        for (const char* key : {"cur_language", "photo_path", "software_ver", "sys_language", "version_num",
                                "video_auto_pause", "video_path"}) {
            const int at = text.indexOf(QByteArray("\"") + key + "\":");
            QVERIFY2(at > last, key);
            last = at;
        }
        const QJsonObject o = readObject();
        // QJsonObject returns its keys sorted whatever the file holds, so this proves the exact
        // set of keys, while the loop above proves their order in the text.
        QCOMPARE(o.keys(), QStringList({"cur_language", "photo_path", "software_ver", "sys_language",
                                        "version_num", "video_auto_pause", "video_path"}));
        QCOMPARE(o.value("software_ver").toString(), QString("1.0.6"));
        QCOMPARE(o.value("photo_path").toString(), DataFolder() + "/Picture");
        QCOMPARE(o.value("video_path").toString(), DataFolder() + "/Video");
        QCOMPARE(o.value("version_num").toString(), QString());
        // The fallback of true makes a missing or non-boolean entry fail here instead of passing
        // as false.
        QCOMPARE(o.value("video_auto_pause").toBool(true), false);
        // Only English maps to en-US; any other system language, German for instance, gives zh-CN.
        const QString expected = QLocale::system().language() == QLocale::English ? "en-US" : "zh-CN";
        QCOMPARE(o.value("cur_language").toString(), expected);
        QCOMPARE(o.value("sys_language").toString(), expected);
        for (const char* folder : {"/Picture", "/Video", "/setup"}) QVERIFY(QDir(DataFolder() + folder).exists());
        QCOMPARE(ConfigMgr::instance().GetCurLanguage(), expected);
    }

    void otherVersionRewritesOnlyTheVersion() {
        // Version 1.0.5 differs from the 1.0.6 that Init() writes. The paths and the pause flag
        // differ from their defaults and the two languages differ from each other, so a reset or a
        // mix-up of fields would show.
        writeSettings(R"({"cur_language":"en-US","photo_path":"/p","software_ver":"1.0.5",)"
                      R"("sys_language":"zh-CN","version_num":"x","video_auto_pause":true,"video_path":"/v"})");
        ConfigMgr::instance().Init();
        const QJsonObject o = readObject();
        QCOMPARE(o.value("software_ver").toString(), QString("1.0.6"));
        QCOMPARE(o.value("cur_language").toString(), QString("en-US"));
        QCOMPARE(o.value("sys_language").toString(), QString("zh-CN"));
        QCOMPARE(o.value("photo_path").toString(), QString("/p"));
        QCOMPARE(o.value("video_path").toString(), QString("/v"));
        QCOMPARE(o.value("version_num").toString(), QString("x"));
        QCOMPARE(ConfigMgr::instance().GetPhotoPath(), QString("/p"));
        QCOMPARE(ConfigMgr::instance().GetVideoPath(), QString("/v"));
        QVERIFY(ConfigMgr::instance().GetVideoAutoPause());
    }

    void emptyPathsTakeDefaults() {
        // The version already matches, so a version update cannot be the reason the file is saved
        // in this case.
        writeSettings(R"({"cur_language":"zh-CN","photo_path":"","software_ver":"1.0.6",)"
                      R"("sys_language":"zh-CN","version_num":"","video_auto_pause":false,"video_path":""})");
        ConfigMgr::instance().Init();
        QCOMPARE(ConfigMgr::instance().GetPhotoPath(), DataFolder() + "/Picture");
        QCOMPARE(ConfigMgr::instance().GetVideoPath(), DataFolder() + "/Video");
        // The default video folder is written back at once; that save carries the photo default too.
        QCOMPARE(readObject().value("video_path").toString(), DataFolder() + "/Video");
    }

    void emptyPhotoPathIsNotSavedAlone() {
        // With the video path filled in, nothing prompts a save during Init(), and the photo
        // default lives in memory only.
        writeSettings(R"({"cur_language":"zh-CN","photo_path":"","software_ver":"1.0.6",)"
                      R"("sys_language":"zh-CN","version_num":"","video_auto_pause":false,"video_path":"/v"})");
        ConfigMgr::instance().Init();
        QCOMPARE(ConfigMgr::instance().GetPhotoPath(), DataFolder() + "/Picture");
        QCOMPARE(readObject().value("photo_path").toString(), QString());
        ConfigMgr::instance().SetVideoAutoPause(true);
        // A setter saves the whole set of values, so changing the pause flag also writes out the
        // photo folder that had been waiting in memory.
        QCOMPARE(readObject().value("photo_path").toString(), DataFolder() + "/Picture");
    }

    void damagedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"cur_language\":");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("empty object") << QByteArray("{}");
        // The explicit length is needed because the first byte is zero; without it the text would
        // be taken as a C string and come out empty, which is a different case.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
    }
    void damagedFile() {
        QFETCH(QByteArray, content);
        writeSettings(content);
        ConfigMgr::instance().Init();
        const QJsonObject o = readObject();
        // Damaged or foreign content is replaced by the full set of seven keys.
        QCOMPARE(o.size(), 7);
        QCOMPARE(o.value("software_ver").toString(), QString("1.0.6"));
        QCOMPARE(o.value("photo_path").toString(), DataFolder() + "/Picture");
        QCOMPARE(o.value("video_path").toString(), DataFolder() + "/Video");
        // Unlike a first start, where the system language is chosen, a file without usable content
        // leaves the language empty.
        QCOMPARE(o.value("cur_language").toString(), QString());
        QCOMPARE(ConfigMgr::instance().GetCurLanguage(), QString());
        QVERIFY(!ConfigMgr::instance().GetVideoAutoPause());
    }

    void settersRoundTrip() {
        ConfigMgr::instance().Init();
        // The system language depends on the machine running the test, so it is remembered here to
        // prove that the next call leaves it alone.
        const QString sys = readObject().value("sys_language").toString();
        // The second argument picks the key: false stores cur_language and true stores
        // sys_language, each without touching the other.
        QVERIFY(ConfigMgr::instance().SetLanguage("en-US", false));
        QVERIFY(ConfigMgr::instance().SetPhotoPath("/tmp/photos"));
        QVERIFY(ConfigMgr::instance().SetVideoPath("/tmp/videos"));
        QVERIFY(ConfigMgr::instance().SetVideoAutoPause(true));
        QJsonObject o = readObject();
        QCOMPARE(o.value("cur_language").toString(), QString("en-US"));
        QCOMPARE(o.value("sys_language").toString(), sys);
        QVERIFY(ConfigMgr::instance().SetLanguage("zh-CN", true));
        o = readObject();
        QCOMPARE(o.value("cur_language").toString(), QString("en-US"));
        QCOMPARE(o.value("sys_language").toString(), QString("zh-CN"));

        // A new process reads back what was set.
        ConfigMgr::instance().Init();
        QCOMPARE(ConfigMgr::instance().GetCurLanguage(), QString("en-US"));
        QCOMPARE(ConfigMgr::instance().GetPhotoPath(), QString("/tmp/photos"));
        QCOMPARE(ConfigMgr::instance().GetVideoPath(), QString("/tmp/videos"));
        QVERIFY(ConfigMgr::instance().GetVideoAutoPause());
    }

    void unwritableFileReportsFailureAndKeepsValue() {
        ConfigMgr::instance().Init();
        // A folder in the file's place cannot be replaced, whatever the rights of the user.
        QVERIFY(QFile::remove(settingsFile()));
        // mkpath() turns the file's own name into a folder. Init() had to run first, because the
        // removal above fails when there is no file.
        QVERIFY(QDir().mkpath(settingsFile()));
        QVERIFY(!ConfigMgr::instance().SetVideoAutoPause(true));
        // The new value stays in memory although saving it failed, so after a false result the
        // getter and the disk can disagree.
        QVERIFY(ConfigMgr::instance().GetVideoAutoPause());
        QVERIFY(QFileInfo(settingsFile()).isDir());
        QVERIFY(QDir(settingsFile()).removeRecursively());
    }

    void fileNames_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QString>("expectedName");  // without time and extension
        QTest::newRow("camera") << "cam1" << "RV5K31D-A1B2-";
        // A channel has its number put in as IPC3 between the device name tail and the time.
        QTest::newRow("recorder channel") << "ch3" << "RV5K31D-A1B2-IPC3-";
        // An id that is not in the list still gives a name: both device parts are empty and only
        // the separators remain.
        QTest::newRow("unknown device") << "nope" << "--";
        // The pair of dots becomes a single underscore and each slash becomes one, so
        // "/etc/passwd" turns into "_etc_passwd" and no folder step is left in the name.
        QTest::newRow("unsafe texts") << "evil" << "_-_etc_passwd-";
        // The invisible character goes, but the lone dot in "gpj.exe" stays: only the pair of dots
        // is replaced.
        QTest::newRow("right-to-left override") << "rlo" << "RV5K-A1B2gpj.exe-";
        QTest::newRow("other format characters") << "format" << QString::fromUtf8("Cam\u00e9-\u95e8\u53e3-");
        // Shows the order of the steps. The tail is dot, U+200B, dot; dropping the invisible
        // character first joins the dots into "..", which then becomes one underscore. Replacing
        // first would miss the pair and let ".." through.
        QTest::newRow("format among unsafe") << "mixed" << "__-_-";
    }
    void fileNames() {
        QFETCH(QString, iotId);
        QFETCH(QString, expectedName);
        Iot_DeviceInfo camera;
        camera.iotId = "cam1";
        camera.modelName = "RV5K31D";
        camera.deviceNameTail = "A1B2";
        Iot_DeviceInfo recorder;
        recorder.iotId = "nvr";
        // Copying the camera gives the channel the same model and name tail, so the two expected
        // names differ only by the IPC3 part.
        Iot_DeviceInfo channel = camera;
        channel.iotId = "ch3";
        channel.parentIotId = "nvr";
        channel.channelNumber = 3;
        // The channel is copied into the list here, so its fields must be complete by now. It is
        // reachable only through the recorder, not as a top-level device.
        recorder.children = {channel};
        Iot_DeviceInfo evil;
        evil.iotId = "evil";
        evil.modelName = "..";
        evil.deviceNameTail = "/etc/passwd";
        // Format characters (category Cf) are invisible: they are dropped, whatever plane they are in.
        Iot_DeviceInfo rlo;
        rlo.iotId = "rlo";
        rlo.modelName = QString::fromUtf8("RV\u202e5K");
        rlo.deviceNameTail = QString::fromUtf8("A1B2\u202egpj.exe");
        Iot_DeviceInfo format;
        format.iotId = "format";
        format.modelName = QString::fromUtf8("\u200bCam\u00ad\u00e9\ufeff");
        // U+E0041 lies outside the basic plane and takes two QChar units, so a filter that looked
        // at single units would not recognise it as a format character.
        format.deviceNameTail = QString::fromUtf8("\u2066\u95e8\u2069\u53e3") + QString::fromUcs4(U"\U000E0041");
        Iot_DeviceInfo mixed;
        mixed.iotId = "mixed";
        mixed.modelName = QString::fromUtf8("/\u202e:");
        mixed.deviceNameTail = QString::fromUtf8(".\u200b.");
        IotModel::instance().SetDeviceList({camera, recorder, evil, rlo, format, mixed});

        ConfigMgr::instance().Init();
        const QString photoFolder = DataFolder() + "/new/pictures";
        ConfigMgr::instance().SetPhotoPath(photoFolder);
        // Setting a path stores it without creating the folder; the folder appears once the names
        // are built.
        QVERIFY(!QDir(photoFolder).exists());
        const QString snapshot = ConfigMgr::instance().MakeSnapshotFileName(iotId);
        const QString record = ConfigMgr::instance().MakeRecordFileName(iotId);
        QVERIFY(QDir(photoFolder).exists());
        // Only the path is prepared. Creating the file is left to whoever uses the name.
        QVERIFY(!QFile::exists(snapshot));

        const QRegularExpression time("\\d{8}-\\d{6}");
        QCOMPARE(QFileInfo(snapshot).absolutePath(), photoFolder);
        QCOMPARE(QFileInfo(record).absolutePath(), ConfigMgr::instance().GetVideoPath());
        const QString name = QFileInfo(snapshot).fileName();
        QVERIFY2(name.startsWith(expectedName), qPrintable(name));
        QVERIFY(name.endsWith(".jpg"));
        // The text after the device part must hold eight digits, a dash and six digits. The
        // pattern is not anchored, so the extension may follow.
        QVERIFY(time.match(name.mid(expectedName.size())).hasMatch());
        QVERIFY(QFileInfo(record).fileName().startsWith(expectedName));
        QVERIFY(record.endsWith(".mp4"));
        // The device list belongs to the process, so it is emptied for the cases that follow.
        IotModel::instance().ClearDeviceList();
    }

    void sameSecondGivesSamePath() {
        ConfigMgr::instance().Init();
        QString a, b;
        // Retry across a second boundary rather than assume timing.
        for (int i = 0; i < 5; ++i) {
            a = ConfigMgr::instance().MakeSnapshotFileName("x");
            b = ConfigMgr::instance().MakeSnapshotFileName("x");
            if (a == b) break;
        }
        // Names are only as fine as one second and carry no counter, so a caller that takes two
        // pictures of one device within a second gets the same path twice.
        QCOMPARE(a, b);
    }
};

KVS_TEST_MAIN(TestConfigMgr)
#include "tst_configmgr.moc"
