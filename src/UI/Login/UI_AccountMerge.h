#pragma once

#include <QWidget>

#include "UI/Login/NoticeDialogForm.h"

class QPushButton;

// Shown when the cloud refuses a login because the account must first be upgraded to the new account
// system in the mobile app. Only an OK button; closing only hides it.
class UI_AccountMerge : public QWidget {
    Q_OBJECT
public:
    explicit UI_AccountMerge(QWidget* parent = nullptr);
    ~UI_AccountMerge() override;

private:
    NoticeDialogForm m_form;
    QPushButton* m_yes = nullptr;
};
