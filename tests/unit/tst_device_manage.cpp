// The device-management page: cards nine to a page, the card's fields, the reboot confirmation and the
// progress dialog's run to success, time-out or refusal.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include "Common/IotModel.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DevInfoCard.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_ProgressCircle.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootPopupWindow.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootProgressWidget.h"
#include "UiProbe.h"

namespace {

// The names are derived from the id, so "d" gives "dn-d" and "nick d", which the card tests look
// for. Status 1 is shown as online; the rows for offline use 3.
Iot_DeviceInfo Device(const QString& id, int status = 1, const QString& category = "Camera") {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.categoryKey = category;
    d.deviceName = "dn-" + id;
    d.nickName = "nick " + id;
    d.status = status;
    return d;
}

// The ids follow the same "cam-N" pattern as StoreDevices, which ties the entries of the page's
// list to the devices in the model. Ownership keeps its default, which the page accepts as owned.
QVector<DeviceTree_t> Tree(int count) {
    QVector<DeviceTree_t> list;
    for (int i = 0; i < count; ++i) {
        DeviceTree_t t;
        t.iotId = QStringLiteral("cam-%1").arg(i);
        list << t;
    }
    return list;
}

// Replaces the device list of the shared IotModel; cleanup() empties it again after the test.
void StoreDevices(int count) {
    QVector<Iot_DeviceInfo> devices;
    for (int i = 0; i < count; ++i) devices << Device(QStringLiteral("cam-%1").arg(i));
    IotModel::instance().SetDeviceList(devices);
}

// Looks a widget up by its object name and type, so a widget renamed in the form has to be renamed
// in these tests too.
template <typename T>
T* Child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Page 1 of the card's stacked widget is the empty face. Such a card is still visible and keeps
// its place in the grid.
bool ShowsEmpty(UI_DevInfoCard* card) { return Child<QStackedWidget>(card, "stackedWidget")->currentIndex() == 1; }

// Shows count devices that can be rebooted, in a window asked to become active.
void ShowRebootablePage(UI_DeviceManageStackWidget& page, int count) {
    StoreDevices(count);
    for (int i = 0; i < count; ++i) {
        Iot_Properties props;
        // The reboot button is shown only for devices whose properties carry this ability.
        props.reboot = 1;
        IotModel::instance().SetIotProperties(QStringLiteral("cam-%1").arg(i), props);
    }
    page.resize(1200, 800);
    page.SetDeviceList(Tree(count));
    page.ShowCurPage();
    page.show();
    // This merely asks for activation. The focus tests call UiProbe::Activate afterwards and go on
    // only if it succeeds.
    page.activateWindow();
}

}  // namespace

// The tests share the IotModel singleton but build their own widgets, and most drive these through
// the same signals and buttons a user would set off.
class TestDeviceManage : public QObject {
    Q_OBJECT

private slots:
    // cardFields takes the first of the multi-channel product keys, so the keys must be in place
    // before any test runs.
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    // Runs after each test and each data row, so devices and properties of one case cannot show up
    // on the cards of the next.
    void cleanup() { IotModel::instance().ClearAll(); }

