// 64 live panes of SD 640x360 at 15 fps in a 1920x1080 window, measured twice in one run: first the bare
// renderer (the 64 render views alone in a grid), then the whole live page (split display in its 64-pane
// layout, panes with their overlays, live bar, PTZ panel), with the page's start requests going to the live
// control as the main window routes them. For both: frames drawn per produced frame and GUI-thread CPU per
// drawn frame; then what the page adds. Goal: the page adds at most 20% to the bare renderer's cost.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//       tests/bench/bench_live_page [seconds per phase]
//
// With --compare [rounds] [seconds per phase] both phases run in interleaved rounds with Mesa's default
// rasteriser thread count and with the program's start-up setting (drawn share and window-pass time).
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
#include "Common/CRenderYuv420p.h"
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
    int64_t produced = 0;
    quint64 drawn = 0;
    double guiMs = 0;
    double drawnPerProduced() const { return produced ? double(drawn) / produced : 0; }
    double guiPerDrawn() const { return drawn ? guiMs / drawn : 0; }
};

// Waits until every pane plays and has drawn, then measures for the given time; `window` holds the views.
Figures Measure(QApplication& app, BL_LivePlayControl& control, QWidget& window, int seconds) {
    WaitUntilAllPlay(app, control, kPanes, 20000);
    PassMeter meter;
    window.installEventFilter(&meter);
    QObject::connect(RenderViewMgr::instance().GetLiveView(0), &QOpenGLWidget::frameSwapped, &meter,
                     [&meter] { meter.swapped(); });
    const Totals before = Collect(control, kPanes);
    const double guiBefore = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const Totals after = Collect(control, kPanes);
    Figures f;
    f.seconds = wall.elapsed() / 1000.0;
    f.guiMs = ThreadCpuMs() - guiBefore;
    f.produced = after.produced - before.produced;
    f.drawn = after.draws - before.draws;
    f.passMs = meter.averageMs();
    window.removeEventFilter(&meter);
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("%-12s %.1f s: produced %lld, drawn %llu, drawn per produced %.3f, GUI-thread CPU %.0f ms "
                "(%.0f%% of one core), %.3f ms per drawn frame, window pass %.1f ms\n",
                name, f.seconds, (long long)f.produced, (unsigned long long)f.drawn, f.drawnPerProduced(),
                f.guiMs, 100.0 * f.guiMs / (f.seconds * 1000), f.guiPerDrawn(), f.passMs);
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
    if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) {
        QCoreApplication app(argc, argv);
        const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
        const QString seconds = argc > 3 ? QString::number(std::max(2, atoi(argv[3]))) : QStringLiteral("10");
        return CompareSettings(QCoreApplication::applicationFilePath(), {{seconds}}, rounds);
    }
    const bool child = ApplyChildSetting(argc, argv);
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
        QWidget window;
        window.setFixedSize(1920, 1080);
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int pane = 0; pane < kPanes; ++pane) {
            RenderViewMgr::instance().CreateLiveView(pane);
            grid->addWidget(RenderViewMgr::instance().GetLiveView(pane), pane / 8, pane % 8);
        }
        window.show();
        for (int pane = 0; pane < kPanes; ++pane)
            control.slot_StartPlay(pane, QStringLiteral("bench-%1").arg(pane), 1);
        bare = Measure(app, control, window, seconds);
        StopAll(app, control);
        // The views go with the window; the page gets new ones.
        for (int pane = 0; pane < kPanes; ++pane) RenderViewMgr::instance().GetLiveView(pane)->setParent(nullptr);
    }
    for (int pane = 0; pane < kPanes; ++pane) RenderViewMgr::instance().CreateLiveView(pane);
    app.processEvents();

    // Phase 2: the live page, routed as the main window does it.
    Figures page;
    {
        UI_LiveStackWidget live;
        live.setFixedSize(1920, 1080);
        QObject::connect(&live, &UI_LiveStackWidget::sig_LiveStartPlay, &control,
                         &BL_LivePlayControl::slot_StartPlay);
        QObject::connect(&live, &UI_LiveStackWidget::sig_LiveStopPlay, &control, &BL_LivePlayControl::slot_StopPlay);
        QObject::connect(&control, &BL_LivePlayControl::sig_LiveFirstFrameArrived, &live,
                         &UI_LiveStackWidget::LiveFirstFrameArrived, Qt::QueuedConnection);
        QObject::connect(&control, &BL_LivePlayControl::sig_LivePlayError, &live,
                         &UI_LiveStackWidget::LivePlayError, Qt::QueuedConnection);
        live.show();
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
        page = Measure(app, control, live, seconds);
        StopAll(app, control);
    }

    std::printf("panes        %d x SD %dx%d at 15 fps, window 1920x1080\n", kPanes, kWidth, kHeight);
    Print("bare", bare);
    Print("live page", page);
    const double added = bare.guiPerDrawn() > 0 ? 100.0 * (page.guiPerDrawn() / bare.guiPerDrawn() - 1) : 0;
    std::printf("page adds    %+.1f%% GUI-thread CPU per drawn frame (goal: at most +20%%); drawn per produced "
                "%.3f against %.3f\n",
                added, page.drawnPerProduced(), bare.drawnPerProduced());

    if (child) {
        ReportRound("bare", bare.drawnPerProduced(), bare.passMs);
        ReportRound("live-page", page.drawnPerProduced(), page.passMs);
    }
    control.slot_DestroyLivePlayers();
    RenderViewMgr::instance().DestroyAllViews();
    return 0;
}
