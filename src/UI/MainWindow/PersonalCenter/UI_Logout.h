#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Asks the user to confirm a logout. On confirmation the cloud is told off the GUI thread, and
// sig_Logout follows once it has answered or given up.
class UI_Logout : public QWidget {
    Q_OBJECT
public:
    explicit UI_Logout(QWidget* parent = nullptr);
    ~UI_Logout() override;

signals:
    // The user confirmed; the cloud logout is on its way.
    void sig_LogoutStarted();
    // The cloud logout call has returned.
    void sig_Logout();

private:
    void InitUi();
    void slot_Confirm();

    QLabel* TitleLabel = nullptr;
    QLabel* LineLabel = nullptr;
    QLabel* LogoutTipLabel = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* ConfirmButton = nullptr;
    bool m_bPending = false;
};
