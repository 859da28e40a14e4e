#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The small frameless dialog that tells the user the network is gone. The composition root shows and
// hides it with setHidden on every reachability change; either of its buttons only hides it.
class UI_NetworkTips : public QWidget {
    Q_OBJECT
public:
    explicit UI_NetworkTips(QWidget* parent = nullptr);
    ~UI_NetworkTips() override;

private:
    void BuildForm();

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_close = nullptr;
    QLabel* label_Tips = nullptr;
    QPushButton* pushButton_ok = nullptr;
};
