/*
 * Shows a popup month and marks days from a string of 31 flags, one character for each possible
 * day. Turning the page clears the flags and emits sig_QueryMonthRecord; the answer is expected
 * through setRecordFlags, which also supplies the device id that later queries need. A day picked
 * while choosing is enabled leaves as sig_ChooseDate and closes the popup.
 */
#include "UI/MainWindow/DisplayWidget/Playback/CalendarV2.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>
#include <QToolButton>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/Translate.h"

CalendarV2::CalendarV2(QWidget* parent) : QCalendarWidget(parent) { InitUi(); }

CalendarV2::~CalendarV2() = default;

void CalendarV2::InitUi() {
    setWindowFlags(windowFlags() | Qt::Popup);
    setWindowTitle(ProgramTitle());
    // An empty format replaces Qt's default red for Saturday and Sunday.
    QTextCharFormat plain;
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    QTextCharFormat header;
    header.setForeground(QColor(0xFF, 0x80, 0x1F));
    header.setBackground(QColor(0x1A, 0x1A, 0x1A));
    setHeaderTextFormat(header);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setLocale(ConfigMgr::instance().GetCurLanguage() == LANGUAGE_EN_US ? QLocale(QLocale::English)
                                                                       : QLocale(QLocale::Chinese));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setStyleSheet(CALENDAR_STYLE);

    // These are the object names Qt gives its own navigation buttons. If either is not found, both
    // keep their default icons.
    auto* prev = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    if (prev && next) {
        prev->setIcon(QIcon(ICON_CALENDAR_PREV));
        next->setIcon(QIcon(ICON_CALENDAR_NEXT));
    }

    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        // setSelectedDate called from code raises selectionChanged as well; without this test,
        // presetting a day would count as a pick and hide the calendar.
        if (!m_bChooseEnable) return;
        emit sig_ChooseDate(selectedDate());
        hide();
    });
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        LOG(INFO) << "CalendarV2 year = " << year << " month = " << month;
        // Flags are indexed by day number alone, so the old month's marks would otherwise appear
        // on the new page until the answer arrives.
        m_sRecordFlags = NoFlags();
        update();
        // No device is known until setRecordFlags has run once, so page turns before that send no
        // query.
        if (m_sIotId.isEmpty()) return;
        // The month is sent as year and two-digit month: March 2024 gives 202403.
        emit sig_QueryMonthRecord(m_sIotId, QDate(year, month, 1).toString(QStringLiteral("yyyyMM")),
                                  m_bCloud);
    });
}

void CalendarV2::SetCloud(bool bCloud) {
    m_bCloud = bCloud;
    m_sRecordFlags = NoFlags();
    update();
}

void CalendarV2::setRecordFlags(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud) {
    LOG(INFO) << "CalendarV2 sMonth = " << sMonth << " sRecordFlags = " << sRecordFlags;
    m_sIotId = sIotId;
    m_sMonth = sMonth;
    m_sRecordFlags = sRecordFlags;
    m_bCloud = bCloud;
    update();
}

void CalendarV2::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const {
    QCalendarWidget::paintCell(painter, rect, date);
    // Cells of the neighbouring months keep the base painting, since their day numbers would pick
    // flags of the month on show.
    if (!date.isValid() || date.month() != monthShown()) return;
    painter->save();
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
    // The length test keeps the index in range: day 1 reads index 0 and day 31 index 30. A string
    // of another length gives no marks, and in a shorter month the last characters go unread.
    if (m_sRecordFlags.size() != 31 || m_sRecordFlags.at(date.day() - 1) != QLatin1Char('1')) return;
    painter->save();
    const QPointF corner = rect.topRight();
    QPainterPath triangle;
    triangle.setFillRule(Qt::OddEvenFill);
    // With the corner at (50, 10) the other two points are (44, 10) and (50, 16), a right-angled
    // triangle with legs of 6 pixels.
    triangle.moveTo(corner);
    triangle.lineTo(corner.x() - 6, corner.y());
    triangle.lineTo(corner.x(), corner.y() + 6);
    triangle.closeSubpath();
    painter->setPen(ACCENT_COLOR);
    painter->setBrush(ACCENT_COLOR);
    painter->drawPath(triangle);
    painter->restore();
}
