// The login window: pages, popups, mask and tips on each sign-in result, the relays of its signals, and
// its wiring to the sign-in logic by the composition root. Saves a screenshot of each page in both
// languages.
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTranslator>

#include "BL/BL_ConfigInfo.h"
#include "BL/BL_Login.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/CountryCodeConfig.h"
#include "Common/DataPaths.h"
#include "Common/IconPathsLogin.h"
#include "Common/InstallSettings.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Login/UI_AccountMerge.h"
#include "UI/Login/UI_CountryCode.h"
#include "UI/Login/UI_CustomerServiceCenter.h"
#include "UI/Login/UI_LoginInputLineEdit.h"
#include "UI/Login/UI_LoginLast.h"
#include "UI/Login/UI_LoginNext.h"
#include "UI/Login/UI_LoginTips.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/Login/UI_VerificationCode.h"
#include "UI/Login/UI_VersionLow.h"
#include "WindowManage/WindowManage.h"

namespace {

// Builds the record of a remembered sign-in. Dialling code 86 and region "cn" are fixed, so it
// fits the area from China() that the tests pass beside it; account goes into key, password into
// value. A test that pairs it with another area would hand the window two contradictory countries.
LoggedInfo_t Remembered(const QString& account, const QString& pwd, const QString& head) {
    LoggedInfo_t info;
    info.index = 86;
    info.region = "cn";
    info.key = account;
    info.value = pwd;
    info.head = head;
    return info;
}

// Looks the area up by its locale code on each call, so tests compare against the names in the
// configuration table instead of spelling them out.
AreaInfo_t China() { return CountryCodeConfig::instance().FindByLocale("CN"); }

// Collects INFO lines, which the test entry otherwise turns off.
struct InfoCapture : LogCapture {
    // The base class starts capturing first, then m_before keeps the current threshold, and only
    // then does the body lower it to 0. glog drops messages below FLAGS_minloglevel before they
    // reach a sink, so without the last step INFO lines would be missing.
    InfoCapture() : LogCapture(google::GLOG_INFO), m_before(FLAGS_minloglevel) { FLAGS_minloglevel = 0; }
    // Restoring in the destructor also covers a failed QCOMPARE, which returns from the test
    // early. Objects on the stack are destroyed in reverse order, so nested captures put back the
    // right values.
    ~InfoCapture() override { FLAGS_minloglevel = m_before; }
    const int m_before;
};


}  // namespace

// Qt Test runs initTestCase once, then init before each test function and each data row. Tests
// either build a bare UI_MainLogin and call its slots directly, or build a WindowManage and emit
// signals on the sign-in logic to prove the connections. Input goes in as mouse clicks, key clicks
// or emitted popup signals; results are read from child widgets found by object name, so renaming
// an object in the window breaks these tests even when the behaviour is unchanged.
class TestLoginWindow : public QObject {
    Q_OBJECT

    TestLanguage m_language;
    // Filled by the URL hook from initTestCase and emptied by init. A test can therefore expect
    // exactly the addresses it caused itself.
    QList<QUrl> m_opened;

    // Switches the translator and the language stored in ConfigMgr together, so that texts and
    // language-dependent choices agree. Call it before building the window under test. QVERIFY
    // returns only from this helper on failure: the test is marked as failed, but its remaining
    // lines still run.
    void useLanguage(bool english) {
        QVERIFY(m_language.use(english));
        ConfigMgr::instance().SetLanguage(english ? LANGUAGE_EN_US : LANGUAGE_ZH_CN, false);
    }

    // findChild searches the whole tree below the widget and gives null when no name and type
    // match. page() dereferences the result at once, so a renamed stack shows up as a crash and
    // not as a failed comparison.
    static QStackedWidget* stack(QWidget* w) { return w->findChild<QStackedWidget*>("stackedWidget"); }
    // The plain numbers compared with this are stack positions: 0 remembered account, 1 account
    // and password entry, 2 app download, 3 signing in. newWindowIsHiddenOnTheRememberedPage pins
    // that order.
    static int page(QWidget* w) { return stack(w)->currentIndex(); }
    static UI_LoginNext* next(QWidget* w) { return w->findChild<UI_LoginNext*>("page_Next"); }
    static UI_LoginLast* last(QWidget* w) { return w->findChild<UI_LoginLast*>("page_Last"); }
    // The default type lets key clicks reach an input without naming its class. Give a concrete
    // type where a member such as text() is needed; a wrong type yields null, just like a wrong
    // name.
    template <typename T = QWidget>
    static T* child(QWidget* w, const char* name) {
        return w->findChild<T*>(name);
    }
    // Reads the label whether or not the toast is on screen, so tests check isVisible()
    // separately.
    static QString tipText(UI_MainLogin& w) { return child<QLabel>(w.tipToast(), "label_text")->text(); }

