#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The account-expired dialog: shown at most once per sign-in when the business logic reports that the
// sign-in is no longer valid. Its confirmation signs the terminal out on the cloud, off the GUI thread,
// and then asks the main window to log out. It cannot be closed otherwise.
class UI_ForceLogout : public QWidget {
    Q_OBJECT
public:
    explicit UI_ForceLogout(QWidget* parent = nullptr);
    ~UI_ForceLogout() override;

    // Arms the dialog; called after each successful sign-in.
    void SetEnableShow();
    // Shows, raises and activates the dialog when it is armed and not visible; otherwise nothing.
    void ShowOnce();
    bool IsArmed() const { return m_bEnableShow; }

signals:
    // The user confirmed; the cloud logout is on its way.
    void sig_LogoutStarted();
    // The cloud logout call has returned.
    void sig_Logout();

public slots:
    // The user confirmed: disarm, hide, cloud logout, then sig_Logout.
    void slot_Confirm();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitUi();

    QLabel* TitleLabel = nullptr;
    QLabel* label_Line = nullptr;
    QLabel* LogoutTipLabel = nullptr;
    QPushButton* ConfirmButton = nullptr;
    bool m_bEnableShow = true;
};
