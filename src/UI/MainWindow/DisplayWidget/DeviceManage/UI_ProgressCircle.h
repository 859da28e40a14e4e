#pragma once

#include <QWidget>

class QLabel;

// Circular percentage indicator of the reboot progress dialog.
class UI_ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit UI_ProgressCircle(QWidget* parent = nullptr);
    ~UI_ProgressCircle() override;

    // Clamps to 0..100, shows "<value>%" and repaints.
    void SetValue(int value);
    int Value() const { return m_nValue; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* PercentLabel = nullptr;
    int m_nValue = 1;
};
