/*
 * Draws the recordings of one day as coloured bars under a labelled tick scale and turns a drop of
 * the cursor into a seek time. A time maps to x as margin plus seconds from the day start times
 * m_TickWidth / m_IntervalType, plus the scroll offset m_MoveX; m_CursorPos leaves out margin and
 * scroll. The wheel changes the seconds per tick, dragging the scale scrolls it, and dragging the
 * child cursor moves m_CursorPos. Both drags hold m_bMoving, during which SetCurTime drops
 * incoming positions.
 */
#include "UI_TimeLine.h"

#include <QFont>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimeZone>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Common/IconPathsPlayback.h"
#include "Common/Log.h"
#include "Common/Translate.h"

namespace {

// Seconds per tick, ascending, since ChangeInterval steps to a neighbour. 3600 has to stay the
// last entry: the drag handlers treat it as the scale on which the whole day fits and nothing
// scrolls.
const int kIntervals[] = {60, 300, 600, 1800, 3600};
const QColor kBandColour(10, 52, 158, 70);
const QColor kSegmentColour(QStringLiteral("#295EE5"));
const QColor kAccentSegmentColour(QStringLiteral("#FF801F"));
const char* const kStamp = "yyyy-MM-dd hh:mm:ss";

// Wall-clock fields of dt read as UTC seconds.
qint64 WallSecs(const QDateTime& dt) { return dt.toSecsSinceEpoch() + dt.offsetFromUtc(); }

// Truncates toward zero into the int range; far-away segments stay far away without overflowing.
int TruncPixels(double v) {
    // Casting NaN or infinity to int is undefined, so they become 0. The limit of 1e9 leaves room
    // in an int for the margins added afterwards.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::max(-1.0e9, std::min(1.0e9, v)));
}

QDateTime WithZoneOf(const QDate& date, const QTime& time, const QDateTime& ref) {
    // A named zone needs its zone object and a fixed offset its seconds; local time and UTC are
    // fully given by the spec alone.
    switch (ref.timeSpec()) {
        case Qt::TimeZone:
            return QDateTime(date, time, ref.timeZone());
        case Qt::OffsetFromUTC:
            return QDateTime(date, time, Qt::OffsetFromUTC, ref.offsetFromUtc());
        default:
            return QDateTime(date, time, ref.timeSpec());
    }
}

}  // namespace

UI_TimeLineCursor::UI_TimeLineCursor(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("UI_TimeLineCursor"));
    resize(94, 40);
    setCursor(Qt::PointingHandCursor);
    setWindowTitle(Tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(ICON_PLAYBACK_CURSOR));
    grid->addWidget(label, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TranslucentBackground);
}

UI_TimeLineCursor::~UI_TimeLineCursor() = default;

void UI_TimeLineCursor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Global x, because the cursor moves under the mouse and local coordinates would shift with
    // it. Stored before the signal, as the time line reads it back through LastGlobalX.
    m_lastGlobalX = event->globalPos().x();
    emit sig_CursorbMoving(true);
}

void UI_TimeLineCursor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_lastGlobalX = event->globalPos().x();
    emit sig_CursorbMoving(false);
}

void UI_TimeLineCursor::mouseMoveEvent(QMouseEvent* event) {
    // Move events report no single button, so the held buttons are tested instead.
    if (!(event->buttons() & Qt::LeftButton)) return;
    m_lastGlobalX = event->globalPos().x();
    emit sig_CursorMove();
}

// Left empty so that QLabel draws nothing itself; the picture comes from the child label.
void UI_TimeLineCursor::paintEvent(QPaintEvent*) {}

UI_TimeLine::UI_TimeLine(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("UI_TimeLine"));
    resize(659, 69);
    setWindowTitle(Tr("Form"));
    setAttribute(Qt::WA_TranslucentBackground);

    const QDateTime now = QDateTime::currentDateTime();
    m_CurDateTime = now;
    // Starting ranges a year ahead: today lies outside the DST range and no drop counts as past
    // the end until the setters supply real values.
    m_DSTBegin = now.addDays(365);
    m_DSTEnd = now.addDays(366);
    m_EndRange = now.addDays(365);

    m_pCursor = new UI_TimeLineCursor(this);
    m_pCursor->setFixedSize(11, 40);
    m_pCursor->move(0, 0);
    m_pCursor->hide();
    connect(m_pCursor, &UI_TimeLineCursor::sig_CursorMove, this, &UI_TimeLine::CursorMove);
    connect(m_pCursor, &UI_TimeLineCursor::sig_CursorbMoving, this, &UI_TimeLine::CursorRelease);
}

