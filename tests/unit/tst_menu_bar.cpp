// The main window's menu bar: form and icons, tabs and the token-check pause, the maximise toggle, the
// masked account name, the round avatar (the downloaded one, else the default icon, the same in the
// profile dialog) and the profile dialog. Saves a screenshot in both languages.
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>

#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/IconPathsMain.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "TestTlsServer.h"
#include "UiProbe.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"
#include "UI/MainWindow/UI_MenuBar.h"

// QSignalSpy keeps signal arguments as QVariant, and value<DisplayWidgetStyle>() and
// value<std::string>() below can only read them back for types declared as metatypes.
Q_DECLARE_METATYPE(DisplayWidgetStyle)
Q_DECLARE_METATYPE(std::string)

namespace {


// The fixed file in the data folder that stands for a downloaded avatar. It outlives a single
// test, so init() deletes it before each one.
QString AvatarFile() { return DataFolder() + "/avatar.jpg"; }

// Writes a 64x64 single-colour picture, so that a test can tell from one pixel which file is being
// drawn. The format argument decides the encoding, not the file's suffix. A failed QVERIFY here
// returns from this helper only: the failure is recorded, but the calling test carries on.
void WritePicture(const QString& path, const QColor& color, const char* format) {
    // QImage::save() does not create missing folders, so the parent folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, format));
}

}  // namespace

// Each test builds its own UI_MenuBar, finds its children by object name, clicks them or calls the
// bar's methods, and then checks texts, styles, signals and the profile dialog. Three things
// outlive a bar: the language, the avatar file and the token-check pause with its interval. init()
// resets the first two and the interval, but it does not end a pause that is already running.
class TestMenuBar : public QObject {
    Q_OBJECT

    TestLanguage m_language;

    // Called before a bar is built, so that the texts set during construction are already in the
    // chosen language. As in WritePicture, a failure ends only this helper.
    void useLanguage(bool english) {
        QVERIFY(m_language.use(english));
    }

    // Looks a child up by object name and type, and gives null when either does not match. The
    // default type also finds the tabs, which are UI_PushButton objects, because findChild accepts
    // derived classes.
    template <typename T = QPushButton>
    static T* child(UI_MenuBar& bar, const char* name) {
        return bar.findChild<T*>(name);
    }
    // Qt::ReturnByValue picks the QLabel::pixmap() overload that returns a pixmap instead of a
    // pointer. The conversion to QImage is what makes single pixels readable.
    static QImage avatar(UI_MenuBar& bar) { return child<QLabel>(bar, "IconLabel")->pixmap(Qt::ReturnByValue).toImage(); }

private slots:
    // Runs once before the first test, so that both types can be looked up by name at run time
    // when a spy inspects a signal's parameters.
    void initTestCase() {
        qRegisterMetaType<DisplayWidgetStyle>("DisplayWidgetStyle");
        qRegisterMetaType<std::string>("std::string");
    }
    // Runs before every test function and again before each data row. TokenThrottleInterval()
    // returns a reference to a value shared by all bars, so the 200 ms set in the token test would
    // otherwise stay in force for later tests.
    void init() {
        useLanguage(true);
        QFile::remove(AvatarFile());
        UI_MenuBar::TokenThrottleInterval() = UI_MenuBar::kTokenThrottleMs;
    }

