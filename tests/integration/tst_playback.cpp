// The playback engine against the local cloud: the record queries fill VodModel page by page, the two
// players open cloud files and card ranges from it, and seek, speed, pause, the next cloud file, snapshot
// and recording behave as the user sees them. Where playback stands is read back from the frames' block
// code and from the reported positions.
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <memory>

#include "BL/BL_IotManage.h"
#include "BL/BL_VodPlayControl.h"
#include "CloudSim.h"
#include "Common/ConfigMgr.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/VodModel.h"
#include "DeviceCloudSignIn.h"
#include "TestSupport.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackBar.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"
#include "UI/MainWindow/UI_MainDlg.h"
#include "lvmedia_sim.h"

namespace {

const QString kAccount = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCam = QStringLiteral("iot-pb-cam1");
const QString kOld = QStringLiteral("iot-pb-old");
const QString kNy = QStringLiteral("iot-pb-ny");
const QString kChannel = QStringLiteral("iot-pb-nvr-ch1");
const QDate kDay(2024, 7, 1);
const QString kRecords = QStringLiteral("/iot/api/vision/customer/record/query");
const QString kInvoke = QStringLiteral("/iot/api/thing/service/invoke");
constexpr int kWaitMs = 30000;

// 2024-07-01 hh:mm:ss at +08:00, in seconds since the epoch.
qint64 Local(int h, int m, int s = 0) {
    return QDateTime(kDay, QTime(h, m, s), QTimeZone(8 * 3600)).toSecsSinceEpoch();
}

QJsonObject ParamsOf(const CloudSimRequest& r) {
    return QJsonDocument::fromJson(r.body.toUtf8()).object().value("params").toObject();
}

QList<CloudSimRequest> Invocations(const CloudSimProcess& sim, const QString& identifier) {
    QList<CloudSimRequest> out;
    for (const CloudSimRequest& r : sim.requests(kInvoke)) {
        if (ParamsOf(r).value("identifier").toString() == identifier) out << r;
    }
    return out;
}

}  // namespace