UI_TimeLine::~UI_TimeLine() = default;

void UI_TimeLine::SetDataTimeInfoVec(QVector<RecordSegment_t> vec) {
    m_DataTimeInfoVec = vec;
    m_wallSpans.clear();
    m_wallSpans.reserve(vec.size());
    // Wall-clock seconds are worked out once here, so a paint does no zone lookup per segment.
    for (const RecordSegment_t& s : vec) m_wallSpans.push_back({WallSecs(s.begin), WallSecs(s.end), s.type});
    if (vec.isEmpty()) {
        m_IntervalType = 3600;
        m_LastMoveX = m_MoveX = 0;
        m_pCursor->hide();
    }
    if (!m_pCursor->isHidden()) update();
    LOG(INFO) << "SetDataTimeInfoVec vec.size:" << vec.size();
}

void UI_TimeLine::setTimeRange(QDateTime begin, QDateTime end) {
    m_EndRange = end;
    LOG(INFO) << "setTimeRange" << " beginRange:" << begin.toString(kStamp) << " EndRange:" << end.toString(kStamp);
}

void UI_TimeLine::SetDSTRange(QDateTime begin, QDateTime end) {
    m_DSTBegin = begin;
    m_DSTEnd = end;
}

QDateTime UI_TimeLine::WithZoneOfCur(const QDate& date, const QTime& time) const {
    return WithZoneOf(date, time, m_CurDateTime);
}

// Gives -1 on the day the DST range begins, 1 on the day it ends and 0 otherwise; if both fall on
// one day, the begin wins.
int UI_TimeLine::GetDSTDayType() {
    const QDate day = m_CurDateTime.date();
    if (m_DSTBegin.date() == day) return -1;
    if (m_DSTEnd.date() == day) return 1;
    return 0;
}

// Also rewrites the DST limits, keeping their clock fields but giving them the zone of
// m_CurDateTime, so code that compares against them calls this first.
QDateTime UI_TimeLine::CorrectedDayStart() {
    m_DSTBegin = WithZoneOfCur(m_DSTBegin.date(), m_DSTBegin.time());
    m_DSTEnd = WithZoneOfCur(m_DSTEnd.date(), m_DSTEnd.time());
    QDateTime start = WithZoneOfCur(m_CurDateTime.date(), QTime(0, 0));
    // The range is half-open: a midnight equal to m_DSTBegin is moved back, one equal to m_DSTEnd
    // is not. With a range from 31 March to 27 October, 1 July starts at 23:00 on 30 June in a
    // zone of fixed offset.
    if (start >= m_DSTBegin && start < m_DSTEnd) start = start.addSecs(-3600);
    return start;
}

// Integer division drops the pixels left over. A very narrow widget gives zero or less, which is
// why callers test the width before dividing by it.
int UI_TimeLine::CalcTickWidth() { return (width() - 2 * kMargin) / DayHours(); }

void UI_TimeLine::EnsureTickWidth() {
    // Covers calls that come before the first paint; CalcPaintData works the width out afresh on
    // each paint.
    if (m_TickWidth == 0) m_TickWidth = CalcTickWidth();
}

