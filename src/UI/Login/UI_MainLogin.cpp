/*
 * Assembles the sign-in window and switches its pages, dimming mask, toast and dialogs in answer
 * to signals. Requests from the pages and popups are passed on as the window's own signals, and
 * the slots turn the results into a page change, a tip or a dialog. The pages share the chosen
 * area and the remembered account, so the slots refresh these before switching. The mask blocks
 * the card while a sign-in or a code entry is under way, and the toast is raised above it.
 */
#include "UI/Login/UI_MainLogin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "Common/IconPathsLogin.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/EndProcess.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/Login/UI_AccountMerge.h"
#include "UI/Login/UI_BeLogging.h"
#include "UI/Login/UI_CountryCode.h"
#include "UI/Login/UI_CustomerServiceCenter.h"
#include "UI/Login/UI_DownloadApp.h"
#include "UI/Login/UI_LoginLast.h"
#include "UI/Login/UI_LoginNext.h"
#include "UI/Login/UI_LoginTips.h"
#include "UI/Login/UI_VerificationCode.h"
#include "UI/Login/UI_VersionLow.h"

namespace {

const QSize kWindowSize(1440, 900);
const QSize kTitleButtonSize(32, 32);
const QSize kTitleIconSize(20, 20);

}  // namespace

// The order matters: InitUi uses widgets made by BuildForm, and ConnectSignals needs both the
// pages and the popups to exist.
UI_MainLogin::UI_MainLogin(QWidget* parent) : UI_MoveWidget(parent) {
    BuildForm();
    m_continueLastPlay = true;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(ProgramTitle());
    InitUi();
    ConnectSignals();
}

// The mask, the region picker and the toast are missing from this list because they are children
// of the window, and Qt deletes them with it.
UI_MainLogin::~UI_MainLogin() {
    // The top-level popups have no parent; they go with the window.
    delete m_verification;
    delete m_upgradeNotice;
    delete m_customerService;
    delete m_versionLow;
    delete m_accountMerge;
}

