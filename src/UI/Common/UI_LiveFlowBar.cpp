/*
 * Counts seconds with a repeating timer and shows them as text beside a dot. StartCount zeroes the
 * count and starts the timer, each timeout runs Tick, and Tick adds one and rewrites the label
 * through FormatElapsed. StopCount and SetPause touch only the timer, so the count and the text
 * survive a stop or a pause.
 */
#include "UI_LiveFlowBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_LiveFlowBar::UI_LiveFlowBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_LiveFlowBar"));
    resize(94, 22);
    setMinimumSize(66, 22);
    setWindowTitle(Tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(8, 5, 8, 5);
    m_pPoint = new QLabel(this);
    m_pPoint->setObjectName(QStringLiteral("label_Point"));
    m_pPoint->setFixedSize(12, 12);
    m_pTime = new QLabel(this);
    m_pTime->setObjectName(QStringLiteral("label_Time"));
    grid->addWidget(m_pPoint, 0, 0);
    grid->addWidget(m_pTime, 0, 1);

    m_pPoint->setStyleSheet(LIVE_FLOW_BAR_BADGE_STYLE);
    m_pTime->setStyleSheet(LIVE_FLOW_BAR_TEXT_STYLE);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(LIVE_FLOW_BAR_FRAME_STYLE);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &UI_LiveFlowBar::Tick);
}

UI_LiveFlowBar::~UI_LiveFlowBar() = default;

void UI_LiveFlowBar::StartCount() {
    m_nElapsed = 0;
    // Written by hand because Tick, the other place that sets the label, first runs a full tick
    // later.
    m_pTime->setText(QStringLiteral("00:00"));
    m_pTimer->start(kTickMs);
}

void UI_LiveFlowBar::StopCount() { m_pTimer->stop(); }

void UI_LiveFlowBar::SetPause(bool bPause) {
    if (bPause) {
        m_pTimer->stop();
    } else {
        // The timer starts with a whole period, so the part of a second that had passed before the
        // pause isn't counted.
        m_pTimer->start(kTickMs);
    }
}

int UI_LiveFlowBar::Elapsed() const { return m_nElapsed; }

bool UI_LiveFlowBar::IsCounting() const { return m_pTimer->isActive(); }

QString UI_LiveFlowBar::Text() const { return m_pTime->text(); }

// 65 gives "01:05" and 3661 gives "01:01:01". The width of 2 is a minimum, so 360000 seconds give
// "100:00:00".
QString UI_LiveFlowBar::FormatElapsed(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    const QChar zero('0');
    if (hours < 1) return QStringLiteral("%1:%2").arg(minutes, 2, 10, zero).arg(secs, 2, 10, zero);
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, zero)
        .arg(minutes, 2, 10, zero)
        .arg(secs, 2, 10, zero);
}

// The count is a number of calls, not a clock reading, so a direct call also moves it on by one
// second.
void UI_LiveFlowBar::Tick() {
    ++m_nElapsed;
    m_pTime->setText(FormatElapsed(m_nElapsed));
}