    // Checks for drawn content before saving, so a blank rendering fails the test instead of
    // leaving an empty picture behind. An empty path returned from saving counts as a failure too.
    void screenshot(QWidget* w, const QString& name) {
        const QImage image = w->grab().toImage();
        QVERIFY(UiProbe::HasInk(image));
        QVERIFY(!UiProbe::SaveScreenshot(image, name).isEmpty());
    }

private slots:
    void initTestCase() {
        // Queued connections and QSignalSpy store signal arguments as copies and need the types
        // known by name. sig_LoginLast carries both of these structs.
        qRegisterMetaType<AreaInfo_t>("AreaInfo_t");
        qRegisterMetaType<LoggedInfo_t>("LoggedInfo_t");
        CountryCodeConfig::instance().GetAllAreas();
        // Captures this to reach m_opened, which is why cleanupTestCase removes the hook before
        // the test object goes away.
        UI_UrlOpener::SetHook([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        // A fixed id makes the customer service user id predictable.
        // contactUsAsksForTheConfigurationAndUsesTheMachine expects the same literal, so change
        // both together.
        UI_CustomerServiceCenter::SetMachineIdReader(
            [] { return QStringLiteral("4C4C4544-0042-3510-8051-B7C04F4E3232"); });
        // Unreachable cloud for the sign-ins that really run.
        QVERIFY(InstallSettings::instance().LoadFromJson(
            "{\"api_base\":{\"cn\":\"https://127.0.0.1:1\",\"eu\":\"https://127.0.0.1:1\",\"sa\":\"https://"
            "127.0.0.1:1\",\"na\":\"https://"
            "127.0.0.1:1\"},\"app_key\":\"00000000-1111-2222-3333-444444444444\"}"));
    }
    // English comes first because most expected texts below are English; tests for the other
    // language switch again before they build their window.
    void init() {
        useLanguage(true);
        m_opened.clear();
        // Removes the whole folder that DataFolder() names, with everything in it. The tests of
        // the composition root depend on this: with a sign-in remembered from an earlier test, a
        // new WindowManage could start on page 0 instead of the expected page 1.
        QDir(DataFolder()).removeRecursively();
    }
    void cleanupTestCase() { UI_UrlOpener::SetHook(nullptr); }

    void newWindowIsHiddenOnTheRememberedPage() {
        UI_MainLogin w;
        QCOMPARE(w.objectName(), QString("UI_MainLogin"));
        QCOMPARE(w.size(), QSize(1440, 900));
        QCOMPARE(w.minimumSize(), QSize(1440, 900));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QString("Pellox Studio"));
        QVERIFY(w.isHidden());
        // A fresh window already stands on the remembered page although no account has been handed
        // over. slot_LoginLast or slot_LoginNext then settles the page and shows the window.
        QCOMPARE(page(&w), int(UI_MainLogin::PageLast));
        QCOMPARE(stack(&w)->size(), QSize(376, 367));
        QVERIFY(w.IsContinueLastPlay());
        QVERIFY(!w.mask()->isVisible());
        QCOMPARE(w.mask()->size(), QSize(1440, 900));
        // The element type is spelled out because the popups have different classes, from which a
        // braced list could not deduce a common type.
        for (QWidget* popup : std::initializer_list<QWidget*>{
                 w.regionPicker(), w.verificationDialog(), w.tipToast(), w.upgradeNotice(),
                 w.customerService(), w.versionLowDialog(), w.accountMergeDialog()})
            QVERIFY(!popup->isVisible());
        QCOMPARE(child<QLabel>(&w, "label_Company")->text(), Tr("Company"));
        // Guards the check above: if the translation were missing and Tr gave back its key, both
        // sides would read "Company" and that check would still pass.
        QVERIFY(child<QLabel>(&w, "label_Company")->text() != "Company");
        // Other tests use bare page numbers, so reordering the pages in the stack has to be
        // matched there. A failure here points to the cause before the others get confusing.
        QCOMPARE(stack(&w)->widget(0)->objectName(), QString("page_Last"));
        QCOMPARE(stack(&w)->widget(1)->objectName(), QString("page_Next"));
        QCOMPARE(stack(&w)->widget(2)->objectName(), QString("page_App"));
        QCOMPARE(stack(&w)->widget(3)->objectName(), QString("page_Logging"));
        // The popups sit on the window or stand alone.
        QCOMPARE(w.regionPicker()->parentWidget(), &w);
        QCOMPARE(w.tipToast()->parentWidget(), &w);
        // Without a parent these two are top-level windows, so hiding the login window does not
        // hide them by itself. That is why LoginSuccess has to close the verification dialog, and
        // why tests hide the upgrade notice themselves.
        QVERIFY(w.verificationDialog()->parentWidget() == nullptr);
        QVERIFY(w.upgradeNotice()->parentWidget() == nullptr);
    }

    void titleBarButtons() {
        UI_MainLogin w;
        for (const char* name : {"pushButton_min", "pushButton_max", "pushButton_close"}) {
            auto* b = child<QPushButton>(&w, name);
            QVERIFY(b);
            QCOMPARE(b->size(), QSize(32, 32));
            QCOMPARE(b->iconSize(), QSize(20, 20));
            QVERIFY(!b->icon().isNull());
        }
        w.show();
        // One button serves both directions: the first click maximises, the second restores.
        // Minimising comes last so that the maximise checks run on a window in its normal state.
        QTest::mouseClick(child<QPushButton>(&w, "pushButton_max"), Qt::LeftButton);
        QVERIFY(w.isMaximized());
        QTest::mouseClick(child<QPushButton>(&w, "pushButton_max"), Qt::LeftButton);
        QVERIFY(!w.isMaximized());
        QTest::mouseClick(child<QPushButton>(&w, "pushButton_min"), Qt::LeftButton);
        QVERIFY(w.isMinimized());
    }

    void closeButtonEndsTheEventLoopWithZero() {
        UI_MainLogin w;
        w.show();
        // The click has to happen inside the running event loop, because asking an application to
        // exit before exec() has no effect. A zero timer fires once the loop is up.
        QTimer::singleShot(0, &w, [&w] {
            QTest::mouseClick(w.findChild<QPushButton*>("pushButton_close"), Qt::LeftButton);
        });
        // Upper limit for a close button that does nothing: after 5 seconds exec() returns 77, and
        // the comparison with 0 fails instead of the test hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(77); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Takes its rows from the icon list itself, so a path added there is checked without touching
    // this test. The path doubles as the row name, which puts the broken icon in the failure
    // message.
    void titleIconsAreDrawn_data() {
        QTest::addColumn<QString>("path");
        for (const QString& p : LoginIconPaths()) QTest::newRow(qPrintable(p)) << p;
    }
    void titleIconsAreDrawn() {
        QFETCH(QString, path);
        const QImage image(path);
        // A picture that cannot be loaded is a null image of size 0x0, so a missing resource
        // already fails here. 20x20 is also the icon size of the title bar buttons.
        QCOMPARE(image.size(), QSize(20, 20));
        QVERIFY(UiProbe::HasInk(image));
    }

    // The parity of the second picks one of two pictures, and the language picks the pair. For
    // example, 1700000001 is odd, so English gives ICON_LOGIN_BACKGROUND4 and Chinese gives
    // ICON_LOGIN_BACKGROUND.
    void backgroundDependsOnSecondAndLanguage_data() {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("picture");
        QTest::newRow("en even") << qint64(1700000000) << LANGUAGE_EN_US << ICON_LOGIN_BACKGROUND3;
        QTest::newRow("en odd") << qint64(1700000001) << LANGUAGE_EN_US << ICON_LOGIN_BACKGROUND4;
        QTest::newRow("zh even") << qint64(1700000000) << LANGUAGE_ZH_CN << ICON_LOGIN_BACKGROUND2;
        QTest::newRow("zh odd") << qint64(1700000001) << LANGUAGE_ZH_CN << ICON_LOGIN_BACKGROUND;
        // English is the special case, not Chinese: a language that is neither, here fr-FR, gets
        // the same picture as Chinese for an even second.
        QTest::newRow("other even") << qint64(2) << "fr-FR" << ICON_LOGIN_BACKGROUND2;
    }
    void backgroundDependsOnSecondAndLanguage() {
        QFETCH(qint64, second);
        QFETCH(QString, language);
        QFETCH(QString, picture);
        QCOMPARE(UI_MainLogin::ChooseBackground(second, language), picture);
    }

    // The second in which the window is built is not controlled here, so either picture of the
    // pair passes. The exact choice is covered by the table test of ChooseBackground.
    void windowUsesABackgroundOfItsLanguage() {
        UI_MainLogin en;
        QVERIFY(en.backgroundPath() == ICON_LOGIN_BACKGROUND3 ||
                en.backgroundPath() == ICON_LOGIN_BACKGROUND4);
        useLanguage(false);
        UI_MainLogin zh;
        QVERIFY(zh.backgroundPath() == ICON_LOGIN_BACKGROUND ||
                zh.backgroundPath() == ICON_LOGIN_BACKGROUND2);
    }

    void rememberedLoginShowsPageZero() {
        UI_MainLogin w;
        // The avatar path points to no file on purpose: a lost picture must not keep the page from
        // showing or the sign-in from working.
        w.slot_LoginLast(Remembered("13800000001", "Demo@1234", "/no/avatar.jpg"), China());
        QVERIFY(w.isVisible());
        QCOMPARE(page(&w), 0);
        QCOMPARE(child<QLabel>(last(&w), "label_user")->text(), QString("13800000001"));
        QCOMPARE(child<QLabel>(last(&w), "label_region")->text(), China().en);
        // The area is also written to the region field of page 1, as dialling code, space and
        // name. Switching account therefore starts from the remembered country.
        QCOMPARE(child<UI_LoginInputLineEdit>(next(&w), "lineEdit_Region")->text(), "86 " + China().en);
        QSignalSpy spy(&w, &UI_MainLogin::LoginSignal);
        QTest::mouseClick(child<QPushButton>(last(&w), "pushButton_Login"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // Argument order of LoginSignal: dialling code, region, country code, account, password.
        // Page 0 has to send the stored password along, since nothing is typed in this test.
        QCOMPARE(spy.first(), (QList<QVariant>{86, "cn", "CN", "13800000001", "Demo@1234"}));
    }

    void loginNextShowsPageOneWithBackOnlyForARememberedUser() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        QVERIFY(w.isVisible());
        QCOMPARE(page(&w), 1);
        // isVisible() is also false when a parent is hidden. The checks for a visible window and
        // page 1 just before make this one say something about the button itself.
        QVERIFY(!child<QPushButton>(next(&w), "pushButton_back")->isVisible());
        // The window remembers that slot_LoginLast was called. The second slot_LoginNext shows
        // Back for that reason alone, although its argument is the same as in the first call.
        w.slot_LoginLast(Remembered("a@b.cc", "pw", ""), China());
        w.slot_LoginNext(China());
        QVERIFY(child<QPushButton>(next(&w), "pushButton_back")->isVisible());
    }

    void typedSignInLeavesThroughTheWindow() {
        UI_MainLogin w;
        // Uses another country than the other tests, so the signal must take its values from the
        // given area: 44, "eu" and "GB" instead of 86, "cn" and "CN". Return in the password field
        // submits, without a click on the button.
        w.slot_LoginNext(CountryCodeConfig::instance().FindByLocale("GB"));
        QSignalSpy spy(&w, &UI_MainLogin::LoginSignal);
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_User"), "demo@example.com");
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_Pwd"), "Demo@1234");
        QTest::keyClick(child<QWidget>(next(&w), "lineEdit_Pwd"), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), (QList<QVariant>{44, "eu", "GB", "demo@example.com", "Demo@1234"}));
    }

    void pageSwitches() {
        UI_MainLogin w;
        w.slot_LoginLast(Remembered("13800000001", "Demo@1234", ""), China());
        // Gives the switch something to clear. Without this text, the empty password checked below
        // would hold even if the switch left the field alone.
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_Pwd"), "typed-before");
        // Switch account: the remembered account, an empty password, the Back link.
        QTest::mouseClick(child<QPushButton>(last(&w), "pushButton_switch"), Qt::LeftButton);
        QCOMPARE(page(&w), 1);
        QCOMPARE(child<QLineEdit>(next(&w), "lineEdit_User")->text(), QString("13800000001"));
        QCOMPARE(child<QLineEdit>(next(&w), "lineEdit_Pwd")->text(), QString());
        QVERIFY(child<QPushButton>(next(&w), "pushButton_back")->isVisible());
        // Back shows page 0 again.
        QTest::mouseClick(child<QPushButton>(next(&w), "pushButton_back"), Qt::LeftButton);
        QCOMPARE(page(&w), 0);
        QVERIFY(last(&w)->isVisible());
        // Download App from both pages, and back to the password login.
        QTest::mouseClick(child<QPushButton>(last(&w), "pushButton_App"), Qt::LeftButton);
        QCOMPARE(page(&w), 2);
        // The app page leads to page 1 even when it was opened from page 0. Back stays available
        // there, so the remembered account is still reachable.
        QTest::mouseClick(child<QPushButton>(stack(&w)->widget(2), "pushButton_LoginNext"), Qt::LeftButton);
        QCOMPARE(page(&w), 1);
        QVERIFY(child<QPushButton>(next(&w), "pushButton_back")->isVisible());
        QTest::mouseClick(child<QPushButton>(next(&w), "pushButton_downApp"), Qt::LeftButton);
        QCOMPARE(page(&w), 2);
    }

    void loggingShowsPageThreeAndTheMask() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.slot_Logging();
        QCOMPARE(page(&w), 3);
        QVERIFY(w.mask()->isVisible());
        QCOMPARE(w.mask()->geometry(), QRect(0, 0, 1440, 900));
        // The mask lies over the card and takes its clicks.
        const QPoint inCard = stack(&w)->mapTo(&w, QPoint(100, 100));
        QCOMPARE(w.childAt(inCard), static_cast<QWidget*>(w.mask()));
    }

    // The numbers only link a row to its case in the switch of the test and mean nothing to the
    // window, so gaps between them are harmless.
    void tipsAppearUnderTheCard_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("password wrong") << 0 << "Incorrect account or password. Try again.";
        QTest::newRow("unregistered") << 1 << "Account not registered. Download the Pellox App to register.";
        QTest::newRow("error reply") << 2 << "Network error. Check your network and try again.";
        QTest::newRow("stop serving") << 6 << QString::fromUtf8("Server upgrading…");
    }
    void tipsAppearUnderTheCard() {
        QFETCH(int, which);
        QFETCH(QString, text);
        UI_MainLogin w;
        w.slot_LoginNext(China());
        switch (which) {
            case 0:
                w.slot_PwdWrong();
                break;
            case 1:
                w.slot_Unregistered();
                break;
            case 2:
                w.slot_LoginErrorResp();
                break;
            case 6:
                w.slot_beStopServering();
                break;
        }
        QVERIFY(w.tipToast()->isVisible());
        // Window coordinates, since the toast is a child of the login window. The same point is
        // expected for each tip, whatever the length of its text.
        QCOMPARE(w.tipToast()->pos(), QPoint(947, 649));
        QCOMPARE(tipText(w), text);
        QCOMPARE(page(&w), 1);  // the user stays where the input is
    }

