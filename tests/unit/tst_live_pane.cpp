// Live pane: selection, stops, overlay pages, viewing limits, focus and mouse requests. The render view
// is attached and detached but never drawn (offscreen, pane not shown).
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTimer>

#include "Common/IotModel.h"
#include "PlaybackFixtures.h"
#include "Common/RenderViewMgr.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveLoading.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"

namespace {

// Drives a UI_Live pane through its public calls and hand-made events, then checks the signals it
// emits, its timer state, the overlay page and where the render view is parented. Time is made by
// calling OnTimeCount directly, so a limit of 1201 ticks is reached without waiting. Tests usually
// attach a QSignalSpy after the setup steps, so a count covers just the action under test; moving
// a spy above SelIot or SetLiveFocus changes the expected numbers. The device data sits in the
// shared IotModel and is refilled before each test, while the panes are local to the test that
// builds them.
const QString kCam = QStringLiteral("cam-ordinary");
const QString kCam4G = QStringLiteral("cam-4g");
const QString kCamOther = QStringLiteral("cam-other");


// Clears the shared model before filling it, so that settings from an earlier test do not carry
// over. kCam and kCamOther share one set of properties, while kCam4G gets a different device type;
// the viewing limit rows rely on that difference. The +05:30 zone is what the offline page test
// uses to format its time.
void FillModel() {
    IotModel& model = IotModel::instance();
    model.ClearAll();
    model.SetDeviceList({Device(kCam), Device(kCam4G), Device(kCamOther)});
    Iot_Properties ordinary;
    ordinary.device_type = QStringLiteral("QX3V2");
    ordinary.TimeZone = QStringLiteral("+05:30");
    model.SetIotProperties(kCam, ordinary);
    model.SetIotProperties(kCamOther, ordinary);
    Iot_Properties special;
    special.device_type = QStringLiteral("QX8GV1");
    model.SetIotProperties(kCam4G, special);
}

// sendEvent delivers synchronously, so the pane has handled the event when this returns. The
// position goes straight to the widget with no hit test, which lets callers pass points outside
// the pane, such as (-5, 5), and works on a pane that is not shown. The button is also given as
// the pressed set, even for a release.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Finds the view by the pane's index and compares its parent widget with the pane. The result is
// false both when the manager has no view for that index and when the view exists but sits
// elsewhere, so a detached view need not be a destroyed one.
bool ViewAttached(UI_Live& pane) {
    RenderView* view = RenderViewMgr::instance().GetLiveView(pane.GetIndex());
    return view && view->widget()->parentWidget() == &pane;
}

// Collects one argument of each recorded emission in order. An emission with an empty id stays in
// the list as an empty string, so QStringList{QString()} means one signal without a device, which
// differs from an empty list.
QStringList Ids(const QSignalSpy& spy, int column = 0) {
    QStringList out;
    for (const auto& args : spy) out << args.at(column).toString();
    return out;
}

}  // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. The column names there must match those read by QFETCH, as must their
// types.
class TestLivePane : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so a mask set on
    // a device in one test is gone in the next.
    void init() { FillModel(); }

    // The overlay keeps a margin of 2 pixels on each side: a pane of 184 x 74 leaves 180 x 70 at
    // (2, 2). The loading strip and the record badge do not exist yet; a selection creates them,
    // so callers must expect null before that.
    void constructionShowsIdlePage() {
        UI_Live pane;
        QCOMPARE(pane.objectName(), QStringLiteral("UI_Live"));
        QCOMPARE(pane.size(), QSize(184, 74));
        QVERIFY(pane.testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(pane.styleSheet(),
                 QStringLiteral("background-color:#1C1C1E; border:1px solid #2D2D2E; border-radius:0px;"));
        UI_LiveTips* tips = pane.LiveTips();
        QCOMPARE(tips->parentWidget(), &pane);
        QCOMPARE(tips->pos(), QPoint(2, 2));
        QCOMPARE(tips->size(), QSize(180, 70));
        QVERIFY(!tips->isHidden());
        QCOMPARE(tips->CurrentPage(), int(UI_LiveTips::PageIdle));
        QVERIFY(!pane.IsViewTimerActive());
        QVERIFY(!pane.FlowBar());
        QVERIFY(!pane.Loading());
        QVERIFY(pane.GetLastIotId().isEmpty());
        QVERIFY(!pane.IsFocus());
    }

    // The pane counts from zero and the label from one, so index 9 is shown as 10.
    void setIndexReachesOverlay() {
        UI_Live pane;
        pane.SetIndex(9);
        QCOMPARE(pane.GetIndex(), 9);
        QCOMPARE(pane.LiveTips()->findChild<QLabel*>("label_index")->text(), QStringLiteral("10"));
    }

    // The stream type sent out is 1 for resolution 1 and 0 for resolution 0. The third row gives
    // 5, outside those two values, and expects the request to fall back to type 0.
    void selIotStartsStream_data() {
        QTest::addColumn<bool>("emitSel");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("streamType");
        QTest::newRow("announced, high definition") << true << 0 << 0;
        QTest::newRow("restored, standard definition") << false << 1 << 1;
        QTest::newRow("unknown quality reads as high") << true << 5 << 0;
    }
    void selIotStartsStream() {
        QFETCH(bool, emitSel);
        QFETCH(int, resolution);
        QFETCH(int, streamType);
        UI_Live pane;
        pane.SetIndex(3);
        // The size is set before the selection because a hidden widget gets no resize event at
        // this point. The placement checked below is therefore computed by SelIot itself.
        pane.resize(400, 300);
        pane.SetResolution(resolution);
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        QSignalSpy sel(&pane, &UI_Live::sig_SelIotSuccess);
        pane.SelIot(kCam, emitSel);

        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0).at(0).toInt(), 3);
        QCOMPARE(start.at(0).at(1).toString(), kCam);
        QCOMPARE(start.at(0).at(2).toInt(), streamType);
        // The start request goes out in both cases; the flag decides only whether the selection is
        // also announced.
        QCOMPARE(sel.count(), emitSel ? 1 : 0);
        if (emitSel) QCOMPARE(sel.at(0).at(1).toString(), kCam);
        QCOMPARE(pane.GetLastIotId(), kCam);
        QCOMPARE(pane.GetIotId(), kCam);
        QVERIFY(pane.IsViewTimerActive());
        QVERIFY(ViewAttached(pane));
        QVERIFY(pane.LiveTips()->isHidden());
        QVERIFY(pane.Loading());
        QVERIFY(!pane.Loading()->isHidden());
        // The loading strip spans the full width and is 45 high, starting 25 above the middle: 150
        // - 25 = 125 for a height of 300.
        QCOMPARE(pane.Loading()->geometry(), QRect(0, 300 / 2 - 25, 400, 45));
        QVERIFY(pane.FlowBar());
        // The badge is created together with the stream but stays hidden until
        // ShowRecordTime(true).
        QVERIFY(pane.FlowBar()->isHidden());
        const UI_LiveFlowBar* bar = pane.FlowBar();
        // The badge is centred by its own width and ends 10 pixels above the bottom edge, so the
        // expected position is derived from its actual size.
        QCOMPARE(bar->pos(), QPoint(200 - bar->width() / 2, 300 - bar->height() - 10));
    }

    // QPointer becomes null when its object is destroyed. No event loop runs between the two
    // selections and the checks, so the old widgets must be deleted directly for this to pass; a
    // deferred deletion would leave them alive here. The child counts confirm that the new
    // selection leaves one of each.
    void selIotReplacesLoadingAndBadge() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        QPointer<UI_LiveLoading> oldLoading = pane.Loading();
        QPointer<UI_LiveFlowBar> oldBar = pane.FlowBar();
        pane.SelIot(kCamOther, true);
        QVERIFY(oldLoading.isNull());
        QVERIFY(oldBar.isNull());
        QCOMPARE(pane.findChildren<UI_LiveLoading*>().size(), 1);
        QCOMPARE(pane.findChildren<UI_LiveFlowBar*>().size(), 1);
        QCOMPARE(pane.GetLastIotId(), kCamOther);
    }

    // An empty id is rejected before anything changes: the running device, its timer and its id
    // stay, and one message goes to the error log. The spy is attached after the first selection,
    // so zero means that the rejected call requested no stream.
    void emptyIdOnlyLogs() {
        UI_Live pane;
        pane.SelIot(kCam, false);
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        ErrorCapture errors;
        pane.SelIot(QString(), true);
        QCOMPARE(start.count(), 0);
        QCOMPARE(pane.GetLastIotId(), kCam);
        QVERIFY(pane.IsViewTimerActive());
        QVERIFY(errors.lines().join("\n").contains(
            "SelIot param sIotId is empty, please check the data source."));
    }

    // SelIot reads the mask state from the model, so the mask has to be set there before the
    // selection. A masked device is remembered as the pane's last device although no stream
    // starts; the later unmask event needs that id to know what to play.
    void maskedDeviceShowsMaskWithoutStream() {
        IotModel::instance().SetOneClickMasking(kCam, 1);
        UI_Live pane;
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        pane.SelIot(kCam, true);
        QCOMPARE(start.count(), 0);
        // The button state signal carries the masked device's id, not an empty one, so the bar
        // keeps a device to act on.
        QCOMPARE(Ids(btn), QStringList{kCam});
        QCOMPARE(pane.GetLastIotId(), kCam);
        QVERIFY(pane.GetIotId().isEmpty());  // the overlay's device is left as it was
        QVERIFY(!pane.IsViewTimerActive());
        QVERIFY(!ViewAttached(pane));
        QVERIFY(!pane.LiveTips()->isHidden());
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageMask));

        // The unmask event arrives after the model holds the new value: the stream starts.
        IotModel::instance().SetOneClickMasking(kCam, 0);
        pane.SetOneClickMasking(kCam, 0, 0);
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0).at(1).toString(), kCam);
        QVERIFY(ViewAttached(pane));
    }

    // The pane already plays kCam when a masked device is chosen. The mask page must not leave the
    // earlier stream's view, timer or count behind.
    void maskedSelectionOverRunningStreamReleasesIt() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        // Without these ticks the count would be zero anyway, and the reset check below would
        // prove nothing.
        for (int i = 0; i < 5; ++i) pane.OnTimeCount();
        IotModel::instance().SetOneClickMasking(kCamOther, 1);
        pane.SelIot(kCamOther, true);
        QVERIFY(!ViewAttached(pane));
        QVERIFY(!pane.IsViewTimerActive());
        QCOMPARE(pane.TimeCount(), 0);
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageMask));
    }

    // A mask event during playback releases the view, stops the timer, zeroes the count and hides
    // the loading strip, yet keeps the device id. This is how it differs from a stop after an
    // error, which clears the id.
    void maskEventWhilePlaying() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        for (int i = 0; i < 7; ++i) pane.OnTimeCount();
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        IotModel::instance().SetOneClickMasking(kCam, 1);
        pane.SetOneClickMasking(kCam, 1, 0);
        QCOMPARE(Ids(btn), QStringList{kCam});
        QVERIFY(!ViewAttached(pane));
        QVERIFY(!pane.IsViewTimerActive());
        QCOMPARE(pane.TimeCount(), 0);
        QVERIFY(pane.Loading()->isHidden());
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageMask));
        QVERIFY(!pane.LiveTips()->isHidden());
        QCOMPARE(pane.GetLastIotId(), kCam);

        // Stopping a masked pane only forgets the device.
        pane.StopPlay();
        QVERIFY(pane.GetLastIotId().isEmpty());
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageMask));
    }

    // The unmask event starts the stream even when it is already running. It requests the device
    // once more and takes the count from 50 back to 0, which gives the viewer a full viewing
    // period again.
    void unmaskEventOnRunningStreamRestartsCount() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        for (int i = 0; i < 50; ++i) pane.OnTimeCount();
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        pane.SetOneClickMasking(kCam, 0, 0);
        QCOMPARE(start.count(), 1);
        QCOMPARE(pane.TimeCount(), 0);
        QVERIFY(ViewAttached(pane));
    }

    // The value 1 masks and 0 unmasks; with 2 the pane neither requests a stream nor reports a
    // button state, and it keeps its view.
    void maskValuesOtherThanZeroOrOneIgnored() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        pane.SetOneClickMasking(kCam, 2, 0);
        QCOMPARE(start.count() + btn.count(), 0);
        QVERIFY(ViewAttached(pane));
        QVERIFY(pane.LiveTips()->isHidden());
    }

    // The stop comes on the tick after the limit: 601 for the special device type and 1201 for
    // auto pause. When both apply, the shorter limit wins and its page is used. The last row has
    // no limit, so its page is a filler that the test does not reach.
    void viewingLimits_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("autoPause");
        QTest::addColumn<int>("stopTick");  // 0: never within 1300 ticks
        QTest::addColumn<int>("page");
        QTest::newRow("4G model") << kCam4G << false << 601 << 5;
        QTest::newRow("auto pause") << kCam << true << 1201 << 4;
        QTest::newRow("4G model with auto pause") << kCam4G << true << 601 << 5;
        QTest::newRow("ordinary, no auto pause") << kCam << false << 0 << -1;
    }
    // Runs up to one tick before the expected stop, checks that nothing happened, then makes the
    // deciding tick. For a limit of 601 that means 600 quiet ticks and a stop on the next one.
    // Without a limit it runs 1300 ticks, 99 past the tick at which auto pause would stop, and
    // returns.
    void viewingLimits() {
        QFETCH(QString, device);
        QFETCH(bool, autoPause);
        QFETCH(int, stopTick);
        QFETCH(int, page);
        UI_Live pane;
        pane.SetIndex(7);
        pane.SetVideoAutoPause(autoPause);
        pane.SelIot(device, true);
        QSignalSpy stop(&pane, &UI_Live::sig_LiveStopPlay);
        const int last = stopTick ? stopTick - 1 : 1300;
        for (int i = 0; i < last; ++i) pane.OnTimeCount();
        QCOMPARE(stop.count(), 0);
        QVERIFY(pane.LiveTips()->isHidden());
        if (!stopTick) return;

        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        pane.OnTimeCount();
        QCOMPARE(stop.count(), 1);
        QCOMPARE(stop.at(0).at(0).toInt(), 7);
        QVERIFY(!pane.LiveTips()->isHidden());
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageError));
        QCOMPARE(pane.LiveTips()->findChild<QPushButton*>("pushButton_Retry")->text(),
                 Tr("Live Continue Play"));
        // Both limits show the error page with the same button, so the title tells them apart: it
        // is empty for page 5 and set for page 4.
        const QString expectedTitle = page == 5 ? QString() : Tr("Live pause");
        QCOMPARE(pane.LiveTips()->findChild<QLabel*>("label_Title")->text(), expectedTitle);
        QCOMPARE(btn.count(), 1);
        QVERIFY(btn.at(0).at(0).toString().isEmpty());
        QVERIFY(!pane.IsViewTimerActive());
        QVERIFY(!ViewAttached(pane));
        // The stop clears the last id, while the overlay keeps its own copy of the device. The
        // retry button depends on that copy, so the two ids must not be cleared together here.
        QVERIFY(pane.GetLastIotId().isEmpty());
        QCOMPARE(pane.GetIotId(), device);

        // The page's button plays the device again from a zero count.
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        pane.LiveTips()->findChild<QPushButton*>("pushButton_Retry")->click();
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0).at(1).toString(), device);
        QCOMPARE(pane.TimeCount(), 0);
        QVERIFY(pane.IsViewTimerActive());
    }

    // Tick 1000 lies below the auto pause limit, so the stream is still running when the switch is
    // changed.
    void autoPauseSwitchAtTick1000_data() {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("switched on restarts the count") << true << 0;
        QTest::newRow("switched off keeps the count") << false << 1000;
    }
    // Switching on must not count time watched before the switch: the count goes from 1000 to 0,
    // the next 1200 ticks pass and the one after stops the stream. Switching off keeps 1000, and
    // running on to 2201 causes no stop.
    void autoPauseSwitchAtTick1000() {
        QFETCH(bool, switchOn);
        QFETCH(int, countAfter);
        UI_Live pane;
        // Starts from the opposite setting, so that the call under test is a real change.
        pane.SetVideoAutoPause(!switchOn);
        pane.SelIot(kCam, true);
        for (int i = 0; i < 1000; ++i) pane.OnTimeCount();
        pane.SetVideoAutoPause(switchOn);
        QCOMPARE(pane.TimeCount(), countAfter);
        QSignalSpy stop(&pane, &UI_Live::sig_LiveStopPlay);
        for (int i = 0; i < 1200; ++i) pane.OnTimeCount();
        QCOMPARE(stop.count(), 0);
        pane.OnTimeCount();
        QCOMPARE(stop.count(), switchOn ? 1 : 0);
    }

    // A new resolution restarts the stream only if the pane is playing and the value differs.
    // Setting 1 again after 30 ticks leaves both the stream and the count alone, while 0 sends a
    // second request with type 0 and restarts the count.
    void resolutionChange() {
        UI_Live pane;
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        pane.SetResolution(1);  // idle: only stored
        QCOMPARE(start.count(), 0);
        QCOMPARE(pane.GetResolution(), 1);
        pane.SelIot(kCam, true);
        for (int i = 0; i < 30; ++i) pane.OnTimeCount();
        pane.SetResolution(1);  // same type: nothing
        QCOMPARE(start.count(), 1);
        QCOMPARE(pane.TimeCount(), 30);
        pane.SetResolution(0);
        QCOMPARE(start.count(), 2);
        QCOMPARE(start.at(1).at(1).toString(), kCam);
        QCOMPARE(start.at(1).at(2).toInt(), 0);
        QCOMPARE(pane.TimeCount(), 0);
    }

    // The pane has its default size of 184 x 74. Both far edges count as inside, so x = 184 and y
    // = 74 are no drag although the last pixels are 183 and 73; 185, 75 and -1 are outside.
    void releaseBounds_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("drag");
        QTest::newRow("top left corner") << QPoint(0, 0) << false;
        QTest::newRow("x = width") << QPoint(184, 10) << false;
        QTest::newRow("y = height") << QPoint(10, 74) << false;
        QTest::newRow("x = -1") << QPoint(-1, 10) << true;
        QTest::newRow("below the pane") << QPoint(10, 75) << true;
        QTest::newRow("right of the pane") << QPoint(185, 10) << true;
    }
    // A left release outside the pane is reported as a drag with the release point in pane
    // coordinates and the pane's index. No press is sent first, so the release alone decides.
    void releaseBounds() {
        QFETCH(QPoint, pos);
        QFETCH(bool, drag);
        UI_Live pane;
        pane.SetIndex(4);
        QSignalSpy spy(&pane, &UI_Live::sig_DragLive);
        SendMouse(&pane, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
        QCOMPARE(spy.count(), drag ? 1 : 0);
        if (drag) {
            QCOMPARE(spy.at(0).at(0).toPoint(), pos);
            QCOMPARE(spy.at(0).at(1).toInt(), 4);
        }
    }

    // Only the left button may change the focus or enlarge the pane; the right and middle rows
    // expect silence from both signals.
    void pressChangesFocus_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("focusChanges");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }
    void pressChangesFocus() {
        QFETCH(int, button);
        QFETCH(int, focusChanges);
        UI_Live pane;
        pane.SetIndex(2);
        pane.SelIot(kCam, true);
        QSignalSpy focus(&pane, &UI_Live::sig_FocusChange);
        QSignalSpy dbl(&pane, &UI_Live::sig_LiveDoubleClicked);
        SendMouse(&pane, QEvent::MouseButtonPress, Qt::MouseButton(button), QPoint(5, 5));
        // The double click has to come second, since an enlarged pane ignores presses. As the
        // focus count is still 1 afterwards, the double click adds no focus request of its own.
        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::MouseButton(button), QPoint(5, 5));
        QCOMPARE(focus.count(), focusChanges);
        QCOMPARE(dbl.count(), focusChanges);
        if (focusChanges) {
            QCOMPARE(focus.at(0).at(0).toString(), kCam);
            QCOMPARE(focus.at(0).at(1).toBool(), false);
            QCOMPARE(focus.at(0).at(2).toInt(), 2);
        }
    }

    // Follows the pane through enlarging and restoring. While enlarged it emits neither focus nor
    // drag requests. Restoring does not bring them back at once but starts a 300 ms timer, and
    // they work again when that has fired.
    void enlargeCutsPressAndRelease() {
        UI_Live pane;
        pane.SetIndex(5);
        QSignalSpy focus(&pane, &UI_Live::sig_FocusChange);
        QSignalSpy drag(&pane, &UI_Live::sig_DragLive);
        QSignalSpy dbl(&pane, &UI_Live::sig_LiveDoubleClicked);
        auto* reconnect = pane.findChild<QTimer*>("reconnectTimer");
        QVERIFY(reconnect);

        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl.at(0).at(0).toInt(), 5);
        QCOMPARE(dbl.at(0).at(1).toBool(), true);
        QVERIFY(pane.IsEnlarged());
        SendMouse(&pane, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        // This release lies outside the pane and would be a drag in the normal state, so the zero
        // below shows that the enlarged state blocks it.
        SendMouse(&pane, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(-5, 5));
        QCOMPARE(focus.count(), 0);
        QCOMPARE(drag.count(), 0);

        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(dbl.count(), 2);
        QCOMPARE(dbl.at(1).at(1).toBool(), false);
        QVERIFY(reconnect->isActive());
        QCOMPARE(reconnect->interval(), 300);
        SendMouse(&pane, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(focus.count(), 0);  // not yet: the release of the double click must pass first

        QVERIFY(TestSupport::FireTimer(reconnect));
        QVERIFY(TestSupport::FireTimer(reconnect));  // a second reconnect does not connect twice
        SendMouse(&pane, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        SendMouse(&pane, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(-5, 5));
        // One press and one release give exactly one signal each. If the second firing had
        // connected the handlers again, both counts would be 2.
        QCOMPARE(focus.count(), 1);
        QCOMPARE(drag.count(), 1);
    }

    // The three double clicks enlarge, restore and enlarge again before the timer fires. The last
    // one must stop the timer, or the enlarged pane would start to react to presses 300 ms after
    // the restore.
    void reenlargingCancelsPendingReconnect() {
        UI_Live pane;
        QSignalSpy focus(&pane, &UI_Live::sig_FocusChange);
        auto* reconnect = pane.findChild<QTimer*>("reconnectTimer");
        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        SendMouse(&pane, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        QVERIFY(pane.IsEnlarged());
        QVERIFY(!reconnect->isActive());
        SendMouse(&pane, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(focus.count(), 0);
    }

    // Status 3 puts the error page over the stream without stopping it, and the time is shown in
    // the device's zone from the model, not in that of the machine. Status 1 starts the stream
    // again only while such a page is up; with the page gone, a repeated online event must not
    // cause another request.
    void offlineThenOnline() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        // 2024-03-01 10:00 UTC is 15:30 at +05:30.
        const qlonglong t = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
        pane.setUpdateIotStatus(3, t);
        UI_LiveTips* tips = pane.LiveTips();
        QVERIFY(!tips->isHidden());
        QCOMPARE(tips->CurrentPage(), int(UI_LiveTips::PageError));
        QCOMPARE(tips->findChild<QLabel*>("label_Title")->text(), Tr("Live Device Offline"));
        QCOMPARE(tips->findChild<QLabel*>("label_Tips")->text(),
                 Tr("Live Offline Time:%1").arg("2024-03-01 15:30"));
        QCOMPARE(tips->findChild<QPushButton*>("pushButton_Retry")->text(), Tr("Live Refresh"));
        // Offline leaves the stream as it is.
        QVERIFY(pane.IsViewTimerActive());
        QVERIFY(ViewAttached(pane));
        QCOMPARE(pane.GetLastIotId(), kCam);

        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        pane.setUpdateIotStatus(1, t);
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0).at(1).toString(), kCam);
        QVERIFY(tips->isHidden());
        // Online while the stream plays with no page: nothing.
        pane.setUpdateIotStatus(1, t);
        QCOMPARE(start.count(), 1);
    }

    // A focused pane reports an empty id while it is loading, which keeps the buttons without a
    // device until a picture is there. The first frame then sends the device id and the current
    // resolution. Focusing again sends the id at once, and losing focus sends nothing, so the
    // total is three.
    void focusWhileLoadingThenFirstFrame() {
        UI_Live pane;
        pane.SetResolution(1);
        pane.SelIot(kCam, true);
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        QSignalSpy res(&pane, &UI_Live::sig_UpdateResolution);
        pane.SetLiveFocus(true);
        QCOMPARE(pane.styleSheet(),
                 QStringLiteral("background-color:#1C1C1E; border:1px solid #FF801F; border-radius:0px;"));
        QVERIFY(pane.IsLiveFocus());
        QCOMPARE(Ids(btn), QStringList{QString()});
        pane.FirstFrameArrived(0);
        QVERIFY(pane.Loading()->isHidden());
        QCOMPARE(Ids(btn), (QStringList{QString(), kCam}));
        QCOMPARE(res.count(), 1);
        QCOMPARE(res.at(0).at(0).toString(), kCam);
        QCOMPARE(res.at(0).at(1).toInt(), 1);
        pane.SetLiveFocus(true);
        QCOMPARE(btn.last().at(0).toString(), kCam);
        pane.SetLiveFocus(false);
        QCOMPARE(pane.styleSheet(),
                 QStringLiteral("background-color:#1C1C1E; border:1px solid #2D2D2E; border-radius:0px;"));
        QCOMPARE(btn.count(), 3);
    }

    // Without focus the first frame must not touch the shared buttons or the quality display,
    // which belong to the focused pane.
    void firstFrameOnUnfocusedPaneOnlyHidesLoading() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        QSignalSpy res(&pane, &UI_Live::sig_UpdateResolution);
        pane.setLiveFirstFrame();
        QVERIFY(pane.Loading()->isHidden());
        QCOMPARE(btn.count() + res.count(), 0);
    }

    // Each of the two events runs with and without focus, because focus changes how often the
    // button state is reported, while the page and the released stream stay the same.
    void stopPages_data() {
        QTest::addColumn<int>("event");  // 0 play error, 1 no free connection
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("title");
        QTest::newRow("play error, focused") << 0 << true << Tr("Live Play Error");
        QTest::newRow("play error, unfocused") << 0 << false << Tr("Live Play Error");
        QTest::newRow("viewer limit, focused") << 1 << true << Tr("Live Over Limit");
        QTest::newRow("viewer limit, unfocused") << 1 << false << Tr("Live Over Limit");
    }
    void stopPages() {
        QFETCH(int, event);
        QFETCH(bool, focused);
        QFETCH(QString, title);
        UI_Live pane;
        pane.SelIot(kCam, true);
        // Set before the spy is attached, so the button signal caused by focusing is not part of
        // the count below.
        pane.SetLiveFocus(focused);
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        if (event == 0) {
            pane.setLivePlayError(-1, 2, QStringLiteral("timeout"));
        } else {
            pane.setRemainConnNumStatus(kCam, 0, 0);
        }
        QCOMPARE(pane.LiveTips()->findChild<QLabel*>("label_Title")->text(), title);
        QVERIFY(!pane.LiveTips()->isHidden());
        QVERIFY(!ViewAttached(pane));
        QVERIFY(!pane.IsViewTimerActive());
        QVERIFY(pane.Loading()->isHidden());
        QVERIFY(pane.GetLastIotId().isEmpty());
        // The overlay still knows the device after the stop, which is what lets its retry button
        // start it again.
        QCOMPARE(pane.GetIotId(), kCam);
        // Focused: the stop blanks the bar and the page confirms it; unfocused: only the viewer limit tells
        // it.
        const int expected = focused ? 2 : (event == 1 ? 1 : 0);
        QCOMPARE(btn.count(), expected);
        for (const QString& id : Ids(btn)) QVERIFY(id.isEmpty());
    }

    // A play error counts only while something plays, so the idle page stays. A connection report
    // with 3 left is no limit either; the same call with 0 left would show the viewer limit page
    // and stop the stream.
    void ignoredEvents() {
        UI_Live pane;
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        pane.setLivePlayError(1, 1, QStringLiteral("x"));  // nothing plays
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageIdle));
        pane.SelIot(kCam, true);
        pane.setRemainConnNumStatus(kCam, 3, 0);
        QVERIFY(pane.LiveTips()->isHidden());
        QVERIFY(pane.IsViewTimerActive());
        QCOMPARE(btn.count(), 0);
    }

    void closeAndStopFocus_data() {
        QTest::addColumn<bool>("focusStop");
        QTest::newRow("close") << false;
        QTest::newRow("stop focused") << true;
    }
    // Both calls end on the idle page and clear both ids; only stopFocusPlay also blanks the
    // buttons, and it does so even though this pane was not focused.
    void closeAndStopFocus() {
        QFETCH(bool, focusStop);
        UI_Live pane;
        pane.SelIot(kCam, true);
        // The error page leaves the device in the overlay, so the check for an empty id has
        // something to clear.
        pane.setLivePlayError(1, 1, QStringLiteral("x"));
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        if (focusStop) {
            pane.stopFocusPlay();
        } else {
            pane.ClosePlay();
        }
        QCOMPARE(pane.LiveTips()->CurrentPage(), int(UI_LiveTips::PageIdle));
        QVERIFY(!pane.LiveTips()->isHidden());
        QVERIFY(pane.GetIotId().isEmpty());
        QVERIFY(pane.GetLastIotId().isEmpty());
        QCOMPARE(btn.count(), focusStop ? 1 : 0);
        if (focusStop) QVERIFY(btn.at(0).at(0).toString().isEmpty());
        // The idle page has no device to retry.
        QSignalSpy start(&pane, &UI_Live::sig_LiveStartPlay);
        // Retry takes its device from the overlay. With that id cleared it must do nothing, not
        // request a stream for an empty id.
        pane.slot_Retry();
        QCOMPARE(start.count(), 0);
    }

    // StopPlay ends playback locally: it releases the view, zeroes the count and blanks the
    // buttons, but does not emit sig_LiveStopPlay as reaching a viewing limit does. A caller that
    // needs that signal cannot rely on this call. The second call finds nothing playing and must
    // not report again.
    void stopPlayOfPlayingPane() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        pane.SetLiveFocus(true);
        for (int i = 0; i < 9; ++i) pane.OnTimeCount();
        QSignalSpy btn(&pane, &UI_Live::sig_UpdateBtnState);
        QSignalSpy stop(&pane, &UI_Live::sig_LiveStopPlay);
        pane.StopPlay();
        QCOMPARE(stop.count(), 0);  // no stop request
        QCOMPARE(Ids(btn), QStringList{QString()});
        QCOMPARE(pane.TimeCount(), 0);
        QVERIFY(!ViewAttached(pane));
        QVERIFY(RenderViewMgr::instance().GetLiveView(0));  // the view stays with the manager
        QVERIFY(pane.LiveTips()->isHidden());               // no page chosen
        pane.StopPlay();                                    // nothing plays: nothing more
        QCOMPARE(btn.count(), 1);
    }

    // Showing the badge starts its counter at 00:00 and hiding it stops the counter. The position
    // is checked again after showing, against the width the badge has by then. In a pane of 300 x
    // 200 it is centred on x = 150 and ends at y = 190.
    void recordTimeBadge() {
        UI_Live pane;
        pane.resize(300, 200);
        pane.ShowRecordTime(true);  // no badge before the first selection
        QVERIFY(!pane.FlowBar());
        pane.SelIot(kCam, true);
        pane.ShowRecordTime(true);
        UI_LiveFlowBar* bar = pane.FlowBar();
        QVERIFY(!bar->isHidden());
        QVERIFY(bar->IsCounting());
        QCOMPARE(bar->Text(), QStringLiteral("00:00"));
        QCOMPARE(bar->pos(), QPoint(150 - bar->width() / 2, 200 - bar->height() - 10));
        pane.ShowRecordTime(false);
        QVERIFY(bar->isHidden());
        QVERIFY(!bar->IsCounting());
    }

    // The children must follow a new pane size. At 640 x 360 the overlay is 636 x 356, the loading
    // strip starts at 180 - 25 = 155, and the badge is centred on x = 320.
    void resizeKeepsPlacement() {
        UI_Live pane;
        pane.SelIot(kCam, true);
        const QSize old = pane.size();
        pane.resize(640, 360);
        // A pane that is not shown gets its resize event when shown; hand it over now.
        QResizeEvent event(pane.size(), old);
        QCoreApplication::sendEvent(&pane, &event);
        QCOMPARE(pane.LiveTips()->geometry(), QRect(2, 2, 636, 356));
        QCOMPARE(pane.Loading()->geometry(), QRect(0, 155, 640, 45));
        const UI_LiveFlowBar* bar = pane.FlowBar();
        QCOMPARE(bar->pos(), QPoint(320 - bar->width() / 2, 360 - bar->height() - 10));
    }

    // The title is 12 px in the compact style and 16 px otherwise, with the same colour in both.
    void compactStyleReachesOverlay_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("titleStyle");
        QTest::newRow("compact") << true << QStringLiteral("color:#D9FFFFFF; border:none;font-size:12px;");
        QTest::newRow("normal") << false << QStringLiteral("color:#D9FFFFFF; border:none;font-size:16px;");
    }
    // SetSmallFont and SetCompactStyle must have the same effect on the overlay title, so one pane
    // uses each.
    void compactStyleReachesOverlay() {
        QFETCH(bool, compact);
        QFETCH(QString, titleStyle);
        UI_Live a;
        UI_Live b;
        // The opposite value goes first, so the checked style comes from a switch and not from the
        // state a new pane starts in.
        a.SetSmallFont(!compact);
        a.SetSmallFont(compact);
        b.SetCompactStyle(!compact);
        b.SetCompactStyle(compact);
        QCOMPARE(a.LiveTips()->findChild<QLabel*>("label_Title")->styleSheet(), titleStyle);
        QCOMPARE(b.LiveTips()->findChild<QLabel*>("label_Title")->styleSheet(), titleStyle);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it; without that its meta-object code would be missing at link time.
KVS_TEST_MAIN(TestLivePane)
#include "tst_live_pane.moc"
