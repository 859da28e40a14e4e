/*
 * Supplies the steps that main runs at program start and after the event loop. The first ones
 * change process-wide settings that must be in place before the application object exists; the
 * later ones set up the font, folders, crash dumps and logging. SingleInstanceGuard owns a shared
 * memory segment whose existence is the lock, and HandleExitCode gives it up before it launches
 * the next process.
 */
#include "main/Startup.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <unistd.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QProcess>

#include "Common/ConfigMgr.h"
#include "Common/EncrptyUserConfig.h"
#include "Common/JsonFile.h"
#include "Common/Log.h"
#include "Common/RememberPlayConfig.h"
#include "Platform/DataProtection.h"
#include "Platform/FileAccess.h"
#include "QBreakpadHandler.h"

namespace Startup {

// Both limits are exclusive: 1920x1080 gives false, 1920x1200 gives true through its height alone.
bool NeedsHighDpiScaling(const QSize& desktop) {
    return desktop.width() > kDesktopWidthLimit || desktop.height() > kDesktopHeightLimit;
}

void ApplyDesktopScaling(const QSize& desktop) {
    qDebug() << "width:" << desktop.width() << " height:" << desktop.height();
    if (NeedsHighDpiScaling(desktop)) {
        qDebug() << "Setup success!";
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        // PassThrough keeps a fractional factor such as 1.5, which plain rounding would turn into
        // 2.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
}

void ApplySoftwareRasteriserThreads() {
    if (qEnvironmentVariableIsSet(kSoftwareRasteriserThreadsVariable)) return;
    qputenv(kSoftwareRasteriserThreadsVariable, QByteArray::number(kSoftwareRasteriserThreads));
}

void ReturnLargeBlocksToSystem() {
#ifdef __GLIBC__
    // Setting the threshold also stops glibc from raising it by itself after a large mapped block
    // is freed, which would put later blocks of that size back on the heaps.
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

bool IsEnglish(const QString& languageCode) { return languageCode == QLatin1String("en-US"); }

void InstallApplicationFont() {
    QFont::insertSubstitutions(QString::fromLatin1(kAppFontFamily),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("Noto Sans")});
    QFont font(QString::fromLatin1(kAppFontFamily));
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
}

void RemoveInterruptedSaves() {
    const QStringList files{EncrptyUserConfig::instance().FilePath(), RememberPlayConfig::instance().FilePath(),
                            ConfigMgr::instance().SettingsFilePath(), Platform::DataProtection::DefaultKeyFile()};
    for (const QString& file : files) {
        const int removed = JsonFile::RemoveInterruptedSaves(file);
        if (removed > 0) LOG(WARNING) << "Removed " << removed << " files of an interrupted save of " << file;
    }
}

void PrepareCrashDumps(const QString& dumpFolder) {
    Platform::MakeOwnerOnlyFolder(dumpFolder);
    QBreakpadHandler::instance()->setDumpPath(dumpFolder);
}

void SetupLogging(const QString& logFolder) {
    Platform::MakeOwnerOnlyFolder(logFolder);
    FLAGS_log_dir = logFolder.toUtf8().toStdString();
    google::SetLogFilenameExtension(".log");
    google::InitGoogleLogging(kLogProgramName);
    // Level 1 is WARNING; INFO messages are dropped from here on.
    FLAGS_minloglevel = 1;
    FLAGS_alsologtostderr = true;
    // With no buffering above INFO and no flush delay, the last warnings before a crash reach the
    // file.
    FLAGS_logbuflevel = 0;
    FLAGS_logbufsecs = 0;
    LOG(INFO) << "Logging started";
    LOG(WARNING) << "This is a warning message.";
    LOG(ERROR) << "This is an error message.";
    LOG(INFO) << "log dir: " << logFolder;
    LOG(INFO) << "==================== start ====================";
    LOG(INFO) << "===============================================";
}

QString InstanceKey(uint userId) { return kInstanceKey + QLatin1Char('-') + QString::number(userId); }

QString InstanceKey() { return InstanceKey(static_cast<uint>(getuid())); }

// An exit code other than 9528 returns false with the lock still held. A failed launch also
// returns false, but the lock stays released.
bool HandleExitCode(int exitCode, SingleInstanceGuard& guard, const QString& program,
                    const Launcher& launch) {
    if (exitCode != kRestartExitCode) return false;
    // The new process must find the lock free, so it is released before the start.
    guard.release();
    if (!launch(program, QStringList())) {
        LOG(ERROR) << "restart failed: cannot start " << program;
        return false;
    }
    return true;
}

bool LaunchDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace Startup

// create() fails while a segment with this key exists. If another client is alive, the detach
// below is not the last one, so the segment survives and the result is null.
std::unique_ptr<QSharedMemory> SingleInstanceGuard::tryLock(const QString& key) {
    auto memory = std::make_unique<QSharedMemory>(key);
    // Attaching and detaching again clears a segment left behind by a process that crashed.
    if (memory->attach(QSharedMemory::ReadOnly)) memory->detach();
    if (!memory->create(1, QSharedMemory::ReadWrite)) return nullptr;
    return memory;
}

SingleInstanceGuard::SingleInstanceGuard(const QString& key) : m_memory(tryLock(key)) {
    if (!m_memory) exit(1);
}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

// The temporary pointer dies with this expression and frees the lock, so the answer may be
// outdated when the caller uses it.
bool SingleInstanceGuard::IsFree(const QString& key) { return tryLock(key) != nullptr; }

// Destroying the object detaches the segment. A second call does nothing, so the destructor may
// follow an earlier release.
void SingleInstanceGuard::release() { m_memory.reset(); }
