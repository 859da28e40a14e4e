#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// Stands in for the tile grid when there is nothing to list: choose a device, or no messages.
class UI_MsgTips : public QWidget {
    Q_OBJECT
public:
    enum Style { StyleChooseDevice = 0, StyleEmpty = 1 };

    explicit UI_MsgTips(QWidget* parent = nullptr);
    ~UI_MsgTips() override;

    void SetUserStyle(int style);
    int UserStyle() const { return m_style; }

private:
    void BuildForm();

    QStackedWidget* stackedWidget = nullptr;
    QLabel* label_Pic = nullptr;
    QLabel* label_text = nullptr;
    QPushButton* pushButton_Refresh = nullptr;
    int m_style = -1;
};
