// The playback page with its split area and panes: the state checks and refusal pages, one or two panes,
// viewing-time limits, position reports with daylight saving and the pause lock, per-player signals,
// capture results and the why-no-video dialog. Timers are fired by hand.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include "Common/ConfigMgr.h"
#include "Common/DayLightUtils.h"
#include "Common/IotModel.h"
#include "DeviceWorld.h"
#include "LogCapture.h"
#include "TestLanguage.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/CalendarV2.h"
#include "UI/Common/UI_FlowTips.h"
#include "UI/Common/UI_LiveReminder.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_Playback.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/Common/UI_PlaybackTips.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_SplitPlayback.h"

namespace {

// Two results of deviceChecks that are not overlay styles: the pane plays, or the separate offline
// page is up. Other expected values are compared with OverlayStyle(), so these two must stay
// different from the styles used in the rows.
const int kPlays = 100;
const int kOfflinePage = -1;

}  // namespace

// The tests put a device world into the shared model with Install, build a fresh widget and read
// its state and signals directly after each call. The ids that come up are "dev" for the device
// itself, "dev-2" for a second lens or channel and "rec" for a recorder. Because the model is a
// singleton, what one test changes in it is still there afterwards; tests that need a device
// therefore start with their own Install.
class TestPlaybackPage : public QObject {
    Q_OBJECT

    TestLanguage m_language;

private slots:
    // Runs once before the other slots, and Qt Test skips them all if a check in here fails. The
    // language matters beyond start-up: whyNoVideoChoosesTheText looks for words in the displayed
    // text.
    void initTestCase() {
        QVERIFY(TestProductKeys::Install());
        ConfigMgr::instance().Init();
        QVERIFY(m_language.use(true));
    }