    // Toast position and mask size are fixed values and do not follow the window size: after
    // maximising, the test expects the same figures as before. Changing the layout to follow the
    // window means changing the expectations here as well.
    void tipStaysInPlaceWhenMaximised() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.showMaximized();
        w.slot_PwdWrong();
        QCOMPARE(w.tipToast()->pos(), QPoint(947, 649));
        w.slot_Logging();
        QCOMPARE(w.mask()->geometry(), QRect(0, 0, 1440, 900));
    }

    void differentRegionNamesTheArea_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        const AreaInfo_t de = CountryCodeConfig::instance().FindByLocale("DE");
        QTest::newRow("English") << true << "DE"
                                 << "The selected country/region at registration (49 " + de.en +
                                        ") does not match. Please make the correct selection.";
        // An unknown country code still produces a tip: "ZZ" has no name, so the dialling code
        // stands alone before the bracket, "(49 )", instead of the tip being dropped.
        QTest::newRow("unknown area") << true << "ZZ"
                                      << QString(
                                             "The selected country/region at registration (49 ) does not "
                                             "match. Please make the correct selection.");
        // The expected text stays empty because the Chinese row takes the other branch of the
        // test, which looks only for the dialling code and the Chinese country name.
        QTest::newRow("Chinese") << false << "DE" << QString();
    }
    void differentRegionNamesTheArea() {
        QFETCH(bool, english);
        QFETCH(QString, country);
        QFETCH(QString, expected);
        useLanguage(english);
        UI_MainLogin w;
        w.slot_LoginNext(China());
        // The area comes from the arguments, not from the region field: the field holds China at
        // this point, while the tip has to name the country of registration.
        w.slot_DifferentRegion(country, "49");
        QVERIFY(w.tipToast()->isVisible());
        QCOMPARE(w.tipToast()->pos(), QPoint(947, 649));
        if (english) {
            QCOMPARE(tipText(w), expected);
        } else {
            QVERIFY(tipText(w).contains("49 " + CountryCodeConfig::instance().FindByLocale("DE").zh));
        }
    }

    void noticesAndDialogs() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.slot_VersionLow();
        QVERIFY(w.versionLowDialog()->isVisible());
        // Called while the first dialog is still open. Both slots must return without waiting for
        // their dialog to close, otherwise the test would stall here.
        w.slot_AccountMerge();
        QVERIFY(w.accountMergeDialog()->isVisible());
        w.versionLowDialog()->hide();
        w.accountMergeDialog()->hide();
    }

    void verificationRoad() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.slot_showVerification("13800000003");
        QVERIFY(w.mask()->isVisible());
        QVERIFY(w.verificationDialog()->isVisible());
        // The account is shown shortened: the first three and last four digits stay and the four
        // between become stars, so 13800000003 reads 138****0003.
        QVERIFY(child<QLabel>(w.verificationDialog(), "label_Tips")->text().contains("138****0003"));
        auto* error = child<QLabel>(w.verificationDialog(), "label_Error");
        // The code errors share one label, and each call replaces the text of the one before. The
        // dialog stays open throughout, so the user can correct the code or wait.
        w.slot_CodeWrong();
        QCOMPARE(error->text(), QString("Incorrect verification code"));
        w.slot_CodeExpried();
        QCOMPARE(error->text(), QString("Verification code expired. Please get a new one."));
        w.slot_RequestCodeTooOften("13800000003");
        QCOMPARE(error->text(),
                 QString("Verification code request too frequent. Please wait and try again."));
        w.slot_RequestCodeOvermuch("13800000003");
        QCOMPARE(error->text(), QString("Daily verification code limit reached. Please try again tomorrow."));

        // The six digits leave through the window; cancelling hides the mask.
        QSignalSpy code(&w, &UI_MainLogin::sig_EnterCode);
        // Each digit has its own box, lineEdit_1 to lineEdit_6. The count of one afterwards shows
        // that the window sends nothing while the code is incomplete and joins the boxes in order
        // to "123456".
        for (int i = 1; i <= 6; ++i)
            QTest::keyClicks(w.verificationDialog()->findChild<QLineEdit*>(QString("lineEdit_%1").arg(i)),
                             QString::number(i));
        QCOMPARE(code.count(), 1);
        QCOMPARE(code.first().at(0).toString(), QString("123456"));
        QTest::mouseClick(child<QPushButton>(w.verificationDialog(), "pushButton_Close"), Qt::LeftButton);
        QVERIFY(!w.verificationDialog()->isVisible());
        QVERIFY(!w.mask()->isVisible());
    }

    void resendRelaysAfterTheCountdown() {
        UI_MainLogin w;
        w.slot_showVerification("demo@example.com");
        QSignalSpy again(&w, &UI_MainLogin::sig_SendAgain);
        // Runs the countdown by hand, one call for each second, instead of waiting in real time.
        // Using the dialog's own constant keeps the test right when the waiting time changes.
        for (int i = 0; i < UI_VerificationCode::kResendSeconds; ++i)
            w.verificationDialog()->onTimeCountDown();
        QTest::mouseClick(child<QPushButton>(w.verificationDialog(), "pushButton_SendAgain"), Qt::LeftButton);
        QCOMPARE(again.count(), 1);
        // Closes the verification dialog, which has no parent and would otherwise stay open beside
        // the window.
        w.LoginSuccess();
    }

    void loginSuccessHidesAndKeepsThePage() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.slot_Logging();
        w.slot_showVerification("13800000003");
        w.LoginSuccess();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.verificationDialog()->isVisible());
        QVERIFY(!w.mask()->isVisible());
        // Success leaves the stack on page 3 while the window is hidden. A later slot_LoginLast,
        // slot_LoginNext or slot_Logout has to choose the page for the next sign-in.
        QCOMPARE(page(&w), 3);
    }

    void loginFailReturnsToTheAccountPage() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        w.slot_Logging();
        w.slot_showVerification("13800000003");
        {
            // The inner scope ends the capture right after the call, so the lowered log threshold
            // does not reach the remaining checks.
            InfoCapture infos;
            w.LoginFail();
            QCOMPARE(infos.lines().filter("UI_MainLogin::LoginFail, The Authcode is error!").size(), 1);
        }
        QVERIFY(w.isVisible());
        // Unlike success, failure undoes the signing-in state: page 1 comes back, and the mask and
        // the verification dialog go. A mask left behind would swallow the user's clicks on the
        // inputs.
        QCOMPARE(page(&w), 1);
        QVERIFY(!w.verificationDialog()->isVisible());
        QVERIFY(!w.mask()->isVisible());
        QVERIFY(w.tipToast()->isVisible());
        QCOMPARE(tipText(w), QString("Network error. Check your network and try again."));
    }

    void logoutEmptiesTheFields() {
        UI_MainLogin w;
        w.slot_LoginLast(Remembered("13800000001", "Demo@1234", ""), China());
        QTest::mouseClick(child<QPushButton>(last(&w), "pushButton_switch"), Qt::LeftButton);
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_Pwd"), "secret1");
        w.slot_Logging();
        w.LoginSuccess();
        // Set to true here so that the false at the end has to come from the calls that follow and
        // cannot be an older value.
        w.SetContinueLastPlay(true);
        w.slot_LoginLast(Remembered("13800000001", "Demo@1234", ""), China());
        // Runs with page 1 still holding the account and password from the earlier sign-in. Logout
        // has to empty both fields, but it keeps the remembered account: Back is still offered
        // afterwards.
        w.slot_Logout();
        QCOMPARE(page(&w), 1);
        QCOMPARE(child<QLineEdit>(next(&w), "lineEdit_User")->text(), QString());
        QCOMPARE(child<QLineEdit>(next(&w), "lineEdit_Pwd")->text(), QString());
        QVERIFY(child<QPushButton>(next(&w), "pushButton_back")->isVisible());
        QVERIFY(!w.IsContinueLastPlay());
    }

    void regionPickerOpensBesideTheWindowAndSetsTheArea() {
        UI_MainLogin w;
        w.slot_LoginNext(China());
        // Moves the window away from the screen origin. At 0,0 an offset from the window and an
        // absolute screen position would look the same; here the picker has to land at 1008,402,
        // which is 37+971 and 21+381.
        w.move(37, 21);
        auto* field = child<UI_LoginInputLineEdit>(next(&w), "lineEdit_Region");
        QTest::mouseClick(field->trailingButton(), Qt::LeftButton);
        QVERIFY(w.regionPicker()->isVisible());
        QCOMPARE(w.regionPicker()->pos(), w.pos() + QPoint(971, 381));
        // The current area is moved to the top of the list.
        auto* table = child<QTableWidget>(w.regionPicker(), "tableWidget");
        // Compares only the end of the text, because the row holds more than the country name.
        QVERIFY(table->item(0, 0)->text().endsWith(China().en));
        // The picker reports an English country name and the window looks up the rest: "Germany"
        // becomes "49 Germany" in the field, with "eu" in its region property. That property has
        // to change together with the text, or the two would name different countries.
        emit w.regionPicker()->ChooseRegionSignal("Germany");
        QCOMPARE(field->text(), QString("49 Germany"));
        QCOMPARE(field->property("region").toString(), QString("eu"));
        w.regionPicker()->hide();
    }

    void upgradeOfferShowsTheNotice_data() {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("closeShown");
        QTest::newRow("optional") << false << true;
        QTest::newRow("forced") << true << false;
    }
    void upgradeOfferShowsTheNotice() {
        QFETCH(bool, force);
        QFETCH(bool, closeShown);
        UI_MainLogin w;
        w.slot_VersionUpgradeInfo(true, force, "1.2.3", "Fixes.", "https://download.example.com/kvs");
        QVERIFY(w.upgradeNotice()->isVisible());
        QCOMPARE(child<QLabel>(w.upgradeNotice(), "label_Content")->text(),
                 QString("Version: V1.2.3\n\nFixes."));
        // A forced upgrade hides the close button, so the notice offers no way to dismiss it
        // there. sig_ForceExit is covered in cancelUpgradeAndForcedExitRelay.
        QCOMPARE(child<QPushButton>(w.upgradeNotice(), "pushButton_Close")->isVisible(), closeShown);
        // The upgrade button opens the https address.
        QTest::mouseClick(child<QPushButton>(w.upgradeNotice(), "pushButton_Ok"), Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://download.example.com/kvs")});
        w.upgradeNotice()->hide();
    }

    void noUpgradeChangesNothing() {
        UI_MainLogin w;
        // The first argument decides alone: when it says there is no upgrade, the force flag and
        // the other values have to be ignored.
        w.slot_VersionUpgradeInfo(false, true, "9.9.9", "x", "https://evil.example.com/");
        QVERIFY(!w.upgradeNotice()->isVisible());
        // Not even the stored address: a later offer without address opens nothing.
        w.slot_VersionUpgradeInfo(true, false, "1.0.0", "y", "");
        QTest::mouseClick(child<QPushButton>(w.upgradeNotice(), "pushButton_Ok"), Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
        w.upgradeNotice()->hide();
    }

    // Both the scheme and the form are checked. The "invalid" row starts with https but has a
    // space in the host and letters as the port, so testing the scheme alone would let it through.
    void onlyHttpsUpgradeAddressesOpen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://download.example.com/a" << true;
        QTest::newRow("http") << "http://download.example.com/a" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("invalid") << "https://exa mple.com:xx/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyHttpsUpgradeAddressesOpen() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        UI_MainLogin w;
        // Emitted straight from the notice with the address as argument, so the result depends on
        // what the window does with that address and not on an earlier offer.
        emit w.upgradeNotice()->sig_StartUpgrade(url);
        QCOMPARE(m_opened.size(), opens ? 1 : 0);
    }

    void serverStopNotice() {
        UI_MainLogin w;
        // The notice also used for upgrades shows the maintenance text. Times are printed to the
        // minute with leading zeros, so QTime(2, 0) reads 02:00.
        w.slot_StopServeInfo(QDateTime(QDate(2025, 3, 1), QTime(2, 0)),
                             QDateTime(QDate(2025, 3, 1), QTime(4, 30)));
        QVERIFY(w.upgradeNotice()->isVisible());
        QCOMPARE(
            child<QLabel>(w.upgradeNotice(), "label_Content")->text(),
            QString("Server maintenance scheduled (2025-03-01 02:00-2025-03-01 04:30).  All services, "
                    "including but not limited to user login, data access, and online functions, will be "
                    "temporarily unavailable. Contact us for questions."));
        // OK relays sig_Known.
        QSignalSpy known(&w, &UI_MainLogin::sig_Known);
        QTest::mouseClick(child<QPushButton>(w.upgradeNotice(), "pushButton_Ok"), Qt::LeftButton);
        QCOMPARE(known.count(), 1);
        QVERIFY(!w.upgradeNotice()->isVisible());
    }

    void contactUsAsksForTheConfigurationAndUsesTheMachine() {
        UI_MainLogin w;
        // A value that the contact request has to replace: seeing the machine id later proves that
        // it was set by the request and was not there from the start.
        w.SetCustomerServiceUserId("10000001");
        QSignalSpy config(&w, &UI_MainLogin::sig_GetCustomerConfig);
        emit w.upgradeNotice()->sig_ContactUs();
        QCOMPARE(config.count(), 1);
        // The request for the configuration goes out at once, but the id may arrive only after the
        // signal has returned. QTRY_COMPARE keeps the event loop running until it does.
        QTRY_COMPARE(w.customerService()->UserId(), QString("4C4C4544-0042-3510-8051-B7C04F4E3232"));
        // The menu's contact entry travels the same way.
        w.RequestCustomerService();
        QCOMPARE(config.count(), 2);
        w.SetCustomerServiceUserId("10000002");
        QCOMPARE(w.customerService()->UserId(), QString("10000002"));
    }

    void customerConfigOpensTheContacts() {
        UI_MainLogin w;
        CustomerConfigInfo_t info;
        // Only the e-mail contact is filled in, so the height checked below belongs to an answer
        // with that single contact.
        info.emailCustomerStatus = 2;
        info.emailCustomer = "help@example.com";
        w.slot_GetCustomerConfigReponse(info);
        QVERIFY(w.customerService()->isVisible());
        QCOMPARE(w.customerService()->height(), 135);
        w.customerService()->hide();
    }

    void cancelUpgradeAndForcedExitRelay() {
        UI_MainLogin w;
        QSignalSpy cancel(&w, &UI_MainLogin::sig_CancelUpgrade);
        emit w.upgradeNotice()->sig_CancelUpgrade();
        QCOMPARE(cancel.count(), 1);
        // ProcessExit() gives a reference to the replaceable exit function. The recorder stands in
        // for it because a real exit would end the whole test program in the middle of the run.
        auto saved = UI_MainLogin::ProcessExit();
        QList<int> codes;
        UI_MainLogin::ProcessExit() = [&codes](int c) { codes << c; };
        emit w.upgradeNotice()->sig_ForceExit();
        // Restored before the comparison: a failing QCOMPARE returns at once and would leave
        // behind a function that refers to the destroyed list codes.
        UI_MainLogin::ProcessExit() = saved;
        QCOMPARE(codes, QList<int>{0});
    }

    // ---- the composition root ----

    void rootShowsTheLoginWindow() {
        WindowManage root(true);
        QVERIFY(root.loginWindow()->isVisible());
        QCOMPARE(root.mainWindow(), static_cast<QWidget*>(root.loginWindow()));
        QCOMPARE(page(root.loginWindow()), 1);  // nothing remembered
        root.loginWindow()->hide();
    }

    // The first number selects the case in both switches of the test, the second is the page
    // expected afterwards. The tip text is compared only for signals 0 to 4; the other rows leave
    // it empty because their effect shows elsewhere.
    void resultSignalsReachTheWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("tip");
        QTest::newRow("sig_PwdWrong") << 0 << 1 << "Incorrect account or password. Try again.";
        QTest::newRow("sig_Unregistered")
            << 1 << 1 << "Account not registered. Download the Pellox App to register.";
        QTest::newRow("sig_LoginErrorResp") << 2 << 1 << "Network error. Check your network and try again.";
        QTest::newRow("sig_beStopServering") << 3 << 1 << QString::fromUtf8("Server upgrading…");
        QTest::newRow("sig_DifferentRegion") << 4 << 1
                                             << "The selected country/region at registration (49 Germany) "
                                                "does not match. Please make the correct selection.";
        QTest::newRow("sig_Logging") << 5 << 3 << "";
        QTest::newRow("sig_VersionLow") << 6 << 1 << "";
        QTest::newRow("sig_AccountMerge") << 7 << 1 << "";
        QTest::newRow("sig_RequestVerifyCodeSuccess") << 8 << 1 << "";
        QTest::newRow("sig_RequestCodeTooOften") << 9 << 1 << "";
        QTest::newRow("sig_RequestCodeOvermuch") << 10 << 1 << "";
        QTest::newRow("sig_EnterVerifyCodeError") << 11 << 1 << "";
        QTest::newRow("sig_VerifyCodeExpired") << 12 << 1 << "";
        QTest::newRow("sig_VersionUpgradeInfo") << 13 << 1 << "";
        QTest::newRow("sig_StopServeInfo") << 14 << 1 << "";
        QTest::newRow("sig_LoginLast") << 15 << 0 << "";
    }
    // The first switch emits a signal on the sign-in logic, the second waits for its visible
    // effect. No slot for that result is called directly, so a connection missing from the
    // composition root makes the wait time out.
    void resultSignalsReachTheWindow() {
        QFETCH(int, signal);
        QFETCH(int, expectedPage);
        QFETCH(QString, tip);
        WindowManage root(true);
        BL_Login* login = root.signInLogic();
        UI_MainLogin& w = *root.loginWindow();
        QCOMPARE(page(&w), 1);
        switch (signal) {
            case 0:
                emit login->sig_PwdWrong();
                break;
            case 1:
                emit login->sig_Unregistered();
                break;
            case 2:
                emit login->sig_LoginErrorResp();
                break;
            case 3:
                emit login->sig_beStopServering();
                break;
            case 4:
                emit login->sig_DifferentRegion("DE", "49");
                break;
            case 5:
                emit login->sig_Logging();
                break;
            case 6:
                emit login->sig_VersionLow();
                break;
            case 7:
                emit login->sig_AccountMerge();
                break;
            case 8:
                emit login->sig_RequestVerifyCodeSuccess("13800000003");
                break;
            case 9:
                emit login->sig_RequestCodeTooOften("13800000003");
                break;
            case 10:
                emit login->sig_RequestCodeOvermuch("13800000003");
                break;
            case 11:
                // An error about the entered code belongs to an open dialog, so the dialog is
                // opened first by a direct call. The other code errors are emitted without it, and
                // their text is still expected in the label.
                w.slot_showVerification("x@y.zz");
                emit login->sig_EnterVerifyCodeError();
                break;
            case 12:
                w.slot_showVerification("x@y.zz");
                emit login->sig_VerifyCodeExpired();
                break;
            case 13:
                emit login->sig_VersionUpgradeInfo(true, false, "2.0", "d", "https://e.example.com/");
                break;
            case 14:
                // The period is of no interest here, since only the appearance of the notice is
                // checked. serverStopNotice covers the text.
                emit login->sig_StopServeInfo(QDateTime::currentDateTime(), QDateTime::currentDateTime());
                break;
            case 15:
                emit login->sig_LoginLast(Remembered("13800000001", "Demo@1234", ""), China());
                break;
        }
        auto* error = child<QLabel>(w.verificationDialog(), "label_Error");
        switch (signal) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                // Queued: nothing before the event loop runs.
                QVERIFY(!w.tipToast()->isVisible());
                QTRY_VERIFY(w.tipToast()->isVisible());
                QCOMPARE(tipText(w), tip);
                break;
            case 5:
                QTRY_VERIFY(w.mask()->isVisible());
                break;
            case 6:
                QTRY_VERIFY(w.versionLowDialog()->isVisible());
                break;
            case 7:
                QTRY_VERIFY(w.accountMergeDialog()->isVisible());
                break;
            case 8:
                QTRY_VERIFY(w.verificationDialog()->isVisible());
                QVERIFY(w.mask()->isVisible());
                break;
            case 9:
                QTRY_COMPARE(error->text(),
                             QString("Verification code request too frequent. Please wait and try again."));
                break;
            case 10:
                QTRY_COMPARE(error->text(),
                             QString("Daily verification code limit reached. Please try again tomorrow."));
                break;
            case 11:
                QTRY_COMPARE(error->text(), QString("Incorrect verification code"));
                break;
            case 12:
                QTRY_COMPARE(error->text(), QString("Verification code expired. Please get a new one."));
                break;
            case 13:
            case 14:
                QTRY_VERIFY(w.upgradeNotice()->isVisible());
                break;
            case 15:
                break;  // direct: already done
        }
        // Comes after the waits on purpose: most of these signals are queued, and sig_Logging, for
        // example, would still show page 1 instead of 3 if the page were read right after the
        // emit.
        QCOMPARE(page(&w), expectedPage);
        for (QWidget* top : std::initializer_list<QWidget*>{&w, w.verificationDialog(), w.upgradeNotice(),
                                                            w.versionLowDialog(), w.accountMergeDialog()})
            top->hide();
    }

    void windowRequestsReachTheSignInLogic() {
        WindowManage root(true);
        UI_MainLogin& w = *root.loginWindow();
        // sig_Known runs the remembered-sign-in check again, which refreshes the pages directly.
        QSignalSpy next(root.signInLogic(), &BL_Login::sig_LoginNext);
        emit w.sig_Known();
        QCOMPARE(next.count(), 1);
        InfoCapture infos;
        emit w.sig_CancelUpgrade();
        QCOMPARE(infos.lines().filter("cancelled the upgrade").size(), 1);
        w.hide();
    }

    void authCodeEndsTheSignIn() {
        WindowManage root(true);
        UI_MainLogin& w = *root.loginWindow();
        w.slot_Logging();
        WarningCapture warnings;
        // Lowers the log threshold as well, so that a code written at INFO level is caught too.
        // With the warning capture alone, such a line would be suppressed and the test would pass
        // unnoticed.
        InfoCapture infos;
        emit root.signInLogic()->sig_AuthCode("AUTH-CODE-4711");
        QVERIFY(w.isVisible());  // queued
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(warnings.lines().filter("sign-in succeeded").size(), 1);
        // The code never reaches the log.
        QVERIFY(warnings.lines().filter("AUTH-CODE-4711").isEmpty());
        QVERIFY(infos.lines().filter("AUTH-CODE-4711").isEmpty());
        QVERIFY(!w.mask()->isVisible());
    }

    void emptyAuthCodeFails() {
        WindowManage root(true);
        UI_MainLogin& w = *root.loginWindow();
        w.slot_Logging();
        ErrorCapture errors;
        // An empty code counts as a failed sign-in although it arrives through the success signal:
        // the window leaves page 3 for page 1, shows the tip and stays open, and the reason is
        // logged as an error.
        emit root.signInLogic()->sig_AuthCode(QString());
        QTRY_COMPARE(page(&w), 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.tipToast()->isVisible());
        QCOMPARE(errors.lines().filter("is Empty").size(), 1);
        w.hide();
    }

    void unreachableCloudShowsTheNetworkTip() {
        WindowManage root(true);
        UI_MainLogin& w = *root.loginWindow();
        w.slot_LoginNext(China());
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_User"), "13800000001");
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_Pwd"), "Demo@1234");
        QTest::mouseClick(child<QPushButton>(next(&w), "pushButton_Login"), Qt::LeftButton);
        // The request has to fail on its own, which can take longer than the 5 seconds QTRY_VERIFY
        // allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(w.tipToast()->isVisible(), 20000);
        QCOMPARE(tipText(w), QString("Network error. Check your network and try again."));
        QCOMPARE(page(&w), 1);
        w.hide();
    }

    // ---- screenshots ----

    void screenshots_data() {
        TestLanguage::addRows();
    }
    void screenshots() {
        QFETCH(bool, english);
        // Has to come before the window is built, since init has just set English for this row as
        // well.
        useLanguage(english);
        const QString lang = english ? "en" : "zh";
        UI_MainLogin w;
        // One window goes through all the states in the order a user meets them, so each picture
        // builds on the steps before it. Inserting a step can change the later pictures.
        w.slot_LoginLast(Remembered("13800000001", "Demo@1234", ""), China());
        // Waits until the window system has really shown the window, so the first pictures are
        // taken with the layout settled.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        screenshot(&w, "login_window_last_" + lang);
        screenshot(last(&w), "login_page_last_" + lang);

        QTest::mouseClick(child<QPushButton>(last(&w), "pushButton_switch"), Qt::LeftButton);
        QTest::keyClicks(child<QWidget>(next(&w), "lineEdit_Pwd"), "Demo@1234");
        screenshot(&w, "login_window_next_" + lang);
        screenshot(next(&w), "login_page_next_" + lang);

        w.slot_PwdWrong();
        screenshot(&w, "login_window_tip_" + lang);
        screenshot(w.tipToast(), "login_tip_" + lang);
        // Removes the tip so that it does not appear in the following pictures of the window.
        w.tipToast()->hide();

        QTest::mouseClick(child<QPushButton>(next(&w), "pushButton_downApp"), Qt::LeftButton);
        screenshot(&w, "login_window_app_" + lang);

        w.slot_Logging();
        screenshot(&w, "login_window_logging_" + lang);
        // Grabbing the page alone renders only that page and its children. The mask belongs to the
        // window, so it is in the picture before this one but not here.
        screenshot(stack(&w)->widget(3), "login_page_logging_" + lang);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it, the class's meta-object code would be missing at link time.
KVS_TEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
