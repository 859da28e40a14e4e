// The frameless main window: its form, page switching, maximise and restore, full screen, the border
// band and the drag strip, close and logout, and the routing between its children and its own signals
// and slots. Saves a screenshot of the window in both languages.
#include <QApplication>
#include <QThreadPool>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QWindow>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "Common/RememberPlayConfig.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DevInfoCard.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgPlayback.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgVideo.h"
#include "UI/MainWindow/DisplayWidget/Message/UI_MsgView.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_Playback.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/Common/UI_PlaybackTips.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_SplitPlayback.h"
#include "UI/MainWindow/DisplayWidget/live/UI_IntercomTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveLoading.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"
#include "UI/MainWindow/PersonalCenter/UI_ForceLogout.h"
#include "UI/MainWindow/PersonalCenter/UI_Logout.h"
#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"

// Real windows are driven here by synthetic input, by signals emitted from their children and by
// direct slot calls, and the outcome is read from signal spies and from the state of the pages.
// LiveProbe, PlaybackProbe and MsgProbe first make a page busy, so that a reaction and the lack of
// one can both be seen. The tests share the singleton models and ConfigMgr, which is why init()
// refills the device list before each row. The process-end hook set in initTestCase() and the
// connection made in makeWindow() write into one list, m_order, from which the close tests read
// the sequence.
Q_DECLARE_METATYPE(LanguageStyle)
Q_DECLARE_METATYPE(std::string)

namespace {


// Status 1 stands for an online device and 3 for an offline one throughout the tests; owned 0
// marks a device shared by another account. A device made here has no parent and no channel
// number, so callers that need a recorder channel fill those in themselves.
Iot_DeviceInfo Device(const QString& id, const QString& name, int status = 1, int owned = 1) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.nickName = name;
    d.status = status;
    d.owned = owned;
    d.categoryKey = QStringLiteral("Camera");
    return d;
}

// Two cameras (one offline), a shared camera and a recorder with two channels.
QVector<Iot_DeviceInfo> World() {
    Iot_DeviceInfo nvr = Device("nvr-1", "Shop recorder");
    nvr.categoryKey = "NVR";
    Iot_DeviceInfo ch1 = Device("nvr-1-ch1", "Door");
    // The link between recorder and channel is stored twice, as parentIotId here and as
    // nvr.children below. Both have to agree: the tests expect a dropped channel such as nvr-1-ch2
    // to lead the device page to its parent nvr-1.
    ch1.parentIotId = "nvr-1";
    ch1.channelNumber = 1;
    Iot_DeviceInfo ch2 = Device("nvr-1-ch2", "Yard");
    ch2.parentIotId = "nvr-1";
    ch2.channelNumber = 2;
    // The braces copy both channels, so they must be complete by now; a field set on ch1 or ch2
    // after this line would not reach the recorder.
    nvr.children = {ch1, ch2};
    // Order and ownership matter to the expected results: the card test wants exactly cam-1,
    // nvr-1, cam-3, which is this list without the shared cam-2 and with the channels left inside
    // their recorder.
    return {Device("cam-1", "Front door"), Device("cam-2", "Garden", 1, 0), nvr,
            Device("cam-3", "Warehouse", 3)};
}

// The name has to match a button that exists on the live bar, because callers use the result
// without testing it for null.
UI_PushButton* BarButton(UI_LiveStackWidget* page, const char* name) {
    return page->liveBar()->findChild<UI_PushButton*>(name);
}

// Watches the live page from outside: a device plays in the focused pane 0 with a recording and an
// intercom running, so that what the main window asks of the page shows in the page's own signals.
struct LiveProbe {
    // This id is deliberately absent from World(). When a test hands the window that list, the
    // live page is playing a device the account no longer has, and the stop it then sends can be
    // told from other traffic.
    static QString iot() { return QStringLiteral("cam-live"); }
    UI_LiveStackWidget* page;
    // The spies are attached in the initialiser list, before arm() runs, so they also catch what
    // the set-up itself emits. arm() ends by clearing them for that reason.
    QSignalSpy records;
    QSignalSpy intercoms;
    QSignalSpy stops;
    QSignalSpy starts;
    explicit LiveProbe(UI_LiveStackWidget* p)
        : page(p),
          records(p, &UI_LiveStackWidget::sig_Record),
          intercoms(p, &UI_LiveStackWidget::sig_InterCom),
          stops(p, &UI_LiveStackWidget::sig_LiveStopPlay),
          starts(p, &UI_LiveStackWidget::sig_LiveStartPlay) {
        arm();
    }
    // (Re)starts the device, its recording and its intercom, and forgets what was seen.
    void arm() {
        // Focus comes first, then the device, then its first frame, so that pane 0 counts as the
        // playing pane by the time the bar's record button is clicked for it.
        UI_Live* pane = page->splitDisplay()->Pane(0);
        pane->SetLiveFocus(true);
        pane->SelIot(iot(), true);
        page->LiveFirstFrameArrived(0);
        // State 8 is the button's recording state. The click toggles, so when arm() runs again on
        // a page that still records, an unconditional click would end the recording and the probe
        // would start out in the wrong state.
        if (BarButton(page, "pushButton_Record")->GetState() != 8)
            QTest::mouseClick(BarButton(page, "pushButton_Record"), Qt::LeftButton);
        // The intercom is brought up by reporting status 1 for the device, as a result from
        // outside would, so no talk request has to be made and answered first.
        page->LiveInterComStatus(iot(), 1);
        records.clear();
        intercoms.clear();
        stops.clear();
        starts.clear();
    }
    // Exactly one signal is required, so a page that asks twice fails as well. The on/off argument
    // is left unread: the recording was already running when the spies were cleared, which makes a
    // lone signal for this device its stop.
    bool recordStopped() const { return records.count() == 1 && records.at(0).at(0).toString() == iot(); }
    bool intercomStopped() const { return intercoms.count() == 1 && intercoms.at(0).at(0).toString() == iot(); }
    // An empty last device id is how a pane shows that it was stopped and cleared. Interrupting
    // recording and intercom alone leaves the id in place, and several tests use that difference.
    bool paneIdle() const { return page->splitDisplay()->Pane(0)->GetLastIotId().isEmpty(); }
    // Every pane was told to stop and the split display is back at its start.
    bool reset() const { return stops.count() == 64 && paneIdle() && page->splitDisplay()->SplitCount() == 6; }
    // Other panes may start devices too, so the list is searched for this one. Argument 0 of
    // sig_LiveStartPlay is the pane and argument 1 the device id.
    bool retried() const {
        for (const auto& args : starts)
            if (args.at(1).toString() == iot()) return true;
        return false;
    }
    // Silent spies are not enough, since a pane could be cleared without a signal that is watched
    // here. The last condition demands that the device is still in its pane.
    bool untouched() const {
        return records.isEmpty() && intercoms.isEmpty() && stops.isEmpty() && starts.isEmpty() && !paneIdle();
    }
};

// Watches the playback page from outside: cam-1 is chosen on it and its bar records, so that what the
// main window asks of the page shows in the page's signals and state.
struct PlaybackProbe {
    UI_PlaybackStackWidget* page;
    QSignalSpy recorders;
    QSignalSpy mutes;
    explicit PlaybackProbe(UI_PlaybackStackWidget* p)
        : page(p),
          recorders(p, &UI_PlaybackStackWidget::sig_VodRecorder),
          mutes(p, &UI_PlaybackStackWidget::sig_VodMute) {
        // The device must be chosen before the bar is updated for it, and the bar must be updated
        // before the click, because a disabled record button would swallow the click and leave
        // nothing to interrupt. init() has given cam-1 a card, so the page takes the card as its
        // source.
        page->SelectIot(QStringLiteral("cam-1"));
        // The pane reports its player's device to the bar, which offers its buttons.
        page->Bar()->UpdateBtnStates(QStringLiteral("cam-1"));
        QTest::mouseClick(record(), Qt::LeftButton);
        // Forgets the start request made by the click above. From here on the first entry in
        // recorders is something the window caused.
        recorders.clear();
        mutes.clear();
    }
    UI_PushButton* record() const { return page->Bar()->findChild<UI_PushButton*>("pushButton_Record"); }
    // The playback bar uses the same state number for a running recording as the live bar does in
    // LiveProbe::arm().
    bool recording() const { return record()->GetState() == 8; }
    // The recording was told to stop, once.
    bool interrupted() const {
        // Three things have to hold together: one request and no more, its second argument false
        // for stop, and the button back out of state 8. The count matters on close, where the page
        // is asked to stop twice but may pass on only the first request.
        return recorders.count() == 1 && !recorders.at(0).at(1).toBool() && !recording();
    }
    // The panes were cleared: the bar offers nothing to play; the device is still chosen.
    bool cleared() const { return !record()->isEnabled() && page->CurrentIot() == "cam-1"; }
    // Differs from cleared() only in the chosen device: leaving the page keeps cam-1 selected,
    // while close and logout must forget it.
    bool reset() const { return !record()->isEnabled() && page->CurrentIot().isEmpty(); }
    // Whether the first pane's overlay shows a text containing this.
    bool showsText(const QString& text) const {
        // The search covers nested labels and accepts a substring, so a date can be found inside a
        // longer sentence without fixing the wording. It looks at pane 0, where the first chosen
        // device is shown.
        for (QLabel* label : page->Split()->Pane(0)->Overlay()->findChildren<QLabel*>())
            if (label->text().contains(text)) return true;
        return false;
    }
    // Handed out as a plain number so that a test can keep the value from before an action and
    // check that it did not change, without knowing which style that was.
    int overlayStyle() const { return page->Split()->Pane(0)->OverlayStyle(); }
    // The chosen device started again: its recording ended and its panes were cleared for the new start.
    bool restarted() const { return interrupted() && cleared(); }
    // The opposite of interrupted() and of cleared() at once: no request was sent, the recording
    // runs, the buttons are offered and the device is unchanged.
    bool untouched() const {
        return recorders.isEmpty() && recording() && record()->isEnabled() && page->CurrentIot() == "cam-1";
    }
};

