// 64 live panes of SD 640x360 at 15 fps in a 1920x1080 window, measured twice in one run: first the bare
// renderer (the 64 render views alone in a grid), then the whole live page (split display in its 64-pane
// layout, panes with their overlays, live bar, PTZ panel), with the page's start requests going to the live
// control as the main window routes them. For both: frames drawn per produced frame and GUI-thread CPU per
// drawn frame; then what the page adds. Goal: the page adds at most 20% to the bare renderer's cost.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//       tests/bench/bench_live_page [seconds per phase]
//
// The render path is the program's choice (KVS_RENDER=gl|raster|auto). With --compare [rounds] [seconds per
// phase] [--busy] both phases run on both render paths in interleaved rounds, the players' frame clocks out
// of phase, and print the drawn share beside process CPU, window passes per second and resident memory;
// --busy runs one spinning process per core beside it.
#include <time.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BL/BL_LivePlayControl.h"
#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "LiveBench.h"
#include "lvmedia_sim.h"

using namespace LiveBench;

namespace {

constexpr int kPanes = 64;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Figures {
    double seconds = 0;
    double passMs = 0;
    int passes = 0;
    int64_t produced = 0;
    quint64 drawn = 0;
    double guiMs = 0;
    double processMs = 0;
    long residentKb = 0;
    double drawnPerProduced() const { return produced ? double(drawn) / produced : 0; }
    double guiPerDrawn() const { return drawn ? guiMs / drawn : 0; }
    Round round() const {
        Round r;
        r.drawnShare = drawnPerProduced();
        r.passMs = passMs;
        r.passesPerSecond = seconds > 0 ? passes / seconds : 0;
        r.cpuPercent = seconds > 0 ? processMs / (seconds * 10) : 0;
        r.residentMb = residentKb / 1024.0;
        return r;
    }
};

// Waits until every pane plays and has drawn, then measures for the given time; `window` holds the views.
Figures Measure(QApplication& app, BL_LivePlayControl& control, PassWindow& window, int seconds) {
    WaitUntilAllPlay(app, control, kPanes, 20000);
    window.resetPasses();
    const Totals before = Collect(control, kPanes);
    const double guiBefore = ThreadCpuMs();
    const double processBefore = ProcessCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const Totals after = Collect(control, kPanes);
    Figures f;
    f.seconds = wall.elapsed() / 1000.0;
    f.guiMs = ThreadCpuMs() - guiBefore;
    f.processMs = ProcessCpuMs() - processBefore;
    f.produced = after.produced - before.produced;
    f.drawn = after.draws - before.draws;
    f.passMs = window.averageMs();
    f.passes = window.passes;
    f.residentKb = ResidentKb();
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("%-12s %.1f s: produced %lld, drawn %llu, drawn per produced %.3f, GUI-thread CPU %.0f ms "
                "(%.0f%% of one core), %.3f ms per drawn frame, window pass %.1f ms\n",
                name, f.seconds, (long long)f.produced, (unsigned long long)f.drawn, f.drawnPerProduced(),
                f.guiMs, 100.0 * f.guiMs / (f.seconds * 1000), f.guiPerDrawn(), f.passMs);
    PrintRound(name, f.round());
}

void StopAll(QApplication& app, BL_LivePlayControl& control) {
    for (int pane = 0; pane < kPanes; ++pane) control.slot_StopPlay(pane);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        int stopped = 0;
        for (int pane = 0; pane < kPanes; ++pane) stopped += control.PlayState(pane) == 0;
        if (stopped == kPanes) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    FLAGS_minloglevel = 2;  // errors only: 64 outputs without a sound device would flood the log
    if (argc > 1 && std::strcmp(argv[1], kSpinOption) == 0) return SpinForever();
    if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) {
        QCoreApplication app(argc, argv);
        const CompareOptions o = ParseCompare(argc, argv);
        return CompareSettings(QCoreApplication::applicationFilePath(), {{{o.seconds}, {"gl", "raster"}}}, o.rounds,
                               o.busy);
    }
    const bool child = ApplyChildSetting(argc, argv);
    argc = PlainArgc(argc, argv);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    lvsim::reset();
    lvsim::setCloudLookup(false);
    lvsim::DeviceFacts facts;
    facts.sdWidth = kWidth;
    facts.sdHeight = kHeight;
    facts.fps = 15;
    lvsim::setDefaultFacts(facts);

