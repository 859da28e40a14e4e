// The live control bar: which buttons a device gets, what each click sends, and how the results set
// the icons back.
#include <QSignalSpy>
#include <QTimer>

#include "PlaybackFixtures.h"
#include "Common/IotModel.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveBar.h"
#include "UI/MainWindow/DisplayWidget/live/UI_LiveResolution.h"
#include "UI/MainWindow/DisplayWidget/live/UI_OneKeyAlarm.h"

namespace {

// The device the single-camera tests serve. Expected log lines are built from it, so a request
// sent with another id fails the comparison.
const QString kCam = QStringLiteral("cam-1");

// One argument feeds both ptzSupported and SupportPTZ, so the tests can't tell which of them the
// bar reads. The default model is accepted by both CapabilityTestA and CapabilityTestB, so the
// three flags alone decide unless a test passes another type.
Iot_Properties CameraProps(int ptz, int mask, int alarm, const QString& type = QStringLiteral("RV5P26D")) {
    Iot_Properties p;
    p.ptzSupported = ptz;
    p.SupportPTZ = ptz;
    p.oneClickMaskingSupported = mask;
    p.oneKeyAlarm = alarm;
    p.device_type = type;
    return p;
}

// Each flag is 1 for granted and 0 for refused. The bar has to consult these only for devices that
// are not owned.
SharePermission_t Permission(int voice, int videoControl, int shelter) {
    SharePermission_t s;
    s.voice = voice;
    s.video_control = videoControl;
    s.shelter = shelter;
    return s;
}

// The leading :: picks the global two-argument helper; this overload only adds ownership. owned is
// 1 for the user's own device and 0 for one shared with the user.
Iot_DeviceInfo Device(const QString& id, const QString& productKey, int owned) {
    Iot_DeviceInfo d = ::Device(id, productKey);
    d.owned = owned;
    return d;
}

// One own camera with every ability.
void AddFullCamera(const QString& id = kCam) {
    // Appends to the current list instead of replacing it, so devices added earlier stay. There is
    // no check for duplicates: calling it twice with the same id lists the camera twice.
    IotModel& m = IotModel::instance();
    QVector<Iot_DeviceInfo> list = m.GetDeviceList();
    list << Device(id, QStringLiteral("pk-cam"), 1);
    m.SetDeviceList(list);
    m.SetIotProperties(id, CameraProps(1, 1, 1));
}

}  // namespace

// Each test gets a new bar and an emptied IotModel from init(). A test fills the model, calls
// SetIot() so that the bar works out its buttons, then clicks or calls a result setter. Requests
// are read from log and icons from state(), which keeps "what was asked for" apart from "what was
// reported back".
class TestLiveBar : public QObject {
    Q_OBJECT

    UI_LiveBar* bar = nullptr;

    // Looks a button up by object name, so renaming one in the bar breaks these tests at run time,
    // not at compile time.
    UI_PushButton* button(const char* name) {
        auto* b = bar->findChild<UI_PushButton*>(QString::fromLatin1(name));
        // qFatal ends the whole test program, because a null button would otherwise be
        // dereferenced by the caller.
        if (!b) qFatal("missing button %s", name);
        return b;
    }
    // The number identifies the icon shown. Two-way buttons mostly use neighbouring numbers:
    // recording is 7 when idle and 8 when running, the eye 15 when open and 16 when masked.
    int state(const char* name) { return button(name)->GetState(); }
    // isVisibleTo(bar) asks whether the button would show whenever the bar does, so the answer
    // does not depend on the window really being on screen. A button that is shown but greyed out
    // does not count as offered.
    bool offered(const char* name) { return button(name)->isVisibleTo(bar) && button(name)->isEnabled(); }

    // Every request signal of the bar, in order, as text.
    QStringList log;
    // Call it once per bar. The connections end when the bar is deleted, but a second call on the
    // same bar would log each request twice.
    void record() {
        log.clear();
        connect(bar, &UI_LiveBar::sig_Photo, this, [this](QString id) { log << "Photo " + id; });
        // The bool is formatted as a number, which is why the expected texts end in 1 or 0, as in
        // "Record cam-1 1".
        connect(bar, &UI_LiveBar::sig_Record, this,
                [this](QString id, bool on) { log << QString("Record %1 %2").arg(id).arg(on); });
        connect(bar, &UI_LiveBar::sig_InterCom, this, [this](QString id) { log << "InterCom " + id; });
        connect(bar, &UI_LiveBar::sig_SoundOff, this, [this](QString id) { log << "SoundOff " + id; });
        // The flag comes before the id here, the reverse of Record and Alarm, following the
        // signal's own argument order.
        connect(bar, &UI_LiveBar::sig_ShowPTZ, this,
                [this](bool on, QString id) { log << QString("ShowPTZ %1 %2").arg(on).arg(id); });
        connect(bar, &UI_LiveBar::sig_OneClickMasking, this, [this](QString id) { log << "Masking " + id; });
        connect(bar, &UI_LiveBar::sig_OneKeyAlarm, this,
                [this](QString id, int op) { log << QString("Alarm %1 %2").arg(id).arg(op); });
        connect(bar, &UI_LiveBar::sig_ChangeResolution, this,
                [this](ResolutionType t) { log << QString("Resolution %1").arg(int(t)); });
        connect(bar, &UI_LiveBar::sig_ChangeDisplay, this,
                [this](int n) { log << QString("Display %1").arg(n); });
        // This signal carries no id, so the tests check the served device through m_sIotId
        // instead.
        connect(bar, &UI_LiveBar::sig_LiveStopPlay, this, [this] { log << "Stop"; });
        connect(bar, &UI_LiveBar::sig_FullScreen, this,
                [this](bool on) { log << QString("Full %1").arg(on); });
    }

private slots:
    // If the keys can't be installed, the failed check makes Qt Test skip the remaining tests,
    // which would otherwise fail on unknown product keys.
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    // Qt Test runs this before each test function and again before each data row, so rows can't
    // influence one another through the model or the bar.
    void init() {
        IotModel::instance().ClearAll();
        IotModel::instance().SetDeviceList(QVector<Iot_DeviceInfo>());
        bar = new UI_LiveBar();
        bar->resize(1108, 57);
        bar->show();
        // Recording starts last, so log covers what happens from here on and not signals sent
        // while the bar was being built.
        record();
    }
    // Runs after a failed test too. Deleting the bar also drops the connections made by record(),
    // so the next init() starts without leftovers.
    void cleanup() {
        delete bar;
        bar = nullptr;
        IotModel::instance().ClearAll();
    }

