// Customer-service window of the login window and its copy toast: rows by configuration, chat page
// address with the user identity, copies to the clipboard and the machine identity read off the GUI
// thread.
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include "Common/ConfigMgr.h"
#include "Common/InstallSettings.h"
#include "LogCapture.h"
#include "LoginDialogsTestUtil.h"
#include "TestSupport.h"
#include "UI/Common/UI_PopupTips.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/Login/UI_CustomerServiceCenter.h"
#include "main/Startup.h"

using LoginDialogsTest::Language;

namespace {

const char* const kSettings =
    "{\"chat_page_type1\": {\"host\": \"https://chat1.example.test\", "
    "\"k\": \"0123456789abcdef0123456789abcdef\", \"robotId\": \"6614766\", \"gid\": \"582861888\", "
    "\"templateId\": \"8128037\", \"qtype\": \"5509013\"}, "
    "\"chat_page_type2\": {\"host\": \"https://chat2.example.test\", "
    "\"accessId\": \"1b4e28ba-2fa1-11d2-883f-0016d3cca427\"}}";

// Builds the configuration that the tests hand to SetCustomerConfig. online picks the chat
// provider (1 or 2 match the two settings blocks), and a status shows its row only when it is 2.
// The e-mail address and phone number are filled in whatever the status, so a hidden row results
// from the status and not from an empty text.
CustomerConfigInfo_t config(int online, int emailStatus, int phoneStatus) {
    CustomerConfigInfo_t c;
    c.onlineCustomerStatus = 2;
    c.onlineCustomer = online;
    c.emailCustomerStatus = emailStatus;
    c.emailCustomer = QStringLiteral("service@pellox.example");
    c.phoneCustomerStatus = phoneStatus;
    c.phoneCustomer = QStringLiteral("+86 400-800-1234");
    return c;
}

// Holds the window under test by value, so it is destroyed when the test function returns, also
// after a failed check. Create it after any Language object, so that its texts are built in that
// language.
struct Window {
    UI_CustomerServiceCenter window;
    // Finds a child by object name and type. The result is null when either differs, and most
    // tests use it unchecked, so a widget renamed in the window must be renamed here too.
    template <typename T>
    T* get(const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    // The toast is a top-level widget, not a child that findChild is asked for, hence the walk
    // over the top-level widgets. The first match is returned, so keep only one window with a
    // toast alive per test.
    UI_PopupTips* toast() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<UI_PopupTips*>(w)) return t;
        }
        return nullptr;
    }
    // Settles outstanding identity reads and their queued results.
    static void settle() {
        // The order matters: a reader has to finish before its result can be queued to the GUI
        // thread, and only then can processEvents deliver it. The repeated rounds also pick up
        // events that were posted while earlier ones were handled. Only work on the global pool is
        // waited for.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so m_opened
// holds just the addresses opened by the current row.
class TestLoginDialogsService : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private slots:
    // The font, ConfigMgr and the settings are shared by the whole process, so they are set up
    // once, before the first window exists.
    void initTestCase() {
        Startup::InstallApplicationFont();
        ConfigMgr::instance().Init();
        QVERIFY(InstallSettings::instance().LoadFromJson(kSettings));
        // The provider 1 address has to end in "u=", because the tests expect the encoded user id
        // to be appended directly behind it, with no separator.
        QVERIFY(InstallSettings::instance().ChatPageType1().endsWith(QStringLiteral("u=")));
    }
    void init() {
        m_opened.clear();
        // The hook stores the address and reports success, which lets the tests inspect what a
        // click would open. It captures this, so cleanup takes it out again after every row.
        UI_UrlOpener::SetHook([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // The hook and the reader are static and would carry over into the next test. Settling comes
    // last, so that no identity result from this test is still queued when the next one starts.
    void cleanup() {
        UI_UrlOpener::SetHook({});
        UI_CustomerServiceCenter::SetMachineIdReader({});
        Window::settle();
    }

    void windowIsBuiltHiddenWithItsTexts() {
        Language en(QStringLiteral("en-US"));
        Window w;
        // A missing or renamed widget is reported here by its name, before the checks below
        // dereference the lookups.
        for (const char* name :
             {"label_Title", "label_onlineService", "label_mail", "label_usermail", "label_phone",
              "label_userphone", "labelLine_Service", "labelLine_Email", "labelLine_Phone"})
            QVERIFY2(w.get<QLabel>(name), name);
        for (const char* name :
             {"pushButton_Close", "pushButton_onlineService", "pushButton_copyEmail", "pushButton_copyPhone"})
            QVERIFY2(w.get<QPushButton>(name), name);
        // Building the window does not show it. SetCustomerConfig does, as the next test verifies.
        QVERIFY(w.window.isHidden());
        QVERIFY(w.window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.window.windowModality(), Qt::ApplicationModal);
        QCOMPARE(w.get<QLabel>("label_Title")->text(), QStringLiteral("Help Center"));
        QCOMPARE(w.get<QLabel>("label_onlineService")->text(), QStringLiteral("Online Customer Service"));
        QCOMPARE(w.get<QLabel>("label_mail")->text(), QStringLiteral("Email"));
        QCOMPARE(w.get<QLabel>("label_phone")->text(), QStringLiteral("Phone Number"));
        QCOMPARE(w.get<QLabel>("label_usermail")->textFormat(), Qt::PlainText);
        QCOMPARE(w.get<QLabel>("label_userphone")->textFormat(), Qt::PlainText);
        // The toast is created together with the window and waits hidden, so a test can fetch it
        // before the first copy.
        QVERIFY(w.toast());
        QVERIFY(w.toast()->isHidden());
    }

    void rowsAndHeightFollowTheStatuses_data() {
        QTest::addColumn<int>("emailStatus");
        QTest::addColumn<int>("phoneStatus");
        QTest::addColumn<int>("height");
        // Each optional row takes 45 pixels: 180 with both, 180 - 45 = 135 with one, and 90 for
        // the title and online-service part that always remains.
        QTest::newRow("both on") << 2 << 2 << 180;
        QTest::newRow("e-mail only") << 2 << 0 << 135;
        QTest::newRow("phone only") << 1 << 2 << 135;
        // Only 2 switches a row on. Status 1 gives the same result as 0, so the value must not be
        // treated as a boolean.
        QTest::newRow("status 1 is off") << 1 << 1 << 90;
        QTest::newRow("both off") << 0 << 0 << 90;
    }
    void rowsAndHeightFollowTheStatuses() {
        QFETCH(int, emailStatus);
        QFETCH(int, phoneStatus);
        QFETCH(int, height);
        // The capture and the signal spy have to exist before SetCustomerConfig runs, since the
        // height is logged and a request could be emitted during that call.
        ErrorCapture errors;
        Window w;
        QSignalSpy asked(&w.window, &UI_CustomerServiceCenter::sig_GetCustomerConfig);
        w.window.SetCustomerConfig(config(1, emailStatus, phoneStatus));
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.window.height(), height);
        QCOMPARE(w.window.width(), 342);
        QVERIFY(errors.lines().contains(QStringLiteral("Height:%1").arg(height)));
        const bool emailOn = emailStatus == 2;
        const bool phoneOn = phoneStatus == 2;
        // isVisible is true only if the parents are visible as well, so these comparisons rely on
        // the window having been shown by the call above.
        for (const char* name : {"labelLine_Email", "label_mail", "label_usermail"})
            QCOMPARE(w.get<QLabel>(name)->isVisible(), emailOn);
        QCOMPARE(w.get<QPushButton>("pushButton_copyEmail")->isVisible(), emailOn);
        for (const char* name : {"labelLine_Phone", "label_phone", "label_userphone"})
            QCOMPARE(w.get<QLabel>(name)->isVisible(), phoneOn);
        QCOMPARE(w.get<QPushButton>("pushButton_copyPhone")->isVisible(), phoneOn);
        if (emailOn)
            QCOMPARE(w.get<QLabel>("label_usermail")->text(), QStringLiteral("service@pellox.example"));
        if (phoneOn) QCOMPARE(w.get<QLabel>("label_userphone")->text(), QStringLiteral("+86 400-800-1234"));
        // Title and online-service rows always show.
        QVERIFY(w.get<QLabel>("label_Title")->isVisible());
        QVERIFY(w.get<QLabel>("label_onlineService")->isVisible());
        // Applying a configuration that was handed in must not ask for another one.
        QCOMPARE(asked.count(), 0);
    }

    // Goes through 180, 90 and 180 on one window. Rows are hidden and shown again rather than
    // removed, and the height must grow back as well as shrink, while the width stays at 342.
    void rowsSwitchedOffComeBack() {
        Window w;
        w.window.SetCustomerConfig(config(1, 2, 2));
        QCOMPARE(w.window.height(), 180);
        w.window.SetCustomerConfig(config(1, 0, 0));
        QCOMPARE(w.window.height(), 90);
        QVERIFY(w.get<QLabel>("label_usermail")->isHidden());
        QVERIFY(w.get<QLabel>("labelLine_Phone")->isHidden());
        w.window.SetCustomerConfig(config(1, 2, 2));
        QCOMPARE(w.window.height(), 180);
        QVERIFY(w.get<QLabel>("label_usermail")->isVisible());
        QVERIFY(w.get<QLabel>("labelLine_Phone")->isVisible());
        QCOMPARE(w.window.width(), 342);
    }

    void cloudTextIsPlain() {
        Window w;
        CustomerConfigInfo_t c = config(1, 2, 2);
        c.emailCustomer = QStringLiteral("<a href=\"https://evil.example\">x</a>");
        w.window.SetCustomerConfig(c);
        // text() returns the raw string in any format, so this proves only that nothing was
        // stripped. The format check after it is what shows that the markup is displayed literally
        // and not turned into a link.
        QCOMPARE(w.get<QLabel>("label_usermail")->text(), c.emailCustomer);
        QCOMPARE(w.get<QLabel>("label_usermail")->textFormat(), Qt::PlainText);
    }

    void chatPageCarriesTheEncodedUserId_data() {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("expectedU");  // value of "u" after decoding; empty for provider 2
        QTest::newRow("provider 1, plain id") << 1 << "10086"
                                              << "10086";
        // Left unencoded, "&" would start a new parameter and "#" would cut off the rest as a
        // fragment. Encoded, the id travels as a%20b%26x%3D1%23f%3F%2F%C3%A9 and decodes back to
        // the same text.
        QTest::newRow("provider 1, reserved characters") << 1 << "a b&x=1#f?/é"
                                                         << "a b&x=1#f?/é";
        // Without an id the address still ends in "u=", with an empty value.
        QTest::newRow("provider 1, no id") << 1 << ""
                                           << "";
        QTest::newRow("provider 2") << 2 << "10086"
                                    << "";
    }
    void chatPageCarriesTheEncodedUserId() {
        QFETCH(int, provider);
        QFETCH(QString, userId);
        QFETCH(QString, expectedU);
        Window w;
        // The id is stored first and becomes part of the address that the click opens. The click
        // also hides the window.
        w.window.SetUserId(userId);
        w.window.SetCustomerConfig(config(provider, 2, 2));
        auto* arrow = w.get<QPushButton>("pushButton_onlineService");
        QVERIFY(arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton);
        QVERIFY(w.window.isHidden());
        QCOMPARE(m_opened.size(), 1);
        const QUrl opened = m_opened.at(0);
        QCOMPARE(opened.scheme(), QStringLiteral("https"));
        const QUrlQuery query(opened);
        if (provider == 1) {
            QCOMPARE(opened.host(), QStringLiteral("chat1.example.test"));
            QCOMPARE(opened.path(), QStringLiteral("/client"));
            // The expected address is put together independently of the window: the configured
            // prefix plus the percent-encoded id.
            const QString expected = InstallSettings::instance().ChatPageType1() +
                                     QString::fromLatin1(QUrl::toPercentEncoding(userId));
            QCOMPARE(w.window.ChatPageUrl(), expected);
            // Compared fully encoded, because the default form of toString may decode characters
            // and hide a difference.
            QCOMPARE(opened.toString(QUrl::FullyEncoded), expected);
            // The id stays one value and "u" stays the last key.
            QCOMPARE(query.queryItems().last().first, QStringLiteral("u"));
            QCOMPARE(query.queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded), expectedU);
            QCOMPARE(query.queryItemValue(QStringLiteral("k")),
                     QStringLiteral("0123456789abcdef0123456789abcdef"));
            QVERIFY(opened.fragment().isEmpty());
        } else {
            QCOMPARE(opened.host(), QStringLiteral("chat2.example.test"));
            QCOMPARE(opened.path(), QStringLiteral("/native-with-user.html"));
            QCOMPARE(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("others"));
            // The provider 2 page gets no "u" parameter, although a user id was set on the window.
            QVERIFY(!query.hasQueryItem(QStringLiteral("u")));
        }
    }

    void noChatPageBeforeAKnownProvider() {
        Window w;
        w.window.SetCustomerConfig(config(0, 2, 2));
        QVERIFY(w.window.ChatPageUrl().isEmpty());
        QVERIFY(w.get<QPushButton>("pushButton_onlineService")->isHidden());
        // A later provider sticks through configurations that name none.
        w.window.SetCustomerConfig(config(2, 2, 2));
        // 7 is neither 1 nor 2, so it must leave provider 2 in place and not clear the address.
        w.window.SetCustomerConfig(config(7, 2, 2));
        QVERIFY(w.window.ChatPageUrl().startsWith(QStringLiteral("https://chat2.example.test/")));
        QVERIFY(w.get<QPushButton>("pushButton_onlineService")->isVisible());
    }

    void chatPageThatIsNotHttpsIsNotOpened() {
        // Only the provider 1 host changes to http. The address still loads and the button still
        // works, so the refusal has to happen at the click.
        const QByteArray plain = QByteArray(kSettings).replace("https://chat1", "http://chat1");
        QVERIFY(InstallSettings::instance().LoadFromJson(plain));
        Window w;
        w.window.SetUserId(QStringLiteral("10086"));
        w.window.SetCustomerConfig(config(1, 0, 0));
        QTest::mouseClick(w.get<QPushButton>("pushButton_onlineService"), Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
        // InstallSettings is shared by all tests in the process, so the https settings are put
        // back for the ones that follow.
        QVERIFY(InstallSettings::instance().LoadFromJson(kSettings));
    }

    void machineIdentityIsReadOffTheGuiThread() {
        QThread* reader = nullptr;
        // The lambda runs on a worker thread and writes to a local of this test. Reading that
        // local is fine once the id has arrived, because the write comes before the result is
        // queued.
        UI_CustomerServiceCenter::SetMachineIdReader([&reader] {
            reader = QThread::currentThread();
            return QStringLiteral("4C4C4544-0042-3510-8058-B4C04F564433");
        });
        Window w;
        w.window.SetUserId(QStringLiteral("uid-1"));
        w.window.SetUserIdFromMachine();
        QCOMPARE(w.window.UserId(), QStringLiteral("uid-1"));  // not yet: the result comes back queued
        // Spins the event loop until the queued result is delivered.
        QTRY_COMPARE(w.window.UserId(), QStringLiteral("4C4C4544-0042-3510-8058-B4C04F564433"));
        QVERIFY(reader != nullptr);
        QVERIFY(reader != QThread::currentThread());
    }

    void aLaterUserIdWinsOverTheMachineIdentity() {
        // The semaphore starts at zero, so the reader blocks until release is called. This forces
        // the order under test: the read is started, SetUserId runs, and the machine identity
        // arrives last and must lose.
        QSemaphore release;
        UI_CustomerServiceCenter::SetMachineIdReader([&release] {
            release.acquire();
            return QStringLiteral("machine");
        });
        Window w;
        w.window.SetUserIdFromMachine();
        w.window.SetUserId(QStringLiteral("uid-7"));
        release.release();
        // Has to happen inside the test, because the reader uses the local semaphore by reference.
        Window::settle();
        QCOMPARE(w.window.UserId(), QStringLiteral("uid-7"));
    }

    void identityForAClosedWindowIsDropped() {
        QSemaphore release;
        // Set by the reader after its wait. Without this flag the test would also pass if the read
        // had never run and there had been nothing to drop.
        QAtomicInt finished;
        UI_CustomerServiceCenter::SetMachineIdReader([&release, &finished] {
            release.acquire();
            finished = 1;
            return QStringLiteral("machine");
        });
        // Allocated on the heap so that it can be deleted while its read is still blocked on the
        // semaphore.
        auto* w = new UI_CustomerServiceCenter();
        w->SetUserIdFromMachine();
        delete w;
        release.release();
        Window::settle();  // the late result finds no window and is dropped
        QCOMPARE(finished.loadRelaxed(), 1);
        // A new window starts without it.
        Window fresh;
        QVERIFY(fresh.window.UserId().isEmpty());
    }

    void copyPutsTheEntryOnTheClipboardWithAToast() {
        Language en(QStringLiteral("en-US"));
        Window w;
        w.window.move(300, 200);
        w.window.SetCustomerConfig(config(1, 2, 2));
        UI_PopupTips* toast = w.toast();
        QVERIFY(toast);
        QTimer* timer = toast->Timer();

        QTest::mouseClick(w.get<QPushButton>("pushButton_copyEmail"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard),
                 QStringLiteral("service@pellox.example"));
        QCOMPARE(toast->Text(), QStringLiteral("Copied"));
        QVERIFY(toast->isVisible());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // The toast is centred under the window with a gap of 20. With the window at y 200 and 180
        // high, its top is at 200 + 180 + 20 = 400; after the move to y 240 below it is 440.
        QCOMPARE(toast->pos(), QPoint(w.window.x() + w.window.width() / 2 - toast->width() / 2,
                                      w.window.y() + w.window.height() + 20));
        QVERIFY(w.window.isVisible());

        // A second copy inside the second moves and retitles the toast but keeps its timer.
        const int timerId = timer->timerId();
        w.window.move(320, 240);
        QTest::mouseClick(w.get<QPushButton>("pushButton_copyPhone"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("+86 400-800-1234"));
        // Restarting a QTimer gives it a new id, so an unchanged id proves that the countdown kept
        // running from the first copy.
        QCOMPARE(timer->timerId(), timerId);
        QCOMPARE(toast->pos().y(), 240 + w.window.height() + 20);

        // Fires the signal by hand to avoid waiting a second. Emitting it this way does not stop
        // the timer, so the inactive timer checked below must have been stopped by the toast's own
        // handler.
        QMetaObject::invokeMethod(timer, "timeout");
        QVERIFY(toast->isHidden());
        QVERIFY(!timer->isActive());
    }

    void copyToastInChinese() {
        Language zh(QStringLiteral("zh-CN"));
        Window w;
        w.window.SetCustomerConfig(config(1, 2, 2));
        QTest::mouseClick(w.get<QPushButton>("pushButton_copyEmail"), Qt::LeftButton);
        QCOMPARE(w.toast()->Text(), QStringLiteral("复制成功"));
    }

    // HideTips hides the toast but leaves its timer running, and while the timer runs ShowTips
    // does not bring a hidden toast back. slot_ClosePopupTips, called directly here, ends that
    // period, after which ShowTips(2) shows the toast and sets 2 * 1000 = 2000 ms.
    void toastHiddenEarlyShowsNothingUntilItsTimerEnds() {
        UI_PopupTips toast;
        toast.SetText(QStringLiteral("one"));
        toast.ShowTips(1);
        QVERIFY(toast.isVisible());
        toast.HideTips();
        QVERIFY(toast.isHidden());
        QVERIFY(toast.Timer()->isActive());
        toast.ShowTips(1);
        QVERIFY(toast.isHidden());
        toast.slot_ClosePopupTips();
        toast.ShowTips(2);
        QVERIFY(toast.isVisible());
        QCOMPARE(toast.Timer()->interval(), 2000);
    }

    void closeHidesAndEmits() {
        Window w;
        QSignalSpy closed(&w.window, &UI_CustomerServiceCenter::sig_Close);
        w.window.SetCustomerConfig(config(1, 2, 2));
        QTest::mouseClick(w.get<QPushButton>("pushButton_Close"), Qt::LeftButton);
        QVERIFY(w.window.isHidden());
        QCOMPARE(closed.count(), 1);
        // Closing must not be mistaken for the chat button, which hides the window too but opens
        // an address.
        QVERIFY(m_opened.isEmpty());
    }

    void serviceScreenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en-US");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
    }
    void serviceScreenshots() {
        QFETCH(QString, language);
        Language lang(language);
        // The row tag becomes part of each file name, so the English and Chinese images do not
        // overwrite each other.
        const QString tag = QTest::currentDataTag();
        Window w;
        w.window.SetCustomerConfig(config(1, 2, 2));
        QVERIFY(LoginDialogsTest::saveShot(&w.window, QStringLiteral("customer_service_") + tag));
        // The same window is reconfigured, so this image also shows the layout after the phone row
        // has been taken out.
        w.window.SetCustomerConfig(config(1, 2, 0));
        QVERIFY(LoginDialogsTest::saveShot(&w.window, QStringLiteral("customer_service_mail_only_") + tag));
        QTest::mouseClick(w.get<QPushButton>("pushButton_copyEmail"), Qt::LeftButton);
        QVERIFY(LoginDialogsTest::saveShot(w.toast(), QStringLiteral("copy_toast_") + tag));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it.
KVS_TEST_MAIN(TestLoginDialogsService)
#include "tst_login_dialogs_service.moc"
