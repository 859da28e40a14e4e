// The playback page against the local cloud, as a user works it: sign in, open the playback page, pick the
// day in the calendar, double-click a camera in the tree, see the day's card segments on the time line,
// drop the cursor to seek (the pane's picture then shows that time), zoom and drag the line, change the
// speed, pick a day without recordings, switch to the cloud, play a two-lens device in two panes, and meet
// the refusal pages the local cloud's devices call for. Saves screenshots.
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>

#include "BL/BL_IotManage.h"
#include "BL/BL_VodPlayControl.h"
#include "CloudSim.h"
#include "E2ESupport.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/IotModel.h"
#include "Common/RenderViewMgr.h"
#include "Common/VodModel.h"
#include "FrameCode.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Login/UI_MainLogin.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/Common/CalendarV2.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_Playback.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackSpeed.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/Common/UI_PlaybackTips.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_SplitPlayback.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_TimeLine.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "UI/MainWindow/UI_MenuBar.h"
#include "UiProbe.h"
#include "WindowManage/WindowManage.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCam = QStringLiteral("iot-pb-cam1");
const QString kDual = QStringLiteral("iot-pb-dual-ch1");
const QDate kDay(2024, 7, 1);
const QTimeZone kZone(8 * 3600);
constexpr int kWaitMs = 30000;
const QString kRecords = QStringLiteral("/iot/api/vision/customer/record/query");
const QString kInvoke = QStringLiteral("/iot/api/thing/service/invoke");

}  // namespace

// The day queries (card or cloud) the local cloud received for a device, in order.
static QList<CloudSimRequest> DayQueries(const CloudSimProcess& sim, const QString& id) {
    QList<CloudSimRequest> out;
    for (const CloudSimRequest& r : sim.requests()) {
        const bool day = r.path == kRecords || (r.path == kInvoke && r.body.contains("QueryRecordTimeList"));
        if (day && r.body.contains(id)) out << r;
    }
    return out;
}

namespace {

// Device lists that reached the main window (and with it the page in front), counted after the
// composition root's own queued delivery.
struct DeviceLists : QObject {
    int count = 0;
    explicit DeviceLists(BL_IotManage* devices) {
        connect(
            devices, &BL_IotManage::sig_UpdateDeviceList, this, [this] { ++count; }, Qt::QueuedConnection);
    }
};

}  // namespace

