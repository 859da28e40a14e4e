#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The row of page controls under a paged list: left arrow, page number, right arrow. It only reports the
// page the user asked for; its owner clamps it, shows that page and writes it back with SetPage.
class UI_PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_PageWidget(QWidget* parent = nullptr);
    ~UI_PageWidget() override;

    void SetPage(int page);
    // The number in the field; 0 when it holds none.
    int GetPage() const;
    // The number field hands the keyboard focus to owner. When the focus has already gone elsewhere (the
    // user clicked a tick box or a button, whose click is still under way) it stays there.
    void GiveUpFocusTo(QWidget* owner);

signals:
    void sig_ChangePage(int page);
    void sig_LineChangePage(int page);

private:
    void BuildForm();

    QPushButton* pushButton_Left = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButton_Right = nullptr;
    bool m_bEnter = false;
};
