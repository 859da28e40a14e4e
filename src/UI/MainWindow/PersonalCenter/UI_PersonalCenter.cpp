/*
 * Builds a popup menu of six buttons and connects each to a dialog, a web address or the upgrade
 * check. The dialogs are created once in InitUi, shown again on demand and deleted in the
 * destructor; ConnectSignals passes their signals on. CheckUpgrade runs the request on a worker
 * thread and a watcher brings the answer back to the GUI thread, where HandleUpgradeResult picks
 * the dialog or signal. m_bChecking is touched on the GUI thread only.
 */
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QPushButton>
#include <QUrl>
#include <QtConcurrent>

#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/RequestManage.h"
#include "Common/UpgradeOffer.h"
#include "UI/Common/EndProcess.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/MainWindow/PersonalCenter/UI_AboutUs.h"
#include "UI/MainWindow/PersonalCenter/UI_Logout.h"
#include "UI/MainWindow/PersonalCenter/UI_SystemSetting.h"
#include "UI/MainWindow/PersonalCenter/UI_UpgradeNotFound.h"
#include "Common/Translate.h"

namespace {

// The answer code that makes HandleUpgradeResult emit sig_TokenFailLogout instead of opening a
// dialog.
constexpr int kTokenRefreshFailed = 100475;

// Carries the return code and the filled-in record together as the one result value of the future.
struct UpgradeAnswer {
    int code = -1;
    VersionUpgradeInfo_t info;
};

}  // namespace

UI_PersonalCenter::UI_PersonalCenter(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_PersonalCenter"));
    resize(194, 240);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Six rows of 40 pixels make the height of 240, which is both minimum and maximum; a seventh
    // button needs all these sizes changed.
    setMinimumSize(142, 240);
    setMaximumHeight(240);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Addresses of the members, so the loop below can fill them. The position in this array is the
    // grid row, and names must follow the same order.
    QPushButton** buttons[] = {&pushButton_SystemSetting, &pushButton_Upgrade, &pushButton_Norvikcom,
                               &pushButton_Guide,         &pushButton_aboutUs, &pushButton_Logout};
    const char* names[] = {"pushButton_SystemSetting", "pushButton_Upgrade", "pushButton_Norvikcom",
                           "pushButton_Guide",         "pushButton_aboutUs", "pushButton_Logout"};
    for (int row = 0; row < 6; ++row) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(names[row]));
        button->setMinimumSize(142, 40);
        // Row 3 is pushButton_Guide, which keeps the default cursor.
        if (row != 3) button->setCursor(Qt::PointingHandCursor);
        grid->addWidget(button, row, 0);
        *buttons[row] = button;
    }
    pushButton_Norvikcom->setMaximumHeight(40);
    // InitUi creates the dialogs that ConnectSignals connects, so the order matters.
    InitUi();
    ConnectSignals();
}

UI_PersonalCenter::~UI_PersonalCenter() {
    // The dialogs have no parent, so Qt does not delete them with the menu; the buttons are
    // children and need no delete.
    delete m_pSystemSetting;
    delete m_pAboutUs;
    delete m_pUpgradeNotice;
    delete m_pUpgradeNotFound;
    delete m_pLogout;
}

void UI_PersonalCenter::InitUi() {
    // A popup: a click elsewhere closes the menu.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    m_pSystemSetting = new UI_SystemSetting();
    m_pAboutUs = new UI_AboutUs();
    m_pUpgradeNotice = new UI_UpgradeNotice();
    m_pUpgradeNotFound = new UI_UpgradeNotFound();
    m_pLogout = new UI_Logout();
    pushButton_SystemSetting->setText(QObject::tr("SystemSetting"));
    pushButton_Upgrade->setText(QObject::tr("CheckUpgrade"));
    pushButton_Norvikcom->setText(QObject::tr("NorvikCom"));
    pushButton_Guide->setText(QObject::tr("Guide"));
    pushButton_aboutUs->setText(QObject::tr("About us"));
    pushButton_Logout->setText(QObject::tr("Logout"));
    // Finds the menu's own buttons only, as the parentless dialogs are not among its children.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setStyleSheet(QStringLiteral("font-weight: 400;font-size: 14px;color: #FFFFFF;"));
    setStyleSheet(QStringLiteral("background: #1F1F1F;border: 1px solid rgba(255,255,255,0.2);"));
}

