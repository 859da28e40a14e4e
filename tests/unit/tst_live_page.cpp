// The live page: its form, the wiring between split display, live bar and PTZ panel, the recording that
// stops whenever the layout or the focus changes, the PTZ panel and the window width, the result notices
// and hints, and full screen.
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QThreadPool>

#include "Common/DataPaths.h"
#include "Common/IotModel.h"
#include "Common/RememberPlayConfig.h"
#include "TestSupport.h"
#include "UI/Common/UI_FullScreenTips.h"
#include "UI/Common/UI_LiveFlowBar.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/live/UI_IntercomTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LivePlayExistTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"

namespace {

// Ids count from 0, so Cam(0) is "cam-0". The PTZ tests spell these ids out in their expected
// strings, so a change of this format has to be made there too.
QString Cam(int i) { return QStringLiteral("cam-%1").arg(i); }

// Joins the texts of all labels below w, at any depth, into one string. Two notices of the same
// class give the same string when they show the same wording, so a test can compare them without
// quoting that wording.
QString Texts(const QWidget* w) {
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
    return texts.join('|');
}

// Takes the expected wording from a second notice put into the given variant and never shown, so
// the tests keep working when the text is edited or translated.
QString ExistText(int variant) {
    UI_LivePlayExistTips tips;
    tips.SetUserStyle(variant);
    return Texts(&tips);
}

}  // namespace

// Each test builds its own Page, drives it with clicks, direct calls or signals emitted on its
// child widgets, and reads the outcome from signal spies and button states. A spy is mostly
// created after the setup, so its counts cover only the step under test. Qt Test runs init() and
// cleanup() around every test function and again around every data row; a function named x_data
// supplies the rows for x.
class TestLivePage : public QObject {
    Q_OBJECT

    struct Page {
        UI_LiveStackWidget page;
        // Nothing here calls show() on the page, so tests ask its child widgets for isHidden(),
        // their own hidden flag. isVisible() would be false for a child of an unshown page; it is
        // used only for the popups, which are windows of their own.
        Page() {
            page.move(200, 150);
            page.resize(1028, 673);
            // Gives every test the same cursor position, 30 pixels inside the split display,
            // instead of the place where an earlier test left it. The full screen test moves the
            // cursor far off any screen.
            QCursor::setPos(split()->mapToGlobal(QPoint(30, 30)));
        }
        UI_SplitDisplay* split() const { return page.splitDisplay(); }
        UI_LiveBar* bar() const { return page.liveBar(); }
        UI_Live* pane(int i) const { return split()->Pane(i); }
        // Looks the button up by object name at any depth. A name that matches nothing yields
        // null, and the callers use the result unchecked, so a renamed button has to be renamed in
        // the tests as well.
        UI_PushButton* button(const char* name) const { return bar()->findChild<UI_PushButton*>(name); }
        void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
        // Plays devices in panes 0..n-1 the way a drop does, and leaves pane 0 focused.
        void play(int n) {
            // play(3) drops cam-0, cam-1 and cam-2. init() registers 20 devices, so up to 20 of
            // these ids are known to the model.
            QStringList ids;
            for (int i = 0; i < n; ++i) ids << Cam(i);
            page.DragList(ids);
            // The first pictures: the focused pane hands its device to the bar and the panel.
            for (int i = 0; i < n; ++i) page.LiveFirstFrameArrived(i);
        }
        // Starts a recording of the focused pane's device with the bar's record button.
        void record() {
            // The button is a toggle, so this must run while nothing records. State 8 is the
            // recording state and 7 the idle one. A failed QCOMPARE returns from this helper only;
            // the calling test runs on and is still reported as failed.
            click("pushButton_Record");
            QCOMPARE(button("pushButton_Record")->GetState(), 8);
        }
        QPushButton* ptzButton(const char* name) const {
            return page.ptzPanel()->findChild<QPushButton*>(name);
        }
        // Top-left corner, in screen coordinates, of a popup of this size centred on the page.
        // With the page at (200, 150) and 1028 x 673 large, a 300 x 100 popup belongs at x = 200 +
        // 514 - 150 = 564 and y = 150 + 336 - 50 = 436. Each half is rounded down on its own, so
        // another order of the arithmetic can be one pixel off for odd sizes.
        QPoint centreFor(const QSize& size) const {
            const QPoint tl = page.mapToGlobal(QPoint(0, 0));
            return QPoint(tl.x() + page.width() / 2 - size.width() / 2, tl.y() + page.height() / 2 - size.height() / 2);
        }
    };

