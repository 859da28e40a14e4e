// The login pages: the input field, the account and password page with its gate, the remembered-account
// page, the tip toast and the waiting page.
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UI/Login/UI_BeLogging.h"
#include "UI/Login/UI_LoginInputLineEdit.h"
#include "UI/Login/UI_LoginLast.h"
#include "UI/Login/UI_LoginNext.h"
#include "UI/Login/UI_LoginTips.h"

namespace {

// Types each character as its own key press carrying that text (also for characters outside Latin-1).
void TypeText(QWidget* w, const QString& text) {
    // Key 0 leaves the text as the only information in the event, so the field's filter decides on
    // the character alone. The loop goes over UTF-16 units, so a character outside the basic plane
    // would arrive as two separate presses.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key(0), QString(ch), Qt::NoModifier);
}

// QIcon has no equality operator, so icons are compared by their pixels, rendered at the 24 by 24
// size used in the field.
QImage ImageOf(const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage(); }

// Builds an area without looking it up in CountryCodeConfig. The names default to "X", so tests
// that check a displayed name have to pass their own. Mind the argument order, locale before
// region, because LoginSignal reports them the other way round.
AreaInfo_t Area(int code, const QString& locale, const QString& region, const QString& en = "X",
                const QString& zh = "X") {
    AreaInfo_t a;
    a.code = code;
    a.locale = locale;
    a.region = region;
    a.en = en;
    a.zh = zh;
    return a;
}

}  // namespace

// The translator is a member because installTranslator does not take ownership: it has to live as
// long as pages are being built with it.
class TestLoginPages : public QObject {
    Q_OBJECT

    QTranslator m_english;