    BL_LivePlayControl control;
    control.CreateLivePlayers();

    // Phase 1: the bare renderer.
    Figures bare;
    {
        PassWindow window;
        window.setFixedSize(1920, 1080);
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int pane = 0; pane < kPanes; ++pane) {
            RenderViewMgr::instance().CreateLiveView(pane);
            grid->addWidget(RenderViewMgr::instance().GetLiveView(pane)->widget(), pane / 8, pane % 8);
        }
        window.show();
        for (int pane = 0; pane < kPanes; ++pane)
            control.slot_StartPlay(pane, QStringLiteral("bench-%1").arg(pane), 1);
        bare = Measure(app, control, window, seconds);
        StopAll(app, control);
        // The views go with the window; the page gets new ones.
        for (int pane = 0; pane < kPanes; ++pane)
            RenderViewMgr::instance().GetLiveView(pane)->widget()->setParent(nullptr);
    }
    for (int pane = 0; pane < kPanes; ++pane) RenderViewMgr::instance().CreateLiveView(pane);
    app.processEvents();

    // Phase 2: the live page, routed as the main window does it.
    Figures pageFigures;
    {
        // The page in a window of its own that counts the passes.
        PassWindow window;
        window.setFixedSize(1920, 1080);
        auto* layout = new QGridLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new UI_LiveStackWidget(&window);
        layout->addWidget(page);
        UI_LiveStackWidget& live = *page;
        QObject::connect(&live, &UI_LiveStackWidget::sig_LiveStartPlay, &control,
                         &BL_LivePlayControl::slot_StartPlay);
        QObject::connect(&live, &UI_LiveStackWidget::sig_LiveStopPlay, &control, &BL_LivePlayControl::slot_StopPlay);
        QObject::connect(&control, &BL_LivePlayControl::sig_LiveFirstFrameArrived, &live,
                         &UI_LiveStackWidget::LiveFirstFrameArrived, Qt::QueuedConnection);
        QObject::connect(&control, &BL_LivePlayControl::sig_LivePlayError, &live,
                         &UI_LiveStackWidget::LivePlayError, Qt::QueuedConnection);
        window.show();
        app.processEvents();
        // A drop of 64 devices over the video area: the layout grows to 64 and every pane starts.
        UI_SplitDisplay* split = live.splitDisplay();
        QCursor::setPos(split->mapToGlobal(QPoint(split->width() / 2, split->height() / 2)));
        QStringList ids;
        for (int pane = 0; pane < kPanes; ++pane) ids << QStringLiteral("bench-%1").arg(pane);
        live.DragList(ids);
        if (split->SplitCount() != kPanes) {
            // No window manager cursor: lay out and start the panes directly.
            split->slot_ChangeDisplay(kPanes);
            for (int pane = 0; pane < kPanes; ++pane) split->Pane(pane)->SelIot(ids[pane], true);
        }
        pageFigures = Measure(app, control, window, seconds);
        StopAll(app, control);
    }

    std::printf("panes        %d x SD %dx%d at 15 fps, window 1920x1080, %s path\n", kPanes, kWidth, kHeight,
                RenderViewMgr::instance().renderPath() == RenderPath::Gl ? "GL" : "raster");
    Print("bare", bare);
    Print("live page", pageFigures);
    const double added =
        bare.guiPerDrawn() > 0 ? 100.0 * (pageFigures.guiPerDrawn() / bare.guiPerDrawn() - 1) : 0;
    std::printf("page adds    %+.1f%% GUI-thread CPU per drawn frame (goal: at most +20%%); drawn per produced "
                "%.3f against %.3f\n",
                added, pageFigures.drawnPerProduced(), bare.drawnPerProduced());

    if (child) {
        ReportRound("bare", bare.round());
        ReportRound("live-page", pageFigures.round());
    }
    control.slot_DestroyLivePlayers();
    RenderViewMgr::instance().DestroyAllViews();
    return 0;
}
