#pragma once
// Shared parts of the live benchmarks: CPU clocks, resident memory, the frame totals of the live views
// and the wait until every pane plays.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <fstream>

#include "BL/BL_LivePlayControl.h"
#include "Common/CRenderYuv420p.h"
#include "Common/RenderViewMgr.h"
#include "lvmedia_sim.h"

namespace LiveBench {

inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Totals {
    quint64 pulls = 0, draws = 0, pullNanos = 0;
    int64_t produced = 0;
};

// Sums the first panes' views and players.
inline Totals Collect(BL_LivePlayControl& control, int panes) {
    Totals t;
    for (int pane = 0; pane < panes; ++pane) {
        CRenderYuv420p* view = RenderViewMgr::instance().GetLiveView(pane);
        t.pulls += view->pullCount();
        t.draws += view->drawCount();
        t.pullNanos += view->pullNanos();
        lvsim::PlayerInfo info;
        if (lvsim::inspectPlayer(control.Player(pane), &info)) t.produced += info.framesDelivered;
    }
    return t;
}

// Runs the event loop until every pane plays and has drawn (at least 2 s), or the time-out ends.
inline void WaitUntilAllPlay(QApplication& app, BL_LivePlayControl& control, int panes, int timeoutMs) {
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < timeoutMs) {
        app.processEvents(QEventLoop::AllEvents, 50);
        int ready = 0;
        for (int pane = 0; pane < panes; ++pane) {
            if (control.PlayState(pane) == 2 && RenderViewMgr::instance().GetLiveView(pane)->drawCount() > 0)
                ++ready;
        }
        if (ready == panes && warm.elapsed() > 2000) break;
    }
}

}  // namespace LiveBench
