#pragma once

#include <QPoint>
#include <QWidget>

class QMouseEvent;

// Base of the frameless dialogs: a left press in the top 40 pixels starts dragging the window.
class UI_MoveWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_MoveWidget(QWidget* parent = nullptr);
    ~UI_MoveWidget() override;

    // Height of the strip at the top that starts a drag.
    static constexpr int kDragStripHeight = 40;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    QPoint m_offset;
};
