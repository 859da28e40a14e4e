// A day of playback against the local cloud: 500 cloud files and 1,440 card segments of one camera.
// Prints the day queries from the request to the filled model (with the pages they took and needed),
// the time from a seek to the first frame at the new media time against the same player's plain start,
// the resident memory over 100 seeks, and the cost of VodModel::FindCloudSegment over the whole list.
//
//   tests/bench/bench_playback
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "BL/BL_IotManage.h"
#include "BL/BL_VodPlayControl.h"
#include "CloudSim.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/VodModel.h"
#include "DeviceCloudSignIn.h"
#include "TestSupport.h"

namespace {

const QString kDevice = QStringLiteral("iot-pb-bench");
const QDate kDay(2024, 7, 1);
// A limit, not a delay: the waits return as soon as their condition holds.
constexpr int kWaitMs = 60000;
constexpr int kSeeks = 100;

// Uses a fixed UTC+8 offset, so the result does not depend on the machine's time zone. Local(0, 0)
// is 16:00 UTC on 30 June.
qint64 Local(int h, int m, int s = 0) {
    return QDateTime(kDay, QTime(h, m, s), QTimeZone(8 * 3600)).toSecsSinceEpoch();
}

// Reads the kernel's status text key by key and returns 0 if the file or the field is not there.
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Drops the rest of the line, so that the next read starts at a key and not at a value.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

int Fail(const QString& what) {
    std::fprintf(stderr, "bench_playback: %s\n", qPrintable(what));
    return 1;
}

// Milliseconds from start() until a position at or after wantedMs (and before wantedMs + 2 s) arrives.
class FirstFrameAt {
public:
    // The spy stays connected for the object's whole life and collects positions between calls
    // too, which is why start() clears it.
    explicit FirstFrameAt(BL_VodPlayControl* vod) : m_spy(vod, &BL_VodPlayControl::sig_CurVodPosition) {}
    // Call this before the request that moves the playback: the clock then covers the whole
    // request, and positions left from the previous place cannot match.
    void start(qint64 wantedMs) {
        m_spy.clear();
        m_wanted = wantedMs;
        m_timer.start();
    }
    // Runs the event loop until a matching position arrives. Returns -1 on a timeout, so callers
    // count only positive results.
    double wait() {
        const bool ok = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& p : m_spy) {
                    const qint64 pos = p.at(1).toLongLong();
                    // Argument 0 is the player index and argument 1 the position in ms. The upper
                    // bound matters on a backward seek, where positions still coming from the old,
                    // later place would otherwise pass as landed. A target of 10,000 accepts
                    // 10,000 to 11,999.
                    if (p.at(0).toInt() == 0 && pos >= m_wanted && pos < m_wanted + 2000) return true;
                }
                return false;
            },
            kWaitMs);
        return ok ? m_timer.nsecsElapsed() / 1e6 : -1;
    }

