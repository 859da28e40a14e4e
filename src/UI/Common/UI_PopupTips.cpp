/*
 * Builds a frameless toast around one centred label and lets a timer take it down again. SetText
 * fills the label, ShowTips shows the widget and starts the timer, and the timeout runs
 * slot_ClosePopupTips, which hides the widget and ends the timer.
 */
#include "UI/Common/UI_PopupTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "Common/Translate.h"

UI_PopupTips::UI_PopupTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_PopupTips"));
    resize(380, 40);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("TipLabel"));
    m_label->setFixedHeight(32);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timer_PopupTips"));

    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));
    m_label->setStyleSheet(
        QStringLiteral("QLabel{font-weight: 500;font-size: 14px;color: #ffffffd9;line-height: 20px;}"));

    connect(m_timer, &QTimer::timeout, this, &UI_PopupTips::slot_ClosePopupTips);
}

UI_PopupTips::~UI_PopupTips() = default;

void UI_PopupTips::SetText(const QString& text) { m_label->setText(text); }

QString UI_PopupTips::Text() const { return m_label->text(); }

void UI_PopupTips::ShowTips(int seconds) {
    m_seconds = seconds;
    // An active timer ends the call before show and start, so the stored seconds do not change the
    // interval already running.
    if (m_timer->isActive()) return;
    show();
    // QTimer counts in milliseconds: 3 seconds start it with 3000.
    m_timer->start(m_seconds * 1000);
}

void UI_PopupTips::HideTips() {
    if (isVisible()) hide();
}

void UI_PopupTips::slot_ClosePopupTips() {
    if (isVisible()) hide();
    // The timer is not single-shot: without this stop it would keep firing, stay active and make
    // ShowTips return early for good.
    m_timer->stop();
}
