#pragma once

#include <QWidget>

#include "Common/AccountRecords.h"
#include "Common/SharedTypes.h"

class QPushButton;
class UI_AboutUs;
class UI_Logout;
class UI_SystemSetting;
class UI_UpgradeNotFound;
class UI_UpgradeNotice;

// The personal-centre drop-down below the menu bar's menu button: settings, upgrade check, web site,
// user guide, about and logout. It owns those dialogs and passes their requests on as its signals.
class UI_PersonalCenter : public QWidget {
    Q_OBJECT
public:
    explicit UI_PersonalCenter(QWidget* parent = nullptr);
    ~UI_PersonalCenter() override;

    // Hides the menu and asks the cloud for an upgrade offer off the GUI thread.
    void CheckUpgrade();
    // Shows the answer of an upgrade check: the notice, the no-update dialog or the forced logout.
    void HandleUpgradeResult(int code, const VersionUpgradeInfo_t& info);
    bool IsCheckingUpgrade() const { return m_bChecking; }

    UI_SystemSetting* systemSetting() const { return m_pSystemSetting; }
    UI_AboutUs* aboutUs() const { return m_pAboutUs; }
    UI_UpgradeNotice* upgradeNotice() const { return m_pUpgradeNotice; }
    UI_UpgradeNotFound* upgradeNotFound() const { return m_pUpgradeNotFound; }
    UI_Logout* logoutDialog() const { return m_pLogout; }

signals:
    void sig_Logout();
    void sig_ChangeLanguage(LanguageStyle language);
    // The video-auto-pause switch of the settings.
    void sig_CheckState(bool bChecked);
    void sig_TokenFailLogout();
    // A confirmed logout has started: recordings end before the cloud is told.
    void sig_LogoutStarted();

private:
    void InitUi();
    void ConnectSignals();
    // Hides the menu and opens the address that the translation of key holds.
    void OpenTranslatedAddress(const char* key);

    QPushButton* pushButton_SystemSetting = nullptr;
    QPushButton* pushButton_Upgrade = nullptr;
    QPushButton* pushButton_Norvikcom = nullptr;
    QPushButton* pushButton_Guide = nullptr;
    QPushButton* pushButton_aboutUs = nullptr;
    QPushButton* pushButton_Logout = nullptr;
    UI_SystemSetting* m_pSystemSetting = nullptr;
    UI_AboutUs* m_pAboutUs = nullptr;
    UI_UpgradeNotice* m_pUpgradeNotice = nullptr;
    UI_UpgradeNotFound* m_pUpgradeNotFound = nullptr;
    UI_Logout* m_pLogout = nullptr;
    bool m_bChecking = false;
};
