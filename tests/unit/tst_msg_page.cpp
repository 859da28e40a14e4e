// The message page and its parts: tiles, pager, choose-all, mark read, delete with its confirmation, the
// empty panel, the refresh button and the day calendar. The day's messages reach the store through the
// event query (an in-process device cloud), as in the program.
#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "BL/BL_EventMsg.h"
#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "EventCloud.h"
#include "TestSupport.h"
#include "UI/Common/CalendarV2.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_DeleteMsgWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgTips.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"
#include "UiProbe.h"
#include "iot_sim.h"

namespace {

// Only the stem of the device ids; Rig appends a running number, giving page-cam1, page-cam2 and
// so on.
const QString kCam = QStringLiteral("page-cam");

// Finds a widget by object name and type anywhere below w, or returns null, which the callers do
// not check. The page and its confirmation both have a pushButton_Delete, so the one in the
// confirmation is looked up from deleteConfirmation().
template <typename T>
T* Child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

}  // namespace

class TestMsgPage : public QObject {
    Q_OBJECT

    // The page wired to the event query as the main window and composition root wire them.
    struct Rig {
        // A device of its own, so that marks stored by other tests do not count.
        const QString iot = NextDevice();
        // Members are built in the order they are declared: the device is registered by
        // NextDevice() before the query object and the page exist, and the spies come after the
        // page they listen to.
        BL_EventMsg bl;
        UI_MsgStackWidget page;
        QSignalSpy queries{&page, &UI_MsgStackWidget::sig_QueryEventMsg};
        QSignalSpy reads{&page, &UI_MsgStackWidget::sig_ReadMsg};
        QSignalSpy deletes{&page, &UI_MsgStackWidget::sig_DeleteMsg};
        // Device ids in the order their day lists were taken by the page, one entry per refresh;
        // open() and the calendar test count entries here to know that a fill is done.
        QStringList fills;
        Rig() {
            QObject::connect(&page, &UI_MsgStackWidget::sig_QueryEventMsg, &bl,
                             &BL_EventMsg::slot_QueryEventMsg);
            QObject::connect(&page, &UI_MsgStackWidget::sig_ReadMsg, &bl, &BL_EventMsg::slot_ReadEventMsg);
            QObject::connect(&page, &UI_MsgStackWidget::sig_DeleteMsg, &bl,
                             &BL_EventMsg::slot_DeleteEventMsg);
            // Both queued slots have the page as receiver, and Qt delivers them in the order they
            // were connected. When the id shows up in fills, SetMsgIot has therefore run and the
            // tiles can be read.
            QObject::connect(&bl, &BL_EventMsg::sig_RefreshEventMsgPage, &page, &UI_MsgStackWidget::SetMsgIot,
                             Qt::QueuedConnection);
            // Queued after the page's own handler: the day lists the page has taken.
            QObject::connect(&bl, &BL_EventMsg::sig_RefreshEventMsgPage, &page,
                             [this](const QString& iotId) { fills << iotId; }, Qt::QueuedConnection);
            page.resize(1218, 734);
            // Without showing the page isVisible() would be false for each of its children,
            // whatever state they are in.
            page.show();
        }
        // The user double-clicks the device in the tree; the day's messages arrive.
        static QString NextDevice() {
            static int n = 0;
            Iot_DeviceInfo cam;
            cam.iotId = kCam + QString::number(++n);
            cam.productKey = "pk-camera";
            cam.nickName = "Garden";
            IotModel::instance().ClearDeviceList();
            IotModel::instance().AppendDevice(cam);
            IotModel::instance().SetDeviceList();
            return cam.iotId;
        }
        bool open() {
            const QString iotId = iot;
            // Counting from the present number lets open() be called again on the same Rig: it
            // waits for one more fill, not for the first one. False means that none came within
            // ten seconds.
            const int before = fills.count(iotId);
            page.QueryEventMsg(iotId);
            return QTest::qWaitFor([&] { return fills.count(iotId) > before; }, 10000);
        }
        // Event ids in the order the tiles are shown, for the current page only.
        QStringList tileIds() const {
            QStringList ids;
            for (UI_MsgView* t : page.tiles()) ids << t->GetEventId();
            return ids;
        }
        // A real click on the tick box, so it toggles: the second tick(1) on a tile clears it. The
        // index counts tiles of the page shown now, and must be in range.
        void tick(int index) {
            QTest::mouseClick(Child<UI_PushButton>(page.tiles().at(index), "pushButton_Check"),
                              Qt::LeftButton);
        }
        void click(const char* button) {
            QTest::mouseClick(Child<QPushButton>(&page, button), Qt::LeftButton);
        }
        UI_PushButton* chooseAll() { return Child<UI_PushButton>(&page, "pushButton_ChooseAll"); }
        QGridLayout* grid() {
            return qobject_cast<QGridLayout*>(Child<QWidget>(&page, "widget_SplitMsg")->layout());
        }
        // Index 1 shows read messages only and index 2 unread ones only. Changing the index
        // refills the page at once.
        void setFilter(int index) { Child<QComboBox>(&page, "comboBox_Type")->setCurrentIndex(index); }
    };

private slots:
    // The account is a singleton set once, before any Rig is built, and shared by all the tests.
    void initTestCase() {
        AccountInfo_t account;
        account.uid = "page-user";
        AccountInfoModel::instance().SetAccountInfo(account);
    }
    // Each test installs its own day of events, so the responder must not stay behind for the next
    // one.
    void cleanup() { iotsim::clearResponder(); }