// Watches the message page: cam-1's two unread messages of the shown day are on it as tiles; then m1 is
// marked read in the store behind the page's back, so only a refill from the store shows it read. Each
// probe has its own ids, since the store keeps the read marks of earlier ones.
struct MsgProbe {
    UI_MsgStackWidget* page;
    // Guarded pointers turn null when a tile is destroyed. With raw pointers a new tile allocated
    // at the address of an old one would look like the old one, and a refill could pass unnoticed.
    QList<QPointer<UI_MsgView>> tiles;
    QString first;
    explicit MsgProbe(UI_MsgStackWidget* p) : page(p) {
        // Counts across all tests of the run, not per window, because the store it protects
        // against is a singleton. The first probe uses m1-1 and m2-1, the second m1-2 and m2-2.
        static int probes = 0;
        ++probes;
        first = QString("m1-%1").arg(probes);
        // The store's key is device id, plus sign and date with dots, for example
        // cam-1+2024.05.06. The time fields below use dashes instead; mixing the two formats would
        // file the messages under a day the page does not show.
        const QString key = "cam-1+" + page->CurrentDate().toString("yyyy.MM.dd");
        // Messages that an earlier probe stored for the same device and day would otherwise appear
        // as extra tiles and break the check for exactly two.
        EventMsgModel::instance().ClearEventMsgs(key);
        for (const QString& id : {first, QString("m2-%1").arg(probes)}) {
            EventMsg_t msg;
            msg.eventId = id;
            msg.eventType = 1;
            // Both times describe one moment, with local time eight hours ahead of UTC: 08:00 and
            // 16:00. They fall on the same calendar day, so the messages belong to the shown date
            // either way.
            msg.eventTimeUTC = page->CurrentDate().toString("yyyy-MM-dd") + "T08:00:00Z";
            msg.eventLocalTime = page->CurrentDate().toString("yyyy-MM-dd") + " 16:00:00";
            EventMsgModel::instance().AddEventMsg(key, msg);
        }
        // The page reads the store when its device is set, so the messages must already be there.
        // The tiles are remembered directly afterwards, while they still show both messages as
        // unread.
        page->SetMsgIot("cam-1");
        for (UI_MsgView* t : page->tiles()) tiles << t;
        // This has to come last. Marked any earlier, the first tile would be drawn as read from
        // the start, and a refilled page could not be told from one left alone.
        EventMsgModel::instance().ReadEventMsg(key, first);
    }
    // Finds the message by id because the order of the tiles is not relied on. A message that is
    // not on the page counts as not read, so an empty page cannot pass for a refilled one.
    bool firstShownRead() const {
        for (UI_MsgView* t : page->tiles())
            if (t->GetEventId() == first) return !t->ShowsUnread();
        return false;
    }
    // The page was filled again from the store: its two tiles show the store's read marks.
    bool refilled() const { return page->tiles().size() == 2 && firstShownRead(); }
    // The same two widgets in the same order must still be there and still be out of date. The
    // stale read mark also gives away a page that refills its existing tiles without replacing
    // them.
    bool untouched() const {
        QList<UI_MsgView*> now;
        for (const QPointer<UI_MsgView>& t : tiles) now << t.data();
        return tiles.size() == 2 && page->tiles() == now && !firstShownRead() && page->CurrentIot() == "cam-1";
    }
    bool reset() const { return page->CurrentIot().isEmpty() && page->tiles().isEmpty(); }
};

// Reduces a list to its ids in their order, so one comparison checks contents, order and the
// absence of extra devices, and a failure prints readable text.
QStringList IdsOf(const QVector<DeviceTree_t>& devices) {
    QStringList ids;
    for (const DeviceTree_t& d : devices) ids << d.iotId;
    return ids;
}

// Every QEvent::Show of a widget.
struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++shows;
        return false;
    }
};

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around every data row. The
// methods above that section are helpers and must stay out of it, or they would be taken for
// tests.
class TestMainWindow : public QObject {
    Q_OBJECT

    TestLanguage m_language;
    // Exit codes passed to the replaced process end. A list and not a single value, so that ending
    // twice shows up as a second entry and never ending as an empty list.
    QList<int> m_endCodes;
    // One shared log for two sources: the window's request to finish local recordings and the
    // process end. Its sequence shows that recordings are finished before the process goes.
    QStringList m_order;

    void useLanguage(bool english) {
        // QVERIFY in a helper records the failure and returns from the helper alone; the calling
        // test carries on after it.
        QVERIFY(m_language.use(english));
    }

    void screenshot(QWidget* w, const QString& name) {
        const QImage image = w->grab().toImage();
        // A window that was never painted grabs as a single colour, so a uniform image fails
        // before it is saved. An empty path from the save call in the next line means that writing
        // the file failed.
        QVERIFY(UiProbe::NotUniform(image));
        QVERIFY(!UiProbe::SaveScreenshot(image, name).isEmpty());
    }

    // A window on screen whose process end is only recorded, with its stop-recordings request noted.
    std::unique_ptr<UI_MainDlg> makeWindow() {
        // The connection is made before the window is shown, so an early request would be logged
        // too. The caller owns the window and must check the result: null comes back when the
        // window system did not expose it in time, and the tests then stop at QVERIFY(w).
        auto w = std::make_unique<UI_MainDlg>();
        connect(w.get(), &UI_MainDlg::sig_StopLocalRecordings, this,
                [this] { m_order << "stop recordings"; });
        // A fixed position that other tests calculate with. With the initial 1600 x 900 size it
        // gives the rectangle (100, 80, 1600, 900) from which the resize and drag expectations are
        // derived.
        w->move(100, 80);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

    static QPushButton* button(UI_MainDlg& w, const char* name) {
        return w.menuBar()->findChild<QPushButton*>(name);
    }


    // As the menu bar's tabs do: the window and then the tree learn the page.
    static void goTo(UI_MainDlg& w, int page) {
        // Emitting the menu bar's signal directly also permits a number for which there is no tab,
        // such as 7, and it repeats the current page without depending on how a tab button treats
        // a second click.
        emit w.menuBar()->sig_ChangeDisplay(DisplayWidgetStyle(page));
    }

    // Mouse actions at global points (the window may move in between).
    static void press(QWindow* handle, const QPoint& global) {
        // The event goes to the QWindow, not to a widget, so Qt picks the child under the cursor
        // as it does for real input. That matters for the border band, which must win over a child
        // lying beneath it. The mapping is done afresh at each call, since an earlier step may
        // have moved the window and made old local coordinates stale.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(global));
    }
    static void moveTo(QWindow* handle, const QPoint& global) {
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
    }
    static void release(QWindow* handle, const QPoint& global) {
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(global));
    }

private slots:
    void initTestCase() {
        // The configuration has to be loaded before a window is built, because the window hands
        // settings such as auto pause to its pages in its constructor.
        ConfigMgr::instance().Init();
        qRegisterMetaType<LanguageStyle>("LanguageStyle");
        qRegisterMetaType<std::string>("std::string");
        // Replaces the end of the process by a note of its exit code, so the checks after a close
        // can still run. The hook is set once for the whole run and captures this test object,
        // which outlives the windows made by its tests.
        UI_MainDlg::EndProcess() = [this](int code) {
            m_endCodes << code;
            m_order << "end";
        };
    }
    void init() {
        useLanguage(true);
        m_endCodes.clear();
        m_order.clear();
        // The device list lives in a singleton, and a logout empties it. Filling it again before
        // each row keeps the tests independent of the order they run in.
        IotModel::instance().SetDeviceList(World());
        // The front door camera's storage card is in: it plays back from the card.
        Iot_Properties card;
        // Only cam-1 gets a card. PlaybackProbe always chooses that camera, and the calendar test
        // counts on the page taking its month data from the card and ignoring the cloud's answer.
        card.StorageStatus = 1;
        IotModel::instance().SetIotProperties("cam-1", card);
    }
    void cleanup() {
        // Takes back the screen width that the PTZ panel test substitutes. It is done here because
        // a failed check returns from the test at once and would skip a reset at its end.
        UI_MainDlg::AvailableWidth() = {};
        // Dialogs of the window are top-level windows of their own and may be left open, above all
        // when a check fails halfway. A modal one left on screen would block input to the next
        // test's window.
        for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    }

