#pragma once

#include <QDateTime>
#include <QLabel>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

// One recording segment on the time line, in the device's zone. The time line reads begin, end and type;
// the daylight-saving fields travel with the record for its producer.
struct RecordSegment_t {
    QDateTime begin;
    QDateTime end;
    int type = 0;
    QString DSTBegin;
    QString DSTEnd;
    int DSTOffset = 60;
};

// The draggable play-position marker of the time line. It only reports the left button; the picture is
// its child label.
class UI_TimeLineCursor : public QLabel {
    Q_OBJECT
public:
    explicit UI_TimeLineCursor(QWidget* parent = nullptr);
    ~UI_TimeLineCursor() override;

    // Global x of the pointer at the last press, move or release.
    int LastGlobalX() const { return m_lastGlobalX; }

signals:
    void sig_CursorMove();
    void sig_CursorbMoving(bool bMoving);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lastGlobalX = 0;
};

// Time line of one day: recordings as bars on a band, "hh:mm" ticks and a cursor at the play position.
// Five zoom steps (60 s to 3600 s per tick); the zoomed day scrolls sideways; a dropped cursor seeks.
// Days on which daylight saving starts or ends have 23 or 25 hours.
class UI_TimeLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 15;

    explicit UI_TimeLine(QWidget* parent = nullptr);
    ~UI_TimeLine() override;

    void SetDataTimeInfoVec(QVector<RecordSegment_t> vec);
    void setTimeRange(QDateTime begin, QDateTime end);
    void SetDSTRange(QDateTime begin, QDateTime end);
    void SetCurTime(QDateTime dt, qint64 posMs);
    void ChangeInterval(bool bLonger);

    // Read-only views for the bar and for checks.
    int IntervalType() const { return m_IntervalType; }
    int TickWidth() const { return m_TickWidth; }
    int MoveX() const { return m_MoveX; }
    int CursorPos() const { return m_CursorPos; }
    int RightBorder() const { return m_RightBorder; }
    bool IsMoving() const { return m_bMoving; }
    QDateTime CurDateTime() const { return m_CurDateTime; }
    QDateTime EndRange() const { return m_EndRange; }
    int SegmentCount() const { return m_DataTimeInfoVec.size(); }
    UI_TimeLineCursor* Cursor() const { return m_pCursor; }
    // Segments looked at by the last paint; never more than the list holds.
    int LastPaintSegmentVisits() const { return m_lastPaintVisits; }
    // -1 on the day daylight saving starts, +1 on the day it ends, else 0.
    int GetDSTDayType();
    // Hours of the shown day: 23, 24 or 25.
    int DayHours() { return 24 + GetDSTDayType(); }
    // The instant at which the device's wall clock shows 00:00 of the shown day.
    QDateTime CorrectedDayStart();
    // Label of tick i at the current zoom and scroll.
    QString GetTickText(int i);
    // Rectangles of the segments at the current geometry: key 1 for type 1, key 2 for the rest.
    QMap<int, QVector<QRect>> GetSegmentRects(int margin, int offset);
    // Pixels per tick for the current width and day; 0 when the width leaves no whole pixel.
    int CalcTickWidth();

signals:
    void sig_SeekTo(qlonglong timeSec);
    void sig_OverRange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A segment's begin and end as wall-clock fields read as UTC seconds, kept with each hand-over so a
    // paint does no date arithmetic per segment.
    struct WallSpan {
        qint64 begin = 0;
        qint64 end = 0;
        int type = 0;
    };

    void CalcPaintData();
    void CursorRelease(bool pressed);
    void CursorMove();
    void UpdateBorders();
    void EnsureTickWidth();
    QDateTime WithZoneOfCur(const QDate& date, const QTime& time) const;

    UI_TimeLineCursor* m_pCursor = nullptr;
    QVector<RecordSegment_t> m_DataTimeInfoVec;
    QVector<WallSpan> m_wallSpans;
    QDateTime m_CurDateTime;
    qint64 m_CurPosMs = 0;
    int m_CursorPos = 0;
    int m_IntervalType = 3600;
    int m_TickWidth = 0;
    int m_Margin = 0;
    int m_MoveX = 0;
    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_LastMoveX = 0;
    bool m_bMoving = false;
    int m_PressX = 0;
    int m_CursorPressX = 0;
    int m_CursorPressPos = 0;
    QDateTime m_DSTBegin;
    QDateTime m_DSTEnd;
    QDateTime m_EndRange;
    int m_lastPaintVisits = 0;
};
