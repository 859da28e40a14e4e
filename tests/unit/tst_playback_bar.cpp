// The playback bar: enabling per device, toggles, speeds, source switch, refresh, seek and over-range,
// the day's segments handed to the time line, play positions and the calendar pop-up.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include "Common/ConfigMgr.h"
#include "Common/DayLightUtils.h"
#include "Common/IotModel.h"
#include "Common/VodModel.h"
#include "LogCapture.h"
#include "PlaybackFixtures.h"
#include "TestLanguage.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackSpeed.h"

namespace {

// initTestCase registers this id with product key pk-cam and speed ability 1. Tests that call
// UpdateBtnStates(kCam) rely on that one registration.
const QString kCam = QStringLiteral("cam-1");
const QString kRecorder = QStringLiteral("nvr-1");
const QTimeZone kZone = DeviceZone();


// SetDeviceList takes a whole list, so the current one is read, extended and written back. Nothing
// looks for an id that is already there, and the model is a singleton, so a device added by one
// test is still present in those that run later.
void AddDevice(const QString& id, const QString& productKey, int speedAbility, const QString& dstBegin = "0",
               const QString& dstEnd = "0") {
    IotModel& m = IotModel::instance();
    QVector<Iot_DeviceInfo> list = m.GetDeviceList();
    list << Device(id, productKey);
    m.SetDeviceList(list);
    Iot_Properties p;
    p.SupportSpeedPlayBack = speedAbility;
    p.DSTBeginTime = dstBegin;
    p.DSTEndTime = dstEnd;
    m.SetIotProperties(id, p);
}

// findChild searches by object name and returns null when the name or type does not match. Callers
// dereference the result directly, so a renamed button in the bar has to be renamed here too. The
// bar owns the returned button.
UI_PushButton* Button(UI_PlaybackBar& bar, const char* name) { return bar.findChild<UI_PushButton*>(name); }

// Names come back in the order of the list below, not in the order of disabling, so expected lists
// must follow the same order. An empty result means that the twelve buttons are enabled. mid(11)
// drops the prefix "pushButton_", which is 11 characters long.
QStringList Disabled(UI_PlaybackBar& bar) {
    QStringList names;
    for (const char* n : {"pushButton_Pause", "pushButton_Speed", "pushButton_Sound", "pushButton_Photo",
                          "pushButton_Record", "pushButton_Increase", "pushButton_Decrease", "pushButton_DateEdit",
                          "pushButton_Local", "pushButton_Cloud", "pushButton_Refresh", "pushButton_FullScreen"})
        if (!bar.findChild<QPushButton*>(n)->isEnabled()) names << QString::fromLatin1(n).mid(11);
    return names;
}

// These are the first five names of the list in Disabled, in the same order. Appending Increase
// and Decrease continues that order, which the list comparisons depend on.
const QStringList kPlaying = {"Pause", "Speed", "Sound", "Photo", "Record"};



// Chooses day in the bar's calendar as the user would.
void ChooseDay(UI_PlaybackBar& bar, const QDate& day) {
    // The click opens the pop-up first, because the date is meant to arrive through the calendar
    // as a user's choice and not through a setter of the bar.
    QTest::mouseClick(bar.findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
    bar.Calendar()->setSelectedDate(day);
}

}  // namespace

// Each test builds its own bar, so button states, source and selected date start afresh, and then
// drives it by clicks, direct calls or signals emitted from the time line. IotModel, VodModel and
// ConfigMgr are singletons that outlive a test, which is why the record tests clear their device's
// records first. Icon numbers read with GetState are the main evidence of what state a button is
// in.
class TestPlaybackBar : public QObject {
    Q_OBJECT

    TestLanguage m_language;

private slots:
    // Qt Test runs this slot before the others, and a failed check here keeps them from running.
    // The language is set before a bar exists because later tests compare English tool tips.
    void initTestCase() {
        QVERIFY(TestProductKeys::Install());
        ConfigMgr::instance().Init();
        QVERIFY(m_language.use(true));
        AddDevice(kCam, "pk-cam", 1);
    }

