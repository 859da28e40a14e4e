// The shared widget bases: dragging by the top strip, the icon-state table of the push button.
#include <QIcon>
#include <QImage>
#include <QMouseEvent>

#include "TestSupport.h"
#include "UiProbe.h"
#include "UI/Common/UI_MoveWidget.h"
#include "UI/Common/UI_PushButton.h"

namespace {

// Renders the icon in its Off state and converts the result to one fixed pixel format. QImage
// equality depends on format as well as pixels, so pictures from different sources can be compared
// only after this conversion.
QImage ImageOf(const QIcon& icon, const QSize& size, QIcon::Mode mode) {
    return icon.pixmap(size, mode, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
}


// Sends a mouse event and reports whether the widget accepted it.
bool Send(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons held) {
    // The global point is mapped from where the widget stands at this call. If a previous event
    // has moved the window, the same local point gives a different global one.
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    // A new QMouseEvent starts out accepted. Clearing the flag makes a true result mean that the
    // event was accepted during delivery, not that nobody touched it.
    event.setAccepted(false);
    // sendEvent delivers synchronously, so the event can live on the stack, and callers can read
    // the new window position as soon as Send returns.
    QCoreApplication::sendEvent(w, &event);
    return event.isAccepted();
}

}  // namespace

// Each private slot is a test that Qt Test runs by itself. A slot with the suffix _data runs first
// and supplies the rows for the slot it is named after, so the two names must change together. The
// tests build their own widgets and share no state, so their order does not matter.
class TestWidgetBases : public QObject {
    Q_OBJECT

private slots:
    // The rows bracket the edge of the strip: 39 is the last y that drags and 40 the first that
    // does not.
    void dragStripIsTheTop40Pixels_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("drags");
        QTest::newRow("y 0") << 0 << true;
        QTest::newRow("y 39") << 39 << true;
        QTest::newRow("y 40") << 40 << false;
        QTest::newRow("y 100") << 100 << false;
    }
    void dragStripIsTheTop40Pixels() {
        QFETCH(int, y);
        QFETCH(bool, drags);
        UI_MoveWidget w;
        w.setGeometry(100, 100, 300, 200);
        w.show();
        // The window must be on screen before its position is read, otherwise a late placement by
        // the window system could be mistaken for a drag.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The start is read back instead of assumed to be (100, 100), since the window system may
        // place the window elsewhere.
        const QPoint before = w.pos();
        // A left press is accepted whether or not it lies in the strip.
        QVERIFY(Send(&w, QEvent::MouseButtonPress, QPoint(50, y), Qt::LeftButton, Qt::LeftButton));
        Send(&w, QEvent::MouseMove, QPoint(80, y + 20), Qt::NoButton, Qt::LeftButton);
        // The shift is the move point minus the press point: (80, y + 20) - (50, y) = (30, 20). In
        // the row y 39 the move ends at y 59, below the strip, and must still drag, so the place
        // of the press decides, not that of the move.
        QCOMPARE(w.pos(), drags ? before + QPoint(30, 20) : before);
    }

    void fullScreenPressReturnsToNormalAndDrags() {
        UI_MoveWidget w;
        w.resize(300, 200);
        w.showFullScreen();
        QVERIFY(w.isFullScreen());
        Send(&w, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!w.isFullScreen());
        // Read after the press, because leaving full screen changes the geometry. The drag is
        // measured from the restored position.
        const QPoint before = w.pos();
        Send(&w, QEvent::MouseMove, QPoint(15, 12), Qt::NoButton, Qt::LeftButton);
        // The move is mapped from the restored window, so the grab point has to remain local (10,
        // 10) across the switch: (15, 12) - (10, 10) = (5, 2).
        QCOMPARE(w.pos(), before + QPoint(5, 2));
    }