    // Devices that can pan and tilt.
    static void setPtz(const QStringList& ids) {
        // Tests call this before play(), so the properties are already in the model when the
        // focused pane hands its device to the panel.
        for (const QString& id : ids) {
            Iot_Properties props;
            props.SupportPTZ = 1;
            props.ptzSupported = 1;
            IotModel::instance().SetIotProperties(id, props);
        }
    }
    // The PTZ commands of a spy: "start|stop <device> <action>".
    static QStringList Commands(const QSignalSpy& spy) {
        // A command (true, "cam-0", 2, ...) becomes "start cam-0 2". The fourth argument of the
        // signal is left out. The tests expect a stop to carry action -1, whatever direction was
        // held.
        QStringList out;
        for (const auto& args : spy)
            out << QStringLiteral("%1 %2 %3")
                       .arg(args.at(0).toBool() ? "start" : "stop", args.at(1).toString())
                       .arg(args.at(2).toInt());
        return out;
    }

    // Only the id is filled in; the other fields keep their defaults. The list holds cam-0 to
    // cam-(n-1).
    static void setDevices(int n) {
        QVector<Iot_DeviceInfo> devices;
        for (int i = 0; i < n; ++i) {
            Iot_DeviceInfo d;
            d.iotId = Cam(i);
            devices << d;
        }
        IotModel::instance().SetDeviceList(devices);
    }

private slots:
    // The wait comes first because a save still running in the thread pool could write into the
    // data folder after it was deleted. The whole folder goes, so no remembered layout on disk
    // carries over from one test to the next.
    void init() {
        QThreadPool::globalInstance()->waitForDone();
        QDir(DataFolder()).removeRecursively();
        setDevices(20);
    }
    // The popups have no parent widget, so hiding or destroying the page does not by itself hide
    // them. Hiding all top-level widgets keeps a leftover notice off the screen during the next
    // test.
    void cleanup() {
        QThreadPool::globalInstance()->waitForDone();
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    }