private:
    QSignalSpy m_spy;
    QElapsedTimer m_timer;
    qint64 m_wanted = 0;
};

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateEnvironment();
    httpsGlobalInit();
    FLAGS_minloglevel = 2;
    // Qt picks its platform plugin while the application object is built, so this has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Declared before the objects that talk to it, so it is destroyed after them.
    CloudSimProcess sim(QStringLiteral(KVS_SOURCE_DIR "/tools/cloudsim/worlds/playback.json"), false);
    if (!sim.start()) return Fail(sim.error());
    IIotOaManage oa;
    BL_IotManage devices;
    const QString failure = SignInToDeviceCloud(oa, "13800000001", "Demo@1234", kWaitMs);
    if (!failure.isEmpty()) return Fail(failure);
    // The spy exists before the request, so the answer cannot slip past it.
    QSignalSpy updated(&devices, &BL_IotManage::sig_UpdateDeviceList);
    devices.UpdateDeviceList();
    if (!QTest::qWaitFor([&] { return updated.count() == 1; }, kWaitMs)) return Fail("no device list");
    // The list signal alone is not enough to go on: this waits until the model also holds the
    // camera's properties.
    if (!QTest::qWaitFor([&] { return IotModel::instance().GetIotProperties(kDevice).StorageStatus == 1; },
                         kWaitMs))
        return Fail("no device properties");

    BL_VodPlayControl vod;
    vod.CreateVodPlayers();
    VodModel& model = VodModel::instance();

    // Day queries, from the request to the filled model.
    auto dayQuery = [&](bool cloud, int expected, int pageSize, const QString& path, const char* identifier) {
        // Forgets the sign-in and earlier queries, so that only this query's requests are counted
        // as pages.
        sim.clearRequests();
        QElapsedTimer t;
        t.start();
        if (cloud) {
            vod.slot_QueryCloudRecord(kDevice, kDay);
        } else {
            vod.slot_QuerySDRecord(kDevice, kDay);
        }
        const bool ok = QTest::qWaitFor(
            [&] {
                // Only the exact count ends the wait; any other count runs into the time limit and
                // is printed as INCOMPLETE.
                return (cloud ? model.GetCloudRecords(kDevice).size() : model.GetSDRecords(kDevice).size()) ==
                       expected;
            },
            kWaitMs);
        const double ms = t.nsecsElapsed() / 1e6;
        QTest::qWait(500);  // a closing request, if any, is counted too
        int pages = 0;
        for (const CloudSimRequest& r : sim.requests(path)) {
            // A null identifier counts every request on the path. The card query passes a name, so
            // that other service calls on the same path are left out.
            if (!identifier || r.body.contains(identifier)) ++pages;
        }
        // The pages needed are rounded up: 1,440 segments at 200 a page would give (1440 + 199) /
        // 200 = 8.
        std::printf("%-5s day query: %d segments in %.1f ms, %d requests (%d pages needed)%s\n",
                    cloud ? "cloud" : "card", expected, ms, pages, (expected + pageSize - 1) / pageSize,
                    ok ? "" : " INCOMPLETE");
    };
    dayQuery(true, 500, BL_VodPlayControl::kCloudPageSize, "/iot/api/vision/customer/record/query", nullptr);
    dayQuery(false, 1440, BL_VodPlayControl::kCardQuerySize, "/iot/api/thing/service/invoke",
             "QueryRecordTimeList");

    // Plain start against seek, on the same player.
    FirstFrameAt frame(&vod);
    const QVector<CloudRecord_t> files = model.GetCloudRecords(kDevice);
    const auto fileBegin = [&](int i) {
        return QDateTime::fromString(files.at(i).beginTimeUTC, Qt::ISODate).toSecsSinceEpoch();
    };
    double startSum = 0, seekSum = 0;
    int starts = 0, seeks = 0;
    for (int round = 0; round < 5; ++round) {
        // Each round begins from a stopped player, so the first figure is a plain start and not a
        // switch from the previous round's file.
        vod.StopAllPlayers();
        if (!QTest::qWaitFor([&] { return vod.PlayState(0) == 0; }, kWaitMs)) return Fail("no stop");
        // With 500 files the rounds start at 499, 492, 485, 478 and 471, a different file each
        // time. The last round's i - 3 needs a list of at least 32 files.
        const int i = files.size() - 1 - round * 7;
        frame.start(fileBegin(i) * 1000);
        vod.PlayCloudFile(0, kDevice, files.at(i).fileName, 0);
        const double start = frame.wait();
        if (!QTest::qWaitFor([&] { return vod.PlayState(0) == 2; }, kWaitMs)) return Fail("no play");
        // Twenty seconds into a file three entries away, so the seek has to leave the file being
        // played.
        const qint64 target = fileBegin(i - 3) + 20;
        frame.start(target * 1000);
        vod.slot_VodSeekTo(0, target);
        const double seek = frame.wait();
        // The comma keeps the sum and the count under one condition, so a timed-out round enters
        // neither and the mean covers only the rounds that landed.
        if (start > 0) startSum += start, ++starts;
        if (seek > 0) seekSum += seek, ++seeks;
    }
    const double cloudStart = starts ? startSum / starts : -1, cloudSeek = seeks ? seekSum / seeks : -1;
    std::printf("cloud: plain start %.1f ms, seek to another file %.1f ms (%.2fx)\n", cloudStart, cloudSeek,
                cloudStart > 0 ? cloudSeek / cloudStart : 0.0);

    // Card: the whole day as one source, seeks inside the stream.
    vod.StopAllPlayers();
    if (!QTest::qWaitFor([&] { return vod.PlayState(0) == 0; }, kWaitMs)) return Fail("no stop");
    frame.start(Local(0, 0) * 1000);
    vod.PlaySDRange(0, kDevice, Local(0, 0), Local(23, 59, 59), 0);
    const double cardStart = frame.wait();
    if (!QTest::qWaitFor([&] { return vod.PlayState(0) == 2; }, kWaitMs)) return Fail("no play");
    // Lets playback run on a little, so the memory baseline is that of a playing player and
    // start-up growth is not charged to the seeks.
    QTest::qWait(300);
    const long rssBefore = RssKb();
    double cardSeekSum = 0;
    int cardSeeks = 0;
    for (int k = 0; k < kSeeks; ++k) {
        // Spreads the seeks over the day in both directions: k = 0, 1, 2, 3 gives minutes 0, 937,
        // 444 and 1381, that is 00:00:10, 15:37:10, 07:24:10 and 23:01:10. As 937 and 1430 share
        // no factor, no minute repeats within the 100 seeks, and the last possible one is 23:49.
        const qint64 target = Local(0, 0) + (k * 937 % 1430) * 60 + 10;
        frame.start(target * 1000);
        vod.slot_VodSeekTo(0, target);
        const double ms = frame.wait();
        // A seek that timed out is left out of the mean and shows only in the count of landed
        // seeks.
        if (ms > 0) cardSeekSum += ms, ++cardSeeks;
    }
    const long rssAfter = RssKb();
    const double cardSeek = cardSeeks ? cardSeekSum / cardSeeks : -1;
    std::printf("card:  plain start %.1f ms, in-stream seek %.1f ms (%.2fx), %d of %d seeks landed\n",
                cardStart, cardSeek, cardStart > 0 ? cardSeek / cardStart : 0.0, cardSeeks, kSeeks);
    std::printf("memory over %d seeks: %ld kB -> %ld kB (%+ld kB)\n", kSeeks, rssBefore, rssAfter,
                rssAfter - rssBefore);

    // FindCloudSegment over the whole list: every file's middle, and the instants after the last file.
    QElapsedTimer t;
    t.start();
    int found = 0;
    for (int i = 0; i < files.size(); ++i) {
        QString name;
        qint64 offset = 0;
        // Asks for an instant 30 s into each file, so the average covers matches at every place in
        // the list. The printed count shows how many were found.
        found += model.FindCloudSegment(kDevice, fileBegin(i) + 30, name, offset) ? 1 : 0;
    }
    const double perCall = t.nsecsElapsed() / 1e3 / files.size();
    t.restart();
    QString name;
    qint64 offset = 0;
    // Repeats the same lookup 100 times, as a single call may be too short to time well; the print
    // divides by 100 again.
    for (int i = 0; i < 100; ++i) model.FindCloudSegment(kDevice, Local(23, 0), name, offset);
    std::printf(
        "FindCloudSegment over %d files: %.1f us a call on average, %.1f us for an instant after all "
        "(%d found)\n",
        int(files.size()), perCall, t.nsecsElapsed() / 1e3 / 100, found);
    return 0;
}
