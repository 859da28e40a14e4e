#pragma once

#include <QSharedMemory>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace Startup {

constexpr int kRestartExitCode = 9528;
constexpr int kDesktopWidthLimit = 1920;
constexpr int kDesktopHeightLimit = 1080;
inline const QString kInstanceKey = QStringLiteral("Pellox_Studio");
inline const char* const kLogProgramName = "Pellox_Studio";
inline const char* const kAppFontFamily = "Microsoft YaHei";

// Worker threads of Mesa's software rasteriser. It starts one per core by default; with dozens of small
// GL views composed per window pass the hand-offs between them cost more than the drawing itself.
constexpr int kSoftwareRasteriserThreads = 4;
inline const char* const kSoftwareRasteriserThreadsVariable = "LP_NUM_THREADS";

// The single-instance key of one user: another user's running client does not hold this one's lock.
QString InstanceKey(uint userId);
QString InstanceKey();  // of the user running this process

// High-DPI scaling is wanted only for desktops larger than 1920x1080 in either direction.
bool NeedsHighDpiScaling(const QSize& desktop);

// Step 1 of the start: reads the desktop size and sets the high-DPI attributes before the application
// object exists.
void ApplyDesktopScaling(const QSize& desktop);

// Before the application object exists: sets the software rasteriser's thread count unless the user set
// it. Hardware drivers ignore the variable.
void ApplySoftwareRasteriserThreads();

// First of all: blocks of kLargeBlockBytes and more get mappings of their own, which go back to the
// system when they are freed. Frames and plane buffers of a session are allocated on the media threads,
// each with a heap of its own that would otherwise keep them after the session ends. An explicit
// MALLOC_MMAP_THRESHOLD_ in the environment wins.
constexpr int kLargeBlockBytes = 512 * 1024;
void ReturnLargeBlocksToSystem();

// The English interface is chosen exactly when the stored language is "en-US".
bool IsEnglish(const QString& languageCode);

// Application font; the CJK font of the system stands in for the Windows family.
void InstallApplicationFont();

// Removes the temporary files that interrupted saves of the per-user files left behind.
void RemoveInterruptedSaves();

// Dump and log folders under the data folder, owner-only; the crash handler gets the dump folder.
void PrepareCrashDumps(const QString& dumpFolder);
void SetupLogging(const QString& logFolder);

}  // namespace Startup

// Holds the single-instance lock (a 1-byte shared segment) for the life of the object.
class SingleInstanceGuard {
public:
    // Takes the lock or ends the process with exit code 1, without a message.
    explicit SingleInstanceGuard(const QString& key);
    ~SingleInstanceGuard();

    // Whether the lock for key could be taken now; the probe releases it again at once.
    static bool IsFree(const QString& key);

    bool isHeld() const { return m_memory != nullptr; }
    void release();

private:
    static std::unique_ptr<QSharedMemory> tryLock(const QString& key);
    std::unique_ptr<QSharedMemory> m_memory;
};

namespace Startup {

using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

// After the event loop: for the restart code, releases the lock and starts the program again with no
// arguments. Returns whether a restart was started; a failed start is logged at ERROR.
bool HandleExitCode(int exitCode, SingleInstanceGuard& guard, const QString& program,
                    const Launcher& launch);

bool LaunchDetached(const QString& program, const QStringList& arguments);

}  // namespace Startup
