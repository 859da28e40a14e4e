/*
 * Builds the account and password form, keeps the chosen area on the region field and turns a
 * click or the Enter key into a LoginSignal. The area arrives through setAreaInfo, which stores
 * code, local and region as dynamic properties; proLogin and onRegionButton read them back from
 * there, not from the visible text. Edits and area changes also feed EvaluateRules, whose result
 * is only kept for InputRulesHold. An area has to be set before proLogin can emit anything.
 */
#include "UI/Login/UI_LoginNext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"
#include "UI/Login/UI_LoginInputLineEdit.h"

namespace {

// Held as UTF-8 bytes, so it has to be converted with fromUtf8; fromLatin1 would yield a family
// name that matches no font.
const char* kFontFamily = "微软雅黑";

// Copies the widget's own font and swaps only the family, so size and weight stay as they were.
QFont PageFont(const QWidget* w) {
    QFont f = w->font();
    f.setFamily(QString::fromUtf8(kFontFamily));
    return f;
}

}  // namespace

// BuildForm has to run first: every pointer used below is null until it has created the widgets.
UI_LoginNext::UI_LoginNext(QWidget* parent) : QWidget(parent) {
    BuildForm();

    // The upper limits are enforced here by the fields themselves, which is why proLogin tests
    // only the lower password limit. The limit also cuts text set by code, such as the account
    // from SetAccount.
    lineEdit_User->setMaxLength(kMaxAccountLength);
    lineEdit_Pwd->setMaxLength(kMaxPasswordLength);

    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(LOGIN_NEXT_FRAME_STYLE);
    pushButton_Login->setStyleSheet(BUTTON_LOGIN_STYLE);
    pushButton_Login->setText(Tr("Login Btn"));
    pushButton_back->setStyleSheet(LOGIN_NEXT_ACCENT_TEXT_STYLE);
    pushButton_downApp->setStyleSheet(LOGIN_NEXT_ACCENT_TEXT_STYLE);
    pushButton_back->setText(Tr("Back"));
    pushButton_downApp->setText(Tr("Login APP"));
    label_Title->setStyleSheet(LOGIN_NEXT_TEXT_18_STYLE);
    label_Title->setText(Tr("Login Next"));

    lineEdit_Region->SetMode(ICON_LOGIN_REGION, ICON_LOGIN_FOLDER_DOWN, Tr("Login Area"),
                             UI_LoginInputLineEdit::ModeRegion);
    lineEdit_User->SetMode(ICON_LOGIN_PHONE, ICON_LOGIN_FOLDER_DOWN, Tr("Login User"),
                           UI_LoginInputLineEdit::ModeAccount);
    lineEdit_Pwd->SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, Tr("Login Pwd"),
                          UI_LoginInputLineEdit::ModePassword);

    connect(pushButton_Login, &QPushButton::clicked, this, &UI_LoginNext::proLogin);
    connect(lineEdit_Region, &UI_LoginInputLineEdit::ShowRegionSignal, this, &UI_LoginNext::onRegionButton);
    connect(pushButton_downApp, &QPushButton::clicked, this, &UI_LoginNext::sig_ShowDownloadApp);
    connect(pushButton_back, &QPushButton::clicked, this, &UI_LoginNext::sig_BackLast);
    // textEdited fires for the user's typing but not for setText. The account rule also depends on
    // the area code, so setAreaInfo calls EvaluateRules itself.
    connect(lineEdit_User, &QLineEdit::textEdited, this, &UI_LoginNext::EvaluateRules);
    connect(lineEdit_Pwd, &QLineEdit::textEdited, this, &UI_LoginNext::EvaluateRules);
}