class TestE2EPlayback : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim{QStringLiteral(KVS_SOURCE_DIR "/tools/cloudsim/worlds/playback_page.json")};
    QStringList m_shots;

    static UI_PlaybackStackWidget* page(UI_MainDlg* w) { return w->playbackStack(); }
    static UI_PlaybackBar* bar(UI_MainDlg* w) { return page(w)->Bar(); }
    static UI_Playback* pane(UI_MainDlg* w, int i) { return page(w)->Split()->Pane(i); }
    static UI_PushButton* button(UI_MainDlg* w, const char* name) { return bar(w)->findChild<UI_PushButton*>(name); }

    // The media second of the day (UTC) the pane's render view shows, or -1.
    static qint64 ShownSecond(int paneIndex) {
        return ShownMediaSecond(RenderViewMgr::instance().GetVodView(paneIndex));
    }

    // Waits until the pane shows instant t (seconds since the epoch), within slack seconds after it.
    static bool WaitShows(int paneIndex, qint64 t, int slack) {
        QElapsedTimer timer;
        timer.start();
        qint64 s = -1;
        while (timer.elapsed() < kWaitMs) {
            s = ShownSecond(paneIndex);
            if (s >= 0 && (s - t % 86400 + 86400) % 86400 <= slack) return true;
            QTest::qWait(50);
        }
        qWarning() << "pane" << paneIndex << "shows" << s << "wanted" << t % 86400;
        return false;
    }

    void screenshot(QWidget* w, const QString& name) { E2E::Screenshot(w, name, &m_shots, 300); }

    static void chooseDay(UI_MainDlg* w, const QDate& day) {
        QTest::mouseClick(bar(w)->findChild<QPushButton*>("pushButton_DateEdit"), Qt::LeftButton);
        QTRY_VERIFY(bar(w)->Calendar()->isVisible());
        bar(w)->Calendar()->setSelectedDate(day);
        QTRY_VERIFY(bar(w)->Calendar()->isHidden());
        QCOMPARE(bar(w)->GetSelectedDate(), day);
    }

    static void doubleClickDevice(UI_MainDlg* w, const QString& id) {
        UI_DeviceTreeLabel* row = UiProbe::TreeRow(w, id);
        QVERIFY2(row, qPrintable(id));
        QTest::mouseDClick(row, Qt::LeftButton);
        QCOMPARE(page(w)->CurrentIot(), id);
    }

    // Presses the time-line cursor where it stands and lets it go at x pixels from the axis start.
    static void dropCursorAt(UI_TimeLine* tl, int x) {
        UI_TimeLineCursor* c = tl->Cursor();
        const QPoint mid(5, 20);
        const QPoint target = tl->mapToGlobal(QPoint(UI_TimeLine::kMargin + x, 20));
        QMouseEvent press(QEvent::MouseButtonPress, mid, c->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(c, &press);
        QMouseEvent move(QEvent::MouseMove, c->mapFromGlobal(target), target, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, c->mapFromGlobal(target), target, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &release);
    }

    static void waitPlaying(WindowManage& root, UI_MainDlg* w, int player) {
        QTRY_COMPARE_WITH_TIMEOUT(root.vodControl()->PlayState(player), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!bar(w)->findChild<QLabel*>("label")->text().isEmpty(), kWaitMs);
        QVERIFY(pane(w, player)->Overlay()->isHidden());
    }

private slots:
    void initTestCase() {
        E2E::StartRun(m_sim);
        if (QTest::currentTestFailed()) return;
        E2E::FreshSettings();
    }
    void cleanupTestCase() {
        for (const QString& shot : m_shots) qInfo("saved %s", qPrintable(shot));
    }

    void playbackRoad() {
        WindowManage root(true, WindowManage::Options());
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {kCam, kDual, "iot-pb-format"}), kWaitMs);
        main->resize(1600, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTest::mouseClick(main->menuBar()->findChild<QPushButton*>("pushButton_Playback"), Qt::LeftButton);
        QTRY_VERIFY(page(main)->isVisible());
        // The page switch asks for a new device list; it comes before anything plays.
        DeviceLists lists(root.deviceLogic());
        QTRY_COMPARE_WITH_TIMEOUT(lists.count, 1, kWaitMs);

        // The day, then the camera: its card segments on the line, playback from the first one.
        chooseDay(main, kDay);
        doubleClickDevice(main, kCam);
        UI_TimeLine* tl = bar(main)->TimeLine();
        QTRY_VERIFY_WITH_TIMEOUT(tl->SegmentCount() > 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(tl->SegmentCount(), VodModel::instance().GetSDRecords(kCam).size(), kWaitMs);
        waitPlaying(root, main, 0);
        QVERIFY(WaitShows(0, QDateTime(kDay, QTime(0, 0), kZone).toSecsSinceEpoch(), 10));
        QTRY_VERIFY(tl->Cursor()->isVisible());
        QVERIFY(bar(main)->Calendar()->IsMarked(1));  // the month's answer marks the day
        screenshot(main, "e2e_playback_card");

        // Drop the cursor at about 00:40: the pane then shows that time (or, in a gap between the card's
        // one-minute recordings, the next recording's begin).
        const int tw = tl->TickWidth();
        QVERIFY(tw > 0);
        const int x = int(0.675 * tw);
        const QDateTime start(kDay, QTime(0, 0), kZone);
        qint64 target = start.toSecsSinceEpoch() + qint64(double(x) / tw * 3600);
        if ((target - start.toSecsSinceEpoch()) / 60 % 2 == 1) target = (target / 60 + 1) * 60;
        QSignalSpy seeks(page(main), &UI_PlaybackStackWidget::sig_VodSeekTo);
        dropCursorAt(tl, x);
        QCOMPARE(seeks.count(), 1);
        QVERIFY(WaitShows(0, target, 5));
        QTRY_VERIFY_WITH_TIMEOUT(bar(main)->findChild<QLabel*>("label")->text().startsWith("00:4"), kWaitMs);

        // Zoom in with the button and drag the line sideways.
        QTest::mouseClick(button(main, "pushButton_Increase"), Qt::LeftButton);
        QCOMPARE(tl->IntervalType(), 1800);
        const int before = tl->MoveX();
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(300, 30), tl->mapToGlobal(QPoint(300, 30)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tl, &press);
        QMouseEvent move(QEvent::MouseMove, QPoint(200, 30), tl->mapToGlobal(QPoint(200, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tl, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(200, 30), tl->mapToGlobal(QPoint(200, 30)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tl, &release);
        QCOMPARE(tl->MoveX(), std::max(before - 100, tl->RightBorder()));
        QTest::mouseClick(button(main, "pushButton_Decrease"), Qt::LeftButton);
        QCOMPARE(tl->IntervalType(), 3600);

        // 4x from the speed chooser: the picture runs ahead faster than the wall clock.
        QTest::mouseClick(button(main, "pushButton_Speed"), Qt::LeftButton);
        QTRY_VERIFY(bar(main)->SpeedChooser()->isVisible());
        QTest::mouseClick(bar(main)->SpeedChooser()->ButtonOf(4), Qt::LeftButton);
        QCOMPARE(button(main, "pushButton_Speed")->GetState(), 55);
        QVERIFY(!button(main, "pushButton_Sound")->isEnabled());
        // Media seconds per wall second, over at least 2 s (more across a gap of the card's recordings).
        qint64 s0 = -1;
        QTRY_VERIFY_WITH_TIMEOUT((s0 = ShownSecond(0)) >= 0, kWaitMs);
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(2000);
        const qint64 s1 = ShownSecond(0);
        const double rate = double(s1 - s0) * 1000 / wall.elapsed();
        QVERIFY2(rate >= 2.5, qPrintable(QString("%1 -> %2 in %3 ms").arg(s0).arg(s1).arg(wall.elapsed())));
        QCOMPARE(lists.count, 1);  // nothing restarted the day meanwhile

        // A new device list that still holds the camera (the tree's refresh button) starts its day again:
        // the month and the day are asked for anew and the picture is back at the day's first recording;
        // the chosen speed stays.
        const int dayQueries = DayQueries(m_sim, kCam).size();
        QTest::mouseClick(main->equipment()->findChild<QPushButton*>("pushButton_Refresh"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(lists.count, 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(DayQueries(m_sim, kCam).size() > dayQueries, kWaitMs);
        QCOMPARE(page(main)->CurrentIot(), kCam);
        waitPlaying(root, main, 0);
        QVERIFY(WaitShows(0, QDateTime(kDay, QTime(0, 0), kZone).toSecsSinceEpoch(), 10));
        QCOMPARE(button(main, "pushButton_Speed")->GetState(), 55);

        // A day without recordings: the no-video page and its why dialog.
        chooseDay(main, kDay.addDays(-1));
        QTRY_COMPARE_WITH_TIMEOUT(pane(main, 0)->OverlayStyle(), int(UI_PlaybackTips::StyleEmpty), kWaitMs);
        QTest::mouseClick(pane(main, 0)->Overlay()->findChild<QPushButton*>("pushButton_Why"), Qt::LeftButton);
        QVERIFY(page(main)->VodEmptyDialog()->isVisible());
        screenshot(main, "e2e_playback_empty_day");
        page(main)->VodEmptyDialog()->hide();

        // Back to the day, from the cloud: the cloud files on the line.
        chooseDay(main, kDay);
        QTest::mouseClick(button(main, "pushButton_Cloud"), Qt::LeftButton);
        QVERIFY(bar(main)->IsCloud());
        // Both pages of the day's 720 files.
        QTRY_COMPARE_WITH_TIMEOUT(tl->SegmentCount(), 720, kWaitMs);
        QCOMPARE(VodModel::instance().GetCloudRecords(kCam).size(), 720);
        waitPlaying(root, main, 0);
        QVERIFY(root.vodControl()->IsCloud());
        screenshot(main, "e2e_playback_cloud");

        // The two-lens device in two panes, from the card.
        QTest::mouseClick(button(main, "pushButton_Local"), Qt::LeftButton);
        doubleClickDevice(main, kDual);
        QVERIFY(pane(main, 1)->isVisible());
        QCOMPARE(pane(main, 0)->LastIotId(), kDual);
        QCOMPARE(pane(main, 1)->LastIotId(), QStringLiteral("iot-pb-dual-ch2"));
        waitPlaying(root, main, 0);
        QTRY_COMPARE_WITH_TIMEOUT(root.vodControl()->PlayState(1), 2, kWaitMs);
        const qint64 eight = QDateTime(kDay, QTime(8, 0), kZone).toSecsSinceEpoch();
        QVERIFY(WaitShows(0, eight, 10));
        QVERIFY(WaitShows(1, eight, 10));
        screenshot(main, "e2e_playback_two_panes");

        // Leaving the page stops both panes and their players.
        QTest::mouseClick(main->menuBar()->findChild<QPushButton*>("pushButton_Live"), Qt::LeftButton);
        QVERIFY(pane(main, 0)->LastIotId().isEmpty());
        QVERIFY(pane(main, 1)->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(root.vodControl()->PlayState(0) != 2 && root.vodControl()->PlayState(1) != 2,
                                 kWaitMs);
    }

    // The camera goes offline while it plays, then comes back: the offline page, then playback again.
    void offlineAndBack() {
        m_sim.reset();
        WindowManage root(true, WindowManage::Options());
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {kCam}), kWaitMs);
        main->resize(1400, 800);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        DeviceLists lists(root.deviceLogic());
        QTest::mouseClick(main->menuBar()->findChild<QPushButton*>("pushButton_Playback"), Qt::LeftButton);
        // The page switch's device list comes first; then nothing restarts the day.
        QTRY_COMPARE_WITH_TIMEOUT(lists.count, 1, kWaitMs);
        chooseDay(main, kDay);
        doubleClickDevice(main, kCam);
        waitPlaying(root, main, 0);
        QVERIFY(m_sim.setDeviceOnline(kCam, false));
        QTRY_COMPARE_WITH_TIMEOUT(pane(main, 0)->Overlay()->CurrentPage(), int(UI_PlaybackTips::PageOffline), kWaitMs);
        QVERIFY(!pane(main, 0)->Overlay()->isHidden());
        screenshot(main, "e2e_playback_offline");
        QVERIFY(m_sim.setDeviceOnline(kCam, true));
        QTRY_VERIFY_WITH_TIMEOUT(pane(main, 0)->Overlay()->isHidden(), kWaitMs);
        QCOMPARE(pane(main, 0)->LastIotId(), kCam);
        QTRY_COMPARE_WITH_TIMEOUT(root.vodControl()->PlayState(0), 2, kWaitMs);
        QTest::mouseClick(main->menuBar()->findChild<QPushButton*>("pushButton_Live"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(root.vodControl()->PlayState(0) != 2, kWaitMs);
    }

    void refusalPages_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("style");
        QTest::newRow("card formatting")
            << "iot-pb-format" << false << int(UI_PlaybackTips::StyleCardFormatting);
        QTest::newRow("cloud not activated")
            << "iot-pb-nocloud" << true << int(UI_PlaybackTips::StyleCloudNotActivated);
        QTest::newRow("shared without card playback")
            << "iot-pb-shared" << false << int(UI_PlaybackTips::StyleNoCardGrant);
        QTest::newRow("offline") << "iot-pb-offline" << false << int(UI_PlaybackTips::kOfflineStyle);
        QTest::newRow("no card playback")
            << "iot-pb-nocard" << false << int(UI_PlaybackTips::StyleNotSupport);
    }
    void refusalPages() {
        QFETCH(QString, id);
        QFETCH(bool, cloud);
        QFETCH(int, style);
        m_sim.reset();
        WindowManage root(true, WindowManage::Options());
        UI_MainDlg* main = root.mainDialog();
        UiProbe::SignIn(root.loginWindow(), kAccount, kPassword);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(UiProbe::AllTreeRows(main, {id, kCam}), kWaitMs);
        main->resize(1400, 800);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        DeviceLists lists(root.deviceLogic());
        QTest::mouseClick(main->menuBar()->findChild<QPushButton*>("pushButton_Playback"), Qt::LeftButton);
        QTRY_VERIFY(page(main)->isVisible());
        if (cloud) QTest::mouseClick(button(main, "pushButton_Cloud"), Qt::LeftButton);
        chooseDay(main, kDay);
        // Properties and storage status arrive after the list: wait until the page's answer holds (the
        // page switch's list comes 2 s after the follow-up queries went out; the pause covers a slow answer).
        QTRY_VERIFY_WITH_TIMEOUT(IotModel::instance().GetDeviceInfo(id).propertiesReceived, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lists.count, 1, kWaitMs);
        QTest::qWait(500);
        doubleClickDevice(main, id);
        UI_Playback* p = pane(main, 0);
        QVERIFY(!p->Overlay()->isHidden());
        QVERIFY(p->LastIotId().isEmpty());
        if (style == UI_PlaybackTips::kOfflineStyle)
            QCOMPARE(p->Overlay()->CurrentPage(), int(UI_PlaybackTips::PageOffline));
        else
            QCOMPARE(p->OverlayStyle(), style);
        screenshot(main, "e2e_playback_refusal_" + id.mid(7));
        // The marker: a playable camera started now plays, and its day query reaches the cloud after
        // anything the refused device would have asked; the refused one asked nothing and never played.
        QVERIFY(root.vodControl()->PlayState(0) != 2);
        doubleClickDevice(main, kCam);
        QTRY_VERIFY_WITH_TIMEOUT(!DayQueries(m_sim, kCam).isEmpty(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(root.vodControl()->PlayState(0), 2, kWaitMs);
        QCOMPARE(root.vodControl()->PlayerDevice(0), kCam);
        QVERIFY(DayQueries(m_sim, id).isEmpty());
    }
};

KVS_TEST_MAIN(TestE2EPlayback)
#include "tst_e2e_playback.moc"
