/*
 * Shows a small notice over the live picture and takes it away by timer or by Esc. ShowTips is the
 * entry point: it restarts the one timer, whose timeout hides the widget, so repeated calls
 * prolong the same notice.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

namespace {
constexpr int kHideMs = 3000;
}

UI_PTZTips::UI_PTZTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    BuildForm();
    // Changing window flags hides a widget in Qt, so the notice stays out of sight until ShowTips
    // shows it.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Keeps this notice from counting among the windows whose closing ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    label->setText(QObject::tr("Live PTZ Rotate"));
    label->setStyleSheet(PTZ_TIPS_TEXT_STYLE);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(PTZ_TIPS_PANEL_STYLE);

    m_pHideTimer = new QTimer(this);
    connect(m_pHideTimer, &QTimer::timeout, this, [this] {
        // The timer is not single-shot and goes on firing after the notice is gone; the check
        // turns those ticks into no-ops.
        if (isVisible()) hide();
    });
}

UI_PTZTips::~UI_PTZTips() = default;

void UI_PTZTips::BuildForm() {
    setObjectName(QStringLiteral("UI_PTZTips"));
    resize(274, 39);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 3, 0, 3);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(QFont(QStringLiteral("微软雅黑")));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 1);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
}

void UI_PTZTips::ShowTips() {
    // Starting a running timer begins its period anew: calls at 0 and 2000 ms hide the notice at
    // 5000 ms.
    m_pHideTimer->start(kHideMs);
    show();
}

void UI_PTZTips::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (isVisible()) hide();
        // Returns without the base class, so Esc counts as handled and is not passed to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}
