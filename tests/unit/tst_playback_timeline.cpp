// The day's time line: tick geometry on 23-, 24- and 25-hour days, labels, segment bars, zoom, dragging the
// line and the cursor, seeks and over-range drops, play positions.
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimeZone>
#include <QWheelEvent>

#include "LogCapture.h"
#include "PlaybackFixtures.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_TimeLine.h"

namespace {

const QTimeZone kZone = DeviceZone();
const QDate kDay(2024, 1, 17);  // outside daylight saving
// The two days on which the clock changes: this one has 23 hours, the next constant 25. They also
// serve as the ends of the daylight saving range in Line.
const QDate kDstStart(2024, 3, 31);
const QDate kDstEnd(2024, 10, 27);



// Sends the event straight to the widget, so its effect can be checked on the next line. Qt
// separates the button that caused an event from those held down: a move passes NoButton with the
// left button held, a release the left button with none held.
void Mouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses the cursor, moves it by dx screen pixels and releases it there.
void DragCursor(UI_TimeLine& tl, int dx) {
    UI_TimeLineCursor* c = tl.Cursor();
    const QPoint mid(5, 20);
    Mouse(c, QEvent::MouseButtonPress, mid, Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, mid + QPoint(dx / 2, 0), Qt::LeftButton, Qt::NoButton);
    Mouse(c, QEvent::MouseButtonRelease, mid + QPoint(dx, 0), Qt::NoButton);
}

// Paints the widget into an image at once. Untouched pixels keep alpha 0, and child widgets are
// left out because DrawChildren is not set, so the cursor does not cover the line. Many callers
// ignore the image and only need the paint, which updates the geometry they read next.
QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// A time line at its default size with the DST range of the year, showing a day's segments and a play
// position at 12:00 of that day.
struct Line {
    UI_TimeLine tl;
    explicit Line(const QDate& day = kDay, const QVector<RecordSegment_t>& segments = {}) {
        // The range is set before any data, so the length of the day is known when segments and
        // position arrive.
        tl.SetDSTRange(At(kDstStart, 2), At(kDstEnd, 3));
        tl.show();
        tl.SetDataTimeInfoVec(segments);
        tl.SetCurTime(At(day, 12), At(day, 12).toMSecsSinceEpoch());
        Render(tl);
    }
};

// Ends at 23:00, so the last hour has no recording.
QVector<RecordSegment_t> WholeDay() { return {Segment(At(kDay, 0), At(kDay, 23))}; }

}  // namespace