    void moveWithoutHeldButtonDoesNothing() {
        UI_MoveWidget w;
        w.setGeometry(100, 100, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint before = w.pos();
        Send(&w, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        // The release was lost: no button is held any more.
        Send(&w, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::NoButton);
        // The press was in the strip and began a drag. If the move handler ignored the held
        // buttons, the window would jump by (50, 50) here.
        QCOMPARE(w.pos(), before);
    }

    void rightPressIsIgnoredAndAnyReleaseEndsTheDrag() {
        UI_MoveWidget w;
        w.setGeometry(100, 100, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint start = w.pos();
        // A right press alone starts nothing and is left as it came.
        QVERIFY(!Send(&w, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton));
        Send(&w, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::RightButton);
        QCOMPARE(w.pos(), start);

        // A right press during a drag does not end it.
        Send(&w, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        Send(&w, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        Send(&w, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
        // From (10, 10) to (20, 10) is a shift of (10, 0), still counted from the left press,
        // although a right press came in between.
        QCOMPARE(w.pos(), start + QPoint(10, 0));

        // A right release ends it.
        QVERIFY(Send(&w, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::RightButton, Qt::LeftButton));
        const QPoint after = w.pos();
        // Left is still reported as held, so a check of the held buttons alone would continue the
        // drag. The window stays put only if the release itself ended it.
        Send(&w, QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(w.pos(), after);
    }

    void constructorAppliesNoIcon() {
        // State 8 has a row in the icon table, so the null icon below shows that the constructor
        // stores the number without looking up a picture. SetState does that.
        UI_PushButton b(nullptr, 8);
        QCOMPARE(b.GetState(), 8);
        QVERIFY(b.icon().isNull());
        UI_PushButton plain;
        QCOMPARE(plain.GetState(), 0);
    }

    // Spells out the expected icon table independently of the button's own. An empty disabled path
    // means the state has no disabled picture of its own. On and off pairs often share one, such
    // as 7 and 8 with RecordD.png.
    void everyTableStateShowsItsIcons_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QSize>("size");
        const QString play = ":/img/icon/mainWindow/play/";
        const QString pb = ":/img/icon/mainWindow/playback/";
        const QString d = ":/img/icon/mainWindow/playback/disable/";
        const QString msg = ":/img/icon/mainWindow/Msg/";
        const QSize s32(32, 32), s16(16, 16), src(52, 32), spd(45, 32), tick(15, 15);
        struct Row {
            int state;
            QString normal, disabled;
            QSize size;
        };
        // Paths must match the resource names letter for letter, including spellings such as
        // alramD.png. The numbers skip 39 to 46, 64 and 65, which statesWithoutRowKeepTheIcon
        // samples.
        const QList<Row> rows = {
            {1, play + "shut.png", d + "closeD.png", s32},
            {2, ":/img/icon/mainWindow/max.png", "", s16},
            {3, ":/img/icon/mainWindow/maxed.png", "", s16},
            {4, play + "fullscreen.png", "", s32},
            {5, play + "photo.png", d + "photoD.png", s32},
            {6, play + "fullscreening.png", "", s32},
            {7, play + "Record.png", d + "RecordD.png", s32},
            {8, play + "Recording.png", d + "RecordD.png", s32},
            {9, play + "microphone.png", d + "intercomD.png", s32},
            {10, play + "microphoneOn.png", d + "intercomD.png", s32},
            {11, play + "sound.png", d + "soundoffD.png", s32},
            {12, play + "soundoff.png", d + "soundoffD.png", s32},
            {13, play + "PTZ.png", d + "PTZD.png", s32},
            {14, play + "PTZSelected.png", d + "PTZD.png", s32},
            {15, play + "eye.png", d + "eyeD.png", s32},
            {16, play + "eyeoff.png", d + "eyeD.png", s32},
            {17, play + "alarm.png", d + "alramD.png", s32},
            {18, play + "alarming.png", d + "alramD.png", s32},
            {19, play + "SQ.png", d + "SQD.png", s32},
            {20, play + "HQ.png", d + "HQD.png", s32},
            {21, play + "DSP1.png", "", s32},
            {22, play + "DSP1Selected.png", "", s32},
            {23, play + "DSP4.png", "", s32},
            {24, play + "DSP4Selected.png", "", s32},
            {25, play + "DSP6.png", "", s32},
            {26, play + "DSP6Selected.png", "", s32},
            {27, play + "DSP8.png", "", s32},
            {28, play + "DSP8Selected.png", "", s32},
            {29, play + "DSP9.png", "", s32},
            {30, play + "DSP9Selected.png", "", s32},
            {31, play + "DSP13.png", "", s32},
            {32, play + "DSP13Selected.png", "", s32},
            {33, play + "DSP16.png", "", s32},
            {34, play + "DSP16Selected.png", "", s32},
            {35, play + "DSP25.png", "", s32},
            {36, play + "DSP25Selected.png", "", s32},
            {37, play + "DSP64.png", "", s32},
            {38, play + "DSP64Selected.png", "", s32},
            {47, pb + "pause.png", d + "continueD.png", s32},
            {48, pb + "continue.png", d + "continueD.png", s32},
            {49, pb + "SD.png", "", src},
            {50, pb + "SD1.png", "", src},
            {51, pb + "Cloud.png", "", src},
            {52, pb + "Cloud1.png", "", src},
            {53, pb + "1x.png", d + "1xD.png", spd},
            {54, pb + "2x.png", d + "2xD.png", spd},
            {55, pb + "4x.png", d + "4xD.png", spd},
            {56, pb + "8x.png", d + "8xD.png", spd},
            {57, pb + "16x.png", d + "16xD.png", spd},
            {58, pb + "x2.png", d + "x2D.png", spd},
            {59, pb + "x4.png", d + "x4D.png", spd},
            {60, pb + "x8.png", d + "x8D.png", spd},
            {61, pb + "increase.png", d + "increaseD.png", s32},
            {62, pb + "decrease.png", d + "decreaseD.png", s32},
            {63, pb + "RefreshVod.png", d + "RefreshVodD.png", s32},
            {66, msg + "checked.png", "", tick},
            {67, msg + "unchecked.png", "", tick},
            {68, msg + "msg_mute_on.png", "", s32},
            {69, msg + "msg_mute_off.png", "", s32},
            {70, msg + "msg_play.png", "", s32},
            {71, msg + "msg_pause.png", "", s32},
            {72, ":/img/icon/mainWindow/devicemanage/Reboot_enable.png",
             ":/img/icon/mainWindow/devicemanage/Reboot_disable.png", s32},
        };
        // Gathers the state numbers in row order. List equality depends on order, so a new row
        // must be put at the same place here as in TableStates, and a state added on one side only
        // fails the comparison.
        QList<int> states;
        for (const Row& r : rows) {
            QTest::newRow(qPrintable(QString::number(r.state)))
                << r.state << r.normal << r.disabled << r.size;
            states << r.state;
        }
        // The table holds exactly these states.
        QCOMPARE(UI_PushButton::TableStates(), states);
    }
    void everyTableStateShowsItsIcons() {
        QFETCH(int, state);
        QFETCH(QString, normal);
        QFETCH(QString, disabled);
        QFETCH(QSize, size);
        // Icons made from missing files give equal empty pictures, so the pixel comparison below
        // would pass with a wrong path on both sides. Checking that the file exists rules that
        // out.
        QVERIFY2(QFile::exists(normal), qPrintable(normal));
        if (!disabled.isEmpty()) QVERIFY2(QFile::exists(disabled), qPrintable(disabled));

        UI_PushButton b;
        b.SetState(state);
        QCOMPARE(b.GetState(), state);
        QCOMPARE(b.iconSize(), size);
        const QImage shown = ImageOf(b.icon(), size, QIcon::Normal);
        QVERIFY(UiProbe::HasInk(shown));
        QCOMPARE(shown, ImageOf(QIcon(normal), size, QIcon::Normal));
        if (!disabled.isEmpty()) {
            // The reference loads the disabled file as an icon of its own and asks for Normal
            // mode. Asking it for Disabled would make Qt grey the picture a second time.
            QCOMPARE(ImageOf(b.icon(), size, QIcon::Disabled), ImageOf(QIcon(disabled), size, QIcon::Normal));
        }
    }

    void statesWithoutRowKeepTheIcon_data() {
        QTest::addColumn<int>("state");
        // The values lie around and inside the gaps: 0 and -1 below the first row, 39 and 46 at
        // the ends of one gap, 64 and 65 filling the other, 73 just past the last row and 100 far
        // beyond.
        for (int s : {0, 39, 46, 64, 65, 73, 100, -1}) QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void statesWithoutRowKeepTheIcon() {
        QFETCH(int, state);
        UI_PushButton b;
        // State 5 has a row with size 32 by 32, which gives the button a known icon and size to
        // keep.
        b.SetState(5);
        // The cache key identifies the icon's contents and changes when another icon is set. An
        // equal key later proves that the icon was not replaced, even by one that looks the same.
        const qint64 key = b.icon().cacheKey();
        b.SetState(state);
        // The number is stored even without a row, so GetState and the icon on show can disagree
        // from here on.
        QCOMPARE(b.GetState(), state);
        QCOMPARE(b.icon().cacheKey(), key);
        QCOMPARE(b.iconSize(), QSize(32, 32));
    }

    void sameStateTwiceRebuildsTheSameIcon() {
        UI_PushButton b;
        b.SetState(7);
        const QImage first = ImageOf(b.icon(), QSize(32, 32), QIcon::Normal);
        const qint64 key = b.icon().cacheKey();
        b.SetState(7);
        // An early return in SetState for an unchanged state would keep the key and fail here.
        QVERIFY(b.icon().cacheKey() != key);  // a new icon object
        QCOMPARE(ImageOf(b.icon(), QSize(32, 32), QIcon::Normal), first);
    }

    void newStateDropsTheOldDisabledPicture() {
        UI_PushButton b;
        b.SetState(1);
        const QImage closeD =
            ImageOf(QIcon(":/img/icon/mainWindow/playback/disable/closeD.png"), QSize(32, 32), QIcon::Normal);
        QCOMPARE(ImageOf(b.icon(), QSize(32, 32), QIcon::Disabled), closeD);
        // State 1 has a disabled picture and state 4 has none. Adding the new file to the existing
        // icon would leave closeD.png in place for Disabled mode, so the icon has to be built
        // afresh.
        b.SetState(4);
        // With no disabled file, Qt derives the greyed look from the normal picture. A plain icon
        // from the same file gives the reference for it.
        const QImage derived =
            ImageOf(QIcon(":/img/icon/mainWindow/play/fullscreen.png"), QSize(32, 32), QIcon::Disabled);
        QVERIFY(ImageOf(b.icon(), QSize(32, 32), QIcon::Disabled) != closeD);
        QCOMPARE(ImageOf(b.icon(), QSize(32, 32), QIcon::Disabled), derived);
    }
};

KVS_TEST_MAIN(TestWidgetBases)
#include "tst_widget_bases.moc"
