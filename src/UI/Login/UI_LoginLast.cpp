/*
 * Offers a repeat sign-in with a remembered account. SetLoggedUser and setAreaInfo store the
 * account and area values as dynamic properties of label_user, beside the texts they display, and
 * proLoginLast reads them back and emits LoginSignal. Both setters should have run before a
 * sign-in is requested, in either order, since they write different properties. The page does no
 * sign-in itself; switching the account and opening the app page also leave as signals.
 */
#include "UI/Login/UI_LoginLast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/Translate.h"
#include "UI/Common/RoundPixmap.h"
#include "UI/Common/Spacers.h"

namespace {

// Starts from the widget's own font, so size and weight carry over and only the family changes.
QFont PageFont(const QWidget* w) {
    QFont f = w->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    return f;
}

const QSize kAvatarSize(84, 84);

}  // namespace

UI_LoginLast::UI_LoginLast(QWidget* parent) : QWidget(parent) {
    // Creates the labels and buttons that the rest of the constructor uses.
    BuildForm();

    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(LOGIN_LAST_FRAME_STYLE);
    label_Title->setStyleSheet(LOGIN_LAST_TEXT_18_STYLE);
    label_Title->setText(Tr("Login Last"));
    label_user->setStyleSheet(LOGIN_LAST_TEXT_16_STYLE);
    label_user->setText(QString());
    label_region->setStyleSheet(LOGIN_LAST_TEXT_14_STYLE);
    label_region->setText(QString());
    label_HeadPortrait->setStyleSheet(LOGIN_LAST_NO_BORDER_STYLE);
    pushButton_Login->setStyleSheet(BUTTON_LOGIN_STYLE);
    pushButton_Login->setText(Tr("Login Btn"));
    pushButton_switch->setStyleSheet(LOGIN_LAST_ACCENT_TEXT_STYLE);
    pushButton_App->setStyleSheet(LOGIN_LAST_ACCENT_TEXT_STYLE);
    pushButton_switch->setText(Tr("Switch Acc"));
    pushButton_App->setText(Tr("Login APP"));

    connect(pushButton_Login, &QPushButton::clicked, this, &UI_LoginLast::proLoginLast);
    connect(pushButton_switch, &QPushButton::clicked, this, [this] {
        // The page hides itself first, then hands over the stored account, which is empty if none
        // was set. The app link below only emits its signal and leaves the page visible.
        hide();
        emit SwitchUserInputSignal(label_user->property("user").toString());
    });
    connect(pushButton_App, &QPushButton::clicked, this, &UI_LoginLast::sig_ShowDownloadApp);
}

void UI_LoginLast::BuildForm() {
    setObjectName(QStringLiteral("UI_LoginLast"));
    resize(376, 367);
    setMinimumSize(376, 367);
    setMaximumSize(920, 520);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFont(PageFont(this));
    label_Title->setAlignment(Qt::AlignCenter);
    grid->addLayout(CentredRow(label_Title, 28, 32), 0, 0);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    label_HeadPortrait = new QLabel(this);
    label_HeadPortrait->setObjectName(QStringLiteral("label_HeadPortrait"));
    label_HeadPortrait->setFixedSize(kAvatarSize);
    label_HeadPortrait->setAlignment(Qt::AlignCenter);
    rows->addLayout(CentredRow(label_HeadPortrait));

    label_user = new QLabel(this);
    label_user->setObjectName(QStringLiteral("label_user"));
    label_user->setFixedHeight(22);
    label_user->setFont(PageFont(this));
    label_user->setAlignment(Qt::AlignCenter);
    // An account name is shown literally, even if it looks like markup.
    label_user->setTextFormat(Qt::PlainText);
    rows->addLayout(CentredRow(label_user, 15));

    label_region = new QLabel(this);
    label_region->setObjectName(QStringLiteral("label_region"));
    label_region->setFixedHeight(18);
    label_region->setFont(PageFont(this));
    label_region->setAlignment(Qt::AlignCenter);
    label_region->setTextFormat(Qt::PlainText);
    rows->addLayout(CentredRow(label_region, 6));

    pushButton_Login = new QPushButton(this);
    pushButton_Login->setObjectName(QStringLiteral("pushButton_Login"));
    pushButton_Login->setFixedSize(328, 42);
    pushButton_Login->setCursor(Qt::PointingHandCursor);
    QFont loginFont = PageFont(this);
    loginFont.setWeight(QFont::Normal);
    pushButton_Login->setFont(loginFont);
    rows->addLayout(CentredRow(pushButton_Login, 41));

    auto makeLink = [this](const char* name) {
        auto* link = new QPushButton(this);
        link->setObjectName(QString::fromLatin1(name));
        link->setFixedHeight(20);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(PageFont(this));
        return link;
    };
    pushButton_switch = makeLink("pushButton_switch");
    pushButton_App = makeLink("pushButton_App");
    auto* links = new QHBoxLayout;
    links->setSpacing(0);
    links->setContentsMargins(0, 10, 0, 0);
    // At the minimum width of 376 the 328-wide login button leaves 48, or 24 on each side. The
    // fixed spacers of 24 line the links up with its edges, and the expanding one between them
    // pushes them apart.
    links->addItem(new QSpacerItem(24, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    links->addWidget(pushButton_switch);
    links->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    links->addWidget(pushButton_App);
    links->addItem(new QSpacerItem(24, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    rows->addLayout(links);
    grid->addLayout(rows, 1, 0);

    // Takes up the spare height when the page grows, so the rows above stay together at the top.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
}

// Reached from the login button and from Enter. The property names must match those written by the
// two setters, including "local" for the locale; a property that was never set reads as 0 or an
// empty string.
void UI_LoginLast::proLoginLast() {
    emit LoginSignal(label_user->property("code").toInt(), label_user->property("region").toString(),
                     label_user->property("local").toString(), label_user->property("user").toString(),
                     label_user->property("pwd").toString());
}

QPixmap UI_LoginLast::RoundAvatar(const QString& avatarPath) {
    QPixmap source(avatarPath);
    // An empty path or an unreadable image ends here and gets the default picture.
    if (source.isNull()) {
        source.load(ICON_LOGIN_DEFAULT_USER);
    }
    return RoundPixmap(source, kAvatarSize);
}

// The label's text is for display; the property is what HasLoggedUser, the switch link and the
// sign-in read. The area properties are left alone.
void UI_LoginLast::SetLoggedUser(const QString& account, const QString& password, const QString& avatarPath) {
    label_user->setProperty("user", account);
    label_user->setProperty("pwd", password);
    label_user->setText(account);
    label_HeadPortrait->setPixmap(RoundAvatar(avatarPath));
}

void UI_LoginLast::setAreaInfo(const AreaInfo_t& area) {
    // The language affects only the displayed name. The code, locale and region sent with the
    // sign-in are the same in both languages.
    const QString name = ConfigMgr::instance().GetCurLanguage() == LANGUAGE_EN_US ? area.en : area.zh;
    label_region->setText(name);
    label_user->setProperty("code", area.code);
    label_user->setProperty("local", area.locale);
    label_user->setProperty("region", area.region);
}

// Looks at the account alone, so a user without a stored password or area still counts. A property
// that was never set reads as empty and gives false.
bool UI_LoginLast::HasLoggedUser() const { return !label_user->property("user").toString().isEmpty(); }

void UI_LoginLast::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the keypad. Key presses that a focused
    // child ignores arrive here too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        proLoginLast();
    }
    // The base class ignores the event, so it travels on to the parent widget, Enter included.
    QWidget::keyPressEvent(event);
}
