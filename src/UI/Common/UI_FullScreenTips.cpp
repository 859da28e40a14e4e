/*
 * Builds a one-line hint widget and controls how long it stays up. ShowTips starts the timer and
 * shows the widget, and either the timeout or HideTips takes it down again. Esc goes another way:
 * the key handler hides the hint and emits sig_FullScreen(false), leaving the change of window
 * state to whoever is connected.
 */
#include "UI_FullScreenTips.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_FullScreenTips::UI_FullScreenTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_FullScreenTips"));
    resize(386, 72);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 3, 0, 3);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setFont(QFont(QStringLiteral("微软雅黑")));
    m_pLabel->setAlignment(Qt::AlignCenter);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addWidget(m_pLabel, 0, 1);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pLabel->setStyleSheet(FULL_SCREEN_TIPS_TEXT_STYLE);
    setStyleSheet(FULL_SCREEN_TIPS_PANEL_STYLE);
    m_pLabel->setText(Tr("Live Exit FullScreen"));

    m_pHideTimer = new QTimer(this);
    m_pHideTimer->setObjectName(QStringLiteral("hideTimer"));
    connect(m_pHideTimer, &QTimer::timeout, this, &UI_FullScreenTips::OnHideTimeout);
}

UI_FullScreenTips::~UI_FullScreenTips() = default;

void UI_FullScreenTips::ShowTips() {
    // start on a running timer begins the full 5000 ms again, so repeated calls extend the
    // display.
    m_pHideTimer->start(kHideMs);
    show();
}

void UI_FullScreenTips::HideTips() {
    m_pHideTimer->stop();
    if (isVisible()) hide();
}

bool UI_FullScreenTips::IsHideTimerActive() const { return m_pHideTimer->isActive(); }

void UI_FullScreenTips::OnHideTimeout() {
    // The timer repeats, so later timeouts find the hint already hidden and change nothing.
    if (isVisible()) hide();
}

// Esc ends here. Other keys go to the base class, which ignores the event so that it can travel on
// to the parent widget.
void UI_FullScreenTips::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (isVisible()) hide();
        emit sig_FullScreen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}
