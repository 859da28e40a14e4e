// Process start: high-DPI threshold, language choice, restart hand-over and the real program's start
// (single instance, folders, log lines).
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QProcess>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/RememberPlayConfig.h"
#include "Platform/DataProtection.h"
#include "Common/Log.h"
#include "ReachableStub.h"
#include "ProcStatus.h"
#include "TestSupport.h"
#include "Common/InstallSettings.h"
#include <QJsonDocument>
#include <QJsonObject>
#include "Common/Translate.h"
#include "WindowManage/WindowManage.h"
#include "main/Startup.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// Runs the start-up helpers in this process against stub launchers, locks and environment
// variables, then starts the built program as a child process and judges it from outside by its
// exit code, folders and log text. Qt Test calls the private slots in order, and a slot ending in
// _data supplies the rows its namesake fetches. The slots share process-wide state, such as the
// environment, the log level and the singletons, so those that change the environment or the level
// put the old value back. The child's files stay apart from this process's, because its home,
// data, cache and temporary folders lie in one temporary folder.
class TestStartup : public QObject {
    Q_OBJECT

    QString program() const { return QStringLiteral(KVS_BINARY_DIR "/bin/KVS"); }

    // Starts from this process's environment and redirects what would touch the user's own files
    // or screen. The rasteriser variable is taken out because an inherited value would count as
    // the user's own setting and win over the program's count.
    QProcessEnvironment childEnvironment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("TMPDIR", home + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KVS_INSTALL_SETTINGS", home + "/install_settings.json");
        env.remove("DISPLAY");
        env.remove(Startup::kSoftwareRasteriserThreadsVariable);
        return env;
    }

    // Looks at the folder itself, not its subfolders, and returns the path of the first match. A
    // missing folder or an unreadable file counts as no match, so a caller can poll this while the
    // program is still creating its logs.
    static QString findLogContaining(const QString& folder, const QByteArray& text) {
        QDirIterator it(folder, {"*.log"}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return f.fileName();
        }
        return QString();
    }

