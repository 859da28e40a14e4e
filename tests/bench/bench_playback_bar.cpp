// The playback bar and its time line over a full day: 1,440 card segments (one a minute), 500 cloud files,
// and an empty day, drawn at every zoom step and while the zoomed line is dragged across the day. Prints
// the mean repaint time of each case, its ratio to the empty day and the segments one repaint looked at.
// Run under xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a tests/bench/bench_playback_bar [repaints per step]
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimeZone>
#include <cstdio>

#include "Common/ConfigMgr.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"

namespace {

const QTimeZone kZone(3600);

QVector<RecordSegment_t> CardDay(const QDate& day) {
    QVector<RecordSegment_t> v;
    const QDateTime start(day, QTime(0, 0), kZone);
    for (int m = 0; m < 1440; ++m) {
        RecordSegment_t s;
        s.begin = start.addSecs(m * 60);
        s.end = s.begin.addSecs(58);
        s.type = m % 10 == 0 ? 1 : 0;
        v << s;
    }
    return v;
}

QVector<RecordSegment_t> CloudDay(const QDate& day) {
    QVector<RecordSegment_t> v;
    const QDateTime start(day, QTime(0, 0), kZone);
    for (int i = 0; i < 500; ++i) {
        RecordSegment_t s;
        s.begin = start.addSecs(i * 172);  // one file every 172 s, 100 s long
        s.end = s.begin.addSecs(100);
        s.type = i % 3 == 0 ? 1 : 0;
        v.prepend(s);  // the service lists newest first
    }
    return v;
}

struct Figures {
    double zoomUs[5] = {};
    double dragUs = 0;
    int visits = 0;
};

double MeanRepaintUs(UI_PlaybackBar& bar, int repaints) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repaints; ++i) bar.repaint();
    return double(t.nsecsElapsed()) / 1e3 / repaints;
}

void Drag(UI_TimeLine* tl, int x) {
    QMouseEvent e(QEvent::MouseMove, QPoint(x, 30), tl->mapToGlobal(QPoint(x, 30)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(tl, &e);
}

Figures Measure(const QVector<RecordSegment_t>& day, int repaints) {
    UI_PlaybackBar bar;
    bar.resize(1400, 110);
    bar.show();
    QApplication::processEvents();
    const QDate date = bar.GetSelectedDate();
    bar.UpdateBtnStates(QStringLiteral("bench"));
    bar.ShowSegments(day, false);
    const QDateTime noon(date, QTime(12, 0), kZone);
    bar.SetCurVodPosition(noon, noon.toMSecsSinceEpoch());
    UI_TimeLine* tl = bar.TimeLine();
    Figures f;
    // 3600, 1800, 600, 300, 60.
    for (int step = 0; step < 5; ++step) {
        if (step > 0) tl->ChangeInterval(false);
        MeanRepaintUs(bar, 3);  // warm up
        f.zoomUs[step] = MeanRepaintUs(bar, repaints);
        f.visits = std::max(f.visits, tl->LastPaintSegmentVisits());
    }
    // Drag the minute-zoomed line from one end of the day to the other.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(700, 30), tl->mapToGlobal(QPoint(700, 30)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tl, &press);
    QElapsedTimer t;
    t.start();
    int moves = 0;
    for (int x = 700; x > -70000; x -= 350, ++moves) {
        Drag(tl, x);
        bar.repaint();
    }
    for (int x = -70000; x < 700; x += 350, ++moves) {
        Drag(tl, x);
        bar.repaint();
    }
    f.dragUs = double(t.nsecsElapsed()) / 1e3 / moves;
    f.visits = std::max(f.visits, tl->LastPaintSegmentVisits());
    return f;
}

void Print(const char* name, const Figures& f, const Figures& empty, int segments) {
    std::printf("%-22s", name);
    for (int i = 0; i < 5; ++i) std::printf(" %8.1f (x%.2f)", f.zoomUs[i], f.zoomUs[i] / empty.zoomUs[i]);
    std::printf(" | drag %8.1f (x%.2f) | segments looked at per repaint: %d of %d\n", f.dragUs,
                f.dragUs / empty.dragUs, f.visits, segments);
}

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateEnvironment();
    FLAGS_minloglevel = 2;
    QApplication app(argc, argv);
    ConfigMgr::instance().Init();
    const int repaints = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const QDate today = QDate::currentDate();
    const QVector<RecordSegment_t> card = CardDay(today);
    const QVector<RecordSegment_t> cloud = CloudDay(today);
    // Interleaved rounds, so drifts of the machine fall on every case alike; each figure is the best of
    // its rounds, as the machine is shared.
    Figures empty, cardF, cloudF;
    const auto keepBest = [](Figures& best, const Figures& f, bool first) {
        for (int i = 0; i < 5; ++i) best.zoomUs[i] = first ? f.zoomUs[i] : std::min(best.zoomUs[i], f.zoomUs[i]);
        best.dragUs = first ? f.dragUs : std::min(best.dragUs, f.dragUs);
        best.visits = std::max(best.visits, f.visits);
    };
    for (int round = 0; round < 5; ++round) {
        keepBest(empty, Measure({}, repaints), round == 0);
        keepBest(cardF, Measure(card, repaints), round == 0);
        keepBest(cloudF, Measure(cloud, repaints), round == 0);
    }
    std::printf("best mean repaint of the bar in us (ratio to the empty day), zoom 3600 1800 600 300 60 s per tick\n");
    Print("empty day", empty, empty, 0);
    Print("1,440 card segments", cardF, empty, card.size());
    Print("500 cloud files", cloudF, empty, cloud.size());
    return 0;
}