    void startsWithoutDevice() {
        Rig r;
        QVERIFY(r.page.emptyTips()->isVisible());
        QCOMPARE(r.page.emptyTips()->UserStyle(), int(UI_MsgTips::StyleChooseDevice));
        for (const char* name : {"pushButton_DateEdit", "pushButton_Fresh", "pushButton_ChooseAll",
                                 "pushButton_Read", "pushButton_Delete"})
            QVERIFY2(Child<QPushButton>(&r.page, name)->isHidden(), name);
        QVERIFY(Child<QComboBox>(&r.page, "comboBox_Type")->isHidden());
        QCOMPARE(Child<QPushButton>(&r.page, "pushButton_DateEdit")->text(),
                 QDate::currentDate().toString("yyyy.MM.dd"));
        QCOMPARE(Child<QComboBox>(&r.page, "comboBox_Type")->count(), 3);
    }

    void pagesOfFifteen_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("tiles");
        QTest::newRow("16, page 2") << 16 << 2 << 2 << 1;
        QTest::newRow("15, page 2") << 15 << 2 << 1 << 15;
        QTest::newRow("15, page 0") << 15 << 0 << 1 << 15;
        QTest::newRow("15, page -3") << 15 << -3 << 1 << 15;
        // 31 messages make pages of 15, 15 and 1. Page 99 is brought down to the last page, 3,
        // which holds a single tile; 0 and -3 are brought up to 1 in the same way.
        QTest::newRow("31, page 99") << 31 << 99 << 3 << 1;
    }
    void pagesOfFifteen() {
        QFETCH(int, count);
        QFETCH(int, asked);
        QFETCH(int, shown);
        QFETCH(int, tiles);
        ServeDayEvents(count);
        Rig r;
        QVERIFY(r.open());
        // This is the first page, before any change: 15 tiles at most, for 31 messages as for 16.
        QCOMPARE(r.page.tiles().size(), std::min(count, 15));
        // Event ids grow with time: with 16 messages the first tile is e15 and the single tile of
        // page 2 is the oldest.
        QCOMPARE(r.tileIds().first(), QStringLiteral("e%1").arg(count - 1));  // newest first
        r.page.ChangePage(asked);
        QCOMPARE(r.page.tiles().size(), tiles);
        QCOMPARE(r.page.pager()->GetPage(), shown);
        // Every cell is filled: the short page keeps the tile size with placeholders.
        QCOMPARE(r.grid()->count(), 15);
        QCOMPARE(r.grid()->itemAtPosition(0, 0)->widget(), static_cast<QWidget*>(r.page.tiles().first()));
        // Row 2, column 4 is the last of the 3 by 5 cells. On a short page it holds a placeholder
        // label, on a full page the fifteenth tile.
        QVERIFY(qobject_cast<QLabel*>(r.grid()->itemAtPosition(2, 4)->widget()) || tiles == 15);
        QVERIFY(r.page.emptyTips()->isHidden());
    }

    void pagerArrowsMove() {
        // 40 messages give e39 to e25 on page 1, e24 to e10 on page 2 and e9 to e0 on page 3.
        ServeDayEvents(40);
        Rig r;
        QVERIFY(r.open());
        QTest::mouseClick(Child<QPushButton>(r.page.pager(), "pushButton_Right"), Qt::LeftButton);
        QCOMPARE(r.page.pager()->GetPage(), 2);
        QCOMPARE(r.tileIds().first(), QString("e24"));
        QTest::mouseClick(Child<QPushButton>(r.page.pager(), "pushButton_Right"), Qt::LeftButton);
        // The second of these two clicks is made on the last page and must leave the pager at 3.
        QTest::mouseClick(Child<QPushButton>(r.page.pager(), "pushButton_Right"), Qt::LeftButton);
        QCOMPARE(r.page.pager()->GetPage(), 3);
        QCOMPARE(r.page.tiles().size(), 10);
        QLineEdit* edit = Child<QLineEdit>(r.page.pager(), "lineEdit");
        edit->setFocus();
        edit->selectAll();
        // The text was selected first, so the typed 1 replaces the number in the field; otherwise
        // it would be joined to it.
        QTest::keyClicks(edit, "1");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(r.tileIds().first(), QString("e39"));
    }

    void unreadFilterKeepsLastPage() {
        ServeDayEvents(30);
        Rig r;
        QVERIFY(r.open());
        r.click("pushButton_ChooseAll");
        r.click("pushButton_Read");  // the newest fifteen are read now
        // One signal per message, each with the day key and an event id. The key is the device id,
        // a plus sign and the date.
        QCOMPARE(r.reads.count(), 15);
        QCOMPARE(r.reads.first().at(0).toString(), r.iot + "+" + r.page.CurrentDate().toString("yyyy.MM.dd"));
        r.page.ChangePage(2);
        QCOMPARE(r.page.pager()->GetPage(), 2);
        // Of 30 messages e29 to e15 are read, so the unread ones fill a single page. Page 2 no
        // longer exists under this filter and the pager falls back to 1, with e14 on top.
        r.setFilter(2);
        QCOMPARE(r.page.pager()->GetPage(), 1);
        QCOMPARE(r.tileIds().first(), QString("e14"));
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(t->ShowsUnread());
        r.setFilter(1);
        QCOMPARE(r.tileIds().first(), QString("e29"));
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(!t->ShowsUnread());
    }

    void readFilterWithNothingRead() {
        ServeDayEvents(5);
        Rig r;
        QVERIFY(r.open());
        r.setFilter(1);
        QVERIFY(r.page.tiles().isEmpty());
        QVERIFY(r.page.emptyTips()->isVisible());
        // A chosen device with nothing to list shows a different panel from no device at all, and
        // the toolbar stays: Read is still visible.
        QCOMPARE(r.page.emptyTips()->UserStyle(), int(UI_MsgTips::StyleEmpty));
        QVERIFY(Child<QPushButton>(&r.page, "pushButton_Read")->isVisible());
    }

    void chooseAllFollowsTicks() {
        ServeDayEvents(3);
        Rig r;
        QVERIFY(r.open());
        // The state names what the next click will do, not what is ticked now: it changes to
        // kCancelAll only once all three tiles are ticked.
        QCOMPARE(r.chooseAll()->GetState(), int(UI_MsgStackWidget::kChooseAll));
        r.tick(0);
        r.tick(1);
        QCOMPARE(r.chooseAll()->GetState(), int(UI_MsgStackWidget::kChooseAll));
        r.tick(2);
        QCOMPARE(r.chooseAll()->GetState(), int(UI_MsgStackWidget::kCancelAll));
        QCOMPARE(r.chooseAll()->text(), QString("Msg CancelAll"));
        r.tick(1);
        QCOMPARE(r.chooseAll()->GetState(), int(UI_MsgStackWidget::kChooseAll));
        // Two of the three tiles are ticked here. The click ticks the missing one and leaves the
        // others, where toggling each tile would clear them.
        r.click("pushButton_ChooseAll");
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(t->IsChecked());
        r.click("pushButton_ChooseAll");
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(!t->IsChecked());
    }

    void readWithoutTicksOnlyRefills() {
        ServeDayEvents(3);
        Rig r;
        QVERIFY(r.open());
        // A QPointer turns null when its tile is deleted, so a page that rebuilt its tiles would
        // fail the comparison below even if the new ones looked the same.
        const QPointer<UI_MsgView> before(r.page.tiles().first());
        r.click("pushButton_Read");
        QCOMPARE(r.reads.count(), 0);
        // The same messages on the same page: the tiles stay, read dots as the store has them.
        QCOMPARE(r.page.tiles().first(), before.data());
        QCOMPARE(r.page.tiles().size(), 3);
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(t->ShowsUnread());
    }

    // The road that crashed: the page number field has the keyboard focus, and a click on a tile's tick
    // box takes it away, which finishes the field's editing and refills the page. The refill comes after
    // that click and keeps the tiles and what was ticked; "Mark as read" and Delete, each clicked while
    // the field has the focus, then act on the ticked tiles.
    void focusInThePagerThenTickReadAndDelete() {
        // 20 messages leave a second page of five, so that after three are deleted page 1 can
        // still be full.
        ServeDayEvents(20);
        Rig r;
        // Keyboard focus only works in an active window; without this the field could not gain or
        // lose it.
        QVERIFY(UiProbe::Activate(&r.page));
        QVERIFY(r.open());
        QLineEdit* edit = Child<QLineEdit>(r.page.pager(), "lineEdit");
        r.tick(0);
        r.tick(1);
        const QPointer<UI_MsgView> third(r.page.tiles().at(2));
        QVERIFY(UiProbe::FocusByClick(edit));
        // This click takes the focus from the field and starts its refill, and in the same step
        // ticks the third tile.
        r.tick(2);
        QVERIFY(!edit->hasFocus());
        // The refill is deferred, so the event loop has to run before the checks; otherwise they
        // would look at the page as it was before the refill.
        QCoreApplication::processEvents();  // the field's refill
        QVERIFY(third);
        QCOMPARE(r.page.tiles().at(2), third.data());
        QCOMPARE(r.page.pager()->GetPage(), 1);
        for (int i = 0; i < r.page.tiles().size(); ++i)
            QCOMPARE(r.page.tiles().at(i)->IsChecked(), i < 3);

        QVERIFY(UiProbe::FocusByClick(edit));
        r.click("pushButton_Read");
        QCoreApplication::processEvents();
        QCOMPARE(r.reads.count(), 3);
        // The signals come in tile order, so the last of the three belongs to the third tile.
        QCOMPARE(r.reads.at(2).at(1).toString(), third->GetEventId());
        QVERIFY(!third->ShowsUnread());
        // Marking as read does not clear the ticks, and the delete that follows relies on them.
        QCOMPARE(r.page.tiles().at(2)->IsChecked(), true);

        QVERIFY(UiProbe::FocusByClick(edit));
        r.click("pushButton_Delete");
        QCoreApplication::processEvents();
        QVERIFY(r.page.deleteConfirmation()->isVisible());
        QTest::mouseClick(Child<QPushButton>(r.page.deleteConfirmation(), "pushButton_Delete"), Qt::LeftButton);
        QCOMPARE(r.deletes.count(), 3);
        // 17 messages are left: two from the second page move up and fill the first one again.
        QCOMPARE(r.page.tiles().size(), 15);
        QVERIFY(!r.tileIds().contains(r.deletes.at(2).at(1).toString()));
        for (UI_MsgView* t : r.page.tiles()) QVERIFY(!t->IsChecked());

        // A page number typed but not entered: the click that takes the focus still lands, the new page
        // follows it, and the tiles it replaced go once that click is done.
        QVERIFY(UiProbe::FocusByClick(edit));
        edit->selectAll();
        QTest::keyClicks(edit, "2");
        // Watches a tile of page 1, to prove below that it is alive right after the click and is
        // deleted later. Deleting it inside its own click would leave the button's handler running
        // on a dead object.
        const QPointer<UI_MsgView> old(r.page.tiles().first());
        r.tick(0);
        QVERIFY(old);
        // 17 messages less the 15 of page 1 leave two tiles.
        QTRY_COMPARE(r.page.tiles().size(), 2);
        QCOMPARE(r.page.pager()->GetPage(), 2);
        QTRY_VERIFY(old.isNull());
    }

    // A user's click is a press and a later release, with the event loop running between them: the
    // field's deferred refill lands inside the click and must not cancel it.
    void aSlowClickAfterThePagerStillLands() {
        ServeDayEvents(6);
        Rig r;
        QVERIFY(UiProbe::Activate(&r.page));
        QVERIFY(r.open());
        QLineEdit* edit = Child<QLineEdit>(r.page.pager(), "lineEdit");
        // A button reports a click only if the release reaches it while it is still held down. A
        // refill that replaced, hid or disabled the button between the two halves would lose the
        // click, so the event loop is run in between; QTest::mouseClick alone leaves no such gap.
        auto slowClick = [](QWidget* w) {
            QTest::mousePress(w, Qt::LeftButton);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QTest::mouseRelease(w, Qt::LeftButton);
        };
        auto* check = Child<UI_PushButton>(r.page.tiles().at(1), "pushButton_Check");
        QVERIFY(UiProbe::FocusByClick(edit));
        slowClick(check);
        QVERIFY(!edit->hasFocus());
        QVERIFY(r.page.tiles().at(1)->IsChecked());

        QVERIFY(UiProbe::FocusByClick(edit));
        slowClick(Child<QPushButton>(&r.page, "pushButton_Read"));
        // The single tick made by the first slow click is what Read acts on; had that click been
        // lost, no signal would come.
        QCOMPARE(r.reads.count(), 1);
        QCOMPARE(r.reads.at(0).at(1).toString(), r.page.tiles().at(1)->GetEventId());

        // Enter in the field still hands the keyboard focus to the page.
        QVERIFY(UiProbe::FocusByClick(edit));
        QTest::keyClick(edit, Qt::Key_Return);
        // Waits, because the focus may move only after the event loop has run again.
        QTRY_VERIFY(r.page.hasFocus());
    }

    void deleteAsksFirst() {
        ServeDayEvents(4);
        Rig r;
        QVERIFY(r.open());
        // With nothing ticked Delete does not open the confirmation at all.
        r.click("pushButton_Delete");
        QVERIFY(r.page.deleteConfirmation()->isHidden());
        // The tiles are e3, e2, e1 and e0, so this ticks e3 and e1.
        r.tick(0);
        r.tick(2);
        r.click("pushButton_Delete");
        QVERIFY(r.page.deleteConfirmation()->isVisible());
        QCOMPARE(r.deletes.count(), 0);
        // Ticks changed while the confirmation is open do not change what it deletes.
        r.tick(1);
        r.tick(0);
        QTest::mouseClick(Child<QPushButton>(r.page.deleteConfirmation(), "pushButton_Delete"),
                          Qt::LeftButton);
        QVERIFY(r.page.deleteConfirmation()->isHidden());
        QCOMPARE(r.deletes.count(), 2);
        QCOMPARE(r.deletes.at(0).at(1).toString(), QString("e3"));
        QCOMPARE(r.deletes.at(1).at(1).toString(), QString("e1"));
        QCOMPARE(r.tileIds(), (QStringList{"e2", "e0"}));
    }

    void cancelKeepsEverything() {
        ServeDayEvents(2);
        Rig r;
        QVERIFY(r.open());
        r.tick(0);
        r.click("pushButton_Delete");
        // Attached before either way out is used, so it covers both Cancel and the close button;
        // neither may emit the confirm signal.
        QSignalSpy confirm(r.page.deleteConfirmation(), &UI_DeleteMsgWidget::sig_ConfirmDeleteMsg);
        QTest::mouseClick(Child<QPushButton>(r.page.deleteConfirmation(), "pushButton_Cancel"),
                          Qt::LeftButton);
        QVERIFY(r.page.deleteConfirmation()->isHidden());
        r.click("pushButton_Delete");
        QTest::mouseClick(Child<QPushButton>(r.page.deleteConfirmation(), "pushButton_close"),
                          Qt::LeftButton);
        QCOMPARE(confirm.count(), 0);
        QCOMPARE(r.deletes.count(), 0);
        QCOMPARE(r.page.tiles().size(), 2);
    }

    // The day changes between Delete and the confirmation: the messages of the day asked about go.
    void deleteKeepsTheDayOfTheAsk() {
        ServeDayEvents(3);
        Rig r;
        QVERIFY(r.open());
        // Taken before the day changes, since DayKey() follows the day the page shows.
        const QString dayKey = r.page.DayKey();
        r.tick(0);
        r.click("pushButton_Delete");
        const QDate other = r.page.CurrentDate().addDays(-1);
        // The calendar is not opened through the page's button here, so choosing has to be enabled
        // by hand; with choosing off, setting a date would only move the calendar.
        r.page.calendar()->SetChooseEnable(true);
        r.page.calendar()->setSelectedDate(other);
        // One query from open() and one for the newly chosen day.
        QCOMPARE(r.queries.count(), 2);
        QCOMPARE(r.queries.last().at(1).toDate(), other);
        QTest::mouseClick(Child<QPushButton>(r.page.deleteConfirmation(), "pushButton_Delete"),
                          Qt::LeftButton);
        QCOMPARE(r.deletes.count(), 1);
        QCOMPARE(r.deletes.first().at(0).toString(), dayKey);
        QCOMPARE(r.deletes.first().at(1).toString(), QString("e2"));
        // Checked in the store under the old key: three messages less the one deleted, although
        // the page already shows another day.
        QCOMPARE(EventMsgModel::instance().GetEventMsgs(dayKey).size(), 2);
    }

    void tileClickMarksRead() {
        ServeDayEvents(2);
        Rig r;
        QVERIFY(r.open());
        // Unread only, so that a message marked as read no longer fits the filter and its tile
        // would be dropped by a refill.
        r.setFilter(2);
        UI_MsgView* tile = r.page.tiles().first();
        QVERIFY(tile->ShowsUnread());
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(!tile->ShowsUnread());
        QCOMPARE(r.reads.count(), 1);
        QCOMPARE(r.reads.first(), QVariantList({r.page.DayKey(), QString("e1")}));
        QCOMPARE(r.page.tiles().first(), tile);  // stays until the next fill
        // Asking for the page already shown is enough to refill it: e1 is read now and falls out,
        // e0 remains.
        r.page.ChangePage(1);
        QCOMPARE(r.tileIds(), QStringList{"e0"});
    }

    void titles_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("motion") << 1 << "Garden-alarm_detect_type_move";
        QTest::newRow("tampering") << 10010 << "Garden-alarm_detect_type_mask";
        QTest::newRow("e-bike crossing") << 13003 << "Garden-alarm_detect_type_bike_cross";
        // A type without a text of its own still gets a tile, with the nickname and the dash alone
        // as its title.
        QTest::newRow("type 8") << 8 << "Garden-";
        QTest::newRow("type 12") << 12 << "Garden-";
    }
    void titles() {
        QFETCH(int, type);
        QFETCH(QString, title);
        ServeDayEvents(1, {type});
        Rig r;
        QVERIFY(r.open());
        QCOMPARE(r.page.tiles().first()->Title(), title);
    }

    void refreshIgnoresQuickSecondClick() {
        ServeDayEvents(1);
        Rig r;
        QVERIFY(r.open());
        // Drops the query made by open(), so the counts below are clicks on the refresh button
        // only.
        r.queries.clear();
        r.click("pushButton_Fresh");
        QTest::qWait(200);
        r.click("pushButton_Fresh");
        QCOMPARE(r.queries.count(), 1);
        // Fires the page's timer directly instead of waiting for it to run out. Until it fires
        // further clicks are ignored; afterwards the next click queries again.
        QVERIFY(TestSupport::FireTimer(r.page.refreshTimer()));
        r.click("pushButton_Fresh");
        QCOMPARE(r.queries.count(), 2);
        QCOMPARE(r.queries.last(), QVariantList({r.iot, r.page.CurrentDate()}));
    }

    void resetForgetsDevice() {
        ServeDayEvents(3);
        Rig r;
        QVERIFY(r.open());
        r.page.ResetMsgPage();
        QVERIFY(r.page.CurrentIot().isEmpty());
        QVERIFY(r.page.tiles().isEmpty());
        // The placeholders go as well, unlike on a short page, where the grid keeps its 15 cells.
        QCOMPARE(r.grid()->count(), 0);
        QVERIFY(r.page.emptyTips()->isVisible());
        QCOMPARE(r.page.emptyTips()->UserStyle(), int(UI_MsgTips::StyleChooseDevice));
        QVERIFY(Child<QPushButton>(&r.page, "pushButton_Delete")->isHidden());
        QCOMPARE(r.page.pager()->GetPage(), 1);
    }

    void calendarChoosesDay() {
        ServeDayEvents(1);
        Rig r;
        QVERIFY(r.open());
        r.click("pushButton_DateEdit");
        CalendarV2* cal = r.page.calendar();
        QVERIFY(cal->isVisible());
        QCOMPARE(cal->selectedDate(), r.page.CurrentDate());
        const int queries = r.queries.count();
        // Setting the selected date again is no change, so there is neither a query nor a reason
        // to close; the calendar closes only when another day is chosen.
        cal->setSelectedDate(cal->selectedDate());  // the day already shown: no choice
        QCOMPARE(r.queries.count(), queries);
        QVERIFY(cal->isVisible());
        const QDate day(2024, 2, 29);
        cal->setSelectedDate(day);
        QVERIFY(cal->isHidden());
        QCOMPARE(r.page.CurrentDate(), day);
        QCOMPARE(r.queries.last(), QVariantList({r.iot, day}));
        // The first fill came from open(), the second belongs to the chosen day. Waiting for it
        // matters because the tiles checked next are made from that reply.
        QVERIFY(QTest::qWaitFor([&] { return r.fills.count(r.iot) == 2; }, 10000));
        QCOMPARE(r.page.DayKey(), r.iot + "+2024.02.29");
        QCOMPARE(r.page.tiles().size(), 1);
    }

    // ---- parts ----

    void tileParts() {
        UI_MsgView tile;
        QSignalSpy ticks(&tile, &UI_MsgView::sig_CheckState);
        QSignalSpy shows(&tile, &UI_MsgView::sig_showMsg);
        tile.SetData("", "title", "2024-03-05 10:00:00", false, "id-1");
        QVERIFY(!tile.HasThumbnail());
        QVERIFY(tile.ShowsUnread());
        QCOMPARE(Child<QLabel>(&tile, "label_Time")->text(), QString("2024-03-05 10:00:00"));
        // Setting the tick from code emits no sig_CheckState; only a click of the user does, which
        // is why the spy is still at 0.
        tile.SetChecked(true);
        QVERIFY(tile.IsChecked());
        QCOMPARE(ticks.count(), 0);
        QPushButton* check = Child<QPushButton>(&tile, "pushButton_Check");
        QTest::mouseClick(check, Qt::LeftButton);
        // Two clicks go from ticked to clear and back to ticked, with one signal for each. Neither
        // reaches the tile below, so sig_showMsg stays silent.
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(ticks.count(), 2);
        QVERIFY(tile.IsChecked());
        QCOMPARE(shows.count(), 0);
        // The tile does not look at which button was pressed: a right click opens the message as
        // well and clears the unread mark.
        QTest::mouseClick(&tile, Qt::RightButton);
        QCOMPARE(shows.count(), 1);
        QCOMPARE(shows.first().first().toString(), QString("id-1"));
        QVERIFY(!tile.ShowsUnread());
        // The fourth argument is the read state. The same tile object can be filled again, and
        // takes its mark from the new data.
        tile.SetData("", "t", "x", true, "id-2");
        QVERIFY(!tile.ShowsUnread());
    }

    void pagerParts() {
        UI_PageWidget pager;
        QSignalSpy change(&pager, &UI_PageWidget::sig_ChangePage);
        QSignalSpy line(&pager, &UI_PageWidget::sig_LineChangePage);
        QLineEdit* edit = Child<QLineEdit>(&pager, "lineEdit");
        QCOMPARE(edit->text(), QString("1"));
        pager.SetPage(3);
        QTest::mouseClick(Child<QPushButton>(&pager, "pushButton_Left"), Qt::LeftButton);
        // An arrow only asks for a page and does not move the pager. From 3, Left asks for 2 and
        // Right asks for 4, not 3, and the field still shows 3 until the owner calls SetPage().
        QTest::mouseClick(Child<QPushButton>(&pager, "pushButton_Right"), Qt::LeftButton);
        QCOMPARE(change.count(), 2);
        QCOMPARE(change.at(0).first().toInt(), 2);
        QCOMPARE(change.at(1).first().toInt(), 4);
        QCOMPARE(edit->text(), QString("3"));
        QCOMPARE(line.count(), 0);
        edit->clear();
        // The letters are refused and the length stops at six digits, so the 7 is lost and 123456
        // remains.
        QTest::keyClicks(edit, "ab1234567");
        QCOMPARE(edit->text(), QString("123456"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A number that was typed comes through its own signal, separate from the arrows, and one
        // Return emits it once. The pager itself does not limit it to existing pages; the page
        // does that.
        QCOMPARE(line.count(), 1);
        QCOMPARE(line.first().first().toInt(), 123456);
    }

    void tipsStyles() {
        UI_MsgTips tips;
        QCOMPARE(tips.UserStyle(), int(UI_MsgTips::StyleChooseDevice));
        QLabel* text = Child<QLabel>(&tips, "label_text");
        QCOMPARE(text->text(), QString("Vod ChooseDevice"));
        tips.SetUserStyle(UI_MsgTips::StyleEmpty);
        QCOMPARE(text->text(), QString("Msg Empty"));
        // An unknown style is ignored: the panel keeps both its former style and its text.
        tips.SetUserStyle(2);
        QCOMPARE(tips.UserStyle(), int(UI_MsgTips::StyleEmpty));
        QCOMPARE(text->text(), QString("Msg Empty"));
        QVERIFY(Child<QPushButton>(&tips, "pushButton_Refresh")->isHidden());
    }

    void calendarMonths() {
        CalendarV2 cal;
        cal.SetCloud(true);  // answers of the other source are dropped
        QSignalSpy months(&cal, &CalendarV2::sig_QueryMonthRecord);
        QSignalSpy chosen(&cal, &CalendarV2::sig_ChooseDate);
        cal.setSelectedDate(QDate(2024, 4, 10));
        // The flags are a text with one character per day and always 31 of them, here 1, 29 zeros
        // and 1, although April has 30 days. The last argument has to match SetCloud(), or the
        // answer is dropped.
        cal.setRecordFlags("", "202404", "1" + QString(29, '0') + "1", true);
        cal.showNextMonth();
        QCOMPARE(cal.RecordFlags(), QString(31, '0'));
        QCOMPARE(months.count(), 0);  // no device: marks cleared only
        // This also gives the calendar its device: the query checked below carries dev, which is
        // set nowhere else.
        cal.setRecordFlags("dev", "202405", QString(31, '1'), true);
        // Going from May to July changes the month shown, which triggers one query for 202407 with
        // the cloud flag. Choosing was never enabled here, so sig_ChooseDate stays silent.
        cal.setSelectedDate(QDate(2024, 7, 3));  // choice off: a month query, no choice
        QCOMPARE(months.count(), 1);
        QCOMPARE(months.first(), QVariantList({"dev", "202407", true}));
        QCOMPARE(chosen.count(), 0);
    }
};

KVS_TEST_MAIN(TestMsgPage)
#include "tst_msg_page.moc"