QString UI_TimeLine::GetTickText(int i) {
    CorrectedDayStart();  // gives the DST range the shown zone
    const int tw = m_TickWidth > 0 ? m_TickWidth : 1;
    // Whole ticks scrolled out of view. With 25 pixels per tick, 1800 seconds per tick and m_MoveX
    // at -60, k is -2, so tick 0 reads 01:00 and tick 1 reads 01:30; the remaining -10 pixels are
    // applied in paintEvent.
    const qint64 k = m_MoveX / tw;
    // Label arithmetic runs on wall-clock fields, so the computer's own zone cannot shift the labels.
    qint64 base = QDateTime(m_CurDateTime.date(), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - k * m_IntervalType;
    // Rounds down to a multiple of the interval. The second modulo keeps the remainder from going
    // negative before 1970: -100 with 60 gives 20, hence -120.
    base -= ((base % m_IntervalType) + m_IntervalType) % m_IntervalType;
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(base + qint64(i) * m_IntervalType, Qt::UTC);
    QDateTime t = WithZoneOfCur(wall.date(), wall.time());
    const int d = GetDSTDayType();
    // In a zone of fixed offset, a range beginning at 02:00 makes the 02:00 tick read 03:00; one
    // ending at 03:00 makes the 03:00 tick read 02:00, so that hour appears twice.
    if (d == -1 && t >= m_DSTBegin) t = t.addSecs(3600);
    if (d == 1 && t >= m_DSTEnd) t = t.addSecs(-3600);
    return t.toString(QStringLiteral("hh:mm"));
}

QMap<int, QVector<QRect>> UI_TimeLine::GetSegmentRects(int margin, int offset) {
    QMap<int, QVector<QRect>> rects;
    if (m_TickWidth <= 0) return rects;
    const qint64 startWall = CorrectedDayStart().toSecsSinceEpoch() + m_CurDateTime.offsetFromUtc();
    const double scale = double(m_TickWidth) / m_IntervalType;
    const int top = height() - 6;
    for (const WallSpan& s : m_wallSpans) {
        const int xb = TruncPixels((s.begin - startWall) * scale + m_MoveX + offset);
        const int xe = TruncPixels((s.end - startWall) * scale + m_MoveX + offset);
        // Type 1 goes under key 1 and other types under key 2. Unlike in paintEvent, nothing is
        // clipped or merged.
        rects[s.type == 1 ? 1 : 2].push_back(QRect(margin + xb, top, xe - xb, 5));
    }
    return rects;
}

void UI_TimeLine::UpdateBorders() {
    EnsureTickWidth();
    m_LeftBorder = 0;
    // The part of the day that does not fit, as a negative offset. At 1800 seconds and 25 pixels
    // per tick the 24 hours take 1200 pixels, 600 of them in view, so the limit is -600; at 3600
    // it is 0.
    m_RightBorder = TruncPixels((-24.0 * m_TickWidth) * (3600.0 / m_IntervalType) *
                                ((3600.0 - m_IntervalType) / 3600.0));
}

void UI_TimeLine::CalcPaintData() {
    m_TickWidth = CalcTickWidth();
    if (m_TickWidth <= 0) return;
    m_Margin = kMargin;
    const int right = DayHours() * m_TickWidth + kMargin;
    int x = m_CursorPos + kMargin + m_MoveX;
    if (x < kMargin) {
        // Scrolls just enough to bring the cursor back to the edge. If it lies 100 pixels past the
        // right edge, m_MoveX drops by 100. During a drag the scroll stays put and only the drawn
        // cursor is held at the edge.
        if (!m_bMoving) m_MoveX = m_LastMoveX = m_MoveX - x + kMargin;
        x = kMargin;
    } else if (x > right) {
        if (!m_bMoving) m_MoveX = m_LastMoveX = m_MoveX - x + right;
        x = right;
    }
    // Moved only on a real change, as moving a child during a paint can ask for another paint. The
    // 5 centres the 11-pixel cursor on x.
    if (m_pCursor->pos() != QPoint(x - 5, 0)) m_pCursor->move(x - 5, 0);
    if (m_DataTimeInfoVec.isEmpty()) m_MoveX = m_LastMoveX = 0;
}

void UI_TimeLine::paintEvent(QPaintEvent*) {
    m_lastPaintVisits = 0;
    CalcPaintData();
    if (m_TickWidth <= 0) return;
    const int h = height();
    const int w = width();
    QPainter painter(this);

    // A solid rectangle with a one-pixel pen of its own colour covers one pixel more each way than its
    // size; filling that area draws the same pixels in one pass.
    const auto solid = [&painter](const QRect& r, const QColor& c) {
        painter.fillRect(QRect(r.left(), r.top(), r.width() + 1, r.height() + 1), c);
    };
    solid(QRect(0, h - 6, w, h), kBandColour);

    // One walk over the segments: visible rectangles only, and touching ones of a colour merged, since
    // the merged bar covers exactly the same pixels.
    QVector<QRect> blue, accent;
    // Brought to wall-clock seconds like the cached spans, so the two can be subtracted.
    const qint64 startWall = CorrectedDayStart().toSecsSinceEpoch() + m_CurDateTime.offsetFromUtc();
    const double scale = double(m_TickWidth) / m_IntervalType;
    for (const WallSpan& s : m_wallSpans) {
        ++m_lastPaintVisits;
        const int left = kMargin + TruncPixels((s.begin - startWall) * scale + m_MoveX);
        const int right = kMargin + TruncPixels((s.end - startWall) * scale + m_MoveX);
        if (right < -1 || left > w) continue;
        QVector<QRect>& list = s.type == 1 ? accent : blue;
        // Clipping to just outside the widget keeps far-away ends from making huge rectangles, and
        // r is at least l, so the width is not negative.
        const int l = std::max(left, -1);
        const int r = std::max(std::min(right, w + 1), l);
        // Only the last rectangle of the colour is compared, so segments must come in order of
        // begin; one starting further left would lose its left part. A bar at 10 of width 5 fills
        // pixels 10 to 15, so one starting at 16 joins it.
        if (!list.isEmpty() && l <= list.back().left() + list.back().width() + 1) {
            QRect& last = list.back();
            last.setWidth(std::max(last.width(), r - last.left()));
        } else {
            list.push_back(QRect(l, h - 6, r - l, 5));
        }
    }
    // Accent bars are drawn second and so cover blue ones where they overlap.
    for (const QRect& r : blue) solid(r, kSegmentColour);
    for (const QRect& r : accent) solid(r, kAccentSegmentColour);

    const int hours = DayHours();
    // Keeps the sign of m_MoveX, so a scroll to the left shifts the ticks left by less than one
    // tick. The extra ticks at -1 and hours + 1 fill the gaps this leaves at the edges.
    const int rem = m_MoveX % m_TickWidth;
    QPen white(QColor(QStringLiteral("#FFFFFF")));
    white.setWidth(3);
    painter.setPen(white);
    for (int i = -1; i <= hours + 1; ++i) {
        const int x = i * m_TickWidth + kMargin + rem;
        painter.drawLine(x, h - 13, x, h - 12);
    }
    QFont font(QStringLiteral("微软雅黑"), 8);
    font.setPixelSize(10);
    painter.setFont(font);
    for (int i = -1; i <= hours + 1; ++i) {
        const int x = i * m_TickWidth + kMargin + rem;
        painter.drawText(QPoint(x - 15, h - 21), GetTickText(i));
    }
}

void UI_TimeLine::ChangeInterval(bool bLonger) {
    m_bMoving = true;
    EnsureTickWidth();
    const int count = int(sizeof(kIntervals) / sizeof(kIntervals[0]));
    int pos = 0;
    while (pos < count && kIntervals[pos] != m_IntervalType) ++pos;
    // An interval outside the table is treated as the longest one.
    if (pos == count) pos = count - 1;
    const int old = m_IntervalType;
    int next = old;
    if (bLonger && pos + 1 < count) next = kIntervals[pos + 1];
    if (!bLonger && pos > 0) next = kIntervals[pos - 1];
    m_IntervalType = next;
    if (next != old && m_TickWidth > 0) {
        // Keeps the cursor in place on screen. At 25 pixels per tick, going from 3600 to 1800 with
        // m_CursorPos 300 and no scroll gives m_MoveX -300 and m_CursorPos 600, again 300
        // together. The clamp below may still shift it near the ends of the day.
        const double t = double(m_CursorPos) / m_TickWidth * old;
        m_MoveX = m_LastMoveX = TruncPixels(m_TickWidth * (t / old - t / next) + m_MoveX);
        m_CursorPos = int((qint64(m_CursorPos) * old) / next);
    }
    // Has to follow the change of m_IntervalType, on which the right border depends.
    UpdateBorders();
    if (m_MoveX < m_RightBorder)
        m_MoveX = m_RightBorder;
    else if (m_MoveX > m_LeftBorder)
        m_MoveX = m_LeftBorder;
    update();
    m_bMoving = false;
}

void UI_TimeLine::wheelEvent(QWheelEvent* event) {
    // Positive wheel steps zoom in; zero and negative ones zoom out.
    ChangeInterval(event->angleDelta().y() < 1);
    event->accept();
}

void UI_TimeLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_IntervalType == 3600) return;
    m_bMoving = true;
    m_PressX = event->pos().x();
    UpdateBorders();
}

