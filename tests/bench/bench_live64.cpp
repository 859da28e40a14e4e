// 64 live panes of SD 640x360 at 15 fps in a 1920x1080 window, the players' frame clocks out of phase as
// independent cameras run: frames produced and drawn, the cost of a pull against a plain copy of the same
// bytes, GUI-thread and process CPU, the window's update passes and resident memory; on the GL path last
// the composition floor (the time of a pass when the same grid holds GL views that draw nothing).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//       [KVS_RENDER=gl|raster] tests/bench/bench_live64 [seconds] [panes] [grid-ticked|grid-direct|floor]
//
// "floor" runs the raster floor instead of the client: a bare QPainter grid of the same frames, each new
// frame scaled to its pane by libswscale. With --compare [rounds] [seconds] [--busy] it runs 64 panes on
// both render paths and the raster floor in interleaved rounds and prints the drawn share beside process
// CPU, window passes per second and resident memory (min/median/max); --busy runs one spinning process per
// core beside it. --compare-grid [rounds] [seconds] compares the client's GL views with the bare GL grids.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "BL/BL_LivePlayControl.h"
#include "Common/CRenderRaster.h"
#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "LiveBench.h"
#include "ProbeGrid.h"
#include "lvmedia_sim.h"

using namespace LiveBench;

namespace {

int kPanes = 64;
constexpr int kColumns = 8;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Nanoseconds per frame of three plane copies, from as many frame-sized sources as the library holds.
double MemcpyNanosPerFrame(int frames) {
    const size_t ySize = size_t(kWidth) * kHeight;
    const size_t cSize = ySize / 4;
    const size_t frameBytes = ySize + 2 * cSize;
    std::vector<std::vector<uint8_t>> sources(kPanes * 4, std::vector<uint8_t>(frameBytes, 7));
    std::vector<std::vector<uint8_t>> targets(kPanes, std::vector<uint8_t>(frameBytes));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        const uint8_t* src = sources[size_t(i) % sources.size()].data();
        uint8_t* dst = targets[size_t(i) % targets.size()].data();
        std::memcpy(dst, src, ySize);
        std::memcpy(dst + ySize, src + ySize, cSize);
        std::memcpy(dst + ySize + cSize, src + ySize + cSize, cSize);
    }
    volatile uint8_t sink = targets[0][0];
    (void)sink;
    return double(clock.nsecsElapsed()) / frames;
}

QGridLayout* GridOf(QWidget& window) {
    window.setFixedSize(1920, 1080);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// A 1920x1080 window with a gap-free grid of `panes` views made by `make`, shown.
template <typename View, typename Make>
std::vector<View*> ShowGrid(QWidget& window, int panes, Make make) {
    QGridLayout* grid = GridOf(window);
    std::vector<View*> views;
    for (int pane = 0; pane < panes; ++pane) {
        views.push_back(make(pane));
        grid->addWidget(views.back(), pane / kColumns, pane % kColumns);
    }
    window.show();
    return views;
}

// The figures of a measured stretch of `wallMs`.
Round RoundOf(double drawnShare, const PassWindow& window, double wallMs, double processMs) {
    Round r;
    r.drawnShare = drawnShare;
    r.passMs = window.averageMs();
    r.passesPerSecond = window.passes * 1000.0 / wallMs;
    r.cpuPercent = 100.0 * processMs / wallMs;
    r.residentMb = ResidentKb() / 1024.0;
    return r;
}

// A view that draws nothing: what Qt's own per-widget frame buffer and composition cost.
class EmptyView : public QOpenGLWidget {
protected:
    void paintGL() override {}
};

// Milliseconds per window pass when every one of `panes` empty views is repainted in every pass.
double CompositionFloorMs(QApplication& app, int panes, int seconds, int* passesOut) {
    QWidget window;
    const std::vector<EmptyView*> views = ShowGrid<EmptyView>(window, panes, [](int) { return new EmptyView; });
    int passes = 0;
    QElapsedTimer clock;
    auto updateAll = [&views] {
        for (EmptyView* view : views) view->update();
    };
    // The next pass is asked for as soon as the last one is on screen.
    QObject::connect(views.front(), &QOpenGLWidget::frameSwapped, &window, [&] {
        if (!clock.isValid()) clock.start();
        else ++passes;
        updateAll();
    });
    updateAll();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    *passesOut = passes;
    return passes ? clock.nsecsElapsed() / 1e6 / passes : 0.0;
}

// A bare grid of the same size instead of the client's views, measured as the client is.
template <typename View>
Round ProbeGridRound(QApplication& app, int panes, int seconds, bool ticked) {
    PassWindow window;
    const std::vector<View*> views = ShowGrid<View>(
        window, panes, [](int pane) { return new View(kWidth, kHeight, uint8_t(40 + pane)); });
    ProbeClock<View> clock(views, 15, ticked);
    // Warm-up, as for the client's views.
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    app.exec();
    quint64 producedBefore = 0, drawnBefore = 0;
    for (View* v : views) producedBefore += v->produced, drawnBefore += v->drawn;
    window.resetPasses();
    const double processBefore = ProcessCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wallMs = double(wall.elapsed());
    const double processMs = ProcessCpuMs() - processBefore;
    quint64 produced = 0, drawn = 0;
    for (View* v : views) produced += v->produced, drawn += v->drawn;
    produced -= producedBefore;
    drawn -= drawnBefore;
    return RoundOf(produced ? double(drawn) / produced : 0.0, window, wallMs, processMs);
}

}  // namespace