class TestPlayback : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim{QStringLiteral(KVS_SOURCE_DIR "/tools/cloudsim/worlds/playback.json")};
    std::unique_ptr<IIotOaManage> m_oa;
    std::unique_ptr<BL_IotManage> m_devices;
    std::unique_ptr<BL_VodPlayControl> m_vod;
    qint64 m_fakeNowMs = 0;

    VodModel& model() { return VodModel::instance(); }

    // The media time (UTC seconds of the day) of the picture player 0 shows now.
    bool ShownSecond(int player, qint64* second) {
        ILVVodPlayer* p = m_vod->Player(player);
        LVYuvFrame_t frame{0, 0, 0, nullptr};
        if (!p || p->AcquireYuvFrame(&frame, 0) != 0 || !frame.data) {
            if (p) p->ReleaseYuvFrame();
            return false;
        }
        int number = 0;
        int64_t seconds = 0;
        const bool ok =
            lvsim::decodeBlockCode(frame.data, frame.width, frame.height, frame.width, &number, &seconds);
        p->ReleaseYuvFrame();
        *second = seconds;
        return ok;
    }
    // Waits until player shows an instant within [t, t + slack] seconds.
    bool WaitShows(int player, qint64 t, int slack = 2) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            qint64 s = -1;
            if (m_vod->PlayState(player) == 2 && ShownSecond(player, &s)) {
                const qint64 d = (s - t % 86400 + 86400) % 86400;
                if (d <= slack) return true;
            }
            QTest::qWait(20);
        }
        qint64 s = -1;
        ShownSecond(player, &s);
        qWarning() << "shows" << s << "wanted" << t % 86400;
        return false;
    }
    void StartCloudDay(const QString& iotId, const QDate& day) {
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshCloudRecord);
        m_vod->slot_PlayCloudVod(iotId, day);
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2, kWaitMs);
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        ConfigMgr::instance().Init();  // the picture and video folders
        m_oa = std::make_unique<IIotOaManage>();
        m_devices = std::make_unique<BL_IotManage>();

        const QString failure = SignInToDeviceCloud(*m_oa, kAccount, kPassword, kWaitMs);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QSignalSpy updated(m_devices.get(), &BL_IotManage::sig_UpdateDeviceList);
        m_devices->UpdateDeviceList();
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kWaitMs);
        // The properties the players read have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(IotModel::instance().GetIotProperties(kNy).TimeZone, QString("-05:00"),
                                  kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(IotModel::instance().GetIotProperties(kOld).SDSeek, 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!IotModel::instance().GetDeviceInfo(kChannel).parentIotId.isEmpty(),
                                 kWaitMs);

        m_vod = std::make_unique<BL_VodPlayControl>();
        m_vod->SetMonotonicClock([this] { return m_fakeNowMs; });
        m_vod->CreateVodPlayers();
        QVERIFY(m_vod->Player(0) && m_vod->Player(1));
        QVERIFY(m_vod->IsRenderTimerActive());
    }
    void cleanupTestCase() { m_vod.reset(); }
    void init() {
        m_vod->StopAllPlayers();
        QTRY_COMPARE_WITH_TIMEOUT(m_vod->PlayState(0), 0, kWaitMs);
        QVERIFY(m_sim.clearRequests());
    }

    // Two pages of cloud files: the follow-up keeps the day's begin and ends at the first page's
    // nextBeginTime; the list ends up newest first and playback starts with the earliest file.
    void cloudDayPagesAndFirstFile() {
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshCloudRecord);
        QSignalSpy more(m_vod.get(), &BL_VodPlayControl::sig_ContinueQueryCloudRecord);
        QSignalSpy positions(m_vod.get(), &BL_VodPlayControl::sig_CurVodPosition);
        m_vod->slot_PlayCloudVod(kCam, kDay);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 2, kWaitMs);
        QCOMPARE(more.count(), 1);
        const QVector<CloudRecord_t> list = model().GetCloudRecords(kCam);
        QCOMPARE(list.size(), 720);
        QCOMPARE(QDateTime::fromString(list.first().beginTimeUTC, Qt::ISODate).toSecsSinceEpoch(),
                 Local(23, 58));
        QCOMPARE(QDateTime::fromString(list.last().beginTimeUTC, Qt::ISODate).toSecsSinceEpoch(),
                 Local(0, 0));

        const QList<CloudSimRequest> pages = m_sim.requests(kRecords);
        QCOMPARE(pages.size(), 2);
        const QJsonObject first = ParamsOf(pages[0]), second = ParamsOf(pages[1]);
        QCOMPARE(qint64(first.value("beginTime").toDouble()), Local(0, 0));
        QCOMPARE(qint64(first.value("endTime").toDouble()), Local(23, 59, 59));
        QCOMPARE(first.value("pageSize").toInt(), 500);
        QCOMPARE(first.value("recordType").toInt(), 99);
        QCOMPARE(second.value("beginTime"), first.value("beginTime"));
        QCOMPARE(qint64(second.value("endTime").toDouble()), more.first().at(2).toLongLong());
        QCOMPARE(second.value("pageStart").toInt(), 0);

        QVERIFY(WaitShows(0, Local(0, 0)));
        QCOMPARE(m_vod->CloudFile(0), list.last().fileName);
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), kWaitMs);
        const qint64 pos = positions.last().at(1).toLongLong();
        QVERIFY2(pos >= Local(0, 0) * 1000 && pos < Local(0, 0, 5) * 1000, qPrintable(QString::number(pos)));
    }

    // Card pages go on from the last end until a page adds nothing; the empty segment is dropped, the
    // overlapping ones are kept; playback starts at the first segment.
    void cardDayPagesAndFirstSegment() {
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshSDRecords);
        QSignalSpy empty(m_vod.get(), &BL_VodPlayControl::sig_VodEmpty);
        m_vod->slot_PlaySDVod(kCam, kDay);
        QVERIFY(WaitShows(0, Local(0, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(Invocations(m_sim, "QueryRecordTimeList").size(), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 2, kWaitMs);
        // A fixed pause: requests to the local cloud go out on several threads, so no later answer marks
        // that a fourth page was not asked for.
        QTest::qWait(300);
        QCOMPARE(Invocations(m_sim, "QueryRecordTimeList").size(), 3);
        QCOMPARE(empty.count(), 0);
        const QVector<SDRecord_t> card = model().GetSDRecords(kCam);
        QCOMPARE(card.size(), 152);
        for (const SDRecord_t& r : card) QVERIFY(r.EndTime > r.BeginTime);
        QCOMPARE(card.at(150).BeginTime, Local(6, 0));
        QCOMPARE(card.at(151).BeginTime, Local(6, 10));
        const QList<CloudSimRequest> pages = Invocations(m_sim, "QueryRecordTimeList");
        const QJsonObject args1 = ParamsOf(pages[1]).value("args").toObject();
        QCOMPARE(qint64(args1.value("BeginTime").toDouble()), card.at(99).EndTime);
        QCOMPARE(qint64(args1.value("EndTime").toDouble()), Local(23, 59, 59));
        QCOMPARE(args1.value("QuerySize").toInt(), 100);
        QCOMPARE(m_vod->BeginTimeMs(0), Local(0, 0) * 1000);
    }

    // A new day query supersedes the one in flight: the old device's pages are dropped and only the new
    // day plays.
    void newQuerySupersedesTheOld() {
        // The first day's answer is slow: it comes after the second query has begun.
        QVERIFY(m_sim.scriptReply(kRecords, CloudSimProcess::kNoCode, 400));
        m_vod->slot_PlayCloudVod(kCam, kDay);
        m_vod->slot_PlayCloudVod(kNy, QDate(2024, 3, 10));
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2, kWaitMs);
        QCOMPARE(m_vod->PlayerDevice(0), kNy);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.requests(kRecords).size(), 2, kWaitMs);
        // A fixed pause, as above: the slow first answer (400 ms) has come within it.
        QTest::qWait(600);
        QVERIFY(model().GetCloudRecords(kCam).isEmpty());
        QCOMPARE(m_sim.requests(kRecords).size(), 2);  // no follow-up of the old day
    }

    // New York's 2024-03-10 has 23 hours: the day runs from 00:00 EST to 23:59:59 EDT, the neighbours stay
    // out.
    void daylightSavingDay() {
        m_vod->slot_PlayCloudVod(kNy, QDate(2024, 3, 10));
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2, kWaitMs);
        const QVector<CloudRecord_t> cloud = model().GetCloudRecords(kNy);
        QStringList begins;
        for (const CloudRecord_t& r : cloud) begins << r.beginTimeUTC;
        QCOMPARE(begins,
                 (QStringList{"2024-03-11T03:30:00Z", "2024-03-10T07:30:00Z", "2024-03-10T05:30:00Z"}));
        const QJsonObject day = ParamsOf(m_sim.requests(kRecords).first());
        QCOMPARE(qint64(day.value("beginTime").toDouble()),
                 QDateTime::fromString("2024-03-10T05:00:00Z", Qt::ISODate).toSecsSinceEpoch());
        QCOMPARE(qint64(day.value("endTime").toDouble()),
                 QDateTime::fromString("2024-03-11T03:59:59Z", Qt::ISODate).toSecsSinceEpoch());

        m_vod->slot_PlaySDVod(kNy, QDate(2024, 3, 10));
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2 && !m_vod->IsCloud(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model().GetSDRecords(kNy).size(), 3, kWaitMs);
        QCOMPARE(model().GetSDRecords(kNy).first().BeginTime,
                 QDateTime::fromString("2024-03-10T05:30:00Z", Qt::ISODate).toSecsSinceEpoch());
    }

    // A cloud seek opens the file that holds the instant at its offset; seeks while buffering are queued
    // and only the last one counts.
    void cloudSeek() {
        StartCloudDay(kCam, kDay);
        m_vod->slot_VodSeekTo(0, Local(10, 0, 30));
        QCOMPARE(m_vod->Player(0)->GetPlayerState(), 1);
        m_vod->slot_VodSeekTo(0, Local(12, 0, 10));
        m_vod->slot_VodSeekTo(0, Local(14, 0, 20));
        QCOMPARE(m_vod->QueuedSeeks(0), (QVector<qint64>{Local(12, 0, 10), Local(14, 0, 20)}));
        QVERIFY(WaitShows(0, Local(14, 0, 20)));
        QVERIFY(m_vod->QueuedSeeks(0).isEmpty());
        QCOMPARE(m_vod->BeginTimeMs(0), Local(14, 0) * 1000);
        // An instant in a gap plays the next file from its begin.
        m_vod->slot_VodSeekTo(0, Local(15, 1, 30));
        QVERIFY(WaitShows(0, Local(15, 2)));
    }

    // Card seeks: in the stream on a device that seeks, a restart of the range on one that does not and
    // on a recorder channel.
    void cardSeek_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<bool>("inStream");
        QTest::newRow("in the stream, ms") << kCam << Local(2, 0, 30) << true;
        QTest::newRow("no in-stream seek") << kOld << Local(11, 10) << false;
        QTest::newRow("recorder channel") << kChannel << Local(8, 10) << false;
    }
    void cardSeek() {
        QFETCH(QString, device);
        QFETCH(qint64, target);
        QFETCH(bool, inStream);
        m_vod->slot_PlaySDVod(device, kDay);
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2, kWaitMs);
        QTest::qWait(300);
        m_vod->slot_VodSeekTo(0, target);
        QVERIFY(WaitShows(0, target));
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(m_vod->Player(0), &info));
        if (inStream) {
            QCOMPARE(info.seeks.back(), int((target - Local(0, 0)) * 1000));
            QCOMPARE(m_vod->SeekOffsetMs(0), (target - Local(0, 0)) * 1000);
        } else {
            QCOMPARE(info.beginSec, target);
            QCOMPARE(info.endSec, Local(23, 59, 59));
        }
    }

    // The rate at which the reported position moves follows the speed; a card device without speed play
    // keeps 1x.
    void speedChangesTheRate() {
        StartCloudDay(kCam, kDay);
        m_vod->slot_VodSeekTo(0, Local(9, 0));
        QVERIFY(WaitShows(0, Local(9, 0)));
        // Media ms per wall ms between the first and the last report of a span of at least 2 s, each taken
        // when it arrived: a busy machine delays reports but does not change the media time they carry.
        // The player's speed itself is checked beside the rate.
        auto rate = [this]() {
            struct Sample {
                qint64 wall;
                qint64 media;
            };
            QVector<Sample> samples;
            QElapsedTimer wall;
            wall.start();
            QObject context;
            connect(m_vod.get(), &BL_VodPlayControl::sig_CurVodPosition, &context,
                    [&](int player, qlonglong ms) {
                        if (player == 0) samples.append({wall.elapsed(), ms});
                    });
            // The first report may still belong to the speed before.
            if (!QTest::qWaitFor([&] { return samples.size() >= 2; }, kWaitMs)) return -1.0;
            samples.remove(0);
            if (!QTest::qWaitFor([&] { return samples.size() >= 2 && samples.last().wall - samples.first().wall >= 2000; },
                                 kWaitMs))
                return -1.0;
            return double(samples.last().media - samples.first().media) / (samples.last().wall - samples.first().wall);
        };
        const double normal = rate();
        m_vod->slot_VodSetSpeed(0, 4.0f);
        lvsim::PlayerInfo playing;
        QVERIFY(lvsim::inspectPlayer(m_vod->Player(0), &playing));
        QCOMPARE(playing.speed, 4.0f);
        const double fast = rate();
        QVERIFY2(normal > 0.6 && normal < 1.4, qPrintable(QString::number(normal)));
        QVERIFY2(fast > 2.8 && fast < 5.2, qPrintable(QString::number(fast)));

        m_vod->slot_PlaySDVod(kOld, kDay);
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2 && !m_vod->IsCloud(), kWaitMs);
        m_vod->slot_VodSetSpeed(0, 2.0f);
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(m_vod->Player(0), &info));
        QCOMPARE(info.speed, 1.0f);
    }

    // Pause freezes the position, resume goes on from there.
    void pauseAndResume() {
        StartCloudDay(kCam, kDay);
        QTest::qWait(300);
        m_vod->slot_VodPause(0, true);
        qint64 frozen = -1, later = -1;
        QTest::qWait(100);
        QVERIFY(ShownSecond(0, &frozen));
        QTest::qWait(1500);
        QVERIFY(ShownSecond(0, &later));
        QCOMPARE(later, frozen);
        QCOMPARE(m_vod->PlayState(0), 2);
        m_vod->slot_VodPause(0, false);
        QVERIFY(WaitShows(0, frozen + 1, 0));
    }

    // At the end of a cloud file the next one follows from its begin.
    void nextCloudFileFollows() {
        StartCloudDay(kCam, kDay);
        QSignalSpy next(m_vod.get(), &BL_VodPlayControl::sig_AutoSeekToNextCloudRecord);
        m_vod->slot_VodSeekTo(0, Local(7, 0, 58));
        QVERIFY(WaitShows(0, Local(7, 0, 58)));
        QTRY_COMPARE_WITH_TIMEOUT(next.count(), 1, kWaitMs);
        QVERIFY(WaitShows(0, Local(7, 2)));
        QCOMPARE(m_vod->BeginTimeMs(0), Local(7, 2) * 1000);
        QCOMPARE(next.first().at(2).toString(), m_vod->CloudFile(0));
        QCOMPARE(next.first().at(3).toLongLong(), 0LL);
    }

    // The card range ends where the listed segments end.
    void cardRangeCompletes() {
        QSignalSpy done(m_vod.get(), &BL_VodPlayControl::sig_VodPlayCompletion);
        m_vod->slot_PlaySDVod(kChannel, kDay);
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2, kWaitMs);
        m_vod->slot_VodSeekTo(0, Local(8, 19, 58));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
        QCOMPARE(done.first().at(0).toString(), kChannel);
    }

    // A picture of the playing video, and a recording with its companion picture; a short one is dropped.
    void snapshotAndRecording() {
        StartCloudDay(kCam, kDay);
        QTest::qWait(200);
        QSignalSpy snaps(m_vod.get(), &BL_VodPlayControl::sig_VodSnapShotStatus);
        m_vod->slot_VodSnapShot(0);
        QCOMPARE(snaps.count(), 1);
        QCOMPARE(snaps.first().at(1).toInt(), 0);
        const QString jpg = snaps.first().at(2).toString();
        QVERIFY(jpg.startsWith(ConfigMgr::instance().GetPhotoPath()));
        QImage picture(jpg);
        QVERIFY(!picture.isNull());

        QSignalSpy records(m_vod.get(), &BL_VodPlayControl::sig_VodRecordStatus);
        m_vod->slot_VodRecorder(0, true);
        QCOMPARE(m_vod->RecordStatus(0), 1);
        const QString mp4 = m_vod->RecordFile(0);
        QVERIFY(QFile::exists(mp4));
        QVERIFY(QFile::exists(mp4.left(mp4.size() - 3) + "jpg"));
        QTest::qWait(1000);
        m_fakeNowMs += 6000;
        m_vod->slot_VodRecorder(0, false);
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.first().at(1).toInt(), 0);
        QCOMPARE(records.first().at(2).toString(), mp4);
        QVERIFY(records.first().at(3).toLongLong() > 500);
        QVERIFY(QFileInfo(mp4).size() > 0);

        m_vod->slot_VodRecorder(0, true);
        const QString shortOne = m_vod->RecordFile(0);
        m_fakeNowMs += 2000;
        m_vod->slot_VodRecorder(0, false);
        QCOMPARE(records.count(), 2);
        QCOMPARE(records.last().at(1).toInt(), -4);
        QVERIFY(records.last().at(2).toString().isEmpty());
        QVERIFY(!QFile::exists(shortOne));
        QVERIFY(!QFile::exists(shortOne.left(shortOne.size() - 3) + "jpg"));

        // A recording still running after an hour stops with the library's code and its file.
        m_vod->slot_VodRecorder(0, true);
        m_fakeNowMs += 3600 * 1000;
        m_vod->onTimerRecordTimeout();
        QCOMPARE(records.count(), 3);
        QCOMPARE(records.last().at(1).toInt(), 0);
        QCOMPARE(records.last().at(2).toString(), m_vod->RecordFile(0));
        QCOMPARE(m_vod->RecordStatus(0), 0);
    }

    // The hour's limit with the page and the control wired as the main window and the composition root
    // wire them: the limit's report makes the bar ask for a stop, and that stop starts nothing.
    void hourLimitLeavesNothingRecording() {
        StartCloudDay(kCam, kDay);
        UI_MainDlg main;
        connect(&main, &UI_MainDlg::sig_VodRecorder, m_vod.get(), &BL_VodPlayControl::slot_VodRecorder);
        connect(m_vod.get(), &BL_VodPlayControl::sig_VodRecordStatus, &main, &UI_MainDlg::slot_VodRecordStatus,
                Qt::QueuedConnection);
        UI_PlaybackStackWidget* page = main.playbackStack();
        page->SelectIot(kCam);
        page->Bar()->UpdateBtnStates(kCam);
        auto* button = page->Bar()->findChild<UI_PushButton*>("pushButton_Record");
        QVERIFY(button && button->isEnabled());
        QSignalSpy records(m_vod.get(), &BL_VodPlayControl::sig_VodRecordStatus);
        QSignalSpy asks(&main, &UI_MainDlg::sig_VodRecorder);
        button->click();
        QCOMPARE(m_vod->RecordStatus(0), 1);
        QCOMPARE(button->GetState(), 8);
        const QString mp4 = m_vod->RecordFile(0);
        QTest::qWait(500);
        m_fakeNowMs += 3600 * 1000;
        m_vod->onTimerRecordTimeout();
        QCOMPARE(records.count(), 1);
        QCOMPARE(records.first().at(2).toString(), mp4);
        // The report reaches the page: the bar's stop request is the marker that the road has run.
        QTRY_COMPARE_WITH_TIMEOUT(asks.count(), 2, kWaitMs);
        QCOMPARE(asks.last(), QVariantList({0, false}));
        QCOMPARE(button->GetState(), 7);
        QCOMPARE(m_vod->RecordStatus(0), 0);
        QCOMPARE(m_vod->RecordFile(0), mp4);
        lvsim::PlayerInfo info;
        QVERIFY(lvsim::inspectPlayer(m_vod->Player(0), &info));
        QVERIFY(!info.recording);
        QCOMPARE(records.count(), 1);
        m_vod->onTimerRecordTimeout();
        QCOMPARE(records.count(), 1);
    }

    // Month flags of both sources: one character per day, a recording on the 1st.
    void monthFlags() {
        QSignalSpy cloud(m_vod.get(), &BL_VodPlayControl::sig_CloudMonthRecord);
        QSignalSpy card(m_vod.get(), &BL_VodPlayControl::sig_SDMonthRecord);
        m_vod->slot_QueryCloudMonthRecord(kCam, "202407");
        m_vod->slot_QuerySDMonthRecord(kCam, "202407");
        QTRY_COMPARE_WITH_TIMEOUT(cloud.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(card.count(), 1, kWaitMs);
        const QString expected = "1" + QString(30, '0');
        QCOMPARE(cloud.first().at(2).toString(), expected);
        QCOMPARE(card.first().at(2).toString(), expected);
        QCOMPARE(card.first().at(1).toString(), QString("202407"));
    }
};

KVS_TEST_MAIN(TestPlayback)
#include "tst_playback.moc"
