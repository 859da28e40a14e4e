// The PTZ panel: the command sequences it sends for held buttons and arrow keys, its speeds, its
// calibration and close requests, and the PTZ limit notice.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "Common/IotModel.h"
#include "PlaybackFixtures.h"
#include "TestLanguage.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"
#include "UI/MainWindow/DisplayWidget/live/UI_PTZTips.h"

namespace {

// A Qt message handler is a plain function and cannot capture anything, so the collected lines
// need static storage. The test that uses them clears the list first.
QStringList s_messages;
// Qt's complaints about file names (the platform's own notes are left out).
void CollectMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("QFSFileEngine"))) s_messages << message;
}

// These ids are entered into the model by init(), each with its own mix of PTZ and speed ability,
// so a test picks its case by choosing an id.
const QString kCam = QStringLiteral("ptz-cam");        // PTZ with speeds
const QString kDual = QStringLiteral("ptz-dual");      // two-lens channel with PTZ and speeds
const QString kNoSpeed = QStringLiteral("ptz-plain");  // PTZ without speeds
const QString kFixed = QStringLiteral("fixed-cam");    // no PTZ


// Both PTZ fields get the same value, so the fixture never describes a device on which they
// disagree. Everything else keeps the defaults of Iot_Properties.
void SetPtz(const QString& id, int ptz, int speed) {
    Iot_Properties p;
    p.SupportPTZ = ptz;
    p.ptzSupported = ptz;
    p.PtzSpeedEnable = speed;
    IotModel::instance().SetIotProperties(id, p);
}

// One command becomes one line of text, for example "start ptz-cam 2 0", so a whole sequence can
// be compared as a list and a failure prints readably. Action codes are 0 left, 1 right, 2 up, 3
// down, and -1 in a stop.
QString Cmd(bool start, const QString& id, int action, int speed) {
    return QStringLiteral("%1 %2 %3 %4").arg(start ? "start" : "stop").arg(id).arg(action).arg(speed);
}

