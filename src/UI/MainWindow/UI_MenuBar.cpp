/*
 * Builds and runs the bar at the top of the main window: logo, four page tabs, avatar, user name,
 * menu button and window buttons, painted over a scaled background picture. Clicks leave as
 * signals and the receivers do the work; the bar itself keeps only its look and state, such as the
 * active tab and the maximized flag. Account data comes in through SetUserInfo and
 * ShowHeadPortrait, which update the bar and the profile dialog together, with m_sAvatarPath
 * recording the picture in use. Tab clicks also ask for a token check, limited to one per throttle
 * interval.
 */
#include "UI/MainWindow/UI_MenuBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTimer>

#include "Common/Constants.h"
#include "Common/IconPaths.h"
#include "Common/Log.h"
#include "UI/Common/RoundPixmap.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"

namespace {

// The window state is kept in pushButton_max itself: OnMaxClicked reads it back and SetMaxState
// writes it, so both must use these two values.
constexpr int kMaxStateNormal = 2;
constexpr int kMaxStateMaximized = 3;

// Text of a push button shown as written: "&" would otherwise mark a shortcut.
QString PlainButtonText(const QString& text) {
    // "A&B" becomes "A&&B", which Qt draws as "A&B".
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

UI_PushButton* MakeTab(QWidget* parent, const char* name) {
    auto* tab = new UI_PushButton(parent);
    tab->setObjectName(QLatin1String(name));
    tab->setFixedSize(66, 51);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFocusPolicy(Qt::NoFocus);
    return tab;
}

// A template because pushButton_max needs UI_PushButton for its SetState and GetState, while the
// other window buttons are plain QPushButtons.
template <typename Button>
Button* MakeWindowButton(QWidget* parent, const char* name, const QString& icon) {
    auto* button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(16, 16);
    button->setStyleSheet(QStringLiteral("border:none;"));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    return button;
}

}  // namespace

// Static, so the throttle is shared by every menu bar in the process and can be cleared without an
// instance.
bool UI_MenuBar::s_tokenCheckPending = false;

// The order matters: InitUi styles the widgets BuildForm creates, and ConnectSignals needs the
// profile dialog that InitUi creates.
UI_MenuBar::UI_MenuBar(QWidget* parent) : QWidget(parent) {
    BuildForm();
    InitUi();
    ConnectSignals();
}

// The profile dialog lives until the process ends.
UI_MenuBar::~UI_MenuBar() = default;

// Returns a reference, so a caller can change the interval. A new value counts from the next check
// on; a timer already running keeps its old one.
int& UI_MenuBar::TokenThrottleInterval() {
    static int interval = kTokenThrottleMs;
    return interval;
}

bool UI_MenuBar::IsTokenCheckPending() { return s_tokenCheckPending; }

void UI_MenuBar::BuildForm() {
    setObjectName(QStringLiteral("UI_MenuBar"));
    resize(1356, 51);
    setMinimumHeight(51);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* left = new QHBoxLayout();
    left->setObjectName(QStringLiteral("horizontalLayout_2"));
    left->setSpacing(0);
    left->setContentsMargins(11, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(137, 40);
    label->setScaledContents(true);
    left->addWidget(label);
    // This spacer and the one after the last tab both expand, so extra width goes to the two sides
    // of the tab group while the 66-pixel gaps between tabs stay fixed.
    left->addItem(new QSpacerItem(367, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_Live = MakeTab(this, "pushButton_Live");
    pushButton_Playback = MakeTab(this, "pushButton_Playback");
    pushButton_Message = MakeTab(this, "pushButton_Message");
    pushButton_DeviceSetting = MakeTab(this, "pushButton_DeviceSetting");
    left->addWidget(pushButton_Live);
    left->addItem(new QSpacerItem(66, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    left->addWidget(pushButton_Playback);
    left->addItem(new QSpacerItem(66, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    left->addWidget(pushButton_Message);
    left->addItem(new QSpacerItem(66, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    left->addWidget(pushButton_DeviceSetting);
    left->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(left, 0, 0);

    auto* right = new QHBoxLayout();
    right->setObjectName(QStringLiteral("horizontalLayout"));
    right->setSpacing(16);
    right->setContentsMargins(0, 0, 10, 0);
    right->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    IconLabel = new QLabel(this);
    IconLabel->setObjectName(QStringLiteral("IconLabel"));
    IconLabel->setFixedSize(kAvatarSize, kAvatarSize);
    IconLabel->setAlignment(Qt::AlignCenter);
    right->addWidget(IconLabel);
    pushButton_UserInfo = new QPushButton(this);
    pushButton_UserInfo->setObjectName(QStringLiteral("pushButton_UserInfo"));
    pushButton_UserInfo->setMinimumWidth(20);
    pushButton_UserInfo->setCursor(Qt::PointingHandCursor);
    pushButton_UserInfo->setFocusPolicy(Qt::NoFocus);
    // Shown until the first SetUserName call.
    pushButton_UserInfo->setText(QStringLiteral("User"));
    right->addWidget(pushButton_UserInfo);
    pushButton_menu = new QPushButton(this);
    pushButton_menu->setObjectName(QStringLiteral("pushButton_menu"));
    pushButton_menu->setMaximumSize(40, 30);
    pushButton_menu->setIconSize(QSize(20, 20));
    pushButton_menu->setStyleSheet(QStringLiteral("border:none;"));
    pushButton_menu->setText(QStringLiteral("menu"));
    right->addWidget(pushButton_menu);
    pushButton_service = MakeWindowButton<QPushButton>(this, "pushButton_service", ICON_MAIN_SERVICE);
    pushButton_min = MakeWindowButton<QPushButton>(this, "pushButton_min", ICON_MAIN_MIN);
    pushButton_max = MakeWindowButton<UI_PushButton>(this, "pushButton_max", ICON_MAX);
    pushButton_close = MakeWindowButton<QPushButton>(this, "pushButton_close", ICON_MAIN_CLOSE);
    right->addWidget(pushButton_service);
    right->addWidget(pushButton_min);
    right->addWidget(pushButton_max);
    right->addWidget(pushButton_close);
    grid->addLayout(right, 0, 1);
}

void UI_MenuBar::InitUi() {
    // No parent is passed, so deleting the bar does not delete the dialog.
    m_pEditUserInfo = new UI_EditUserInfo();
    // QObject::tr looks the text up in the "QObject" translation context, not in one named after
    // this class, so the translation must be stored there.
    pushButton_menu->setText(QObject::tr("Menu"));
    pushButton_max->SetState(kMaxStateNormal);

    pushButton_menu->setStyleSheet(MENU_BAR_MENU_BUTTON_STYLE);
    pushButton_UserInfo->setStyleSheet(MENU_BAR_USER_NAME_STYLE);
    IconLabel->setStyleSheet(QStringLiteral("border:none;"));
    // Only the look is set, without a signal; it matches the main window, whose page also starts
    // as DisplayWidget_Live.
    SetTabStyle(DisplayWidget_Live);

    label->setPixmap(QPixmap(LOGO_ICON));
    // Also fills m_sAvatarPath, so a SetUserInfo that comes before any downloaded picture gives
    // the dialog the default one.
    SetHeadPortrait(ICON_LOGIN_DEFAULT_USER);
    m_background.load(ICON_MENUBAR);

    // A QWidget subclass needs this attribute for its style sheet background to be drawn. The
    // sheet has no selector, so it reaches the child widgets too and lets the picture from
    // paintEvent show through them, unless their own sheets say otherwise.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("border:none;background:transparent;"));
}

void UI_MenuBar::ConnectSignals() {
    connect(pushButton_min, &QPushButton::clicked, this, &UI_MenuBar::sig_Minimized);
    connect(pushButton_max, &QPushButton::clicked, this, &UI_MenuBar::OnMaxClicked);
    connect(pushButton_close, &QPushButton::clicked, this, &UI_MenuBar::sig_Close);
    connect(pushButton_menu, &QPushButton::clicked, this, &UI_MenuBar::sig_ShowPersonalCenter);
    connect(pushButton_UserInfo, &QPushButton::clicked, this, &UI_MenuBar::OnUserInfoClicked);
    connect(pushButton_service, &QPushButton::clicked, this, &UI_MenuBar::sig_ContactUs);
    connect(pushButton_Live, &QPushButton::clicked, this, [this] { OnTabClicked(DisplayWidget_Live); });
    connect(pushButton_Playback, &QPushButton::clicked, this,
            [this] { OnTabClicked(DisplayWidget_Playback); });
    connect(pushButton_Message, &QPushButton::clicked, this, [this] { OnTabClicked(DisplayWidget_Message); });
    connect(pushButton_DeviceSetting, &QPushButton::clicked, this,
            [this] { OnTabClicked(DisplayWidget_DeviceManage); });
    connect(m_pEditUserInfo, &UI_EditUserInfo::sig_ChangeUserNickName, this, &UI_MenuBar::OnNickNameChanged);
    connect(m_pEditUserInfo, &UI_EditUserInfo::sig_ChangeUserPhoto, this,
            [this](std::string strPhotoPath) { emit sig_ChangeUserPhoto(strPhotoPath); });
}

// The state is switched before the signal goes out, so a receiver that calls SetMaxState has the
// last word. A state other than the two known ones is ignored.
void UI_MenuBar::OnMaxClicked() {
    const int state = pushButton_max->GetState();
    if (state == kMaxStateNormal) {
        pushButton_max->SetState(kMaxStateMaximized);
        emit sig_Maximized(true);
    } else if (state == kMaxStateMaximized) {
        pushButton_max->SetState(kMaxStateNormal);
        emit sig_Maximized(false);
    }
}

// Works as a toggle: a click while the dialog is open only closes it, and user info is requested
// only on opening.
void UI_MenuBar::OnUserInfoClicked() {
    if (m_pEditUserInfo->isVisible()) {
        m_pEditUserInfo->hide();
        return;
    }
    emit sig_GetUserInfo();
    m_pEditUserInfo->show();
}

// The tab is highlighted at once, without waiting for the receiver to change the page.
void UI_MenuBar::OnTabClicked(DisplayWidgetStyle page) {
    JudgeTokenThrottle();
    SetTabStyle(page);
    emit sig_ChangeDisplay(page);
}

void UI_MenuBar::OnNickNameChanged(const std::string& strNickName) {
    // The name is needed again after the emit; the copy keeps it intact whatever a receiver does
    // to the string behind the reference.
    const std::string copy = strNickName;
    emit sig_ChangeUserNickName(copy);
    SetUserName(QString::fromUtf8(copy.c_str()));
    // A fixed horizontal policy holds the button at its size hint, so the layout neither stretches
    // nor squeezes it around the new name.
    pushButton_UserInfo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

// The first call emits and starts the interval; calls during it are dropped, not queued. With an
// interval of 1000 ms, clicks at 0, 400 and 1100 ms give checks at 0 and 1100.
void UI_MenuBar::JudgeTokenThrottle() {
    if (s_tokenCheckPending) return;
    emit sig_JudgeToken();
    s_tokenCheckPending = true;
    // The lambda touches only the static flag and has no context object, so it still fires and
    // clears the flag if this bar is gone by then.
    QTimer::singleShot(TokenThrottleInterval(), [] { s_tokenCheckPending = false; });
}

// Every tab is restyled on each call, which clears the previous highlight without remembering it.
// A page value that matches no tab leaves all four inactive.
void UI_MenuBar::SetTabStyle(int page) {
    pushButton_Live->setStyleSheet(page == DisplayWidget_Live ? TAB_LIVE_ACTIVE_STYLE : TAB_LIVE_STYLE);
    pushButton_Playback->setStyleSheet(page == DisplayWidget_Playback ? TAB_PLAYBACK_ACTIVE_STYLE
                                                                      : TAB_PLAYBACK_STYLE);
    pushButton_Message->setStyleSheet(page == DisplayWidget_Message ? TAB_MESSAGE_ACTIVE_STYLE
                                                                    : TAB_MESSAGE_STYLE);
    pushButton_DeviceSetting->setStyleSheet(page == DisplayWidget_DeviceManage ? TAB_DEVICE_ACTIVE_STYLE
                                                                               : TAB_DEVICE_STYLE);
}

// Resetting the portrait also resets m_sAvatarPath; otherwise the next SetUserInfo would hand the
// previous account's picture to the dialog.
void UI_MenuBar::ResetUserInfo() {
    SetHeadPortrait(ICON_LOGIN_DEFAULT_USER);
    SetUserName(QStringLiteral("user"));
    HideEditUserInfo();
    m_pEditUserInfo->ClearUserInfo();
}

// Masks an e-mail address or a phone number for display. Text that has no "@" and is not all
// digits comes back unchanged.
QString UI_MenuBar::EncodeName(const QString& name) {
    QString result = name;
    const int at = name.indexOf(QLatin1Char('@'));
    if (at == 1 || at == 2) {
        result = name.left(1) + QStringLiteral("***") + name.mid(1);
    } else if (at > 2) {
        result = name.left(1) + QStringLiteral("***") + name.mid(at - 1);
    } else if (at == 0) {
        LOG(ERROR) << "contains not match the indexOf, EncodeName:" << name;
    }
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    // Digits 4 to 7 are replaced: "12345678901" becomes "123****8901". With seven digits or fewer,
    // mid(7) is empty and the text ends in the stars, as in "123****" for "12345".
    if (digitsOnly.match(result).hasMatch()) {
        result = result.left(3) + QStringLiteral("****") + result.mid(7);
    }
    return result;
}

void UI_MenuBar::SetUserInfo(AccountInfo_t info) {
    // The avatar is the one this sign-in downloaded (ShowHeadPortrait), the default until then: a cached
    // file may still be another account's. The dialog shows the same picture.
    if (m_pEditUserInfo->UserPhoto() != m_sAvatarPath) m_pEditUserInfo->SetUserPhoto(m_sAvatarPath);

    // The first non-empty field wins, in the order name, e-mail, phone. The name is shown as it
    // is, the other two masked. If all are empty, the button keeps its previous text.
    if (!info.name.isEmpty()) {
        SetUserName(info.name);
    } else if (!info.email.isEmpty()) {
        SetUserName(EncodeName(info.email));
    } else if (!info.phone.isEmpty()) {
        SetUserName(EncodeName(info.phone));
    } else {
        LOG(ERROR) << "UserInfo mail and phone is Empty!";
    }
    m_pEditUserInfo->SetUserInfo(info);
}

void UI_MenuBar::ShowHeadPortrait(QString path) {
    // An empty path or an unreadable picture falls back here, before the path is stored, so the
    // bar and the dialog get the same usable file.
    if (QPixmap(path).isNull()) path = ICON_LOGIN_DEFAULT_USER;
    SetHeadPortrait(path);
    m_pEditUserInfo->SetUserPhoto(path);
}

// Sets the button without emitting sig_Maximized, so the window can report its own state change
// without triggering another one.
void UI_MenuBar::SetMaxState(bool bMax) {
    pushButton_max->SetState(bMax ? kMaxStateMaximized : kMaxStateNormal);
}

// The top-left corner of the menu button in screen coordinates.
QPoint UI_MenuBar::GetPersonalCenterPos() const { return pushButton_menu->mapToGlobal(QPoint(0, 0)); }

void UI_MenuBar::HideEditUserInfo() {
    if (m_pEditUserInfo->isVisible()) m_pEditUserInfo->hide();
}

// All names pass through here, so an "&" in one is shown and does not become a shortcut mark.
void UI_MenuBar::SetUserName(const QString& name) { pushButton_UserInfo->setText(PlainButtonText(name)); }

void UI_MenuBar::SetHeadPortrait(const QString& path) {
    QPixmap source(path);
    if (source.isNull()) source.load(ICON_LOGIN_DEFAULT_USER);
    m_sAvatarPath = path;
    DrawAvatar(source);
}

void UI_MenuBar::DrawAvatar(const QPixmap& source) {
    IconLabel->setPixmap(RoundPixmap(source, QSize(kAvatarSize, kAvatarSize)));
}

// The cached picture is keyed by the bar's size alone, so loading another m_background later would
// also require clearing m_scaledBackground.
void UI_MenuBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_background.isNull()) return;
    // Scaled again only when the bar's size changed.
    if (m_scaledBackground.isNull() || m_scaledFor != size()) {
        m_scaledBackground =
            m_background.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaledFor = size();
    }
    const QPixmap& scaled = m_scaledBackground;
    QPainter painter(this);
    // The scaled picture covers the whole bar and may overhang on one axis; the offset centres it.
    // A 500x100 picture on a 1000x50 bar scales to 1000x200 and is drawn at y = (50 - 200) / 2 =
    // -75.
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}
