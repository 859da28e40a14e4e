#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shown when the cloud refuses a login because the account must first be upgraded to the new account
// system in the mobile app. Only an OK button; closing only hides it.
class UI_AccountMerge : public QWidget {
    Q_OBJECT
public:
    explicit UI_AccountMerge(QWidget* parent = nullptr);
    ~UI_AccountMerge() override;

private:
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_tips = nullptr;
    QPushButton* m_yes = nullptr;
};