// sendEvent() delivers the key directly to the widget and returns after it was handled, so neither
// keyboard focus nor the event loop matters and the commands can be checked on the next line.
void SendKey(QWidget* w, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Every test gets its own panel and a freshly filled model from init(), and cleanup() removes
// both. The tests drive the panel by simulated input or direct calls and then compare cmds with
// the full expected sequence.
class TestPTZ : public QObject {
    Q_OBJECT

    UI_PTZ* ptz = nullptr;
    // Commands in the order the panel sent them. Comparing the whole list also catches extra or
    // repeated commands.
    QStringList cmds;

    // QVERIFY cannot be used in a function that returns a value, so a missing button ends the
    // program with its name.
    QPushButton* button(const char* name) {
        auto* b = ptz->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!b) qFatal("missing button %s", name);
        return b;
    }

private slots:
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    void init() {
        IotModel& m = IotModel::instance();
        // The model is a singleton that outlives each test, so it is emptied before the new
        // devices go in.
        m.ClearAll();
        Iot_DeviceInfo rec = Device("rec", "pk-dual-lens");
        rec.categoryKey = "NVR";
        Iot_DeviceInfo ch = Device(kDual, "pk-dual-lens");
        // The two-lens device is a channel below a recorder: parentIotId holds the recorder's id
        // and the channel is listed among its children. The fields are filled in before the
        // channel is added to that list.
        ch.parentIotId = "rec";
        ch.channelNumber = 1;
        rec.children << ch;
        m.SetDeviceList({Device(kCam, "pk-cam"), Device(kNoSpeed, "pk-cam"), Device(kFixed, "pk-cam"), rec});
        SetPtz(kCam, 1, 1);
        SetPtz(kDual, 1, 1);
        SetPtz(kNoSpeed, 1, 0);
        SetPtz(kFixed, 0, 0);

        ptz = new UI_PTZ();
        ptz->show();
        cmds.clear();
        // The lambda runs during the emission, as sender and receiver live in the same thread, so
        // cmds is up to date as soon as an input call returns. Nothing sent before this point is
        // recorded.
        connect(ptz, &UI_PTZ::sig_PTZControl, this, [this](bool start, QString id, int action, int speed) {
            cmds << Cmd(start, id, action, speed);
        });
    }
    // Qt Test calls this after a failed test too, so the panel is freed in either case. It goes
    // before the model is emptied.
    void cleanup() {
        delete ptz;
        ptz = nullptr;
        IotModel::instance().ClearAll();
    }

    void constructionLooks() {
        QCOMPARE(ptz->objectName(), QStringLiteral("UI_PTZ"));
        QCOMPARE(ptz->focusPolicy(), Qt::StrongFocus);
        QVERIFY(ptz->testAttribute(Qt::WA_StyledBackground));
        auto* pad = ptz->findChild<QWidget*>("widget_PTZ");
        QVERIFY(pad);
        QCOMPARE(pad->size(), QSize(123, 123));
        QVERIFY(pad->styleSheet().contains("PTZDefault.png"));
        QCOMPARE(button("pushBtn_Up")->size(), QSize(41, 41));
        QCOMPARE(button("pushBtn_Up")->styleSheet(),
                 QStringLiteral("background-color:rgba(0,0,0,0);image: none;"));
        // A new panel starts at high speed, which is speed 0 in the commands. Tests that never
        // choose a speed therefore expect 0.
        QCOMPARE(button("pushButton_High")->styleSheet(),
                 QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZHighSelected.png);"));
        QCOMPARE(button("pushButton_Reset")->size(), QSize(144, 30));
        QVERIFY(cmds.isEmpty());
    }

    // The arrows are as transparent as with an empty picture address, and draw without asking for a file.
    void arrowsShowThePadWithoutFileLookups() {
        s_messages.clear();
        // The handler is global to the process. It is put back before the first check, because a
        // failed QVERIFY or QCOMPARE returns at once and would leave it installed for later tests.
        const QtMessageHandler previous = qInstallMessageHandler(CollectMessage);
        UI_PTZ panel;
        // A device with PTZ enables the arrows, so the pictures are compared in the state in which
        // they can be used.
        panel.SetIot(kCam);
        panel.show();
        const bool exposed = QTest::qWaitForWindowExposed(&panel);
        auto* pad = panel.findChild<QWidget*>("widget_PTZ");
        const QImage ours = pad->grab().toImage();
        // A copy of the messages so far. Those caused by the second style are added to s_messages
        // and do not reach this list.
        const QStringList oursMessages = s_messages;
        // The look of an empty picture address, which asks for a file with no name.
        for (auto* b : pad->findChildren<QPushButton*>())
            b->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);image: url();"));
        const QImage emptyAddress = pad->grab().toImage();
        qInstallMessageHandler(previous);
        QVERIFY(exposed);
        QCOMPARE(oursMessages, QStringList());
        // Proves that the collector works: the empty address does produce this message, so the
        // empty list above means that our own style caused none.
        QVERIFY(s_messages.contains(QStringLiteral("QFSFileEngine::open: No file name specified")));
        QCOMPARE(emptyAddress, ours);
        // Without the arrows' own picture rule the pad's picture would be drawn again in each of them.
        panel.findChild<QPushButton*>("pushBtn_Up")
            ->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
        // The counter-check for the comparison above: if the grab did not notice a change in the
        // arrows' style, equal pictures would mean nothing.
        QVERIFY(pad->grab().toImage() != ours);
    }

    void textsAreTranslated_data() { TestLanguage::addRows(); }
    void textsAreTranslated() {
        QFETCH(bool, english);
        TestLanguage lang;
        // The language is chosen before the two widgets are built, so their texts come from the
        // right translation.
        QVERIFY(lang.use(english));
        UI_PTZ panel;
        UI_PTZTips tips;
        const QString title = panel.findChild<QLabel*>("label_Title")->text();
        const QString tip = tips.findChild<QLabel*>("label")->text();
        QCOMPARE(title, english ? QStringLiteral("PTZ Control") : QStringLiteral("云台控制"));
        QCOMPARE(panel.findChild<QPushButton*>("pushButton_Reset")->text(),
                 english ? QStringLiteral("Reset") : QStringLiteral("复位"));
        QCOMPARE(tip, english ? QStringLiteral("Unable to rorate further")
                              : QString::fromUtf8("云台已转到极限位置，无法继续转动"));
    }

    // The rows cover all four directions and two speeds. Middle is sent as 1 and high as 0.
    void heldButtonRepeatsEverySecond_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("speedButton");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("padPicture");
        QTest::newRow("up, middle") << "pushBtn_Up" << 2 << "pushButton_Mid" << 1 << "PTZUP.png";
        QTest::newRow("down, high") << "pushBtn_Down" << 3 << "pushButton_High" << 0 << "PTZDown.png";
        QTest::newRow("left, middle") << "pushBtn_Left" << 0 << "pushButton_Mid" << 1 << "PTZLeft.png";
        QTest::newRow("right, high") << "pushBtn_Right" << 1 << "pushButton_High" << 0 << "PTZRight.png";
    }
    void heldButtonRepeatsEverySecond() {
        QFETCH(QString, name);
        QFETCH(int, action);
        QFETCH(QString, speedButton);
        QFETCH(int, speed);
        QFETCH(QString, padPicture);
        ptz->SetIot(kCam);
        QTest::mouseClick(button(qPrintable(speedButton)), Qt::LeftButton);
        QVERIFY(cmds.isEmpty());  // a speed click sends nothing

        QTest::mousePress(button(qPrintable(name)), Qt::LeftButton);
        // The first start goes out on the press itself, without waiting for the timer.
        QCOMPARE(cmds, QStringList{Cmd(true, kCam, action, speed)});
        QVERIFY(ptz->m_pTimer->isActive());
        QCOMPARE(ptz->m_pTimer->interval(), 1000);
        QVERIFY(ptz->findChild<QWidget*>("widget_PTZ")->styleSheet().contains(padPicture));
        // Three ticks of the repeat timer, as at 1, 2 and 3 s.
        for (int i = 0; i < 3; ++i) ptz->onTimePtzMove();
        QTest::mouseRelease(button(qPrintable(name)), Qt::LeftButton);
        const QString start = Cmd(true, kCam, action, speed);
        // One start from the press and three from the ticks make four, then the release adds one
        // stop. The slot is called directly, so the test does not wait three seconds. The stop
        // carries the speed but no direction, hence -1.
        QCOMPARE(cmds, (QStringList{start, start, start, start, Cmd(false, kCam, -1, speed)}));
        QVERIFY(!ptz->m_pTimer->isActive());
        QVERIFY(ptz->findChild<QWidget*>("widget_PTZ")->styleSheet().contains("PTZDefault.png"));
    }

    // A held key works differently from a held button: it sends a single start and leaves the
    // repeat timer off.
    void heldKeySendsOneStartAndOneStop_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("action");
        QTest::newRow("left") << int(Qt::Key_Left) << 0;
        QTest::newRow("right") << int(Qt::Key_Right) << 1;
        QTest::newRow("up") << int(Qt::Key_Up) << 2;
        QTest::newRow("down") << int(Qt::Key_Down) << 3;
    }
    void heldKeySendsOneStartAndOneStop() {
        QFETCH(int, key);
        QFETCH(int, action);
        ptz->SetIot(kCam);
        SendKey(ptz, QEvent::KeyPress, key);
        // Auto-repeat of the held key: release and press pairs that are marked as repeats.
        for (int i = 0; i < 5; ++i) {
            // Some platforms report a held key as alternating releases and presses. If the repeat
            // flag were ignored, every pair would send a stop and a new start, and the camera
            // would move in jerks.
            SendKey(ptz, QEvent::KeyRelease, key, true);
            SendKey(ptz, QEvent::KeyPress, key, true);
        }
        QCOMPARE(cmds, QStringList{Cmd(true, kCam, action, 0)});
        QVERIFY(!ptz->m_pTimer->isActive());
        // The real release has no repeat flag and is the one that ends the move.
        SendKey(ptz, QEvent::KeyRelease, key);
        QCOMPARE(cmds, (QStringList{Cmd(true, kCam, action, 0), Cmd(false, kCam, -1, 0)}));
        QVERIFY(!ptz->m_bKeyHeld);
        // The key does not change the remembered button direction.
        QCOMPARE(ptz->m_nAction, -1);
    }

    // While one arrow key is held, another is ignored, so there is one move at a time.
    void secondKeyWhileHeld() {
        ptz->SetIot(kCam);
        SendKey(ptz, QEvent::KeyPress, Qt::Key_Left);
        SendKey(ptz, QEvent::KeyPress, Qt::Key_Up);
        QCOMPARE(cmds, QStringList{Cmd(true, kCam, 0, 0)});
        // Releasing Up ends the move that Left started. Any arrow's release stops a held key move,
        // not just that of the key that began it.
        SendKey(ptz, QEvent::KeyRelease, Qt::Key_Up);
        QCOMPARE(cmds, (QStringList{Cmd(true, kCam, 0, 0), Cmd(false, kCam, -1, 0)}));
        QVERIFY(!ptz->m_bKeyHeld);
        // Up again is a new press.
        SendKey(ptz, QEvent::KeyPress, Qt::Key_Up);
        // Left was never released here, yet Up starts a move, because the stop has cleared the
        // held state.
        QCOMPARE(cmds.last(), Cmd(true, kCam, 2, 0));
    }

    void otherKeysSendNothing() {
        ptz->SetIot(kCam);
        // Press and release are both sent, so the test covers a stray stop as well as a stray
        // start.
        for (int key : {int(Qt::Key_A), int(Qt::Key_Space), int(Qt::Key_Escape)}) {
            SendKey(ptz, QEvent::KeyPress, key);
            SendKey(ptz, QEvent::KeyRelease, key);
        }
        QVERIFY(cmds.isEmpty());
    }

    void keysNeedPtzDevice_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("device without PTZ") << kFixed;
        QTest::newRow("no device") << QString();
    }
    // Keys reach the panel itself and not the arrow buttons, so disabling the buttons does not
    // block them. The key path has to check the device's PTZ ability on its own.
    void keysNeedPtzDevice() {
        QFETCH(QString, id);
        ptz->SetIot(id);
        SendKey(ptz, QEvent::KeyPress, Qt::Key_Down);
        SendKey(ptz, QEvent::KeyRelease, Qt::Key_Down);
        QVERIFY(cmds.isEmpty());
        QVERIFY(!ptz->m_bKeyHeld);
        QVERIFY(!button("pushBtn_Down")->isEnabled());
    }

    void switchingDeviceStopsHeldMove_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("next");
        QTest::newRow("button, other device") << false << kNoSpeed;
        QTest::newRow("key, other device") << true << kNoSpeed;
        QTest::newRow("button, no device") << false << QString();
        QTest::newRow("key, device without PTZ") << true << kFixed;
    }
    void switchingDeviceStopsHeldMove() {
        QFETCH(bool, byKey);
        QFETCH(QString, next);
        ptz->SetIot(kCam);
        if (byKey)
            SendKey(ptz, QEvent::KeyPress, Qt::Key_Right);
        else
            QTest::mousePress(button("pushBtn_Right"), Qt::LeftButton);
        QCOMPARE(cmds, QStringList{Cmd(true, kCam, 1, 0)});

        ptz->SetIot(next);
        // The stop carries the old device's id. It has to go out before the panel takes over the
        // new one, or the first camera would keep turning.
        QCOMPARE(cmds, (QStringList{Cmd(true, kCam, 1, 0), Cmd(false, kCam, -1, 0)}));
        QVERIFY(!ptz->m_pTimer->isActive());
        QVERIFY(!ptz->m_bKeyHeld);

        // The late release of the old move sends nothing to the new device.
        if (byKey)
            SendKey(ptz, QEvent::KeyRelease, Qt::Key_Right);
        else
            QTest::mouseRelease(button("pushBtn_Right"), Qt::LeftButton);
        // The switch has already ended the move, so the late release finds nothing held. A third
        // command here would be a stop for a device that was not moving.
        QCOMPARE(cmds.size(), 2);
    }

    // Setting the id already shown is no switch. The held move goes on without a stop, the timer
    // keeps running, and the later release ends it as usual.
    void sameDeviceKeepsHeldMove() {
        ptz->SetIot(kCam);
        QTest::mousePress(button("pushBtn_Up"), Qt::LeftButton);
        ptz->SetIot(kCam);
        QCOMPARE(cmds, QStringList{Cmd(true, kCam, 2, 0)});
        QVERIFY(ptz->m_pTimer->isActive());
        QTest::mouseRelease(button("pushBtn_Up"), Qt::LeftButton);
        QCOMPARE(cmds.last(), Cmd(false, kCam, -1, 0));
    }

    // The columns are separate because three things vary: the speed row needs the speed ability,
    // the low button also needs the two-lens channel, and the pad with Reset needs PTZ alone.
    void speedButtonsFollowAbilities_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("speeds");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("pad");
        QTest::newRow("camera with speeds") << kCam << true << false << true;
        QTest::newRow("two-lens channel with speeds") << kDual << true << true << true;
        QTest::newRow("no speed ability") << kNoSpeed << false << false << true;
        QTest::newRow("no PTZ") << kFixed << false << false << false;
    }
    void speedButtonsFollowAbilities() {
        QFETCH(QString, id);
        QFETCH(bool, speeds);
        QFETCH(bool, low);
        QFETCH(bool, pad);
        ptz->SetIot(id);
        // isVisibleTo() tells whether the button would be seen if the panel were shown, so the
        // result does not depend on the panel's own visibility.
        QCOMPARE(button("pushButton_High")->isVisibleTo(ptz), speeds);
        QCOMPARE(button("pushButton_Mid")->isVisibleTo(ptz), speeds);
        QCOMPARE(button("pushButton_High")->isEnabled(), speeds);
        QCOMPARE(button("pushButton_Low")->isVisibleTo(ptz), low);
        QCOMPARE(ptz->findChild<QLabel*>("label_Speed")->isVisibleTo(ptz), speeds);
        QCOMPARE(ptz->findChild<QWidget*>("widget_Speed")->isVisibleTo(ptz), speeds);
        for (const char* name :
             {"pushBtn_Up", "pushBtn_Down", "pushBtn_Left", "pushBtn_Right", "pushButton_Reset"})
            QCOMPARE(button(name)->isEnabled(), pad);
    }

    // The two-lens device comes first because it enables every control listed below, so each of
    // them really has to change when the device is removed.
    void emptyDeviceDisablesControls() {
        ptz->SetIot(kDual);
        ptz->SetIot(QString());
        for (const char* name : {"pushBtn_Up", "pushBtn_Down", "pushBtn_Left", "pushBtn_Right",
                                 "pushButton_Reset", "pushButton_Low", "pushButton_Mid", "pushButton_High"})
            QVERIFY2(!button(name)->isEnabled(), name);
        // Closing must stay possible without a device, or the user could not get rid of the panel.
        QVERIFY(button("pushButton_close")->isEnabled());
        QSignalSpy closed(ptz, &UI_PTZ::sig_ClosePTZ);
        QTest::mouseClick(button("pushButton_close"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
    }

    void speedComesFromModel_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("selected");
        QTest::newRow("middle") << 1 << "pushButton_Mid";
        QTest::newRow("low") << 2 << "pushButton_Low";
        QTest::newRow("high") << 0 << "pushButton_High";
    }
    // The two-lens channel is used because it is the one device here that offers all three speeds.
    void speedComesFromModel() {
        QFETCH(int, reported);
        QFETCH(QString, selected);
        // The speed is stored before SetIot(), which is where the panel takes it over from the
        // model.
        IotModel::instance().SetPtzSpeed(kDual, reported);
        ptz->SetIot(kDual);
        for (const char* name : {"pushButton_Low", "pushButton_Mid", "pushButton_High"})
            QCOMPARE(button(name)->styleSheet().contains("Selected.png"), selected == name);
        QTest::mousePress(button("pushBtn_Left"), Qt::LeftButton);
        QCOMPARE(cmds, QStringList{Cmd(true, kDual, 0, reported)});
    }

    // The column sent is the speed the panel holds afterwards, and selected is the button that
    // looks chosen; in the last row they do not correspond.
    void reportedSpeed_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("selected");
        QTest::newRow("own device") << kCam << false << 1 << 1 << "pushButton_Mid";
        // A report for another device changes nothing: the panel keeps its 0 and stays on high.
        // The same holds for a report that comes while the panel is hidden.
        QTest::newRow("other device") << kDual << false << 2 << 0 << "pushButton_High";
        QTest::newRow("panel hidden") << kCam << true << 2 << 0 << "pushButton_High";
        // 7 fits none of the three buttons, so high remains the selected one, but the number
        // itself is kept and sent with the next command.
        QTest::newRow("unknown value kept") << kCam << false << 7 << 7 << "pushButton_High";
    }
    void reportedSpeed() {
        QFETCH(QString, id);
        QFETCH(bool, hidden);
        QFETCH(int, speed);
        QFETCH(int, sent);
        QFETCH(QString, selected);
        ptz->SetIot(kCam);
        if (hidden) ptz->hide();
        ptz->PtzSpeedStatus(id, speed);
        for (const char* name : {"pushButton_Low", "pushButton_Mid", "pushButton_High"})
            QCOMPARE(button(name)->styleSheet().contains("Selected.png"), selected == name);
        QVERIFY(cmds.isEmpty());
        // StopPTZ() sends a command even when nothing moves, and the command carries the current
        // speed. This makes the stored value visible without reading the panel's members.
        ptz->StopPTZ();
        QCOMPARE(cmds, QStringList{Cmd(false, kCam, -1, sent)});
    }

    // The page's answer to a limit report: one stop of the held move; its release and a second report send
    // nothing.
    void limitStopWhileHeld_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("button") << false;
        QTest::newRow("key") << true;
    }
    void limitStopWhileHeld() {
        QFETCH(bool, byKey);
        ptz->SetIot(kCam);
        if (byKey)
            SendKey(ptz, QEvent::KeyPress, Qt::Key_Left);
        else
            QTest::mousePress(button("pushBtn_Left"), Qt::LeftButton);
        // IsMoving() covers both kinds of held move, the one by button with its timer and the one
        // by key without it.
        QVERIFY(ptz->IsMoving());
        ptz->StopHeldMove();
        QVERIFY(!ptz->IsMoving());
        QVERIFY(!ptz->m_pTimer->isActive());
        // The second call stands for a repeated limit report. The first has cleared the held
        // state, so this one and the release below add nothing to the two expected commands.
        ptz->StopHeldMove();
        if (byKey)
            SendKey(ptz, QEvent::KeyRelease, Qt::Key_Left);
        else
            QTest::mouseRelease(button("pushBtn_Left"), Qt::LeftButton);
        QCOMPARE(cmds, (QStringList{Cmd(true, kCam, 0, 0), Cmd(false, kCam, -1, 0)}));
    }

    void heldMoveStopWithoutMoveSendsNothing() {
        ptz->SetIot(kCam);
        QVERIFY(!ptz->IsMoving());
        ptz->StopHeldMove();
        QVERIFY(cmds.isEmpty());
    }

    // Unlike StopHeldMove(), StopPTZ() does not ask whether a move is held, so two calls give two
    // stops.
    void stopAlwaysSends() {
        ptz->SetIot(kCam);
        ptz->StopPTZ();
        ptz->StopPTZ();
        QCOMPARE(cmds, (QStringList{Cmd(false, kCam, -1, 0), Cmd(false, kCam, -1, 0)}));
    }

    // Each tick reads the speed anew instead of reusing that of the press: the start at speed 0 is
    // followed by one at speed 1. The button is not released here, so no stop is expected.
    void repeatUsesCurrentSpeed() {
        ptz->SetIot(kCam);
        QTest::mousePress(button("pushBtn_Down"), Qt::LeftButton);
        ptz->SetSpeed(1);
        ptz->onTimePtzMove();
        QCOMPARE(cmds, (QStringList{Cmd(true, kCam, 3, 0), Cmd(true, kCam, 3, 1)}));
    }

    void calibrateCarriesDevice() {
        ptz->SetIot(kNoSpeed);
        QSignalSpy calibrate(ptz, &UI_PTZ::sig_PTZCalibrate);
        QTest::mouseClick(button("pushButton_Reset"), Qt::LeftButton);
        QCOMPARE(calibrate.count(), 1);
        // The signal names the device to calibrate. Calibration has its own signal, so no movement
        // command appears beside it.
        QCOMPARE(calibrate.at(0).at(0).toString(), kNoSpeed);
        QVERIFY(cmds.isEmpty());
    }

    void limitTipHidesAfterItsTime() {
        UI_PTZTips tips;
        const int flags = int(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // The sum is 18 for SubWindow, 2048 for FramelessWindowHint and 262144 for
        // WindowStaysOnTopHint, which makes 264210.
        QCOMPARE(flags, 264210);
        // Masking first means that all bits of the three flags must be set, while further flags on
        // the window are allowed.
        QCOMPARE(int(tips.windowFlags()) & flags, flags);
        QVERIFY(tips.testAttribute(Qt::WA_TranslucentBackground));
        tips.ShowTips();
        QVERIFY(tips.isVisible());
        QVERIFY(tips.m_pHideTimer->isActive());
        QCOMPARE(tips.m_pHideTimer->interval(), 3000);
        // The timeout is triggered by hand, so the test does not have to wait the three seconds.
        QVERIFY(TestSupport::FireTimer(tips.m_pHideTimer));
        QVERIFY(!tips.isVisible());
        // A timeout while hidden changes nothing.
        QVERIFY(TestSupport::FireTimer(tips.m_pHideTimer));
        QVERIFY(!tips.isVisible());
    }

    void limitTipEsc_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hides");
        QTest::newRow("escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("other key") << int(Qt::Key_Left) << false;
    }
    // The notice is shown first in both rows, so the result depends on the key alone: Escape
    // closes it early, any other key tested leaves it to its timer.
    void limitTipEsc() {
        QFETCH(int, key);
        QFETCH(bool, hides);
        UI_PTZTips tips;
        tips.ShowTips();
        SendKey(&tips, QEvent::KeyPress, key);
        QCOMPARE(tips.isVisible(), !hides);
    }
};

// The moc output follows the class because TestPTZ, with its Q_OBJECT, is defined in this .cpp and
// not in a header.
KVS_TEST_MAIN(TestPTZ)
#include "tst_ptz.moc"