    void form() {
        Page p;
        UI_LiveStackWidget& page = p.page;
        QCOMPARE(page.objectName(), QString("UI_LiveStackWidget"));
        QCOMPARE(page.font().pointSize(), 8);
        QVERIFY(page.testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(page.styleSheet(), QString("background-color:#242427;border:0px;"));
        auto* grid = page.findChild<QGridLayout*>("gridLayout");
        QVERIFY(grid);
        QCOMPARE(grid->spacing(), 0);
        QCOMPARE(grid->contentsMargins(), QMargins());
        int row, column, rowSpan, columnSpan;
        // The four numbers are row, column, row span and column span. The split display is at (0,
        // 0), the PTZ panel to its right, and the bar lies below them across both columns.
        grid->getItemPosition(grid->indexOf(p.split()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
        grid->getItemPosition(grid->indexOf(page.ptzPanel()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 1, 1, 1}));
        grid->getItemPosition(grid->indexOf(p.bar()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 1, 2}));
        // The split display's column takes the spare width, while the panel beside it is capped at
        // 174 pixels.
        QCOMPARE(grid->columnStretch(0), 1);
        QCOMPARE(p.split()->objectName(), QString("widget_Live"));
        QCOMPARE(page.ptzPanel()->objectName(), QString("widget_PTZ"));
        QCOMPARE(p.bar()->objectName(), QString("widget_LiveBar"));
        QVERIFY(page.ptzPanel()->isHidden());
        QCOMPARE(page.ptzPanel()->maximumWidth(), 174);
        QCOMPARE(p.bar()->minimumHeight(), 57);
        QCOMPARE(p.bar()->maximumHeight(), 57);
        for (QWidget* popup : QList<QWidget*>{page.reminder(), page.playExistTips(), page.fullScreenTips(),
                                              page.intercomTips(), page.ptzTips()}) {
            // Without a parent each popup is a separate window, which is why the later tests
            // compare its position with screen coordinates rather than page coordinates.
            QVERIFY(!popup->parentWidget());
            QVERIFY(popup->isHidden());
        }
        QVERIFY(!page.IsFullScreen());
    }

    // Pass-through of the bar's and the panel's requests.
    void barAndPanelRequestsLeaveThePage() {
        Page p;
        QSignalSpy photo(&p.page, &UI_LiveStackWidget::sig_Photo);
        QSignalSpy intercom(&p.page, &UI_LiveStackWidget::sig_InterCom);
        QSignalSpy sound(&p.page, &UI_LiveStackWidget::sig_SoundOff);
        QSignalSpy mask(&p.page, &UI_LiveStackWidget::sig_OneClickMasking);
        QSignalSpy alarm(&p.page, &UI_LiveStackWidget::sig_OneKeyAlarm);
        QSignalSpy calibrate(&p.page, &UI_LiveStackWidget::sig_PTZCalibrate);
        QSignalSpy ptz(&p.page, &UI_LiveStackWidget::sig_PTZControl);
        QSignalSpy resolution(&p.page, &UI_LiveStackWidget::sig_ChangeResolution);
        // The signals are emitted on the children directly, without any button press, so this
        // checks only the connections from bar and panel to the page and the order of the
        // arguments.
        emit p.bar()->sig_Photo("a");
        emit p.bar()->sig_InterCom("b");
        emit p.bar()->sig_SoundOff("c");
        emit p.bar()->sig_OneClickMasking("d");
        emit p.bar()->sig_OneKeyAlarm("e", 1);
        emit p.page.ptzPanel()->sig_PTZCalibrate("f");
        emit p.page.ptzPanel()->sig_PTZControl(true, "g", 2, 1);
        QCOMPARE(photo.takeFirst().at(0).toString(), QString("a"));
        QCOMPARE(intercom.takeFirst().at(0).toString(), QString("b"));
        QCOMPARE(sound.takeFirst().at(0).toString(), QString("c"));
        QCOMPARE(mask.takeFirst().at(0).toString(), QString("d"));
        // first() leaves the entry in the spy, so the second argument can still be read on the
        // next line; takeFirst() would have removed it.
        QCOMPARE(alarm.first().at(0).toString(), QString("e"));
        QCOMPARE(alarm.first().at(1).toInt(), 1);
        QCOMPARE(calibrate.takeFirst().at(0).toString(), QString("f"));
        QCOMPARE(ptz.first(), (QList<QVariant>{true, QString("g"), 2, 1}));
        // The quality choice goes to the focused pane, not out of the page.
        p.play(1);
        // Created after play(1), so the start made by the drop is not counted. The page has a
        // resolution signal of its own, which must stay silent: the choice restarts pane 0 with
        // the same device and 1 as the last value, where a plain drop sends 0.
        QSignalSpy starts(&p.page, &UI_LiveStackWidget::sig_LiveStartPlay);
        emit p.bar()->sig_ChangeResolution(Resolution_SD);
        QCOMPARE(resolution.count(), 0);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(starts.first(), (QList<QVariant>{0, Cam(0), 1}));
    }

    void dropStartsPanesAndMarksTheSplitButton() {
        Page p;
        QSignalSpy starts(&p.page, &UI_LiveStackWidget::sig_LiveStartPlay);
        QSignalSpy focusIot(&p.page, &UI_LiveStackWidget::sig_SendLiveFocusIot);
        // The page starts with 6 panes, so seven devices force the next larger layout, which has
        // 8.
        p.play(7);
        QCOMPARE(starts.count(), 7);
        QCOMPARE(starts.at(0), (QList<QVariant>{0, Cam(0), 0}));
        QCOMPARE(starts.at(6).at(1).toString(), Cam(6));
        // Seven first pictures arrive, but only the one in the focused pane may announce its
        // device.
        QCOMPARE(focusIot.count(), 1);
        QCOMPARE(focusIot.at(0).at(0).toString(), Cam(0));
        QCOMPARE(p.split()->SplitCount(), 8);
        // The check is only that the two buttons differ, one chosen and one not, so no state
        // numbers are tied down here.
        QCOMPARE(p.button("pushButton_DSP8")->GetState() != p.button("pushButton_DSP6")->GetState(), true);
    }

    void noticesForDevicesThatCannotBePlaced() {
        Page p;
        p.play(2);
        // cam-1 already plays in pane 1, so it cannot be placed a second time.
        p.page.DragList({Cam(1)});
        QVERIFY(p.page.playExistTips()->isVisible());
        QCOMPARE(Texts(p.page.playExistTips()), ExistText(UI_LivePlayExistTips::VariantAlreadyPlaying));
        // Hidden again before the next step; otherwise the next visibility check would pass on the
        // notice left over from this one.
        p.page.playExistTips()->hide();
        p.page.PlayIot(Cam(0));
        QVERIFY(p.page.playExistTips()->isVisible());
        p.page.playExistTips()->hide();
        // Two panes are taken and the display has 64 in all, so 62 are free and 63 new devices are
        // one too many.
        QStringList many;
        for (int i = 0; i < 63; ++i) many << QString("x-%1").arg(i);
        p.page.DragList(many);
        QVERIFY(p.page.playExistTips()->isVisible());
        QCOMPARE(Texts(p.page.playExistTips()), ExistText(UI_LivePlayExistTips::VariantNoFreePane));
    }

    void recordButtonShowsTheTimeOnTheFocusedPane() {
        Page p;
        p.play(2);
        QSignalSpy records(&p.page, &UI_LiveStackWidget::sig_Record);
        p.record();
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.at(0).at(0).toString(), Cam(0));
        QVERIFY(p.pane(0)->FlowBar());
        // The flow bar pointer is checked on the line before because this line dereferences it.
        QVERIFY(!p.pane(0)->FlowBar()->isHidden());
        // The same signal with the same device id marks both the start and the stop, so the tests
        // tell them apart by their order and count.
        p.click("pushButton_Record");
        QCOMPARE(records.count(), 2);
        QCOMPARE(records.at(1).at(0).toString(), Cam(0));
        QVERIFY(p.pane(0)->FlowBar()->isHidden());
    }

