#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <functional>

#include "Common/AccountRecords.h"
#include "Common/CountryCodeConfig.h"
#include "Common/LoginRecords.h"
#include "UI/Common/UI_MoveWidget.h"

class QKeyEvent;
class QLabel;
class QPaintEvent;
class QPushButton;
class QStackedWidget;
class UI_AccountMerge;
class UI_BeLogging;
class UI_CountryCode;
class UI_CustomerServiceCenter;
class UI_DownloadApp;
class UI_LoginLast;
class UI_LoginNext;
class UI_LoginTips;
class UI_UpgradeNotice;
class UI_VerificationCode;
class UI_VersionLow;

// The sign-in window: a background picture, the stack of login pages in a fixed card, and every
// sign-in popup. It never talks to the cloud: page requests leave through its signals, and the sign-in
// logic's results come back to its slots.
class UI_MainLogin : public UI_MoveWidget {
    Q_OBJECT
public:
    // Stack pages, in index order.
    enum Page { PageLast = 0, PageNext = 1, PageApp = 2, PageLogging = 3 };

    explicit UI_MainLogin(QWidget* parent = nullptr);
    ~UI_MainLogin() override;

    // Called by the composition root.
    void LoginSuccess();
    void LoginFail();
    bool IsContinueLastPlay() const { return m_continueLastPlay; }
    void SetContinueLastPlay(bool on) { m_continueLastPlay = on; }
    void SetCustomerServiceUserId(const QString& uid);
    void RequestCustomerService();

    // Ends the process at once with the code (after asking the application to quit); tests replace it.
    static std::function<void(int)>& ProcessExit();

    // The background picture for a start second and a language.
    static QString ChooseBackground(qint64 unixSeconds, const QString& language);
    QString backgroundPath() const { return m_backgroundPath; }

    // Where the tip toast sits, in window coordinates, and where the region picker opens, relative
    // to the window's screen position.
    static constexpr int kTipsX = 947;
    static constexpr int kTipsY = 649;
    static constexpr int kRegionDx = 971;
    static constexpr int kRegionDy = 381;

    // The popups and the mask (owned by the window for the whole run).
    QLabel* mask() const { return m_mask; }
    UI_CountryCode* regionPicker() const { return m_countryCode; }
    UI_VerificationCode* verificationDialog() const { return m_verification; }
    UI_LoginTips* tipToast() const { return m_tips; }
    UI_UpgradeNotice* upgradeNotice() const { return m_upgradeNotice; }
    UI_CustomerServiceCenter* customerService() const { return m_customerService; }
    UI_VersionLow* versionLowDialog() const { return m_versionLow; }
    UI_AccountMerge* accountMergeDialog() const { return m_accountMerge; }

signals:
    void LoginSignal(int code, QString region, QString local, QString account, QString pwd);
    void sig_SendAgain();
    void sig_EnterCode(QString code);
    void sig_Known();
    void sig_CancelUpgrade();
    void sig_GetCustomerConfig();

public slots:
    void slot_LoginLast(LoggedInfo_t loggedinfo, AreaInfo_t areainfo);
    void slot_LoginNext(AreaInfo_t areainfo);
    void slot_Logging();
    void slot_PwdWrong();
    void slot_Unregistered();
    void slot_LoginErrorResp();
    void slot_DifferentRegion(QString Check_country_code, QString Check_phone_code);
    void slot_beStopServering();
    void slot_VersionLow();
    void slot_AccountMerge();
    void slot_showVerification(QString sMainAccout);
    void slot_RequestCodeTooOften(QString sMainAccout);
    void slot_RequestCodeOvermuch(QString sMainAccout);
    void slot_CodeWrong();
    void slot_CodeExpried();
    void slot_StopServeInfo(QDateTime begin, QDateTime end);
    void slot_VersionUpgradeInfo(bool bEnableUpgrade, bool bForceUpgrade, QString sVersion,
                                 QString sDescription, QString sUrl);
    void slot_GetCustomerConfigReponse(CustomerConfigInfo_t info);
    void slot_Logout();

    void minWindow();
    void maxWindow();
    void closeWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    void InitUi();
    void ConnectSignals();
    void ShowTip(int type);
    void ShowLoginNextPage();
    void ContactUs();

    // The form.
    QPushButton* pushButton_min = nullptr;
    QPushButton* pushButton_max = nullptr;
    QPushButton* pushButton_close = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    UI_LoginLast* page_Last = nullptr;
    UI_LoginNext* page_Next = nullptr;
    UI_DownloadApp* page_App = nullptr;
    UI_BeLogging* page_Logging = nullptr;
    QLabel* label_Company = nullptr;

    QLabel* m_mask = nullptr;
    UI_CountryCode* m_countryCode = nullptr;
    UI_VerificationCode* m_verification = nullptr;
    UI_LoginTips* m_tips = nullptr;
    UI_UpgradeNotice* m_upgradeNotice = nullptr;
    UI_CustomerServiceCenter* m_customerService = nullptr;
    UI_VersionLow* m_versionLow = nullptr;
    UI_AccountMerge* m_accountMerge = nullptr;
    bool m_continueLastPlay = true;
    QPixmap m_background;
    QString m_backgroundPath;
};