    // Checks a bar that has been given no account and was never shown, so these are the values set
    // by construction alone.
    void form() {
        UI_MenuBar bar;
        QCOMPARE(bar.objectName(), QString("UI_MenuBar"));
        QCOMPARE(bar.minimumHeight(), 51);
        for (const char* tab :
             {"pushButton_Live", "pushButton_Playback", "pushButton_Message", "pushButton_DeviceSetting"}) {
            auto* button = child<UI_PushButton>(bar, tab);
            // The pointer is checked before it is used below, and the message names the missing
            // tab.
            QVERIFY2(button, tab);
            QCOMPARE(button->size(), QSize(66, 51));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(child<QLabel>(bar, "label")->size(), QSize(137, 40));
        QVERIFY(!child<QLabel>(bar, "label")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(child<QLabel>(bar, "IconLabel")->size(), QSize(28, 28));
        QCOMPARE(child(bar, "pushButton_UserInfo")->text(), QString("User"));
        QCOMPARE(child(bar, "pushButton_menu")->text(), QString("Menu"));
        for (const char* name :
             {"pushButton_service", "pushButton_min", "pushButton_max", "pushButton_close"}) {
            QPushButton* button = child(bar, name);
            QVERIFY2(button, name);
            QCOMPARE(button->size(), QSize(16, 16));
            QCOMPARE(button->iconSize(), QSize(16, 16));
            QVERIFY2(!button->icon().isNull(), name);
            QCOMPARE(button->styleSheet(), QString("border:none;"));
        }
        // State 2 is the button of a window that is not maximised and 3 that of a maximised one,
        // see maximiseButtonToggles.
        QCOMPARE(child<UI_PushButton>(bar, "pushButton_max")->GetState(), 2);
        QCOMPARE(child(bar, "pushButton_UserInfo")->styleSheet(),
                 QString("border:none;font-size: 12px;color: #FFFFFF;"));
        QCOMPARE(bar.styleSheet(), QString("border:none;background:transparent;"));
        // The dialog is a top-level window of its own although the bar hands it out, and it stays
        // hidden until the name is clicked.
        QVERIFY(bar.editUserInfo()->isWindow());
        QVERIFY(bar.editUserInfo()->isHidden());
    }

    void menuTextFollowsTheLanguage() {
        useLanguage(false);
        UI_MenuBar bar;
        QCOMPARE(child(bar, "pushButton_menu")->text(), QString::fromUtf8("菜单"));
    }

    // One row per icon path, so a failure names the icon and the other icons are still checked.
    void newIconsAreDrawn_data() {
        QTest::addColumn<QString>("path");
        for (const QString& path : MainIconPaths()) QTest::newRow(qPrintable(path)) << path;
    }
    void newIconsAreDrawn() {
        QFETCH(QString, path);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(UiProbe::HasInk(image));
        // Transparent around the drawing.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // Pages 0 to 3 each belong to a tab. Page 4 has none, so that row expects all four tabs in
    // their inactive style.
    void tabStyles_data() {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 5; ++page) QTest::newRow(qPrintable(QString::number(page))) << page;
    }
    void tabStyles() {
        QFETCH(int, page);
        UI_MenuBar bar;
        bar.SetTabStyle(page);
        QCOMPARE(child(bar, "pushButton_Live")->styleSheet(),
                 page == 0 ? TAB_LIVE_ACTIVE_STYLE : TAB_LIVE_STYLE);
        QCOMPARE(child(bar, "pushButton_Playback")->styleSheet(),
                 page == 1 ? TAB_PLAYBACK_ACTIVE_STYLE : TAB_PLAYBACK_STYLE);
        QCOMPARE(child(bar, "pushButton_Message")->styleSheet(),
                 page == 2 ? TAB_MESSAGE_ACTIVE_STYLE : TAB_MESSAGE_STYLE);
        QCOMPARE(child(bar, "pushButton_DeviceSetting")->styleSheet(),
                 page == 3 ? TAB_DEVICE_ACTIVE_STYLE : TAB_DEVICE_STYLE);
    }

    // A tab click always changes the page, but asks for a token check only when no pause is
    // running. The pause is shared by all bars, so this test waits for it to end both before it
    // starts and before it finishes.
    void fourTabsAskForOneTokenCheck() {
        // Any pause still running from an earlier test ends first.
        QTRY_VERIFY_WITH_TIMEOUT(!UI_MenuBar::IsTokenCheckPending(), 15000);
        // Must be set before the first click, which starts the pause. 200 ms is long enough to
        // cover four clicks in a row and short enough for the waits below.
        UI_MenuBar::TokenThrottleInterval() = 200;
        UI_MenuBar bar;
        QSignalSpy token(&bar, &UI_MenuBar::sig_JudgeToken);
        QSignalSpy display(&bar, &UI_MenuBar::sig_ChangeDisplay);
        for (const char* tab :
             {"pushButton_Playback", "pushButton_Message", "pushButton_DeviceSetting", "pushButton_Live"})
            QTest::mouseClick(child(bar, tab), Qt::LeftButton);
        // Only the first of the four clicks falls outside the pause, yet each of them asks for its
        // page.
        QCOMPARE(token.count(), 1);
        QCOMPARE(display.count(), 4);
        QList<int> pages;
        for (const QList<QVariant>& args : display) pages << int(args.at(0).value<DisplayWidgetStyle>());
        // The pages come in click order: Playback 1, Message 2, DeviceSetting 3, Live 0.
        QCOMPARE(pages, QList<int>({1, 2, 3, 0}));
        QCOMPARE(child(bar, "pushButton_Live")->styleSheet(), TAB_LIVE_ACTIVE_STYLE);
        // Once the pause is over the next click asks again.
        QTRY_VERIFY(!UI_MenuBar::IsTokenCheckPending());
        QTest::mouseClick(child(bar, "pushButton_Live"), Qt::LeftButton);
        QCOMPARE(token.count(), 2);
        QCOMPARE(display.count(), 5);
        // Leaves no running pause behind for the next test.
        QTRY_VERIFY(!UI_MenuBar::IsTokenCheckPending());
    }

    // A click moves the button from 2 to 3 and back, and the signal carries the new state: true on
    // the first click, false on the second.
    void maximiseButtonToggles() {
        UI_MenuBar bar;
        auto* max = child<UI_PushButton>(bar, "pushButton_max");
        QSignalSpy maximised(&bar, &UI_MenuBar::sig_Maximized);
        QTest::mouseClick(max, Qt::LeftButton);
        QCOMPARE(max->GetState(), 3);
        QTest::mouseClick(max, Qt::LeftButton);
        QCOMPARE(max->GetState(), 2);
        QCOMPARE(maximised.count(), 2);
        QCOMPARE(maximised.at(0).at(0).toBool(), true);
        QCOMPARE(maximised.at(1).at(0).toBool(), false);
        // A state the button does not know does nothing.
        max->SetState(5);
        QTest::mouseClick(max, Qt::LeftButton);
        QCOMPARE(maximised.count(), 2);
        // SetMaxState sets the button from outside, whatever state it was in; here it leads out of
        // the unknown state 5.
        bar.SetMaxState(true);
        QCOMPARE(max->GetState(), 3);
        bar.SetMaxState(false);
        QCOMPARE(max->GetState(), 2);
    }

    // A count of exactly 1 also catches a button whose signal is connected twice.
    void windowButtons() {
        UI_MenuBar bar;
        QSignalSpy minimised(&bar, &UI_MenuBar::sig_Minimized);
        QSignalSpy closed(&bar, &UI_MenuBar::sig_Close);
        QSignalSpy menu(&bar, &UI_MenuBar::sig_ShowPersonalCenter);
        QSignalSpy contact(&bar, &UI_MenuBar::sig_ContactUs);
        QTest::mouseClick(child(bar, "pushButton_min"), Qt::LeftButton);
        QTest::mouseClick(child(bar, "pushButton_close"), Qt::LeftButton);
        QTest::mouseClick(child(bar, "pushButton_menu"), Qt::LeftButton);
        QTest::mouseClick(child(bar, "pushButton_service"), Qt::LeftButton);
        QCOMPARE(minimised.count(), 1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(contact.count(), 1);
    }

    void personalCentrePosition() {
        UI_MenuBar bar;
        bar.resize(1600, 51);
        bar.move(30, 40);
        bar.show();
        // The button gets its final place only once the bar is shown and laid out, so positions
        // are compared after the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QPushButton* menu = child(bar, "pushButton_menu");
        // The position is the menu button's top left corner in screen coordinates, not in those of
        // the bar.
        QCOMPARE(bar.GetPersonalCenterPos(), menu->mapToGlobal(QPoint(0, 0)));
        // The bar starts at x = 30, so a larger value shows that the button has been laid out away
        // from the left edge.
        QVERIFY(bar.GetPersonalCenterPos().x() > 30);
    }

    void encodeName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<bool>("logged");
        QTest::newRow("one before @") << "a@x.com"
                                      << "a***@x.com" << false;
        QTest::newRow("two before @") << "ab@x.com"
                                      << "a***b@x.com" << false;
        QTest::newRow("six before @") << "abcdef@x.com"
                                      << "a***f@x.com" << false;
        QTest::newRow("starts with @") << "@x.com"
                                       << "@x.com" << true;
        QTest::newRow("11 digits") << "13800000001"
                                   << "138****0001" << false;
        QTest::newRow("5 digits") << "12345"
                                  << "123****" << false;
        QTest::newRow("8 digits") << "12345678"
                                  << "123****8" << false;
        QTest::newRow("leading plus") << "+4915112345678"
                                      << "+4915112345678" << false;
        QTest::newRow("digits before @") << "123456@x.com"
                                         << "1***6@x.com" << false;
    }
    void encodeName() {
        QFETCH(QString, name);
        QFETCH(QString, masked);
        QFETCH(bool, logged);
        // The capture has to exist before the call, or the line logged by EncodeName would be
        // missed.
        ErrorCapture errors;
        QCOMPARE(UI_MenuBar::EncodeName(name), masked);
        // The filter text includes the name, so unrelated log lines do not count.
        QCOMPARE(errors.lines().filter("contains not match the indexOf, EncodeName:" + name).size(),
                 logged ? 1 : 0);
    }

    // The order of preference is nickname, e-mail, phone, then the general text. Only the e-mail
    // and the phone are masked; a nickname is shown in full.
    void userName_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nickname wins") << "Lin"
                                       << "lin@example.com"
                                       << "13800000001"
                                       << "Lin";
        QTest::newRow("masked e-mail") << ""
                                       << "alex@example.com"
                                       << "13800000001"
                                       << "a***x@example.com";
        QTest::newRow("masked phone") << ""
                                      << ""
                                      << "13800000001"
                                      << "138****0001";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "User";
    }
    void userName() {
        QFETCH(QString, nick);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        UI_MenuBar bar;
        AccountInfo_t info;
        info.uid = "10000001";
        info.name = nick;
        info.email = email;
        info.phone = phone;
        ErrorCapture errors;
        bar.SetUserInfo(info);
        QCOMPARE(child(bar, "pushButton_UserInfo")->text(), shown);
        // The error is expected only when all three fields are empty; a nickname alone is enough
        // to avoid it.
        const bool empty = nick.isEmpty() && email.isEmpty() && phone.isEmpty();
        QCOMPARE(errors.lines().filter("UserInfo mail and phone is Empty!").size(), empty ? 1 : 0);
        // The user ID reaches the dialog in every row, including the one without any name.
        QCOMPARE(bar.editUserInfo()->findChild<QLabel*>("label_UserID")->text(), QString("10000001"));
    }

    // A name from the cloud is shown as written: no shortcut, no markup.
    void nameIsPlainText() {
        UI_MenuBar bar;
        AccountInfo_t info;
        info.name = "Tom & <b>Jerry</b>";
        bar.SetUserInfo(info);
        QPushButton* name = child(bar, "pushButton_UserInfo");
        // A single & in a button's text marks a shortcut key, so the bar has to double it. Turning
        // && back into & below must give the original name, with the tags still visible as text.
        QVERIFY(QKeySequence::mnemonic(name->text()).isEmpty());
        QCOMPARE(name->text().replace("&&", "&"), QString("Tom & <b>Jerry</b>"));
    }

    void downloadedAvatarIsDrawnRound() {
        WritePicture(AvatarFile(), Qt::red, "JPG");
        UI_MenuBar bar;
        // The picture is set before the account, so this also checks that SetUserInfo keeps a
        // picture already shown.
        bar.ShowHeadPortrait(AvatarFile());
        AccountInfo_t info;
        info.name = "Lin";
        bar.SetUserInfo(info);
        QCOMPARE(bar.avatarPath(), AvatarFile());
        QCOMPARE(bar.editUserInfo()->UserPhoto(), AvatarFile());
        const QImage round = avatar(bar);
        QCOMPARE(round.size(), QSize(28, 28));
        // Opposite corners are fully transparent, which a square picture would fail.
        QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(round.pixel(27, 27)), 0);
        const QColor centre = round.pixelColor(14, 14);
        // Limits instead of an exact colour, because JPG compression and scaling may shift pure
        // red slightly.
        QVERIFY(centre.red() > 200 && centre.green() < 60);
    }