    // Every change that moves the recorded picture away stops the recording first.
    void recordingStopsOnEveryChange_data() {
        // Each string is both the row's name and the value the test branches on, so a new case
        // needs an entry here and a branch there.
        QTest::addColumn<QString>("change");
        for (const char* c : {"focus", "drop", "layout", "swap", "double-click", "play error", "viewing limit",
                              "network lost", "page switch", "close button"})
            QTest::newRow(c) << QString(c);
    }
    void recordingStopsOnEveryChange() {
        QFETCH(QString, change);
        Page p;
        p.play(3);
        // The page is not shown, so the layout is forced to run now. The swap case needs real pane
        // positions to work out where the drag ends.
        p.split()->layout()->activate();
        p.record();
        // Both spies start after record(), so the one sig_Record expected below can only be the
        // stop.
        QSignalSpy records(&p.page, &UI_LiveStackWidget::sig_Record);
        QSignalSpy stops(&p.page, &UI_LiveStackWidget::sig_LiveStopPlay);
        if (change == "focus") {
            emit p.pane(1)->sig_FocusChange(Cam(1), false, 1);
        } else if (change == "drop") {
            p.page.DragList({Cam(9)});
        } else if (change == "layout") {
            p.click("pushButton_DSP9");
        } else if (change == "swap") {
            // The drop point is relative to the dragged pane, while geometry() and pos() are
            // relative to the split display. Subtracting pane 0's position turns the centre of
            // pane 2 into pane 0's own coordinates.
            emit p.pane(0)->sig_DragLive(p.pane(2)->geometry().center() - p.pane(0)->pos(), 0);
        } else if (change == "double-click") {
            p.page.PlayIot(Cam(9));
        } else if (change == "play error") {
            p.page.LivePlayError(0, 1, 0, "lost");
        } else if (change == "viewing limit") {
            // Pane 2 is not the one being recorded, yet its stop ends the recording too, and the
            // stop still leaves the page with pane number 2.
            emit p.pane(2)->sig_LiveStopPlay(2);
            QCOMPARE(stops.count(), 1);
            QCOMPARE(stops.at(0).at(0).toInt(), 2);
        } else if (change == "network lost" || change == "page switch") {
            // Both row names stand for the same call, so they test one path.
            p.page.InterruptRecord();
        } else if (change == "close button") {
            p.click("pushButton_CloseDisplay");
        }
        QCOMPARE(records.count(), 1);
        // The stop must name the device that was being recorded, cam-0, even where the change has
        // already moved the focus or replaced the picture.
        QCOMPARE(records.at(0).at(0).toString(), Cam(0));
        QCOMPARE(p.button("pushButton_Record")->GetState(), 7);
        // Nothing records any more: the same change again sends nothing.
        p.page.InterruptRecord();
        QCOMPARE(records.count(), 1);
    }