    // A requested page is brought into the range from 1 to the page count. With 19 devices there
    // are three pages, so a request for 7 shows page 3, where one device is left. Without devices
    // both the count and the shown page are 0.
    void pagesOfNine_data() {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<int>("filledOnShownPage");
        QTest::newRow("nine, one page") << 9 << 1 << 1 << 1 << 9;
        QTest::newRow("ten, page two") << 10 << 2 << 2 << 2 << 1;
        QTest::newRow("eighteen, page two") << 18 << 2 << 2 << 2 << 9;
        QTest::newRow("request zero shows page one") << 10 << 2 << 0 << 1 << 9;
        QTest::newRow("request past the end shows the last") << 19 << 3 << 7 << 3 << 1;
        QTest::newRow("no devices: page zero") << 0 << 0 << 1 << 0 << 0;
    }
    void pagesOfNine() {
        QFETCH(int, devices);
        QFETCH(int, pages);
        QFETCH(int, requested);
        QFETCH(int, shownPage);
        QFETCH(int, filledOnShownPage);
        StoreDevices(devices);
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(Tree(devices));
        page.ShowCurPage();
        QCOMPARE(page.PageCount(), pages);
        page.ChangePage(requested);
        QCOMPARE(page.ShownPage(), shownPage);
        int filled = 0;
        for (int i = 0; i < 9; ++i) {
            UI_DevInfoCard* card = page.card(i);
            // All nine cards stay visible whatever the number of devices; those left over turn to
            // their empty face.
            QVERIFY(!card->isHidden());
            if (!ShowsEmpty(card)) {
                ++filled;
                // The index goes on across pages: on page 3 the first card shows device (3 - 1) *
                // 9 + 0, which is cam-18.
                QCOMPARE(card->IotId(), QStringLiteral("cam-%1").arg((shownPage - 1) * 9 + i));
            }
        }
        QCOMPARE(filled, filledOnShownPage);
    }