    // init() has removed the avatar file and the account is empty, so neither source offers a
    // picture.
    void withoutDownloadTheDefaultIcon() {
        UI_MenuBar bar;
        bar.SetUserInfo(AccountInfo_t());
        QCOMPARE(bar.avatarPath(), ICON_LOGIN_DEFAULT_USER);
        QCOMPARE(bar.editUserInfo()->UserPhoto(), ICON_LOGIN_DEFAULT_USER);
    }

    // The profile names its photo's address: the bar loads nothing itself (the sign-in's download is the
    // one load), and the cached file of an earlier sign-in (perhaps another account's) is not shown;
    // the bar and the dialog show the same picture, the downloaded one once it is there.
    void profileAloneLoadsNoAvatar() {
        WritePicture(AvatarFile(), Qt::blue, "JPG");  // an earlier sign-in's photo
        const QString file = DataFolder() + "/remote_avatar.png";
        WritePicture(file, Qt::green, "PNG");
        // Declared before the server, whose handler holds a reference to it: locals are destroyed
        // in reverse order, so the counter outlives the handler.
        int asked = 0;
        HttpsRequestServer server([&asked](QTcpSocket* socket, const QString&) {
            ++asked;
            HttpsRequestServer::reply(socket, "404 Not Found", "text/plain", "missing");
        });
        // Without this a request could fail in the TLS handshake and never reach the handler, and
        // a count of 0 would prove nothing.
        QVERIFY(server.trustInInstallSettings());
        UI_MenuBar bar;
        AccountInfo_t info;
        info.name = "Lin";
        info.avatar = server.url("/remote_avatar.png");
        bar.SetUserInfo(info);
        // Keeps the event loop running, so that a request started by SetUserInfo would have time
        // to arrive and be counted.
        QTest::qWait(300);
        QCOMPARE(asked, 0);
        QCOMPARE(bar.avatarPath(), ICON_LOGIN_DEFAULT_USER);
        QCOMPARE(bar.editUserInfo()->UserPhoto(), ICON_LOGIN_DEFAULT_USER);
        bar.ShowHeadPortrait(file);
        QCOMPARE(bar.avatarPath(), file);
        QCOMPARE(bar.editUserInfo()->UserPhoto(), file);
        const QColor centre = avatar(bar).pixelColor(14, 14);
        // Green is the colour of the new file alone; the older cached photo is blue.
        QVERIFY(centre.green() > 200 && centre.red() < 60);
        bar.SetUserInfo(info);  // a later profile answer keeps the downloaded picture in both
        QCOMPARE(bar.avatarPath(), file);
        QCOMPARE(bar.editUserInfo()->UserPhoto(), file);
    }

