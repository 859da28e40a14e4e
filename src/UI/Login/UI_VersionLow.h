#pragma once

#include <QWidget>

#include "UI/Login/NoticeDialogForm.h"

class QPushButton;

// Shown when the cloud refuses a login because the client is too old: offers the download page and an
// OK button. Closing only hides it.
class UI_VersionLow : public QWidget {
    Q_OBJECT
public:
    explicit UI_VersionLow(QWidget* parent = nullptr);
    ~UI_VersionLow() override;

private:
    NoticeDialogForm m_form;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};
