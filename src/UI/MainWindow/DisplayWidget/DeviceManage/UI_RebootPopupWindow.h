#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Asks the user to confirm a device reboot. Every button only reports its code; the owner closes it.
class UI_RebootPopupWindow : public QWidget {
    Q_OBJECT
public:
    enum Button { Close = 0, Cancel = 1, Reboot = 2 };

    explicit UI_RebootPopupWindow(QWidget* parent = nullptr);
    ~UI_RebootPopupWindow() override;

signals:
    void sig_ClickButton(int type);

private:
    void InitUi();

    QLabel* TitleLabel = nullptr;
    QLabel* RebootTipLabel = nullptr;
    QLabel* LineLabel = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* RebootButton = nullptr;
};