    void newHeadPortrait_data() {
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture") << true;
        QTest::newRow("broken file") << false;
    }
    // A file that cannot be read as a picture leads to the default icon, and the dialog follows
    // the bar in both cases.
    void newHeadPortrait() {
        QFETCH(bool, loads);
        const QString path = DataFolder() + "/new_avatar.png";
        // init() clears only avatar.jpg, so the file left by the previous row is removed here.
        QFile::remove(path);
        if (loads) {
            WritePicture(path, Qt::red, "PNG");
        } else {
            // The file object closes at the end of this block, so the text is on disk before the
            // bar reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        UI_MenuBar bar;
        bar.ShowHeadPortrait(path);
        const QString expected = loads ? path : ICON_LOGIN_DEFAULT_USER;
        QCOMPARE(bar.avatarPath(), expected);
        QCOMPARE(bar.editUserInfo()->UserPhoto(), expected);
    }

    // Fills the bar with a picture, a name and an ID first, so that each check after the reset
    // sees a value that really had to be cleared.
    void resetUserInfo() {
        WritePicture(AvatarFile(), Qt::red, "JPG");
        UI_MenuBar bar;
        AccountInfo_t info;
        info.name = "Lin";
        info.uid = "10000001";
        bar.ShowHeadPortrait(AvatarFile());
        bar.SetUserInfo(info);
        bar.ResetUserInfo();
        QCOMPARE(child(bar, "pushButton_UserInfo")->text(), QString("user"));
        QCOMPARE(bar.avatarPath(), ICON_LOGIN_DEFAULT_USER);
        // The profile dialog keeps nothing of the account either.
        QCOMPARE(bar.editUserInfo()->UserPhoto(), ICON_LOGIN_DEFAULT_USER);
        QVERIFY(bar.editUserInfo()->findChild<QLabel*>("label_UserID")->text().isEmpty());
    }

    // The name button works as a switch: the first click opens the dialog and asks for the account
    // data, the second closes it.
    void nameOpensAndClosesTheProfileDialog() {
        UI_MenuBar bar;
        QSignalSpy info(&bar, &UI_MenuBar::sig_GetUserInfo);
        QTest::mouseClick(child(bar, "pushButton_UserInfo"), Qt::LeftButton);
        QCOMPARE(info.count(), 1);
        QVERIFY(bar.editUserInfo()->isVisible());
        QTest::mouseClick(child(bar, "pushButton_UserInfo"), Qt::LeftButton);
        // Still 1, because closing the dialog must not ask for the data again.
        QCOMPARE(info.count(), 1);
        QVERIFY(!bar.editUserInfo()->isVisible());
        // Opened directly this time, so that HideEditUserInfo is tested apart from the click.
        bar.editUserInfo()->show();
        bar.HideEditUserInfo();
        QVERIFY(!bar.editUserInfo()->isVisible());
    }

    // The dialog's signals are emitted by hand, so the test covers only the bar's part: passing
    // both values on unchanged and showing the new nickname at once, without another SetUserInfo.
    void profileChangesAreReEmitted() {
        UI_MenuBar bar;
        QSignalSpy nick(&bar, &UI_MenuBar::sig_ChangeUserNickName);
        QSignalSpy photo(&bar, &UI_MenuBar::sig_ChangeUserPhoto);
        // A name outside ASCII shows that the text survives the way through std::string as UTF-8.
        emit bar.editUserInfo()->sig_ChangeUserNickName(QString::fromUtf8("小林").toStdString());
        emit bar.editUserInfo()->sig_ChangeUserPhoto("/tmp/photo.jpg");
        QCOMPARE(nick.count(), 1);
        QCOMPARE(QString::fromStdString(nick.at(0).at(0).value<std::string>()), QString::fromUtf8("小林"));
        QCOMPARE(child(bar, "pushButton_UserInfo")->text(), QString::fromUtf8("小林"));
        QCOMPARE(child(bar, "pushButton_UserInfo")->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(child(bar, "pushButton_UserInfo")->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(photo.count(), 1);
        QCOMPARE(photo.at(0).at(0).value<std::string>(), std::string("/tmp/photo.jpg"));
    }

    void screenshots_data() {
        TestLanguage::addRows();
    }
    // init() has already chosen English, so the language of the row is set again before the bar is
    // built.
    void screenshots() {
        QFETCH(bool, english);
        useLanguage(english);
        UI_MenuBar bar;
        bar.resize(1600, 51);
        AccountInfo_t info;
        // With only a phone number the bar shows 138****0001, so the masked form appears in the
        // picture.
        info.phone = "13800000001";
        bar.SetUserInfo(info);
        // Marks the Playback tab without a click, so no token check is started.
        bar.SetTabStyle(1);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = bar.grab().toImage();
        QVERIFY(UiProbe::HasInk(image));
        // The language suffix keeps the second row from overwriting the first one's picture.
        const QString name = QStringLiteral("menu_bar_") + (english ? "en" : "zh");
        // An empty result counts as a failed save.
        QVERIFY(!UiProbe::SaveScreenshot(image, name).isEmpty());
    }
};

// The class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below.
KVS_TEST_MAIN(TestMenuBar)
#include "tst_menu_bar.moc"