    // Without a device, seven of the twelve buttons are disabled, while the date, source, refresh
    // and full screen buttons stay usable. Local at 49 and Cloud at 52 mean that the card is the
    // source; sourceSwitch shows the opposite pair, 50 and 51.
    void startsWithoutADevice() {
        UI_PlaybackBar bar;
        QCOMPARE(Disabled(bar), kPlaying + QStringList({"Increase", "Decrease"}));
        QCOMPARE(Button(bar, "pushButton_Pause")->GetState(), 48);
        QCOMPARE(Button(bar, "pushButton_Sound")->GetState(), 12);
        QCOMPARE(Button(bar, "pushButton_Record")->GetState(), 7);
        QCOMPARE(Button(bar, "pushButton_Local")->GetState(), 49);
        QCOMPARE(Button(bar, "pushButton_Cloud")->GetState(), 52);
        QCOMPARE(bar.GetSelectedDate(), QDate::currentDate());
        QVERIFY(!bar.IsCloud());
        QCOMPARE(Button(bar, "pushButton_Pause")->toolTip(), QStringLiteral("Play"));
        QCOMPARE(Button(bar, "pushButton_FullScreen")->toolTip(), QStringLiteral("Fullscreen (F11)"));
        QVERIFY(bar.SpeedChooser()->isHidden());
        QVERIFY(bar.Calendar()->isHidden());
    }

    void aDeviceEnablesTheControls() {
        UI_PlaybackBar bar;
        bar.UpdateBtnStates(kCam);
        QCOMPARE(Disabled(bar), QStringList());
        QCOMPARE(Button(bar, "pushButton_Pause")->GetState(), 47);
        QCOMPARE(Button(bar, "pushButton_Pause")->toolTip(), QStringLiteral("Pause"));
        // An empty id disables the controls but does not forget the device: IotId still returns
        // kCam afterwards. It takes ResetBar to clear the id.
        bar.UpdateBtnStates(QString());
        QCOMPARE(Disabled(bar), kPlaying + QStringList({"Increase", "Decrease"}));
        QCOMPARE(bar.IotId(), kCam);
        bar.ResetBar();
        QVERIFY(bar.IotId().isEmpty());
    }

    void speedButtonPerDevice_data() {
        QTest::addColumn<QString>("productKey");
        QTest::addColumn<int>("ability");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("shown");
        QTest::newRow("card camera with the ability") << "pk-cam" << 1 << false << true;
        QTest::newRow("card camera without") << "pk-cam" << 0 << false << false;
        // Speed ability alone is not enough in card mode: this recorder has it and the button is
        // still hidden. The next row is the reverse case, where the cloud source shows the button
        // for a camera whose ability is 0.
        QTest::newRow("card recorder with the ability") << "pk-recorder" << 1 << false << false;
        QTest::newRow("cloud camera without") << "pk-cam" << 0 << true << true;
    }
    void speedButtonPerDevice() {
        QFETCH(QString, productKey);
        QFETCH(int, ability);
        QFETCH(bool, cloud);
        QFETCH(bool, shown);
        const QString id = QStringLiteral("speed-%1-%2").arg(productKey).arg(ability);
        AddDevice(id, productKey, ability);
        UI_PlaybackBar bar;
        bar.show();
        // The source is switched before the device is set, so UpdateBtnStates decides about the
        // speed button with the cloud already selected.
        if (cloud) QTest::mouseClick(Button(bar, "pushButton_Cloud"), Qt::LeftButton);
        // Starting from 55 (4x) makes a reset visible. A button that stays shown keeps 55, while a
        // hidden one must fall back to 53 (1x), so that no hidden speed remains in force.
        Button(bar, "pushButton_Speed")->SetState(55);
        bar.UpdateBtnStates(id);
        QCOMPARE(!Button(bar, "pushButton_Speed")->isHidden(), shown);
        QCOMPARE(Button(bar, "pushButton_Speed")->GetState(), shown ? 55 : 53);
    }

