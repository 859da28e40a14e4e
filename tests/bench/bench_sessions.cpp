// Memory over sessions: the whole program against the local cloud, signed in and out ten times with
// live panes playing. Prints the resident memory after each sign-out (and while the panes play), so that
// what one session leaves behind shows as growth from cycle to cycle.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" tests/bench/bench_sessions [cycles]
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThreadPool>
#include <cstdio>

#include "BL/BL_LivePlayControl.h"
#include "BL/utils/httpsrequest.h"
#include "CloudSim.h"
#include "ProcStatus.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/RenderViewMgr.h"
#include "TestSupport.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UiProbe.h"
#include "WindowManage/WindowManage.h"
#include "main/Startup.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QStringList kDevices{"iot-cam-0001", "iot-cam-0002", "iot-nvr-0001-ch1", "iot-nvr-0001-ch2"};
constexpr int kWaitMs = 30000;

int Fail(const char* what) {
    std::fprintf(stderr, "bench_sessions: %s\n", what);
    return 1;
}

// Runs the event loop for ms.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

bool AllPlay(WindowManage& root) {
    for (int i = 0; i < kDevices.size(); ++i) {
        if (root.liveControl()->PlayState(i) != 2) return false;
        if (RenderViewMgr::instance().GetLiveView(i)->drawCount() < 3) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program starts (BENCH_AS_BEFORE=1 leaves it out, for the figures without it).
    if (!qEnvironmentVariableIsSet("BENCH_AS_BEFORE")) Startup::ReturnLargeBlocksToSystem();
    TestSupport::isolateEnvironment();
    httpsGlobalInit();
    FLAGS_minloglevel = 2;
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;

    CloudSimProcess sim;
    if (!sim.start()) return Fail(qPrintable(sim.error()));
    qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
    QDir(DataFolder()).removeRecursively();
    ConfigMgr::instance().Init();
    ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false);

    WindowManage::Options options;
    options.probeTimeoutMs = 1500;
    options.probePauseMs = 300;
    WindowManage root(true, options);
    UI_MainLogin* login = root.loginWindow();
    UI_MainDlg* main = root.mainDialog();
    UI_SplitDisplay* split = main->liveStack()->splitDisplay();

    std::printf("cycle  rss_playing_kB  rss_signed_out_kB  growth_from_cycle_2_kB\n");
    long second = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        UiProbe::SignIn(login, kAccount, kPassword);
        if (!QTest::qWaitFor([&] { return main->isVisible(); }, kWaitMs)) return Fail("no sign-in");
        if (!QTest::qWaitFor([&] { return UiProbe::AllTreeRows(main, kDevices); }, kWaitMs))
            return Fail("no device tree");
        main->resize(1600, 900);
        if (cycle == 1) {
            // The first session places the devices; later sessions of the account restore them.
            for (const QString& id : kDevices) {
                UI_DeviceTreeLabel* row = UiProbe::TreeRow(main, id);
                QCursor::setPos(split->mapToGlobal(QPoint(split->width() / 2, split->height() / 2)));
                QTest::mousePress(row, Qt::LeftButton);
                QTest::mouseRelease(row, Qt::LeftButton);
            }
        }
        if (!QTest::qWaitFor([&] { return AllPlay(root); }, kWaitMs)) return Fail("the panes do not play");
        Settle(1500);
        const long playing = ProcStatus::Kb("VmRSS");

        emit main->personalCenter()->sig_Logout();
        if (!QTest::qWaitFor([&] { return login->isVisible(); }, kWaitMs)) return Fail("no sign-out");
        Settle(1500);
        const long signedOut = ProcStatus::Kb("VmRSS");
        if (cycle == 2) second = signedOut;
        std::printf("%5d  %14ld  %17ld  %22ld\n", cycle, playing, signedOut, cycle >= 2 ? signedOut - second : 0L);
        std::fflush(stdout);
    }
    std::printf("peak_kB %ld\n", ProcStatus::Kb("VmHWM"));
    return 0;
}
