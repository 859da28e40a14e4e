#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Asks the user to confirm the deletion of the ticked messages. Not modal; the page keeps the list.
class UI_DeleteMsgWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_DeleteMsgWidget(QWidget* parent = nullptr);
    ~UI_DeleteMsgWidget() override;

signals:
    void sig_ConfirmDeleteMsg();

private:
    void BuildForm();
    void InitUi();

    QLabel* label_Title = nullptr;
    QPushButton* pushButton_close = nullptr;
    QLabel* label_Text = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    QPushButton* pushButton_Delete = nullptr;
};