    // Keeps the nine permission bits and drops the file type, so a folder with st_mode 040700
    // gives 0700. A failed stat gives -1, which no real mode equals, so a missing folder fails the
    // comparison.
    static int mode(const QString& path) {
        struct stat st {};
        return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    // A member rather than a local of initTestCase, so that it still answers when a later slot
    // builds the composition root.
    ReachableStub m_reachable;

private slots:
    void initTestCase() {
        // The composition root probes the network; a reachable stub keeps the network dialog away.
        QVERIFY(m_reachable.listen(QHostAddress::LocalHost));
        const QJsonObject settings{{"reachability_url", m_reachable.url()}};
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson()));
    }
    // Either side one pixel beyond 1920x1080 is enough to turn scaling on, while exactly 1920x1080
    // stays unscaled. An empty size, as with no display, counts as small.
    void highDpiThreshold_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
        QTest::newRow("1921x1080") << QSize(1921, 1080) << true;
        QTest::newRow("1920x1081") << QSize(1920, 1081) << true;
        QTest::newRow("1366x768") << QSize(1366, 768) << false;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << true;
        QTest::newRow("no display") << QSize(0, 0) << false;
    }
    void highDpiThreshold() {
        QFETCH(QSize, desktop);
        QFETCH(bool, scaled);
        QCOMPARE(Startup::NeedsHighDpiScaling(desktop), scaled);
    }

    // The match is exact, case included: "en-us" and "en" both fall to the other language, as do
    // an empty and a null string.
    void languageChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("english");
        QTest::newRow("en-US") << "en-US" << true;
        QTest::newRow("zh-CN") << "zh-CN" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("lower case") << "en-us" << false;
        QTest::newRow("en") << "en" << false;
    }
    void languageChoice() {
        QFETCH(QString, stored);
        QFETCH(bool, english);
        QCOMPARE(Startup::IsEnglish(stored), english);
    }

    // What an interrupted save left beside the per-user files goes at start; nothing else does.
    void interruptedSavesAreRemoved() {
        ConfigMgr::instance().Init();
        const QString signIn = EncrptyUserConfig::instance().FilePath();
        const QString layout = RememberPlayConfig::instance().FilePath();
        const QString settings = ConfigMgr::instance().SettingsFilePath();
        const QString key = Platform::DataProtection::DefaultKeyFile();
        // A leftover is the file's full name plus a dot and six letters or digits, the form
        // QSaveFile gives its temporary files; the key file's leftover ends in .tmp instead.
        const QStringList gone{signIn + ".a1B2c3", layout + ".Zz9Yy8", settings + ".q1w2e3", key + ".tmp"};
        // Near misses: the file itself, suffixes of three and seven characters, and a
        // six-character suffix on a name that is none of the user files.
        const QStringList kept{signIn, signIn + ".bak", signIn + ".abc", layout + ".a1B2c3d",
                               QFileInfo(signIn).absolutePath() + "/notes.a1B2c3"};
        for (const QString& path : gone + kept) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
            f.write("x");
        }
        Startup::RemoveInterruptedSaves();
        for (const QString& path : gone) QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString& path : kept) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // Takes away the one-byte file, so a later test does not find "x" where a user file
            // belongs.
            QFile::remove(path);
        }
    }

    // A line below the minimum level costs nothing: its arguments are never built.
    void droppedLogLinesBuildNoArguments() {
        int built = 0;
        const auto argument = [&built] {
            ++built;
            return QStringLiteral("value");
        };
        const int before = FLAGS_minloglevel;
        FLAGS_minloglevel = google::GLOG_WARNING;
        LOG(INFO) << "dropped " << argument();
        QCOMPARE(built, 0);
        LOG(WARNING) << "kept " << argument();
        QCOMPARE(built, 1);
        // The same kind of line that was dropped above now builds its argument, which shows that
        // the level decides. The count goes 0, 1, 2 over the three lines.
        FLAGS_minloglevel = google::GLOG_INFO;
        LOG(INFO) << "kept " << argument();
        // Put back before the last comparison, because a failing QCOMPARE returns from the
        // function at once.
        FLAGS_minloglevel = before;
        QCOMPARE(built, 2);
    }

    // One lock per user: another user's running client leaves this user's lock free.
    void instanceLockPerUser() {
        QVERIFY(Startup::InstanceKey(1000) != Startup::InstanceKey(1001));
        QCOMPARE(Startup::InstanceKey(), Startup::InstanceKey(static_cast<uint>(getuid())));
        QVERIFY(Startup::InstanceKey().startsWith(Startup::kInstanceKey));
        // The id exceeds a signed 32-bit integer but fits an unsigned one, so the key must be
        // built from the full unsigned range. The neighbouring id below must still be free while
        // this one is held.
        SingleInstanceGuard other(Startup::InstanceKey(4000000001u));
        QVERIFY(other.isHeld());
        QVERIFY(!SingleInstanceGuard::IsFree(Startup::InstanceKey(4000000001u)));
        QVERIFY(SingleInstanceGuard::IsFree(Startup::InstanceKey(4000000002u)));
    }

    void restartHandOver_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("9528") << 9528 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << false;
        QTest::newRow("9527") << 9527 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void restartHandOver() {
        QFETCH(int, exitCode);
        QFETCH(bool, restarts);
        const QString key = QStringLiteral("kvs-test-restart");
        SingleInstanceGuard guard(key);
        QVERIFY(guard.isHeld());
        QVERIFY(!SingleInstanceGuard::IsFree(key));

        int launches = 0;
        bool lockFreeAtLaunch = false;
        // Filled beforehand, so that an empty list afterwards proves the launcher was handed no
        // arguments.
        QStringList launchedArgs{"sentinel"};
        QString launchedProgram;
        const bool started = Startup::HandleExitCode(
            exitCode, guard, "/opt/kvs/KVS", [&](const QString& p, const QStringList& args) {
                ++launches;
                launchedProgram = p;
                launchedArgs = args;
                // Asked at the moment of launch: the old process must have let go of the lock by
                // then, or the new one would find it held and quit as a second instance.
                lockFreeAtLaunch = SingleInstanceGuard::IsFree(key);
                return true;
            });
        QCOMPARE(started, restarts);
        QCOMPARE(launches, restarts ? 1 : 0);
        if (restarts) {
            QCOMPARE(launchedProgram, QString("/opt/kvs/KVS"));
            QVERIFY(launchedArgs.isEmpty());
            QVERIFY(lockFreeAtLaunch);
        } else {
            // Any other exit code in the rows leaves the lock with its guard, which frees it at
            // the end of the row so the next row can take the same key.
            QVERIFY(guard.isHeld());
            QVERIFY(!SingleInstanceGuard::IsFree(key));
        }
    }

    void failedRestartIsReported() {
        SingleInstanceGuard guard(QStringLiteral("kvs-test-restart-fail"));
        // Uses the real launcher on a path that does not exist, so the failure has to travel back
        // through HandleExitCode.
        const bool started = Startup::HandleExitCode(9528, guard, "/nonexistent/KVS", &Startup::LaunchDetached);
        QVERIFY(!started);
    }

    // The user's own setting wins; otherwise the program's count, a positive number.
    void softwareRasteriserThreads_data() {
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<QByteArray>("userValue");
        QTest::newRow("unset") << false << QByteArray();
        QTest::newRow("user count") << true << QByteArray("12");
        QTest::newRow("user empty") << true << QByteArray("");
    }
    void softwareRasteriserThreads() {
        QFETCH(bool, userSet);
        QFETCH(QByteArray, userValue);
        const char* name = Startup::kSoftwareRasteriserThreadsVariable;
        const QByteArray saved = qgetenv(name);
        // Kept beside the value because qgetenv returns an empty array both for an unset variable
        // and for one set to nothing.
        const bool wasSet = qEnvironmentVariableIsSet(name);
        if (userSet) qputenv(name, userValue);
        else qunsetenv(name);
        Startup::ApplySoftwareRasteriserThreads();
        const QByteArray now = qgetenv(name);
        // The environment is restored before the checks, so a failing row does not pass its value
        // on to later tests.
        if (wasSet) qputenv(name, saved);
        else qunsetenv(name);
        if (userSet) {
            QCOMPARE(now, userValue);
        } else {
            bool ok = false;
            QVERIFY(now.toInt(&ok) > 0);
            QVERIFY(ok);
        }
    }
    // A media thread's frames go back to the system when they are freed, even with a block of the thread
    // still in use above them (which keeps its heap from shrinking).
    void largeBlocksGoBackToTheSystem() {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        QSKIP("the setting is the C library's allocator's; this build has another one");
#endif
        // Must come before the thread allocates, since it changes how the allocator treats the
        // blocks that follow.
        Startup::ReturnLargeBlocksToSystem();
        long before = 0;
        long whileHeld = 0;
        std::thread media([&] {
            constexpr size_t kFrame = 1920 * 1080 * 3 / 2;
            char* volatile first = static_cast<char*>(std::malloc(kFrame));  // as a first frame of the process
            first[0] = 1;
            // With glibc's default settings, freeing a mapped block raises the size from which
            // blocks are mapped, so later frames would come from the heap. This free provokes that
            // case before the baseline is read.
            free(first);
            before = ProcStatus::Kb("VmRSS");
            std::vector<char*> frames;
            for (int i = 0; i < 3; ++i) {
                frames.push_back(static_cast<char*>(std::malloc(kFrame)));
                // Writing every byte makes the pages resident; untouched memory would not show in
                // VmRSS.
                std::memset(frames.back(), i + 1, kFrame);
            }
            // Carved from the top of the thread's heap, above the frames.
            char* held = static_cast<char*>(std::malloc(256 * 1024));
            std::memset(held, 1, 256 * 1024);
            for (char* f : frames) free(f);
            // Read while the upper block is still held, since freeing it first would let the heap
            // shrink and hide frames that were kept.
            whileHeld = ProcStatus::Kb("VmRSS");
            free(held);
        });
        media.join();
        qInfo() << "resident kB before the frames" << before << "after they were freed" << whileHeld;
        // A frame is 3110400 bytes, about 3037 kB, so even one of the three staying resident
        // exceeds the 2048 kB limit, while the 256 kB block fits under it.
        QVERIFY2(whileHeld - before < 2048, "freed frames stayed resident");
    }

    // The tag is two digits each of year, month and day, then 01: 15 June 2024 gives 240615 and so
    // (24061501).
    void buildTag() {
        QCOMPARE(MakeBuildTag(QDate(2024, 6, 15)), QString("(24061501)"));
        QCOMPARE(MakeBuildTag(QDate(2025, 3, 1)), QString("(25030101)"));
        QCOMPARE(BUILD_TAG, MakeBuildTag(QDate::currentDate()));
    }

    void compositionRootInstallsTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Chinese") << false;
    }
    void compositionRootInstallsTheLanguage() {
        QFETCH(bool, english);
        {
            WindowManage root(english);
            QCOMPARE(Tr("Title%1").arg(QString()), QString("Pellox Studio"));
            QVERIFY(root.mainWindow()->isVisible());
            // Closing the window ends the event loop with 0.
            QTimer::singleShot(0, root.mainWindow(), &QWidget::close);
            // Ends a loop that the close did not end, with a code that cannot be mistaken for the
            // expected 0.
            QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(77); });
            QCOMPARE(QApplication::exec(), 0);
        }
        // The translator leaves with the composition root.
        QCOMPARE(QCoreApplication::translate("QObject", "Title%1"), QString("Title%1"));
    }

    // The real program: one instance, its folders and its two start lines.
    void programStartsOnceAndWritesItsFolders() {
        if (!QFile::exists(program())) QSKIP("program not built");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Made before the start because the child's TMPDIR points here.
        QDir().mkpath(home.path() + "/tmp");
        const QString data = home.path() + "/.local/share/KVS";

        QProcess first;
        first.setProcessEnvironment(childEnvironment(home.path()));
        first.start(program(), {"--some", "arguments"});
        QVERIFY(first.waitForStarted(10000));
        QString warningLog;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(warningLog = findLogContaining(data + "/log", "This is a warning message.")).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + "/setup/settingData.json"), 20000);
        QVERIFY(!findLogContaining(data + "/log", "This is an error message.").isEmpty());
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(QDir(data + "/dumps").exists());
        QCOMPARE(mode(data), 0700);
        QCOMPARE(mode(data + "/log"), 0700);
        QCOMPARE(mode(data + "/dumps"), 0700);
        // Counted while the first instance runs; the same count after the second has quit shows
        // that the second opened no log file of its own.
        const int logsBefore = QDir(data + "/log").entryList(QDir::Files).size();

        QProcess second;
        second.setProcessEnvironment(childEnvironment(home.path()));
        second.start(program(), QStringList());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1 is the refusal to run twice, as distinct from a crash or an
        // ordinary close with 0.
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QDir(data + "/log").entryList(QDir::Files).size(), logsBefore);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        // A killed instance leaves its segment behind; the next start's probe clears it. Clearing it
        // here keeps it from outliving this folder, whose key file inode a later test may get again.
        const QByteArray tmp = qgetenv("TMPDIR");
        // The probe has to look in the folder the child used for its lock, and must do so before
        // the temporary home is deleted at the end of this slot.
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
        QVERIFY(SingleInstanceGuard::IsFree(Startup::InstanceKey()));
        qputenv("TMPDIR", tmp);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file, not
// in a header.
KVS_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
