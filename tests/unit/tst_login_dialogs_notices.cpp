// Upgrade and server-stop notice, version-low and account-merge notices and the app-download page of
// the login window; web pages go through the replaceable opener.
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include "Common/ConfigMgr.h"
#include "LoginDialogsTestUtil.h"
#include "TestSupport.h"
#include "UI/Common/UI_UpgradeNotice.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/Login/UI_AccountMerge.h"
#include "UI/Login/UI_DownloadApp.h"
#include "UI/Login/UI_VersionLow.h"
#include "main/Startup.h"

using LoginDialogsTest::Language;

namespace {

// Member order matters: notice is declared first because the other initialisers search it for
// children and attach spies to it, and it is destroyed last for the same reason. A child name that
// no longer matches gives a null pointer here, which noticeIsBuiltHidden checks for. Each test
// builds its own Notice, so the spy counts start at zero.
struct Notice {
    UI_UpgradeNotice notice;
    QLabel* title = notice.findChild<QLabel*>("label_Title");
    QLabel* content = notice.findChild<QLabel*>("label_Content");
    QPushButton* ok = notice.findChild<QPushButton*>("pushButton_Ok");
    QPushButton* cancel = notice.findChild<QPushButton*>("pushButton_Cancel");
    QPushButton* close = notice.findChild<QPushButton*>("pushButton_Close");
    QSignalSpy known{&notice, &UI_UpgradeNotice::sig_Known};
    QSignalSpy contact{&notice, &UI_UpgradeNotice::sig_ContactUs};
    QSignalSpy start{&notice, &UI_UpgradeNotice::sig_StartUpgrade};
    QSignalSpy cancelled{&notice, &UI_UpgradeNotice::sig_CancelUpgrade};
    QSignalSpy exit{&notice, &UI_UpgradeNotice::sig_ForceExit};

    // Sums all five spies so a test can also show that no other signal fired. In serverStopButtons
    // one Contact Us click and one OK click give 2, which leaves no room for an upgrade or exit
    // signal.
    int emitted() const {
        return known.count() + contact.count() + start.count() + cancelled.count() + exit.count();
    }
};

}  // namespace