void UI_TimeLine::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_IntervalType == 3600 || !m_bMoving) return;
    const int dx = event->pos().x() - m_PressX;
    m_MoveX = m_LastMoveX + dx;
    if (m_MoveX < m_RightBorder)
        m_MoveX = m_RightBorder;
    else if (m_MoveX > m_LeftBorder)
        m_MoveX = m_LeftBorder;
    update();
    // Rebased after the clamp so that turning back scrolls at once. From offset 0, a pull of 40 is
    // clamped to 0 and leaves -40 here; moving back to 30 then gives -10.
    m_LastMoveX = m_MoveX - dx;
}

void UI_TimeLine::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_IntervalType == 3600 || !m_bMoving) return;
    m_bMoving = false;
    m_LastMoveX += event->pos().x() - m_PressX;
    m_MoveX = m_LastMoveX;
}

void UI_TimeLine::CursorMove() {
    if (!m_bMoving) return;
    // Not clamped here; CalcPaintData keeps the drawn cursor in view and CursorRelease clamps the
    // drop.
    m_CursorPos = m_CursorPressPos - m_CursorPressX + m_pCursor->LastGlobalX();
    update();
}

void UI_TimeLine::CursorRelease(bool pressed) {
    m_bMoving = pressed;
    if (m_IntervalType == 3600) m_MoveX = 0;
    if (pressed) {
        m_CursorPressX = m_pCursor->LastGlobalX();
        m_CursorPressPos = m_CursorPos;
        update();
        return;
    }
    EnsureTickWidth();
    if (m_TickWidth <= 0) {  // nothing is drawn, so there is no time to drop at
        m_CursorPos = m_CursorPressPos;
        return;
    }
    // Limits are in global coordinates to match LastGlobalX.
    const int left = mapToGlobal(QPoint(0, 0)).x() + m_Margin;
    const int right = left + DayHours() * m_TickWidth;
    const int xp = std::max(left, std::min(right, m_pCursor->LastGlobalX()));
    m_CursorPos = m_CursorPressPos + (xp - m_CursorPressX);

    const QDateTime start = CorrectedDayStart();
    // Pixels back to time: 300 pixels at 25 per tick and 3600 seconds per tick is 43200 seconds,
    // 12 hours after the day start.
    QDateTime t = start.addSecs(TruncPixels(double(m_CursorPos) / m_TickWidth * m_IntervalType));
    QDateTime rightLimit = WithZoneOfCur(m_CurDateTime.date(), QTime(23, 59, 59, 990));
    // Same shift as in CorrectedDayStart, so both ends of the day move together.
    if (rightLimit >= m_DSTBegin && rightLimit < m_DSTEnd) rightLimit = rightLimit.addSecs(-3600);
    if (t < start) {
        LOG(ERROR) << "nowTime over left Limit. " << t.toString(kStamp) << " leftLimit:" << start.toString(kStamp);
        t = start;
    }
    if (t > rightLimit) {
        LOG(ERROR) << "nowTime over Right Limit. " << t.toString(kStamp) << " rightLimit:"
                   << rightLimit.toString(kStamp);
        t = rightLimit;
    }
    // Past the end of the allowed range no seek is sent, just the over-range signal.
    if (t > m_EndRange) {
        LOG(INFO) << "Darg Cursor over EndTime Range. Playback pause." << " nowTime:" << t.toString(kStamp)
                  << " EndRange:" << m_EndRange.toString(kStamp);
        emit sig_OverRange();
    } else {
        emit sig_SeekTo(t.toSecsSinceEpoch());
    }
    update();
}

void UI_TimeLine::SetCurTime(QDateTime dt, qint64 posMs) {
    if (m_bMoving) return;
    // Comes before the same-second test, so the cursor appears once there are segments even if the
    // position has not changed.
    if (m_pCursor->isHidden() && !m_DataTimeInfoVec.isEmpty()) m_pCursor->show();
    // Positions within one second would land on the same pixel, so they cause no repaint.
    if (posMs / 1000 == m_CurPosMs / 1000) return;
    // Set before CorrectedDayStart, which takes the day and the zone from it.
    m_CurDateTime = dt;
    m_CurPosMs = posMs;
    EnsureTickWidth();
    const qint64 start = CorrectedDayStart().toSecsSinceEpoch();
    m_CursorPos = TruncPixels(double(posMs / 1000 - start) / m_IntervalType * m_TickWidth);
    update();
}

void UI_TimeLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetCurTime(m_CurDateTime, m_CurPosMs);
}