    void form() {
        UI_MainDlg w;
        QCOMPARE(w.objectName(), QString("UI_MainDlg"));
        QVERIFY(w.isHidden());
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QString("Pellox Studio"));
        QCOMPARE(w.size(), QSize(1600, 900));
        // The minimum height equals the initial height, so a fresh window can grow but not shrink
        // vertically. The width leaves 160 px of play, from 1600 down to 1440. The resize tests
        // reach both limits.
        QCOMPARE(w.minimumSize(), QSize(1440, 900));
        QCOMPARE(w.menuBar()->objectName(), QString("widget_MenuBar"));
        QCOMPARE(w.equipment()->objectName(), QString("widget_Equipment"));
        QCOMPARE(w.equipment()->width(), 208);
        QStackedWidget* stack = w.findChild<QStackedWidget*>("stackedWidget");
        QVERIFY(stack);
        QCOMPARE(stack->count(), 4);
        // The order fixes the page numbers used in all the tests: 0 live, 1 playback, 2 message, 3
        // device management. Inserting a page in between would shift the numbers the menu bar
        // sends.
        const QStringList names{"swidget_Live", "swidget_Playback", "swidget_Message",
                                "swidget_DeviceManage"};
        for (int i = 0; i < 4; ++i) QCOMPARE(stack->widget(i)->objectName(), names.at(i));
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(stack->styleSheet(), QString("border:none;"));
        QVERIFY(w.testAttribute(Qt::WA_StyledBackground));
        QVERIFY(w.styleSheet().contains("#333333"));
        // The personal centre and the force-logout dialog are windows of their own.
        QVERIFY(w.personalCenter()->isWindow());
        QVERIFY(w.forceLogoutDialog()->isWindow());
        QVERIFY(w.forceLogoutDialog()->isHidden());
    }

    void autoPauseSettingReachesThePages_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void autoPauseSettingReachesThePages() {
        QFETCH(bool, on);
        // Set before the window exists, since the pages receive the stored value during
        // construction. The signal below then flips it, so the two rows cover switching on and
        // switching off in a running window.
        ConfigMgr::instance().SetVideoAutoPause(on);
        UI_MainDlg w;
        QCOMPARE(w.liveStack()->IsVideoAutoPause(), on);
        QCOMPARE(w.playbackStack()->IsAutoPause(), on);
        // The settings switch later changes both.
        emit w.personalCenter()->sig_CheckState(!on);
        QCOMPARE(w.liveStack()->IsVideoAutoPause(), !on);
        QCOMPARE(w.playbackStack()->IsAutoPause(), !on);
        // The setting belongs to a singleton, so it is put back to off for the tests that follow.
        ConfigMgr::instance().SetVideoAutoPause(false);
    }

    // ---- page switching ----

    void tabsSwitchPages_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("page");
        QTest::newRow("playback") << "pushButton_Playback" << 1;
        QTest::newRow("message") << "pushButton_Message" << 2;
        QTest::newRow("device") << "pushButton_DeviceSetting" << 3;
    }
    void tabsSwitchPages() {
        QFETCH(QString, tab);
        QFETCH(int, page);
        UI_MainDlg w;
        QSignalSpy refresh(&w, &UI_MainDlg::sig_Refresh);
        // The real tab is clicked here, whereas goTo() emits the signal. This is the test that
        // ties a button to its page number and shows that the window, the stack and the tree all
        // learn of it.
        QTest::mouseClick(w.menuBar()->findChild<QPushButton*>(tab), Qt::LeftButton);
        QCOMPARE(w.currentPage(), page);
        QCOMPARE(w.stackedWidget()->currentIndex(), page);
        QCOMPARE(int(w.equipment()->CurrentDisplay()), page);
        // A change of page asks for the device list once, because only the page in front takes a
        // new list; the page just opened would otherwise have nothing current to show.
        QCOMPARE(refresh.count(), 1);
        QTest::mouseClick(button(w, "pushButton_Live"), Qt::LeftButton);
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(int(w.equipment()->CurrentDisplay()), 0);
    }

    void sameTabChangesNothing() {
        UI_MainDlg w;
        // The probes are armed after this switch, because changing the page is what interrupts
        // recordings. Armed earlier, they would already be disturbed before the repeated tab under
        // test.
        goTo(w, 2);
        LiveProbe live(w.liveStack());
        PlaybackProbe playback(w.playbackStack());
        MsgProbe messages(w.msgStack());
        QSignalSpy refresh(&w, &UI_MainDlg::sig_Refresh);
        QSignalSpy mute(&w, &UI_MainDlg::sig_LiveMutePure);
        goTo(w, 2);
        QCOMPARE(refresh.count(), 0);
        QCOMPARE(mute.count(), 0);
        QVERIFY(live.untouched());
        QVERIFY(playback.untouched());
        QVERIFY(messages.untouched());
    }

    void playbackToMessages() {
        UI_MainDlg w;
        // These steps give each part a device of its own to remember: cam-1 on the live page,
        // cam-2 on playback and nvr-1-ch1 on messages. Ending on page 1 makes the switch under
        // test start from playback.
        emit w.liveStack()->sig_SendLiveFocusIot("cam-1");
        goTo(w, 1);
        emit w.equipment()->sig_TreeDoubleClick("cam-2");
        goTo(w, 2);
        emit w.equipment()->sig_TreeDoubleClick("nvr-1-ch1");
        goTo(w, 1);
        LiveProbe live(w.liveStack());
        PlaybackProbe playback(w.playbackStack());
        MsgProbe messages(w.msgStack());
        // Arming the live probe puts cam-live into the focused pane. Announcing cam-1 again
        // afterwards settles which device the window regards as focused, and thus which one the
        // mute request below must name.
        emit w.liveStack()->sig_SendLiveFocusIot("cam-1");
        QSignalSpy mute(&w, &UI_MainDlg::sig_LiveMutePure);
        goTo(w, 2);
        QVERIFY(live.recordStopped());
        QVERIFY(live.intercomStopped());
        // Recording and intercom end, but the live picture goes on in the background. Leaving the
        // page mutes it and does not stop it.
        QVERIFY(!live.paneIdle());
        // The recording stopped, then the panes cleared; the message page filled again.
        QVERIFY(playback.interrupted());
        QVERIFY(playback.cleared());
        QVERIFY(messages.refilled());
        QCOMPARE(mute.count(), 1);
        QCOMPARE(mute.at(0).at(0).toString(), QString("cam-1"));
        QCOMPARE(mute.at(0).at(1).toBool(), true);
        // The tree marks the message page's own device, not the playback device it marked a moment
        // ago. The live mark is blank while another page is in front, although the window still
        // remembers the focus.
        QCOMPARE(w.equipment()->CurMsgIot(), QString("nvr-1-ch1"));
        QCOMPARE(w.equipment()->LiveFocusIot(), QString());
    }

    void deviceManagementForgetsItsDeviceAndLiveMarksAgain() {
        UI_MainDlg w;
        emit w.liveStack()->sig_SendLiveFocusIot("cam-1");
        goTo(w, 3);
        // Both lists name a channel, yet the device page opens its recorder nvr-1. The channel is
        // replaced by its parent there.
        emit w.equipment()->sig_DragList(QPoint(), {"nvr-1-ch2"}, {"nvr-1-ch2"});
        QCOMPARE(w.deviceManageIotId(), QString("nvr-1"));
        goTo(w, 2);
        goTo(w, 3);
        // Leaving and re-entering the page drops the device. The live focus behaves in the
        // opposite way: cam-1 was set before three page changes and is marked again on return.
        QCOMPARE(w.deviceManageIotId(), QString());
        // Created after the earlier switches, which may have muted the sound themselves, so that
        // it counts only what the return to the live page does.
        QSignalSpy mute(&w, &UI_MainDlg::sig_LiveMutePure);
        goTo(w, 0);
        QCOMPARE(w.equipment()->LiveFocusIot(), QString("cam-1"));
        QCOMPARE(w.equipment()->CurPlaybackIot(), QString());
        // Back on the live page the sound stays off.
        QCOMPARE(mute.count(), 0);
    }

    void unknownPageOnlyInterrupts() {
        UI_MainDlg w;
        LiveProbe live(w.liveStack());
        QSignalSpy refresh(&w, &UI_MainDlg::sig_Refresh);
        // The stack has pages 0 to 3, so 7 has no widget. The window stores the number and
        // interrupts recording and intercom, but the stack stays on page 0 and no device list is
        // requested.
        goTo(w, 7);
        QCOMPARE(w.currentPage(), 7);
        QCOMPARE(w.stackedWidget()->currentIndex(), 0);
        QCOMPARE(refresh.count(), 0);
        QVERIFY(live.recordStopped());
        QVERIFY(live.intercomStopped());
    }

    // ---- maximise, restore, full screen ----

    void maximiseButtonTogglesTheWindow() {
        auto w = makeWindow();
        QVERIFY(w);
        QSignalSpy refresh(w.get(), &UI_MainDlg::sig_Refresh);
        auto* max = w->menuBar()->findChild<UI_PushButton*>("pushButton_max");
        QTest::mouseClick(max, Qt::LeftButton);
        // The window system may apply the new state later, so this is waited for. The button
        // states are 3 while maximised and 2 while normal, and each change asks for the device
        // list once.
        QTRY_VERIFY(w->isMaximized());
        QCOMPARE(max->GetState(), 3);
        QVERIFY(w->liveStack()->IsMaximized());
        QCOMPARE(refresh.count(), 1);
        QTest::mouseClick(max, Qt::LeftButton);
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(max->GetState(), 2);
        QVERIFY(!w->liveStack()->IsMaximized());
        QCOMPARE(refresh.count(), 2);
    }

    void doubleClickInTheStrip_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("y 20") << 20 << true;
        // A double click counts up to and including y = 40, whereas a press that begins a drag
        // counts below 40 only. The two limits differ by one pixel, and
        // pressBelowTheStripDoesNotDrag() covers the other one.
        QTest::newRow("y 40") << 40 << true;
        QTest::newRow("y 41") << 41 << false;
    }
    void doubleClickInTheStrip() {
        QFETCH(int, y);
        QFETCH(bool, toggles);
        auto w = makeWindow();
        QVERIFY(w);
        auto* max = w->menuBar()->findChild<UI_PushButton*>("pushButton_max");
        QTest::mouseDClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(800, y));
        QTRY_COMPARE(w->isMaximized(), toggles);
        QCOMPARE(max->GetState(), toggles ? 3 : 2);
        if (!toggles) return;
        // The same gesture has to lead back again, with the live page and the button following the
        // window. Otherwise the button would offer to maximise a window that already is.
        QTest::mouseDClick(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(800, y));
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(max->GetState(), 2);
        QVERIFY(!w->liveStack()->IsMaximized());
    }

    void f11_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("full");
        QTest::newRow("live") << 0 << true;
        QTest::newRow("playback") << 1 << true;
        QTest::newRow("message") << 2 << false;
        QTest::newRow("device") << 3 << false;
    }
    void f11() {
        QFETCH(int, page);
        QFETCH(bool, full);
        auto w = makeWindow();
        QVERIFY(w);
        goTo(*w, page);
        QSignalSpy liveFull(w->liveStack(), &UI_LiveStackWidget::sig_FullScreen);
        QSignalSpy playbackFull(w->playbackStack(), &UI_PlaybackStackWidget::sig_FullScreen);
        QTest::keyClick(w.get(), Qt::Key_F11);
        QCOMPARE(w->isFullScreenMode(), full);
        // Only live and playback can fill the screen. The main window hides while one of them
        // does, so its visibility is the reverse of full screen mode; on the other two pages the
        // key changes nothing.
        QCOMPARE(w->isVisible(), !full);
        QCOMPARE(w->liveStack()->IsFullScreen(), page == 0);
        QCOMPARE(liveFull.count(), page == 0 ? 1 : 0);
        QCOMPARE(playbackFull.count(), page == 1 ? 1 : 0);
        if (page == 1) QCOMPARE(playbackFull.at(0).at(0).toBool(), true);
        if (!full) return;
        // Again while full screen: nothing more.
        QTest::keyClick(w.get(), Qt::Key_F11);
        QCOMPARE(liveFull.count(), page == 0 ? 1 : 0);
        QCOMPARE(playbackFull.count(), page == 1 ? 1 : 0);
        // The page leaves full screen and the window comes back.
        if (page == 0) {
            // The live page is taken out of full screen for real, while for playback its signal is
            // sent by hand. In both cases the page's own signal must bring the window back, since
            // a hidden window has no button for it.
            w->liveStack()->SetFullScreen(false);
            QVERIFY(!w->liveStack()->IsFullScreen());
        } else {
            emit w->playbackStack()->sig_FullScreen(false);
        }
        QVERIFY(w->isVisible());
        QVERIFY(!w->isFullScreenMode());
    }

    void arrowKeysAreNotTaken_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("right") << int(Qt::Key_Right);
        QTest::newRow("down") << int(Qt::Key_Down);
    }
    void arrowKeysAreNotTaken() {
        QFETCH(int, key);
        UI_MainDlg w;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The event starts out accepted, so finding it unaccepted afterwards proves that the
        // window refused it. Only a refused key press is passed on; an accepted one would end here
        // and the arrows would be lost to others.
        press.accept();
        QCoreApplication::sendEvent(&w, &press);
        QVERIFY(!press.isAccepted());
    }

    // ---- border band and drag strip ----

    void hitTest_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("area");
        // Window at (100, 50), 1600 x 900: right edge 1700, bottom edge 950 (exclusive).
        QTest::newRow("3 px from top-left") << QPoint(103, 53) << int(UI_MainDlg::HitTopLeft);
        QTest::newRow("20 px inside") << QPoint(120, 70) << int(UI_MainDlg::HitNone);
        QTest::newRow("top middle") << QPoint(900, 57) << int(UI_MainDlg::HitTop);
        QTest::newRow("8 px below top") << QPoint(900, 58) << int(UI_MainDlg::HitNone);
        QTest::newRow("left middle") << QPoint(107, 500) << int(UI_MainDlg::HitLeft);
        // Measured from the exclusive edge at 1700: 1693 is 7 px away and hits, 1692 is 8 px away
        // and does not. QRect::right() would give 1699, so the calculation has to use x plus width
        // or the band would be a pixel off on this side.
        QTest::newRow("right middle") << QPoint(1693, 500) << int(UI_MainDlg::HitRight);
        QTest::newRow("right, 8 px in") << QPoint(1692, 500) << int(UI_MainDlg::HitNone);
        QTest::newRow("bottom middle") << QPoint(900, 943) << int(UI_MainDlg::HitBottom);
        QTest::newRow("top-right") << QPoint(1698, 52) << int(UI_MainDlg::HitTopRight);
        QTest::newRow("bottom-left") << QPoint(101, 948) << int(UI_MainDlg::HitBottomLeft);
        QTest::newRow("bottom-right") << QPoint(1699, 949) << int(UI_MainDlg::HitBottomRight);
    }
    void hitTest() {
        QFETCH(QPoint, point);
        QFETCH(int, area);
        QCOMPARE(int(UI_MainDlg::HitTest(QRect(100, 50, 1600, 900), point)), area);
    }

    void edgesOfEveryArea() {
        // A corner must yield two edges, a side one, and HitNone the empty set. An edge missing
        // from a corner would let the window be resized in one direction only.
        QCOMPARE(UI_MainDlg::EdgesOf(UI_MainDlg::HitTopLeft), Qt::Edges(Qt::TopEdge | Qt::LeftEdge));
        QCOMPARE(UI_MainDlg::EdgesOf(UI_MainDlg::HitBottomRight), Qt::Edges(Qt::BottomEdge | Qt::RightEdge));
        QCOMPARE(UI_MainDlg::EdgesOf(UI_MainDlg::HitRight), Qt::Edges(Qt::RightEdge));
        QCOMPARE(UI_MainDlg::EdgesOf(UI_MainDlg::HitNone), Qt::Edges());
    }

    // Pressing in the band resizes the window, also over a child (the menu bar lies under the top band).
    void borderResizesTheWindow_data() {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // Pressed 3 px from the corner and dragged by (40, 30): the size becomes 1600 + 40 by 900
        // + 30, and the top left corner stays at (100, 80).
        QTest::newRow("bottom-right grows")
            << QPoint(1597, 897) << QPoint(40, 30) << QRect(100, 80, 1640, 930);
        // Dragging the top left by (-20, -10) moves the origin to (80, 70) and adds the same
        // amounts to the size, giving 1620 x 910. The right edge at 1700 and the bottom edge at
        // 980 must not move.
        QTest::newRow("top-left over the menu bar")
            << QPoint(3, 3) << QPoint(-20, -10) << QRect(80, 70, 1620, 910);
        // The drag asks for 1600 - 400 = 1200, which is below the minimum width, so it ends at
        // 1440.
        QTest::newRow("right stops at the minimum")
            << QPoint(1598, 450) << QPoint(-400, 0) << QRect(100, 80, 1440, 900);
        // The height is already at its minimum, so pulling the top edge down by 50 changes
        // nothing. The origin must also stay at y = 80: if it followed the cursor while the height
        // was held, the whole window would slide down.
        QTest::newRow("top stops at the minimum")
            << QPoint(800, 2) << QPoint(0, 50) << QRect(100, 80, 1600, 900);
    }
    void borderResizesTheWindow() {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        auto w = makeWindow();
        QVERIFY(w);
        QCOMPARE(w->geometry(), QRect(100, 80, 1600, 900));
        QWindow* handle = w->windowHandle();
        // The start is kept in screen coordinates. During a resize from the top left the window's
        // own origin moves, so local coordinates taken at the press would no longer point to the
        // same place.
        const QPoint start = handle->mapToGlobal(pressAt);
        press(handle, start);
        moveTo(handle, start + delta);
        release(handle, start + delta);
        QCOMPARE(w->geometry(), expected);
    }

    void dragMovesTheWindow() {
        auto w = makeWindow();
        QVERIFY(w);
        QWindow* handle = w->windowHandle();
        // Beside the logo: no child takes the press.
        const QPoint start = handle->mapToGlobal(QPoint(200, 20));
        press(handle, start);
        moveTo(handle, start + QPoint(50, 25));
        QTRY_COMPARE(w->pos(), QPoint(150, 105));
        // Both offsets are taken from the press point and do not add up: (100, 80) plus (-50, 15)
        // is (50, 95), whatever the first move did. An implementation that added each step to a
        // stale start would drift.
        moveTo(handle, start + QPoint(-50, 15));
        QTRY_COMPARE(w->pos(), QPoint(50, 95));
        release(handle, start + QPoint(-50, 15));
        // After the release moves do nothing.
        moveTo(handle, start + QPoint(100, 100));
        // Proving that nothing happens needs a real wait. A retrying comparison would succeed at
        // once and miss a move that arrives later.
        QTest::qWait(50);
        QCOMPARE(w->pos(), QPoint(50, 95));
    }

    void pressBelowTheStripDoesNotDrag() {
        auto w = makeWindow();
        QVERIFY(w);
        QWindow* handle = w->windowHandle();
        // y = 40 lies below the strip (presses count below 40 only).
        const QPoint start = handle->mapToGlobal(QPoint(200, 40));
        press(handle, start);
        moveTo(handle, start + QPoint(50, 40));
        release(handle, start + QPoint(50, 40));
        QTest::qWait(50);
        QCOMPARE(w->pos(), QPoint(100, 80));
    }

    void dragRestoresAMaximisedWindowFirst() {
        auto w = makeWindow();
        QVERIFY(w);
        auto* max = w->menuBar()->findChild<UI_PushButton*>("pushButton_max");
        QTest::mouseClick(max, Qt::LeftButton);
        QTRY_VERIFY(w->isMaximized());
        QCOMPARE(max->GetState(), 3);
        // Taken while the window is maximised, to compare with after the restore. The restoring
        // move must not shift the window in the same step.
        const QPoint before = w->pos();
        QWindow* handle = w->windowHandle();
        const QPoint start = handle->mapToGlobal(QPoint(200, 20));
        press(handle, start);
        // The same cursor position does nothing.
        moveTo(handle, start);
        QVERIFY(w->isMaximized());
        // The first move to a different position restores the window and sets the button back to
        // 2. Without the check on an unchanged position, a plain click on the strip that produces
        // a move event would already restore it.
        moveTo(handle, start + QPoint(20, 10));
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(max->GetState(), 2);
        // Not moved by the event that restored it.
        QCOMPARE(w->pos(), before);
        release(handle, start + QPoint(20, 10));
    }

    // ---- close, Alt+F4, logout ----

    void closeOnThePlaybackPage() {
        auto w = makeWindow();
        QVERIFY(w);
        goTo(*w, 1);
        // The list reaches the tree and the page in front. The next check confirms that the row
        // exists, so that its absence after the close says something.
        w->SetDeviceList(ToDeviceTree(World()));
        QVERIFY(UiProbe::TreeRow(w.get(), "cam-1"));
        // Owned by the menu bar, with an interval of 100 seconds so that it cannot fire during the
        // test. It stands for a timer somewhere below the window, which closing must stop before
        // the process ends.
        auto* timer = new QTimer(w->menuBar());
        timer->start(100000);
        LiveProbe live(w->liveStack());
        PlaybackProbe playback(w->playbackStack());
        MsgProbe messages(w->msgStack());
        // The device page gets its list directly, because the window passes one only to the page
        // in front, and here that is playback. Without devices the check that they are cleared
        // would prove nothing.
        w->deviceManageStack()->SetDeviceList(ToDeviceTree(World()));
        QVERIFY(!w->deviceManageStack()->Devices().isEmpty());
        QSignalSpy refresh(w.get(), &UI_MainDlg::sig_Refresh);
        QTest::mouseClick(button(*w, "pushButton_close"), Qt::LeftButton);
        QCOMPARE(m_endCodes, QList<int>{0});
        QCOMPARE(m_order, QStringList({"stop recordings", "end"}));
        QVERIFY(!timer->isActive());
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(w->stackedWidget()->currentIndex(), 0);
        // The close sequence returns from page 1 to page 0, and that change of page accounts for
        // the single request.
        QCOMPARE(refresh.count(), 1);
        // The recording stopped (once: the second request finds none), the page was cleared and reset.
        QVERIFY(playback.interrupted());
        QVERIFY(playback.reset());
        QVERIFY(live.recordStopped());
        QVERIFY(live.intercomStopped());
        QVERIFY(live.reset());
        QVERIFY(messages.reset());
        QVERIFY(w->deviceManageStack()->Devices().isEmpty());
        QCOMPARE(w->deviceManageStack()->PageCount(), 0);
        QVERIFY(!UiProbe::TreeRow(w.get(), "cam-1"));
        // With the account data gone the button falls back to its neutral text, so the next user
        // does not see the previous name.
        QCOMPARE(button(*w, "pushButton_UserInfo")->text(), QString("user"));
        QVERIFY(!w->isVisible());
    }

    void altF4EndsAtOnce() {
        auto w = makeWindow();
        QVERIFY(w);
        goTo(*w, 2);
        LiveProbe live(w->liveStack());
        MsgProbe messages(w->msgStack());
        // This way out skips the resets that the close button performs, yet it still asks for the
        // recordings to be finished before the process ends.
        QTest::keyClick(w.get(), Qt::Key_F4, Qt::AltModifier);
        QCOMPARE(m_endCodes, QList<int>{0});
        QCOMPARE(m_order, QStringList({"stop recordings", "end"}));
        // None of the close sequence.
        QCOMPARE(w->currentPage(), 2);
        QVERIFY(live.untouched());
        QVERIFY(messages.untouched());
    }

    void windowSystemCloseEndsAtOnce() {
        auto w = makeWindow();
        QVERIFY(w);
        // Device management is chosen because its cards are filled only while it is in front. They
        // make it visible whether the close has run the clearing steps.
        goTo(*w, 3);
        w->SetDeviceList(ToDeviceTree(World()));
        const QStringList cards = IdsOf(w->deviceManageStack()->Devices());
        QVERIFY(!cards.isEmpty());
        w->close();
        QCOMPARE(m_endCodes, QList<int>{0});
        QCOMPARE(m_order, QStringList({"stop recordings", "end"}));
        QCOMPARE(w->currentPage(), 3);
        QCOMPARE(IdsOf(w->deviceManageStack()->Devices()), cards);
    }

    void logoutOnTheLivePage() {
        auto w = makeWindow();
        QVERIFY(w);
        w->SetDeviceList(ToDeviceTree(World()));
        LiveProbe live(w->liveStack());
        PlaybackProbe playback(w->playbackStack());
        MsgProbe messages(w->msgStack());
        w->deviceManageStack()->SetDeviceList(ToDeviceTree(World()));
        QStringList order;
        // A second listener beside the one in makeWindow(), this time noting whether the window is
        // still visible. A direct logout hides the window first and then finishes the recordings,
        // hence the 0 expected below.
        connect(w.get(), &UI_MainDlg::sig_StopLocalRecordings, this,
                [&order, &w] { order << QString("stop recordings, visible %1").arg(w->isVisible()); });
        QSignalSpy stops(w.get(), &UI_MainDlg::sig_LiveStopPlay);
        QSignalSpy vodStops(w.get(), &UI_MainDlg::sig_StopVod);
        QSignalSpy refresh(w.get(), &UI_MainDlg::sig_Refresh);
        // The probes are questioned inside the slot, at the moment the logout is announced.
        // Checked after the call, steps done too late would look the same as steps done in time.
        connect(w.get(), &UI_MainDlg::sig_Logout, this,
                [&order, &live] {
                    order << QString("logout, live record stopped %1, intercom stopped %2, reset %3")
                                 .arg(live.recordStopped())
                                 .arg(live.intercomStopped())
                                 .arg(live.reset());
                });
        emit w->personalCenter()->sig_Logout();
        QCOMPARE(order.size(), 2);
        QCOMPARE(order.at(0), QString("stop recordings, visible 0"));
        // Recordings and intercom stop before the live page is reset.
        QCOMPARE(order.at(1), QString("logout, live record stopped 1, intercom stopped 1, reset 1"));
        QCOMPARE(stops.count(), 64);
        // The stops must run through panes 0 to 63 in order, each once. This also rules out a pane
        // stopped twice while another is left out.
        for (int pane = 0; pane < 64; ++pane) QCOMPARE(stops.at(pane).at(0).toInt(), pane);
        // The playing playback pane's stop and one per player: players 0 and 1.
        QList<int> vodStopped;
        for (const QVariantList& stop : vodStops) vodStopped << stop.at(0).toInt();
        // Three stops are expected, 0 from the playing pane and then 0 and 1 from the sweep over
        // both players. They are sorted because their order is not part of the rule.
        std::sort(vodStopped.begin(), vodStopped.end());
        QCOMPARE(vodStopped, QList<int>({0, 0, 1}));
        // The window was already on the live page, so no page change takes place and no list is
        // requested. The next test starts from the message page and gets one request for that
        // reason.
        QCOMPARE(refresh.count(), 0);
        QVERIFY(IotModel::instance().GetDeviceList().isEmpty());
        QVERIFY(!UiProbe::TreeRow(w.get(), "cam-1"));
        QCOMPARE(int(w->equipment()->CurrentDisplay()), 0);
        QVERIFY(playback.interrupted());
        QVERIFY(playback.reset());
        QVERIFY(messages.reset());
        QVERIFY(w->deviceManageStack()->Devices().isEmpty());
        // Logging out leads back to sign-in within the same process, unlike closing, so the end
        // hook must not have been called.
        QVERIFY(m_endCodes.isEmpty());
    }

    void logoutFromAnotherPageAsksForOneMoreList() {
        auto w = makeWindow();
        QVERIFY(w);
        QTest::mouseClick(button(*w, "pushButton_Message"), Qt::LeftButton);
        QCOMPARE(int(w->equipment()->CurrentDisplay()), 2);
        QSignalSpy refresh(w.get(), &UI_MainDlg::sig_Refresh);
        QSignalSpy logout(w.get(), &UI_MainDlg::sig_Logout);
        w->slot_Logout();
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(logout.count(), 1);
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(int(w->equipment()->CurrentDisplay()), 0);
        QVERIFY(!w->isVisible());
    }

    void forcedLogoutShowsOnce() {
        UI_MainDlg w;
        ShowCounter counter;
        w.forceLogoutDialog()->installEventFilter(&counter);
        w.ArmForceLogout();
        w.slot_ForceLogout();
        // The first call uses up the arming, so this second one is ignored. The sign-in of another
        // client can be reported more than once, and the dialog should not be raised anew each
        // time.
        w.slot_ForceLogout();
        QCOMPARE(counter.shows, 1);
        QVERIFY(w.forceLogoutDialog()->isVisible());
        QCOMPARE(w.forceLogoutDialog()->windowModality(), Qt::ApplicationModal);
        QSignalSpy logout(&w, &UI_MainDlg::sig_Logout);
        QTest::mouseClick(w.forceLogoutDialog()->findChild<QPushButton*>("ConfirmButton"), Qt::LeftButton);
        QVERIFY(!w.forceLogoutDialog()->isVisible());
        // The cloud is told off the GUI thread; the logout follows its answer.
        QTRY_COMPARE_WITH_TIMEOUT(logout.count(), 1, 20000);
        // Disarmed until the next sign-in arms it.
        w.slot_ForceLogout();
        QCOMPARE(counter.shows, 1);
        // Only a new arming makes the slot show the dialog again; finishing the logout does not do
        // it. The counter goes from 1 to 2 here, having stayed at 1 for the unarmed call above.
        w.ArmForceLogout();
        w.slot_ForceLogout();
        QCOMPARE(counter.shows, 2);
        w.forceLogoutDialog()->hide();
    }

    void confirmedLogoutFinishesRecordingsFirst_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("logout") << false;
        QTest::newRow("forced logout") << true;
    }
    void confirmedLogoutFinishesRecordingsFirst() {
        QFETCH(bool, forced);
        UI_MainDlg w;
        w.show();
        QStringList order;
        connect(&w, &UI_MainDlg::sig_StopLocalRecordings, this,
                [&] { order << QString("stop recordings, visible %1").arg(w.isVisible()); });
        connect(&w, &UI_MainDlg::sig_Logout, this, [&] { order << "logout"; });
        // Two different dialog classes meet in one conditional expression, which needs a common
        // type, so both are cast to QWidget. From here on the two rows differ only in how the
        // dialog is opened.
        QWidget* dialog = forced ? static_cast<QWidget*>(w.forceLogoutDialog())
                                 : static_cast<QWidget*>(w.personalCenter()->logoutDialog());
        if (forced) {
            w.ArmForceLogout();
            w.slot_ForceLogout();
        } else {
            dialog->show();
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("ConfirmButton"), Qt::LeftButton);
        // The cloud call is still on its way: the window is shown, the recordings are already finished.
        QCOMPARE(order, QStringList({"stop recordings, visible 1"}));
        QTRY_VERIFY_WITH_TIMEOUT(order.contains("logout"), 20000);
        QCOMPARE(order.count("logout"), 1);
        QVERIFY(!w.isVisible());
    }

    void forcedLogoutHidesTheProfileDialog() {
        UI_MainDlg w;
        w.menuBar()->editUserInfo()->show();
        // The window is not armed in this test. The profile dialog must be closed all the same, so
        // this step cannot depend on whether the logout dialog is shown.
        w.slot_ForceLogout();
        QVERIFY(!w.menuBar()->editUserInfo()->isVisible());
        w.forceLogoutDialog()->hide();
    }

    void tokenFailureOfThePersonalCentreIsQueued() {
        UI_MainDlg w;
        w.ArmForceLogout();
        emit w.personalCenter()->sig_TokenFailLogout();
        // Directly after the signal nothing has happened yet; the dialog appears once the event
        // loop runs. A direct connection would open it inside the call that reported the failure.
        QVERIFY(!w.forceLogoutDialog()->isVisible());
        QTRY_VERIFY(w.forceLogoutDialog()->isVisible());
        w.forceLogoutDialog()->hide();
    }

    // ---- routing of the children's requests ----

    void liveRequestsAreReEmitted() {
        UI_MainDlg w;
        UI_LiveStackWidget* live = w.liveStack();
        QSignalSpy start(&w, &UI_MainDlg::sig_LiveStartPlay);
        QSignalSpy stop(&w, &UI_MainDlg::sig_LiveStopPlay);
        QSignalSpy photo(&w, &UI_MainDlg::sig_Photo);
        QSignalSpy record(&w, &UI_MainDlg::sig_Record);
        QSignalSpy talk(&w, &UI_MainDlg::sig_InterCom);
        QSignalSpy sound(&w, &UI_MainDlg::sig_SoundOff);
        QSignalSpy mask(&w, &UI_MainDlg::sig_OneClickMasking);
        QSignalSpy alarm(&w, &UI_MainDlg::sig_OneKeyAlarm);
        QSignalSpy calibrate(&w, &UI_MainDlg::sig_PTZCalibrate);
        QSignalSpy ptz(&w, &UI_MainDlg::sig_PTZControl);
        QSignalSpy select(&w, &UI_MainDlg::sig_SelLiveView);
        QSignalSpy resolution(&w, &UI_MainDlg::sig_ChangeResolution);
        QSignalSpy info(&w, &UI_MainDlg::sig_GetSingleIotInfo);
        // Each request carries a text or number of its own, so a signal wired to the wrong
        // neighbour with the same parameter types would show up as a wrong value and not just as a
        // count.
        emit live->sig_LiveStartPlay(5, "cam-1", 1);
        emit live->sig_LiveStopPlay(5);
        emit live->sig_Photo("a");
        emit live->sig_Record("b", true);
        emit live->sig_InterCom("c");
        emit live->sig_SoundOff("d");
        emit live->sig_OneClickMasking("e");
        emit live->sig_OneKeyAlarm("f", 1);
        emit live->sig_PTZCalibrate("g");
        emit live->sig_PTZControl(true, "h", 2, 1);
        emit live->sig_SelLiveView("i");
        emit live->sig_ChangeResolution(1);
        emit live->sig_GetSingleIotInfo("j");
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0), QVariantList({5, "cam-1", 1}));
        QCOMPARE(stop.at(0), QVariantList({5}));
        QCOMPARE(photo.at(0), QVariantList({"a"}));
        QCOMPARE(record.at(0), QVariantList({"b", true}));
        QCOMPARE(talk.at(0), QVariantList({"c"}));
        QCOMPARE(sound.at(0), QVariantList({"d"}));
        QCOMPARE(mask.at(0), QVariantList({"e"}));
        QCOMPARE(alarm.at(0), QVariantList({"f", 1}));
        QCOMPARE(calibrate.at(0), QVariantList({"g"}));
        QCOMPARE(ptz.at(0), QVariantList({true, "h", 2, 1}));
        QCOMPARE(select.at(0), QVariantList({"i"}));
        QCOMPARE(resolution.at(0), QVariantList({1}));
        QCOMPARE(info.at(0), QVariantList({"j"}));
    }

    // The window grows by the panel's 174 px as far as the screen has room, and gives back what it took.
    void ptzPanelChangesTheWidth_data() {
        QTest::addColumn<int>("screenWidth");
        // 1500 + 174 = 1674 fits a screen of 1920, so the window takes the full amount.
        QTest::addColumn<int>("opened");
        // Opening the panel: on 1600 px only 100 of the 174 px are free, so the window ends at
        // 1600. Closing has to subtract those 100 and not 174, or it would end at 1426 in place of
        // 1500.
        QTest::newRow("room for the panel") << 1920 << 1674;
        QTest::newRow("room for part of it") << 1600 << 1600;
        QTest::newRow("no room") << 1500 << 1500;
        // There is less than no room here: 1280 - 1500 is negative. The growth must be cut off at
        // 0, otherwise opening the panel would shrink the window.
        QTest::newRow("window wider than the screen") << 1280 << 1500;
    }
    void ptzPanelChangesTheWidth() {
        QFETCH(int, screenWidth);
        QFETCH(int, opened);
        // Makes the available width a fixed number, so the result does not depend on the screen
        // the tests run on. cleanup() removes it.
        UI_MainDlg::AvailableWidth() = [screenWidth](const QWidget*) { return screenWidth; };
        UI_MainDlg w;
        w.resize(1500, 900);
        emit w.liveStack()->sig_AdjustPTZWidth(true);
        QCOMPARE(w.size(), QSize(opened, 900));
        emit w.liveStack()->sig_AdjustPTZWidth(false);
        QCOMPARE(w.size(), QSize(1500, 900));
    }

    void liveFocusMarksTheTree() {
        UI_MainDlg w;
        // The tree needs its rows before a focus can mark one; the last check uses the row without
        // testing for null.
        w.SetDeviceList(ToDeviceTree(World()));
        emit w.liveStack()->sig_SendLiveFocusIot("cam-2");
        QCOMPARE(w.liveIotId(), QString("cam-2"));
        QCOMPARE(w.equipment()->LiveFocusIot(), QString("cam-2"));
        QVERIFY(UiProbe::TreeRow(&w, "cam-2")->IsSelected());
    }

    void playbackRequests_data() {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("cloud") << true;
        QTest::newRow("card") << false;
    }
    void playbackRequests() {
        QFETCH(bool, cloud);
        UI_MainDlg w;
        UI_PlaybackStackWidget* playback = w.playbackStack();
        QSignalSpy cloudMonth(&w, &UI_MainDlg::sig_QueryCloudMonthRecord);
        QSignalSpy cardMonth(&w, &UI_MainDlg::sig_QuerySDMonthRecord);
        QSignalSpy cloudPlay(&w, &UI_MainDlg::sig_PlayCloudVod);
        QSignalSpy cardPlay(&w, &UI_MainDlg::sig_PlaySDVod);
        const QDate day(2024, 5, 6);
        // The page sends one signal with a cloud flag, and the window turns it into one of two
        // signals without it. References to the matching spies let one body check both rows,
        // including that the other branch stayed silent.
        emit playback->sig_QueryMonthRecord("cam-1", "202405", cloud);
        emit playback->sig_PlayVod("cam-1", day, cloud);
        QSignalSpy& month = cloud ? cloudMonth : cardMonth;
        QSignalSpy& play = cloud ? cloudPlay : cardPlay;
        QCOMPARE(month.count(), 1);
        QCOMPARE(month.at(0), QVariantList({"cam-1", "202405"}));
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.at(0), QVariantList({"cam-1", day}));
        QCOMPARE((cloud ? cardMonth : cloudMonth).count(), 0);
        QCOMPARE((cloud ? cardPlay : cloudPlay).count(), 0);
    }

    void playbackSpeedMutesAwayFromNormal_data() {
        QTest::addColumn<float>("speed");
        QTest::addColumn<bool>("mutes");
        QTest::newRow("2x") << 2.0f << true;
        QTest::newRow("1/2x") << 0.5f << true;
        QTest::newRow("1x") << 1.0f << false;
    }
    void playbackSpeedMutesAwayFromNormal() {
        QFETCH(float, speed);
        QFETCH(bool, mutes);
        UI_MainDlg w;
        QStringList order;
        connect(&w, &UI_MainDlg::sig_VodSetSpeed, this,
                [&order](int id, float s) { order << QString("speed %1 %2").arg(id).arg(double(s)); });
        // Both signals write into one list because their order counts: the speed goes first, the
        // mute second. A bool is formatted as a number, so muting player 1 reads "mute 1 1".
        connect(&w, &UI_MainDlg::sig_VodMute, this,
                [&order](int id, bool m) { order << QString("mute %1 %2").arg(id).arg(m); });
        emit w.playbackStack()->sig_VodSetSpeed(1, speed);
        QStringList expected{QString("speed 1 %1").arg(double(speed))};
        // At normal speed nothing is sent, not even an unmute, so a sound the user has switched
        // off stays off. The three speeds are exact in binary, which keeps the text comparison
        // free of rounding.
        if (mutes) expected << "mute 1 1";
        QCOMPARE(order, expected);
    }

    void otherPlaybackRequestsAreReEmitted() {
        UI_MainDlg w;
        UI_PlaybackStackWidget* playback = w.playbackStack();
        QSignalSpy stop(&w, &UI_MainDlg::sig_StopVod);
        QSignalSpy seek(&w, &UI_MainDlg::sig_VodSeekTo);
        QSignalSpy pause(&w, &UI_MainDlg::sig_VodPause);
        QSignalSpy mute(&w, &UI_MainDlg::sig_VodMute);
        QSignalSpy shot(&w, &UI_MainDlg::sig_VodSnapShot);
        QSignalSpy record(&w, &UI_MainDlg::sig_VodRecorder);
        emit playback->sig_StopVod(1);
        emit playback->sig_VodSeekTo(0, Q_INT64_C(1700000000));
        // The position is passed as a 64-bit integer and compared as qlonglong below, so a
        // narrowing on the way through the window would be noticed.
        emit playback->sig_VodPause(0, true);
        emit playback->sig_VodMute(1, false);
        emit playback->sig_VodSnapShot(0);
        emit playback->sig_VodRecorder(1, true);
        QCOMPARE(stop.at(0), QVariantList({1}));
        QCOMPARE(seek.at(0), QVariantList({0, qlonglong(1700000000)}));
        QCOMPARE(pause.at(0), QVariantList({0, true}));
        QCOMPARE(mute.at(0), QVariantList({1, false}));
        QCOMPARE(shot.at(0), QVariantList({0}));
        QCOMPARE(record.at(0), QVariantList({1, true}));
    }

    void messageRequests_data() {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("cloud") << true;
        QTest::newRow("card") << false;
    }
    void messageRequests() {
        QFETCH(bool, cloud);
        UI_MainDlg w;
        UI_MsgStackWidget* msg = w.msgStack();
        QSignalSpy cloudClip(&w, &UI_MainDlg::sig_MsgPlayCloudVod);
        QSignalSpy cardClip(&w, &UI_MainDlg::sig_MsgPlaySDVod);
        QSignalSpy query(&w, &UI_MainDlg::sig_QueryEventMsg);
        QSignalSpy read(&w, &UI_MainDlg::sig_ReadMsg);
        QSignalSpy remove(&w, &UI_MainDlg::sig_DeleteMsg);
        QSignalSpy mute(&w, &UI_MainDlg::sig_MsgVodMute);
        QSignalSpy pause(&w, &UI_MainDlg::sig_MsgVodPause);
        QSignalSpy stop(&w, &UI_MainDlg::sig_MsgVodStop);
        const QDate day(2024, 5, 6);
        emit msg->sig_MsgPlayVod("cam-1", day, cloud, "12:00:00");
        emit msg->sig_QueryEventMsg("cam-1", day);
        // The key is the one used by the message store and must pass through unchanged; a message
        // is found by this text together with its id.
        emit msg->sig_ReadMsg("cam-1+2024.05.06", "e1");
        emit msg->sig_DeleteMsg("cam-1+2024.05.06", "e2");
        emit msg->sig_MsgVodMute(0, true);
        emit msg->sig_MsgVodPause(0, false);
        emit msg->sig_MsgVodStop(0);
        QSignalSpy& clip = cloud ? cloudClip : cardClip;
        QCOMPARE(clip.count(), 1);
        // The cloud flag selects the signal and is dropped from it. Device, day and time of the
        // clip keep their order.
        QCOMPARE(clip.at(0), QVariantList({"cam-1", day, "12:00:00"}));
        QCOMPARE((cloud ? cardClip : cloudClip).count(), 0);
        QCOMPARE(query.at(0), QVariantList({"cam-1", day}));
        QCOMPARE(read.at(0), QVariantList({"cam-1+2024.05.06", "e1"}));
        QCOMPARE(remove.at(0), QVariantList({"cam-1+2024.05.06", "e2"}));
        QCOMPARE(mute.at(0), QVariantList({0, true}));
        QCOMPARE(pause.at(0), QVariantList({0, false}));
        QCOMPARE(stop.at(0), QVariantList({0}));
    }

    void deviceManagementRequestsAreReEmitted() {
        UI_MainDlg w;
        QSignalSpy reboot(&w, &UI_MainDlg::sig_RebootDevice);
        QSignalSpy properties(&w, &UI_MainDlg::sig_ReqIotPro);
        emit w.deviceManageStack()->sig_RebootDevice("cam-1");
        emit w.deviceManageStack()->sig_ReqIotPro("cam-1");
        QCOMPARE(reboot.at(0), QVariantList({"cam-1"}));
        QCOMPARE(properties.at(0), QVariantList({"cam-1"}));
    }

    void menuRequestsAreReEmitted() {
        UI_MainDlg w;
        QSignalSpy info(&w, &UI_MainDlg::sig_GetUserInfo);
        QSignalSpy contact(&w, &UI_MainDlg::sig_ContactUs);
        QSignalSpy language(&w, &UI_MainDlg::sig_ChangeLanguage);
        QSignalSpy nick(&w, &UI_MainDlg::sig_ChangeUserNickName);
        QSignalSpy photo(&w, &UI_MainDlg::sig_ChangeUserPhoto);
        LiveProbe live(w.liveStack());
        // Opening the user's profile ends a running live recording but leaves the intercom alone,
        // unlike a change of page, which ends both.
        QTest::mouseClick(button(w, "pushButton_UserInfo"), Qt::LeftButton);
        QCOMPARE(info.count(), 1);
        QVERIFY(live.recordStopped());
        QVERIFY(live.intercoms.isEmpty());
        QTest::mouseClick(button(w, "pushButton_service"), Qt::LeftButton);
        QCOMPARE(contact.count(), 1);
        emit w.personalCenter()->sig_ChangeLanguage(Language_ZH_CN);
        QCOMPARE(language.count(), 1);
        QCOMPARE(language.at(0).at(0).value<LanguageStyle>(), Language_ZH_CN);
        emit w.menuBar()->editUserInfo()->sig_ChangeUserNickName("Neo");
        emit w.menuBar()->editUserInfo()->sig_ChangeUserPhoto("/tmp/p.jpg");
        QCOMPARE(nick.count(), 1);
        // Reading a std::string out of the spy works because the type is declared as a metatype at
        // the top and registered in initTestCase(); without that the spy could not store the
        // argument.
        QCOMPARE(nick.at(0).at(0).value<std::string>(), std::string("Neo"));
        QCOMPARE(photo.at(0).at(0).value<std::string>(), std::string("/tmp/p.jpg"));
        w.menuBar()->editUserInfo()->hide();
    }

    void minimiseButton() {
        auto w = makeWindow();
        QVERIFY(w);
        QTest::mouseClick(button(*w, "pushButton_min"), Qt::LeftButton);
        QTRY_VERIFY(w->isMinimized());
        // Restored from outside: the device list is asked for again.
        QSignalSpy refresh(w.get(), &UI_MainDlg::sig_Refresh);
        w->showNormal();
        QTRY_COMPARE(refresh.count(), 1);
    }

    void personalCentreOpensBelowTheMenuButton() {
        auto w = makeWindow();
        QVERIFY(w);
        LiveProbe live(w->liveStack());
        PlaybackProbe playback(w->playbackStack());
        QTest::mouseClick(button(*w, "pushButton_menu"), Qt::LeftButton);
        UI_PersonalCenter* centre = w->personalCenter();
        QVERIFY(centre->isVisible());
        const QPoint p = w->menuBar()->GetPersonalCenterPos();
        // The menu bar supplies a reference point and the window shifts it by 51 px to the left
        // and 40 px down. For a point at (1500, 90) the panel would open at (1449, 130).
        QCOMPARE(centre->pos(), QPoint(p.x() - 51, p.y() + 40));
        QVERIFY(live.recordStopped());
        QVERIFY(live.intercoms.isEmpty());
        // Only the recording stops; the device stays chosen with its panes.
        QVERIFY(playback.interrupted());
        QVERIFY(playback.record()->isEnabled());
        QCOMPARE(w->playbackStack()->CurrentIot(), QString("cam-1"));
        // The button toggles, so a second click closes the panel again.
        QTest::mouseClick(button(*w, "pushButton_menu"), Qt::LeftButton);
        QVERIFY(!centre->isVisible());
    }

    void treeDoubleClickByPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("liveCall");
        QTest::newRow("live, online") << 0 << "cam-1"
                                      << "cam-1";
        QTest::newRow("live, offline") << 0 << "cam-3"
                                       << "";
        QTest::newRow("playback, offline") << 1 << "cam-3"
                                           << "";
        QTest::newRow("message") << 2 << "nvr-1-ch2"
                                 << "";
        QTest::newRow("device management") << 3 << "cam-1"
                                           << "";
    }
    void treeDoubleClickByPage() {
        QFETCH(int, page);
        QFETCH(QString, id);
        QFETCH(QString, liveCall);
        UI_MainDlg w;
        w.SetDeviceList(ToDeviceTree(World()));
        goTo(w, page);
        // The list is set a second time because a page takes it only while in front. After the
        // first call the tree has its rows; after this one the device page also has cards, if it
        // is the chosen page.
        w.SetDeviceList(ToDeviceTree(World()));
        const QStringList cards = IdsOf(w.deviceManageStack()->Devices());
        QSignalSpy query(&w, &UI_MainDlg::sig_QueryEventMsg);
        QSignalSpy starts(&w, &UI_MainDlg::sig_LiveStartPlay);
        emit w.equipment()->sig_TreeDoubleClick(id);
        // liveCall: the device the focused pane starts.
        QCOMPARE(starts.count(), liveCall.isEmpty() ? 0 : 1);
        if (!liveCall.isEmpty()) {
            QCOMPARE(starts.at(0).at(1).toString(), liveCall);
            QCOMPARE(w.liveStack()->splitDisplay()->Pane(0)->GetLastIotId(), liveCall);
        }
        // A page takes over the device only while it is in front. Window, page and tree each keep
        // the id, and all of them must agree or be empty together.
        QCOMPARE(w.playbackIotId(), page == 1 ? id : QString());
        QCOMPARE(w.playbackStack()->CurrentIot(), page == 1 ? id : QString());
        QCOMPARE(w.equipment()->CurPlaybackIot(), page == 1 ? id : QString());
        QCOMPARE(w.msgIotId(), page == 2 ? id : QString());
        QCOMPARE(w.equipment()->CurMsgIot(), page == 2 ? id : QString());
        QCOMPARE(query.count(), page == 2 ? 1 : 0);
        // The device page keeps its cards (on its own page it got the list above).
        QCOMPARE(cards.isEmpty(), page != 3);
        QCOMPARE(IdsOf(w.deviceManageStack()->Devices()), cards);
    }

    void dropByPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("full");
        QTest::addColumn<QString>("liveCall");
        // playbackStarts: the device the playback page starts with the whole dropped list.
        QTest::addColumn<QString>("playbackStarts");
        QTest::addColumn<QString>("playbackId");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<bool>("logged");
        // A drag delivers two lists: the online devices and all that were dropped. Most rows give
        // them different contents to show which one a page goes by.
        const QStringList both{"nvr-1-ch1", "nvr-1-ch2"};
        QTest::newRow("live") << 0 << both << both << "nvr-1-ch1|nvr-1-ch2"
                              << ""
                              << ""
                              << "" << false;
        QTest::newRow("live, none online") << 0 << QStringList() << both << ""
                                           << ""
                                           << ""
                                           << "" << true;
        // The two lists lead to different results: the page starts with nvr-1-ch1, the first of
        // the whole list, while the window remembers nvr-1-ch2, the first online one.
        QTest::newRow("playback") << 1 << QStringList{"nvr-1-ch2"} << both << ""
                                  << "nvr-1-ch1"
                                  << "nvr-1-ch2"
                                  << "" << false;
        // With nothing online the page still starts from the whole list, but the window's own
        // device id stays empty and the empty list is noted in the log.
        QTest::newRow("playback, none online") << 1 << QStringList() << both << ""
                                               << "nvr-1-ch1"
                                               << ""
                                               << "" << true;
        QTest::newRow("message") << 2 << both << both << ""
                                 << ""
                                 << ""
                                 << "" << false;
        // A dropped channel is replaced by its recorder nvr-1. The camera in the next row has no
        // parent and stands for itself.
        QTest::newRow("device, channel") << 3 << QStringList{"nvr-1-ch2"} << QStringList{"nvr-1-ch2"} << ""
                                         << ""
                                         << ""
                                         << "nvr-1" << false;
        QTest::newRow("device, camera") << 3 << QStringList{"cam-1"} << QStringList{"cam-1"} << ""
                                        << ""
                                        << ""
                                        << "cam-1" << false;
        QTest::newRow("device, empty") << 3 << QStringList() << QStringList{"cam-3"} << ""
                                       << ""
                                       << ""
                                       << "" << true;
    }
    void dropByPage() {
        QFETCH(int, page);
        QFETCH(QStringList, list);
        QFETCH(QStringList, full);
        QFETCH(QString, liveCall);
        QFETCH(QString, playbackStarts);
        QFETCH(QString, playbackId);
        QFETCH(QString, deviceId);
        QFETCH(bool, logged);
        UI_MainDlg w;
        w.SetDeviceList(ToDeviceTree(World()));
        goTo(w, page);
        ErrorCapture errors;
        // Level 0 lets informational lines through, which the note on an empty list needs. It is
        // raised back to 1 straight after the drop so that later steps do not fill the log.
        FLAGS_minloglevel = 0;
        LogCapture notes(google::GLOG_INFO);
        QSignalSpy starts(&w, &UI_MainDlg::sig_LiveStartPlay);
        // Released over the live area.
        QCursor::setPos(w.liveStack()->splitDisplay()->mapToGlobal(QPoint(30, 30)));
        emit w.equipment()->sig_DragList(QPoint(5, 5), list, full);
        FLAGS_minloglevel = 1;
        // liveCall: the devices the panes start, in order.
        QStringList started;
        // Several panes can start from one drop. Joining the ids with a bar keeps their order and
        // number in a single text, for example nvr-1-ch1|nvr-1-ch2.
        for (const auto& args : starts) started << args.at(1).toString();
        QCOMPARE(started.join('|'), liveCall);
        QCOMPARE(w.playbackStack()->CurrentIot(), playbackStarts);
        QCOMPARE(w.playbackIotId(), playbackId);
        QCOMPARE(w.deviceManageIotId(), deviceId);
        // The row marked in the tree is the one of the device finally opened, so dropping
        // nvr-1-ch2 selects the recorder's row and not the channel's.
        if (!deviceId.isEmpty()) QVERIFY(UiProbe::TreeRow(&w, deviceId)->IsSelected());
        // An empty online list (a click or drop on an offline camera) is routine: noted, not an error.
        QCOMPARE(notes.lines().filter("invalid list size").size(), logged ? 1 : 0);
        QCOMPARE(errors.lines().filter("invalid list size").size(), 0);
    }

    void deviceCardOnlyOnItsPage() {
        UI_MainDlg w;
        // Sent while the live page is in front, where the request has to be ignored. The identical
        // signal after the switch shows that the page alone makes the difference.
        emit w.equipment()->sig_ShowDevInfoCard("cam-1");
        QVERIFY(w.deviceManageStack()->Devices().isEmpty());
        goTo(w, 3);
        emit w.equipment()->sig_ShowDevInfoCard("cam-1");
        QCOMPARE(IdsOf(w.deviceManageStack()->Devices()), QStringList({"cam-1"}));
    }

    void treeRefreshIsReEmitted() {
        UI_MainDlg w;
        QSignalSpy refresh(&w, &UI_MainDlg::sig_Refresh);
        QTest::mouseClick(w.equipment()->findChild<QPushButton*>("pushButton_Refresh"), Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);
    }

    // ---- business results ----

    void deviceListFansOutToThePageInFront_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("liveCall");
        // The playback page restarts its device, which the list still has; the device page shows cards.
        QTest::addColumn<bool>("playbackRestarts");
        QTest::addColumn<bool>("cards");
        QTest::newRow("live") << 0 << "checked" << false << false;
        QTest::newRow("playback") << 1 << "" << true << false;
        QTest::newRow("message") << 2 << "" << false << false;
        QTest::newRow("device") << 3 << "" << false << true;
    }
    void deviceListFansOutToThePageInFront() {
        QFETCH(int, page);
        QFETCH(QString, liveCall);
        QFETCH(bool, playbackRestarts);
        QFETCH(bool, cards);
        UI_MainDlg w;
        goTo(w, page);
        // A pane plays a device the new list no longer has: only the live page's check stops it.
        LiveProbe live(w.liveStack());
        PlaybackProbe playback(w.playbackStack());
        MsgProbe messages(w.msgStack());
        w.SetDeviceList(ToDeviceTree(World()));
        for (const char* id : {"cam-1", "cam-2", "nvr-1", "nvr-1-ch1", "nvr-1-ch2", "cam-3"}) {
            // The device-management tree leaves shared devices out.
            QCOMPARE(UiProbe::TreeRow(&w, id) != nullptr, !(page == 3 && QString(id) == "cam-2"));
        }
        QCOMPARE(live.paneIdle(), !liveCall.isEmpty());
        // One stop, for the pane whose device vanished from the list, against the 64 of a complete
        // reset.
        QCOMPARE(live.stops.count(), liveCall.isEmpty() ? 0 : 1);
        QCOMPARE(playback.restarted(), playbackRestarts);
        QCOMPARE(playback.untouched(), !playbackRestarts);
        QVERIFY(messages.untouched());
        QCOMPARE(w.deviceManageStack()->PageCount(), cards ? 1 : 0);
        // isHidden() is asked and not isVisible(), because this window is never shown and its
        // children would all count as invisible. A hidden flag is set on the widget itself.
        QCOMPARE(w.deviceManageStack()->card(0)->isHidden(), !cards);
        if (page == 3) {
            // Only the account's own devices get cards.
            QStringList ids;
            for (const DeviceTree_t& d : w.deviceManageStack()->Devices()) ids << d.iotId;
            QCOMPARE(ids, QStringList({"cam-1", "nvr-1", "cam-3"}));
        }
    }

    void clearDeviceTreeShowsTheEmptyTree() {
        UI_MainDlg w;
        w.SetDeviceList(ToDeviceTree(World()));
        QVERIFY(UiProbe::TreeRow(&w, "cam-1"));
        w.ClearDeviceTree();
        QVERIFY(!UiProbe::TreeRow(&w, "cam-1"));
    }

    void statusReachesTreeAndPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("liveCall");
        // playbackOffline: the playback pane of the device shows when it went offline.
        QTest::addColumn<bool>("playbackOffline");
        QTest::newRow("live") << 0 << "offline page" << false;
        QTest::newRow("playback") << 1 << "" << true;
        QTest::newRow("message") << 2 << "" << false;
    }
    void statusReachesTreeAndPage() {
        QFETCH(int, page);
        QFETCH(QString, liveCall);
        QFETCH(bool, playbackOffline);
        UI_MainDlg w;
        w.SetDeviceList(ToDeviceTree(World()));
        goTo(w, page);
        PlaybackProbe playback(w.playbackStack());
        // The expected text is made from the same 77 ms with the same local conversion, so the
        // test holds in any time zone. The format stops at minutes, and the value falls into the
        // very first minute of the epoch.
        const QString offlineSince = QDateTime::fromMSecsSinceEpoch(77).toString("yyyy-MM-dd hh:mm");
        // Confirms that the text is not there beforehand; otherwise finding it later would prove
        // nothing.
        QVERIFY(!playback.showsText(offlineSince));
        UI_Live* pane = w.liveStack()->splitDisplay()->Pane(1);
        pane->SelIot("cam-1", true);
        w.slot_UpdateIotStatus("cam-1", 3, 77);
        // The tree is updated whichever page is in front. The pages are treated differently: live
        // and playback react when in front, and on the message page neither of them does.
        QCOMPARE(UiProbe::TreeRow(&w, "cam-1")->GetnStatus(), 3);
        // liveCall: the pane of the device shows its offline page.
        const bool offlinePage =
            !pane->LiveTips()->isHidden() && pane->LiveTips()->CurrentPage() == int(UI_LiveTips::PageError);
        QCOMPARE(offlinePage, !liveCall.isEmpty());
        QCOMPARE(playback.showsText(offlineSince), playbackOffline);
    }

    void pageDependentResults() {
        // On screen: only visible playback panes show the connection limit.
        auto window = makeWindow();
        QVERIFY(window);
        UI_MainDlg& w = *window;
        PlaybackProbe playback(w.playbackStack());
        const int overlay = playback.overlayStyle();
        // Style 6 is what the last connection being taken looks like on a playback pane. The
        // starting style must differ from it for the later comparison to mean anything.
        QVERIFY(overlay != 6);
        UI_LiveStackWidget* live = w.liveStack();
        UI_Live* pane = live->splitDisplay()->Pane(2);
        pane->SelIot("cam-1", true);
        UiProbe::HoldPtzMove(live->ptzPanel(), "cam-1");
        // On the live page both results take effect: the PTZ tip appears, and with 0 connections
        // left the pane gives up its device and shows the error page. Playback must not change.
        w.slot_PTZStatus("cam-1", 1, 5);
        w.slot_RemainConnNumStatus("cam-1", 0, 6);
        QVERIFY(live->ptzTips()->isVisible());
        QVERIFY(pane->GetLastIotId().isEmpty());
        QCOMPARE(pane->LiveTips()->CurrentPage(), int(UI_LiveTips::PageError));
        QCOMPARE(playback.overlayStyle(), overlay);
        live->ptzTips()->hide();
        // Puts the camera back into the pane that was just cleared, so the next two rounds can
        // show that it stays untouched when the live page is not in front.
        pane->SelIot("cam-1", true);
        goTo(w, 1);
        // A new probe is needed because the change of page has interrupted and cleared playback.
        // It brings the camera back into a pane that can show the limit.
        PlaybackProbe again(w.playbackStack());
        UiProbe::HoldPtzMove(live->ptzPanel(), "cam-1");
        w.slot_PTZStatus("cam-1", 1, 5);
        w.slot_RemainConnNumStatus("cam-1", 0, 6);
        QVERIFY(live->ptzTips()->isHidden());
        QCOMPARE(pane->GetLastIotId(), QString("cam-1"));
        // The playback pane of the device shows that no more connections are free.
        QCOMPARE(again.overlayStyle(), 6);
        goTo(w, 2);
        PlaybackProbe third(w.playbackStack());
        const int before = third.overlayStyle();
        QVERIFY(before != 6);
        // The third round has the message page in front, where neither the live pane nor the
        // playback pane may react to the same result.
        w.slot_RemainConnNumStatus("cam-1", 0, 6);
        QCOMPARE(pane->GetLastIotId(), QString("cam-1"));
        QCOMPARE(third.overlayStyle(), before);
    }

    void liveResultsReachTheLivePage() {
        UI_MainDlg w;
        goTo(w, 2);  // delivered whatever page is in front
        UI_LiveStackWidget* live = w.liveStack();
        UI_SplitDisplay* split = live->splitDisplay();
        // Three panes with different devices allow for two kinds of results: some name a device
        // id, others a pane number. Pane 6 lies beyond the default split of 6, numbered 0 to 5,
        // and must be served as well.
        split->Pane(0)->SelIot("a", true);
        live->LiveFirstFrameArrived(0);
        split->Pane(3)->SelIot("d", true);
        split->Pane(6)->SelIot("f", true);
        // Makes sure the loading picture is there before the first frame arrives, since its
        // disappearance is the result looked for further down.
        QVERIFY(!split->Pane(6)->Loading()->isHidden());

        w.slot_LivePlayStatus("a", 2);
        QCOMPARE(split->Pane(0)->GetLastIotId(), QString("a"));
        // The error names pane 3 and empties it. The device in pane 0 is used by the checks that
        // follow and must not be affected.
        w.slot_LivePlayError(3, 4, 5, "m");
        QVERIFY(split->Pane(3)->GetLastIotId().isEmpty());
        QCOMPARE(split->Pane(3)->LiveTips()->CurrentPage(), int(UI_LiveTips::PageError));
        w.slot_LivePhotoStatus("a", 0, "/p.jpg");
        QCOMPARE(live->reminder()->Status(), int(UI_LiveReminder::Reminder_PhotoSaved));
        QCOMPARE(live->reminder()->FilePath(), QString("/p.jpg"));
        w.slot_LiveRecordStatus("a", 0, "/r.mp4", 9);
        QCOMPARE(live->reminder()->Status(), int(UI_LiveReminder::Reminder_RecordSaved));
        QCOMPARE(live->reminder()->FilePath(), QString("/r.mp4"));
        w.slot_LiveMuteStatus("a", false);
        // Sound on gives state 11 and muted gives 12. Both directions are checked so that a button
        // stuck in one state is found.
        QCOMPARE(BarButton(live, "pushButton_SoundOff")->GetState(), 11);
        w.slot_LiveMuteStatus("a", true);
        QCOMPARE(BarButton(live, "pushButton_SoundOff")->GetState(), 12);
        w.slot_LiveInterComStatus("a", 1);
        QCOMPARE(BarButton(live, "pushButton_Microphone")->GetState(), 10);
        w.slot_LiveInterComError("a", 2, "e");
        QVERIFY(live->intercomTips()->isVisible());
        QCOMPARE(live->intercomTips()->Text(), UI_IntercomTips::CodeText(2));
        w.slot_LiveStreamTypeStatus("a", 1);
        QCOMPARE(BarButton(live, "pushButton_Resolution")->GetState(), 20);
        w.slot_LiveFirstFrameArrived(6);
        QVERIFY(split->Pane(6)->Loading()->isHidden());
        w.slot_OneClickMaskingStatus("a", 1, 8);
        QCOMPARE(split->Pane(0)->LiveTips()->CurrentPage(), int(UI_LiveTips::PageMask));
        // Without an effect on the page.
        w.slot_LiveReConn(6);
        w.slot_GetSingleIotInfoReady("a");
        QCOMPARE(split->Pane(6)->GetLastIotId(), QString("f"));
    }

    void playbackResultsReachThePlaybackPage() {
        UI_MainDlg w;
        UI_PlaybackStackWidget* page = w.playbackStack();
        PlaybackProbe playback(page);
        // The card month's answer marks the calendar; the cloud month's is for the other source.
        w.slot_CloudMonthRecord("cam-1", "202405", "0101");
        QCOMPARE(page->Bar()->Calendar()->IotId(), QString());
        w.slot_SDMonthRecord("cam-1", "202405", "1100");
        QCOMPARE(page->Bar()->Calendar()->IotId(), QString("cam-1"));
        w.slot_VodSnapShotStatus("cam-1", 0, "/s.jpg");
        QCOMPARE(page->Reminder()->Status(), int(UI_LiveReminder::Reminder_PhotoSaved));
        QCOMPARE(page->Reminder()->FilePath(), QString("/s.jpg"));
        w.slot_VodRecordStatus("cam-1", 0, "/v.mp4", 6);
        QCOMPARE(page->Reminder()->Status(), int(UI_LiveReminder::Reminder_RecordSaved));
        QCOMPARE(page->Reminder()->FilePath(), QString("/v.mp4"));
        auto* sound = page->Bar()->findChild<UI_PushButton*>("pushButton_Sound");
        w.slot_VodMuteStatus("cam-1", true);
        QCOMPARE(sound->GetState(), 12);
        // The order of the two mute reports matters beyond this check: it leaves the user's choice
        // at sound on, and that is what the bar applies again after the first frame below.
        w.slot_VodMuteStatus("cam-1", false);
        QCOMPARE(sound->GetState(), 11);
        // The first frame mutes the page's players.
        playback.mutes.clear();
        w.slot_VodFirstFrameArrived(1);
        // (then the bar applies the user's sound choice, here on, again).
        QCOMPARE(playback.mutes.size(), 2);
        QCOMPARE(playback.mutes.at(0), QVariantList({0, true}));
        QCOMPARE(playback.mutes.at(1), QVariantList({0, false}));
        w.slot_VodPlayError(1, 2, 3, "x");
        QCOMPARE(page->Split()->Pane(1)->OverlayStyle(), int(UI_PlaybackTips::StylePlayError));
        // The error names player 1, and pane 0 must not show it. The next result then goes to pane
        // 0, which shows that results are sorted by number and not just shown everywhere.
        QVERIFY(page->Split()->Pane(0)->OverlayStyle() != UI_PlaybackTips::StylePlayError);
        w.slot_VodEmpty(0, "cam-1");
        QCOMPARE(page->Split()->Pane(0)->OverlayStyle(), int(UI_PlaybackTips::StyleEmpty));
    }

    void messageResultsReachTheMessagePage() {
        UI_MainDlg w;
        // The page has no device yet and takes over the one named here. With the probe in place
        // the same slot is then tried on a page already showing this device, where it must read
        // the store again.
        w.slot_RefreshEventMsgPage("cam-1");
        QCOMPARE(w.msgStack()->CurrentIot(), QString("cam-1"));
        // The user opens a message of the device: the player's results show in its dialog.
        MsgProbe messages(w.msgStack());
        w.slot_RefreshEventMsgPage("cam-1");
        QVERIFY(messages.refilled());
        // The dialog has to be opened for a message first, so that there is a pane in which the
        // player's results can appear.
        QTest::mouseClick(w.msgStack()->tiles().first(), Qt::LeftButton);
        UI_MsgVideo* dialog = w.msgStack()->msgVideo();
        QVERIFY(dialog->isVisible());
        w.slot_MsgVodPlayStatus("cam-1", 2);
        QCOMPARE(dialog->PlayStatus(), 2);
        // The styles are compared with each other and not with fixed numbers: an empty clip must
        // change the tip, and an error must look different from an empty clip.
        const int tips = dialog->Pane()->TipsStyle();
        w.slot_MsgVodEmpty(0, "cam-1");
        const int empty = dialog->Pane()->TipsStyle();
        QVERIFY(empty != tips);
        w.slot_MsgVodPlayError(0, 1, 2, "x");
        QVERIFY(dialog->Pane()->TipsStyle() != empty);
        dialog->CloseMsg();
    }

    void networkAndPlayOperations() {
        UI_MainDlg w;
        LiveProbe live(w.liveStack());
        // Remembered after the probe's own saves.
        QThreadPool::globalInstance()->waitForDone();
        RememberPlayInfo_t info;
        info.count = 4;
        // All 64 panes are listed, but only pane 1 has a device. After the restore the split is 4
        // and cam-1 must be in pane 1, so position and layout are both taken from the memory.
        for (int i = 0; i < 64; ++i) info.list.append({i, i == 1 ? QString("cam-1") : QString()});
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(info));
        w.OnNetworkLost();
        QVERIFY(live.recordStopped());
        // Losing the network ends the recording but starts nothing. The retry is expected only
        // after the network returns, and the spies see it because they were not cleared in
        // between.
        QVERIFY(!live.retried());
        w.OnNetworkBack();
        QVERIFY(live.retried());
        w.ContinueLastPlay(ToDeviceTree(World()));
        QCOMPARE(w.liveStack()->splitDisplay()->SplitCount(), 4);
        QCOMPARE(w.liveStack()->splitDisplay()->Pane(1)->GetLastIotId(), QString("cam-1"));
    }

    void clearLastPlayErasesTheRememberedLayout() {
        RememberPlayInfo_t info;
        info.count = 4;
        info.list = {{0, "cam-1"}, {2, "cam-2"}};
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(info));
        UI_MainDlg w;
        w.ClearLastPlay();
        // The erasing happens on the pool as well, so it is awaited before reading. A cleared
        // memory is not count 0 but the default split of 6 with no devices, the same layout the
        // live page has after a reset.
        QThreadPool::globalInstance()->waitForDone();
        QTRY_COMPARE(RememberPlayConfig::instance().GetRememberPlay().count, 6);
        QVERIFY(RememberPlayConfig::instance().GetRememberPlay().list.isEmpty());
    }

    void userInfoAndAvatarReachTheMenuBar() {
        UI_MainDlg w;
        AccountInfo_t info;
        info.email = "lin@example.com";
        w.SetUserInfo(info);
        // The part before the at sign keeps its first and last letter with three stars between
        // them: "lin" becomes "l***n". The domain stays readable.
        QCOMPARE(button(w, "pushButton_UserInfo")->text(), QString("l***n@example.com"));
        w.slot_ShowHeadPortrait("/nonexistent.jpg");
        // A picture that cannot be found must not leave the avatar blank or keep a wrong path; the
        // default one takes its place.
        QCOMPARE(w.menuBar()->avatarPath(), ICON_LOGIN_DEFAULT_USER);
    }

    // ---- screenshots ----

    void screenshots_data() {
        TestLanguage::addRows();
    }
    void screenshots() {
        QFETCH(bool, english);
        // init() has already set English, so this has to come before the window is built for the
        // texts to appear in the row's language from the start.
        useLanguage(english);
        auto w = makeWindow();
        QVERIFY(w);
        w->SetDeviceList(ToDeviceTree(World()));
        AccountInfo_t info;
        info.phone = "13800000001";
        w->SetUserInfo(info);
        // The layout follows the new name first.
        QTest::qWait(50);
        screenshot(w.get(), QString("main_window_") + (english ? "en" : "zh"));
        QTest::mouseClick(button(*w, "pushButton_Playback"), Qt::LeftButton);
        QCOMPARE(w->currentPage(), 1);
        // The second picture is taken after the click has moved to playback, and the suffix in its
        // name keeps the two languages from overwriting each other.
        screenshot(w.get(), QString("main_window_playback_") + (english ? "en" : "zh"));
    }
};

// The .moc file is included below because a class with Q_OBJECT is declared in this source file
// and not in a header. Its meta-object code has to be compiled together with the class definition.
KVS_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
