#pragma once
// Shared parts of the live benchmarks: CPU clocks, resident memory, the frame totals of the live views,
// the wait until every pane plays, the window's update passes, and rounds of child processes that
// alternate the render paths so that both meet the same load of the machine.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "BL/BL_LivePlayControl.h"
#include "Common/RenderView.h"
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
        RenderView* view = RenderViewMgr::instance().GetLiveView(pane);
        if (!view) continue;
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
            RenderView* view = RenderViewMgr::instance().GetLiveView(pane);
            if (control.PlayState(pane) == 2 && view && view->drawCount() > 0) ++ready;
        }
        if (ready == panes && warm.elapsed() > 2000) break;
    }
}

// A top-level window that counts its update passes: each one repaints the dirty widgets and puts the
// window on the screen (for GL views: composes every view's texture into the window and swaps).
class PassWindow : public QWidget {
public:
    int passes = 0;
    double totalMs = 0, maxMs = 0;
    double averageMs() const { return passes ? totalMs / passes : 0.0; }
    void resetPasses() { passes = 0, totalMs = maxMs = 0; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
        QElapsedTimer clock;
        clock.start();
        const bool done = QWidget::event(event);
        const double ms = clock.nsecsElapsed() / 1e6;
        ++passes;
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
        return done;
    }
};

// What a measured case reports, per round: the drawn share beside the costs.
struct Round {
    double drawnShare = 0, passMs = 0, passesPerSecond = 0, cpuPercent = 0, residentMb = 0;
};

// Rounds of the render paths: the benchmark runs itself again as child processes, each with one setting:
// "gl" or "raster" (KVS_RENDER), both with the program's start-up setting of the software rasteriser's
// threads. A child reports each measured case as a line "ROUND <case> <share> <pass ms> <passes/s> <CPU %>
// <RSS MB>".
constexpr const char* kChildOption = "--setting";

// In a child, before the application object exists: applies the setting it was started with. Returns
// whether this process is such a child.
inline bool ApplyChildSetting(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kChildOption) != 0) continue;
        qunsetenv(Startup::kSoftwareRasteriserThreadsVariable);
        Startup::ApplySoftwareRasteriserThreads();
        qputenv(RenderViewMgr::kRenderPathVariable, argv[i + 1]);
        return true;
    }
    return false;
}

// The arguments without the child option and its value.
inline int PlainArgc(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], kChildOption) == 0) return i;
    return argc;
}

inline void ReportRound(const char* caseName, const Round& r) {
    std::printf("ROUND %s %.4f %.2f %.1f %.0f %.0f\n", caseName, r.drawnShare, r.passMs, r.passesPerSecond,
                r.cpuPercent, r.residentMb);
    std::fflush(stdout);
}

inline void PrintRound(const char* name, const Round& r) {
    std::printf("%-16s drawn share %.3f, process CPU %.0f%%, %.1f window passes/s of %.1f ms, RSS %.0f MB\n",
                name, r.drawnShare, r.cpuPercent, r.passesPerSecond, r.passMs, r.residentMb);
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

// One busy process per core for the length of the rounds (--busy): a spinning child each.
constexpr const char* kSpinOption = "--spin";

inline int SpinForever() {
    volatile uint64_t n = 0;
    for (;;) n = n + 1;
}

class BusyCores {
public:
    BusyCores(const QString& program, int count) {
        for (int i = 0; i < count; ++i) {
            auto child = std::make_unique<QProcess>();
            child->start(program, {kSpinOption});
            if (child->waitForStarted(5000)) m_children.push_back(std::move(child));
        }
    }
    ~BusyCores() {
        for (auto& child : m_children) {
            child->kill();
            child->waitForFinished(5000);
        }
    }
    int count() const { return int(m_children.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// A measured case: the child's arguments and the settings it runs with.
struct Run {
    QStringList arguments;
    QStringList settings;
};

// Runs `rounds` interleaved rounds: in each, every run once per setting as a child of `program`, the
// settings' order alternating from round to round. Then prints per case and setting the min/median/max of
// the drawn share and the medians of the costs.
inline int CompareSettings(const QString& program, const QList<Run>& runs, int rounds, bool busy) {
    struct Samples {
        std::vector<double> drawn, pass, passes, cpu, rss;
    };
    QMap<QString, QMap<QString, Samples>> results;  // case -> setting -> samples
    QStringList order;
    std::unique_ptr<BusyCores> spinners;
    if (busy) spinners = std::make_unique<BusyCores>(program, QThread::idealThreadCount());
    for (int round = 0; round < rounds; ++round) {
        for (const Run& run : runs) {
            for (int k = 0; k < run.settings.size(); ++k) {
                const QString setting = run.settings[(round + k) % run.settings.size()];
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(program, QStringList(run.arguments) << kChildOption << setting);
                if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                    std::fprintf(stderr, "round %d (%s) failed\n", round + 1, qPrintable(setting));
                    return 1;
                }
                for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                    const QList<QByteArray> f = line.simplified().split(' ');
                    if (f.size() != 7 || f[0] != "ROUND") continue;
                    const QString name = QString::fromUtf8(f[1]);
                    if (!order.contains(name)) order << name;
                    Samples& s = results[name][setting];
                    s.drawn.push_back(f[2].toDouble());
                    s.pass.push_back(f[3].toDouble());
                    s.passes.push_back(f[4].toDouble());
                    s.cpu.push_back(f[5].toDouble());
                    s.rss.push_back(f[6].toDouble());
                    std::printf("round %d %-6s %-12s drawn share %.3f, CPU %4.0f%%, %5.1f passes/s of %5.1f ms, "
                                "RSS %4.0f MB\n",
                                round + 1, qPrintable(setting), f[1].constData(), f[2].toDouble(),
                                f[5].toDouble(), f[4].toDouble(), f[3].toDouble(), f[6].toDouble());
                }
                std::fflush(stdout);
            }
        }
    }
    std::printf("\n%d cores here, %s; rasteriser threads %d (the program's setting)\n", QThread::idealThreadCount(),
                spinners ? qPrintable(QStringLiteral("%1 busy processes beside it").arg(spinners->count()))
                         : "no busy processes of the benchmark's own",
                Startup::kSoftwareRasteriserThreads);
    std::printf("%-12s %-6s %-24s %-10s %-10s %-10s %s\n", "case", "path", "drawn share min/med/max", "CPU % med",
                "passes/s", "pass ms", "RSS MB med");
    for (const QString& name : order) {
        const auto& bySetting = results.value(name);
        for (auto s = bySetting.cbegin(); s != bySetting.cend(); ++s) {
            const Spread d = SpreadOf(s.value().drawn);
            std::printf("%-12s %-6s %.3f / %.3f / %.3f    %-10.0f %-10.1f %-10.1f %.0f\n", qPrintable(name),
                        qPrintable(s.key()), d.min, d.median, d.max, SpreadOf(s.value().cpu).median,
                        SpreadOf(s.value().passes).median, SpreadOf(s.value().pass).median,
                        SpreadOf(s.value().rss).median);
        }
    }
    return 0;
}

// The options of --compare: [rounds] [seconds] [--busy].
struct CompareOptions {
    int rounds = 5;
    QString seconds = QStringLiteral("10");
    bool busy = false;
};

inline CompareOptions ParseCompare(int argc, char** argv) {
    CompareOptions o;
    int positional = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0) {
            o.busy = true;
        } else if (positional++ == 0) {
            o.rounds = std::max(1, atoi(argv[i]));
        } else {
            o.seconds = QString::number(std::max(2, atoi(argv[i])));
        }
    }
    return o;
}

}  // namespace LiveBench
