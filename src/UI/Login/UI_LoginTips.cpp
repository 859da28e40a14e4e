/*
 * Shows one message at a time in a small toast and hides it again by counting timer ticks.
 * SetTipsType picks the text, resets the count and restarts the timer; slot_HideTick counts up and
 * ends the display. For type 3 the caller has to set the argument first.
 */
#include "UI/Login/UI_LoginTips.h"

#include <QGridLayout>
#include <QLabel>

#include "Common/Constants.h"
#include "Common/Translate.h"

UI_LoginTips::UI_LoginTips(QWidget* parent) : QWidget(parent) {
    BuildForm();
    // Qt::SubWindow keeps the toast a child of its parent, so move() takes the parent's
    // coordinates and stacking among siblings is settled by raise().
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(LOGIN_TIPS_FRAME_STYLE);
    label->setStyleSheet(LOGIN_TIPS_NO_BORDER_STYLE);
    label_text->setStyleSheet(LOGIN_TIPS_TEXT_STYLE);
    m_hideTimer.setObjectName(QStringLiteral("hideTimer"));
    connect(&m_hideTimer, &QTimer::timeout, this, &UI_LoginTips::slot_HideTick);
}

void UI_LoginTips::BuildForm() {
    setObjectName(QStringLiteral("UI_LoginTips"));
    setEnabled(true);
    setFixedSize(376, 80);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(9, 9, 9, 9);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(24, 24);
    label_text = new QLabel(this);
    label_text->setObjectName(QStringLiteral("label_text"));
    label_text->setMaximumSize(376, 60);
    QFont f = label_text->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    label_text->setFont(f);
    label_text->setWordWrap(true);
    // Plain text keeps markup characters in a message or its argument from being interpreted.
    label_text->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0);
    grid->addWidget(label_text, 0, 1);
}

// Only stored here; a text already on display does not change until SetTipsType(3) runs.
void UI_LoginTips::SetTipsArg(const QString& arg) { m_arg = arg; }

void UI_LoginTips::SetTipsType(int type, bool hidden) {
    label->setPixmap(
        QPixmap(ICON_LOGIN_ERROR).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    switch (type) {
        case 0:
            label_text->setText(Tr("Acc wrong"));
            break;
        case 1:
            label_text->setText(Tr("Acc Unregistered"));
            break;
        case 2:
            label_text->setText(Tr("Network wrong"));
            break;
        case 3:
            label_text->setText(Tr("Different Region%1").arg(m_arg));
            break;
        case 4:
            label_text->setText(Tr("System wrong"));
            break;
        case 5:
            label_text->setText(Tr("Acc Expired"));
            break;
        case 6:
            label_text->setText(Tr("Server Stop Tips"));
            break;
        default:
            break;
    }
    // Count and timer start over together, so a second tip that arrives after two ticks still gets
    // its full four seconds. The timer runs even when hidden is true.
    m_ticks = 0;
    m_hideTimer.stop();
    m_hideTimer.start(kTickMs);
    setHidden(hidden);
}

void UI_LoginTips::slot_HideTick() {
    ++m_ticks;
    // Ticks 1 to 3 leave the toast up and the fourth hides it, 4 x 1000 ms after the latest tip.
    // The timer repeats, so it has to be stopped here or it would go on ticking.
    if (m_ticks > 3) {
        hide();
        m_hideTimer.stop();
    }
}
