/*
 * Prepares the process, takes the single-instance lock, sets up folders, logging and settings,
 * then runs WindowManage under the event loop. The loop's result decides only whether a new
 * process is started; the exit code is 0 either way.
 */
#include <QApplication>
#include <QTextCodec>

#include "BL/utils/httpsrequest.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "Platform/Desktop.h"
#include "Platform/FileAccess.h"
#include "WindowManage/WindowManage.h"
#include "main/Startup.h"

int main(int argc, char* argv[]) {
    Startup::ReturnLargeBlocksToSystem();
    Startup::ApplyDesktopScaling(Platform::DesktopPixelSize());
    Startup::ApplySoftwareRasteriserThreads();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QApplication app(argc, argv);
    httpsGlobalInit();
    Startup::InstallApplicationFont();

    // Comes before the folders, logs and settings, so a second client ends without touching them.
    SingleInstanceGuard guard(Startup::InstanceKey());

    const QString dataFolder = DataFolder();
    Platform::MakeOwnerOnlyFolder(dataFolder);
    Startup::PrepareCrashDumps(dataFolder + QStringLiteral("/dumps"));
    Startup::SetupLogging(dataFolder + QStringLiteral("/log"));

    InstallSettings::instance().Load(InstallSettings::DefaultFilePath());
    ConfigMgr::instance().Init();
    Startup::RemoveInterruptedSaves();

    int result = 0;
    {
        // The block's end destroys this object before HandleExitCode can start the next process.
        WindowManage windowManage(Startup::IsEnglish(ConfigMgr::instance().GetCurLanguage()));
        result = app.exec();
    }
    Startup::HandleExitCode(result, guard, QCoreApplication::applicationFilePath(), &Startup::LaunchDetached);
    return 0;
}
