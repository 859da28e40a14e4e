// Crash handler: a crashing child process leaves one owner-only report in the dump folder and still dies
// by its signal; a refused folder installs nothing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "QBreakpadHandler.h"
#include "TestSupport.h"

namespace {

// Both halves of the test meet in this variable: runChild sets it to the crash mode, and the
// constructor reads it. An unset or empty value means a normal test run.
const char kChildModeVar[] = "KVS_CRASH_CHILD";

// Child side: sets each argument as dump path in turn, then crashes the way the mode says. Kept out of
// line so that it shows up as a named frame of the report's stack.
[[noreturn]] __attribute__((noinline)) void runCrashChild(const QByteArray& mode) {
    // The child runs with the test's root folder as its working folder. A core file written there
    // would be counted by filesUnder and break the check for exactly one file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    // Argument 0 is the program path; what follows is the folder list that runChild passed to
    // start().
    const QStringList folders = QCoreApplication::arguments().mid(1);
    for (const QString& folder : folders) {
        // What gets printed is the handler's own answer after each call, not the folder asked for,
        // so a refused folder shows up as an unchanged path.
        QBreakpadHandler::instance()->setDumpPath(folder);
        std::printf("dumpPath:%s\n", qPrintable(QBreakpadHandler::instance()->dumpPath()));
    }
    // Standard output is a pipe in the child and therefore buffered. Death by a signal does not
    // flush it, so without this call the parent would read nothing.
    std::fflush(stdout);

    // "segv" matches none of these names and falls through to the null write below. If a raise()
    // returned, that write would end the child with SIGSEGV, and the exit code comparison would
    // fail for "term" and "fpe".
    if (mode == "abort") std::abort();
    if (mode == "term") raise(SIGTERM);
    if (mode == "fpe") raise(SIGFPE);
    // The volatile pointee keeps the store from being dropped, and the volatile pointer keeps the
    // compiler from reasoning that it is null.
    volatile int* volatile target = nullptr;
    *target = 1;
    // Reached only if the write did not kill the process. Exit code 0 then gives NormalExit, which
    // the tests reject because they expect CrashExit.
    std::_Exit(0);
}

// Lists hidden and system files and looks into subfolders, so a stray file anywhere below root is
// noticed. QDirIterator promises no order; sorting makes two listings comparable.
QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

}  // namespace

// One executable plays both parts: the parent runs the slots, and the copy it starts of itself
// crashes in the constructor before any slot runs.
class TestCrashDump : public QObject {
    Q_OBJECT

public:
    // runCrashChild reads QCoreApplication::arguments(), so the application object has to exist
    // before this class is constructed.
    TestCrashDump() {
        const QByteArray mode = qgetenv(kChildModeVar);
        if (!mode.isEmpty()) runCrashChild(mode);
    }

private:
    // The defaults describe a child that never started: pid stays 0, which the tests check before
    // anything else. After a crash, exitCode holds the signal number, as the comparisons with
    // SIGSEGV and the others rely on.
    struct ChildRun {
        QProcess::ExitStatus status = QProcess::NormalExit;
        int exitCode = -1;
        qint64 pid = 0;
        QString out;
        QString err;
    };