void UI_LoginNext::BuildForm() {
    setObjectName(QStringLiteral("UI_LoginNext"));
    resize(376, 367);
    setMinimumSize(376, 367);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    grid->addLayout(column, 0, 0);

    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFont(PageFont(this));
    label_Title->setAlignment(Qt::AlignCenter);
    column->addLayout(CentredRow(label_Title, 28, 26));

    // This layout has no parent until column takes it over further down; the fields are children
    // of the page from the start, so their lifetime does not depend on it.
    auto* fields = new QVBoxLayout;
    fields->setSpacing(18);
    auto makeField = [this, fields](const char* name) {
        auto* edit = new UI_LoginInputLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFixedSize(328, 42);
        edit->setFont(PageFont(edit));
        fields->addLayout(CentredRow(edit));
        return edit;
    };
    lineEdit_Region = makeField("lineEdit_Region");
    lineEdit_User = makeField("lineEdit_User");
    lineEdit_Pwd = makeField("lineEdit_Pwd");

    pushButton_Login = new QPushButton(this);
    pushButton_Login->setObjectName(QStringLiteral("pushButton_Login"));
    pushButton_Login->setFixedSize(328, 42);
    pushButton_Login->setCursor(Qt::PointingHandCursor);
    pushButton_Login->setFont(PageFont(this));
    fields->addLayout(CentredRow(pushButton_Login, 14));
    column->addLayout(fields);

    auto makeLink = [this](const char* name) {
        auto* link = new QPushButton(this);
        link->setObjectName(QString::fromLatin1(name));
        link->setCursor(Qt::PointingHandCursor);
        link->setLayoutDirection(Qt::RightToLeft);
        link->setFont(PageFont(this));
        return link;
    };
    pushButton_back = makeLink("pushButton_back");
    pushButton_downApp = makeLink("pushButton_downApp");
    // The fixed 24 px at both ends line the links up with the fields: 376 - 328 leaves 48, or 24
    // per side. The expanding spacer between them pushes the links to the two edges.
    auto* links = new QHBoxLayout;
    links->setSpacing(0);
    links->setContentsMargins(0, 10, 0, 0);
    links->addItem(new QSpacerItem(24, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    links->addWidget(pushButton_back);
    links->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    links->addWidget(pushButton_downApp);
    links->addItem(new QSpacerItem(24, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    column->addLayout(links);

    // Takes up the spare height, so the rows above stay together at the top.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Reads the form afresh on each call and emits only if both gates pass. The outcome of the
// advisory rules plays no part, so a password such as "abcdef" still goes out.
void UI_LoginNext::proLogin() {
    const int code = lineEdit_Region->property("code").toInt();
    const QString local = lineEdit_Region->property("local").toString();
    const QString region = lineEdit_Region->property("region").toString();
    const QString account = lineEdit_User->text();
    const QString pwd = lineEdit_Pwd->text();

    // Only the length is logged, never the password. Five characters stop here, six pass.
    if (pwd.size() < kMinPasswordLength) {
        LOG(WARNING) << "The password contains less than 6 characters! size:" << pwd.size();
        return;
    }
    // Before setAreaInfo has run, the missing code property reads as 0, not -1, so it is the empty
    // local and region that stop the request then.
    if (code == -1 || local.isEmpty() || region.isEmpty()) {
        LOG(ERROR) << "The login information is incomplete and a login request cannot be initiated";
        return;
    }
    // Region comes before local here, while ShowRegionSignal has local before region. Both are
    // QString, so a swap would compile unnoticed.
    emit LoginSignal(code, region, local, account, pwd);
}

void UI_LoginNext::onRegionButton() {
    const int code = lineEdit_Region->property("code").toInt();
    const QString local = lineEdit_Region->property("local").toString();
    const QString region = lineEdit_Region->property("region").toString();
    LOG(ERROR) << "ShowRegionSignal Param Error. code:" << code << " locale:" << local
               << " region:" << region;
    emit ShowRegionSignal(code, local, region);
}

// The text, for example "86 " and the name in the current language, is for display only. The three
// properties are what sign-in and the region picker use, so they must be set together with it.
void UI_LoginNext::setAreaInfo(const AreaInfo_t& area) {
    const QString name = ConfigMgr::instance().GetCurLanguage() == LANGUAGE_EN_US ? area.en : area.zh;
    lineEdit_Region->setText(QString::number(area.code) + QLatin1Char(' ') + name);
    lineEdit_Region->setProperty("code", area.code);
    lineEdit_Region->setProperty("local", area.locale);
    lineEdit_Region->setProperty("region", area.region);
    EvaluateRules();
}

// Emptying the password keeps one typed for the previous account from being sent with the new one.
void UI_LoginNext::SetAccount(const QString& account) {
    lineEdit_User->setText(account);
    lineEdit_Pwd->clear();
}

void UI_LoginNext::SetBackVisible(bool visible) { pushButton_back->setVisible(visible); }

// An '@' decides which rule applies: without it the account must be all digits and fit the phone
// pattern of the area, with it the mail pattern. An empty account has no '@' and fails the digit
// test.
bool UI_LoginNext::AccountRuleHolds(const QString& account, int phoneCode) {
    if (!account.contains(QLatin1Char('@'))) {
        if (!QRegularExpression(QStringLiteral("^\\d+$")).match(account).hasMatch()) {
            return false;
        }
        // For 86 the number is a 1 and ten more digits, so "12345678901" passes and "1234567890"
        // does not. For other codes it is a 0 followed by at least one digit: "07" passes, "7" and
        // "0" do not.
        const QString phone = phoneCode == 86 ? QStringLiteral("^1\\d{10}$") : QStringLiteral("^0\\d+$");
        return QRegularExpression(phone).match(account).hasMatch();
    }
    static const QRegularExpression mail(QStringLiteral(
        "^[A-Za-z0-9]((\\.|-)?[A-Za-z0-9]+)*@[A-Za-z0-9]+((\\.|-)[A-Za-z0-9]+)*\\.[A-Za-z]{2,}$"));
    return mail.match(account).hasMatch();
}

// Each pattern has to cover the whole password, so failing all three means that at least two of
// the classes digits, ASCII letters and others are present. "abc123" and "abcde!" hold; "123456",
// "abcdef" and "!!!!!!" do not. Letters outside A-Z count as others.
bool UI_LoginNext::PasswordRuleHolds(const QString& password) {
    if (password.size() < kMinPasswordLength) {
        return false;
    }
    static const QRegularExpression digitsOnly(QStringLiteral("^[\\d]+$"));
    static const QRegularExpression lettersOnly(QStringLiteral("^[A-Za-z]+$"));
    static const QRegularExpression othersOnly(QStringLiteral("^[^A-Za-z\\d]+$"));
    return !digitsOnly.match(password).hasMatch() && !lettersOnly.match(password).hasMatch() &&
           !othersOnly.match(password).hasMatch();
}

void UI_LoginNext::EvaluateRules() {
    // Advisory only: the button stays enabled whatever the rules say.
    m_rulesHold = AccountRuleHolds(lineEdit_User->text(), lineEdit_Region->property("code").toInt()) &&
                  PasswordRuleHolds(lineEdit_Pwd->text());
}

// Return and the keypad's Enter act like a click on the button. The base call comes afterwards in
// every case, so the key can still travel on to the parent widgets.
void UI_LoginNext::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && pushButton_Login->isEnabled()) {
        proLogin();
    }
    QWidget::keyPressEvent(event);
}
