#pragma once
// Shared parts of the live benchmarks: CPU clocks, resident memory, the frame totals of the live views
// and the wait until every pane plays.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "BL/BL_LivePlayControl.h"
#include "Common/CRenderYuv420p.h"
#include "Common/RenderViewMgr.h"
#include "lvmedia_sim.h"
#include "main/Startup.h"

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

// Update passes of a window: from the update request to the swap of the composed window.
class PassMeter : public QObject {
public:
    int passes = 0;
    double totalMs = 0, maxMs = 0;
    double averageMs() const { return passes ? totalMs / passes : 0.0; }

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

// Rounds of the rasteriser setting: the benchmark runs itself again as child processes, alternating Mesa's
// default thread count ("old") and the program's start-up setting ("new"), so that both meet the same
// load of the machine. A child reports each measured case as a line "ROUND <case> <drawn share> <pass ms>".
constexpr const char* kChildOption = "--setting";

// In a child, before the application object exists: applies the setting it was started with. Returns
// whether this process is such a child.
inline bool ApplyChildSetting(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kChildOption) != 0) continue;
        qunsetenv(Startup::kSoftwareRasteriserThreadsVariable);
        if (std::strcmp(argv[i + 1], "new") == 0) Startup::ApplySoftwareRasteriserThreads();
        return true;
    }
    return false;
}

inline void ReportRound(const char* caseName, double drawnShare, double passMs) {
    std::printf("ROUND %s %.4f %.2f\n", caseName, drawnShare, passMs);
    std::fflush(stdout);
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

// Runs `rounds` interleaved rounds: in each, every argument list once as a child of `program` per setting.
// Then prints per case and setting the min/median/max of the drawn share and of the window-pass time.
inline int CompareSettings(const QString& program, const QList<QStringList>& runs, int rounds) {
    struct Samples {
        std::vector<double> drawn, pass;
    };
    QMap<QString, QMap<QString, Samples>> results;  // case -> setting -> samples
    const char* settings[2] = {"old", "new"};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            // Alternate which setting goes first, so neither always follows the other.
            const char* setting = settings[(round + k) % 2];
            for (const QStringList& arguments : runs) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(program, QStringList(arguments) << kChildOption << setting);
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "round %d (%s) failed\n", round + 1, setting);
                return 1;
            }
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.simplified().split(' ');
                if (f.size() != 4 || f[0] != "ROUND") continue;
                Samples& samples = results[QString::fromUtf8(f[1])][setting];
                samples.drawn.push_back(f[2].toDouble());
                samples.pass.push_back(f[3].toDouble());
                std::printf("round %d %-4s %-14s drawn share %.3f, window pass %.1f ms\n", round + 1, setting,
                            f[1].constData(), f[2].toDouble(), f[3].toDouble());
            }
            std::fflush(stdout);
            }
        }
    }
    std::printf("\nrasteriser threads: old = Mesa's default (%d cores here), new = %d (the program's setting)\n",
                QThread::idealThreadCount(), Startup::kSoftwareRasteriserThreads);
    std::printf("%-14s %-4s %-26s %s\n", "case", "", "drawn share min/med/max", "window pass ms min/med/max");
    for (auto c = results.cbegin(); c != results.cend(); ++c) {
        for (const char* setting : settings) {
            const Spread d = SpreadOf(c.value().value(setting).drawn);
            const Spread p = SpreadOf(c.value().value(setting).pass);
            std::printf("%-14s %-4s %.3f / %.3f / %.3f      %.1f / %.1f / %.1f\n", qPrintable(c.key()), setting,
                        d.min, d.median, d.max, p.min, p.median, p.max);
        }
    }
    return 0;
}

}  // namespace LiveBench
