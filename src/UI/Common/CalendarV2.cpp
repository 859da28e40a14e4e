/*
 * Shows a popup month calendar that marks the days having recordings and reports the day picked.
 * Turning the page clears the marks and emits a query for the new month; the answer comes back
 * through setRecordFlags, which keeps it only if source and month still match what is shown. The
 * marks are one string with a character per day, read by paintCell, so each change to it is
 * followed by updateCells.
 */
#include "CalendarV2.h"

#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>
#include <QToolButton>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/IconPathsPlayback.h"
#include "Common/Translate.h"
#include "Common/Log.h"

namespace {

// Always 31 characters, whatever the month's length, as IsMarked expects.
const QString kNoMarks(31, QLatin1Char('0'));

}  // namespace

CalendarV2::CalendarV2(QWidget* parent) : QCalendarWidget(parent), m_sRecordFlags(kNoMarks) { InitUi(); }

CalendarV2::~CalendarV2() = default;

void CalendarV2::InitUi() {
    setWindowFlags(Qt::Popup);
    setWindowTitle(ProgramTitle());
    const QTextCharFormat plain;
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    QTextCharFormat header;
    header.setForeground(QColor(QStringLiteral("#FF801F")));
    header.setBackground(QColor(QStringLiteral("#1A1A1A")));
    setHeaderTextFormat(header);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    const bool english = ConfigMgr::instance().GetCurLanguage() == LANGUAGE_EN_US;
    setLocale(QLocale(english ? QLocale::English : QLocale::Chinese, QLocale::AnyCountry));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setStyleSheet(QStringLiteral(
        "#qt_calendar_navigationbar { background-color:#1A1A1A; font-size:16px; }"
        "QTableView { background-color:#1A1A1A; selection-background-color:#FF801F; selection-color:white;"
        " font-size:14px; }"));
    // These are the names Qt gives its own navigation buttons; if either is not found, both keep
    // their default icons.
    auto* prev = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    if (prev && next) {
        prev->setIcon(QIcon(ICON_PLAYBACK_ARROW_LEFT));
        next->setIcon(QIcon(ICON_PLAYBACK_ARROW_RIGHT));
    }
    // Connected last, so the setup above can't trigger the slots.
    connect(this, &QCalendarWidget::selectionChanged, this, &CalendarV2::OnSelectionChanged);
    connect(this, &QCalendarWidget::currentPageChanged, this, &CalendarV2::OnPageChanged);
}

void CalendarV2::SetChooseEnable(bool bEnable) { m_bChooseEnable = bEnable; }

// Marks of the former source don't apply to the new one, so they go at once; no query is sent from
// here.
void CalendarV2::SetCloud(bool bCloud) {
    m_bCloud = bCloud;
    m_sRecordFlags = kNoMarks;
    updateCells();
}

QString CalendarV2::ShownMonth() const { return QDate(yearShown(), monthShown(), 1).toString(QStringLiteral("yyyyMM")); }

void CalendarV2::setRecordFlags(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud) {
    LOG(INFO) << "CalendarV2 sMonth = " << sMonth << " sRecordFlags = " << sRecordFlags;
    // Checked before anything is stored, so a dropped answer changes neither the device nor the
    // marks.
    if (bCloud != m_bCloud) {
        LOG(INFO) << "CalendarV2 answer of the other source dropped.";
        return;
    }
    m_sIotId = sIotId;
    m_sMonth = sMonth;
    // A late answer for a month the user has turned away from marks nothing.
    m_sRecordFlags = sMonth == ShownMonth() ? sRecordFlags : kNoMarks;
    updateCells();
}

// Day 1 is at index 0, so day 3 reads index 2. A string of any length other than 31 marks nothing.
bool CalendarV2::IsMarked(int day) const {
    return m_sRecordFlags.size() == 31 && day >= 1 && day <= 31 && m_sRecordFlags.at(day - 1) == QLatin1Char('1');
}

void CalendarV2::OnSelectionChanged() {
    // With choosing disabled the selection still moves, but the popup stays open and no date is
    // reported.
    if (!m_bChooseEnable) return;
    emit sig_ChooseDate(selectedDate());
    hide();
}

void CalendarV2::OnPageChanged(int year, int month) {
    LOG(INFO) << "CalendarV2 year = " << year << " month = " << month;
    m_sRecordFlags = kNoMarks;
    updateCells();
    // The device id is known only once setRecordFlags has accepted an answer; until then turning
    // the page queries nothing.
    if (m_sIotId.isEmpty()) return;
    emit sig_QueryMonthRecord(m_sIotId, QDate(year, month, 1).toString(QStringLiteral("yyyyMM")), m_bCloud);
}

void CalendarV2::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const {
    QCalendarWidget::paintCell(painter, rect, date);
    // The grid also shows days of the neighbouring months; the flags don't cover those, so they
    // keep the base look.
    if (!date.isValid() || date.month() != monthShown() || date.year() != yearShown()) return;
    painter->save();
    painter->setPen(Qt::white);
    // Drawn over the base class's number to make it white in every cell of the shown month.
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
    if (!IsMarked(date.day())) return;
    painter->save();
    const QColor accent(QStringLiteral("#FF801F"));
    painter->setPen(accent);
    painter->setBrush(accent);
    // A filled triangle in the top right corner with legs of 6 pixels: for a corner at (39, 0) the
    // other points are (33, 0) and (39, 6).
    const QPoint tr = rect.topRight();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(tr);
    path.lineTo(tr.x() - 6, tr.y());
    path.lineTo(tr.x(), tr.y() + 6);
    path.closeSubpath();
    painter->drawPath(path);
    painter->restore();
}
