#pragma once

#include "UI/Common/UI_MoveWidget.h"

class QCloseEvent;
class QLabel;
class QPushButton;
class QScrollArea;

// Confirmation dialog of the one-key alarm (siren and flashing light on the device). Only its confirm
// button emits; every way of closing it just hides it.
class UI_OneKeyAlarm : public UI_MoveWidget {
    Q_OBJECT
public:
    explicit UI_OneKeyAlarm(QWidget* parent = nullptr);
    ~UI_OneKeyAlarm() override;

public slots:
    void Confirm();
    void Cancel();
    void Close();

signals:
    void sig_OneKeyAlarm();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QLabel* label_Line = nullptr;
    QScrollArea* scrollArea = nullptr;
    QLabel* label_Content = nullptr;
    QPushButton* pushButton_Ok = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
};
