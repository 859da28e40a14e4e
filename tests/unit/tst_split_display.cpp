// The live split display: layouts and their stream qualities and overlay styles, focus, drops and
// double-clicks from the device tree, pane swaps, enlarging, the device-list check, and the remembered
// layout (ordered saves, restore with validation, owner account).
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

#include "Common/DataPaths.h"
#include "Common/IotModel.h"
#include "Common/RememberPlayConfig.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/live/UI_Live.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveTips.h"
#include "UI/MainWindow/DisplayWidget/live/UI_SplitDisplay.h"

// Drives a live split display through its slots, its drop handler and the signals of its panes,
// then checks the panes, the emitted signals and the saved layout file. Test functions build a
// local Fixture around one display, while the device list in IotModel and the file behind
// RememberPlayConfig are shared by the whole process, so init() resets both before a test or data
// row. Saves run on the global thread pool; a test that reads the file has to call WaitForSaves()
// first. A restore test goes the other way: it writes a layout with writeLayout(), builds the
// display and then calls ContinuePlay().
Q_DECLARE_METATYPE(QVector<QRect>)
Q_DECLARE_METATYPE(RememberPlayItem_t)
Q_DECLARE_METATYPE(QVector<RememberPlayItem_t>)

namespace {

// The number is padded to two digits, so Cam(3) gives "cam-03" and Cam(40) gives "cam-40".
// Devices, tree entries and saved entries take their ids from here, which is what makes them
// match.
QString Cam(int i) { return QStringLiteral("cam-%1").arg(i, 2, 10, QLatin1Char('0')); }

// The look of an overlay: the style sheets of its labels and buttons.
QString OverlayLook(const QWidget* tips) {
    // Labels come first and buttons second, joined in child order. Two overlays compare equal only
    // when they have the same widgets in the same order with identical style sheets.
    QStringList sheets;
    for (const QLabel* l : tips->findChildren<QLabel*>()) sheets << l->styleSheet();
    for (const QPushButton* b : tips->findChildren<QPushButton*>()) sheets << b->styleSheet();
    return sheets.join('|');
}

// Takes the reference from a fresh overlay instead of fixed style text, so the tests keep working
// when the style sheets themselves change and fail only when a pane has the wrong one of the two
// styles.
QString Look(bool compact) {
    UI_LiveTips tips;
    tips.SetCompactStyle(compact);
    return OverlayLook(&tips);
}

// Blocks until the global pool has no work left. Without it a test could read the layout file
// before the last save has reached it.
void WaitForSaves() { QThreadPool::globalInstance()->waitForDone(); }

}  // namespace

// State inside the display is new for a test because Fixture is a local object; anything kept in
// the singletons survives it and has to be reset in init().
class TestSplitDisplay : public QObject {
    Q_OBJECT

    // The split display under test, placed on screen coordinates with the cursor over it.
    struct Fixture {
        UI_SplitDisplay split;
        // The position and size are set before the cursor, because cursorInside() maps a point of
        // the widget to the screen and would otherwise aim at the old place.
        Fixture() {
            split.move(100, 100);
            split.resize(800, 600);
            cursorInside();
        }
        // DragList() takes no position and goes by the global cursor, so the cursor has to be over
        // the display for a drop to count. Tests that move it away call this again.
        void cursorInside() { QCursor::setPos(split.mapToGlobal(QPoint(40, 40))); }
        // Looks a pane up by its place on the screen, while split.Pane(i) looks it up by its own
        // index. The two agree until panes are swapped.
        UI_Live* at(int position) const { return split.DisplayOrder().at(position); }
        // Plays devices in the first n panes in display order, as drops would.
        void play(int n, int first = 0) {
            // Pane k in display order gets device first + k, so play(3, 12) puts cam-12, cam-13
            // and cam-14 into the first three places and replaces what was there.
            for (int k = 0; k < n; ++k) at(k)->SelIot(Cam(first + k), true);
        }
        QStringList playing() const {
            QStringList ids;
            // One entry per pane in display order, hidden ones included. An idle pane gives an
            // empty string, and so does a pane on its error page, although that one still has its
            // device in GetIotId().
            for (UI_Live* pane : split.DisplayOrder()) ids << pane->GetLastIotId();
            return ids;
        }
        int playingCount() const {
            int n = 0;
            for (const QString& id : playing()) n += !id.isEmpty();
            return n;
        }
        // Applies pending layout changes at once. Without an event loop run, geometry() would
        // still return the rectangles from before the last change.
        void activate() { split.layout()->activate(); }
    };

    // Replaces the whole device list with cam-00 up to n - 1. Numbers found in offline get status
    // 3, the others status 1; the restore and status tests depend on that difference.
    static void setDevices(int n, const QSet<int>& offline = {}) {
        QVector<Iot_DeviceInfo> devices;
        for (int i = 0; i < n; ++i) {
            Iot_DeviceInfo d;
            d.iotId = Cam(i);
            d.status = offline.contains(i) ? 3 : 1;
            d.statusTime = 1700000000000LL;
            devices << d;
        }
        IotModel::instance().SetDeviceList(devices);
    }
    // A flat tree: every device is a top-level entry without children. The recorder with a channel
    // is built by hand in restoreOfChannelsOnly().
    static QVector<DeviceTree_t> tree(int n) {
        QVector<DeviceTree_t> list;
        for (int i = 0; i < n; ++i) {
            DeviceTree_t t;
            t.iotId = Cam(i);
            list << t;
        }
        return list;
    }
    static void writeLayout(int count, const QVector<RememberPlayItem_t>& list) {
        RememberPlayInfo_t info;
        info.count = count;
        info.list = list;
        // QVERIFY in a helper leaves only the helper when it fails. The failure is recorded, but
        // the calling test runs on to its own checks.
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(info));
    }
    // Builds the 64 entries of an unswapped layout, entry i pointing to pane i. A pane missing
    // from ids gets an empty device, so {{0, Cam(3)}} fills pane 0 and leaves 63 entries idle.
    static QVector<RememberPlayItem_t> homeEntries(const QMap<int, QString>& ids = {}) {
        QVector<RememberPlayItem_t> list;
        for (int i = 0; i < 64; ++i) list.append({i, ids.value(i)});
        return list;
    }

