// 64 live panes of SD 640x360 at 15 fps in a 1920x1080 window: frames produced and drawn, the cost of a
// pull against a plain copy of the same bytes, GUI-thread CPU per drawn frame, the window's update passes
// (one paint of the dirty panes plus one composition of the whole window each) and resident memory per pane;
// last, the composition floor: the time of a pass when the same grid holds views that draw nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//       tests/bench/bench_live64 [seconds] [panes]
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
#include "Common/CRenderYuv420p.h"
#include "Common/Log.h"
#include "Common/RenderViewMgr.h"
#include "LiveBench.h"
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

// Update passes of the window: from the update request to the swap of the composed window.
class PassMeter : public QObject {
public:
    int passes = 0;
    double totalMs = 0, maxMs = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && !m_clock.isValid()) m_clock.start();
        return false;
    }
    void swapped() {
        if (!m_clock.isValid()) return;
        const double ms = m_clock.nsecsElapsed() / 1e6;
        m_clock.invalidate();
        ++passes;
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
    }

private:
    QElapsedTimer m_clock;
};

// A view that draws nothing: what Qt's own per-widget frame buffer and composition cost.
class EmptyView : public QOpenGLWidget {
protected:
    void paintGL() override {}
};

// Milliseconds per window pass when every one of `panes` empty views is repainted in every pass.
double CompositionFloorMs(QApplication& app, int panes, int seconds, int* passesOut) {
    QWidget window;
    window.setFixedSize(1920, 1080);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    std::vector<EmptyView*> views;
    for (int pane = 0; pane < panes; ++pane) {
        views.push_back(new EmptyView);
        grid->addWidget(views.back(), pane / kColumns, pane % kColumns);
    }
    window.show();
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

}  // namespace

int main(int argc, char** argv) {
    FLAGS_minloglevel = 2;  // errors only: 64 outputs without a sound device would flood the log
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    if (argc > 2) kPanes = std::min(64, std::max(1, atoi(argv[2])));

    lvsim::reset();
    lvsim::setCloudLookup(false);
    lvsim::DeviceFacts facts;
    facts.sdWidth = kWidth;
    facts.sdHeight = kHeight;
    facts.fps = 15;
    lvsim::setDefaultFacts(facts);

    QWidget window;
    window.setFixedSize(1920, 1080);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    window.show();
    app.processEvents();
    const long baseKb = ResidentKb();

    BL_LivePlayControl control;
    control.CreateLivePlayers();
    for (int pane = 0; pane < kPanes; ++pane) {
        RenderViewMgr::instance().CreateLiveView(pane);
        grid->addWidget(RenderViewMgr::instance().GetLiveView(pane), pane / kColumns, pane % kColumns);
    }
    for (int pane = 0; pane < kPanes; ++pane)
        control.slot_StartPlay(pane, QStringLiteral("bench-%1").arg(pane), 1);

    // Warm up until every pane plays and has drawn.
    WaitUntilAllPlay(app, control, kPanes, 15000);
    const long runKb = ResidentKb();

    PassMeter meter;
    window.installEventFilter(&meter);
    // Every pane is composed in every pass, so one pane's swap signal marks the end of each pass.
    QObject::connect(RenderViewMgr::instance().GetLiveView(0), &QOpenGLWidget::frameSwapped, &meter,
                     [&meter] { meter.swapped(); });
    const Totals before = Collect(control, kPanes);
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
    const long endKb = ResidentKb();

    const int64_t produced = after.produced - before.produced;
    const quint64 drawn = after.draws - before.draws;
    const quint64 pulls = after.pulls - before.pulls;
    const double pullNs = pulls ? double(after.pullNanos - before.pullNanos) / pulls : 0;
    const double copyNs = MemcpyNanosPerFrame(int(std::max<quint64>(pulls, 2000)));

    std::printf("panes                      %d x SD %dx%d at 15 fps, window 1920x1080, %.1f s\n", kPanes,
                kWidth, kHeight, wallMs / 1000);
    std::printf("frames produced            %lld (%.0f/s)\n", (long long)produced,
                produced * 1000.0 / wallMs);
    std::printf("frames pulled              %llu (%.0f/s)\n", (unsigned long long)pulls,
                pulls * 1000.0 / wallMs);
    std::printf("frames drawn               %llu (%.0f/s)\n", (unsigned long long)drawn,
                drawn * 1000.0 / wallMs);
    std::printf("pull cost per frame        %.1f us (plain memcpy of the same bytes: %.1f us)\n",
                pullNs / 1000, copyNs / 1000);
    std::printf("GUI-thread CPU             %.0f ms (%.0f%% of one core), %.2f ms per drawn frame\n", guiMs,
                100.0 * guiMs / wallMs, drawn ? guiMs / drawn : 0.0);
    std::printf(
        "update passes              %d (%.1f/s), %.1f ms each (longest %.1f), %.1f panes drawn per pass\n",
        meter.passes, meter.passes * 1000.0 / wallMs, meter.passes ? meter.totalMs / meter.passes : 0.0,
        meter.maxMs, meter.passes ? double(drawn) / meter.passes : 0.0);
    std::printf("process CPU                %.0f ms (%.0f%% of one core)\n", processMs,
                100.0 * processMs / wallMs);
    std::printf("resident memory            %ld KB before the pool, %ld KB playing, %ld KB at the end\n",
                baseKb, runKb, endKb);
    std::printf("resident memory per pane   %.0f KB\n", double(endKb - baseKb) / kPanes);

    control.slot_DestroyLivePlayers();
    RenderViewMgr::instance().DestroyAllViews();
    window.hide();

    int floorPasses = 0;
    const double floorMs = CompositionFloorMs(app, kPanes, std::min(seconds, 5), &floorPasses);
    std::printf("composition floor          %.1f ms per pass with %d views that draw nothing (%d passes); "
                "one frame lasts 66.7 ms\n",
                floorMs, kPanes, floorPasses);
    return 0;
}