    void closeButtonStopsTheFocusedPane() {
        Page p;
        p.play(3);
        // Moves the focus away from pane 0, so the test can tell closing the focused pane from
        // closing the first one.
        emit p.pane(2)->sig_FocusChange(Cam(2), false, 2);
        QSignalSpy stops(&p.page, &UI_LiveStackWidget::sig_LiveStopPlay);
        QSignalSpy focusIot(&p.page, &UI_LiveStackWidget::sig_SendLiveFocusIot);
        p.click("pushButton_CloseDisplay");
        QCOMPARE(stops.count(), 1);
        QCOMPARE(stops.at(0).at(0).toInt(), 2);
        QVERIFY(p.pane(2)->GetLastIotId().isEmpty());
        QCOMPARE(p.pane(1)->GetLastIotId(), Cam(1));
        // The number of focus reports is left open; what counts is that the last one carries an
        // empty id, meaning that the focused pane has no device.
        QVERIFY(focusIot.count() >= 1);
        QVERIFY(focusIot.last().at(0).toString().isEmpty());
    }

    // Opening and closing the panel: the window grows by the panel and gets exactly that width back.
    void ptzPanelAndWindowWidth_data() {
        QTest::addColumn<bool>("maxAtOpen");
        QTest::addColumn<bool>("maxAtClose");
        QTest::addColumn<bool>("byPanelClose");
        // The expected sig_AdjustPTZWidth values in order: true asks the window to grow by the
        // panel, false to give that width back. An empty list means no request at all.
        QTest::addColumn<QList<bool>>("widths");
        QTest::newRow("normal") << false << false << false << QList<bool>{true, false};
        QTest::newRow("normal, panel's close") << false << false << true << QList<bool>{true, false};
        QTest::newRow("maximised") << true << true << false << QList<bool>{};
        // What happened at opening decides. Nothing was added while maximised, so nothing may be
        // taken back later, even though the window is restored by then. The next row is the
        // reverse: the window did grow, so the false still comes at closing while maximised.
        QTest::newRow("opened maximised, closed restored") << true << false << true << QList<bool>{};
        QTest::newRow("opened normal, closed maximised") << false << true << false << QList<bool>{true, false};
    }
    void ptzPanelAndWindowWidth() {
        QFETCH(bool, maxAtOpen);
        QFETCH(bool, maxAtClose);
        QFETCH(bool, byPanelClose);
        QFETCH(QList<bool>, widths);
        Page p;
        p.play(1);
        QSignalSpy adjust(&p.page, &UI_LiveStackWidget::sig_AdjustPTZWidth);
        p.page.SetMaximized(maxAtOpen);
        p.click("pushButton_PTZ");
        QVERIFY(!p.page.ptzPanel()->isHidden());
        p.page.SetMaximized(maxAtClose);
        if (byPanelClose) {
            emit p.page.ptzPanel()->sig_ClosePTZ();
            // When the panel closes itself, the bar's button was not clicked and has to be put
            // back to state 13 by the page.
            QCOMPARE(p.button("pushButton_PTZ")->GetState(), 13);
        } else {
            p.click("pushButton_PTZ");
        }
        QVERIFY(p.page.ptzPanel()->isHidden());
        QList<bool> got;
        for (const auto& args : adjust) got << args.at(0).toBool();
        QCOMPARE(got, widths);
    }

    // A limit report stops the move held on the panel, for the focused pane's device, once.
    void ptzPanelFollowsTheFocusedDevice() {
        Page p;
        setPtz({Cam(0), Cam(1)});
        p.play(2);
        p.click("pushButton_PTZ");
        QSignalSpy commands(&p.page, &UI_LiveStackWidget::sig_PTZControl);
        // No move is held yet, so a limit report must send no stop.
        p.page.PtzLimitReached(Cam(0), 1, 0);
        QCOMPARE(commands.count(), 0);
        QTest::mousePress(p.ptzButton("pushBtn_Up"), Qt::LeftButton);
        // The first report stops the Up move; the repeated report and the release of the button
        // then find nothing held. That leaves one start and one stop from four events.
        p.page.PtzLimitReached(Cam(0), 1, 0);
        p.page.PtzLimitReached(Cam(0), 1, 0);
        QTest::mouseRelease(p.ptzButton("pushBtn_Up"), Qt::LeftButton);
        QCOMPARE(Commands(commands), QStringList({"start cam-0 2", "stop cam-0 -1"}));
        commands.clear();
        // After the focus change the same panel has to send its commands for cam-1. The expected
        // strings in these tests give the action numbers: Left 0, Right 1, Up 2, Down 3.
        emit p.pane(1)->sig_FocusChange(Cam(1), false, 1);
        QTest::mousePress(p.ptzButton("pushBtn_Left"), Qt::LeftButton);
        p.page.PtzLimitReached(Cam(1), 1, 0);
        QTest::mouseRelease(p.ptzButton("pushBtn_Left"), Qt::LeftButton);
        QCOMPARE(Commands(commands), QStringList({"start cam-1 0", "stop cam-1 -1"}));
    }