int main(int argc, char** argv) {
    FLAGS_minloglevel = 2;  // errors only: 64 outputs without a sound device would flood the log
    if (argc > 1 && std::strcmp(argv[1], kSpinOption) == 0) return SpinForever();
    if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) {
        QCoreApplication app(argc, argv);
        const CompareOptions o = ParseCompare(argc, argv);
        return CompareSettings(QCoreApplication::applicationFilePath(),
                               {{{o.seconds, "64"}, {"gl", "raster"}}, {{o.seconds, "64", "floor"}, {"raster"}}},
                               o.rounds, o.busy);
    }
    if (argc > 1 && std::strcmp(argv[1], "--compare-grid") == 0) {
        // The client's GL views against the bare GL grid, in the ticked and direct forms.
        QCoreApplication app(argc, argv);
        const CompareOptions o = ParseCompare(argc, argv);
        return CompareSettings(QCoreApplication::applicationFilePath(),
                               {{{o.seconds, "64"}, {"gl"}},
                                {{o.seconds, "64", "grid-ticked"}, {"gl"}},
                                {{o.seconds, "64", "grid-direct"}, {"gl"}}},
                               o.rounds, o.busy);
    }
    const bool child = ApplyChildSetting(argc, argv);
    argc = PlainArgc(argc, argv);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    if (argc > 2) kPanes = std::min(64, std::max(1, atoi(argv[2])));
    if (argc > 3 && (std::strncmp(argv[3], "grid-", 5) == 0 || std::strcmp(argv[3], "floor") == 0)) {
        const bool floor = std::strcmp(argv[3], "floor") == 0;
        const Round r = floor ? ProbeGridRound<RasterProbeView>(app, kPanes, seconds, true)
                              : ProbeGridRound<ProbeView>(app, kPanes, seconds, std::strcmp(argv[3], "grid-ticked") == 0);
        PrintRound(qPrintable(QStringLiteral("%1 %2").arg(argv[3]).arg(kPanes)), r);
        if (child) ReportRound(argv[3], r);
        return 0;
    }

    lvsim::reset();
    lvsim::setCloudLookup(false);
    lvsim::DeviceFacts facts;
    facts.sdWidth = kWidth;
    facts.sdHeight = kHeight;
    facts.fps = 15;
    lvsim::setDefaultFacts(facts);

    PassWindow window;
    QGridLayout* grid = GridOf(window);
    window.show();
    app.processEvents();
    const long baseKb = ResidentKb();
    const RenderPath path = RenderViewMgr::instance().renderPath();

    BL_LivePlayControl control;
    control.CreateLivePlayers();
    for (int pane = 0; pane < kPanes; ++pane) {
        RenderViewMgr::instance().CreateLiveView(pane);
        grid->addWidget(RenderViewMgr::instance().GetLiveView(pane)->widget(), pane / kColumns, pane % kColumns);
    }
    for (int pane = 0; pane < kPanes; ++pane)
        control.slot_StartPlay(pane, QStringLiteral("bench-%1").arg(pane), 1);

    // Warm up until every pane plays and has drawn.
    WaitUntilAllPlay(app, control, kPanes, 15000);
    const long runKb = ResidentKb();

    window.resetPasses();
    const Totals before = Collect(control, kPanes);
    quint64 scaleBefore = 0, scaleNanosBefore = 0;
    auto scaled = [](quint64* count, quint64* nanos) {
        *count = *nanos = 0;
        for (int pane = 0; pane < kPanes; ++pane) {
            if (auto* raster = qobject_cast<CRenderRaster*>(RenderViewMgr::instance().GetLiveView(pane)->widget())) {
                *count += raster->scaleCount();
                *nanos += raster->scaleNanos();
            }
        }
    };
    scaled(&scaleBefore, &scaleNanosBefore);
    const double guiBefore = ThreadCpuMs();
    const double processBefore = ProcessCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wallMs = double(wall.elapsed());
    const double guiMs = ThreadCpuMs() - guiBefore;
    const double processMs = ProcessCpuMs() - processBefore;
    const Totals after = Collect(control, kPanes);
    quint64 scaleAfter = 0, scaleNanosAfter = 0;
    scaled(&scaleAfter, &scaleNanosAfter);
    const long endKb = ResidentKb();

    const int64_t produced = after.produced - before.produced;
    const quint64 drawn = after.draws - before.draws;
    const quint64 pulls = after.pulls - before.pulls;
    const double pullNs = pulls ? double(after.pullNanos - before.pullNanos) / pulls : 0;
    const double copyNs = MemcpyNanosPerFrame(int(std::max<quint64>(pulls, 2000)));
    const quint64 scales = scaleAfter - scaleBefore;
    const Round round = RoundOf(produced ? double(drawn) / produced : 0, window, wallMs, processMs);

    std::printf("panes                      %d x SD %dx%d at 15 fps, window 1920x1080, %.1f s, %s path\n", kPanes,
                kWidth, kHeight, wallMs / 1000, path == RenderPath::Gl ? "GL" : "raster");
    std::printf("frames produced            %lld (%.0f/s)\n", (long long)produced,
                produced * 1000.0 / wallMs);
    std::printf("frames pulled              %llu (%.0f/s)\n", (unsigned long long)pulls,
                pulls * 1000.0 / wallMs);
    std::printf("frames drawn               %llu (%.0f/s), drawn share %.3f\n", (unsigned long long)drawn,
                drawn * 1000.0 / wallMs, round.drawnShare);
    std::printf("pull cost per frame        %.1f us (plain memcpy of the same bytes: %.1f us)\n",
                pullNs / 1000, copyNs / 1000);
    if (scales > 0)
        std::printf("scaling per frame          %.1f us on the GUI thread (%llu scalings)\n",
                    double(scaleNanosAfter - scaleNanosBefore) / scales / 1000, (unsigned long long)scales);
    std::printf("GUI-thread CPU             %.0f ms (%.0f%% of one core), %.2f ms per drawn frame\n", guiMs,
                100.0 * guiMs / wallMs, drawn ? guiMs / drawn : 0.0);
    std::printf(
        "update passes              %d (%.1f/s), %.1f ms each (longest %.1f), %.1f panes drawn per pass\n",
        window.passes, round.passesPerSecond, window.averageMs(), window.maxMs,
        window.passes ? double(drawn) / window.passes : 0.0);
    std::printf("process CPU                %.0f ms (%.0f%% of one core)\n", processMs, round.cpuPercent);
    std::printf("resident memory            %ld KB before the pool, %ld KB playing, %ld KB at the end\n",
                baseKb, runKb, endKb);
    std::printf("resident memory per pane   %.0f KB\n", double(endKb - baseKb) / kPanes);

    control.slot_DestroyLivePlayers();
    RenderViewMgr::instance().DestroyAllViews();
    window.hide();
    if (child) {
        ReportRound(qPrintable(QStringLiteral("%1-panes").arg(kPanes)), round);
        return 0;
    }
    if (path != RenderPath::Gl) return 0;

    int floorPasses = 0;
    const double floorMs = CompositionFloorMs(app, kPanes, std::min(seconds, 5), &floorPasses);
    std::printf("composition floor          %.1f ms per pass with %d views that draw nothing (%d passes); "
                "one frame lasts 66.7 ms\n",
                floorMs, kPanes, floorPasses);
    return 0;
}