    void pagerTurnsThePages() {
        // Twenty devices make pages of 9, 9 and 2, so the last page starts at cam-18 and its third
        // card is the first empty one.
        StoreDevices(20);
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(Tree(20));
        page.ShowCurPage();
        UI_PageWidget* pager = page.pager();
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Right"), Qt::LeftButton);
        QCOMPARE(pager->GetPage(), 2);
        QCOMPARE(page.card(0)->IotId(), QStringLiteral("cam-9"));
        // A typed number past the end shows the last page and the field is corrected.
        auto* field = pager->findChild<QLineEdit*>("lineEdit");
        // The field can take the keyboard focus only in a shown window, and the test later checks
        // that Return gives the focus up.
        page.show();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "9");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(pager->GetPage(), 3);
        QCOMPARE(page.card(0)->IotId(), QStringLiteral("cam-18"));
        QVERIFY(ShowsEmpty(page.card(2)));
        QVERIFY(!field->hasFocus());
        QTest::mouseClick(pager->findChild<QPushButton*>("pushButton_Left"), Qt::LeftButton);
        QCOMPARE(pager->GetPage(), 2);
    }

    // One unowned channel is enough to drop the whole device: cam-1 is not owned itself, and cam-2
    // has one shared child out of two. cam-3 stays because both of its children are owned.
    void onlyOwnedDevicesGetCards() {
        QVector<DeviceTree_t> list = Tree(4);
        list[1].owned = 0;
        DeviceTree_t sharedChannel;
        sharedChannel.owned = 0;
        list[2].children << DeviceTree_t() << sharedChannel;
        list[3].children << DeviceTree_t() << DeviceTree_t();
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(list);
        QStringList ids;
        for (const DeviceTree_t& d : page.Devices()) ids << d.iotId;
        QCOMPARE(ids, QStringList({"cam-0", "cam-3"}));
    }

    // An empty list does not wipe what is shown: the cards keep their last devices through
    // ShowCurPage. Hiding all nine takes an explicit ClearDevices.
    void emptyListKeepsCardsUntilCleared() {
        StoreDevices(3);
        UI_DeviceManageStackWidget page;
        for (int i = 0; i < 9; ++i) QVERIFY(page.card(i)->isHidden());
        page.SetDeviceList(Tree(3));
        page.ShowCurPage();
        page.SetDeviceList({});
        page.ShowCurPage();
        QVERIFY(!page.card(0)->isHidden());
        QCOMPARE(page.card(0)->IotId(), QStringLiteral("cam-0"));
        page.ClearDevices();
        for (int i = 0; i < 9; ++i) QVERIFY(page.card(i)->isHidden());
    }

    // The device is neither owned nor part of the page's list, yet it is shown when asked for by
    // its id. It takes the first card, and the other eight turn to their empty face.
    void singleCardOfAnUnownedDevice() {
        Iot_DeviceInfo shared = Device("shared-1");
        shared.owned = 0;
        IotModel::instance().SetDeviceList({shared});
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(Tree(12));
        page.ShowDevInfoCard("shared-1");
        QCOMPARE(page.card(0)->IotId(), QStringLiteral("shared-1"));
        QVERIFY(!ShowsEmpty(page.card(0)));
        for (int i = 1; i < 9; ++i) QVERIFY(ShowsEmpty(page.card(i)));
    }

    void uptimeText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 90061 seconds are 86400 + 3600 + 60 + 1. The odd second is dropped, not rounded, as the
        // row with 86399 also shows: 23 hours, 59 minutes and 59 seconds.
        QTest::newRow("one of each") << qint64(90061) << "1Day1Hour1Minute";
        QTest::newRow("zero") << qint64(0) << "0Day0Hour0Minute";
        QTest::newRow("just below a day") << qint64(86399) << "0Day23Hour59Minute";
    }
    void uptimeText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(UI_DevInfoCard::UptimeText(seconds), text);
    }

    // Visibility and enabling of the reboot button are separate: the ability decides whether it is
    // shown, the online status whether it can be pressed. The third row has it hidden but enabled.
    // The shown identifier follows the category: cameras show their uid, recorders their device
    // name.
    void cardFields_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("dualLens");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rebootAbility");
        QTest::addColumn<QString>("uuidShown");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<bool>("buttonVisible");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::newRow("camera online") << "Camera" << false << 1 << 1 << "uid-9" << "Online" << true << true;
        QTest::newRow("camera offline") << "Camera" << false << 3 << 1 << "uid-9" << "Offline" << true << false;
        QTest::newRow("recorder, no reboot") << "NVR" << false << 1 << 0 << "dn-d" << "Online" << false << true;
        QTest::newRow("dual lens recorder") << "NVR" << true << 3 << 1 << "dn-d" << "Offline" << true << false;
    }
    void cardFields() {
        QFETCH(QString, category);
        QFETCH(bool, dualLens);
        QFETCH(int, status);
        QFETCH(int, rebootAbility);
        QFETCH(QString, uuidShown);
        QFETCH(QString, stateText);
        QFETCH(bool, buttonVisible);
        QFETCH(bool, buttonEnabled);
        Iot_DeviceInfo d = Device("d", status, category);
        // A multi-channel product key is what marks the recorder as dual lens. It changes the icon
        // to the camera's but leaves the device name as the shown identifier.
        if (dualLens) d.productKey = IotModel::MultiChannelProductKeys().values().first();
        IotModel::instance().SetDeviceList({d});
        Iot_Properties p;
        p.device_uid = "uid-9";
        p.ip_address = "10.0.0.<b>7</b>";
        p.device_type = "<i>T1</i>";
        p.reboot = rebootAbility;
        IotModel::instance().SetIotProperties("d", p);

        UI_DevInfoCard card;
        card.SetIot("d");
        // The label holds rich text, so the value is expected between the end of one tag and the
        // start of the next.
        QVERIFY(Child<QLabel>(&card, "UuidLabel")->text().contains(">" + uuidShown + "<"));
        // Device values never become markup.
        QVERIFY(Child<QLabel>(&card, "IpaddrLabel")->text().contains("10.0.0.&lt;b&gt;7&lt;/b&gt;"));
        QCOMPARE(Child<QLabel>(&card, "DevTypeLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(Child<QLabel>(&card, "DevNameLabel")->text(), QStringLiteral("nick d"));
        QCOMPARE(Child<QLabel>(&card, "DevStateLabel")->text(), stateText);
        auto* button = Child<QPushButton>(&card, "RebootButton");
        // The card itself is never shown, so isVisible() would be false in every row. isHidden()
        // tells whether the button was hidden explicitly.
        QCOMPARE(!button->isHidden(), buttonVisible);
        QCOMPARE(button->isEnabled(), buttonEnabled);
        const QImage icon = Child<QLabel>(&card, "DevStateIconLabel")->pixmap(Qt::ReturnByValue).toImage();
        const bool recorderIcon = category == "NVR" && !dualLens;
        const QString expected = recorderIcon ? (status == 1 ? ":/img/icon/mainWindow/devicemanage/nvrOnline.png"
                                                             : ":/img/icon/mainWindow/devicemanage/nvrOffline.png")
                                              : (status == 1 ? ":/img/icon/mainWindow/devicemanage/ipcOnline.png"
                                                             : ":/img/icon/mainWindow/devicemanage/ipcOffline.png");
        // Images in different pixel formats do not compare equal, and a pixmap may have changed
        // the format. The expected picture is therefore converted to the format of the one shown.
        QCOMPARE(icon, QImage(expected).convertToFormat(icon.format()));
    }

    void namelessDeviceShowsDash() {
        Iot_DeviceInfo d = Device("d");
        d.nickName.clear();
        IotModel::instance().SetDeviceList({d});
        UI_DevInfoCard card;
        card.SetIot("d");
        QCOMPARE(Child<QLabel>(&card, "DevNameLabel")->text(), QStringLiteral("-"));
        // A card that was never shown counts as hidden already, so it is shown first to make the
        // next check mean something.
        card.show();
        card.SetIot(QString());
        QVERIFY(card.isHidden());
        // An empty id hides the card without forgetting the device it showed last.
        QCOMPARE(card.IotId(), QStringLiteral("d"));
    }

    // The codes are 0 for close, 1 for cancel and 2 for reboot; only the last leads to a reboot
    // signal from the card.
    void popupButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("reboots");
        QTest::newRow("close") << "CloseButton" << 0 << 0;
        QTest::newRow("cancel") << "CancelButton" << 1 << 0;
        QTest::newRow("reboot") << "RebootButton" << 2 << 1;
    }
    void popupButtons() {
        QFETCH(QString, button);
        QFETCH(int, code);
        QFETCH(int, reboots);
        IotModel::instance().SetDeviceList({Device("d")});
        UI_DevInfoCard card;
        card.SetIot("d");
        QSignalSpy clicks(card.rebootPopup(), &UI_RebootPopupWindow::sig_ClickButton);
        QSignalSpy reboot(&card, &UI_DevInfoCard::sig_RebootDevice);
        Child<QPushButton>(&card, "RebootButton")->click();
        // click() returns while the confirmation is still open, so the window must not run an
        // event loop of its own. If it did, the test would hang on the line above.
        QVERIFY(card.rebootPopup()->isVisible());
        card.rebootPopup()->findChild<QPushButton*>(button)->click();
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), code);
        QVERIFY(!card.rebootPopup()->isVisible());
        QCOMPARE(reboot.size(), reboots);
    }

    // The message page's crash road on the cards: the page number field has the focus and a click on a
    // card's reboot button takes it. The page is refilled after that click; a card that then shows another
    // device drops the confirmation its click opened, so no reboot reaches a device the user did not see.
    void focusInThePagerThenAClickOnACard() {
        UI_DeviceManageStackWidget page;
        // Twenty devices give a second page, so that turning the page changes the first card from
        // cam-0 to cam-9.
        ShowRebootablePage(page, 20);
        QVERIFY(UiProbe::Activate(&page));
        UI_PageWidget* pager = page.pager();
        auto* field = pager->findChild<QLineEdit*>("lineEdit");
        QSignalSpy reboot(&page, &UI_DeviceManageStackWidget::sig_RebootDevice);
        UI_DevInfoCard* card = page.card(0);
        auto* button = Child<QPushButton>(card, "RebootButton");
        // A hidden or disabled button would swallow the click, and the checks below would then
        // fail for the wrong reason.
        QVERIFY(button->isVisible() && button->isEnabled());

        // The same page: the click opens the confirmation of the device it was made on.
        QVERIFY(UiProbe::FocusByClick(field));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!field->hasFocus());
        // The refill that follows the loss of focus is deferred. Running the events first proves
        // that the confirmation outlives a refill with the same device.
        QCoreApplication::processEvents();
        QCOMPARE(pager->GetPage(), 1);
        QCOMPARE(card->IotId(), QStringLiteral("cam-0"));
        QVERIFY(card->rebootPopup()->isVisible());
        card->rebootPopup()->findChild<QPushButton*>("RebootButton")->click();
        QCOMPARE(reboot.size(), 1);
        QCOMPARE(reboot.at(0).at(0).toString(), QStringLiteral("cam-0"));
        // The confirmed reboot has opened the progress dialog; it is put away before the page is
        // made active again.
        page.rebootProgress()->hide();

        // Page 2 typed, not entered: the page turns after the click, and the card's confirmation goes.
        QVERIFY(UiProbe::Activate(&page));
        QVERIFY(UiProbe::FocusByClick(field));
        field->selectAll();
        // No Return is sent. The page number takes effect only because the click on the card takes
        // the focus from the field.
        QTest::keyClicks(field, "2");
        QTest::mouseClick(button, Qt::LeftButton);
        // The page turns some time after the click, so the test waits for the new device instead
        // of comparing at once.
        QTRY_COMPARE(card->IotId(), QStringLiteral("cam-9"));
        QCOMPARE(pager->GetPage(), 2);
        QVERIFY(!card->rebootPopup()->isVisible());
        QVERIFY(!button->isDown());
        // The single signal is the one from the first half; the dropped confirmation added none.
        QCOMPARE(reboot.size(), 1);
    }

    // A user's click has the event loop running between press and release; the field's deferred refill
    // comes inside it and must not cancel the click on the card.
    void aSlowClickAfterThePagerStillLands() {
        UI_DeviceManageStackWidget page;
        // Three devices fit on one page, so the refill puts the same device back on the card and
        // has no reason to drop the click.
        ShowRebootablePage(page, 3);
        QVERIFY(UiProbe::Activate(&page));
        auto* field = page.pager()->findChild<QLineEdit*>("lineEdit");
        UI_DevInfoCard* card = page.card(0);
        auto* button = Child<QPushButton>(card, "RebootButton");
        QVERIFY(UiProbe::FocusByClick(field));
        QTest::mousePress(button, Qt::LeftButton);
        // Two rounds let an event that was posted during the first be handled before the button is
        // released.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(!field->hasFocus());
        QVERIFY(card->rebootPopup()->isVisible());
        card->rebootPopup()->hide();
    }

    void progressShownBeforeRebootLeavesThePage() {
        StoreDevices(1);
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(Tree(1));
        page.ShowCurPage();
        bool shownFirst = false;
        // The slot notes the dialog's state at the very moment the signal leaves the page; looking
        // after the emit could not tell which of the two came first.
        connect(&page, &UI_DeviceManageStackWidget::sig_RebootDevice, this,
                [&](QString) { shownFirst = page.rebootProgress()->isVisible(); });
        QSignalSpy reboot(&page, &UI_DeviceManageStackWidget::sig_RebootDevice);
        // Emitting the card's signal directly skips the confirmation, which has its own test.
        emit page.card(0)->sig_RebootDevice("cam-0");
        QCOMPARE(reboot.size(), 1);
        QVERIFY(shownFirst);
        QVERIFY(page.rebootProgress()->IsRunning());
        // The status has to be 0 at the start, because a 1 is what ends the run as a success.
        QCOMPARE(IotModel::instance().GetIotProperties("cam-0").RebootStatus, 0);
    }

    // StartReboot counts as the first tick, so the loop begins at 2. The percentage is half the
    // tick, rounded down: 3 gives 1 and 120 gives 60.
    void progressTimesOut() {
        StoreDevices(1);
        UI_RebootProgressWidget progress;
        QSignalSpy asks(&progress, &UI_RebootProgressWidget::sig_ReqIotPro);
        progress.StartReboot("cam-0");
        QList<int> askedAt;
        for (int tick = 2; tick <= 120; ++tick) {
            const int before = asks.size();
            progress.UpdateProgress();
            if (asks.size() > before) askedAt << tick;
            QCOMPARE(progress.Percent(), tick / 2);
        }
        // The device is asked about on ticks 45, 50 and so on up to 115, which is (115 - 45) / 5 +
        // 1 = 15 times.
        QCOMPARE(askedAt.size(), 15);
        QCOMPARE(askedAt.first(), 45);
        QCOMPARE(askedAt.last(), 115);
        QVERIFY(progress.IsRunning());
        // Tick 121 is the first one past the limit: the run stops and the percentage falls back to
        // 0. The dialog stays open with its message until the hide timer fires.
        progress.UpdateProgress();
        QVERIFY(!progress.IsRunning());
        QCOMPARE(progress.TipText(), QObject::tr("Reboot Time Out"));
        QCOMPARE(progress.Percent(), 0);
        QVERIFY(progress.isVisible());
        QVERIFY(TestSupport::FireTimer(progress.hideTimer()));
        QVERIFY(!progress.isVisible());
    }

    void progressEndsWhenTheDeviceIsBack() {
        StoreDevices(1);
        UI_RebootProgressWidget progress;
        QSignalSpy asks(&progress, &UI_RebootProgressWidget::sig_ReqIotPro);
        progress.StartReboot("cam-0");
        // The loop ends at tick 49, so only the question of tick 45 has been asked.
        for (int tick = 2; tick < 50; ++tick) progress.UpdateProgress();
        QCOMPARE(asks.size(), 1);
        IotModel::instance().UpdateIotProperties("cam-0", [](Iot_Properties& p) { p.RebootStatus = 1; });
        // Tick 50 would be the next one to ask. The count stays at 1 because the returned status
        // is noticed first and ends the run.
        progress.UpdateProgress();
        QVERIFY(!progress.IsRunning());
        QCOMPARE(progress.Percent(), 100);
        QCOMPARE(progress.TipText(), QObject::tr("Rebooting Tip"));
        QCOMPARE(asks.size(), 1);
        // The finished state stays readable for two seconds. The test fires the timer by hand
        // instead of waiting.
        QCOMPARE(progress.hideTimer()->interval(), 2000);
        QVERIFY(TestSupport::FireTimer(progress.hideTimer()));
        QVERIFY(!progress.isVisible());
    }

    void refusedRebootEndsWithTheFailure() {
        StoreDevices(2);
        UI_DeviceManageStackWidget page;
        page.SetDeviceList(Tree(2));
        page.ShowCurPage();
        emit page.card(0)->sig_RebootDevice("cam-0");
        UI_RebootProgressWidget* progress = page.rebootProgress();
        // Answers are matched by device id. A failure of cam-1 must not end the run of cam-0, and
        // an accepted request does not end it either, as the run then waits for the device to come
        // back.
        page.RebootResult("cam-1", false);  // another device's answer
        page.RebootResult("cam-0", true);
        QVERIFY(progress->IsRunning());
        page.RebootResult("cam-0", false);
        QVERIFY(!progress->IsRunning());
        QCOMPARE(progress->TipText(), QObject::tr("Reboot Failed"));
        QCOMPARE(progress->Percent(), 0);
        QVERIFY(TestSupport::FireTimer(progress->hideTimer()));
        QVERIFY(!progress->isVisible());
    }

    // close() is refused while the run is on, so the dialog cannot be dismissed halfway; it goes
    // away through its hide timer.
    void progressRefusesToClose() {
        UI_RebootProgressWidget progress;
        progress.StartReboot("cam-0");
        progress.close();
        QVERIFY(progress.isVisible());
    }

    void circleClamps_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("above") << 150 << 100;
        QTest::newRow("below") << -5 << 0;
        QTest::newRow("inside") << 42 << 42;
    }
    void circleClamps() {
        QFETCH(int, value);
        QFETCH(int, stored);
        UI_ProgressCircle circle;
        circle.SetValue(value);
        QCOMPARE(circle.Value(), stored);
        // Only "%1" is a placeholder; the last percent sign is followed by no digit and stays, so
        // 42 gives "42%".
        QCOMPARE(circle.findChild<QLabel*>("PercentLabel")->text(), QStringLiteral("%1%").arg(stored));
    }
};

KVS_TEST_MAIN(TestDeviceManage)
#include "tst_device_manage.moc"