    // Checks the bar before any SetIot() call: what needs a device is disabled, while full screen
    // and the layout choice already work.
    void constructionLeavesOnlyLayoutControls() {
        QCOMPARE(bar->objectName(), QStringLiteral("UI_LiveBar"));
        QCOMPARE(bar->minimumHeight(), 57);
        QCOMPARE(bar->maximumHeight(), 57);
        for (const char* name : {"pushButton_CloseDisplay", "pushButton_Photo", "pushButton_Record",
                                 "pushButton_Microphone", "pushButton_SoundOff", "pushButton_PTZ",
                                 "pushButton_eye", "pushButton_alarm", "pushButton_Resolution"}) {
            QVERIFY2(!button(name)->isEnabled(), name);
        }
        // These four depend on the device's abilities and are hidden as well as disabled. The
        // photo button is only disabled, so it keeps its place in the empty bar.
        for (const char* name :
             {"pushButton_PTZ", "pushButton_eye", "pushButton_alarm", "pushButton_Microphone"})
            QVERIFY2(button(name)->isHidden(), name);
        QVERIFY(!button("pushButton_Photo")->isHidden());
        QVERIFY(button("pushButton_FullScreen")->isEnabled());
        QVERIFY(button("pushButton_DSP64")->isEnabled());
        QCOMPARE(state("pushButton_Photo"), 5);
        QCOMPARE(state("pushButton_Record"), 7);
        QCOMPARE(state("pushButton_Microphone"), 9);
        QCOMPARE(state("pushButton_SoundOff"), 12);
        QCOMPARE(state("pushButton_PTZ"), 13);
        QCOMPARE(state("pushButton_eye"), 15);
        QCOMPARE(state("pushButton_Resolution"), 19);
        QCOMPARE(state("pushButton_alarm"), 17);
        QCOMPARE(state("pushButton_FullScreen"), 4);
        QCOMPARE(state("pushButton_CloseDisplay"), 1);
        // Layout buttons use an odd number when plain and the next even one when selected. 26
        // means the six-pane layout is preselected, while 21 and 37 are plain.
        QCOMPARE(state("pushButton_DSP6"), 26);
        QCOMPARE(state("pushButton_DSP1"), 21);
        QCOMPARE(state("pushButton_DSP64"), 37);
        QCOMPARE(button("pushButton_Photo")->size(), QSize(32, 32));
        QCOMPARE(button("pushButton_Photo")->focusPolicy(), Qt::NoFocus);
        QVERIFY(button("pushButton_FullScreen")->styleSheet().startsWith("QToolTip {"));
        QCOMPARE(button("pushButton_DSP9")->styleSheet(), QStringLiteral("QPushButton{   border:none;}"));
        QVERIFY(log.isEmpty());
    }

    // The rows come from TestLanguage and fill the english column fetched below.
    void tooltipsNameTheNextClick_data() { TestLanguage::addRows(); }
    void tooltipsNameTheNextClick() {
        QFETCH(bool, english);
        TestLanguage lang;
        QVERIFY(lang.use(english));
        // A second bar is needed because the one from init() was built before the language was
        // switched, and the tooltips are checked as the constructor left them. Declared after
        // lang, it is also destroyed before it.
        UI_LiveBar fresh;
        auto tip = [&](const char* name) {
            return fresh.findChild<UI_PushButton*>(QString::fromLatin1(name))->toolTip();
        };
        if (english) {
            QCOMPARE(tip("pushButton_Photo"), QStringLiteral("Capture"));
            // A toggle's tooltip names what a click will do, so an idle recorder says "Start
            // Recording" and a muted bar says "Audio ON".
            QCOMPARE(tip("pushButton_Record"), QStringLiteral("Start Recording"));
            QCOMPARE(tip("pushButton_SoundOff"), QStringLiteral("Audio ON"));
            QCOMPARE(tip("pushButton_FullScreen"), QStringLiteral("Fullscreen (F11)"));
            QCOMPARE(tip("pushButton_CloseDisplay"), QStringLiteral("Stop Live View"));
            QCOMPARE(tip("pushButton_Resolution"), QStringLiteral("HD"));
        } else {
            QCOMPARE(tip("pushButton_Record"), QStringLiteral("开始录像"));
            QCOMPARE(tip("pushButton_Resolution"), QStringLiteral("超清画质"));
        }
    }

