#pragma once

#include <QWidget>

class QKeyEvent;
class QLabel;
class QTimer;

// The short top-level notice that a device's PTZ cannot turn any further; hides itself 3000 ms after the
// last ShowTips, or on Esc.
class UI_PTZTips : public QWidget {
    Q_OBJECT
public:
    explicit UI_PTZTips(QWidget* parent = nullptr);
    ~UI_PTZTips() override;

    // (Re)starts the 3000 ms hide timer and shows the notice.
    void ShowTips();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TestPTZ;

    void BuildForm();

    QLabel* label = nullptr;
    QTimer* m_pHideTimer = nullptr;
};
