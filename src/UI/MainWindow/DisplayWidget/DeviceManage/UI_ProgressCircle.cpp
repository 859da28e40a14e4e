/*
 * Draws a ring that fills with a percentage and shows the same number in a label at its centre.
 * SetValue stores the clamped value, updates the label at once and schedules a repaint; paintEvent
 * derives the arc from the stored value alone.
 */
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_ProgressCircle.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

UI_ProgressCircle::UI_ProgressCircle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_ProgressCircle"));
    resize(140, 140);
    PercentLabel = new QLabel(this);
    PercentLabel->setObjectName(QStringLiteral("PercentLabel"));
    PercentLabel->setGeometry(40, 58, 60, 24);
    PercentLabel->setAlignment(Qt::AlignCenter);
    PercentLabel->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 24px; color: #D9FFFFFF;"));
    PercentLabel->setText(QStringLiteral("1%"));
}

UI_ProgressCircle::~UI_ProgressCircle() = default;

void UI_ProgressCircle::SetValue(int value) {
    m_nValue = std::clamp(value, 0, 100);
    PercentLabel->setText(QStringLiteral("%1%").arg(m_nValue));
    update();
}

void UI_ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRect ring = rect().adjusted(20, 20, -20, -20);

    QColor back(0xFF, 0x80, 0x1F);
    back.setAlpha(51);
    painter.setPen(QPen(back, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawArc(ring, 0, 360 * 16);

    QLinearGradient gradient(0, 0, 0, 400);
    gradient.setColorAt(0, QColor(0xFF, 0x80, 0x1F));
    gradient.setColorAt(1, QColor(0xFF, 0x80, 0x1F));
    painter.setPen(QPen(QBrush(gradient), 10, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so 90
    // * 16 starts at the top. Multiplying before dividing keeps the integer arithmetic useful: 33
    // gives 11880 / 100 = 118 degrees.
    painter.drawArc(ring, 90 * 16, (m_nValue * 360 / 100) * 16);
}
