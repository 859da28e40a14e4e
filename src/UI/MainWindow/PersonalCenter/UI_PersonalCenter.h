#pragma once

#include <QWidget>

#include "Common/SharedTypes.h"

// The personal-centre drop-down below the menu bar's menu button. For now an empty styled menu with the
// signals the main window routes; its entries and dialogs come later.
class UI_PersonalCenter : public QWidget {
    Q_OBJECT
public:
    explicit UI_PersonalCenter(QWidget* parent = nullptr);
    ~UI_PersonalCenter() override;

signals:
    void sig_Logout();
    void sig_ChangeLanguage(LanguageStyle language);
    // The video-auto-pause switch of the settings.
    void sig_CheckState(bool bChecked);
    void sig_TokenFailLogout();
};
