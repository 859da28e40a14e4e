#pragma once

#include <QWidget>

class QLabel;

// The page shown over the device tree when the account has no device.
class UI_DeviceTreeEmpty : public QWidget {
    Q_OBJECT
public:
    explicit UI_DeviceTreeEmpty(QWidget* parent = nullptr);

    // Sets the two texts again.
    void RefreshTexts();

private:
    void BuildForm();

    QLabel* label_Icon = nullptr;
    QLabel* label_NoDevice = nullptr;
    QLabel* label_addByApp = nullptr;
};