void UI_PersonalCenter::ConnectSignals() {
    connect(pushButton_SystemSetting, &QPushButton::clicked, this, [this] {
        hide();
        m_pSystemSetting->show();
    });
    connect(m_pSystemSetting, &UI_SystemSetting::sig_ChangeLanguage, this, &UI_PersonalCenter::sig_ChangeLanguage);
    connect(m_pSystemSetting, &UI_SystemSetting::sig_CheckState, this, &UI_PersonalCenter::sig_CheckState);
    connect(pushButton_Norvikcom, &QPushButton::clicked, this,
            [this] { OpenTranslatedAddress("Norvik Official Web"); });
    connect(pushButton_Upgrade, &QPushButton::clicked, this, &UI_PersonalCenter::CheckUpgrade);
    // Downloads are handed to the browser only over https.
    connect(m_pUpgradeNotice, &UI_UpgradeNotice::sig_StartUpgrade, this,
            [](const QString& url) { UI_UrlOpener::OpenHttps(url); });
    connect(m_pUpgradeNotice, &UI_UpgradeNotice::sig_ForceExit, this, [] {
        LOG(INFO) << "sig_ForceExit, NORVIK PLX EXIT!";
        // quit() only asks the event loop to end and returns, so the hook runs right after it with
        // exit code 0.
        QCoreApplication::quit();
        EndProcessHook()(0);
    });
    connect(pushButton_Guide, &QPushButton::clicked, this, [this] { OpenTranslatedAddress("Norvik PC Guide"); });
    connect(pushButton_aboutUs, &QPushButton::clicked, this, [this] {
        hide();
        m_pAboutUs->show();
    });
    connect(pushButton_Logout, &QPushButton::clicked, this, [this] {
        hide();
        m_pLogout->show();
    });
    connect(m_pLogout, &UI_Logout::sig_LogoutStarted, this, &UI_PersonalCenter::sig_LogoutStarted);
    connect(m_pLogout, &UI_Logout::sig_Logout, this, &UI_PersonalCenter::sig_Logout);
}

// The address is looked up at each click, so it follows the translator installed at that moment.
// lupdate cannot see a key passed as a variable; the keys have to be kept in the translation files
// by other means.
void UI_PersonalCenter::OpenTranslatedAddress(const char* key) {
    hide();
    const QUrl url(QObject::tr(key), QUrl::TolerantMode);
    if (url.isValid()) UI_UrlOpener::Open(url);
}

void UI_PersonalCenter::CheckUpgrade() {
    hide();
    // One check at a time; the window stays responsive while the cloud answers.
    if (m_bChecking) return;
    m_bChecking = true;
    auto* watcher = new QFutureWatcher<UpgradeAnswer>(this);
    // Connected before setFuture, so a request that ends quickly cannot finish unnoticed.
    connect(watcher, &QFutureWatcher<UpgradeAnswer>::finished, this, [this, watcher] {
        const UpgradeAnswer answer = watcher->result();
        // The watcher is still emitting its signal here, so it is deleted later from the event
        // loop.
        watcher->deleteLater();
        // Reset before the answer is handled, so a new check can start while its dialog is up.
        m_bChecking = false;
        HandleUpgradeResult(answer.code, answer.info);
    });
    // The task captures nothing of the menu, so it may outlive it; the watcher then dies with the
    // menu and the answer is dropped.
    watcher->setFuture(QtConcurrent::run([] {
        UpgradeAnswer answer;
        answer.code = RequestManage::instance().GetVersionUpgrade_External(answer.info);
        return answer;
    }));
}

void UI_PersonalCenter::HandleUpgradeResult(int code, const VersionUpgradeInfo_t& info) {
    // Tested first, so this code never reaches the reading of the offer and no dialog opens.
    if (code == kTokenRefreshFailed) {
        LOG(WARNING) << "UI_PersonalCenter GetVersionUpgrade_External token refresh fail.";
        emit sig_TokenFailLogout();
        return;
    }
    // The same reading of the answer as the sign-in's check.
    const UpgradeOffer offer = ReadUpgradeOffer(code, info, APP_VERSION);
    if (!offer.offered()) {
        m_pUpgradeNotFound->show();
        return;
    }
    // The last argument is true only for a forced offer. The notice answers through
    // sig_StartUpgrade or sig_ForceExit, connected in ConnectSignals.
    m_pUpgradeNotice->ShowOffer(offer.version, offer.description, offer.url, offer.kind == UpgradeOffer::Forced);
    m_pUpgradeNotice->show();
    LOG(INFO) << "version " << info.soft_ver << " Info " << info.description;
}