    // Runs this executable as a crashing child with its working folder in cwd and its own temp folder.
    ChildRun runChild(const QString& mode, const QStringList& folders, const QString& cwd) {
        ChildRun run;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildModeVar, mode);
        // A private temp folder lets refusedFolderInstallsNothing prove that no report was
        // diverted to the temp location.
        env.insert("TMPDIR", m_childTmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(cwd);
        child.start(QCoreApplication::applicationFilePath(), folders);
        if (!child.waitForStarted(10000)) return run;
        // The id has to be read while the child is known to the QProcess as running; processId()
        // gives 0 once it has finished.
        run.pid = child.processId();
        // The result is not needed: if the minute runs out, the status is still NormalExit and the
        // caller's CrashExit check fails.
        child.waitForFinished(60000);
        run.status = child.exitStatus();
        run.exitCode = child.exitCode();
        run.out = QString::fromLocal8Bit(child.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(child.readAllStandardError());
        return run;
    }

    // Shared by the runs of this test object and removed with it.
    QTemporaryDir m_childTmp;

private slots:
    // The threads spin on one flag so that their calls to instance() overlap as closely as
    // possible. Each writes its own element of the presized vector, so no lock is needed, and the
    // join comes before the reads.
    void instanceIsSharedAcrossThreads() {
        std::vector<QBreakpadHandler*> seen(8, nullptr);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run.
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                seen[i] = QBreakpadHandler::instance();
            });
        }
        go.store(true);
        for (std::thread& t : threads) t.join();
        for (QBreakpadHandler* handler : seen) {
            QVERIFY(handler != nullptr);
            QCOMPARE(handler, QBreakpadHandler::instance());
        }
    }

    // Folder names are relative to a fresh root. An empty faultAddress means that the reported
    // address is not compared, and the name "missing" marks a folder that the test leaves
    // uncreated.
    void crashWritesReport_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("signalName");
        QTest::addColumn<QString>("faultAddress");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("target");

        QTest::newRow("null write") << "segv" << int(SIGSEGV) << "SIGSEGV"
                                    << "0x0" << QStringList{"dumps"} << "dumps";
        QTest::newRow("abort") << "abort" << int(SIGABRT) << "SIGABRT" << QString() << QStringList{"dumps"}
                               << "dumps";
        QTest::newRow("terminate") << "term" << int(SIGTERM) << "SIGTERM" << QString() << QStringList{"dumps"}
                                   << "dumps";
        QTest::newRow("arithmetic") << "fpe" << int(SIGFPE) << "SIGFPE" << QString() << QStringList{"dumps"}
                                    << "dumps";
        // Both folders exist, so the second replaces the first. As a single file is allowed in the
        // whole tree, "first" must stay empty.
        QTest::newRow("switched folder") << "segv" << int(SIGSEGV) << "SIGSEGV"
                                         << "0x0" << QStringList{"first", "second"} << "second";
        QTest::newRow("missing folder keeps the earlier one")
            << "abort" << int(SIGABRT) << "SIGABRT" << QString() << QStringList{"first", "missing"}
            << "first";
    }

    void crashWritesReport() {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(QString, signalName);
        QFETCH(QString, faultAddress);
        QFETCH(QStringList, folders);
        QFETCH(QString, target);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QStringList paths;
        for (const QString& name : folders) {
            paths << root.filePath(name);
            if (name != "missing") QVERIFY(QDir().mkpath(paths.last()));
        }

        const ChildRun run = runChild(mode, paths, root.path());
        QVERIFY2(run.pid > 0, "child did not start");
        QCOMPARE(run.status, QProcess::CrashExit);
        QCOMPARE(run.exitCode, signal);
        // One line is printed per folder; the last one tells which path was in force at the crash.
        QVERIFY2(run.out.trimmed().endsWith("dumpPath:" + root.filePath(target)), qPrintable(run.out));
        if (folders.contains("missing")) {
            QVERIFY2(
                run.err.contains("Failed to set dump path which not exists: " + root.filePath("missing")),
                qPrintable(run.err));
        }

        // The whole root is searched, not just the target, so a second report in another folder or
        // in the working folder fails the test.
        const QStringList files = filesUnder(root.path());
        QCOMPARE(files.size(), 1);
        const QFileInfo report(files.first());
        QCOMPARE(report.absolutePath(), QFileInfo(root.filePath(target)).absoluteFilePath());
        // For a child with id 4711 the name has to look like crash-<digits>-4711.dmp; the first
        // number is only checked to be digits.
        QVERIFY2(QRegularExpression(QString("^crash-\\d+-%1\\.dmp$").arg(run.pid))
                     .match(report.fileName())
                     .hasMatch(),
                 qPrintable(report.fileName()));

        // The mask strips the file type bits from st_mode, leaving the permissions: 0600 is read
        // and write for the owner and nothing for group or others.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(report.filePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        QFile file(report.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());

        // A matching line starts like "*** SIGSEGV (@0x0) received by PID 4711 ". Capture 1 is the
        // address and capture 2 the process id; the multiline option lets ^ match at the start of
        // any line of the report.
        const QRegularExpression signalLine(
            QString("^\\*\\*\\* %1 \\(@(0x[0-9a-f]+)\\) received by PID (\\d+) ").arg(signalName),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = signalLine.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(2).toLongLong(), run.pid);
        if (!faultAddress.isEmpty()) QCOMPARE(match.captured(1), faultAddress);

        QVERIFY2(QRegularExpression("^PC: @ +0x[0-9a-f]+", QRegularExpression::MultilineOption)
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // Stack lines begin with spaces before the @, so the "PC: @" line checked above is not
        // counted as a frame.
        int frames = 0;
        QRegularExpressionMatchIterator it =
            QRegularExpression("^ +@ +0x[0-9a-f]+ ", QRegularExpression::MultilineOption).globalMatch(text);
        while (it.hasNext()) {
            it.next();
            ++frames;
        }
        QVERIFY2(frames >= 3, qPrintable(text));
        QVERIFY2(text.contains("runCrashChild"), qPrintable(text));
    }

    void refusedFolderInstallsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("empty path") << "";
        QTest::newRow("regular file") << "file";
    }

    void refusedFolderInstallsNothing() {
        QFETCH(QString, name);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QString path;
        // An empty name must stay an empty path, because filePath("") would give the root folder
        // itself, which exists.
        if (!name.isEmpty()) path = root.filePath(name);
        if (name == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // In the "file" row the tree already holds one file, so the result is compared with this
        // listing instead of with an empty one.
        const QStringList before = filesUnder(root.path());

        const ChildRun run = runChild("segv", {path}, root.path());
        QVERIFY2(run.pid > 0, "child did not start");
        QCOMPARE(run.status, QProcess::CrashExit);
        QCOMPARE(run.exitCode, int(SIGSEGV));
        QVERIFY2(run.err.contains("Failed to set dump path which not exists: " + path), qPrintable(run.err));
        // With no handler installed the signal takes its default course, so the report text must
        // not appear on standard error either.
        QVERIFY2(!run.err.contains("*** SIGSEGV"), qPrintable(run.err));
        QCOMPARE(run.out.trimmed(), QString("dumpPath:"));
        QCOMPARE(filesUnder(root.path()), before);
        QVERIFY(filesUnder(m_childTmp.path()).filter(".dmp").isEmpty());
    }
};

KVS_TEST_MAIN(TestCrashDump)
#include "tst_crashdump.moc"