    // These lookups return null when no child has that name and type. The tests use the result
    // unchecked, so the object names are part of what the pages must keep.
    static UI_LoginInputLineEdit* field(QWidget* page, const char* name) {
        return page->findChild<UI_LoginInputLineEdit*>(name);
    }
    static QPushButton* button(QWidget* page, const char* name) {
        return page->findChild<QPushButton*>(name);
    }
    static QLabel* label(QWidget* page, const char* name) { return page->findChild<QLabel*>(name); }

private slots:
    // The translation is installed before any page is created, since the tests compare the English
    // texts a page has right after construction. The area list is requested here too, before any
    // test looks up an area.
    void initTestCase() {
        QVERIFY(m_english.load(TRANSLATION_EN_US));
        QCoreApplication::installTranslator(&m_english);
        CountryCodeConfig::instance().GetAllAreas();
    }
    // Some tests switch to Chinese or French. Resetting the language before every row keeps the
    // results independent of the order in which tests run.
    void init() { ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false); }

    // ---- UI_LoginInputLineEdit ----

    void onlyAllowedCharactersCanBeTyped_data() {
        // Typing filters character by character: a refused character is dropped and the rest
        // stays, so "ab cd" becomes "abcd".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters and digits") << "Abc123"
                                            << "Abc123";
        QTest::newRow("space") << "ab cd"
                               << "abcd";
        QTest::newRow("accented letter") << QString::fromUtf8("pässword") << "pssword";
        QTest::newRow("CJK") << QString::fromUtf8("密码pw") << "pw";
        // "?" and the grave accent are the printable ASCII marks these rows expect to be refused.
        // The punctuation row below contains neither of them.
        QTest::newRow("question mark") << "a?b"
                                       << "ab";
        QTest::newRow("grave accent") << "a`b"
                                      << "ab";
        // The yen sign is accepted although it lies outside ASCII, so the filter cannot be reduced
        // to an ASCII range check.
        QTest::newRow("yen sign") << QString::fromUtf8("a¥b") << QString::fromUtf8("a¥b");
        QTest::newRow("punctuation") << "~!/@#$%^&*()-_=+|[{}]\\;:'\",<.>"
                                     << "~!/@#$%^&*()-_=+|[{}]\\;:'\",<.>";
        QTest::newRow("tab") << "a\tb"
                             << "ab";
    }
    void onlyAllowedCharactersCanBeTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // Both typed modes share one filter. Region mode is left out because that field is
        // read-only.
        for (int mode : {UI_LoginInputLineEdit::ModeAccount, UI_LoginInputLineEdit::ModePassword}) {
            UI_LoginInputLineEdit edit;
            edit.SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, "p", mode);
            edit.show();
            edit.setFocus();
            TypeText(&edit, typed);
            QCOMPARE(edit.text(), kept);
        }
    }

    // A paste is judged as a whole, unlike typing: one forbidden character rejects all of it.
    // "secret 123" therefore leaves the field empty instead of becoming "secret123".
    void pasteWithForbiddenCharacterIsRefused() {
        UI_LoginInputLineEdit edit;
        edit.SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, "p", UI_LoginInputLineEdit::ModePassword);
        QGuiApplication::clipboard()->setText("secret 123");
        edit.paste();
        QCOMPARE(edit.text(), QString());
        QGuiApplication::clipboard()->setText("secret123");
        edit.paste();
        QCOMPARE(edit.text(), QString("secret123"));
    }

    void modesSetUpTheField() {
        UI_LoginInputLineEdit region, account, pwd;
        region.SetMode(ICON_LOGIN_REGION, ICON_LOGIN_FOLDER_DOWN, "r", UI_LoginInputLineEdit::ModeRegion);
        account.SetMode(ICON_LOGIN_PHONE, ICON_LOGIN_FOLDER_DOWN, "a", UI_LoginInputLineEdit::ModeAccount);
        pwd.SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, "p", UI_LoginInputLineEdit::ModePassword);
        // isVisible is false for anything inside a window that was never shown, so the trailing
        // button checks below need this.
        for (auto* e : {&region, &account, &pwd}) e->show();
        QVERIFY(region.isReadOnly());
        QVERIFY(!account.isReadOnly());
        QVERIFY(region.trailingButton()->isVisible());
        // The account field was given an icon for its trailing button as well, but the button
        // stays hidden: the mode decides, not the icon.
        QVERIFY(!account.trailingButton()->isVisible());
        QCOMPARE(account.echoMode(), QLineEdit::Normal);
        QCOMPARE(pwd.echoMode(), QLineEdit::Password);
        QCOMPARE(pwd.placeholderText(), QString("p"));
        QCOMPARE(pwd.iconLabel()->size(), QSize(24, 24));
        QCOMPARE(pwd.trailingButton()->size(), QSize(24, 24));
        QVERIFY(!pwd.iconLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    // Both modes show a trailing button, but a click means different things: in region mode it
    // emits ShowRegionSignal, in password mode it only toggles the echo mode.
    void regionButtonSignalsOnlyInRegionMode() {
        UI_LoginInputLineEdit region, pwd;
        region.SetMode(ICON_LOGIN_REGION, ICON_LOGIN_FOLDER_DOWN, "r", UI_LoginInputLineEdit::ModeRegion);
        pwd.SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, "p", UI_LoginInputLineEdit::ModePassword);
        region.show();
        pwd.show();
        QSignalSpy regionSpy(&region, &UI_LoginInputLineEdit::ShowRegionSignal);
        QSignalSpy pwdSpy(&pwd, &UI_LoginInputLineEdit::ShowRegionSignal);
        QTest::mouseClick(region.trailingButton(), Qt::LeftButton);
        QTest::mouseClick(pwd.trailingButton(), Qt::LeftButton);
        QCOMPARE(regionSpy.count(), 1);
        QCOMPARE(pwdSpy.count(), 0);
    }

    // The icon and the echo mode have to change together: the crossed state EYE_OFF goes with
    // hidden text, EYE with readable text. The second click must restore both.
    void eyeTogglesThePassword() {
        UI_LoginInputLineEdit pwd;
        pwd.SetMode(ICON_LOGIN_PWD, ICON_LOGIN_EYE_OFF, "p", UI_LoginInputLineEdit::ModePassword);
        pwd.show();
        QCOMPARE(ImageOf(pwd.trailingButton()->icon()), ImageOf(QIcon(ICON_LOGIN_EYE_OFF)));
        QTest::mouseClick(pwd.trailingButton(), Qt::LeftButton);
        QCOMPARE(pwd.echoMode(), QLineEdit::Normal);
        QCOMPARE(ImageOf(pwd.trailingButton()->icon()), ImageOf(QIcon(ICON_LOGIN_EYE)));
        QTest::mouseClick(pwd.trailingButton(), Qt::LeftButton);
        QCOMPARE(pwd.echoMode(), QLineEdit::Password);
        QCOMPARE(ImageOf(pwd.trailingButton()->icon()), ImageOf(QIcon(ICON_LOGIN_EYE_OFF)));
    }

    // ---- UI_LoginNext ----

    void pageIsBuiltAsDesigned() {
        UI_LoginNext page;
        // The page is shown first because the last check asks whether the back button is visible,
        // which is false for children of a page that is not shown.
        page.show();
        QCOMPARE(page.objectName(), QString("UI_LoginNext"));
        QCOMPARE(page.minimumSize(), QSize(376, 367));
        QCOMPARE(label(&page, "label_Title")->text(), QString("Welcome to Pellox Studio"));
        QCOMPARE(button(&page, "pushButton_Login")->text(), QString("Login"));
        QCOMPARE(button(&page, "pushButton_back")->text(), QString("Back"));
        QCOMPARE(button(&page, "pushButton_downApp")->text(), QString("Download App"));
        QCOMPARE(field(&page, "lineEdit_Region")->placeholderText(), QString("Country/Region"));
        QCOMPARE(field(&page, "lineEdit_User")->placeholderText(), QString("Phone Number/Email"));
        QCOMPARE(field(&page, "lineEdit_Pwd")->placeholderText(), QString("Login Password"));
        // Pins the numeric values of the modes as well as the assignment: 0 for region, 1 for
        // account and 2 for password.
        QCOMPARE(field(&page, "lineEdit_Region")->mode(), 0);
        QCOMPARE(field(&page, "lineEdit_User")->mode(), 1);
        QCOMPARE(field(&page, "lineEdit_Pwd")->mode(), 2);
        QCOMPARE(field(&page, "lineEdit_Pwd")->size(), QSize(328, 42));
        QCOMPARE(button(&page, "pushButton_Login")->size(), QSize(328, 42));
        QVERIFY(button(&page, "pushButton_back")->isVisible());
    }

    void lengthLimits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("password") << "lineEdit_Pwd" << 20;
        QTest::newRow("account") << "lineEdit_User" << 64;
    }
    // Fills the field exactly to its limit and then types one more character. With the limit of
    // 20, the 20 letters must all be there and the "b" must be ignored, leaving the earlier text
    // untouched.
    void lengthLimits() {
        QFETCH(QString, name);
        QFETCH(int, limit);
        UI_LoginNext page;
        page.show();
        auto* edit = page.findChild<UI_LoginInputLineEdit*>(name);
        QTest::keyClicks(edit, QString(limit, 'a'));
        QCOMPARE(edit->text().size(), limit);
        QTest::keyClicks(edit, "b");
        QCOMPARE(edit->text(), QString(limit, 'a'));
    }

    // The gate has two conditions: at least 6 characters in the password, and a known area. The
    // first failure is logged as a warning with the actual size, the second as an error. Each
    // refused row breaks just one condition, so each row has one message at most.
    void gate_data() {
        QTest::addColumn<bool>("withArea");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<bool>("emits");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("error");
        const QString shortPwd = "The password contains less than 6 characters! size:5";
        const QString incomplete =
            "The login information is incomplete and a login request cannot be initiated";
        QTest::newRow("5 characters") << true << 86 << "13800000001"
                                      << "Ab1@x" << false << shortPwd << "";
        QTest::newRow("6 characters") << true << 86 << "13800000001"
                                      << "Ab1@xy" << true << ""
                                      << "";
        QTest::newRow("empty password")
            << true << 86 << "13800000001"
            << "" << false << "The password contains less than 6 characters! size:0"
            << "";
        // The account is not checked at all, so even an empty one is sent.
        QTest::newRow("empty account") << true << 86 << ""
                                       << "abcdef" << true << ""
                                       << "";
        // Code -1 is what a failed area lookup yields. The gate must refuse it in the same way as
        // a page that never received an area.
        QTest::newRow("area not found") << true << -1 << "a@b.cc"
                                        << "abcdef" << false << "" << incomplete;
        QTest::newRow("never an area") << false << 0 << "a@b.cc"
                                       << "abcdef" << false << "" << incomplete;
        // "12" is too short for a mainland number and "aaaaaa" has letters only, so both input
        // rules fail. The request goes out all the same, because the rules do not take part in the
        // gate.
        QTest::newRow("rules fail but pass") << true << 86 << "12"
                                             << "aaaaaa" << true << ""
                                             << "";
    }
    void gate() {
        QFETCH(bool, withArea);
        QFETCH(int, code);
        QFETCH(QString, account);
        QFETCH(QString, pwd);
        QFETCH(bool, emits);
        QFETCH(QString, warning);
        QFETCH(QString, error);
        UI_LoginNext page;
        page.show();
        // For -1 the area gets an empty region, like an unsuccessful lookup. When withArea is
        // false the setter is not called, and the code column has no effect.
        if (withArea) page.setAreaInfo(code == -1 ? Area(-1, "Atlantis", "") : Area(code, "CN", "cn"));
        QTest::keyClicks(field(&page, "lineEdit_User"), account);
        QTest::keyClicks(field(&page, "lineEdit_Pwd"), pwd);
        QSignalSpy spy(&page, &UI_LoginNext::LoginSignal);
        // The captures start after the typing, so that only lines logged by the click are counted.
        WarningCapture warnings;
        ErrorCapture errors;
        // The sign-in button never turns itself off.
        QVERIFY(button(&page, "pushButton_Login")->isEnabled());
        QTest::mouseClick(button(&page, "pushButton_Login"), Qt::LeftButton);
        QCOMPARE(spy.count(), emits ? 1 : 0);
        if (emits) {
            const QList<QVariant> args = spy.first();
            // LoginSignal carries code, region, locale, account and password. Region and locale
            // are both strings, so swapping them would compile and go unnoticed without these
            // checks.
            QCOMPARE(args.at(0).toInt(), code);
            QCOMPARE(args.at(1).toString(), QString("cn"));
            QCOMPARE(args.at(2).toString(), QString("CN"));
            QCOMPARE(args.at(3).toString(), account);
            QCOMPARE(args.at(4).toString(), pwd);
        }
        // Joining the matching lines checks text and number at once: no match gives an empty
        // string, and a message logged twice gives two parts with "|" between them and fails.
        QCOMPARE(warnings.lines().filter("The password contains").join("|"), warning);
        QCOMPARE(errors.lines().filter("login information is incomplete").join("|"), error);
        // A refusal leaves the fields as they were.
        QCOMPARE(field(&page, "lineEdit_User")->text(), account);
        QCOMPARE(field(&page, "lineEdit_Pwd")->text(), pwd);
        QVERIFY(button(&page, "pushButton_Login")->isEnabled());
    }

    // Three fields times two keys gives six rows. Return and Enter on the keypad are separate key
    // codes in Qt, so both have to be handled.
    void returnOrEnterInAnyFieldRunsTheGate_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        for (const char* f : {"lineEdit_Region", "lineEdit_User", "lineEdit_Pwd"}) {
            QTest::newRow(qPrintable(QString(f) + " Return")) << f << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QString(f) + " Enter")) << f << int(Qt::Key_Enter);
        }
    }
    void returnOrEnterInAnyFieldRunsTheGate() {
        QFETCH(QString, name);
        QFETCH(int, key);
        UI_LoginNext page;
        page.show();
        page.setAreaInfo(Area(44, "GB", "eu"));
        QTest::keyClicks(field(&page, "lineEdit_User"), "demo@example.com");
        QTest::keyClicks(field(&page, "lineEdit_Pwd"), "Demo@1234");
        QSignalSpy spy(&page, &UI_LoginNext::LoginSignal);
        // The key is sent to the named field itself. The region field is included although it is
        // read-only, so handling the key must not depend on the field being editable.
        QTest::keyClick(page.findChild<QWidget*>(name), Qt::Key(key));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(3).toString(), QString("demo@example.com"));
        // Only while the button is enabled.
        button(&page, "pushButton_Login")->setEnabled(false);
        // The count stays at 1 from the first press, which shows that the key respects the
        // button's state and does not call the gate directly.
        QTest::keyClick(page.findChild<QWidget*>(name), Qt::Key(key));
        QCOMPARE(spy.count(), 1);
    }

    void areaShowsCodeAndNameInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << LANGUAGE_EN_US;
        QTest::newRow("Chinese") << LANGUAGE_ZH_CN;
    }
    void areaShowsCodeAndNameInTheLanguage() {
        QFETCH(QString, language);
        ConfigMgr::instance().SetLanguage(language, false);
        // Uses a real entry from the list, so that the code, locale, region and both names come
        // from the same source as in the application.
        const AreaInfo_t germany = CountryCodeConfig::instance().FindByLocale("DE");
        UI_LoginNext page;
        page.setAreaInfo(germany);
        auto* region = field(&page, "lineEdit_Region");
        // The field shows the code, one space and the name in the current language.
        QCOMPARE(region->text(), "49 " + (language == LANGUAGE_EN_US ? germany.en : germany.zh));
        // The area is kept in dynamic properties of the region field. The second one is spelled
        // "local", and a property name that does not exist reads as 0 or an empty string without
        // an error.
        QCOMPARE(region->property("code").toInt(), 49);
        QCOMPARE(region->property("local").toString(), QString("DE"));
        QCOMPARE(region->property("region").toString(), QString("eu"));
        // Guards the test itself: if both names were equal or the Chinese one empty, the
        // comparison above could not tell the languages apart.
        QVERIFY(!germany.zh.isEmpty() && germany.zh != germany.en);
    }

    // An unknown name gives an area with code -1 and no name. The usual format then leaves "-1"
    // followed by the separating space, which is why the expected text ends in a blank.
    void notFoundAreaShowsMinusOne() {
        UI_LoginNext page;
        page.setAreaInfo(CountryCodeConfig::instance().FindByZhName("Atlantis"));
        QCOMPARE(field(&page, "lineEdit_Region")->text(), QString("-1 "));
    }

    // The field's own signal has no area with it; the page answers it with a signal of the same
    // name that adds the current one.
    void regionButtonReportsTheCurrentArea() {
        UI_LoginNext page;
        page.show();
        page.setAreaInfo(Area(852, "HK", "sa"));
        QSignalSpy spy(&page, &UI_LoginNext::ShowRegionSignal);
        ErrorCapture errors;
        QTest::mouseClick(field(&page, "lineEdit_Region")->trailingButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The order here is code, locale, region, which differs from LoginSignal, where region
        // comes before locale. A slot cannot be written for one by copying the other.
        QCOMPARE(spy.first().at(0).toInt(), 852);
        QCOMPARE(spy.first().at(1).toString(), QString("HK"));
        QCOMPARE(spy.first().at(2).toString(), QString("sa"));
        QCOMPARE(errors.lines().filter("ShowRegionSignal Param Error. code:852 locale:HK region:sa").size(),
                 1);
    }

    // The password is emptied along with the change of account, so that a password typed for one
    // account is not sent with another.
    void setAccountFillsAccountAndEmptiesPassword() {
        UI_LoginNext page;
        page.show();
        QTest::keyClicks(field(&page, "lineEdit_Pwd"), "secret1");
        page.SetAccount("user@example.com");
        QCOMPARE(field(&page, "lineEdit_User")->text(), QString("user@example.com"));
        QCOMPARE(field(&page, "lineEdit_Pwd")->text(), QString());
    }

    // Both buttons only emit signals; changing the page is left to the receiver. The back button
    // is clicked while visible, before the visibility part of the test.
    void linksAndBackVisibility() {
        UI_LoginNext page;
        page.show();
        QSignalSpy app(&page, &UI_LoginNext::sig_ShowDownloadApp);
        QSignalSpy back(&page, &UI_LoginNext::sig_BackLast);
        QTest::mouseClick(button(&page, "pushButton_downApp"), Qt::LeftButton);
        QTest::mouseClick(button(&page, "pushButton_back"), Qt::LeftButton);
        QCOMPARE(app.count(), 1);
        QCOMPARE(back.count(), 1);
        page.SetBackVisible(false);
        QVERIFY(!button(&page, "pushButton_back")->isVisible());
        page.SetBackVisible(true);
        QVERIFY(button(&page, "pushButton_back")->isVisible());
    }

    // The rule depends on what the account looks like. Digits only are treated as a phone number
    // and judged by area, with 86 needing 11 digits that start with 1. Text with "@" is judged as
    // mail, and anything mixed, such as "138abc", fails.
    void accountRule_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("holds");
        QTest::newRow("mainland mobile") << "13800000001" << 86 << true;
        QTest::newRow("mainland too short") << "1380000000" << 86 << false;
        QTest::newRow("mainland not 1") << "23800000001" << 86 << false;
        // Outside area 86 the expected form starts with 0. The same number passes as "07911123456"
        // and fails as "7911123456".
        QTest::newRow("other area leading 0") << "07911123456" << 44 << true;
        QTest::newRow("other area no 0") << "7911123456" << 44 << false;
        QTest::newRow("digits and letters") << "138abc" << 86 << false;
        QTest::newRow("mail") << "demo@example.com" << 86 << true;
        // Mail does not depend on the area: it holds here with code 1 and above with 86.
        QTest::newRow("mail with dots") << "first.last-x@mail.example.co" << 1 << true;
        QTest::newRow("mail no tld") << "demo@example" << 86 << false;
        QTest::newRow("mail leading dot") << ".demo@example.com" << 86 << false;
        QTest::newRow("empty") << "" << 86 << false;
    }
    void accountRule() {
        QFETCH(QString, account);
        QFETCH(int, code);
        QFETCH(bool, holds);
        QCOMPARE(UI_LoginNext::AccountRuleHolds(account, code), holds);
    }

    // The rule needs 6 or more characters and more than one kind among letters, digits and other
    // signs. "abc123" has two kinds and holds, while each single-kind row has enough characters
    // and still fails.
    void passwordRule_data() {
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<bool>("holds");
        QTest::newRow("mixed") << "Demo@1234" << true;
        QTest::newRow("letters and digits") << "abc123" << true;
        QTest::newRow("digits only") << "123456" << false;
        QTest::newRow("letters only") << "abcdef" << false;
        QTest::newRow("others only") << "@#$%^&" << false;
        // Contains all three kinds but only 5 characters, so it is the length alone that fails.
        QTest::newRow("five") << "ab1@x" << false;
    }
    void passwordRule() {
        QFETCH(QString, pwd);
        QFETCH(bool, holds);
        QCOMPARE(UI_LoginNext::PasswordRuleHolds(pwd), holds);
    }

    // InputRulesHold combines the account and password rules for the current area. It starts out
    // false on an empty page, and it has no influence on the login button.
    void rulesAreEvaluatedWhileTypingAndNeverBlock() {
        UI_LoginNext page;
        page.show();
        page.setAreaInfo(Area(86, "CN", "cn"));
        QVERIFY(!page.InputRulesHold());
        QTest::keyClicks(field(&page, "lineEdit_User"), "13800000001");
        QTest::keyClicks(field(&page, "lineEdit_Pwd"), "Demo@1234");
        QVERIFY(page.InputRulesHold());
        // Removing the last character leaves "Demo@123", which has 8 characters of mixed kinds and
        // still satisfies the rule.
        QTest::keyClick(field(&page, "lineEdit_Pwd"), Qt::Key_Backspace);
        QVERIFY(page.InputRulesHold());
        // Nothing is typed here, so setting an area has to evaluate the rules again by itself.
        // "13800000001" has no leading 0 and therefore fails for 44.
        page.setAreaInfo(Area(44, "GB", "eu"));  // the mainland number is no UK number
        QVERIFY(!page.InputRulesHold());
        QVERIFY(button(&page, "pushButton_Login")->isEnabled());
    }

    // ---- UI_LoginLast ----

    void lastPageIsBuiltAsDesigned() {
        UI_LoginLast page;
        QCOMPARE(page.objectName(), QString("UI_LoginLast"));
        QCOMPARE(page.minimumSize(), QSize(376, 367));
        QCOMPARE(page.maximumSize(), QSize(920, 520));
        QCOMPARE(label(&page, "label_Title")->text(), QString("Account already logged in"));
        QCOMPARE(button(&page, "pushButton_Login")->text(), QString("Login"));
        QCOMPARE(button(&page, "pushButton_switch")->text(), QString("Switch Account"));
        QCOMPARE(button(&page, "pushButton_App")->text(), QString("Download App"));
        // With no remembered user the label is empty and HasLoggedUser is false. SetLoggedUser
        // changes both, as the next test shows.
        QCOMPARE(label(&page, "label_user")->text(), QString());
        QVERIFY(!page.HasLoggedUser());
    }

    // The column holds a key code, with 0 standing for a mouse click on the button.
    void remembersAndSignsInAgain_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void remembersAndSignsInAgain() {
        QFETCH(int, how);
        UI_LoginLast page;
        page.show();
        // The avatar file does not exist, which must not keep the account from being remembered or
        // signed in.
        page.SetLoggedUser("user@example.com", "pw", "/nonexistent/avatar.jpg");
        page.setAreaInfo(Area(852, "HK", "sa", "Hong Kong"));
        QVERIFY(page.HasLoggedUser());
        QCOMPARE(label(&page, "label_user")->text(), QString("user@example.com"));
        QCOMPARE(label(&page, "label_region")->text(), QString("Hong Kong"));
        // The arguments have the same order as in the LoginSignal of UI_LoginNext: code, region,
        // locale, account, password. In the key rows the event goes to the page itself and not to
        // a field or button.
        QSignalSpy spy(&page, &UI_LoginLast::LoginSignal);
        if (how == 0)
            QTest::mouseClick(button(&page, "pushButton_Login"), Qt::LeftButton);
        else
            QTest::keyClick(&page, Qt::Key(how));
        QCOMPARE(spy.count(), 1);
        // No check of any kind: the record goes out as stored (the password "pw" is short).
        QCOMPARE(spy.first(), (QList<QVariant>{852, "sa", "HK", "user@example.com", "pw"}));
    }

    // Only English selects the English name. Every other language, French in the last row, falls
    // back to the Chinese one.
    void regionNameFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << LANGUAGE_EN_US << "England";
        QTest::newRow("Chinese") << LANGUAGE_ZH_CN << QString::fromUtf8("英格兰");
        QTest::newRow("other") << "fr-FR" << QString::fromUtf8("英格兰");
    }
    void regionNameFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // The language is set before setAreaInfo, because the name is chosen when the area is set.
        ConfigMgr::instance().SetLanguage(language, false);
        UI_LoginLast page;
        page.setAreaInfo(Area(44, "GB", "eu", "England", QString::fromUtf8("英格兰")));
        QCOMPARE(label(&page, "label_region")->text(), shown);
    }

    // The picture is scaled to fit into 84 by 84 with its proportions kept, then cut to an
    // ellipse. The wide source of 168 by 84 is halved to 84 by 42 and not cropped to a circle.
    void avatarIsRound_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("square") << QSize(200, 200) << QSize(84, 84);
        QTest::newRow("wide") << QSize(168, 84) << QSize(84, 42);
        // An invalid size marks the row in which no file is written, so the path points to nothing
        // and the default picture has to appear.
        QTest::newRow("missing") << QSize() << QSize(84, 84);
    }
    void avatarIsRound() {
        QFETCH(QSize, source);
        QFETCH(QSize, shown);
        QTemporaryDir dir;
        QString path = dir.filePath("missing.png");
        if (source.isValid()) {
            QImage image(source, QImage::Format_ARGB32);
            // One plain colour makes the centre pixel predictable after scaling, and PNG stores it
            // without loss.
            image.fill(Qt::red);
            path = dir.filePath("avatar.png");
            QVERIFY(image.save(path));
        }
        UI_LoginLast page;
        page.SetLoggedUser("u", "p", path);
        const QImage avatar = label(&page, "label_HeadPortrait")->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(avatar.size(), shown);
        // The corner of the bounding rectangle lies outside the ellipse and must be fully
        // transparent. The centre lies inside and must not be.
        QCOMPARE(qAlpha(avatar.pixel(0, 0)), 0);  // outside the ellipse
        QVERIFY(qAlpha(avatar.pixel(shown.width() / 2, shown.height() / 2)) > 0);
        if (source.isValid())
            QCOMPARE(QColor(avatar.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
        if (!source.isValid()) {
            // The expected picture goes through the same RoundAvatar step as the page uses, so the
            // fallback can be compared pixel by pixel.
            const QImage fallback = UI_LoginLast::RoundAvatar(ICON_LOGIN_DEFAULT_USER).toImage();
            QCOMPARE(avatar, fallback);
        }
    }

    // Switching hides the page itself and passes the account on in the signal, so that the
    // receiver can fill it in. The download link leaves the page visible, which is why it is
    // clicked first.
    void switchHidesThePageAndHandsOverTheAccount() {
        UI_LoginLast page;
        page.show();
        page.SetLoggedUser("a.very.long.account.name@example.com", "pw", "");
        QSignalSpy spy(&page, &UI_LoginLast::SwitchUserInputSignal);
        QSignalSpy app(&page, &UI_LoginLast::sig_ShowDownloadApp);
        QTest::mouseClick(button(&page, "pushButton_App"), Qt::LeftButton);
        QCOMPARE(app.count(), 1);
        QTest::mouseClick(button(&page, "pushButton_switch"), Qt::LeftButton);
        QVERIFY(page.isHidden());
        QCOMPARE(spy.count(), 1);
        // The account must arrive whole, whatever the label has room for.
        QCOMPARE(spy.first().at(0).toString(), QString("a.very.long.account.name@example.com"));
    }

    // ---- UI_LoginTips ----

    void eachTipShowsItsText_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Incorrect account or password. Try again.";
        QTest::newRow("1") << 1 << "Account not registered. Download the Pellox App to register.";
        QTest::newRow("2") << 2 << "Network error. Check your network and try again.";
        // Type 3 is the only text with a variable part. It is filled from SetTipsArg, which is why
        // "86 China" appears in this row and in no other.
        QTest::newRow("3")
            << 3
            << "The selected country/region at registration (86 China) does not match. Please make "
               "the correct selection.";
        QTest::newRow("4") << 4 << "System error. Try again later.";
        QTest::newRow("5") << 5 << "User info expired. Rescan QR code.";
        QTest::newRow("6") << 6 << QString::fromUtf8("Server upgrading…");
    }
    void eachTipShowsItsText() {
        QFETCH(int, type);
        QFETCH(QString, text);
        // The toast is a child widget, so it can only count as visible while its parent is shown.
        QWidget parent;
        parent.resize(400, 200);
        parent.show();
        UI_LoginTips tips(&parent);
        QVERIFY(tips.isHidden() || !tips.isVisible());
        // The argument is set before the type because SetTipsType builds the text and shows the
        // toast in one step.
        tips.SetTipsArg("86 China");
        tips.SetTipsType(type, false);
        QVERIFY(tips.isVisible());
        QCOMPARE(label(&tips, "label_text")->text(), text);
        QCOMPARE(label(&tips, "label")->pixmap(Qt::ReturnByValue).size(), QSize(24, 24));
        QVERIFY(tips.hideTimer()->isActive());
        // The timer ticks once a second. It does not hide the toast on its first timeout: the
        // ticks are counted, as the tests below show.
        QCOMPARE(tips.hideTimer()->interval(), 1000);
    }

    // An unknown type leaves the text alone but otherwise acts like a known one: the toast is
    // shown and its countdown starts over.
    void unknownTypeKeepsThePreviousText() {
        QWidget parent;
        parent.show();
        UI_LoginTips tips(&parent);
        tips.SetTipsType(0, false);
        tips.slot_HideTick();
        tips.slot_HideTick();
        tips.SetTipsType(9, false);
        QCOMPARE(label(&tips, "label_text")->text(), QString("Incorrect account or password. Try again."));
        // The two ticks above had raised the count, so 0 proves that type 9 reset it. The toast
        // then survives three more ticks and goes on the fourth.
        QCOMPARE(tips.tickCount(), 0);
        QVERIFY(tips.isVisible());
        for (int i = 0; i < 3; ++i) tips.slot_HideTick();
        QVERIFY(tips.isVisible());
        tips.slot_HideTick();
        QVERIFY(!tips.isVisible());
    }

    // Calls the tick slot directly instead of waiting. At one tick per second, the fourth tick
    // means about four seconds on screen, and the timer has to stop with it so that no ticks are
    // counted while the toast is hidden.
    void toastHidesOnTheFourthTick() {
        QWidget parent;
        parent.show();
        UI_LoginTips tips(&parent);
        tips.SetTipsType(2, false);
        for (int i = 0; i < 3; ++i) {
            tips.slot_HideTick();
            QVERIFY(tips.isVisible());
        }
        tips.slot_HideTick();
        QVERIFY(!tips.isVisible());
        QVERIFY(!tips.hideTimer()->isActive());
    }

    // The countdown belongs to the latest tip. After two ticks the second tip sets the count back
    // to 0, so the fourth tick overall is only its second, and the toast disappears on the sixth.
    void secondTipRestartsTheCountdown() {
        QWidget parent;
        parent.show();
        UI_LoginTips tips(&parent);
        tips.SetTipsType(0, false);
        tips.slot_HideTick();
        tips.slot_HideTick();  // two seconds later a second tip
        tips.SetTipsType(1, false);
        QCOMPARE(label(&tips, "label_text")->text(),
                 QString("Account not registered. Download the Pellox App to register."));
        tips.slot_HideTick();
        tips.slot_HideTick();  // four seconds after the first one: still there
        QVERIFY(tips.isVisible());
        tips.slot_HideTick();
        tips.slot_HideTick();
        QVERIFY(!tips.isVisible());
    }

    void toastKeepsItsSizeForLongTexts() {
        QWidget parent;
        parent.show();
        UI_LoginTips tips(&parent);
        // 300 and 200 characters without a break inside are the hard case: word wrapping can split
        // them only at the one space, and the toast must still keep its 376 by 80 size.
        tips.SetTipsArg(QString(300, 'x') + " " + QString(200, 'y'));
        tips.SetTipsType(3, false);
        QCOMPARE(tips.size(), QSize(376, 80));
        QVERIFY(label(&tips, "label_text")->wordWrap());
        QVERIFY(label(&tips, "label_text")->width() <= 376);
        QVERIFY(label(&tips, "label_text")->height() <= 60);
        QCOMPARE(tips.objectName(), QString("UI_LoginTips"));
    }

    // ---- UI_BeLogging ----

    void waitingPage() {
        // The page is not shown in this test, so its texts, sizes and picture must already be in
        // place after construction.
        UI_BeLogging page;
        QCOMPARE(page.objectName(), QString("UI_BeLogging"));
        QCOMPARE(page.minimumSize(), QSize(376, 367));
        QCOMPARE(label(&page, "label_Title")->text(), QString("Welcome to Pellox Studio"));
        QCOMPARE(label(&page, "label_Tips")->text(), QString("Logging in..."));
        QCOMPARE(label(&page, "label_Icon")->size(), QSize(72, 72));
        QVERIFY(!label(&page, "label_Icon")->pixmap(Qt::ReturnByValue).isNull());
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
KVS_TEST_MAIN(TestLoginPages)
#include "tst_login_pages.moc"