    // The rows pin down three kinds of match: a prefix (RV5K, RV5M), the whole name (KVA5K31D,
    // KVA5M41D) and a part anywhere in the name (VY, VZ). Case matters, so "abvy12" passes, and a
    // name that matches nothing, even an empty one, is accepted.
    void capabilityTestA_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("RV5K prefix") << "RV5K99X" << false;
        QTest::newRow("RV5M prefix") << "RV5M" << false;
        QTest::newRow("exact KVA5K31D") << "KVA5K31D" << false;
        QTest::newRow("longer KVA5K31D") << "KVA5K31DV2" << true;
        QTest::newRow("exact KVA5M41D") << "KVA5M41D" << false;
        QTest::newRow("VY inside") << "ABVY12" << false;
        QTest::newRow("VZ inside") << "VZ" << false;
        QTest::newRow("vy lower case") << "abvy12" << true;
        QTest::newRow("plain camera") << "RV5P26D" << true;
        QTest::newRow("empty") << "" << true;
    }
    // A static call that needs neither device nor bar. The same model rule shows up in
    // buttonsFollowDevice, where a camera of type CVY3 gets no microphone.
    void capabilityTestA() {
        QFETCH(QString, type);
        QFETCH(bool, offered);
        QCOMPARE(UI_LiveBar::CapabilityTestA(type), offered);
    }

    // Not the same list as in capabilityTestA: here RV5K31D is refused only as a whole name, so
    // "RV5K99" passes although the other test refuses the RV5K prefix. RV5P26D is refused only
    // with a version behind it, and QX and YZ are refused anywhere in the name.
    void capabilityTestB_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("versioned RV5P26D") << "RV5P26DV1.0" << false;
        QTest::newRow("RV5P26D without version") << "RV5P26D" << true;
        QTest::newRow("exact RV5K31D") << "RV5K31D" << false;
        QTest::newRow("RV5K prefix only") << "RV5K99" << true;
        QTest::newRow("QX inside") << "ABQX1" << false;
        QTest::newRow("VY inside") << "VY2" << false;
        QTest::newRow("VZ inside") << "xVZ" << false;
        QTest::newRow("YZ upper") << "YZ10" << false;
        QTest::newRow("yz lower case") << "yz10" << true;
        QTest::newRow("empty") << "" << true;
    }
    // In buttonsFollowDevice this rule goes with the eye button: a camera of type QX7 reports
    // masking as supported and still gets no eye.
    void capabilityTestB() {
        QFETCH(QString, type);
        QFETCH(bool, offered);
        QCOMPARE(UI_LiveBar::CapabilityTestB(type), offered);
    }

    // kind: camera, nvr (a recorder of its own) or channel (a two-lens channel under the recorder "rec").
    void buttonsFollowDevice_data() {
        // perm, parentPerm and expected are strings of '0' and '1' read by position. An expected
        // "1101" means microphone, PTZ and alarm are offered and the eye is not.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("owned");
        QTest::addColumn<int>("ptz");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("alarm");
        QTest::addColumn<int>("talkBack");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("perm");  // voice, video control, shelter of the device
        QTest::addColumn<int>("parentAlarm");
        QTest::addColumn<QString>("parentPerm");  // the same of the parent recorder
        QTest::addColumn<QString>("expected");    // microphone, PTZ, eye, alarm offered

        // No grants are set, yet all four buttons appear: ownership makes share permissions
        // irrelevant. talkBack is 0, so a camera's microphone does not depend on that ability.
        QTest::newRow("own camera, everything") << "camera" << 1 << 1 << 1 << 1 << 0 << "RV5P26D"
                                                << "000" << 0 << "000"
                                                << "1111";
        // The opposite case: full grants can't add a button the device lacks. RV5K31D is refused
        // by both model tests, which removes the microphone.
        QTest::newRow("own camera, nothing") << "camera" << 1 << 0 << 0 << 0 << 0 << "RV5K31D"
                                             << "111" << 0 << "111"
                                             << "0000";
        QTest::newRow("mask ruled out by model") << "camera" << 1 << 1 << 1 << 0 << 0 << "QX7"
                                                 << "000" << 0 << "000"
                                                 << "1100";
        // talkBack is 1 here, but for a camera the model's refusal wins.
        QTest::newRow("talk ruled out by model") << "camera" << 1 << 0 << 0 << 0 << 1 << "CVY3"
                                                 << "000" << 0 << "000"
                                                 << "0000";
        QTest::newRow("shared, no grants") << "camera" << 0 << 1 << 1 << 1 << 0 << "RV5P26D"
                                           << "000" << 0 << "000"
                                           << "0000";
        // All grants are given and the camera supports the alarm, but the last digit stays 0: no
        // grant covers the alarm, so it is left to owners.
        QTest::newRow("shared, all grants, never alarm") << "camera" << 0 << 1 << 1 << 1 << 0 << "RV5P26D"
                                                         << "111" << 0 << "000"
                                                         << "1110";
        // This row and the next two set one grant each to show which button it opens: voice the
        // microphone, video control the PTZ, shelter the eye.
        QTest::newRow("shared, voice only") << "camera" << 0 << 1 << 1 << 1 << 0 << "RV5P26D"
                                            << "100" << 0 << "000"
                                            << "1000";
        QTest::newRow("shared, video control only") << "camera" << 0 << 1 << 1 << 1 << 0 << "RV5P26D"
                                                    << "010" << 0 << "000"
                                                    << "0100";
        QTest::newRow("shared, shelter only") << "camera" << 0 << 1 << 1 << 1 << 0 << "RV5P26D"
                                              << "001" << 0 << "000"
                                              << "0010";
        // For a recorder the talk ability decides and the model name does not: a camera of type
        // VY1 would be refused. The next row is the counterpart, with an accepted model but no
        // ability.
        QTest::newRow("recorder talks by ability") << "nvr" << 1 << 0 << 0 << 0 << 1 << "VY1"
                                                   << "000" << 0 << "000"
                                                   << "1000";
        QTest::newRow("recorder without talk ability") << "nvr" << 1 << 0 << 0 << 0 << 0 << "RV5P26D"
                                                       << "000" << 0 << "000"
                                                       << "0000";
        // The channel reports no alarm itself but its recorder does, so the button appears. PTZ
        // still comes from the channel, as the recorder is set up without it.
        QTest::newRow("channel alarm from recorder") << "channel" << 1 << 1 << 0 << 0 << 1 << "RV5P26D"
                                                     << "000" << 1 << "000"
                                                     << "1101";
        // The reverse of the row above: the channel's own alarm flag is 1 and the recorder's is 0,
        // so there is no alarm button.
        QTest::newRow("channel own alarm ignored") << "channel" << 1 << 0 << 0 << 1 << 0 << "RV5P26D"
                                                   << "000" << 0 << "000"
                                                   << "0000";
        // For a shared channel the recorder's grants count: "110" opens the microphone and PTZ but
        // not the eye. The alarm stays away although the recorder supports it, since the device is
        // not owned.
        QTest::newRow("shared channel, recorder grants") << "channel" << 0 << 1 << 1 << 1 << 1 << "RV5P26D"
                                                         << "000" << 1 << "110"
                                                         << "1100";
        QTest::newRow("shared channel, own grants ignored") << "channel" << 0 << 1 << 1 << 1 << 1 << "RV5P26D"
                                                            << "111" << 1 << "000"
                                                            << "0000";
    }
    void buttonsFollowDevice() {
        QFETCH(QString, kind);
        QFETCH(int, owned);
        QFETCH(int, ptz);
        QFETCH(int, mask);
        QFETCH(int, alarm);
        QFETCH(int, talkBack);
        QFETCH(QString, type);
        QFETCH(QString, perm);
        QFETCH(int, parentAlarm);
        QFETCH(QString, parentPerm);
        QFETCH(QString, expected);

        // Expects three characters per string; at() must not be given an index past the end.
        const auto permOf = [](const QString& p) {
            return Permission(p.at(0) == '1', p.at(1) == '1', p.at(2) == '1');
        };
        IotModel& m = IotModel::instance();
        const QString id = QStringLiteral("dev");
        // The channel is linked both ways, by parentIotId and through the recorder's children, and
        // only the recorder goes into the top-level list. The channel is filled in before it is
        // appended.
        if (kind == "channel") {
            Iot_DeviceInfo rec = Device("rec", "pk-dual-lens", owned);
            rec.categoryKey = "NVR";
            Iot_DeviceInfo ch = Device(id, "pk-dual-lens", owned);
            ch.parentIotId = "rec";
            ch.channelNumber = 1;
            rec.children << ch;
            m.SetDeviceList({rec});
            // PTZ and masking are 0 for the recorder, so when a channel row expects PTZ, it can
            // only come from the channel's own properties.
            Iot_Properties parent = CameraProps(0, 0, parentAlarm);
            m.SetIotProperties("rec", parent);
            m.SetSharePermission("rec", permOf(parentPerm));
        } else {
            m.SetDeviceList({Device(id, kind == "nvr" ? "pk-recorder" : "pk-cam", owned)});
        }
        Iot_Properties props = CameraProps(ptz, mask, alarm, type);
        props.SupportTalkBack = talkBack;
        m.SetIotProperties(id, props);
        // Set for owned devices too, so the rows can show that grants neither add nor remove
        // anything there.
        m.SetSharePermission(id, permOf(perm));

        // The model must be complete by now, because this one call works out all the buttons
        // checked below.
        bar->SetIot(id, false);
        QCOMPARE(offered("pushButton_Microphone"), expected.at(0) == '1');
        QCOMPARE(offered("pushButton_PTZ"), expected.at(1) == '1');
        QCOMPARE(offered("pushButton_eye"), expected.at(2) == '1');
        QCOMPARE(offered("pushButton_alarm"), expected.at(3) == '1');
        // Photo and stop are expected in every row, whatever the ownership, kind or grants.
        QVERIFY(offered("pushButton_Photo"));
        QVERIFY(offered("pushButton_CloseDisplay"));
        // A device without PTZ closes the panel.
        QCOMPARE(log.contains("ShowPTZ 0 dev"), expected.at(1) == '0');
        QCOMPARE(state("pushButton_eye"), 15);
    }

    // A masked lens has no picture to work with, so what depends on the stream is disabled. The
    // eye must stay usable, or the user could not unmask again.
    void maskedLensLeavesEyeStopAndLayout() {
        AddFullCamera();
        IotModel::instance().SetOneClickMasking(kCam, 1);
        bar->SetIot(kCam, false);
        for (const char* name :
             {"pushButton_Photo", "pushButton_Record", "pushButton_Microphone", "pushButton_SoundOff",
              "pushButton_PTZ", "pushButton_alarm", "pushButton_Resolution"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(offered("pushButton_eye"));
        QCOMPARE(state("pushButton_eye"), 16);
        QCOMPARE(button("pushButton_eye")->toolTip(), QObject::tr("Tooltips open eye"));
        QVERIFY(button("pushButton_CloseDisplay")->isEnabled());
        QVERIFY(button("pushButton_FullScreen")->isEnabled());
        QVERIFY(button("pushButton_DSP4")->isEnabled());

        // Unmasked again: the next update gives the buttons back.
        IotModel::instance().SetOneClickMasking(kCam, 0);
        // The bar is asked to read the model again; the test does not rely on the model change
        // alone reaching it.
        bar->SetIot(kCam, false);
        QVERIFY(offered("pushButton_Photo"));
        QVERIFY(offered("pushButton_alarm"));
        QCOMPARE(state("pushButton_eye"), 15);
    }

    void alarmWaitsForIntercomEnd_data() {
        QTest::addColumn<bool>("talking");
        QTest::newRow("intercom running") << true;
        QTest::newRow("no intercom") << false;
    }
    void alarmWaitsForIntercomEnd() {
        QFETCH(bool, talking);
        AddFullCamera();
        // Changes one field in place, so the abilities set by AddFullCamera() survive.
        IotModel::instance().UpdateIotProperties(
            kCam, [talking](Iot_Properties& p) { p.interComActive = talking; });
        bar->SetIot(kCam, false);
        // The button stays visible but greyed out during an intercom, unlike a missing ability,
        // which hides it.
        QVERIFY(button("pushButton_alarm")->isVisibleTo(bar));
        QCOMPARE(button("pushButton_alarm")->isEnabled(), !talking);
    }

    void clearingKeepsTheServedDevice_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("clear");
        QTest::newRow("empty id") << "" << false;
        QTest::newRow("clear flag") << "other" << true;
    }
    // Both ways of clearing, an empty id or the clear flag, must disable the buttons without
    // forgetting which device was served.
    void clearingKeepsTheServedDevice() {
        QFETCH(QString, id);
        QFETCH(bool, clear);
        AddFullCamera();
        bar->SetIot(kCam, false);
        log.clear();
        bar->SetIot(id, clear);
        // The request carries the id that was passed in, not the kept one: the second row logs
        // "ShowPTZ 0 other" while m_sIotId remains cam-1.
        QCOMPARE(log, QStringList{"ShowPTZ 0 " + id});
        QVERIFY(!button("pushButton_Photo")->isEnabled());
        QVERIFY(!button("pushButton_CloseDisplay")->isEnabled());
        QVERIFY(button("pushButton_PTZ")->isHidden());
        QVERIFY(button("pushButton_Microphone")->isHidden());
        QCOMPARE(bar->m_sIotId, kCam);
        // The stream-quality result of the kept device still lands.
        bar->setLiveStreamTypeStatus(kCam, 1);
        QCOMPARE(state("pushButton_Resolution"), 20);
    }

    // The stream quality can't be changed during a recording, so the quality button is locked
    // until it ends, whether by a click or by InterruptRecord().
    void recordToggleLocksQuality() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        QCOMPARE(log, QStringList{"Record " + kCam + " 1"});
        QCOMPARE(state("pushButton_Record"), 8);
        QVERIFY(!button("pushButton_Resolution")->isEnabled());

        log.clear();
        bar->InterruptRecord();
        QCOMPARE(log, QStringList{"Record " + kCam + " 0"});
        QCOMPARE(state("pushButton_Record"), 7);
        QVERIFY(button("pushButton_Resolution")->isEnabled());

        log.clear();
        // With no recording running the call must send nothing, so other code may call it without
        // checking first.
        bar->InterruptRecord();
        QVERIFY(log.isEmpty());

        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"Record " + kCam + " 1", "Record " + kCam + " 0"}));
        QVERIFY(button("pushButton_Resolution")->isEnabled());
    }

    void qualityChoiceEndsRecording() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        log.clear();
        QTest::mouseClick(button("pushButton_Resolution"), Qt::LeftButton);  // still usable: nothing happens
        // Serving the same device again must not end the recording: the "Record ... 0" expected
        // below is sent only by the quality choice.
        bar->SetIot(kCam, false);
        auto* hq = bar->m_pLiveResolution->findChild<QPushButton*>("pushButton_HQ");
        QVERIFY(hq);
        // click() works on the popup's button without opening the popup. The recording has to be
        // stopped before the new quality is requested, hence the order in the log.
        hq->click();
        QCOMPARE(log, (QStringList{"Record " + kCam + " 0", "Resolution 1"}));
    }

    void qualityPopupOpensAboveButton() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Resolution"), Qt::LeftButton);
        UI_LiveResolution* popup = bar->m_pLiveResolution;
        QVERIFY(popup->isVisible());
        // The popup's width is variable but must stay within 45 to 70 pixels; its height is fixed
        // at 64.
        const int w = popup->GetMaxWidth();
        QVERIFY(w >= 45 && w <= 70);
        QCOMPARE(popup->size(), QSize(w, 64));
        const QPoint g = button("pushButton_Resolution")->mapToGlobal(QPoint(0, 0));
        // The right edge lies 50 pixels right of the button's left edge whatever the width: with w
        // = 60 the popup starts at g.x() - 10. Being 64 high and starting 74 above, it leaves a
        // gap of 10 pixels over the button.
        QCOMPARE(popup->pos(), QPoint(g.x() - w + 50, g.y() - 74));
        popup->hide();
    }

    // A click only sends a request; the icon waits for the reported status. Starting an intercom
    // first ends a running recording.
    void intercomToggleAndResults() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        log.clear();
        QTest::mouseClick(button("pushButton_Microphone"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"Record " + kCam + " 0", "InterCom " + kCam}));
        QCOMPARE(state("pushButton_Microphone"), 9);

        bar->LiveInterComStatus(kCam, 1);
        QCOMPARE(state("pushButton_Microphone"), 10);
        QCOMPARE(button("pushButton_Microphone")->toolTip(), QObject::tr("Tooltips Intercoming"));
        log.clear();
        // The same signal asks for start and stop. The icon stays at 10 because no result has come
        // in yet.
        QTest::mouseClick(button("pushButton_Microphone"), Qt::LeftButton);
        QCOMPARE(log, QStringList{"InterCom " + kCam});
        QCOMPARE(state("pushButton_Microphone"), 10);

        log.clear();
        // The intercom still counts as running, as the click before got no answer, so the stop is
        // requested again.
        bar->InterruptIntercom();
        QCOMPARE(log, QStringList{"InterCom " + kCam});

        // A status the bar does not know leaves the icon as it is.
        bar->SetInterComStatus(kCam, 5);
        QCOMPARE(state("pushButton_Microphone"), 10);
        {
            // The block limits the capture to this one call. The error text must reach the log
            // together with the device id.
            WarningCapture warnings;
            bar->SetInterComError(kCam, 3, "channel failed");
            QVERIFY2(warnings.lines().join("|").contains("InterCom:" + kCam + " Error:channel failed"),
                     qPrintable(warnings.lines().join("|")));
        }
        QCOMPARE(state("pushButton_Microphone"), 9);
        log.clear();
        // The error has already ended the intercom, so there is nothing to interrupt.
        bar->InterruptIntercom();
        QVERIFY(log.isEmpty());
    }

    // The click sends a request and leaves the icon alone. LiveMuteStatus() and SetMuteStatus()
    // both set it: 11 while sound is on, 12 while muted.
    void soundIconFollowsResult() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_SoundOff"), Qt::LeftButton);
        QCOMPARE(log, QStringList{"SoundOff " + kCam});
        QCOMPARE(state("pushButton_SoundOff"), 12);
        bar->LiveMuteStatus(kCam, false);
        QCOMPARE(state("pushButton_SoundOff"), 11);
        QCOMPARE(button("pushButton_SoundOff")->toolTip(), QObject::tr("Tooltips Sound OFF"));
        bar->SetMuteStatus(kCam, true);
        QCOMPARE(state("pushButton_SoundOff"), 12);
    }

    // Unlike the microphone, this icon changes with the click itself, without waiting for a
    // result: two clicks open and close the panel and end at 13.
    void ptzButtonToggles() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_PTZ"), Qt::LeftButton);
        QTest::mouseClick(button("pushButton_PTZ"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"ShowPTZ 1 " + kCam, "ShowPTZ 0 " + kCam}));
        QCOMPARE(state("pushButton_PTZ"), 13);
        // Mind the sense of the argument: false gives icon 14, whose tooltip offers to close the
        // panel, and true gives 13. Neither setter sends a request, so log keeps its two entries.
        bar->SetPTZState(false);
        QCOMPARE(state("pushButton_PTZ"), 14);
        QCOMPARE(button("pushButton_PTZ")->toolTip(), QObject::tr("Tooltips Close PTZ"));
        bar->SetPTZButton(true);
        QCOMPARE(state("pushButton_PTZ"), 13);
        QCOMPARE(log.size(), 2);
    }

    // Masking the lens must first end what is running. The setup opens the PTZ panel and starts
    // recording, intercom and sound, so that each of them has something to stop.
    void eyeStopsEverythingAndDropsQuickClicks() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_PTZ"), Qt::LeftButton);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        bar->SetInterComStatus(kCam, 1);
        bar->SetMuteStatus(kCam, false);
        log.clear();

        QTest::mouseClick(button("pushButton_eye"), Qt::LeftButton);
        // The masking request must come last, after the four stops.
        QCOMPARE(log, (QStringList{"Record " + kCam + " 0", "ShowPTZ 0 " + kCam, "InterCom " + kCam,
                                   "SoundOff " + kCam, "Masking " + kCam}));
        QCOMPARE(state("pushButton_PTZ"), 13);
        QCOMPARE(state("pushButton_eye"), 15);  // the pane's update sets the icon

        log.clear();
        // A second click within the two-second block is dropped, so a quick double click can't
        // mask and unmask in one go.
        QTest::mouseClick(button("pushButton_eye"), Qt::LeftButton);
        QVERIFY(log.isEmpty());
        QVERIFY(bar->m_pEyeTimer->isActive());
        QCOMPARE(bar->m_pEyeTimer->interval(), 2000);
        QVERIFY(bar->m_pEyeTimer->isSingleShot());

        // Called directly in place of waiting for the timer.
        bar->UnblockEye();
        // Lens masked now; sound muted, intercom off, PTZ open: unmasking does not touch the panel.
        IotModel::instance().SetOneClickMasking(kCam, 1);
        bar->SetIot(kCam, false);
        bar->SetInterComStatus(kCam, 0);
        bar->SetMuteStatus(kCam, true);
        // false marks the panel as open, icon 14. With the lens masked, the next click unmasks and
        // must leave it open, sending the masking request alone.
        bar->SetPTZButton(false);
        log.clear();
        QTest::mouseClick(button("pushButton_eye"), Qt::LeftButton);
        QCOMPARE(log, QStringList{"Masking " + kCam});
        QCOMPARE(state("pushButton_PTZ"), 14);
    }

    void alarmRunsSeventeenTicks() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        // The first click only opens the confirmation popup; the request goes out once Ok is
        // pressed.
        QTest::mouseClick(button("pushButton_alarm"), Qt::LeftButton);
        QVERIFY(log.isEmpty());
        QVERIFY(bar->m_pOneKeyAlarm->isVisible());
        auto* ok = bar->m_pOneKeyAlarm->findChild<QPushButton*>("pushButton_Ok");
        QVERIFY(ok);
        ok->click();
        QVERIFY(!bar->m_pOneKeyAlarm->isVisible());
        QCOMPARE(log, QStringList{"Alarm " + kCam + " 1"});
        QCOMPARE(state("pushButton_alarm"), 18);
        QCOMPARE(button("pushButton_alarm")->toolTip(), QObject::tr("Tooltips Alarming"));
        QVERIFY(bar->m_pAlarmTimer->isActive());
        QCOMPARE(bar->m_pAlarmTimer->interval(), 1000);

        // Calling the tick handler directly saves the real seconds. After 16 ticks the alarm icon
        // must still show; the 17th sets it back and stops the timer.
        for (int tick = 1; tick <= 16; ++tick) bar->OnAlarmTick();
        QCOMPARE(state("pushButton_alarm"), 18);
        QVERIFY(bar->m_pAlarmTimer->isActive());
        bar->OnAlarmTick();
        QCOMPARE(state("pushButton_alarm"), 17);
        QVERIFY(!bar->m_pAlarmTimer->isActive());
        QCOMPARE(log.size(), 1);  // the icon ends by itself, no stop request
    }

    // Clicking during an alarm sends operation 0 at once, without the confirmation popup.
    void alarmClickStopsRunningAlarm() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        // Emitting the popup's signal stands in for pressing Ok.
        emit bar->m_pOneKeyAlarm->sig_OneKeyAlarm();
        for (int tick = 0; tick < 10; ++tick) bar->OnAlarmTick();
        QTest::mouseClick(button("pushButton_alarm"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"Alarm " + kCam + " 1", "Alarm " + kCam + " 0"}));
        QCOMPARE(state("pushButton_alarm"), 17);
        QVERIFY(!bar->m_pAlarmTimer->isActive());
        QVERIFY(!bar->m_pOneKeyAlarm->isVisible());

        // A new alarm counts from zero again.
        emit bar->m_pOneKeyAlarm->sig_OneKeyAlarm();
        // Had the earlier 10 ticks been kept, the 7th tick here would end the alarm. Still showing
        // 18 after 16 ticks proves the count was reset.
        for (int tick = 0; tick < 16; ++tick) bar->OnAlarmTick();
        QCOMPARE(state("pushButton_alarm"), 18);
    }

    // selectedState is the plain number plus one, such as 22 for the button that starts at 21. "6
    // again" clicks the layout that is already selected, which must still send its request.
    void splitButtonClick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selectedState");
        QTest::newRow("1") << "pushButton_DSP1" << 1 << 22;
        QTest::newRow("6 again") << "pushButton_DSP6" << 6 << 26;
        QTest::newRow("9") << "pushButton_DSP9" << 9 << 30;
        QTest::newRow("13") << "pushButton_DSP13" << 13 << 32;
        QTest::newRow("64") << "pushButton_DSP64" << 64 << 38;
    }
    void splitButtonClick() {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(int, selectedState);
        QTest::mouseClick(button(qPrintable(name)), Qt::LeftButton);
        QCOMPARE(log, QStringList{QString("Display %1").arg(count)});
        int selected = 0;
        for (const char* n :
             {"pushButton_DSP1", "pushButton_DSP4", "pushButton_DSP6", "pushButton_DSP8", "pushButton_DSP9",
              "pushButton_DSP13", "pushButton_DSP16", "pushButton_DSP25", "pushButton_DSP64"}) {
            // Even numbers mean selected. Counting them catches a previous button, here six panes,
            // that was not set back.
            if (state(n) % 2 == 0) ++selected;
        }
        QCOMPARE(selected, 1);
        QCOMPARE(state(qPrintable(name)), selectedState);
    }

    void splitButtonSetters_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("selected");  // empty: all plain
        QTest::newRow("7 is no layout") << 7 << "";
        QTest::newRow("25") << 25 << "pushButton_DSP25";
        QTest::newRow("4") << 4 << "pushButton_DSP4";
    }
    // SetSplitButtons() and ContinuePlayBtn() must lead to the same selection for the same count.
    // A count without a button, such as 7, selects none.
    void splitButtonSetters() {
        QFETCH(int, count);
        QFETCH(QString, selected);
        const QStringList names = {"pushButton_DSP1",  "pushButton_DSP4",  "pushButton_DSP6",
                                   "pushButton_DSP8",  "pushButton_DSP9",  "pushButton_DSP13",
                                   "pushButton_DSP16", "pushButton_DSP25", "pushButton_DSP64"};
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0)
                bar->SetSplitButtons(count);
            else
                bar->ContinuePlayBtn(count);
            for (const QString& n : names) QCOMPARE(state(qPrintable(n)) % 2 == 0, n == selected);
        }
        // Resetting returns to six panes, the choice a new bar starts with.
        bar->ResetSplitButtons();
        for (const QString& n : names) QCOMPARE(state(qPrintable(n)) % 2 == 0, n == "pushButton_DSP6");
        // The setters only follow the layout; a Display request would make the change go round
        // again.
        QVERIFY(log.isEmpty());
    }

    // Stopping ends the recording first and then forgets the device, unlike clearing through
    // SetIot(), which keeps m_sIotId. Without a served device the click sends nothing.
    void closeDisplayNeedsServedDevice() {
        QTest::mouseClick(button("pushButton_CloseDisplay"), Qt::LeftButton);
        QVERIFY(log.isEmpty());
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Record"), Qt::LeftButton);
        log.clear();
        QTest::mouseClick(button("pushButton_CloseDisplay"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"Record " + kCam + " 0", "Stop"}));
        QVERIFY(bar->m_sIotId.isEmpty());
        log.clear();
        QTest::mouseClick(button("pushButton_CloseDisplay"), Qt::LeftButton);
        QVERIFY(log.isEmpty());
    }

    // Works without a device. The icon numbers are 4 and 6, so the even-means-selected rule of the
    // layout buttons does not apply here. SetFullScreenState() only sets the icon and sends
    // nothing.
    void fullScreenToggle() {
        QTest::mouseClick(button("pushButton_FullScreen"), Qt::LeftButton);
        QCOMPARE(state("pushButton_FullScreen"), 6);
        QTest::mouseClick(button("pushButton_FullScreen"), Qt::LeftButton);
        QCOMPARE(log, (QStringList{"Full 1", "Full 0"}));
        QCOMPARE(state("pushButton_FullScreen"), 4);
        bar->SetFullScreenState(true);
        QCOMPARE(state("pushButton_FullScreen"), 6);
        QCOMPARE(button("pushButton_FullScreen")->toolTip(), QObject::tr("Tooltips FullScreening"));
        bar->SetFullScreenState(false);
        QCOMPARE(state("pushButton_FullScreen"), 4);
        QCOMPARE(log.size(), 2);
    }

    void photoSendsServedDevice() {
        AddFullCamera();
        bar->SetIot(kCam, false);
        QTest::mouseClick(button("pushButton_Photo"), Qt::LeftButton);
        QCOMPARE(log, QStringList{"Photo " + kCam});
    }

    // Type 0 shows icon 19 and type 1 shows 20. An unknown type keeps the icon and logs an error;
    // a result for a device not being served is ignored without one.
    void streamTypeResult_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("error");
        QTest::newRow("standard definition") << kCam << 1 << 20 << false;
        QTest::newRow("high definition") << kCam << 0 << 19 << false;
        QTest::newRow("unknown type") << kCam << 7 << 20 << true;
        QTest::newRow("other device") << "cam-2" << 0 << 20 << false;
    }
    void streamTypeResult() {
        QFETCH(QString, id);
        QFETCH(int, type);
        QFETCH(int, expected);
        QFETCH(bool, error);
        AddFullCamera();
        bar->SetIot(kCam, false);
        // Starts from icon 20, so that a type 0 result wrongly applied for "cam-2" would show up
        // as 19.
        bar->setLiveStreamTypeStatus(kCam, 1);
        // Created after the preset, so it holds only what the tested call logs.
        ErrorCapture errors;
        bar->setLiveStreamTypeStatus(id, type);
        QCOMPARE(state("pushButton_Resolution"), expected);
        const QString line = QString("Unknown nStreamType:%1 sIotId:%2").arg(type).arg(id);
        QCOMPARE(errors.lines().join("|").contains(line), error);
    }

    // Where no button covers it, the bar shows its picture, scaled to cover the bar and centred.
    void backgroundIsPainted() {
        // Waits until the window is really on screen and has its final layout before the picture
        // is taken.
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Holds at a device pixel ratio of 1; on a scaled display grab() would return more pixels
        // than the widget's size.
        QCOMPARE(shot.size(), bar->size());
        const QPixmap picture(QStringLiteral(":/img/icon/mainWindow/playback/vodBackground.png"));
        QVERIFY(!picture.isNull());
        const QImage expected =
            picture.scaled(bar->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        // The scaled picture is at least as large as the bar, so the offset is zero or negative.
        // If it were 1200 wide for a bar of 1108, the offset would be -46 and bar pixel x = 2
        // would show picture pixel 48.
        const QPoint offset((bar->width() - expected.width()) / 2, (bar->height() - expected.height()) / 2);
        int compared = 0;
        // Samples a grid instead of each pixel: at 1108 by 57 that is 7 rows of 49 points, 343 in
        // all, less those under a button.
        for (int y = 2; y < bar->height(); y += 9) {
            for (int x = 2; x < bar->width(); x += 23) {
                if (bar->childAt(x, y)) continue;
                const QColor got = shot.pixelColor(x, y);
                const QColor want = expected.pixelColor(QPoint(x, y) - offset);
                // The largest difference of the three colour channels; up to 2 is allowed for
                // rounding in scaling and painting.
                const int diff = qMax(qAbs(got.red() - want.red()),
                                      qMax(qAbs(got.green() - want.green()), qAbs(got.blue() - want.blue())));
                QVERIFY2(diff <= 2,
                         qPrintable(QString("(%1,%2) %3 vs %4").arg(x).arg(y).arg(got.name(), want.name())));
                ++compared;
            }
        }
        // Guards against passing with nothing compared, as would happen if child widgets covered
        // the whole grid.
        QVERIFY(compared >= 20);
    }
};

// The moc include after it has to stay, because a Q_OBJECT class defined in a source file needs
// its generated code there.
KVS_TEST_MAIN(TestLiveBar)
#include "tst_live_bar.moc"