    void choosingASpeed() {
        UI_PlaybackBar bar;
        bar.show();
        bar.UpdateBtnStates(kCam);
        QSignalSpy speed(&bar, &UI_PlaybackBar::sig_VodSetSpeed);
        QSignalSpy mute(&bar, &UI_PlaybackBar::sig_VodMute);
        QTest::mouseClick(Button(bar, "pushButton_Speed"), Qt::LeftButton);
        QVERIFY(bar.SpeedChooser()->isVisible());
        QCOMPARE(bar.SpeedChooser()->size(), QSize(48, 128));
        // Choosing 2x closes the chooser, sets icon 54 and sends 2.0 once. Sound is locked with
        // icon 12, the muted one, for as long as the speed is not 1x.
        QTest::mouseClick(bar.SpeedChooser()->ButtonOf(2), Qt::LeftButton);
        QVERIFY(bar.SpeedChooser()->isHidden());
        QCOMPARE(Button(bar, "pushButton_Speed")->GetState(), 54);
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.at(0).at(0).toDouble(), 2.0);
        QVERIFY(!Button(bar, "pushButton_Sound")->isEnabled());
        QCOMPARE(Button(bar, "pushButton_Sound")->GetState(), 12);
        QCOMPARE(Button(bar, "pushButton_Speed")->toolTip(), QStringLiteral("1x"));
        // Back at 1x the user's sound choice is sent again.
        QTest::mouseClick(Button(bar, "pushButton_Speed"), Qt::LeftButton);
        // The user never touched the sound button, so the choice sent again is the initial one,
        // muted. The count of 1 covers the whole test, so going to 2x sent no mute signal of its
        // own.
        QTest::mouseClick(bar.SpeedChooser()->ButtonOf(1), Qt::LeftButton);
        QVERIFY(Button(bar, "pushButton_Sound")->isEnabled());
        QCOMPARE(mute.count(), 1);
        QCOMPARE(mute.at(0).at(0).toBool(), true);
    }

