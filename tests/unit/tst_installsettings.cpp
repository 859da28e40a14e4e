// Installation settings: endpoints by region, chat pages and the handling of a missing or damaged file.
#include "Common/InstallSettings.h"
#include "TestSupport.h"

// Drives the process-wide InstallSettings object through files on disk and checks what its getters
// return afterwards. The object is one shared instance, so the tests that read values call Load
// first and judge only the state which that call leaves behind. Content made up by a test goes
// through write() into the temporary directory, while the full fixture is read from the source
// tree under KVS_SOURCE_DIR. The last test looks at the default path alone and loads nothing.
class TestInstallSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Uses one fixed file name and truncates what the previous call left there. The QFile closes
    // in its destructor on return, so the bytes are flushed before the caller loads the path. A
    // failed open gives a null QString.
    QString write(const QByteArray& text) {
        const QString path = m_dir.path() + "/install_settings.json";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
        f.write(text);
        return path;
    }

private slots:
    void readsEveryValue() {
        const QString path = QStringLiteral(KVS_SOURCE_DIR "/tests/fixtures/install_settings.json");
        InstallSettings& s = InstallSettings::instance();
        QVERIFY(s.Load(path));
        QCOMPARE(s.ApiBase("cn"), QString("https://cn.example"));
        QCOMPARE(s.ApiBase("eu"), QString("https://eu.example"));
        QCOMPARE(s.ApiBase("utest"), QString("https://u.example"));
        // A region without an address yields an empty string, not the address of some other
        // region.
        QCOMPARE(s.ApiBase("na"), QString());
        QCOMPARE(s.OssEndpoint("america"), QString("oss-us.example"));
        QCOMPARE(s.AppKey(), QString("0123abcd-0000-4000-8000-00000000abcd"));
        QCOMPARE(s.ReachabilityUrl(), QString("https://probe.example/204"));
        QCOMPARE(s.ChatPageType1(),
                 QString("https://chat1.example/client?k=0123456789abcdef0123456789abcdef&wp=1&robotShuntSwitch=1"
                         "&robotId=7&gid=8&language=zh-cn&templateId=9&qtype=10&u="));
        QCOMPARE(s.ChatPageType2(), QString("https://chat2.example/native-with-user.html?platform=others"
                                            "&accessId=11111111-2222-3333-4444-555555555555"));
        QCOMPARE(s.DeviceCloudUrl(), QString("https://iot.example:9443"));
        QCOMPARE(s.MqttHost(), QString("127.0.0.1"));
        QCOMPARE(s.MqttPort(), 18830);
        QCOMPARE(s.CaFile(), QString("/etc/kvs/ca.pem"));
        // The local cloud's product keys, each list with the keys of its own kind alone.
        QCOMPARE(s.RecorderProductKeys().size(), 20);
        QVERIFY(s.RecorderProductKeys().contains("pk-recorder"));
        QVERIFY(s.RecorderProductKeys().contains("pk-recorder-20"));
        QCOMPARE(s.MultiChannelProductKeys().size(), 14);
        QVERIFY(s.MultiChannelProductKeys().contains("pk-dual-lens-14"));
        // Compared as a whole set, so a single extra key of another kind fails here.
        QCOMPARE(s.McsProductKeys(), (QSet<QString>{"pk-mcs", "pk-mcs-02"}));
    }

    // Empty content stands for no file at all: the test then uses a path that it never writes. The
    // other rows are JSON cut off in the middle and valid JSON whose top level is not an object.
    void missingOrDamagedLeavesNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"api_base\":");
        QTest::newRow("array") << QByteArray("[]");
    }
    void missingOrDamagedLeavesNothing() {
        QFETCH(QByteArray, content);
        InstallSettings& s = InstallSettings::instance();
        // Good values are loaded first, so the empty results below show that the failed Load
        // cleared them, not that they were never set.
        QVERIFY(s.Load(QStringLiteral(KVS_SOURCE_DIR "/tests/fixtures/install_settings.json")));
        QVERIFY(!s.ApiBase("cn").isEmpty());
        const QString path = content.isEmpty() ? m_dir.path() + "/none.json" : write(content);
        QVERIFY(!s.Load(path));
        QCOMPARE(s.ApiBase("cn"), QString());
        QCOMPARE(s.AppKey(), QString());
        QVERIFY(s.RecorderProductKeys().isEmpty());
        QVERIFY(s.McsProductKeys().isEmpty());
    }

    // The value column goes into the file and taken is what OssConnectTo() must give back. Load
    // succeeds for each row, so a malformed entry is dropped alone and does not reject the file.
    void ossConnectTo_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("taken");
        QTest::newRow("loopback") << "127.0.0.1:8443" << "127.0.0.1:8443";
        QTest::newRow("host name") << "store.internal:443" << "store.internal:443";
        QTest::newRow("absent") << "" << "";
        QTest::newRow("no port") << "127.0.0.1" << "";
        QTest::newRow("a whole address") << "https://127.0.0.1:8443/" << "";
        QTest::newRow("curl list syntax") << "a:1,b:2" << "";
    }
    void ossConnectTo() {
        QFETCH(QString, value);
        QFETCH(QString, taken);
        QJsonObject o{{"app_key", "0123abcd-0000-4000-8000-00000000abcd"}};
        // The "absent" row leaves the key out altogether, so it does not test an empty string in
        // the file.
        if (!value.isEmpty()) o.insert("oss_connect_to", value);
        InstallSettings& s = InstallSettings::instance();
        QVERIFY(s.Load(write(QJsonDocument(o).toJson())));
        QCOMPARE(s.OssConnectTo(), taken);
    }

    void defaultPathFollowsEnvironment() {
        qputenv("KVS_INSTALL_SETTINGS", "/somewhere/settings.json");
        QCOMPARE(InstallSettings::DefaultFilePath(), QString("/somewhere/settings.json"));
        qunsetenv("KVS_INSTALL_SETTINGS");
        QCOMPARE(InstallSettings::DefaultFilePath(), QCoreApplication::applicationDirPath() + "/install_settings.json");
    }
};

KVS_TEST_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