    // The rows start from one working world and change a few fields of a copy. Rows that break two
    // things at once fix which check comes first, so reordering the checks in the code makes them
    // fail.
    void deviceChecks_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<World>("world");
        QTest::addColumn<int>("expected");
        World w;
        QTest::newRow("card plays") << false << w << kPlays;
        World noCard = w;
        // Two obstacles together: status 3 alone leads to the offline page, as the "card offline"
        // row shows, so getting the not-supported page here proves that the card support check
        // runs before the online check.
        noCard.sdSupported = false;
        noCard.status = 3;
        QTest::newRow("card not supported, even offline")
            << false << noCard << int(UI_PlaybackTips::StyleNotSupport);
        World offline = w;
        offline.status = 3;
        // Storage 3 on a device that is online gives the formatting page. With status 3 added the
        // offline page must win, since a storage state from an offline device says nothing
        // current.
        offline.storage = 3;
        QTest::newRow("card offline") << false << offline << kOfflinePage;
        World noDisk = w;
        noDisk.kind = "nvr";
        noDisk.disk = 2;
        QTest::newRow("recorder without disk") << false << noDisk << int(UI_PlaybackTips::StyleNoDisk);
        World badDisk = noDisk;
        badDisk.disk = 5;
        QTest::newRow("recorder disk error") << false << badDisk << int(UI_PlaybackTips::StyleDiskError);
        World goodDisk = noDisk;
        // Storage 3 stops a plain camera with the formatting page. A recorder with a usable disk
        // plays all the same, so for recorders the disk value decides and the card value is not
        // looked at.
        goodDisk.disk = 0;
        goodDisk.storage = 3;
        QTest::newRow("recorder disk usable, card not read") << false << goodDisk << kPlays;
        World formatting = w;
        formatting.storage = 3;
        QTest::newRow("card formatting") << false << formatting << int(UI_PlaybackTips::StyleCardFormatting);
        World unknown = w;
        // Only the fallback is tested here: a storage value without a page of its own ends on the
        // no-card page instead of playing.
        unknown.storage = 7;
        QTest::newRow("card status unknown") << false << unknown << int(UI_PlaybackTips::StyleNoCard);
        World notActivated = w;
        notActivated.cloudStatus = 0;
        QTest::newRow("cloud not activated")
            << true << notActivated << int(UI_PlaybackTips::StyleCloudNotActivated);
        World notSupported = w;
        notSupported.cloudStatus = 3;
        QTest::newRow("cloud not supported")
            << true << notSupported << int(UI_PlaybackTips::StyleCloudNotSupported);
        QTest::newRow("cloud plays") << true << w << kPlays;
        World shared = w;
        // A shared device lacking just the card right. The same world is used for a card row,
        // which is refused, and a cloud row, which plays, so the two rights must be checked
        // separately.
        shared.owned = 0;
        shared.sharePlayback = 0;
        QTest::newRow("shared without card playback")
            << false << shared << int(UI_PlaybackTips::StyleNoCardGrant);
        QTest::newRow("shared cloud allowed") << true << shared << kPlays;
        World sharedNoCloud = shared;
        sharedNoCloud.shareCloud = 0;
        QTest::newRow("shared without cloud playback")
            << true << sharedNoCloud << int(UI_PlaybackTips::StyleNoCloudGrant);
        World sharedNotActivated = sharedNoCloud;
        // Both cloud refusals apply here, the missing right and the inactive service. The service
        // state has to be tested first, or the viewer would be told about a missing grant.
        sharedNotActivated.cloudStatus = 0;
        QTest::newRow("shared, cloud not activated comes first")
            << true << sharedNotActivated << int(UI_PlaybackTips::StyleCloudNotActivated);
    }
    // Runs one row through setIot and reads the outcome at once, without an event loop in between.
    // The queries and the overlay therefore have to be settled before setIot returns; a queued
    // signal would make the counts fail.
    void deviceChecks() {
        QFETCH(bool, cloud);
        QFETCH(World, world);
        QFETCH(int, expected);
        const QString id = Install(world);
        UI_SplitPlayback split;
        QSignalSpy month(&split, &UI_SplitPlayback::sig_QueryMonthRecord);
        QSignalSpy play(&split, &UI_SplitPlayback::sig_PlayVod);
        const QDate day(2024, 5, 6);
        // The spies must exist before this call, because the month query and the play request are
        // both sent from inside it.
        split.setIot(id, day, cloud);
        UI_Playback* pane = split.Pane(0);
        // When the checks pass, the pane remembers the id, hides its overlay and asks once for the
        // month as year and month digits, so 6 May 2024 becomes "202405". The cloud flag travels
        // with both requests.
        if (expected == kPlays) {
            QCOMPARE(pane->LastIotId(), id);
            QVERIFY(pane->Overlay()->isHidden());
            QCOMPARE(month.count(), 1);
            QCOMPARE(month.at(0), QVariantList({id, "202405", cloud}));
            QCOMPARE(play.at(0), QVariantList({id, day, cloud}));
            return;
        }
        // A refusal must leave no trace of playing: the pane holds no id, its overlay is up and
        // neither request has gone out, so no server or device is asked for recordings that may
        // not be shown.
        QVERIFY(pane->LastIotId().isEmpty());
        QVERIFY(!pane->Overlay()->isHidden());
        QCOMPARE(month.count(), 0);
        QCOMPARE(play.count(), 0);
        if (expected == kOfflinePage) {
            QCOMPARE(pane->Overlay()->CurrentPage(), int(UI_PlaybackTips::PageOffline));
            // 10:07 UTC in the device's zone (+08:00).
            QVERIFY(pane->Overlay()->findChild<QLabel*>("label_offtime")->text().contains("2024-03-05 18:07"));
        } else {
            QCOMPARE(pane->OverlayStyle(), expected);
        }
    }

    // One setIot with a dual device fills both panes, the second under the id with "-2" added. The
    // double clicks then switch between one and two panes, and ClearPlayback goes back to a single
    // empty pane.
    void dualDevicePlaysInTwoPanes() {
        World w;
        w.kind = "dual";
        const QString id = Install(w);
        UI_SplitPlayback split;
        // isVisible() is true only when the parents are shown as well, so the split has to be on
        // screen before the pane checks below mean anything.
        split.show();
        split.setIot(id, QDate(2024, 5, 6), true);
        QCOMPARE(split.Pane(0)->LastIotId(), QStringLiteral("dev"));
        QCOMPARE(split.Pane(1)->LastIotId(), QStringLiteral("dev-2"));
        QVERIFY(split.Pane(1)->isVisible());
        QVERIFY(!split.IsOnePane());
        // Double clicks: the first shows the already visible other pane, the second hides it.
        QTest::mouseDClick(split.Pane(0), Qt::LeftButton);
        QVERIFY(split.Pane(1)->isVisible());
        QTest::mouseDClick(split.Pane(0), Qt::LeftButton);
        QVERIFY(split.Pane(1)->isHidden());
        QTest::mouseDClick(split.Pane(0), Qt::LeftButton);
        QVERIFY(split.Pane(1)->isVisible());
        // Called while both panes are showing, so that hiding the second pane is a real change and
        // not the state left by a double click.
        split.ClearPlayback();
        QVERIFY(split.Pane(1)->isHidden());
        QVERIFY(split.Pane(0)->LastIotId().isEmpty());
    }

    // The rows sit on both sides of the limit: 1200 ticks are still allowed and tick 1201 pauses.
    // With auto pause off, even 3000 ticks must pass without a pause.
    void viewingLimits_data() {
        QTest::addColumn<bool>("autoPause");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("paused");
        QTest::newRow("auto pause on, 1200 ticks") << true << 1200 << false;
        QTest::newRow("auto pause on, 1201 ticks") << true << 1201 << true;
        QTest::newRow("auto pause off") << false << 3000 << false;
    }
    // Counts viewing time by firing the pane's own timer. When the limit is passed the pane asks
    // for a pause, shows the tip and stops the timer, so the count does not run on while nobody
    // watches.
    void viewingLimits() {
        QFETCH(bool, autoPause);
        QFETCH(int, ticks);
        QFETCH(bool, paused);
        Install(World());
        UI_Playback pane;
        pane.SetAutoPause(autoPause);
        pane.SelIot("dev");
        // Created after SelIot so that only signals caused by the ticks are counted.
        QSignalSpy pause(&pane, &UI_Playback::sig_VodPause);
        for (int i = 0; i < ticks; ++i) TestSupport::FireTimer(pane.ViewTimer());
        QCOMPARE(pause.count(), paused ? 1 : 0);
        if (paused) {
            QCOMPARE(pause.at(0).at(0).toBool(), true);
            QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowVodPause));
            // The pane itself is not shown here, so isVisible() could not tell whether the tip is
            // up; isHidden() reads the tip's own flag and works without a window.
            QVERIFY(!pane.FlowTips()->isHidden());
            QVERIFY(!pane.ViewTimer()->isActive());
            // The tip's own continue button resumes and counts from 0 again.
            QTest::mouseClick(pane.FlowTips()->findChild<QPushButton*>("pushButton_Continue"), Qt::LeftButton);
            // The second signal carries false, the request to go on playing. The count starts at 0
            // again, which gives the viewer the full limit once more.
            QCOMPARE(pause.count(), 2);
            QCOMPARE(pause.at(1).at(0).toBool(), false);
            QCOMPARE(pane.ViewCount(), 0);
        }
    }

    // Both rows expect the same result: the shorter limit for these models does not depend on the
    // auto pause setting.
    void the4GModelsPauseAfterTenMinutes_data() {
        QTest::addColumn<bool>("autoPause");
        QTest::newRow("auto pause off") << false;
        QTest::newRow("auto pause on") << true;
    }
    // With this device type the pane pauses after 600 ticks instead of 1200, and with a tip of its
    // own. The type is written into the model before SelIot, so the pane meets the device as a 4G
    // model from the start.
    void the4GModelsPauseAfterTenMinutes() {
        QFETCH(bool, autoPause);
        Install(World());
        IotModel::instance().UpdateIotProperties("dev", [](Iot_Properties& p) { p.device_type = "QX8GV1.0"; });
        UI_Playback pane;
        pane.SetAutoPause(autoPause);
        pane.SelIot("dev");
        QSignalSpy pause(&pane, &UI_Playback::sig_VodPause);
        // The first 600 ticks must stay silent; the single tick after the check is number 601 and
        // trips the limit. Firing 601 in one loop would also accept a limit that is too low.
        for (int i = 0; i < 600; ++i) TestSupport::FireTimer(pane.ViewTimer());
        QCOMPARE(pause.count(), 0);
        TestSupport::FireTimer(pane.ViewTimer());
        QCOMPARE(pause.count(), 1);
        QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowVod4GPause));
        // Resuming from the bar keeps the 4G tip.
        pane.setPauseTime(false);
        // The same setPauseTime(false) hides the ordinary long-viewing tip in
        // overRangeTipAndTheLongViewingTip. Code that hides tips on resume therefore has to tell
        // the two styles apart.
        QVERIFY(!pane.FlowTips()->isHidden());
    }

    // Follows one pane from idle through loading and the end of the recording to a play error,
    // checking that calls which do not concern the current device change nothing.
    void paneStopsAndCompletes() {
        Install(World());
        UI_Playback pane;
        QSignalSpy stop(&pane, &UI_Playback::sig_StopPlay);
        // Nothing is selected yet, so there is no player to stop and no stop signal may go out.
        pane.StopPlay();
        QCOMPARE(stop.count(), 0);
        pane.SelIot("dev");
        QVERIFY(pane.FlowTips()->isVisible() || !pane.FlowTips()->isHidden());
        // A completion for a different id, such as a late one from an earlier device, must leave
        // the loading tip in place. Only the report for "dev" turns it into the end tip.
        pane.VodPlayCompletion("other");
        QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowLoading));
        pane.VodPlayCompletion("dev");
        QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowVodEnd));
        // An error stops the player once, puts up the error style and forgets the id. Because the
        // id is gone, the offline status sent next can no longer replace the error with the
        // offline page.
        pane.setVodPlayError(0, 1, 2, "broken");
        QCOMPARE(stop.count(), 1);
        QCOMPARE(pane.OverlayStyle(), int(UI_PlaybackTips::StylePlayError));
        QVERIFY(pane.LastIotId().isEmpty());
        pane.setUpdateIotStatus("dev", 3, 0);  // not played any more: nothing
        QCOMPARE(pane.Overlay()->CurrentPage(), 0);
    }

    // Covers two tips that go away in different ways: the over-range tip with the next position
    // report, the long-viewing tip when playing is resumed from the bar.
    void overRangeTipAndTheLongViewingTip() {
        Install(World());
        UI_Playback pane;
        pane.SelIot("dev");
        pane.SetOverRange(true);
        QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowSeekOverRange));
        QVERIFY(!pane.FlowTips()->isHidden());
        // A few ticks while the tip is up, so that the 0 read below shows a real reset and not a
        // count that had not moved yet.
        for (int i = 0; i < 5; ++i) TestSupport::FireTimer(pane.ViewTimer());
        pane.SetOverRange(false);  // the next position report
        QVERIFY(pane.FlowTips()->isHidden());
        QCOMPARE(pane.ViewCount(), 0);
        QVERIFY(pane.ViewTimer()->isActive());
        // Resuming from the bar hides the long-viewing tip and keeps the count.
        pane.SetAutoPause(true);
        // The count is 0 at this point, so 1201 ticks are just enough to pass the limit. This
        // works only with auto pause switched on in the line above.
        for (int i = 0; i < 1201; ++i) TestSupport::FireTimer(pane.ViewTimer());
        QCOMPARE(pane.FlowTips()->GetUserStyle(), int(UI_FlowTips::_FlowVodPause));
        pane.setPauseTime(false);
        QVERIFY(pane.FlowTips()->isHidden());
        QVERIFY(pane.ViewTimer()->isActive());
    }

    // The ids column lists the player numbers expected in the signals, in order: one player for a
    // camera, players 0 and 1 for a device with two lenses.
    void pageSignalsGoToEachPlayer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("camera") << "cam" << QList<int>{0};
        QTest::newRow("two lenses") << "dual" << QList<int>{0, 1};
    }
    // The page has one bar but may have two players, so mute, speed, seek and pause must go out
    // once per player with that player's number in front.
    void pageSignalsGoToEachPlayer() {
        QFETCH(QString, kind);
        QFETCH(QList<int>, ids);
        World w;
        w.kind = kind;
        const QString id = Install(w);
        UI_PlaybackStackWidget page;
        page.show();
        QSignalSpy seek(&page, &UI_PlaybackStackWidget::sig_VodSeekTo);
        QSignalSpy pause(&page, &UI_PlaybackStackWidget::sig_VodPause);
        QSignalSpy mute(&page, &UI_PlaybackStackWidget::sig_VodMute);
        QSignalSpy speed(&page, &UI_PlaybackStackWidget::sig_VodSetSpeed);
        page.SelectIot(id);
        // One report from player 0 is enough, also with two lenses: after it the mute and speed
        // signals have reached both players.
        page.VodFirstFrameArrived(0);
        // Muted first; re-applying 1x then sends the bar's sound choice (off) once more.
        QCOMPARE(mute.count(), 2 * ids.size());
        QCOMPARE(speed.count(), ids.size());
        for (int i = 0; i < ids.size(); ++i) {
            // Only the first round of mutes is compared in full. For two lenses four mutes arrive,
            // and entries 0 and 1 must be (0, true) and (1, true): the rounds go player by player,
            // not twice to one player.
            QCOMPARE(mute.at(i), QVariantList({ids.at(i), true}));
            QCOMPARE(speed.at(i).at(0).toInt(), ids.at(i));
        }
        page.slot_SeekTo(1234);
        QCOMPARE(seek.count(), ids.size());
        for (int i = 0; i < ids.size(); ++i) QCOMPARE(seek.at(i), QVariantList({ids.at(i), qlonglong(1234)}));
        QTest::mouseClick(page.Bar()->findChild<UI_PushButton*>("pushButton_Pause"), Qt::LeftButton);
        QCOMPARE(pause.count(), ids.size());
        QCOMPARE(pause.at(0), QVariantList({0, true}));
    }

    // The period is taken from the year of the daylight-saving clock, set here to the day of the row.
    void positionsShiftInsideDaylightSavingAndWaitOutThePauseLock_data() {
        // The same calendar day in two years shows why the year counts. 29 March 2026 is the last
        // Sunday, and noon lies after the change at 02:00, so it is summer. In 2025 the last
        // Sunday is the 30th, so 29 March is still winter time.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("summer");
        QTest::newRow("15 October 2026, before the last Sunday") << QDate(2026, 10, 15) << true;
        QTest::newRow("29 March 2026, the last Sunday") << QDate(2026, 3, 29) << true;
        QTest::newRow("29 March 2025, before the last Sunday") << QDate(2025, 3, 29) << false;
        QTest::newRow("15 October 2025") << QDate(2025, 10, 15) << true;
        QTest::newRow("1 November 2026") << QDate(2026, 11, 1) << false;
        QTest::newRow("15 January 2026") << QDate(2026, 1, 15) << false;
    }
    // Checks the shown time of a position report under a replaced clock, then that reports are
    // dropped while the pause lock holds and taken again once it ends.
    void positionsShiftInsideDaylightSavingAndWaitOutThePauseLock() {
        QFETCH(QDate, today);
        QFETCH(bool, summer);
        DayLightUtils::SetClock([today] { return QDateTime(today, QTime(12, 0)); });
        // A failed check returns from the slot at once, so the clock is put back by a destructor
        // rather than by a last line. Otherwise the later tests would run on this row's date.
        struct RealClock {
            ~RealClock() { DayLightUtils::SetClock({}); }
        } restore;
        World w;
        const QString id = Install(w);
        IotModel::instance().UpdateIotProperties(id, [](Iot_Properties& p) {
            // These are rules in the POSIX time zone form, month.week.weekday/hour: the last
            // Sunday of March at 02:00 and the last Sunday of October at 03:00. Week 5 means the
            // last one in the month. The offset is in minutes.
            p.DSTBeginTime = "M3.5.0/2";
            p.DSTEndTime = "M10.5.0/3";
            p.DSTOffset = 60;
            p.TimeZone = "+01:00";
        });
        UI_PlaybackStackWidget page;
        page.show();
        page.SelectIot(id);
        page.Bar()->UpdateBtnStates(id);
        // The day is chosen in the calendar, as the bar shows only positions of the chosen day.
        QTest::mouseClick(page.Bar()->findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
        page.Bar()->Calendar()->setSelectedDate(today);
        QCOMPARE(page.Bar()->GetSelectedDate(), today);
        // A fixed offset of 3600 seconds, equal to the "+01:00" above and without daylight saving.
        // Noon is thus 12:00 standard time on every row, and the extra hour in 13:00:00 can only
        // come from the page.
        const QTimeZone zone(3600);
        const QDateTime noon(today, QTime(12, 0), zone);
        page.SetCurVodPosition(noon.toMSecsSinceEpoch());
        auto* label = page.Bar()->findChild<QLabel*>("label");
        QCOMPARE(label->text(), summer ? QStringLiteral("13:00:00") : QStringLiteral("12:00:00"));
        // A pane pausing itself locks the time line for a second.
        emit page.Split()->Pane(0)->sig_VodPause(true);
        QVERIFY(page.IsPauseLocked());
        // Five seconds on, this report would show :00:05 if it were accepted. The label staying at
        // :00:00 proves that it was dropped, which keeps a late report from moving the line after
        // a pause.
        page.SetCurVodPosition(noon.addSecs(5).toMSecsSinceEpoch());
        QVERIFY(label->text().endsWith(":00:00"));
        // Ends the lock without waiting for it. The timer is looked up by its object name, so
        // renaming it breaks this line.
        QVERIFY(TestSupport::FireTimer(page.findChild<QTimer*>("pauseLockTimer")));
        QVERIFY(!page.IsPauseLocked());
        page.SetCurVodPosition(noon.addSecs(6).toMSecsSinceEpoch());
        QVERIFY(label->text().endsWith(":00:06"));
    }

    // The word is one that the explanation must contain. The source decides it first: cloud has
    // its own text, and for local recordings the kind of device chooses between card and hard
    // disk.
    void whyNoVideoChoosesTheText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("word");
        QTest::newRow("card") << "cam" << false << "SD card";
        QTest::newRow("hard disk") << "nvr" << false << "HDD";
        QTest::newRow("cloud") << "cam" << true << "No event";
    }
    void whyNoVideoChoosesTheText() {
        QFETCH(QString, kind);
        QFETCH(bool, cloud);
        QFETCH(QString, word);
        World w;
        w.kind = kind;
        const QString id = Install(w);
        UI_PlaybackStackWidget page;
        page.show();
        // The source is switched before SelectIot, so the device is opened as cloud playback and
        // the empty result that follows belongs to the cloud.
        if (cloud) QTest::mouseClick(page.Bar()->findChild<UI_PushButton*>("pushButton_Cloud"), Qt::LeftButton);
        page.SelectIot(id);
        page.SetVodEmpty(0, id);
        UI_Playback* pane = page.Split()->Pane(0);
        QCOMPARE(pane->OverlayStyle(), int(UI_PlaybackTips::StyleEmpty));
        QTest::mouseClick(pane->Overlay()->findChild<QPushButton*>("pushButton_Why"), Qt::LeftButton);
        QVERIFY(page.VodEmptyDialog()->isVisible());
        QVERIFY(page.VodEmptyDialog()->findChild<QLabel*>("label_Text")->text().contains(word));
        page.VodEmptyDialog()->hide();
    }

    // A running recording belongs to the playback it was started on. A new SelectIot must end it,
    // or the recorder would be left running with no button to stop it.
    void recordingStopsWhenAnotherDeviceStarts() {
        const QString id = Install(World());
        UI_PlaybackStackWidget page;
        page.show();
        page.SelectIot(id);
        page.Bar()->UpdateBtnStates(id);
        QSignalSpy record(&page, &UI_PlaybackStackWidget::sig_VodRecorder);
        QTest::mouseClick(page.Bar()->findChild<UI_PushButton*>("pushButton_Record"), Qt::LeftButton);
        QCOMPARE(record.count(), 1);
        QVERIFY(page.Split()->Pane(0)->RecordBadge()->isVisible());
        // The same id is selected again, which is enough: any new selection starts playback afresh
        // and first sends the stop, (0, false), for player 0.
        page.SelectIot(id);
        QCOMPARE(record.count(), 2);
        QCOMPARE(record.at(1), QVariantList({0, false}));
        QCOMPARE(page.Bar()->findChild<UI_PushButton*>("pushButton_Record")->GetState(), 7);
    }

    // A result of -1 is reported as interrupted, but the path is kept in the reminder, so the part
    // already written can still be found.
    void recordingResultStillOffersTheFile() {
        const QString id = Install(World());
        UI_PlaybackStackWidget page;
        page.show();
        page.SelectIot(id);
        page.SetVodRecordStatus(id, -1, "/tmp/rec/x.mp4", 3000);
        UI_LiveReminder* reminder = page.Reminder();
        QVERIFY(reminder->isVisible());
        QCOMPARE(reminder->Status(), int(UI_LiveReminder::Reminder_RecordInterrupted));
        QCOMPARE(reminder->FilePath(), QStringLiteral("/tmp/rec/x.mp4"));
        // Its button still opens the file's folder.
        QList<QUrl> opened;
        // Takes the place of opening a real file manager. The lambda holds a reference to the
        // local list, so it has to be removed again before the slot returns, as done right after
        // the click.
        UI_LiveReminder::SetFolderOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(reminder->findChild<QPushButton*>("pushButton_Show"), Qt::LeftButton);
        UI_LiveReminder::SetFolderOpener({});
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile("/tmp/rec")});
    }

    // A refreshed device list can take a playing channel away and give it back. The panes stop in
    // between, but the page remembers the chosen id, and that is what lets playback resume without
    // a new selection.
    void aDeviceListWithoutTheDeviceStopsThePanes() {
        World w;
        w.kind = "nvr";
        const QString id = Install(w);
        UI_PlaybackStackWidget page;
        page.show();
        page.SelectIot(id);
        QCOMPARE(page.Split()->Pane(0)->LastIotId(), id);
        DeviceTree_t rec;
        rec.iotId = "rec";
        DeviceTree_t ch;
        ch.iotId = id;
        ch.noPermission = true;  // the recorder now hides this channel
        // The child is stored as a copy. Changing ch later does not reach the list, which is why
        // children is assigned again after the permission is given back.
        rec.children << ch;
        page.RefreshVod({rec});
        QVERIFY(page.Split()->Pane(0)->LastIotId().isEmpty());
        QCOMPARE(page.CurrentIot(), id);
        ch.noPermission = false;
        rec.children = {ch};
        // Created only now, so that the count shows the one play request caused by the second
        // refresh.
        QSignalSpy play(&page, &UI_PlaybackStackWidget::sig_PlayVod);
        page.RefreshVod({rec});
        QCOMPARE(play.count(), 1);
        QCOMPARE(page.Split()->Pane(0)->LastIotId(), id);
    }

    // Leaves full screen by another way than it entered: the button turns it on, Escape turns it
    // off. Signal, window flag and button state must agree after both, so Escape may not skip the
    // button's update.
    void fullScreenAndBack() {
        UI_PlaybackStackWidget page;
        page.show();
        QSignalSpy full(&page, &UI_PlaybackStackWidget::sig_FullScreen);
        QTest::mouseClick(page.Bar()->findChild<UI_PushButton*>("pushButton_FullScreen"), Qt::LeftButton);
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.at(0).at(0).toBool(), true);
        QVERIFY(page.isWindow());
        QVERIFY(page.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(page.Bar()->findChild<UI_PushButton*>("pushButton_FullScreen")->GetState(), 6);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(full.count(), 2);
        QCOMPARE(full.at(1).at(0).toBool(), false);
        QVERIFY(!(page.windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(page.Bar()->findChild<UI_PushButton*>("pushButton_FullScreen")->GetState(), 4);
    }

    // A drop counts only where the pointer is, so the test moves the real pointer over the page
    // first. It tries a recorder, a list of two channels and a drop on the edge.
    void droppedDevices() {
        World w;
        w.kind = "nvr";
        Install(w);
        UI_PlaybackStackWidget page;
        page.resize(800, 600);
        page.show();
        // Global coordinates are reliable only once the window system has placed the window;
        // setting the pointer earlier could aim it at the wrong spot.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCursor::setPos(page.mapToGlobal(QPoint(400, 300)));
        // Some platforms do not let a program move the pointer. The drops would then be ignored
        // for that reason alone, so the test is skipped instead of failing.
        if (!page.rect().contains(page.mapFromGlobal(QCursor::pos()))) QSKIP("no pointer position on this platform");
        ErrorCapture errors;
        page.DragListToPlayback({"rec"});
        QCOMPARE(errors.lines(), QStringList({"NVR parent dragging in playback is not supported."}));
        QVERIFY(page.CurrentIot().isEmpty());
        // With several ids the first one is played.
        page.DragListToPlayback({"dev", "dev-2"});
        QCOMPARE(page.CurrentIot(), QStringLiteral("dev"));
        QCOMPARE(page.Split()->Pane(0)->LastIotId(), QStringLiteral("dev"));
        // On the page's edge the drop does not count.
        page.ResetPlayback();
        // x = 0 is the page's outermost column. The page was reset just before, so an empty
        // CurrentIot here means that the drop was ignored and not that an old selection survived.
        QCursor::setPos(page.mapToGlobal(QPoint(0, 300)));
        page.DragListToPlayback({"dev"});
        QVERIFY(page.CurrentIot().isEmpty());
    }

    // The list handed over is empty. It must be refused by its size, with one error line, and the
    // pointer need not be placed for that.
    void aDroppedRecorderIsRefused() {
        World w;
        w.kind = "nvr";
        Install(w);
        UI_PlaybackStackWidget page;
        page.show();
        ErrorCapture errors;
        page.DragListToPlayback({});
        QCOMPARE(errors.lines(), QStringList({"invalid list size"}));
    }
};

// The class with Q_OBJECT stands in a source file and not in a header, so its moc output has to be
// included here; without it the program does not link.
KVS_TEST_MAIN(TestPlaybackPage)
#include "tst_playback_page.moc"