// Qt Test calls initTestCase once, then init and cleanup around every test function and every data
// row. The dialogs' web requests end up in m_opened through the opener hook, so tests can check
// addresses without starting a browser.
class TestLoginDialogsNotices : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private slots:
    // Runs before the first test, so the dialogs below are built with the application font
    // installed and the ConfigMgr singleton initialised.
    void initTestCase() {
        Startup::InstallApplicationFont();
        ConfigMgr::instance().Init();
    }
    // Clearing the list for every row lets a test compare absolute counts, such as exactly one
    // opened address, whatever ran before it.
    void init() {
        m_opened.clear();
        UI_UrlOpener::SetHook([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // Replaces the recording lambda, which captures this test object, with an empty hook after
    // each row.
    void cleanup() { UI_UrlOpener::SetHook({}); }

    // ---- Upgrade and server-stop notice --------------------------------------------------------

    void noticeIsBuiltHidden() {
        Language en(QStringLiteral("en-US"));
        Notice n;
        // The list type is spelled out because the elements mix QLabel and QPushButton pointers,
        // from which the loop could not deduce one common type.
        for (QObject* w : std::initializer_list<QObject*>{n.title, n.content, n.ok, n.cancel, n.close})
            QVERIFY(w);
        QVERIFY(n.notice.findChild<QScrollArea*>("scrollArea"));
        QVERIFY(n.notice.findChild<QLabel*>("label_Line"));
        // Construction alone must not show the window; SetNoticeType does that once there is a
        // text to display.
        QVERIFY(n.notice.isHidden());
        QCOMPARE(n.notice.windowTitle(), QStringLiteral("Pellox Studio"));
        QCOMPARE(n.notice.windowModality(), Qt::ApplicationModal);
        QVERIFY(n.notice.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(n.content->textFormat(), Qt::PlainText);
        QVERIFY(n.content->wordWrap());
    }

    // Qt Test pairs this slot with textsByType through the _data suffix and runs the test once per
    // row. Each row lists what the type number alone decides: the title, both button captions and
    // whether the close button appears.
    void textsByType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("closeShown");
        QTest::newRow("server stop") << 1000 << "Server Maintenance Notice"
                                     << "OK"
                                     << "Contact Us" << true;
        QTest::newRow("optional") << 2001 << "Latest Version"
                                  << "Upgrade"
                                  << "Cancel" << true;
        // The forced type is the one row without a close button, and its second button exits
        // instead of cancelling.
        QTest::newRow("forced") << 2002 << "Latest Version"
                                << "Upgrade Now"
                                << "Exit" << false;
    }
    void textsByType() {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(bool, closeShown);
        Language en(QStringLiteral("en-US"));
        Notice n;
        // This single call sets the texts, adapts the buttons and shows the window, so nothing
        // here calls show().
        n.notice.SetNoticeType(QStringLiteral("Version: V2.0.0\n\nFaster start."), type);
        QVERIFY(n.notice.isVisible());
        QCOMPARE(n.title->text(), title);
        QCOMPARE(n.ok->text(), ok);
        QCOMPARE(n.cancel->text(), cancel);
        // isVisible() on a child is true only when its window is shown too, so this comparison
        // relies on SetNoticeType having shown the notice.
        QCOMPARE(n.close->isVisible(), closeShown);
        QCOMPARE(n.content->text(), QStringLiteral("Version: V2.0.0\n\nFaster start."));
        // Switching the type must not emit anything; signals are left to the user's clicks.
        QCOMPARE(n.emitted(), 0);
    }

    // Reuses one notice for three types in a row, so state left by the previous type would show
    // up. The close button must go from visible (2001) to hidden (2002) and back to visible
    // (1000), which means that hiding it has to be undone.
    void typeChangesTheCloseButton() {
        Notice n;
        n.notice.SetNoticeType(QStringLiteral("a"), 2001);
        QVERIFY(n.close->isVisible());
        n.notice.SetNoticeType(QStringLiteral("b"), 2002);
        QVERIFY(n.close->isHidden());
        n.notice.SetNoticeType(QStringLiteral("c"), 1000);
        QVERIFY(n.close->isVisible());
        QCOMPARE(n.content->text(), QStringLiteral("c"));
    }

    void cloudTextIsShownAsPlainText() {
        Notice n;
        const QString description = QStringLiteral("<b>bold</b> <a href=\"https://x.example\">link</a>");
        n.notice.SetNoticeType(description, 2001);
        // text() returns the raw string whatever the format is, so the comparison below would pass
        // even if the tags were rendered. This check is the one that proves the markup stays
        // literal.
        QCOMPARE(n.content->textFormat(), Qt::PlainText);
        QCOMPARE(n.content->text(), description);
    }

    void serverStopButtons() {
        Notice n;
        n.notice.SetNoticeType(QStringLiteral("Maintenance"), 1000);
        // Contact Us only reports the click and leaves the notice open, while OK reports and hides
        // it.
        QTest::mouseClick(n.cancel, Qt::LeftButton);
        QCOMPARE(n.contact.count(), 1);
        QVERIFY(n.notice.isVisible());
        QTest::mouseClick(n.ok, Qt::LeftButton);
        QCOMPARE(n.known.count(), 1);
        QVERIFY(n.notice.isHidden());
        QCOMPARE(n.emitted(), 2);
        // A close request from the system is accepted.
        n.notice.SetNoticeType(QStringLiteral("Maintenance"), 1000);
        // QWidget::close() returns true when the close event was accepted. The forced upgrade
        // returns false at the same call.
        QVERIFY(n.notice.close());
        QVERIFY(n.notice.isHidden());
    }

    // With type 1000 the close button does not emit a signal: it hides the notice and ends the
    // application's event loop with code 0.
    void serverStopCloseEndsTheEventLoopWithZero() {
        Notice n;
        n.notice.SetNoticeType(QStringLiteral("Maintenance"), 1000);
        QTimer guard;  // ends the loop with another code if the button does nothing
        guard.setSingleShot(true);
        // 77 cannot be mistaken for the expected 0, so after five seconds without an exit the test
        // fails at the comparison instead of hanging.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(77); });
        guard.start(5000);
        // The click is queued so that it happens inside exec(). Clicking directly would request
        // the exit before the loop runs, where it has no effect, and only the guard would end the
        // loop.
        QTimer::singleShot(0, n.close, [&n] { QTest::mouseClick(n.close, Qt::LeftButton); });
        const int code = QCoreApplication::exec();
        guard.stop();
        QCOMPARE(code, 0);
        QVERIFY(n.notice.isHidden());
        QCOMPARE(n.emitted(), 0);
    }

    void optionalUpgradeButtons() {
        Notice n;
        n.notice.SetUpgradeUrl(QStringLiteral("https://dl.example.com/kvs-2.0.deb"));
        n.notice.SetNoticeType(QStringLiteral("Version: V2.0"), 2001);
        QTest::mouseClick(n.ok, Qt::LeftButton);
        QCOMPARE(n.start.count(), 1);
        // The first at(0) picks the first emission and the second its first argument, which is the
        // address stored earlier by SetUpgradeUrl. Starting the upgrade keeps the notice open.
        QCOMPARE(n.start.at(0).at(0).toString(), QStringLiteral("https://dl.example.com/kvs-2.0.deb"));
        QVERIFY(n.notice.isVisible());

        QTest::mouseClick(n.cancel, Qt::LeftButton);
        QCOMPARE(n.cancelled.count(), 1);
        QVERIFY(n.notice.isHidden());

        // Cancel has hidden the notice, so it is shown again before the other way of declining is
        // tried.
        n.notice.SetNoticeType(QStringLiteral("Version: V2.0"), 2001);
        QTest::mouseClick(n.close, Qt::LeftButton);
        // For the optional type the close button counts as Cancel, raising the same counter from 1
        // to 2. It does not end the event loop as it does for type 1000.
        QCOMPARE(n.cancelled.count(), 2);
        QVERIFY(n.notice.isHidden());
        QCOMPARE(n.exit.count(), 0);
        QCOMPARE(n.known.count(), 0);
    }

    void forcedUpgradeCannotBeDismissed() {
        Notice n;
        n.notice.SetUpgradeUrl(QStringLiteral("https://dl.example.com/kvs-3.0.deb"));
        n.notice.SetNoticeType(QStringLiteral("Version: V3.0"), 2002);
        // No way to decline: the close button is gone and close requests are refused.
        QVERIFY(n.close->isHidden());
        // A false result means the close event was ignored, so a close request from the window
        // system cannot get past the notice either.
        QVERIFY(!n.notice.close());
        QVERIFY(n.notice.isVisible());
        // Close() with a capital C is a different method from QWidget::close() above, and it must
        // refuse as well.
        n.notice.Close();
        QVERIFY(n.notice.isVisible());
        QCOMPARE(n.cancelled.count(), 0);

        // Clicking twice shows that the button stays usable after the first start, for instance
        // when a download has to be tried again. Both clicks emit the stored address.
        QTest::mouseClick(n.ok, Qt::LeftButton);
        QTest::mouseClick(n.ok, Qt::LeftButton);
        QCOMPARE(n.start.count(), 2);
        QCOMPARE(n.start.at(1).at(0).toString(), QStringLiteral("https://dl.example.com/kvs-3.0.deb"));
        QVERIFY(n.notice.isVisible());

        QTest::mouseClick(n.cancel, Qt::LeftButton);
        // Exit is only a signal: the notice stays open and leaves ending the program to whoever is
        // connected.
        QCOMPARE(n.exit.count(), 1);
        QCOMPARE(n.cancelled.count(), 0);
        QVERIFY(n.notice.isVisible());
    }

    void unknownTypeChangesNothingAndButtonsDoNothing() {
        Language en(QStringLiteral("en-US"));
        Notice n;
        n.notice.SetNoticeType(QStringLiteral("a"), 2002);
        // Type 5 is none of the three known types. The title and the OK caption stay as type 2002
        // left them, but the close button, hidden by 2002, is visible again.
        n.notice.SetNoticeType(QStringLiteral("b"), 5);
        QCOMPARE(n.title->text(), QStringLiteral("Latest Version"));
        QCOMPARE(n.ok->text(), QStringLiteral("Upgrade Now"));
        QVERIFY(n.close->isVisible());
        QTest::mouseClick(n.ok, Qt::LeftButton);
        QTest::mouseClick(n.cancel, Qt::LeftButton);
        QTest::mouseClick(n.close, Qt::LeftButton);
        QCOMPARE(n.emitted(), 0);
        QVERIFY(n.notice.isVisible());
        // None of the three buttons reacts for an unknown type, so an ordinary close request must
        // still be accepted. Otherwise this application-modal window would block the rest of the
        // program.
        QVERIFY(n.notice.close());
    }

    void upgradeAddressOpensOnlyWhenHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://dl.example.com/kvs-2.0.deb" << true;
        // QUrl lower-cases the scheme while parsing, so this row counts as https.
        QTest::newRow("https, upper case") << "HTTPS://dl.example.com/kvs-2.0.deb" << true;
        QTest::newRow("http") << "http://dl.example.com/kvs-2.0.deb" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The scheme is right here but the host is empty, which is enough to be refused. In the
        // next row the text parses as a relative address with no scheme at all.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("not an address") << "dl.example.com" << false;
    }
    void upgradeAddressOpensOnlyWhenHttps() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        Notice n;
        // As the login window wires it.
        connect(&n.notice, &UI_UpgradeNotice::sig_StartUpgrade, &n.notice,
                [](const QString& address) { UI_UrlOpener::OpenHttps(address); });
        n.notice.SetUpgradeUrl(url);
        n.notice.SetNoticeType(QStringLiteral("Version: V2.0"), 2001);
        QTest::mouseClick(n.ok, Qt::LeftButton);
        // The notice passes its address on unchecked: the signal fires once in every row, even for
        // an empty or script address. The refusal happens in UI_UrlOpener::OpenHttps, so a
        // receiver that opens the address another way would lose this protection.
        QCOMPARE(n.start.count(), 1);
        QCOMPARE(n.start.at(0).at(0).toString(), url);
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        // Comparing as QUrl rather than as text lets the upper-case row match, since both sides
        // are normalised.
        if (opened) QCOMPARE(m_opened.at(0), QUrl(url));
    }

    void noticeScreenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en-US");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
    }
    // Each dialog lives in its own block, so it is destroyed before the next one is built and
    // photographed. The row tag ends the image name, which keeps the English and Chinese pictures
    // apart.
    void noticeScreenshots() {
        QFETCH(QString, language);
        Language lang(language);
        const QString tag = QTest::currentDataTag();
        {
            Notice n;
            // Builds a version line containing V2.3.1, a blank line and five lines of notes,
            // giving the content area several lines to lay out.
            const QString text = QObject::tr("Version") + QStringLiteral(": V%1").arg("2.3.1") + "\n\n" +
                                 QStringLiteral(
                                     "1. Faster live view start.\n2. Fixes for playback.\n"
                                     "3. New recording list.\n4. Smaller download.\n5. More.");
            n.notice.SetUpgradeUrl(QStringLiteral("https://dl.example.com/kvs.deb"));
            n.notice.SetNoticeType(text, 2001);
            QVERIFY(LoginDialogsTest::saveShot(&n.notice, "upgrade_optional_" + tag));
            n.notice.SetNoticeType(text, 2002);
            QVERIFY(LoginDialogsTest::saveShot(&n.notice, "upgrade_forced_" + tag));
            // The lookup key itself carries %1 and %2, so both times are inserted even if no
            // translation is found. The two-argument arg() fills both places in one pass.
            const QString stop =
                QObject::tr("Server Stop Context%1%2")
                    .arg(QStringLiteral("2025-01-02 03:00"), QStringLiteral("2025-01-02 05:00"));
            n.notice.SetNoticeType(stop, 1000);
            QVERIFY(LoginDialogsTest::saveShot(&n.notice, "server_stop_" + tag));
        }
        {
            UI_VersionLow v;
            v.show();
            QVERIFY(LoginDialogsTest::saveShot(&v, "version_low_" + tag));
        }
        {
            UI_AccountMerge m;
            m.show();
            QVERIFY(LoginDialogsTest::saveShot(&m, "account_merge_" + tag));
        }
        {
            UI_DownloadApp page;
            // The page is shown here without a surrounding window to size it, so the picture gets
            // a fixed size.
            page.resize(376, 367);
            page.show();
            QVERIFY(LoginDialogsTest::saveShot(&page, "download_app_" + tag));
        }
    }

    // ---- Version-low notice ---------------------------------------------------------------------

    void versionLowTexts() {
        // The language must be set before the dialog is built, because the texts are read right
        // after construction, without a show() in between.
        Language en(QStringLiteral("en-US"));
        UI_VersionLow v;
        QCOMPARE(v.findChild<QLabel*>("Title")->text(), QStringLiteral("Upgrade Tip"));
        QCOMPARE(
            v.findChild<QLabel*>("LabelTips")->text(),
            QStringLiteral("Version too low. Please download the latest version from the official website."));
        QCOMPARE(v.findChild<QPushButton*>("pushButton_Yes")->text(), QStringLiteral("Download"));
        QCOMPARE(v.findChild<QPushButton*>("pushButton_No")->text(), QStringLiteral("OK"));
        QVERIFY(v.findChild<QLabel*>("Line"));
        QVERIFY(v.findChild<QPushButton*>("pushButton_Close"));
        QVERIFY(v.isHidden());
        QCOMPARE(v.windowModality(), Qt::ApplicationModal);
    }

    // Only the host depends on the language; the path checked in the test is the same for both
    // rows.
    void versionLowDownloadOpensThePageOfTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("host");
        QTest::newRow("English") << "en-US"
                                 << "www.pellox.com";
        QTest::newRow("Chinese") << "zh-CN"
                                 << "www.pellox.cn";
    }
    void versionLowDownloadOpensThePageOfTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, host);
        Language lang(language);
        UI_VersionLow v;
        v.show();
        QTest::mouseClick(v.findChild<QPushButton*>("pushButton_Yes"), Qt::LeftButton);
        // Exactly one address must reach the hook for one click. Scheme, host and path are
        // compared separately, so a failure names the part that differs.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).scheme(), QStringLiteral("https"));
        QCOMPARE(m_opened.at(0).host(), host);
        QCOMPARE(m_opened.at(0).path(), QStringLiteral("/material/show/664454441640005"));
        QVERIFY(v.isHidden());
    }

    void versionLowDownloadClosesEvenWithoutAValidAddress() {
        // No translation installed: the key itself is no address.
        UI_VersionLow v;
        v.show();
        QTest::mouseClick(v.findChild<QPushButton*>("pushButton_Yes"), Qt::LeftButton);
        // Nothing reaches the hook, yet the notice must still hide, so a missing address cannot
        // leave a modal window on screen.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(v.isHidden());
    }

    void versionLowOkAndCloseOnlyHide_data() {
        QTest::addColumn<QString>("button");
        // The button captioned OK is pushButton_No in this dialog, whereas in the account-merge
        // notice it is pushButton_Yes.
        QTest::newRow("OK") << "pushButton_No";
        QTest::newRow("close") << "pushButton_Close";
    }
    void versionLowOkAndCloseOnlyHide() {
        QFETCH(QString, button);
        UI_VersionLow v;
        v.show();
        QTest::mouseClick(v.findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(v.isHidden());
        // Hiding alone is not enough: neither button may open the download page.
        QVERIFY(m_opened.isEmpty());
        v.show();  // can be shown again
        QVERIFY(v.isVisible());
    }

    // ---- Account-merge notice -------------------------------------------------------------------

    void accountMergeTextsAndButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << "pushButton_Yes";
        QTest::newRow("close") << "pushButton_Close";
    }
    void accountMergeTextsAndButtons() {
        QFETCH(QString, button);
        Language en(QStringLiteral("en-US"));
        UI_AccountMerge m;
        QCOMPARE(m.findChild<QLabel*>("Title")->text(), QStringLiteral("Account Upgrade Notice"));
        const QString tips = m.findChild<QLabel*>("LabelTips")->text();
        // Two parts after splitting means exactly one line break. Only the start of the text is
        // compared in full, so the second line can be reworded without touching this test.
        QCOMPARE(tips.split('\n').size(), 2);
        QVERIFY(tips.startsWith(QStringLiteral("The Norvik account system upgrade is complete.")));
        QCOMPARE(m.findChild<QPushButton*>("pushButton_Yes")->text(), QStringLiteral("OK"));
        QVERIFY(m.findChild<QLabel*>("Line"));
        QVERIFY(m.isHidden());
        m.show();
        QTest::mouseClick(m.findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(m.isHidden());
        // Showing it again proves that the buttons only hide the dialog and that one instance can
        // be reused.
        m.show();
        QVERIFY(m.isVisible());
    }

    // ---- App-download page ----------------------------------------------------------------------

    void downloadPage() {
        Language en(QStringLiteral("en-US"));
        UI_DownloadApp page;
        QCOMPARE(page.findChild<QLabel*>("label_Title")->text(), QStringLiteral("Scan to download the App"));
        QCOMPARE(page.findChild<QLabel*>("label_Text")->text(),
                 QStringLiteral("Use your phone to scan the QR code and download the Pellox App"));
        auto* back = page.findChild<QPushButton*>("pushButton_LoginNext");
        QCOMPARE(back->text(), QStringLiteral("Login with Password"));
        auto* code = page.findChild<QLabel*>("label_Code");
        // The size is checked before show(), so it must be set by the page itself and not result
        // from a later layout. With scaled contents the image is stretched to fill these 136 by
        // 136 pixels.
        QCOMPARE(code->size(), QSize(136, 136));
        QVERIFY(code->hasScaledContents());
        // ReturnByValue selects the overload that returns a QPixmap instead of a pointer. A null
        // pixmap means no image was loaded; what the code leads to is not tested.
        QVERIFY(!code->pixmap(Qt::ReturnByValue).isNull());

        QSignalSpy back_(&page, &UI_DownloadApp::sig_ShowLoginNext);
        page.show();
        QTest::mouseClick(back, Qt::LeftButton);
        // One click gives one signal. The page only asks for the password login, and switching to
        // it is up to the receiver.
        QCOMPARE(back_.count(), 1);
    }
};

// The test class is defined in a .cpp file, so the generated .moc must be included after it;
// without that include its Q_OBJECT code would be missing when linking.
KVS_TEST_MAIN(TestLoginDialogsNotices)
#include "tst_login_dialogs_notices.moc"