    void reapplyingTheSpeedLimitsItToTheCard_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("after");
        // The states stand for speeds: 53 is 1x, 55 is 4x, 56 is 8x, 57 is 16x and 60 is 1/8x. A
        // speed above the card's limit drops to 8x, whereas a slow one goes to 1x and not to the
        // nearest slow step.
        QTest::newRow("16x becomes 8x") << 57 << 56;
        QTest::newRow("1/8x becomes 1x") << 60 << 53;
        QTest::newRow("4x stays") << 55 << 55;
    }
    void reapplyingTheSpeedLimitsItToTheCard() {
        QFETCH(int, state);
        QFETCH(int, after);
        UI_PlaybackBar bar;
        bar.UpdateBtnStates(kCam);
        Button(bar, "pushButton_Speed")->SetState(state);
        QSignalSpy speed(&bar, &UI_PlaybackBar::sig_VodSetSpeed);
        bar.ApplySpeed(false);
        // The speed is sent even when the limit changes nothing, as in the 4x row, where the state
        // stays 55 and one signal is still expected.
        QCOMPARE(speed.count(), 1);
        QCOMPARE(Button(bar, "pushButton_Speed")->GetState(), after);
    }

    void togglesFollowTheirIconState() {
        UI_PlaybackBar bar;
        bar.show();
        bar.UpdateBtnStates(kCam);
        QSignalSpy pause(&bar, &UI_PlaybackBar::sig_VodPause);
        QSignalSpy mute(&bar, &UI_PlaybackBar::sig_VodMute);
        QSignalSpy record(&bar, &UI_PlaybackBar::sig_VodRecorder);
        QSignalSpy full(&bar, &UI_PlaybackBar::sig_FullScreen);
        QSignalSpy photo(&bar, &UI_PlaybackBar::sig_VodSnapShot);
        // With a device set, the pause button starts at 47, so the first click sends true and the
        // second false. Recording is not available while paused, hence the record button follows
        // both clicks.
        QTest::mouseClick(Button(bar, "pushButton_Pause"), Qt::LeftButton);
        QCOMPARE(pause.at(0).at(0).toBool(), true);
        QVERIFY(!Button(bar, "pushButton_Record")->isEnabled());
        QTest::mouseClick(Button(bar, "pushButton_Pause"), Qt::LeftButton);
        QCOMPARE(pause.at(1).at(0).toBool(), false);
        QVERIFY(Button(bar, "pushButton_Record")->isEnabled());
        // Sound starts muted at 12, so the first click sends mute false and moves the icon to 11.
        QTest::mouseClick(Button(bar, "pushButton_Sound"), Qt::LeftButton);
        QCOMPARE(mute.at(0).at(0).toBool(), false);
        QCOMPARE(Button(bar, "pushButton_Sound")->GetState(), 11);
        QTest::mouseClick(Button(bar, "pushButton_Record"), Qt::LeftButton);
        QCOMPARE(record.at(0).at(0).toBool(), true);
        QCOMPARE(Button(bar, "pushButton_Record")->toolTip(), QStringLiteral("Stop Recording"));
        bar.InterruptRecord();
        QCOMPARE(record.count(), 2);
        QCOMPARE(record.at(1).at(0).toBool(), false);
        // The first call stopped the recording and sent false. With no recording running, a
        // further call must stay silent, so the count remains 2.
        bar.InterruptRecord();
        QCOMPARE(record.count(), 2);
        QTest::mouseClick(Button(bar, "pushButton_FullScreen"), Qt::LeftButton);
        QCOMPARE(full.at(0).at(0).toBool(), true);
        QCOMPARE(Button(bar, "pushButton_FullScreen")->GetState(), 6);
        QTest::mouseClick(Button(bar, "pushButton_Photo"), Qt::LeftButton);
        QCOMPARE(photo.count(), 1);
        Button(bar, "pushButton_Pause")->SetState(99);  // a state the toggle does not know
        QTest::mouseClick(Button(bar, "pushButton_Pause"), Qt::LeftButton);
        QCOMPARE(pause.count(), 2);
    }

    void sourceSwitch() {
        UI_PlaybackBar bar;
        bar.show();
        QSignalSpy spy(&bar, &UI_PlaybackBar::sig_SwitchCloud);
        // Card is already the source, so this click must not send a switch. The same holds for the
        // second click on Cloud below: the count goes 0, 1, 1, 2 over the four clicks.
        QTest::mouseClick(Button(bar, "pushButton_Local"), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(Button(bar, "pushButton_Cloud"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QVERIFY(bar.IsCloud());
        QVERIFY(Button(bar, "pushButton_Record")->isHidden());
        QCOMPARE(Button(bar, "pushButton_Local")->GetState(), 50);
        QCOMPARE(Button(bar, "pushButton_Cloud")->GetState(), 51);
        QTest::mouseClick(Button(bar, "pushButton_Cloud"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QTest::mouseClick(Button(bar, "pushButton_Local"), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!Button(bar, "pushButton_Record")->isHidden());
    }

    void refreshIgnoresClicksForAMoment() {
        UI_PlaybackBar bar;
        bar.show();
        QSignalSpy spy(&bar, &UI_PlaybackBar::sig_Refresh);
        QTest::mouseClick(Button(bar, "pushButton_Refresh"), Qt::LeftButton);
        QTest::mouseClick(Button(bar, "pushButton_Refresh"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // Firing the timer by hand replaces the real wait. Until it fires, the second click is
        // swallowed and the count stays 1; afterwards a click gets through again. The timer is
        // found by its object name, so that name is part of what the test needs.
        QVERIFY(TestSupport::FireTimer(bar.findChild<QTimer*>("refreshUnblockTimer")));
        QTest::mouseClick(Button(bar, "pushButton_Refresh"), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }

    void seekPastTheRecordingsLocksThePlayingControls() {
        UI_PlaybackBar bar;
        bar.show();
        bar.UpdateBtnStates(kCam);
        // A recording has to be running here, otherwise the over-range would not produce the
        // "record 0" that is expected first.
        QTest::mouseClick(Button(bar, "pushButton_Record"), Qt::LeftButton);
        QStringList order;
        // The four signals write into one list because separate spies could count them but not
        // show their order relative to each other. A bool passed to arg is written as 0 or 1.
        connect(&bar, &UI_PlaybackBar::sig_VodRecorder, [&](bool r) { order << QStringLiteral("record %1").arg(r); });
        connect(&bar, &UI_PlaybackBar::sig_VodPause, [&](bool p) { order << QStringLiteral("pause %1").arg(p); });
        connect(&bar, &UI_PlaybackBar::sig_OverRange, [&](bool o) { order << QStringLiteral("over %1").arg(o); });
        connect(&bar, &UI_PlaybackBar::sig_SeekTo, [&](qlonglong) { order << QStringLiteral("seek"); });
        // Emitting the time line's own signal stands in for a user dragging past the recordings.
        // The recording must be stopped before the pause, and the over-range is announced last.
        emit bar.TimeLine()->sig_OverRange();
        QCOMPARE(order, QStringList({"record 0", "pause 1", "over 1"}));
        QVERIFY(bar.IsOverRange());
        QCOMPARE(Disabled(bar), kPlaying);
        // A play position, even of another day, releases the lock.
        ErrorCapture errors;
        // The position is one day before the selected date, so it is logged as an error and the
        // label stays empty, yet the controls are unlocked.
        bar.SetCurVodPosition(At(bar.GetSelectedDate().addDays(-1), 10), 0);
        QVERIFY(!bar.IsOverRange());
        QCOMPARE(Disabled(bar), QStringList());
        QCOMPARE(errors.lines().size(), 1);
        QVERIFY(errors.lines().at(0).startsWith("Not same date, dt:"));
        QVERIFY(bar.findChild<QLabel*>("label")->text().isEmpty());

        order.clear();
        emit bar.TimeLine()->sig_OverRange();
        emit bar.TimeLine()->sig_SeekTo(1234);
        // No "record 0" this time, since the recording was already stopped by the first
        // over-range. The seek is sent before the release, and the pause icon returns to 47
        // without a "pause 0" signal.
        QCOMPARE(order, QStringList({"pause 1", "over 1", "seek", "over 0"}));
        QCOMPARE(Disabled(bar), QStringList());
        QCOMPARE(Button(bar, "pushButton_Pause")->GetState(), 47);
    }

    void completionOfTheShownDeviceLocks() {
        UI_PlaybackBar bar;
        bar.UpdateBtnStates(kCam);
        // A completion carrying another device's id must leave the controls alone. The same call
        // with the shown id locks the five playing buttons, as an over-range does.
        bar.VodPlayCompletion("other");
        QCOMPARE(Disabled(bar), QStringList());
        bar.VodPlayCompletion(kCam);
        QCOMPARE(Disabled(bar), kPlaying);
    }

    void segmentsAreSortedAndTheLastIsCutAtMidnight() {
        UI_PlaybackBar bar;
        const QDate day = QDate::currentDate();
        // The segments are passed out of order on purpose. Sorted, the last runs from 23:50 to
        // 00:10 and is cut to 00:00 of the next day. The one that began at 23:30 the day before
        // still counts, giving three.
        bar.ShowSegments({Segment(At(day, 23, 50), At(day.addDays(1), 0, 10)), Segment(At(day, 1), At(day, 2)),
                          Segment(At(day.addDays(-1), 23, 30), At(day, 0, 30))},
                         true);
        QCOMPARE(bar.TimeLine()->SegmentCount(), 3);
        QCOMPARE(bar.TimeLine()->EndRange(), At(day.addDays(1), 0));
        // A segment ending exactly at midnight is the boundary case: the end of the range stays at
        // 00:00 of the next day.
        bar.ShowSegments({Segment(At(day, 23), At(day.addDays(1), 0))}, false);
        QCOMPARE(bar.TimeLine()->EndRange(), At(day.addDays(1), 0));
        bar.ShowSegments({}, false);
        QCOMPARE(bar.TimeLine()->SegmentCount(), 0);
    }

    void playPositionOfTheSelectedDayMovesTheLine() {
        UI_PlaybackBar bar;
        // isVisible on the cursor is true only if its parents are shown as well, so the bar must
        // be shown before the last check.
        bar.show();
        bar.UpdateBtnStates(kCam);
        const QDate day = bar.GetSelectedDate();
        bar.ShowSegments({Segment(At(day, 1), At(day, 20))}, false);
        bar.SetCurVodPosition(At(day, 10, 30), At(day, 10, 30).toMSecsSinceEpoch());
        QCOMPARE(bar.findChild<QLabel*>("label")->text(), QStringLiteral("10:30:00"));
        QCOMPARE(bar.TimeLine()->CurDateTime(), At(day, 10, 30));
        QVERIFY(bar.TimeLine()->Cursor()->isVisible());
    }

    void calendarPopUp() {
        UI_PlaybackBar bar;
        bar.show();
        QSignalSpy refresh(&bar, &UI_PlaybackBar::sig_Refresh);
        QSignalSpy query(&bar, &UI_PlaybackBar::sig_QueryMonthRecord);
        // No UpdateBtnStates call is made here, yet the query expected later carries kCam, the id
        // given in this call. Filling the current month beforehand means the single query counted
        // below belongs to the other month.
        bar.SetMonthRecord(kCam, QDate::currentDate().toString("yyyyMM"), QString(31, '1'), false);
        QTest::mouseClick(bar.findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
        QVERIFY(bar.Calendar()->isVisible());
        QCOMPARE(refresh.count(), 0);
        QCOMPARE(bar.Calendar()->selectedDate(), QDate::currentDate());
        // addMonths falls back to the last valid day, so 31 March gives the end of February. The
        // result is always in the previous month, which is what forces a new month query.
        const QDate other = QDate::currentDate().addMonths(-1);
        bar.Calendar()->setSelectedDate(other);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(bar.GetSelectedDate(), other);
        QVERIFY(bar.Calendar()->isHidden());
        QCOMPARE(query.count(), 1);
        QCOMPARE(query.at(0), QVariantList({kCam, other.toString("yyyyMM"), false}));
        QTest::mouseClick(bar.findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
        // The button toggles: the click before opens the calendar and this one closes it without a
        // date being chosen.
        QTest::mouseClick(bar.findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
        QVERIFY(bar.Calendar()->isHidden());
    }

    void cloudRecordsAreReadAsUtcAndShownInTheDeviceZone() {
        const QString id = "cloud-cam";
        AddDevice(id, "pk-cam", 1);  // zone +08:00
        VodModel& vod = VodModel::instance();
        vod.ClearCloudRecords(id);
        CloudRecord_t late;
        late.beginTimeUTC = "2024-05-05T20:00:00Z";  // 04:00 of the 6th on the device
        late.endTimeUTC = "2024-05-05T21:00:00Z";
        late.recordType = 1;
        CloudRecord_t early;
        // Read as 17:00 UTC this is 01:00 of the 6th in the device's zone, the same day as the
        // late record. With the +05:00 applied it would be 12:00 UTC, or 20:00 of the 5th.
        early.beginTimeUTC = "2024-05-05T17:00:00+05:00";  // the designator is not applied
        early.endTimeUTC = "2024-05-05T17:30:00+05:00";
        CloudRecord_t broken;
        // This text cannot be read as a time, so the record is left out although its end is valid.
        // Three records therefore give two segments.
        broken.beginTimeUTC = "yesterday";
        broken.endTimeUTC = "2024-05-05T17:30:00Z";
        vod.AppendCloudRecord(id, late);
        vod.AppendCloudRecord(id, broken);
        vod.AppendCloudRecord(id, early);
        UI_PlaybackBar bar;
        bar.RefreshCloudRecords(id);  // card mode: dropped
        QCOMPARE(bar.TimeLine()->SegmentCount(), 0);
        bar.show();
        QTest::mouseClick(Button(bar, "pushButton_Cloud"), Qt::LeftButton);
        bar.RefreshCloudRecords(id);
        QCOMPARE(bar.TimeLine()->SegmentCount(), 2);
        const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(id);
        // The late record was appended first but supplies the end of the range: 21:00 UTC is 05:00
        // of the 6th at +08:00.
        QCOMPARE(bar.TimeLine()->EndRange(), QDateTime(QDate(2024, 5, 6), QTime(5, 0), zone));
        bar.RefreshSDRecords(id);  // cloud mode: dropped
        QCOMPARE(bar.TimeLine()->SegmentCount(), 2);
    }

    void cardRecordsBecomeSegments() {
        const QString id = "card-cam";
        // These follow the POSIX rule form: last Sunday of March at 02:00 to last Sunday of
        // October at 03:00. The date used below, 6 May, lies in summer time, so the device's zone
        // has to account for it.
        AddDevice(id, "pk-cam", 1, "M3.5.0/2", "M10.5.0/3");
        VodModel& vod = VodModel::instance();
        vod.ClearSDRecords(id);
        const QTimeZone zone = IotModel::instance().GetDeviceTimeZone(id);
        const QDateTime b(QDate(2024, 5, 6), QTime(23, 50), zone);
        // Starting at 23:50, 1200 seconds lead to 00:10 of the 7th. The other record runs from
        // 22:50 to 23:20 and is appended second, so the records do not arrive in time order.
        SDRecord_t last{b.toSecsSinceEpoch(), b.addSecs(1200).toSecsSinceEpoch(), 0};
        SDRecord_t first{b.addSecs(-3600).toSecsSinceEpoch(), b.addSecs(-1800).toSecsSinceEpoch(), 1};
        vod.AppendSDRecord(id, last);
        vod.AppendSDRecord(id, first);
        UI_PlaybackBar bar;
        bar.RefreshSDRecords(id);
        QCOMPARE(bar.TimeLine()->SegmentCount(), 2);
        // The last range runs past midnight: it is cut there.
        QCOMPARE(bar.TimeLine()->EndRange(), QDateTime(QDate(2024, 5, 7), QTime(0, 0), zone));
    }

    void daylightSavingDayOfTheDevice_data() {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<int>("hours");
        // Clocks jump forward on the chosen day, which leaves it 23 hours long for a device with
        // rules. The same date has 24 hours for a device without them.
        QTest::newRow("rules") << "M3.5.0/2" << 23;
        QTest::newRow("no rules") << "0" << 24;
    }
    void daylightSavingDayOfTheDevice() {
        QFETCH(QString, begin);
        QFETCH(int, hours);
        // The begin rule is part of the id, so the two rows use separate devices and neither sees
        // the other's properties.
        const QString id = "dst-" + begin;
        AddDevice(id, "pk-cam", 1, begin, begin == "0" ? "0" : "M10.5.0/3");
        // The date comes from the fixed March rule and not from the row's own value. Both rows
        // thus look at the same day, and a difference in hours can come only from the device's
        // rules.
        const QDate start = DayLightUtils::GetDSTPeriod("M3.5.0/2").date();
        UI_PlaybackBar bar;
        bar.show();
        bar.UpdateBtnStates(id);
        ChooseDay(bar, start);
        QCOMPARE(bar.GetSelectedDate(), start);
        bar.ShowSegments({Segment(At(start, 1), At(start, 20))}, false);
        bar.SetCurVodPosition(At(start, 10), At(start, 10).toMSecsSinceEpoch());
        QCOMPARE(bar.TimeLine()->DayHours(), hours);
    }
};

// A class with Q_OBJECT that is declared in a .cpp file needs its moc output included in that same
// file, after the class, as the next line does.
KVS_TEST_MAIN(TestPlaybackBar)
#include "tst_playback_bar.moc"
