/*
 * Moves a window by keeping the cursor at a fixed distance from its top-left corner: the press
 * stores that distance and the moves subtract it from the cursor position.
 */
#include "UI/Common/UI_MoveWidget.h"

#include <QMouseEvent>

UI_MoveWidget::UI_MoveWidget(QWidget* parent) : QWidget(parent) {}

UI_MoveWidget::~UI_MoveWidget() = default;

void UI_MoveWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (event->pos().y() < kDragStripHeight) {
        // Full screen has to end before the offset is taken, since it depends on the window's
        // frame position.
        if (isFullScreen()) {
            showNormal();
        }
        m_pressed = true;
        // A window at (100, 100) pressed at (130, 110) stores (30, 10). A cursor at (230, 210)
        // then puts it at (200, 200).
        m_offset = event->globalPos() - frameGeometry().topLeft();
    }
    event->accept();
}

void UI_MoveWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && event->buttons() != Qt::NoButton) {
        move(event->globalPos() - m_offset);
        event->accept();
    }
}

void UI_MoveWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
}