private slots:
    // The order matters: a save still running from the previous test could write the file again
    // after the folder was removed. The account goes back to empty because one test changes it,
    // and 70 devices cover the highest camera number used here, 64.
    void init() {
        WaitForSaves();
        QDir(DataFolder()).removeRecursively();
        RememberPlayConfig::instance().SetAccount(QString());
        setDevices(70);
    }
    // The test's display is already destroyed here, but its saves may still be queued. Waiting
    // keeps them from running into whatever comes next.
    void cleanup() { WaitForSaves(); }

    // Fixes the state that ResetSplit() and a rejected restore return to: six panes, focus on pane
    // 0 and no devices.
    void startState() {
        Fixture f;
        QCOMPARE(f.split.objectName(), QString("UI_SplitDisplay"));
        QCOMPARE(f.split.SplitCount(), 6);
        QCOMPARE(f.split.ShownPanes().size(), 6);
        // All 64 panes exist from the start and a layout only shows or hides them, so Pane(i) is
        // valid for 0 to 63 whatever the split count is.
        for (int i = 0; i < 64; ++i) {
            QCOMPARE(f.split.Pane(i)->GetIndex(), i);
            QCOMPARE(f.split.Pane(i)->IsLiveFocus(), i == 0);
            QCOMPARE(f.split.Pane(i)->isHidden(), i >= 6);
        }
        QVERIFY(f.split.Pane(0)->styleSheet().contains("#FF801F"));
        // Resolution 0 is high definition and 1 the lower quality. In the layout of six only the
        // big first slot uses 0.
        QCOMPARE(f.split.Pane(0)->GetResolution(), 0);
        for (int i = 1; i < 6; ++i) QCOMPARE(f.split.Pane(i)->GetResolution(), 1);
        QCOMPARE(f.split.RememberList().size(), 64);
        for (int i = 0; i < 64; ++i) {
            QCOMPARE(f.split.RememberList().at(i).index, i);
            QVERIFY(f.split.RememberList().at(i).sIotId.isEmpty());
        }
    }

    // The focused pane of a new display is drawn with the orange frame, the others with the grey one.
    void startFocusFrameIsDrawn() {
        // Reads real pixels, since a style sheet can be set on a widget without its frame being
        // painted. The window must be exposed and the layout applied before the panes are grabbed.
        Fixture f;
        f.split.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        f.activate();
        const QImage focused = f.split.Pane(0)->grab().toImage();
        const QImage other = f.split.Pane(1)->grab().toImage();
        // The samples sit on the outermost pixel, halfway along the left and top edges, so even a
        // frame one pixel wide is caught.
        QCOMPARE(focused.pixelColor(0, focused.height() / 2), QColor("#FF801F"));
        QCOMPARE(focused.pixelColor(focused.width() / 2, 0), QColor("#FF801F"));
        QCOMPARE(other.pixelColor(0, other.height() / 2), QColor("#2D2D2E"));
    }

    // Every layout: the panes shown, the high-definition slots, the overlay style and where each slot lies
    // (as fractions of the area: x, y, width, height in twelfths... of a 960 x 960 area).
    void layouts_data() {
        // The cells are listed in slot order, not in reading order, because the position in the
        // list is the display position checked in layouts().
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("hdSlots");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QVector<QRect>>("cells");  // in units of the area divided by `grid`
        QTest::addColumn<int>("grid");
        auto square = [](int n) {
            QVector<QRect> cells;
            // Fills row by row: with n = 3, slot 5 lands in column 5 % 3 = 2 and row 5 / 3 = 1.
            for (int k = 0; k < n * n; ++k) cells << QRect(k % n, k / n, 1, 1);
            return cells;
        };
        QTest::newRow("1") << 1 << 1 << false << square(1) << 1;
        // Four is the only layout with more than one high-definition slot. Equal grids from nine
        // panes up have none.
        QTest::newRow("4") << 4 << 4 << false << square(2) << 2;
        // The big slot takes 2 x 2 cells and the five small ones the rest: 4 + 5 = 9 cells, a full
        // 3 x 3 grid.
        QTest::newRow("6") << 6 << 1 << false
                           << QVector<QRect>{{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1},
                                             {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}}
                           << 3;
        // The big slot takes 3 x 3 cells of a 4 x 4 grid, and seven small ones fill the right
        // column and the bottom row: 9 + 7 = 16.
        QTest::newRow("8") << 8 << 1 << false
                           << QVector<QRect>{{0, 0, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1},
                                             {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}
                           << 4;
        QTest::newRow("9") << 9 << 0 << false << square(3) << 3;
        // Slot 0 is the 2 x 2 block in the middle. Slots 1 to 4 run along the top, 5 to 8 along
        // the bottom, then 9 and 10 go down the left side and 11 and 12 down the right.
        QTest::newRow("13") << 13 << 1 << false
                            << QVector<QRect>{{1, 1, 2, 2}, {0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1},
                                              {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1},
                                              {0, 1, 1, 1}, {0, 2, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}}
                            << 4;
        QTest::newRow("16") << 16 << 0 << false << square(4) << 4;
        QTest::newRow("25") << 25 << 0 << false << square(5) << 5;
        // The only layout with the compact overlay; the switches to and from 64 are therefore the
        // ones that have to change the style.
        QTest::newRow("64") << 64 << 0 << true << square(8) << 8;
    }
    void layouts() {
        QFETCH(int, count);
        QFETCH(int, hdSlots);
        QFETCH(bool, compact);
        QFETCH(QVector<QRect>, cells);
        QFETCH(int, grid);
        Fixture f;
        // An area every layout divides without remainders.
        f.split.resize(960, 960);
        // One interrupt is expected in every row. That includes the row for 6, which the display
        // already shows, so choosing the current layout again still ends a recording.
        QSignalSpy interrupts(&f.split, &UI_SplitDisplay::sig_InterruptRecord);
        f.split.slot_ChangeDisplay(count);
        QCOMPARE(interrupts.count(), 1);
        QCOMPARE(f.split.SplitCount(), count);
        QCOMPARE(f.split.ShownPanes().size(), count);
        f.activate();
        const QString look = Look(compact);
        // 960 divides evenly by the grids 1, 2, 3, 4, 5 and 8. For 13 panes the unit is 240, which
        // puts slot 0 at 240,240 with a size of 480 x 480.
        const int unit = 960 / grid;
        for (int k = 0; k < 64; ++k) {
            UI_Live* pane = f.at(k);
            QCOMPARE(pane->GetIndex(), k);
            // Panes beyond the count only have to be hidden; cells has no entry for them, so the
            // checks below must not be reached.
            if (k >= count) {
                QVERIFY(pane->isHidden());
                continue;
            }
            QVERIFY(!pane->isHidden());
            QCOMPARE(pane->GetResolution(), k < hdSlots ? 0 : 1);
            QCOMPARE(OverlayLook(pane->LiveTips()), look);
            const QRect expected(cells[k].x() * unit, cells[k].y() * unit, cells[k].width() * unit,
                                 cells[k].height() * unit);
            const QRect got = pane->geometry();
            // Two pixels of tolerance leave room for narrow gaps between panes, while a pane in a
            // wrong cell is off by at least 120 pixels.
            QVERIFY2(qAbs(got.x() - expected.x()) <= 2 && qAbs(got.y() - expected.y()) <= 2 &&
                         qAbs(got.width() - expected.width()) <= 2 && qAbs(got.height() - expected.height()) <= 2,
                     qPrintable(QString("slot %1: %2,%3 %4x%5").arg(k).arg(got.x()).arg(got.y()).arg(got.width()).arg(
                         got.height())));
        }
        WaitForSaves();
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().count, count);
    }

    // An unsupported number is stored as the split count and logged once, but the six panes stay
    // as they were. SplitCount() and the number of shown panes can therefore differ after such a
    // call.
    void unknownCountKeepsTheArrangement() {
        Fixture f;
        ErrorCapture errors;
        f.split.slot_ChangeDisplay(7);
        QCOMPARE(errors.lines().filter("Change SplitDisplay Error, please check!").size(), 1);
        QCOMPARE(f.split.SplitCount(), 7);
        QCOMPARE(f.split.ShownPanes().size(), 6);
    }

    // Nine has no high-definition slot and thirteen has one, so the two rows cover both outcomes
    // for pane 0 on leaving the compact layout.
    void switchingFrom64Restores_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("9") << 9;
        QTest::newRow("13") << 13;
    }
    void switchingFrom64Restores() {
        QFETCH(int, count);
        Fixture f;
        f.split.slot_ChangeDisplay(64);
        f.split.slot_ChangeDisplay(count);
        const QString normal = Look(false);
        for (UI_Live* pane : f.split.ShownPanes()) QCOMPARE(OverlayLook(pane->LiveTips()), normal);
        // Counts over all shown panes, so a second pane wrongly left in high definition fails the
        // test even when pane 0 is right.
        int hd = 0;
        for (UI_Live* pane : f.split.ShownPanes()) hd += pane->GetResolution() == 0;
        QCOMPARE(hd, count == 13 ? 1 : 0);
        QCOMPARE(f.split.Pane(0)->GetResolution(), count == 13 ? 0 : 1);
    }

    // A playing pane whose quality changes with the layout restarts with the new quality.
    void qualityChangeRestartsThePane() {
        // The spy is created after play(), which keeps the first starts out of the count. Panes 2
        // and 3 also change from 1 to 0, but they are idle and must not start anything.
        Fixture f;
        f.play(2);
        QSignalSpy starts(&f.split, &UI_SplitDisplay::sig_LiveStartPlay);
        f.split.slot_ChangeDisplay(4);
        // Pane 0 stays high definition; pane 1 goes from 1 to 0 and starts again.
        QCOMPARE(starts.count(), 1);
        // The arguments of the start signal are the pane index, the device id and the quality.
        QCOMPARE(starts.at(0).at(0).toInt(), 1);
        QCOMPARE(starts.at(0).at(1).toString(), Cam(1));
        QCOMPARE(starts.at(0).at(2).toInt(), 0);
    }

    void drops_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("playingBefore");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<int>("layoutAfter");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QList<int>>("positions");  // where the new devices went
        QTest::addColumn<QString>("notice");
        QTest::newRow("3 into empty 6") << 6 << 0 << QStringList{Cam(40), Cam(41), Cam(42)} << 6 << false
                                        << QList<int>{0, 1, 2} << "";
        // All six panes are busy, so seven places are needed and the next layout that has them is
        // 8. The new device goes into position 6, the first free one.
        QTest::newRow("7th device expands to 8") << 6 << 6 << QStringList{Cam(40)} << 8 << true << QList<int>{6}
                                                 << "";
        // The device that already plays is skipped without a notice, because there is still a new
        // one to place. The notice appears only when nothing new is left, as in the next row.
        QTest::newRow("one of two already plays") << 6 << 2 << QStringList{Cam(0), Cam(40)} << 6 << false
                                                  << QList<int>{2} << "";
        QTest::newRow("all already play") << 6 << 2 << QStringList{Cam(0), Cam(1)} << 6 << false << QList<int>{}
                                          << "exist";
        // Five ids are dropped while four panes are free. Cam(0) already plays and the other four
        // would fit, yet the row expects the refusal with nothing placed: the size of the whole
        // drop counts, not only its new devices.
        QTest::newRow("more than free panes") << 64 << 60
                                              << QStringList{Cam(0), Cam(61), Cam(62), Cam(63), Cam(64)} << 64
                                              << false << QList<int>{} << "over";
        // Ten devices play while only four panes are shown. The hidden ones count as occupied, so
        // the drop needs 11 places and skips 9 for the layout of 13.
        QTest::newRow("11th device expands to 13") << 4 << 10 << QStringList{Cam(40)} << 13 << true
                                                   << QList<int>{10} << "";
        // The upper limit: 64 devices fit exactly, and the display goes from 1 to 64 in a single
        // step. The lambdas run on the spot to build the ids and the positions 0 to 63.
        QTest::newRow("64 fill the biggest") << 1 << 0 << [] {
            QStringList ids;
            for (int i = 0; i < 64; ++i) ids << Cam(i);
            return ids;
        }() << 64 << true << [] {
            QList<int> p;
            for (int i = 0; i < 64; ++i) p << i;
            return p;
        }() << "";
    }
    void drops() {
        QFETCH(int, layout);
        QFETCH(int, playingBefore);
        QFETCH(QStringList, dropped);
        QFETCH(int, layoutAfter);
        QFETCH(bool, expanded);
        QFETCH(QList<int>, positions);
        QFETCH(QString, notice);
        Fixture f;
        // When more devices should play than the layout shows, they are started in a layout of 16
        // that shows them all, and the display is then reduced. The row with ten devices goes 16,
        // play, 4.
        f.split.slot_ChangeDisplay(playingBefore > layout ? 16 : layout);
        f.play(playingBefore);
        if (playingBefore > layout) f.split.slot_ChangeDisplay(layout);
        QCOMPARE(f.split.SplitCount(), layout);
        const QStringList before = f.playing();

        // The spies come after the setup, because the layout changes above emit some of the same
        // signals.
        QSignalSpy buttons(&f.split, &UI_SplitDisplay::sig_ContinuePlayBtn);
        QSignalSpy exist(&f.split, &UI_SplitDisplay::sig_AlreadyExistLive);
        QSignalSpy over(&f.split, &UI_SplitDisplay::sig_PlayOverSplit);
        QSignalSpy interrupts(&f.split, &UI_SplitDisplay::sig_InterruptRecord);
        f.split.DragList(dropped);

        QCOMPARE(f.split.SplitCount(), layoutAfter);
        QCOMPARE(f.split.ShownPanes().size(), layoutAfter);
        QCOMPARE(buttons.count(), expanded ? 1 : 0);
        if (expanded) QCOMPARE(buttons.at(0).at(0).toInt(), layoutAfter);
        QCOMPARE(exist.count(), notice == "exist" ? 1 : 0);
        QCOMPARE(over.count(), notice == "over" ? 1 : 0);
        // A drop that places devices interrupts recording exactly once, also when it enlarges the
        // layout on the way; a refused one does not touch the recording.
        QCOMPARE(interrupts.count(), positions.isEmpty() ? 0 : 1);
        QStringList expected = before;
        int next = 0;
        // Works out the expected panes from the state before the drop. For {Cam(0), Cam(40)} with
        // two playing, Cam(0) is passed over and Cam(40) takes positions.at(0), which is 2.
        for (const QString& id : dropped) {
            if (before.contains(id) || positions.isEmpty()) continue;
            expected[positions.at(next++)] = id;
        }
        QCOMPARE(f.playing(), expected);
        WaitForSaves();
        // Every placed device is remembered in its pane's entry.
        const RememberPlayInfo_t saved = RememberPlayConfig::instance().GetRememberPlay();
        // Rows that place nothing skip this check, since a refused drop gives no reason for a
        // save.
        if (!positions.isEmpty()) {
            QCOMPARE(saved.list.size(), 64);
            for (int p : positions) QCOMPARE(saved.list.at(p).iot, expected.at(p));
        }
    }

    // A drop is accepted only with the cursor strictly inside the display and at least one device
    // in the list.
    void dropOutsideOrEmptyIsIgnored() {
        Fixture f;
        QSignalSpy starts(&f.split, &UI_SplitDisplay::sig_LiveStartPlay);
        QSignalSpy interrupts(&f.split, &UI_SplitDisplay::sig_InterruptRecord);
        QCursor::setPos(f.split.mapToGlobal(QPoint(-5, 40)));
        f.split.DragList({Cam(1)});
        // On the border itself: not strictly inside.
        QCursor::setPos(f.split.mapToGlobal(QPoint(0, 40)));
        f.split.DragList({Cam(1)});
        f.cursorInside();
        f.split.DragList({});
        QCOMPARE(starts.count(), 0);
        QCOMPARE(interrupts.count(), 0);
        QCOMPARE(f.playingCount(), 0);
        // The same device is accepted once the cursor is inside, which shows that the drops above
        // were refused for their position and not for the device.
        f.split.DragList({Cam(1)});
        QCOMPARE(starts.count(), 1);
    }

    void focusFollowsThePress() {
        Fixture f;
        f.play(3);
        QSignalSpy interrupts(&f.split, &UI_SplitDisplay::sig_InterruptRecord);
        QSignalSpy selected(&f.split, &UI_SplitDisplay::sig_SelLiveView);
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        QSignalSpy buttons(&f.split, &UI_SplitDisplay::sig_UpdateBtnState);
        // The pane's own signal is emitted directly instead of simulating a mouse press, so this
        // covers how the display reacts, not how a pane detects the press.
        emit f.split.Pane(2)->sig_FocusChange(Cam(2), false, 2);
        QCOMPARE(interrupts.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), Cam(2));
        QCOMPARE(focusIot.count(), 1);
        QCOMPARE(focusIot.at(0).at(0).toString(), Cam(2));
        QVERIFY(!f.split.Pane(0)->IsLiveFocus());
        QVERIFY(f.split.Pane(2)->IsLiveFocus());
        // At least one update is required, not an exact number, because a focus change may refresh
        // the buttons more than once.
        QVERIFY(buttons.count() >= 1);
        QCOMPARE(f.split.GetFocusIndex(), 2);
        // The focused pane again: nothing.
        emit f.split.Pane(2)->sig_FocusChange(Cam(2), false, 2);
        QCOMPARE(interrupts.count(), 1);
        QCOMPARE(selected.count(), 1);
    }

    void playIotUsesTheFocusedPane() {
        Fixture f;
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        QSignalSpy exist(&f.split, &UI_SplitDisplay::sig_AlreadyExistLive);
        // An idle pane can hold the focus too, hence the empty device id.
        emit f.split.Pane(3)->sig_FocusChange(QString(), false, 3);
        f.split.PlayIot(Cam(5));
        QCOMPARE(f.split.Pane(3)->GetLastIotId(), Cam(5));
        QCOMPARE(focusIot.last().at(0).toString(), Cam(5));
        // Replaces what the focused pane played.
        f.split.PlayIot(Cam(6));
        QCOMPARE(f.split.Pane(3)->GetLastIotId(), Cam(6));
        // Replacing a device in the focused pane is no duplicate. The notice comes only with the
        // next call, which asks for a device that is already playing.
        QCOMPARE(exist.count(), 0);
        f.split.PlayIot(Cam(6));
        QCOMPARE(exist.count(), 1);
        // No focused pane: pane 0 takes the focus and the device.
        f.split.Pane(3)->SetLiveFocus(false);
        f.split.PlayIot(Cam(7));
        QVERIFY(f.split.Pane(0)->IsLiveFocus());
        QCOMPARE(f.split.Pane(0)->GetLastIotId(), Cam(7));
    }

    void swapThenLayoutGoesHome() {
        Fixture f;
        f.play(3);
        // The drop point below is computed from pane geometry, so the layout has to be applied
        // first.
        f.activate();
        QSignalSpy interrupts(&f.split, &UI_SplitDisplay::sig_InterruptRecord);
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        UI_Live* first = f.split.Pane(0);
        UI_Live* third = f.split.Pane(2);
        // Pane 0 released over the middle of pane 2, in pane 0's coordinates.
        const QPoint over = third->geometry().center() - first->pos();
        f.split.slot_DragLive(over, 0);
        QCOMPARE(interrupts.count(), 1);
        QCOMPARE(f.at(0), third);
        QCOMPARE(f.at(2), first);
        // RememberList() follows the display order and names the pane in each place: after the
        // swap, place 0 holds pane 2 with its device and place 2 holds pane 0.
        QCOMPARE(f.split.RememberList().at(0).index, 2);
        QCOMPARE(f.split.RememberList().at(0).sIotId, Cam(2));
        QCOMPARE(f.split.RememberList().at(2).index, 0);
        QCOMPARE(focusIot.count(), 1);
        QCOMPARE(focusIot.at(0).at(0).toString(), Cam(0));
        // The big slot now shows pane 2, in high definition.
        QCOMPARE(third->GetResolution(), 0);
        WaitForSaves();
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().list.at(0).iot, Cam(2));

        // A drop on no pane, or on itself, changes nothing.
        f.activate();
        // Pane 2 now fills the big slot. The first point lies outside every pane and the second
        // falls inside pane 2 itself, so neither finds another pane to swap with.
        f.split.slot_DragLive(QPoint(-500, -500), 2);
        f.split.slot_DragLive(QPoint(5, 5), 2);
        QCOMPARE(f.at(0), third);

        // Changing the layout undoes swaps. Devices stay with their panes, so cam-00, cam-01 and
        // cam-02 are back in the first three places.
        f.split.slot_ChangeDisplay(9);
        for (int k = 0; k < 64; ++k) QCOMPARE(f.at(k)->GetIndex(), k);
        QCOMPARE(f.split.RememberList().at(0).index, 0);
        QCOMPARE(f.split.RememberList().at(0).sIotId, Cam(0));
        QCOMPARE(f.split.RememberList().at(2).sIotId, Cam(2));
        QCOMPARE(f.playing().mid(0, 3), (QStringList{Cam(0), Cam(1), Cam(2)}));
    }

    void enlargeAndRestore() {
        Fixture f;
        f.split.slot_ChangeDisplay(64);
        // The second argument is the wanted state: true enlarges the pane, false brings the layout
        // back.
        emit f.split.Pane(5)->sig_LiveDoubleClicked(5, true);
        QCOMPARE(f.split.ShownPanes(), QList<UI_Live*>{f.split.Pane(5)});
        QCOMPARE(OverlayLook(f.split.Pane(5)->LiveTips()), Look(false));
        // Enlarging hides the other 63 panes but leaves the split count at 64, which tells the
        // display what to go back to. The pane wears the normal overlay only while it is enlarged.
        QCOMPARE(f.split.SplitCount(), 64);
        emit f.split.Pane(5)->sig_LiveDoubleClicked(5, false);
        QCOMPARE(f.split.ShownPanes().size(), 64);
        QCOMPARE(OverlayLook(f.split.Pane(5)->LiveTips()), Look(true));
    }

    void hiddenPanesKeepPlaying() {
        Fixture f;
        f.split.slot_ChangeDisplay(16);
        f.play(10);
        QSignalSpy stops(&f.split, &UI_SplitDisplay::sig_LiveStopPlay);
        // Going from 16 to 4 hides six of the ten playing panes. Hiding must not stop them, so all
        // ten still count and no stop is emitted.
        f.split.slot_ChangeDisplay(4);
        QCOMPARE(f.split.ShownPanes().size(), 4);
        QCOMPARE(f.playingCount(), 10);
        QCOMPARE(stops.count(), 0);
    }

    void stopFocusedPane() {
        Fixture f;
        f.play(2);
        emit f.split.Pane(1)->sig_FocusChange(Cam(1), false, 1);
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        QCOMPARE(f.split.GetFocusIndex(), 1);
        f.split.stopFocusPlay();
        QVERIFY(f.split.Pane(1)->GetLastIotId().isEmpty());
        QCOMPARE(f.split.Pane(0)->GetLastIotId(), Cam(0));
        QCOMPARE(focusIot.count(), 1);
        // The focus stays on the stopped pane, and listeners learn through an empty id that it has
        // no device now.
        QVERIFY(focusIot.at(0).at(0).toString().isEmpty());
        QVERIFY(f.split.RememberList().at(1).sIotId.isEmpty());
        WaitForSaves();
        const RememberPlayInfo_t saved = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(saved.list.at(0).iot, Cam(0));
        // The stop is saved as well. Otherwise the next restore would bring the closed device
        // back.
        QVERIFY(saved.list.at(1).iot.isEmpty());
    }

    // Without a focused pane the index falls back to 0 and an error is logged, so a result of 0
    // alone does not prove that pane 0 has the focus.
    void focusIndexWithoutFocus() {
        Fixture f;
        f.split.Pane(0)->SetLiveFocus(false);
        ErrorCapture errors;
        QCOMPARE(f.split.GetFocusIndex(), 0);
        QCOMPARE(errors.lines()
                     .filter("Can't find focus wid, please check the close btn state and focus state.")
                     .size(),
                 1);
    }

    // A pane whose device left the device list goes idle and its player is told to stop.
    void deviceLeavesTheList_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused pane") << true;
        QTest::newRow("other pane") << false;
    }
    void deviceLeavesTheList() {
        QFETCH(bool, focused);
        Fixture f;
        f.play(3);
        // Pane 0 has the focus from the start, so only the second row needs to move it, here to
        // pane 2, whose device stays in the list.
        if (!focused) emit f.split.Pane(2)->sig_FocusChange(Cam(2), false, 2);
        setDevices(70, {});
        QVector<Iot_DeviceInfo> devices = IotModel::instance().GetDeviceList();
        devices.removeAt(0);  // cam-00 is gone
        IotModel::instance().SetDeviceList(devices);
        QSignalSpy stops(&f.split, &UI_SplitDisplay::sig_LiveStopPlay);
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        // Replacing the list in the model comes first; this call is what compares the panes with
        // it.
        f.split.UpdateDeviceList();
        QVERIFY(f.split.Pane(0)->GetLastIotId().isEmpty());
        // Both ids are cleared here, unlike after a play error, so a later reconnect has no device
        // left to retry in this pane.
        QVERIFY(f.split.Pane(0)->GetIotId().isEmpty());
        QCOMPARE(f.split.Pane(1)->GetLastIotId(), Cam(1));
        QCOMPARE(stops.count(), 1);
        QCOMPARE(stops.at(0).at(0).toInt(), 0);
        QCOMPARE(focusIot.count(), focused ? 1 : 0);
    }

    void resultsReachThePanesOfTheirIndexOrDevice() {
        Fixture f;
        f.play(2);
        // The first argument is the pane index, so only pane 1 fails and pane 0 goes on playing.
        f.split.LivePlayError(1, 5, 0, "boom");
        QVERIFY(f.split.Pane(1)->GetLastIotId().isEmpty());
        QCOMPARE(f.split.Pane(1)->GetIotId(), Cam(1));
        QCOMPARE(f.split.Pane(0)->GetLastIotId(), Cam(0));
        // The error page keeps the device: a status change of it reaches the pane, and the network's
        // return retries it.
        QSignalSpy starts(&f.split, &UI_SplitDisplay::sig_LiveStartPlay);
        f.split.NetworkReconnected();
        QCOMPARE(starts.count(), 2);
        QCOMPARE(f.split.Pane(1)->GetLastIotId(), Cam(1));
        // A status change is addressed by device id, not by pane index. Status 3 puts the pane of
        // cam-00 on its error page and leaves pane 1 alone.
        f.split.UpdateIotStatus(Cam(0), 3, 1700000000000LL);
        QVERIFY(!f.split.Pane(0)->LiveTips()->isHidden());
        QCOMPARE(f.split.Pane(0)->LiveTips()->CurrentPage(), int(UI_LiveTips::PageError));
        QVERIFY(f.split.Pane(1)->LiveTips()->isHidden());
        QSignalSpy requested(&f.split, &UI_SplitDisplay::sig_GetSingleIotInfo);
        f.split.RequestFocusIotInfo();
        QCOMPARE(requested.count(), 1);
    }

    void resetStopsEveryPane() {
        Fixture f;
        f.split.slot_ChangeDisplay(16);
        f.play(5);
        QSignalSpy stops(&f.split, &UI_SplitDisplay::sig_LiveStopPlay);
        f.split.ResetSplit();
        // The stop goes out for all 64 panes, not just for the five that play, so nothing depends
        // on a pane's own idea of whether it is playing.
        QCOMPARE(stops.count(), 64);
        QCOMPARE(f.playingCount(), 0);
        QCOMPARE(f.split.SplitCount(), 6);
        QCOMPARE(f.split.ShownPanes().size(), 6);
        QVERIFY(f.split.Pane(0)->IsLiveFocus());
        // Nothing is saved: the file still has the five devices.
        WaitForSaves();
        // The file still holds 16 and the fifth device, so a display that was reset can later be
        // restored to what the user had.
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().count, 16);
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().list.at(4).iot, Cam(4));
    }

    // Many changes in a row start overlapping saves; the file ends with the last one.
    void savesKeepTheLastChange() {
        Fixture f;
        const QList<int> counts{4, 9, 16, 25, 1, 13, 64, 8};
        // The last round has round = 4, so play(3, 12) leaves cam-12 in pane 0. That is the value
        // the file must show at the end, not one from an earlier round.
        for (int round = 0; round < 5; ++round) {
            for (int c : counts) f.split.slot_ChangeDisplay(c);
            f.play(3, round * 3);
        }
        f.split.slot_ChangeDisplay(25);
        WaitForSaves();
        const RememberPlayInfo_t saved = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(saved.count, 25);
        QCOMPARE(saved.list.size(), 64);
        // Compares all 64 saved entries with the list in memory, so a file put together from an
        // older and a newer save would show up.
        for (int i = 0; i < 64; ++i) QCOMPARE(saved.list.at(i).iot, f.split.RememberList().at(i).sIotId);
        QCOMPARE(saved.list.at(0).iot, Cam(12));
    }

    void clearingSavesTheStartLayout() {
        Fixture f;
        f.play(2);
        f.split.ClearRememberPlay();
        WaitForSaves();
        const RememberPlayInfo_t saved = RememberPlayConfig::instance().GetRememberPlay();
        QCOMPARE(saved.count, 6);
        // Clearing writes an empty list, while ordinary saves write 64 entries. A file with this
        // content restores no device.
        QVERIFY(saved.list.isEmpty());
    }

    void restore() {
        // Written before the display exists. The saved panes 0, 1 and 5 leave a gap, which shows
        // that devices return to their own panes and do not move up.
        writeLayout(9, homeEntries({{0, Cam(3)}, {1, Cam(4)}, {5, Cam(8)}}));
        Fixture f;
        QSignalSpy buttons(&f.split, &UI_SplitDisplay::sig_ContinuePlayBtn);
        QSignalSpy focus(&f.split, &UI_SplitDisplay::sig_FocusChange);
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        QSignalSpy selected(f.split.Pane(0), &UI_Live::sig_SelIotSuccess);
        f.split.ContinuePlay(tree(20));
        QCOMPARE(f.split.SplitCount(), 9);
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.at(0).at(0).toInt(), 9);
        QCOMPARE(f.split.Pane(0)->GetLastIotId(), Cam(3));
        QCOMPARE(f.split.Pane(1)->GetLastIotId(), Cam(4));
        QCOMPARE(f.split.Pane(5)->GetLastIotId(), Cam(8));
        QCOMPARE(f.playingCount(), 3);
        // Restoring does not report a selection as a user's choice of a device would. Listeners
        // hear of it only through the focus signals, once for the device in pane 0.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.at(0).at(0).toString(), Cam(3));
        QCOMPARE(focusIot.last().at(0).toString(), Cam(3));
    }

    void restoreKeepsTheSwappedOrder() {
        QVector<RememberPlayItem_t> list = homeEntries({{0, Cam(1)}, {3, Cam(2)}});
        // After the swap, place 0 names pane 3 with cam-02 and place 3 names pane 0 with cam-01.
        // The order of the entries carries the arrangement and the index inside an entry names the
        // pane.
        std::swap(list[0], list[3]);
        writeLayout(4, list);
        Fixture f;
        f.split.ContinuePlay(tree(10));
        QCOMPARE(f.at(0), f.split.Pane(3));
        QCOMPARE(f.at(3), f.split.Pane(0));
        QCOMPARE(f.at(0)->GetLastIotId(), Cam(2));
    }

    void restoreSkipsOfflineFocusedDevice() {
        // Only cam-03 gets status 3. It is in the tree and in the file, so its status is the one
        // reason for leaving pane 0 empty.
        setDevices(20, {3});
        writeLayout(6, homeEntries({{0, Cam(3)}, {1, Cam(4)}}));
        Fixture f;
        QSignalSpy focusIot(&f.split, &UI_SplitDisplay::sig_SendLiveFocusIot);
        f.split.ContinuePlay(tree(20));
        QVERIFY(f.split.Pane(0)->GetLastIotId().isEmpty());
        QCOMPARE(f.split.Pane(1)->GetLastIotId(), Cam(4));
        QCOMPARE(focusIot.count(), 1);
        QVERIFY(focusIot.at(0).at(0).toString().isEmpty());
        // The skipped device also leaves the remembered list, and the focus signal carries an
        // empty id because the focused pane 0 has nothing to play.
        QVERIFY(f.split.RememberList().at(0).sIotId.isEmpty());
    }

    // What a damaged or foreign file restores: nothing, or only the sound entries.
    void restoreValidation_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<RememberPlayItem_t>>("list");
        QTest::addColumn<QStringList>("playing");  // panes 0..3 after the restore
        QTest::addColumn<int>("splitAfter");
        auto home = [](const QMap<int, QString>& ids) { return homeEntries(ids); };
        QTest::newRow("sound") << 4 << home({{0, Cam(1)}, {2, Cam(2)}}) << QStringList{Cam(1), "", Cam(2), ""} << 4;
        // Two kinds of damage are told apart. A bad count, a wrong number of entries or a bad
        // index rejects the whole file and keeps the layout of 6; a bad device only loses its own
        // entry and the saved count of 4 still applies.
        QTest::newRow("count 0") << 0 << home({{0, Cam(1)}}) << QStringList{"", "", "", ""} << 6;
        QTest::newRow("count 7") << 7 << home({{0, Cam(1)}}) << QStringList{"", "", "", ""} << 6;
        QTest::newRow("count 65") << 65 << home({{0, Cam(1)}}) << QStringList{"", "", "", ""} << 6;
        QTest::newRow("count -4") << -4 << home({{0, Cam(1)}}) << QStringList{"", "", "", ""} << 6;
        QTest::newRow("63 entries") << 4 << home({{0, Cam(1)}}).mid(0, 63) << QStringList{"", "", "", ""} << 6;
        QVector<RememberPlayItem_t> twice = home({{0, Cam(1)}});
        // Pane 0 is now named twice and pane 5 not at all, so the entries no longer give every
        // pane one place.
        twice[5].index = 0;
        QTest::newRow("index twice") << 4 << twice << QStringList{"", "", "", ""} << 6;
        QVector<RememberPlayItem_t> outside = home({{0, Cam(1)}});
        // Valid indexes run from 0 to 63, so 64 is the first one past the end.
        outside[63].index = 64;
        QTest::newRow("index out of range") << 4 << outside << QStringList{"", "", "", ""} << 6;
        // The first entry with a device keeps it and the repeated one stays idle, in line with the
        // rule that a device plays in one pane only.
        QTest::newRow("device twice") << 4 << home({{0, Cam(1)}, {1, Cam(1)}}) << QStringList{Cam(1), "", "", ""}
                                      << 4;
        QTest::newRow("device not in the tree") << 4 << home({{0, Cam(1)}, {1, "cam-gone"}})
                                                << QStringList{Cam(1), "", "", ""} << 4;
    }
    void restoreValidation() {
        QFETCH(int, count);
        QFETCH(QVector<RememberPlayItem_t>, list);
        QFETCH(QStringList, playing);
        QFETCH(int, splitAfter);
        writeLayout(count, list);
        Fixture f;
        f.split.ContinuePlay(tree(20));
        QCOMPARE(f.playing().mid(0, 4), playing);
        QCOMPARE(f.split.SplitCount(), splitAfter);
        // Checked after every row, so a damaged file may not disturb the numbering of the panes
        // either.
        for (int i = 0; i < 64; ++i) QCOMPARE(f.split.Pane(i)->GetIndex(), i);
    }

    void restoreOfChannelsOnly() {
        DeviceTree_t nvr;
        nvr.iotId = "nvr-1";
        DeviceTree_t ch;
        ch.iotId = Cam(9);
        // The channel hangs below the recorder in the tree, and further down in the device list as
        // well, since a restore uses both.
        nvr.children << ch;
        Iot_DeviceInfo recorder;
        recorder.iotId = "nvr-1";
        Iot_DeviceInfo channel;
        channel.iotId = Cam(9);
        channel.parentIotId = "nvr-1";
        recorder.children << channel;
        IotModel::instance().SetDeviceList({recorder});
        // The file names the recorder itself for pane 0 and its channel for pane 1. Only the
        // channel is played; a recorder with channels is no picture source of its own.
        writeLayout(4, homeEntries({{0, "nvr-1"}, {1, Cam(9)}}));
        Fixture f;
        f.split.ContinuePlay({nvr});
        QVERIFY(f.split.Pane(0)->GetLastIotId().isEmpty());
        QCOMPARE(f.split.Pane(1)->GetLastIotId(), Cam(9));
    }

    // The layout belongs to the account that saved it.
    void anotherAccountRestoresNothing() {
        // The account has to be set before the layout is written, because the owner is stored with
        // the save.
        RememberPlayConfig::instance().SetAccount("cn|86|alice");
        writeLayout(4, homeEntries({{0, Cam(1)}}));
        RememberPlayConfig::instance().SetAccount("cn|86|bob");
        {
            // The inner block destroys this display before the account changes back, so the second
            // one starts from the beginning.
            Fixture f;
            f.split.ContinuePlay(tree(20));
            QCOMPARE(f.playingCount(), 0);
            QCOMPARE(f.split.SplitCount(), 6);
        }
        RememberPlayConfig::instance().SetAccount("cn|86|alice");
        Fixture f;
        f.split.ContinuePlay(tree(20));
        // Also shows that the refused restore for the other account left the file intact.
        QCOMPARE(f.split.Pane(0)->GetLastIotId(), Cam(1));
        // Only a digest of the account is in the file.
        QFile file(RememberPlayConfig::instance().FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Searches the raw bytes, so the name would be found in any field of the file.
        QVERIFY(!file.readAll().contains("alice"));
    }

    void olderSaveNeverWinsOverALaterOne() {
        RememberPlayInfo_t older;
        older.count = 4;
        // BeginSave() hands out the number that fixes a save's place in the order. It is taken
        // when the change happens, not when a pool thread gets round to writing.
        const quint64 first = RememberPlayConfig::instance().BeginSave(older);
        RememberPlayInfo_t later;
        later.count = 9;
        const quint64 second = RememberPlayConfig::instance().BeginSave(later);
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(later, second));
        // The late writer is told that it succeeded, but its layout is dropped because a save with
        // a higher number is already in the file: the count stays 9 and does not go back to 4.
        QVERIFY(RememberPlayConfig::instance().SetRememberPlay(older, first));
        QCOMPARE(RememberPlayConfig::instance().GetRememberPlay().count, 9);
    }
};

// The test class with Q_OBJECT is defined in this source file and not in a header, so its
// generated moc code has to be included after it.
KVS_TEST_MAIN(TestSplitDisplay)
#include "tst_split_display.moc"