// Most tests use the geometry of a normal day in Line: the axis starts at x = 15 and an hour is 26
// pixels wide, so a time of day is found at 15 + hours * 26. At the first zoom level the cursor at
// noon stands at 12 * 26 = 312.
class TestPlaybackTimeLine : public QObject {
    Q_OBJECT

private slots:
    void tickWidthFollowsTheHoursOfTheDay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("tickWidth");
        QTest::newRow("24 h") << kDay << 24 << 26;
        QTest::newRow("DST starts, 23 h") << kDstStart << 23 << 27;
        QTest::newRow("DST ends, 25 h") << kDstEnd << 25 << 25;
    }
    // The expected widths fit the 659 pixels less 15 at both ends, in whole pixels: 629 / 24 = 26,
    // 629 / 23 = 27 and 629 / 25 = 25. CalcTickWidth works it out on request; TickWidth is read
    // after a paint and must agree.
    void tickWidthFollowsTheHoursOfTheDay() {
        QFETCH(QDate, day);
        QFETCH(int, hours);
        QFETCH(int, tickWidth);
        Line line(day);
        QCOMPARE(line.tl.size(), QSize(659, 69));
        QCOMPARE(line.tl.DayHours(), hours);
        QCOMPARE(line.tl.CalcTickWidth(), tickWidth);
        Render(line.tl);
        QCOMPARE(line.tl.TickWidth(), tickWidth);
    }

    // Ticks are real hours while labels are wall time. In spring 02:00 does not exist and is
    // skipped; in autumn one hour comes twice.
    void labelsSkipOrRepeatTheChangedHour() {
        Line normal(kDay);
        QCOMPARE(normal.tl.GetTickText(0), QStringLiteral("00:00"));
        QCOMPARE(normal.tl.GetTickText(13), QStringLiteral("13:00"));

        Line start(kDstStart);
        QStringList labels;
        for (int i = 0; i < 5; ++i) labels << start.tl.GetTickText(i);
        QCOMPARE(labels, QStringList({"00:00", "01:00", "03:00", "04:00", "05:00"}));
        QCOMPARE(start.tl.GetTickText(23), QStringLiteral("00:00"));  // the axis end is the next midnight

        Line end(kDstEnd);
        QStringList day;
        // A day of 25 hours has 26 ticks, counting both ends.
        for (int i = 0; i <= 25; ++i) day << end.tl.GetTickText(i);
        QCOMPARE(day.first(), QStringLiteral("00:00"));
        QCOMPARE(day.last(), QStringLiteral("00:00"));
        // Both midnights are cut off first, since they share the label 00:00 and would count as a
        // duplicate too. Among the 24 labels left, removeDuplicates must drop exactly one.
        QCOMPARE(day.mid(1, 24).removeDuplicates(), 1);  // one hour shown twice
        // Wall 00:00 of the 25-hour day is 23:00 of the day before in the standard zone.
        QCOMPARE(end.tl.CorrectedDayStart(), At(kDstEnd.addDays(-1), 23));
    }

    // Without recordings and without a position the line still has to draw its axis, at the widest
    // zoom and with the cursor hidden.
    void emptyDayDrawsAnEmptyLine() {
        UI_TimeLine tl;
        tl.show();
        tl.SetDataTimeInfoVec({});
        const QImage image = Render(tl);
        QVERIFY(tl.Cursor()->isHidden());
        QCOMPARE(tl.MoveX(), 0);
        QCOMPARE(tl.IntervalType(), 3600);
        QCOMPARE(tl.GetTickText(0), QStringLiteral("00:00"));
        // The band is drawn, in no recording colour; the first tick stands at x = 15.
        QVERIFY(qAlpha(image.pixel(300, 66)) > 0);
        // Setting the alpha bits ignores how transparent the tick is and compares only its colour
        // with white.
        QCOMPARE(image.pixel(15, 56) | 0xFF000000u, 0xFFFFFFFFu);
        // Row 65 runs through the height of the recording bars, which cover y = 63 to 67, so a bar
        // anywhere on the axis would be found.
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, 65);
            QVERIFY2(c != QColor("#295EE5") && c != QColor("#FF801F"), qPrintable(QString::number(x)));
        }
    }

    // At 40 pixels there is not even one pixel per hour. Zooming, a position and a drag are all
    // tried in that state, and none of them may paint, seek or move the cursor.
    void tooNarrowToHoldATickPaintsNothing() {
        UI_TimeLine tl;
        tl.resize(40, 69);
        tl.show();
        tl.SetDataTimeInfoVec({Segment(At(kDay, 1), At(kDay, 2))});
        tl.SetCurTime(At(kDay, 12), At(kDay, 12).toMSecsSinceEpoch());
        tl.ChangeInterval(false);
        tl.ChangeInterval(false);
        QSignalSpy seek(&tl, &UI_TimeLine::sig_SeekTo);
        DragCursor(tl, 10);
        const QImage image = Render(tl);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        QCOMPARE(seek.count(), 0);
        QCOMPARE(tl.CursorPos(), 0);
    }

    // The later segment lies inside the earlier one. Type 0 ends up under key 2 and type 1 under
    // key 1, and where they overlap type 1 must be drawn last.
    void segmentsBecomeBarsAndTypeOneLiesOnTop() {
        Line line;
        line.tl.SetDataTimeInfoVec({Segment(At(kDay, 10), At(kDay, 14), 0), Segment(At(kDay, 12), At(kDay, 13), 1)});
        Render(line.tl);
        const auto rects = line.tl.GetSegmentRects(15, 0);
        // The bar from 10:00 to 14:00 starts at 15 + 260 = 275 and is 104 wide; the one from 12:00
        // to 13:00 starts at 327 and is 26 wide.
        QCOMPARE(rects.value(2), QVector<QRect>({QRect(15 + 10 * 26, 63, 4 * 26, 5)}));
        QCOMPARE(rects.value(1), QVector<QRect>({QRect(15 + 12 * 26, 63, 26, 5)}));
        const QImage image = Render(line.tl);
        QCOMPARE(line.tl.LastPaintSegmentVisits(), 2);  // one look at each segment per paint
        // Samples at 11:00, 12:30 and 13:30: before, inside and after the overlap. The colour must
        // change at 12:30 and then change back.
        QCOMPARE(image.pixelColor(15 + 11 * 26, 65), QColor("#295EE5"));
        QCOMPARE(image.pixelColor(15 + 12 * 26 + 13, 65), QColor("#FF801F"));
        QCOMPARE(image.pixelColor(15 + 13 * 26 + 13, 65), QColor("#295EE5"));
    }

    void segmentsInAnotherZoneAreDrawnAtTheirWallTime() {
        Line line;
        // The same fields in another zone: the time line reads them as the device's wall clock.
        const QDateTime b(kDay, QTime(6, 0), QTimeZone(-5 * 3600));
        // 06:00 five hours behind UTC must land at 15 + 6 * 26 = 171. Converting it to the
        // device's zone would put it at another hour.
        line.tl.SetDataTimeInfoVec({Segment(b, b.addSecs(3600))});
        Render(line.tl);
        QCOMPARE(line.tl.GetSegmentRects(15, 0).value(2).value(0).left(), 15 + 6 * 26);
    }

    // Zooming in doubles the number of ticks, so the cursor's place on the axis goes from 312 to
    // 624. The line has to shift by -312 to keep the cursor at the same spot on the screen.
    void zoomKeepsTheCursorInPlace() {
        Line line(kDay, WholeDay());
        QCOMPARE(line.tl.CursorPos(), 12 * 26);
        const int screenX = line.tl.CursorPos() + line.tl.MoveX();
        line.tl.ChangeInterval(false);
        QCOMPARE(line.tl.IntervalType(), 1800);
        QCOMPARE(line.tl.CursorPos(), 24 * 26);
        QCOMPARE(line.tl.CursorPos() + line.tl.MoveX(), screenX);
        // The axis is now 48 ticks long and 24 of them fit, so the line can move left by the other
        // 24.
        QCOMPARE(line.tl.RightBorder(), -24 * 26);
        QVERIFY(!line.tl.IsMoving());
        // More steps than there are levels, in both directions: the zoom has to stop at 60 and at
        // 3600 instead of running past them.
        for (int i = 0; i < 6; ++i) line.tl.ChangeInterval(false);
        QCOMPARE(line.tl.IntervalType(), 60);
        for (int i = 0; i < 6; ++i) line.tl.ChangeInterval(true);
        QCOMPARE(line.tl.IntervalType(), 3600);
        QCOMPARE(line.tl.RightBorder(), 0);
    }

    void wheelZooms() {
        Line line;
        // An angle delta of 120 is one notch of an ordinary wheel. Up zooms in, down zooms out
        // again.
        QWheelEvent in(QPointF(100, 30), line.tl.mapToGlobal(QPoint(100, 30)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&line.tl, &in);
        QCOMPARE(line.tl.IntervalType(), 1800);
        QWheelEvent out(QPointF(100, 30), line.tl.mapToGlobal(QPoint(100, 30)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&line.tl, &out);
        QCOMPARE(line.tl.IntervalType(), 3600);
    }

    // The offset has to stay between RightBorder() and 0, however far the mouse goes. At the
    // widest zoom both borders are 0, so the first drag moves nothing.
    void draggingTheLineStopsAtItsBorders() {
        Line line(kDay, WholeDay());
        // At the whole-day zoom the line does not move.
        Mouse(&line.tl, QEvent::MouseButtonPress, QPoint(300, 30), Qt::LeftButton);
        Mouse(&line.tl, QEvent::MouseMove, QPoint(200, 30), Qt::LeftButton, Qt::NoButton);
        Mouse(&line.tl, QEvent::MouseButtonRelease, QPoint(200, 30), Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), 0);

        line.tl.ChangeInterval(false);  // 1800: the line sits at -312
        QCOMPARE(line.tl.MoveX(), -312);
        Mouse(&line.tl, QEvent::MouseButtonPress, QPoint(300, 30), Qt::LeftButton);
        Mouse(&line.tl, QEvent::MouseMove, QPoint(400, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), -212);
        // 900 pixels further would give an offset of 688, which is held at 0.
        Mouse(&line.tl, QEvent::MouseMove, QPoint(1300, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), 0);  // left border
        // The move is measured from the last mouse position, not from the press. Otherwise the
        // mouse would first have to travel back over the 688 pixels it overshot before the line
        // followed.
        Mouse(&line.tl, QEvent::MouseMove, QPoint(1200, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), -100);  // moving back moves at once
        Mouse(&line.tl, QEvent::MouseMove, QPoint(-2000, 30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), line.tl.RightBorder());
        Mouse(&line.tl, QEvent::MouseButtonRelease, QPoint(-2000, 30), Qt::NoButton);
        QCOMPARE(line.tl.MoveX(), line.tl.RightBorder());
        QVERIFY(!line.tl.IsMoving());
    }

    // 26 pixels are one hour and 13 are half an hour. Drops beyond the axis go to its ends: 00:00
    // on the left, and 23:59:59 on the right because midnight already belongs to the next day.
    // Only the right end logs an error line.
    void droppingTheCursorSeeks_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("one hour later") << 26 << At(kDay, 13) << false;
        QTest::newRow("half an hour earlier") << -13 << At(kDay, 11, 30) << false;
        QTest::newRow("left of the axis") << -2000 << At(kDay, 0) << false;
        QTest::newRow("right of the axis") << 2000 << At(kDay, 23, 59, 59) << true;
    }
    // No time range is set here, so a drop after the last segment still seeks; compare
    // dropAfterTheLastRecordingIsOverRange. The signal carries seconds, not the milliseconds of
    // SetCurTime.
    void droppingTheCursorSeeks() {
        QFETCH(int, dx);
        QFETCH(QDateTime, expected);
        QFETCH(bool, clamped);
        Line line(kDay, WholeDay());
        QVERIFY(line.tl.Cursor()->isVisible());
        QSignalSpy seek(&line.tl, &UI_TimeLine::sig_SeekTo);
        QSignalSpy over(&line.tl, &UI_TimeLine::sig_OverRange);
        ErrorCapture errors;
        DragCursor(line.tl, dx);
        QCOMPARE(over.count(), 0);
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).toLongLong(), expected.toSecsSinceEpoch());
        QCOMPARE(errors.lines().size(), clamped ? 1 : 0);
        if (clamped) QVERIFY(errors.lines().at(0).startsWith("nowTime over Right Limit. "));
    }

    void dropAfterTheLastRecordingIsOverRange() {
        Line line(kDay, {Segment(At(kDay, 8), At(kDay, 12, 30))});
        line.tl.setTimeRange(At(kDay, 8), At(kDay, 12, 30));
        QSignalSpy seek(&line.tl, &UI_TimeLine::sig_SeekTo);
        QSignalSpy over(&line.tl, &UI_TimeLine::sig_OverRange);
        // 12:00 plus 26 pixels is 13:00, past the end of the range at 12:30. The drop is reported
        // instead of seeking, and the cursor stays there: the next drag starts from 13:00.
        DragCursor(line.tl, 26);
        QCOMPARE(over.count(), 1);
        QCOMPARE(seek.count(), 0);
        DragCursor(line.tl, -26 - 13);  // back to 12:00... from 13:00 less 1.5 h = 11:30
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).toLongLong(), At(kDay, 11, 30).toSecsSinceEpoch());
    }

    // A report is taken only if its whole second differs from the last one and the cursor is not
    // being held.
    void playPositionsMoveTheCursorOncePerSecond() {
        Line line(kDay, WholeDay());
        const qint64 ms = At(kDay, 14).toMSecsSinceEpoch();
        // 100 and 900 milliseconds after 14:00 fall in the same second, so the second call is
        // ignored although it names another day.
        line.tl.SetCurTime(At(kDay, 14), ms + 100);
        QCOMPARE(line.tl.CursorPos(), 14 * 26);
        // Within the same second: not even the shown day changes.
        line.tl.SetCurTime(At(kDay.addDays(1), 14), ms + 900);
        QCOMPARE(line.tl.CurDateTime(), At(kDay, 14));
        // While the cursor is held, positions are ignored.
        Mouse(line.tl.Cursor(), QEvent::MouseButtonPress, QPoint(5, 20), Qt::LeftButton);
        // The press above has no release yet. Accepting this report would pull the cursor out from
        // under the user's hand.
        line.tl.SetCurTime(At(kDay, 15), At(kDay, 15).toMSecsSinceEpoch());
        QCOMPARE(line.tl.CursorPos(), 14 * 26);
        QVERIFY(line.tl.IsMoving());
    }

    void anEmptyListResetsZoomAndHidesTheCursor() {
        Line line(kDay, WholeDay());
        // Zooms in first, so that interval and offset differ from their defaults and the reset has
        // something to undo.
        line.tl.ChangeInterval(false);
        QVERIFY(line.tl.Cursor()->isVisible());
        line.tl.SetDataTimeInfoVec({});
        QCOMPARE(line.tl.IntervalType(), 3600);
        QCOMPARE(line.tl.MoveX(), 0);
        QVERIFY(line.tl.Cursor()->isHidden());
        Render(line.tl);
        QVERIFY(line.tl.GetSegmentRects(15, 0).isEmpty());
    }
};

KVS_TEST_MAIN(TestPlaybackTimeLine)
#include "tst_playback_timeline.moc"