    void ptzLimitHint() {
        Page p;
        setPtz({Cam(0)});
        p.play(1);
        p.click("pushButton_PTZ");
        UI_PTZTips* hint = p.page.ptzTips();
        QSignalSpy commands(&p.page, &UI_LiveStackWidget::sig_PTZControl);
        // No move held: nothing to explain, nothing to stop.
        p.page.PtzLimitReached(Cam(0), 1, 0);
        QVERIFY(hint->isHidden());
        QCOMPARE(commands.count(), 0);
        QTest::mousePress(p.ptzButton("pushBtn_Right"), Qt::LeftButton);
        p.page.PtzLimitReached(Cam(0), 1, 0);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->pos(), p.centreFor(hint->size()));
        QTest::mouseRelease(p.ptzButton("pushBtn_Right"), Qt::LeftButton);
        QCOMPARE(Commands(commands), QStringList({"start cam-0 1", "stop cam-0 -1"}));
        // Already shown: not moved, but the next held move still stops.
        p.page.move(300, 250);
        // The arrow key on the panel counts as a held move just like the Down button, with action
        // 3.
        QTest::keyPress(p.page.ptzPanel(), Qt::Key_Down);
        p.page.PtzLimitReached(Cam(0), 1, 0);
        QTest::keyRelease(p.page.ptzPanel(), Qt::Key_Down);
        // The page has moved by (100, 100) and so has its centre. The hint was already visible and
        // keeps its old place, so the two no longer match.
        QVERIFY(hint->pos() != p.centreFor(hint->size()));
        QCOMPARE(Commands(commands),
                 QStringList({"start cam-0 1", "stop cam-0 -1", "start cam-0 3", "stop cam-0 -1"}));
    }

    // Closing the panel or moving to a pane of another device stops a held move once; its release is silent.
    void ptzHeldMoveStopsOnce_data() {
        // The three rows end the move in different ways, but all expect the same command list.
        QTest::addColumn<QString>("how");
        QTest::newRow("panel close button") << "close";
        QTest::newRow("bar button") << "bar";
        QTest::newRow("other pane") << "pane";
    }
    void ptzHeldMoveStopsOnce() {
        QFETCH(QString, how);
        Page p;
        setPtz({Cam(0), Cam(1)});
        p.play(2);
        p.click("pushButton_PTZ");
        QSignalSpy commands(&p.page, &UI_LiveStackWidget::sig_PTZControl);
        QTest::mousePress(p.ptzButton("pushBtn_Down"), Qt::LeftButton);
        if (how == "close") {
            QTest::mouseClick(p.page.ptzPanel()->findChild<QPushButton*>("pushButton_close"), Qt::LeftButton);
        } else if (how == "bar") {
            p.click("pushButton_PTZ");
        } else {
            emit p.pane(1)->sig_FocusChange(Cam(1), false, 1);
        }
        QCOMPARE(Commands(commands), QStringList({"start cam-0 3", "stop cam-0 -1"}));
        // The button is still physically held at this point. Letting it go must add no second
        // stop, so the count stays at 2.
        QTest::mouseRelease(p.ptzButton("pushBtn_Down"), Qt::LeftButton);
        QCOMPARE(commands.count(), 2);
    }

    void captureResults_data() {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reminder");
        // Whether the notice should keep the file path. An interrupted recording still leaves a
        // file to open, so it is true there; a failed photo and a recording that is too short have
        // none.
        QTest::addColumn<bool>("file");
        QTest::newRow("photo saved") << true << 0 << int(UI_LiveReminder::Reminder_PhotoSaved) << true;
        QTest::newRow("photo failed") << true << -3 << int(UI_LiveReminder::Reminder_PhotoFailed) << false;
        QTest::newRow("video saved") << false << 0 << int(UI_LiveReminder::Reminder_RecordSaved) << true;
        QTest::newRow("video interrupted")
            << false << -1 << int(UI_LiveReminder::Reminder_RecordInterrupted) << true;
        QTest::newRow("video too short")
            << false << 2 << int(UI_LiveReminder::Reminder_RecordTooShort) << false;
    }
    void captureResults() {
        QFETCH(bool, photo);
        QFETCH(int, status);
        QFETCH(int, reminder);
        QFETCH(bool, file);
        Page p;
        // The path is passed in every row, the failed ones included, so an empty FilePath() shows
        // that the notice dropped it itself.
        const QString path = photo ? "/pics/a.jpg" : "/videos/a.mp4";
        // For a device no pane shows: the notice still comes.
        if (photo) {
            p.page.LivePhotoStatus("nowhere", status, path);
        } else {
            p.page.LiveRecordStatus("nowhere", status, path, 7000);
        }
        UI_LiveReminder* r = p.page.reminder();
        QVERIFY(r->isVisible());
        QCOMPARE(r->Status(), reminder);
        QCOMPARE(r->FilePath(), file ? path : QString());
        const QPoint centre = p.centreFor(r->size());
        // This notice sits 50 pixels above the page's centre, unlike the intercom and PTZ hints,
        // which are exactly centred.
        QCOMPARE(r->pos(), QPoint(centre.x(), centre.y() - 50));
    }

    void intercomErrorHint() {
        Page p;
        p.page.LiveInterComError(Cam(0), 3, "busy");
        UI_IntercomTips* hint = p.page.intercomTips();
        QVERIFY(hint->isVisible());
        // The hint shows the text that belongs to code 3, not the message "busy" passed along with
        // it.
        QCOMPARE(hint->Text(), UI_IntercomTips::CodeText(3));
        QCOMPARE(hint->pos(), p.centreFor(hint->size()));
    }

    void escapeLeavesFullScreenEvenWhenNotIn() {
        Page p;
        QSignalSpy full(&p.page, &UI_LiveStackWidget::sig_FullScreen);
        p.click("pushButton_FullScreen");
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.at(0).at(0).toBool(), true);
        QVERIFY(p.page.IsFullScreen());
        QCOMPARE(p.button("pushButton_FullScreen")->GetState(), 6);
        // Sent straight to the page, as an unshown page has no keyboard focus. sendEvent()
        // delivers at once and does not take ownership, so this event on the stack can be sent
        // again below.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&p.page, &esc);
        QCOMPARE(full.count(), 2);
        QCOMPARE(full.at(1).at(0).toBool(), false);
        QVERIFY(!p.page.IsFullScreen());
        QCOMPARE(p.button("pushButton_FullScreen")->GetState(), 4);
        // Not full screen: Esc still reports the leave and puts the button back.
        QApplication::sendEvent(&p.page, &esc);
        QCOMPARE(full.count(), 3);
        QCOMPARE(full.at(2).at(0).toBool(), false);
        QCOMPARE(p.button("pushButton_FullScreen")->GetState(), 4);
        // Other keys do nothing here.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&p.page, &other);
        QCOMPARE(full.count(), 3);
    }

    void fullScreenEnterAndLeave_data() {
        QTest::addColumn<bool>("cursorOnScreen");
        // (20, 20) is taken to lie on the primary screen. The other row puts the cursor on no
        // screen, where the page has to fall back to the primary one, so both rows expect the same
        // geometry.
        QTest::newRow("screen under the cursor") << true;
        QTest::newRow("no screen under the cursor") << false;
    }
    void fullScreenEnterAndLeave() {
        QFETCH(bool, cursorOnScreen);
        // The page needs a parent here, because leaving full screen has to bring back both the
        // parent and the original window flags. The holder also deletes the page.
        QWidget holder;
        auto* page = new UI_LiveStackWidget(&holder);
        const Qt::WindowFlags before = page->windowFlags();
        QCursor::setPos(cursorOnScreen ? QPoint(20, 20) : QPoint(-20000, -20000));
        QSignalSpy full(page, &UI_LiveStackWidget::sig_FullScreen);
        page->SetFullScreen(true);
        // All three flags must be set: Window 1 + FramelessWindowHint 2048 + WindowStaysOnTopHint
        // 262144 = 264193.
        QCOMPARE(int(page->windowFlags() & (Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)),
                 264193);
        QCOMPARE(page->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(page->fullScreenTips()->isVisible());
        const QPoint tipsAt(page->x() + page->width() / 2 - page->fullScreenTips()->width() / 2,
                            page->y() + page->height() / 2 - page->fullScreenTips()->height() / 2);
        QCOMPARE(page->fullScreenTips()->pos(), tipsAt);
        QCOMPARE(full.count(), 1);
        QCOMPARE(page->liveBar()->findChild<UI_PushButton*>("pushButton_FullScreen")->GetState(), 6);
        page->SetFullScreen(false);
        QCOMPARE(page->windowFlags(), before);
        QCOMPARE(page->parentWidget(), &holder);
        QVERIFY(page->fullScreenTips()->isHidden());
        QCOMPARE(full.count(), 2);
        QCOMPARE(full.at(1).at(0).toBool(), false);
    }

    void resetLiveStopsEverything() {
        Page p;
        p.play(7);
        QSignalSpy stops(&p.page, &UI_LiveStackWidget::sig_LiveStopPlay);
        p.page.ResetLive();
        // Every one of the 64 panes sends a stop, not just the seven that play, so receivers also
        // get stops for panes without a device.
        QCOMPARE(stops.count(), 64);
        for (int i = 0; i < 64; ++i) QVERIFY(p.pane(i)->GetLastIotId().isEmpty());
        QCOMPARE(p.split()->SplitCount(), 6);
        QVERIFY(!p.button("pushButton_Photo")->isEnabled());
        // The split buttons are back on 6.
        const int six = p.button("pushButton_DSP6")->GetState();
        UI_LiveBar fresh;
        QCOMPARE(six, fresh.findChild<UI_PushButton*>("pushButton_DSP6")->GetState());
        QCOMPARE(p.button("pushButton_DSP8")->GetState(),
                 fresh.findChild<UI_PushButton*>("pushButton_DSP8")->GetState());
    }

    void resultsReachTheFocusedPaneAndTheBar() {
        Page p;
        p.play(2);
        QSignalSpy info(&p.page, &UI_LiveStackWidget::sig_GetSingleIotInfo);
        // The call names no device; the page has to ask for the information of the focused pane's
        // device, cam-0.
        p.page.UpdateOneClickMasking();
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.at(0).at(0).toString(), Cam(0));
        p.page.LiveStreamTypeStatus(Cam(0), 1);
        QCOMPARE(p.button("pushButton_Resolution")->GetState(), 20);
        p.page.LiveStreamTypeStatus(Cam(0), 0);
        QCOMPARE(p.button("pushButton_Resolution")->GetState(), 19);
        // Offline push of a shown device: its pane shows the offline page.
        p.page.UpdateIotStatus(Cam(1), 3, 1700000000000LL);
        QVERIFY(!p.pane(1)->LiveTips()->isHidden());
        QVERIFY(p.pane(0)->LiveTips()->isHidden());
        // The pane keeps its device id while it shows the offline page. Without it there would be
        // nothing to retry when the network returns.
        QCOMPARE(p.pane(1)->GetIotId(), Cam(1));
        // The network's return retries it.
        QSignalSpy starts(&p.page, &UI_LiveStackWidget::sig_LiveStartPlay);
        p.page.NetworkReconnected();
        QVERIFY(starts.count() >= 1);
        QCOMPARE(p.pane(1)->GetLastIotId(), Cam(1));
    }

    void clearRememberPlaySavesTheStartLayout() {
        Page p;
        p.play(3);
        // Saving the layout runs in the thread pool, so the stored value may be read only after
        // the pool is idle. The same holds after ClearRememberPlay().
        QThreadPool::globalInstance()->waitForDone();
        // The saved list has one entry for each of the 64 panes, although only three of them play.
        // Clearing leaves an empty list but keeps the starting count of 6.
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().list.size(), 64);
        p.page.ClearRememberPlay();
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().count, 6);
        QVERIFY(RememberPlayConfig::instance().GetRememberPlay().list.isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included below,
// after the class definition. Without it the test would not link.
KVS_TEST_MAIN(TestLivePage)
#include "tst_live_page.moc"