void UI_MainLogin::BuildForm() {
    setObjectName(QStringLiteral("UI_MainLogin"));
    resize(kWindowSize);
    setMinimumSize(kWindowSize);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    // Row 0: title-bar buttons at the right.
    auto* titleBar = new QHBoxLayout;
    titleBar->setSpacing(0);
    titleBar->setContentsMargins(0, 0, 0, 0);
    titleBar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Each button is added to the row as it is made, so the order of the calls below is the order
    // on screen from left to right.
    auto makeTitleButton = [this, titleBar](const char* name, const QString& icon) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(kTitleButtonSize);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(LOGIN_LAST_NO_BORDER_STYLE);
        button->setText(QString());
        button->setIcon(QIcon(icon));
        button->setIconSize(kTitleIconSize);
        titleBar->addWidget(button);
        return button;
    };
    pushButton_min = makeTitleButton("pushButton_min", ICON_LOGINWIN_MIN);
    pushButton_max = makeTitleButton("pushButton_max", ICON_LOGINWIN_MAX);
    pushButton_close = makeTitleButton("pushButton_close", ICON_LOGINWIN_CLOSE);
    grid->addLayout(titleBar, 0, 0);

    // Row 1: fixed gap above the card.
    grid->addItem(new QSpacerItem(20, 230, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);

    // Row 2: the page card.
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(0);
    // Fixed offsets hold the card in place when the window grows: its left edge stays at 946 and
    // its top at 32 + 230 = 262. The toast position relies on this, since the card ends at 262 +
    // 367 = 629 and kTipsY is 649, 20 px below it.
    cardRow->addItem(new QSpacerItem(946, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFixedSize(376, 367);
    cardRow->addWidget(stackedWidget);
    cardRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(cardRow, 2, 0);

    page_Last = new UI_LoginLast(stackedWidget);
    page_Last->setObjectName(QStringLiteral("page_Last"));
    page_Next = new UI_LoginNext(stackedWidget);
    page_Next->setObjectName(QStringLiteral("page_Next"));
    page_App = new UI_DownloadApp(stackedWidget);
    page_App->setObjectName(QStringLiteral("page_App"));
    page_Logging = new UI_BeLogging(stackedWidget);
    page_Logging->setObjectName(QStringLiteral("page_Logging"));
    // The order of these calls must match the Page enum, because its values are passed directly to
    // setCurrentIndex.
    stackedWidget->addWidget(page_Last);
    stackedWidget->addWidget(page_Next);
    stackedWidget->addWidget(page_App);
    stackedWidget->addWidget(page_Logging);
    stackedWidget->setCurrentIndex(PageLast);

    // Row 3: flexible gap; row 4: the footer line.
    grid->addItem(new QSpacerItem(20, 137, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    auto* footer = new QHBoxLayout;
    footer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Company = new QLabel(this);
    label_Company->setObjectName(QStringLiteral("label_Company"));
    label_Company->setAlignment(Qt::AlignCenter);
    footer->addWidget(label_Company, 0, Qt::AlignCenter);
    footer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(footer, 4, 0);
}

void UI_MainLogin::InitUi() {
    label_Company->setText(Tr("Company"));

    // The dimming mask: above the card while shown, so the pages take no clicks.
    m_mask = new QLabel(this);
    m_mask->setObjectName(QStringLiteral("label_Mask"));
    // The size is fixed and does not follow the window. The card ends at x = 946 + 376 = 1322 and
    // y = 629 and does not move, so it stays covered in a maximized window too.
    m_mask->setFixedSize(kWindowSize);
    m_mask->move(0, 0);
    m_mask->setAttribute(Qt::WA_StyledBackground, true);
    m_mask->setStyleSheet(LOGIN_SHADE_LABEL_STYLE);
    m_mask->hide();

    m_countryCode = new UI_CountryCode(this);
    // Created without a parent, this and the other parentless popups are windows of their own:
    // hiding the login window does not hide them, and the destructor has to delete them.
    m_verification = new UI_VerificationCode();
    m_tips = new UI_LoginTips(this);
    m_upgradeNotice = new UI_UpgradeNotice();
    m_customerService = new UI_CustomerServiceCenter();
    m_versionLow = new UI_VersionLow();
    m_accountMerge = new UI_AccountMerge();
    m_verification->hide();
    m_tips->hide();
    m_countryCode->SetAreaList(CountryCodeConfig::instance().GetAllAreas());

    m_backgroundPath =
        ChooseBackground(QDateTime::currentSecsSinceEpoch(), ConfigMgr::instance().GetCurLanguage());
    m_background.load(m_backgroundPath);

    label_Company->setStyleSheet(MAIN_LOGIN_TEXT_12_STYLE);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(MAIN_LOGIN_FRAME_STYLE);
}

// Only the parity of the second counts, which alternates between two pictures per language group.
// With English, second 1001 gives ICON_LOGIN_BACKGROUND4 and 1002 gives ICON_LOGIN_BACKGROUND3;
// every other language uses the second pair.
QString UI_MainLogin::ChooseBackground(qint64 unixSeconds, const QString& language) {
    const bool odd = (unixSeconds % 2) != 0;
    if (language == LANGUAGE_EN_US) {
        return odd ? ICON_LOGIN_BACKGROUND4 : ICON_LOGIN_BACKGROUND3;
    }
    return odd ? ICON_LOGIN_BACKGROUND : ICON_LOGIN_BACKGROUND2;
}

// Signals that need nothing from the window are connected directly to its own signals; lambdas
// serve where a page or popup must be updated on the way.
void UI_MainLogin::ConnectSignals() {
    connect(pushButton_min, &QPushButton::clicked, this, &UI_MainLogin::minWindow);
    connect(pushButton_max, &QPushButton::clicked, this, &UI_MainLogin::maxWindow);
    connect(pushButton_close, &QPushButton::clicked, this, &UI_MainLogin::closeWindow);

    connect(page_Last, &UI_LoginLast::LoginSignal, this, &UI_MainLogin::LoginSignal);
    // The account is carried over to the input page with an empty password. The back link shows
    // only if there is a remembered user to go back to.
    connect(page_Last, &UI_LoginLast::SwitchUserInputSignal, this, [this](const QString& user) {
        page_Next->SetAccount(user);
        page_Next->SetBackVisible(page_Last->HasLoggedUser());
        stackedWidget->setCurrentIndex(PageNext);
    });
    connect(page_Last, &UI_LoginLast::sig_ShowDownloadApp, this,
            [this] { stackedWidget->setCurrentIndex(PageApp); });

    connect(page_Next, &UI_LoginNext::LoginSignal, this, &UI_MainLogin::LoginSignal);
    connect(page_Next, &UI_LoginNext::ShowRegionSignal, this,
            [this](int code, QString local, QString region) {
                m_countryCode->SetCurrentRegion(code, local, region);
                // The picker is placed in screen coordinates, so the window position is added each
                // time it opens: with the window at (100, 50) it appears at (1071, 431).
                m_countryCode->move(pos() + QPoint(kRegionDx, kRegionDy));
                m_countryCode->show();
            });
    connect(page_Next, &UI_LoginNext::sig_ShowDownloadApp, this,
            [this] { stackedWidget->setCurrentIndex(PageApp); });
    connect(page_Next, &UI_LoginNext::sig_BackLast, this,
            [this] { stackedWidget->setCurrentIndex(PageLast); });

    connect(page_App, &UI_DownloadApp::sig_ShowLoginNext, this, &UI_MainLogin::ShowLoginNextPage);

    // The picker reports the Chinese name whatever the display language is, so the lookup goes by
    // that name, and setAreaInfo then chooses the language to show.
    connect(m_countryCode, &UI_CountryCode::ChooseRegionSignal, this, [this](const QString& name) {
        page_Next->setAreaInfo(CountryCodeConfig::instance().FindByZhName(name));
    });

    connect(m_verification, &UI_VerificationCode::sig_SendAgain, this, &UI_MainLogin::sig_SendAgain);
    connect(m_verification, &UI_VerificationCode::sig_EnterCode, this, &UI_MainLogin::sig_EnterCode);
    // Cancelling the code entry lifts the mask, which slot_showVerification had put over the
    // pages.
    connect(m_verification, &UI_VerificationCode::sig_CancelInputLoginCode, m_mask, &QWidget::hide);

    connect(m_upgradeNotice, &UI_UpgradeNotice::sig_ContactUs, this, &UI_MainLogin::ContactUs);
    connect(m_customerService, &UI_CustomerServiceCenter::sig_GetCustomerConfig, this,
            &UI_MainLogin::sig_GetCustomerConfig);
    connect(m_upgradeNotice, &UI_UpgradeNotice::sig_Known, this, &UI_MainLogin::sig_Known);
    connect(m_upgradeNotice, &UI_UpgradeNotice::sig_StartUpgrade, this,
            [](const QString& url) { UI_UrlOpener::OpenHttps(url); });
    connect(m_upgradeNotice, &UI_UpgradeNotice::sig_CancelUpgrade, this, &UI_MainLogin::sig_CancelUpgrade);
    // ProcessExit() is called when the signal arrives, not when it is connected, so a replacement
    // installed after the window was built still takes effect.
    connect(m_upgradeNotice, &UI_UpgradeNotice::sig_ForceExit, this, [] { ProcessExit()(0); });
}

// The back link is worked out anew on each visit, as the remembered user may have been set since
// the last one.
void UI_MainLogin::ShowLoginNextPage() {
    page_Next->SetBackVisible(page_Last->HasLoggedUser());
    stackedWidget->setCurrentIndex(PageNext);
}

void UI_MainLogin::ContactUs() {
    // Emitting the popup's own signal sends the request along the connection made in
    // ConnectSignals, the same way as a request from the popup itself.
    emit m_customerService->sig_GetCustomerConfig();
    // Before sign-in the customer-service window identifies the user by this computer (read off the GUI
    // thread).
    m_customerService->SetUserIdFromMachine();
}

// Returns a reference to one function object shared by the whole process, so assigning to it
// changes the behaviour for every later caller. The default asks the event loop to quit and then
// calls EndProcessNow without waiting for the loop to finish.
std::function<void(int)>& UI_MainLogin::ProcessExit() {
    static std::function<void(int)> exitNow = [](int code) {
        QCoreApplication::quit();
        EndProcessNow(code);
    };
    return exitNow;
}

// SetTipsType also makes the toast visible and restarts its countdown. Raising it last puts it
// above the mask, which may have been raised before.
void UI_MainLogin::ShowTip(int type) {
    m_tips->move(kTipsX, kTipsY);
    m_tips->SetTipsType(type, false);
    m_tips->raise();
}

// The area goes to both pages, so that the input page already has a valid one if the user switches
// to it.
void UI_MainLogin::slot_LoginLast(LoggedInfo_t loggedinfo, AreaInfo_t areainfo) {
    page_Last->SetLoggedUser(loggedinfo.key, loggedinfo.value, loggedinfo.head);
    page_Last->setAreaInfo(areainfo);
    page_Next->setAreaInfo(areainfo);
    stackedWidget->setCurrentIndex(PageLast);
    show();
}

// Leaves the account and password fields as they are; only the area and the back link are
// refreshed.
void UI_MainLogin::slot_LoginNext(AreaInfo_t areainfo) {
    page_Next->setAreaInfo(areainfo);
    page_Next->SetBackVisible(page_Last->HasLoggedUser());
    stackedWidget->setCurrentIndex(PageNext);
    if (isHidden()) {
        show();
    }
}

// The mask is raised above the pages first and the toast after it; in the reverse order the mask
// would cover the toast.
void UI_MainLogin::slot_Logging() {
    stackedWidget->setCurrentIndex(PageLogging);
    m_mask->show();
    m_mask->raise();
    m_tips->raise();
}

void UI_MainLogin::slot_PwdWrong() { ShowTip(0); }

void UI_MainLogin::slot_Unregistered() { ShowTip(1); }

void UI_MainLogin::slot_LoginErrorResp() { ShowTip(2); }

// The argument has to be stored before ShowTip(3), which builds the text from it. With phone code
// "44" it reads "44 " and the area's name in the current language.
void UI_MainLogin::slot_DifferentRegion(QString Check_country_code, QString Check_phone_code) {
    const AreaInfo_t area = CountryCodeConfig::instance().FindByLocale(Check_country_code);
    const QString name = ConfigMgr::instance().GetCurLanguage() == LANGUAGE_EN_US ? area.en : area.zh;
    m_tips->SetTipsArg(Check_phone_code + QLatin1Char(' ') + name);
    ShowTip(3);
}

void UI_MainLogin::slot_beStopServering() { ShowTip(6); }

void UI_MainLogin::slot_VersionLow() { m_versionLow->show(); }

void UI_MainLogin::slot_AccountMerge() { m_accountMerge->show(); }

// Dims the window before handing the account to the dialog. The mask stays until the dialog is
// cancelled or LoginSuccess or LoginFail removes it.
void UI_MainLogin::slot_showVerification(QString sMainAccout) {
    m_mask->show();
    m_mask->raise();
    m_tips->raise();
    m_verification->SetAccount(sMainAccout);
}

// Goes through slot_showVerification first, so mask and account are set even if no code entry was
// open. The dialog's error numbers are 0 for an expired code, 1 for a wrong one, 2 for requests
// too often and 3 for too many.
void UI_MainLogin::slot_RequestCodeTooOften(QString sMainAccout) {
    slot_showVerification(sMainAccout);
    m_verification->SetError(2);
}

void UI_MainLogin::slot_RequestCodeOvermuch(QString sMainAccout) {
    slot_showVerification(sMainAccout);
    m_verification->SetError(3);
}

void UI_MainLogin::slot_CodeWrong() { m_verification->SetError(1); }

void UI_MainLogin::slot_CodeExpried() { m_verification->SetError(0); }

void UI_MainLogin::slot_StopServeInfo(QDateTime begin, QDateTime end) {
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm");
    // The two-argument form of arg fills %1 and %2 in one pass. An invalid date gives an empty
    // string, leaving its place in the text blank.
    const QString text = Tr("Server Stop Context%1%2").arg(begin.toString(format), end.toString(format));
    m_upgradeNotice->SetNoticeType(text, 1000);
}

void UI_MainLogin::slot_VersionUpgradeInfo(bool bEnableUpgrade, bool bForceUpgrade, QString sVersion,
                                           QString sDescription, QString sUrl) {
    // With upgrades disabled the notice is left untouched, even if bForceUpgrade is set.
    if (!bEnableUpgrade) {
        return;
    }
    m_upgradeNotice->ShowOffer(sVersion, sDescription, sUrl, bForceUpgrade);
}

void UI_MainLogin::slot_GetCustomerConfigReponse(CustomerConfigInfo_t info) {
    m_customerService->SetCustomerConfig(info);
}

// The verification dialog is a separate window and has to be hidden by itself. Clearing the mask
// here means the pages are usable when the window is shown again.
void UI_MainLogin::LoginSuccess() {
    hide();
    m_verification->hide();
    m_mask->hide();
}

// Returns from the waiting page to the input page and lifts the mask, without which the user could
// not try again. The tip comes last, on top of the restored page.
void UI_MainLogin::LoginFail() {
    LOG(INFO) << "UI_MainLogin::LoginFail, The Authcode is error!";
    LOG(INFO) << "slot_LoginErrorResp.";
    stackedWidget->setCurrentIndex(PageNext);
    m_verification->hide();
    m_mask->hide();
    ShowTip(2);
}

void UI_MainLogin::SetCustomerServiceUserId(const QString& uid) { m_customerService->SetUserId(uid); }

void UI_MainLogin::RequestCustomerService() { emit m_customerService->sig_GetCustomerConfig(); }

// Empties both account and password and drops the continue flag that IsContinueLastPlay reports.
// The window is not shown here, although LoginSuccess has hidden it.
void UI_MainLogin::slot_Logout() {
    page_Next->SetAccount(QString());
    page_Next->SetBackVisible(page_Last->HasLoggedUser());
    stackedWidget->setCurrentIndex(PageNext);
    m_continueLastPlay = false;
}

void UI_MainLogin::minWindow() { showMinimized(); }

void UI_MainLogin::maxWindow() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

// Leaves the application's event loop with code 0 instead of closing just this widget, and does
// not go through ProcessExit.
void UI_MainLogin::closeWindow() { QCoreApplication::exit(0); }

void UI_MainLogin::keyPressEvent(QKeyEvent* event) { UI_MoveWidget::keyPressEvent(event); }

void UI_MainLogin::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    // A picture that failed to load leaves the pixmap null, and the default one is tried instead.
    // If that fails as well, the attempt is repeated at the next paint.
    if (m_background.isNull()) {
        m_background.load(ICON_LOGIN_BACKGROUND);
    }
    QPainter painter(this);
    // Stretches the picture over the whole window, so its proportions change when the window's do.
    painter.drawPixmap(0, 0, width(), height(), m_background);
}
