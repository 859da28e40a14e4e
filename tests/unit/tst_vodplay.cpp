// The playback controller on the in-process device cloud: how it pages, what it refuses from a reply,
// which requests end a day, where month errors go, and how seeks reach the player.
#include <QJsonArray>
#include <QSignalSpy>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "BL/BL_VodPlayControl.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/VodModel.h"
#include "PlaybackFixtures.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "iot_sim.h"
#include "lvmedia_sim.h"

namespace {

constexpr int kWait = 10000;
const QDate kDay(2024, 7, 1);

qint64 Local(int h, int m = 0, int s = 0) {
    return QDateTime(kDay, QTime(h, m, s), QTimeZone(8 * 3600)).toSecsSinceEpoch();
}

struct Sent {
    QString path;
    QJsonObject params;
};

const std::string kMarkerPath = "/test/marker";

// Answers every request with the reply the test sets for it, and keeps what was asked (the test's
// markers aside).
class Cloud {
public:
    using Reply = std::function<QJsonObject(const Sent&)>;
    void install() {
        iotsim::setResponder(
            [this](const IotRequest& request, IotResponse* response, IotException* exception) {
                if (request.path == kMarkerPath) {  // the test's own, not the controller's
                    response->code = 200;
                    return true;
                }
                Sent s{QString::fromStdString(request.path),
                       QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object()};
                Reply reply;
                int code;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sent.push_back(s);
                    reply = m_reply;
                    code = m_code;
                }
                if (code < 0) {
                    exception->code = 503;
                    exception->message = "unreachable";
                    return false;
                }
                response->code = code;
                response->message = code == 200 ? "" : "refused";
                response->data = m_raw.empty()
                                     ? QJsonDocument(reply ? reply(s) : QJsonObject()).toJson().toStdString()
                                     : m_raw;
                return true;
            });
    }
    void set(Reply reply, int code = 200, const std::string& raw = std::string()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(reply);
        m_code = code;
        m_raw = raw;
        m_sent.clear();
    }
    std::vector<Sent> sent() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    std::mutex m_mutex;
    Reply m_reply;
    int m_code = 200;
    std::string m_raw;
    std::vector<Sent> m_sent;
};

QJsonObject CardPage(const QJsonArray& list) {
    return QJsonObject{{"data", QJsonObject{{"TimeList", list}}}};
}

QJsonObject CardSegment(qint64 begin, qint64 end) {
    return QJsonObject{{"BeginTime", double(begin)}, {"EndTime", double(end)}, {"Type", 1}};
}

QString Iso(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate); }

}  // namespace

class TestVodPlay : public QObject {
    Q_OBJECT

    Cloud m_cloud;
    std::unique_ptr<BL_VodPlayControl> m_vod;

    // Waits until the controller has handled every answer of the device cloud and asked nothing more. The
    // responder answers in the order sent, on the thread that runs the callbacks, so a marker request
    // sent now is answered after every request before it, and the call it posts reaches this thread after
    // theirs. Two marker rounds in a row without a new request: nothing more follows.
    void settle() {
        int quiet = 0;
        for (int round = 0; quiet < 2 && round < 20; ++round) {
            const size_t before = m_cloud.sent().size();
            auto answered = std::make_shared<std::atomic<bool>>(false);
            IotRequest marker;
            marker.path = kMarkerPath;
            IotApiClientHolder::instance().Client->send(
                marker, [](const IotRequest*, const IotException*) {},
                [answered](const IotRequest*, const IotResponse*) {
                    QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
                });
            QVERIFY(QTest::qWaitFor([&] { return answered->load(); }, kWait));
            quiet = m_cloud.sent().size() == before ? quiet + 1 : 0;
        }
        QCOMPARE(quiet, 2);
    }
    lvsim::PlayerInfo Inspect(int player) {
        lvsim::PlayerInfo info;
        lvsim::inspectPlayer(m_vod->Player(player), &info);
        return info;
    }
    void SetProperties(const QString& id, std::function<void(Iot_Properties&)> change) {
        IotModel::instance().UpdateIotProperties(id, change);
    }

private slots:
    void initTestCase() {
        QVERIFY(TestProductKeys::Install());
        m_cloud.install();
        Iot_DeviceInfo dual = Device("dual", "pk-recorder");
        dual.children = {Device("lens1", "pk-dual-lens", "dual"), Device("lens2", "pk-dual-lens", "dual")};
        Iot_DeviceInfo triple = Device("triple", "pk-recorder");
        triple.children = {Device("t1", "pk-dual-lens", "triple"), Device("t2", "pk-dual-lens", "triple"),
                           Device("t3", "pk-dual-lens", "triple")};
        Iot_DeviceInfo nvr = Device("nvr", "pk-recorder");
        nvr.children = {Device("nvr-ch1", "pk-camera", "nvr")};
        IotModel::instance().SetDeviceList(
            QVector<Iot_DeviceInfo>{Device("cam"), Device("old"), dual, triple, nvr});
        SetProperties("old", [](Iot_Properties& p) {
            p.SDSeekPlayUseMS = 0;
            p.SDPlayBackVersion = 2;
            p.SupportSpeedPlayBack = 0;
        });
        m_vod = std::make_unique<BL_VodPlayControl>();
        m_vod->CreateVodPlayers();
    }
    void cleanupTestCase() {
        m_vod.reset();
        iotsim::clearResponder();
    }
    void init() {
        lvsim::reset();
        lvsim::setCloudLookup(false);
        m_vod->StopAllPlayers();
        m_cloud.set(nullptr);
        settle();
    }

    // A device that ignores the begin of a card query: the second page would repeat the first, so the
    // day ends there instead of asking forever.
    void cardPagingNeedsProgress() {
        m_cloud.set([](const Sent&) {
            QJsonArray list;
            for (int i = 0; i < 100; ++i) list.append(CardSegment(Local(1) + i * 60, Local(1) + i * 60 + 30));
            return CardPage(list);
        });
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshSDRecords);
        m_vod->slot_QuerySDRecord("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 2, kWait);
        settle();
        QCOMPARE(int(m_cloud.sent().size()), 2);
        QCOMPARE(refresh.count(), 2);
        QCOMPARE(m_cloud.sent()[1].params.value("args").toObject().value("BeginTime").toDouble(),
                 double(Local(1) + 99 * 60 + 30));
    }

    // A cloud day that always has more is capped; the cap still ends the day with its auto-play.
    void cloudPagingIsCapped() {
        m_cloud.set([](const Sent& s) {
            const qint64 end = qint64(s.params.value("endTime").toDouble());
            const QJsonObject file{{"beginTimeUTC", Iso(end - 60)},
                                   {"endTimeUTC", Iso(end - 30)},
                                   {"fileName", QString("f%1").arg(end)},
                                   {"recordType", 1},
                                   {"streamType", 0}};
            return QJsonObject{{"nextValid", true},
                               {"nextBeginTime", double(end - 61)},
                               {"recordFileList", QJsonArray{file}}};
        });
        QSignalSpy play(m_vod.get(), &BL_VodPlayControl::sig_playCloudRecord);
        m_vod->slot_PlayCloudVod("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(play.count(), 1, kWait);
        settle();
        QCOMPARE(int(m_cloud.sent().size()), BL_VodPlayControl::kMaxCloudPages);
        QCOMPARE(VodModel::instance().GetCloudRecords("cam").size(), BL_VodPlayControl::kMaxCloudPages);
    }

    // nextBeginTime that does not move back toward the day's begin ends the day at once.
    void cloudPagingNeedsProgress_data() {
        QTest::addColumn<double>("next");
        QTest::newRow("the same end") << double(Local(23, 59, 59));
        QTest::newRow("after the end") << double(Local(23, 59, 59) + 100);
        QTest::newRow("before the begin") << double(Local(0) - 100);
        QTest::newRow("not a number") << -1.0;
    }
    void cloudPagingNeedsProgress() {
        QFETCH(double, next);
        m_cloud.set([next](const Sent&) {
            const QJsonObject file{
                {"beginTimeUTC", Iso(Local(9))}, {"endTimeUTC", Iso(Local(9, 1))}, {"fileName", "f"}};
            return QJsonObject{{"nextValid", true},
                               {"nextBeginTime", next < 0 ? QJsonValue("soon") : QJsonValue(next)},
                               {"recordFileList", QJsonArray{file}}};
        });
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshCloudRecord);
        QSignalSpy more(m_vod.get(), &BL_VodPlayControl::sig_ContinueQueryCloudRecord);
        m_vod->slot_QueryCloudRecord("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, kWait);
        settle();
        QCOMPARE(more.count(), 0);
        QCOMPARE(int(m_cloud.sent().size()), 1);
    }

    // Values out of type or range are skipped; what remains is stored; a non-JSON reply is an empty day.
    void repliesAreChecked() {
        m_cloud.set([](const Sent&) {
            QJsonArray list{CardSegment(Local(1), Local(2)),
                            QJsonObject{{"BeginTime", "1"}, {"EndTime", double(Local(3))}},
                            CardSegment(-5, Local(3)),
                            CardSegment(Local(4), 5e12),
                            CardSegment(Local(6), Local(5)),
                            CardSegment(Local(7), Local(7)),
                            QJsonValue(42),
                            CardSegment(Local(8), Local(23, 59, 59))};  // reaches the query's end
            return CardPage(list);
        });
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshSDRecords);
        m_vod->slot_QuerySDRecord("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, kWait);
        const QVector<SDRecord_t> card = VodModel::instance().GetSDRecords("cam");
        QCOMPARE(card.size(), 2);
        QCOMPARE(card[0].BeginTime, Local(1));
        QCOMPARE(card[1].EndTime, Local(23, 59, 59));

        m_cloud.set(nullptr, 200, "not json");
        QSignalSpy empty(m_vod.get(), &BL_VodPlayControl::sig_VodEmpty);
        m_vod->slot_QueryCloudRecord("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(empty.count(), 1, kWait);
        QCOMPARE(empty.first().at(1).toString(), QString("cam"));
    }

    // A follow-up that no reply asked for (or of a day that has been superseded) sends nothing.
    void strayFollowUpIsDropped() {
        m_vod->slot_ContinueQueryCloudRecord("cam", Local(0), Local(12), true, 0);
        m_vod->slot_ContinueQuerySDRecords("cam", Local(12), Local(23, 59, 59), false, 0);
        settle();
        QCOMPARE(int(m_cloud.sent().size()), 0);
    }

    // Month errors reach the pane of the device, both panes of a two-channel device, none for a channel
    // node whose parent has three channels; the flags are checked before they are passed on.
    void monthQueries_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QList<int>>("panes");
        QTest::newRow("camera") << "cam" << QList<int>{0};
        QTest::newRow("two-channel") << "lens1" << QList<int>{0, 1};
        QTest::newRow("three channels") << "t1" << QList<int>{};
    }
    void monthQueries() {
        QFETCH(QString, device);
        QFETCH(QList<int>, panes);
        m_cloud.set(nullptr, 404);
        QSignalSpy errors(m_vod.get(), &BL_VodPlayControl::sig_VodPlayError);
        m_vod->slot_QueryCloudMonthRecord(device, "202407");
        m_vod->slot_QuerySDMonthRecord(device, "202407");
        QTRY_COMPARE_WITH_TIMEOUT(int(m_cloud.sent().size()), 2, kWait);
        settle();
        QList<int> seen;
        for (const QList<QVariant>& e : errors) {
            QCOMPARE(e.at(1).toInt(), 404);
            QCOMPARE(e.at(2).toInt(), 404);
            seen << e.at(0).toInt();
        }
        QList<int> expected = panes + panes;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(seen, expected);
    }
    // Month flags count only as one '0' or '1' for each day of the month asked for.
    void monthFlagsAreChecked_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QJsonValue>("flags");
        QTest::addColumn<bool>("valid");
        const QString july = QString(30, '0') + "1";
        QTest::newRow("31 flags for July") << "202407" << QJsonValue(july) << true;
        QTest::newRow("29 flags for February 2024") << "202402" << QJsonValue(QString(29, '1')) << true;
        QTest::newRow("5 flags for July") << "202407" << QJsonValue("01101") << false;
        QTest::newRow("30 flags for July") << "202407" << QJsonValue(QString(30, '0')) << false;
        QTest::newRow("31 flags for February") << "202402" << QJsonValue(july) << false;
        QTest::newRow("other characters") << "202407" << QJsonValue("01<script>" + QString(21, '0')) << false;
        QTest::newRow("a number") << "202407" << QJsonValue(1.0) << false;
        QTest::newRow("null") << "202407" << QJsonValue(QJsonValue::Null) << false;
    }
    void monthFlagsAreChecked() {
        QFETCH(QString, month);
        QFETCH(QJsonValue, flags);
        QFETCH(bool, valid);
        m_cloud.set([flags](const Sent& s) {
            if (s.path.contains("monthrecord")) return QJsonObject{{"recordFlags", flags}};
            return QJsonObject{{"data", QJsonObject{{"RecordFlags", flags}}}};
        });
        QSignalSpy cloud(m_vod.get(), &BL_VodPlayControl::sig_CloudMonthRecord);
        QSignalSpy card(m_vod.get(), &BL_VodPlayControl::sig_SDMonthRecord);
        m_vod->slot_QuerySDMonthRecord("cam", month);
        QTRY_COMPARE_WITH_TIMEOUT(card.count(), 1, kWait);
        QCOMPARE(card.first().at(2).toString(), valid ? flags.toString() : QString());
        // The card answer came first: a later cloud answer is the marker that nothing else follows.
        m_vod->slot_QueryCloudMonthRecord("cam", month);
        QTRY_COMPARE_WITH_TIMEOUT(int(m_cloud.sent().size()), 2, kWait);
        settle();
        QCOMPARE(cloud.count(), valid ? 1 : 0);
        if (valid) QCOMPARE(cloud.first().at(2).toString(), flags.toString());
        const std::vector<Sent> sent = m_cloud.sent();
        QCOMPARE(sent[1].params, (QJsonObject{{"iotId", "cam"}, {"month", month}}));
    }

    // Entries without a file name, with a reversed range, or outside the day asked for are skipped; the
    // rest of the reply is stored.
    void recordsOutsideTheDaySkipped_data() {
        QTest::addColumn<QJsonObject>("cloudEntry");
        QTest::addColumn<QJsonObject>("cardEntry");
        auto file = [](const QJsonValue& name, const QString& begin, const QString& end) {
            QJsonObject o{{"beginTimeUTC", begin}, {"endTimeUTC", end}, {"recordType", 1}, {"streamType", 0}};
            if (!name.isUndefined()) o.insert("fileName", name);
            return o;
        };
        QTest::newRow("without a name / a year before")
            << file(QJsonValue::Undefined, Iso(Local(3)), Iso(Local(4)))
            << CardSegment(Local(3) - 366 * 86400, Local(4) - 366 * 86400);
        QTest::newRow("name a number / a year after")
            << file(7, Iso(Local(3)), Iso(Local(4))) << CardSegment(Local(3) + 366 * 86400, Local(4) + 366 * 86400);
        QTest::newRow("empty name / reversed") << file("", Iso(Local(3)), Iso(Local(4))) << CardSegment(Local(4), Local(3));
        QTest::newRow("reversed range / the day before")
            << file("r", Iso(Local(4)), Iso(Local(3))) << CardSegment(Local(0) - 7200, Local(0) - 3600);
        QTest::newRow("in 1900 / times as texts")
            << file("old", "1900-07-01T01:00:00Z", "1900-07-01T02:00:00Z")
            << QJsonObject{{"BeginTime", QString::number(Local(3))}, {"EndTime", QString::number(Local(4))}};
        QTest::newRow("in 9999 / fractions")
            << file("far", "9999-07-01T01:00:00Z", "9999-07-01T02:00:00Z")
            << QJsonObject{{"BeginTime", Local(3) + 0.5}, {"EndTime", Local(4) + 0.5}};
        QTest::newRow("the next day / 9999")
            << file("next", Iso(Local(23, 59, 59) + 3600), Iso(Local(23, 59, 59) + 7200))
            << CardSegment(253402300000, 253402300600);
        QTest::newRow("times unreadable / missing end")
            << file("bad", "soon", "later") << QJsonObject{{"BeginTime", double(Local(3))}};
    }
    void recordsOutsideTheDaySkipped() {
        QFETCH(QJsonObject, cloudEntry);
        QFETCH(QJsonObject, cardEntry);
        const QJsonObject good{{"beginTimeUTC", Iso(Local(9))},
                               {"endTimeUTC", Iso(Local(9, 10))},
                               {"fileName", "good.mp4"},
                               {"recordType", 1},
                               {"streamType", 0}};
        m_cloud.set([=](const Sent& s) {
            if (s.path.contains("record/query"))
                return QJsonObject{{"nextValid", false}, {"recordFileList", QJsonArray{cloudEntry, good}}};
            return CardPage({cardEntry, CardSegment(Local(9), Local(23, 59, 59))});
        });
        QSignalSpy cloud(m_vod.get(), &BL_VodPlayControl::sig_RefreshCloudRecord);
        QSignalSpy card(m_vod.get(), &BL_VodPlayControl::sig_RefreshSDRecords);
        m_vod->slot_QueryCloudRecord("cam", kDay);
        m_vod->slot_QuerySDRecord("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(cloud.count(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(card.count(), 1, kWait);
        const QVector<CloudRecord_t> files = VodModel::instance().GetCloudRecords("cam");
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].fileName, QString("good.mp4"));
        const QVector<SDRecord_t> segments = VodModel::instance().GetSDRecords("cam");
        QCOMPARE(segments.size(), 1);
        QCOMPARE(segments[0].BeginTime, Local(9));
    }

    // In-stream card seeks in the device's unit, from the data source's begin.
    void cardSeekUnits_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("value");
        QTest::newRow("ms") << "cam" << Local(10, 20) << 37200000;
        QTest::newRow("seconds") << "old" << Local(10, 20) << 37200;
        QTest::newRow("before the begin") << "cam" << Local(0) - 60 << 0;
    }
    void cardSeekUnits() {
        QFETCH(QString, device);
        QFETCH(qint64, target);
        QFETCH(int, value);
        lvsim::DeviceFacts f;
        f.firstFrameDelayMs = 20;
        f.seekDelayMs = 20;
        f.cardSegments = {{Local(0), Local(23), 1}};
        lvsim::setDeviceFacts(device.toStdString(), f);
        m_vod->PlaySDRange(0, device, Local(0), Local(23, 59, 59), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_vod->PlayState(0), 2, kWait);
        m_vod->slot_VodSeekTo(0, target);
        QCOMPARE(Inspect(0).seeks.back(), value);
        QCOMPARE(m_vod->SeekOffsetMs(0), qint64(value) * (device == "old" ? 1000 : 1));
        QCOMPARE(Inspect(0).beginSec, Local(0));  // the source stays
    }

    // A seek on an idle player is refused; a card speed needs the device's speed play, a cloud one not.
    void idleSeekAndSpeed() {
        const size_t seeks = Inspect(0).seeks.size();
        m_vod->slot_VodSeekTo(0, Local(10));
        QCOMPARE(Inspect(0).seeks.size(), seeks);
        lvsim::DeviceFacts f;
        f.firstFrameDelayMs = 20;
        f.cardSegments = {{Local(0), Local(23), 1}};
        f.cloudFiles = {{"c.mp4", Local(9), Local(10), 0, 1}};
        lvsim::setDeviceFacts("old", f);
        m_vod->PlaySDRange(0, "old", Local(0), Local(23, 59, 59), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_vod->PlayState(0), 2, kWait);
        m_vod->slot_VodSetSpeed(0, 2.0f);
        QCOMPARE(Inspect(0).speed, 1.0f);
        m_vod->PlayCloudFile(0, "old", "c.mp4", 0);
        // A frame of the cloud file: its play runs (the state alone may still be the card's).
        const int64_t frames = Inspect(0).framesDelivered;
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2 && Inspect(0).fileName == "c.mp4", kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Inspect(0).framesDelivered > frames, kWait);
        m_vod->slot_VodSetSpeed(0, 2.0f);
        QCOMPARE(Inspect(0).speed, 2.0f);
    }

    // Playing from an instant on a recorder channel restarts the card up to the end of the device's day.
    void endOfDayInTheDeviceZone() {
        lvsim::DeviceFacts f;
        f.cardSegments = {{Local(0), Local(23), 1}};
        lvsim::setDeviceFacts("nvr-ch1", f);
        const qint64 t =
            QDateTime(QDate(2024, 7, 1), QTime(20, 0), Qt::UTC).toSecsSinceEpoch();  // 04:00 on the 2nd
        m_vod->slot_VodEventMsg(0, "nvr-ch1", t);
        const lvsim::PlayerInfo info = Inspect(0);
        QCOMPARE(info.beginSec, t);
        QCOMPARE(info.endSec,
                 QDateTime(QDate(2024, 7, 2), QTime(23, 59, 59), QTimeZone(8 * 3600)).toSecsSinceEpoch());
        QCOMPARE(BL_VodPlayControl::DeviceEndOfDay("nvr-ch1", t), info.endSec);
    }

    // Queued seeks belong to their play: a new source drops them.
    void queuedSeeksGoWithTheirPlay() {
        lvsim::DeviceFacts f;
        f.firstFrameDelayMs = 400;
        f.cardSegments = {{Local(0), Local(23), 1}};
        lvsim::setDeviceFacts("cam", f);
        const size_t seeks = Inspect(0).seeks.size();
        m_vod->PlaySDRange(0, "cam", Local(0), Local(23, 59, 59), 0);
        m_vod->slot_VodSeekTo(0, Local(5));
        QCOMPARE(m_vod->QueuedSeeks(0), QVector<qint64>{Local(5)});
        QSignalSpy positions(m_vod.get(), &BL_VodPlayControl::sig_CurVodPosition);
        m_vod->PlaySDRange(0, "cam", Local(1), Local(23, 59, 59), 0);
        QVERIFY(m_vod->QueuedSeeks(0).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_vod->PlayState(0), 2, kWait);
        // A reported position of the new play comes after its first frame, where queued seeks would go.
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), kWait);
        QCOMPARE(Inspect(0).seeks.size(), seeks);
    }

    // A two-channel device plays its two channels side by side, each reporting its own positions.
    void twoChannelDevicePlaysBothChannels() {
        lvsim::DeviceFacts f;
        f.firstFrameDelayMs = 20;
        f.cardSegments = {{Local(9), Local(10), 1}};
        lvsim::setDeviceFacts("lens1", f);
        lvsim::setDeviceFacts("lens2", f);
        m_cloud.set([](const Sent& s) {
            const bool before = s.params.value("args").toObject().value("BeginTime").toDouble() < Local(10);
            return CardPage(before ? QJsonArray{CardSegment(Local(9), Local(10))} : QJsonArray());
        });
        QSignalSpy positions(m_vod.get(), &BL_VodPlayControl::sig_CurVodPosition);
        m_vod->slot_PlaySDVod("lens1", kDay);
        QTRY_VERIFY_WITH_TIMEOUT(m_vod->PlayState(0) == 2 && m_vod->PlayState(1) == 2, kWait);
        QCOMPARE(m_vod->PlayerDevice(0), QString("lens1"));
        QCOMPARE(m_vod->PlayerDevice(1), QString("lens2"));
        QTRY_VERIFY_WITH_TIMEOUT(positions.count() > 10, kWait);
        QSet<int> players;
        for (const QList<QVariant>& p : positions) {
            players << p.at(0).toInt();
            QVERIFY(p.at(1).toLongLong() >= Local(9) * 1000 && p.at(1).toLongLong() < Local(9, 1) * 1000);
        }
        QCOMPARE(players, (QSet<int>{0, 1}));
        // Both channels' card lists were asked for.
        QTRY_COMPARE_WITH_TIMEOUT(VodModel::instance().GetSDRecords("lens2").size(), 1, kWait);
        QCOMPARE(VodModel::instance().GetSDRecords("lens1").size(), 1);
    }

    // A new sign-in makes a new pair of players and releases the earlier pair.
    void newPlayersReplaceTheEarlier() {
        auto vodPlayers = [] {
            int n = 0;
            for (const lvsim::ObjectEntry& e : lvsim::objects()) n += e.kind == lvsim::Kind::Vod ? 1 : 0;
            return n;
        };
        QCOMPARE(vodPlayers(), 2);
        AudioPlay* before = m_vod->Audio(0);
        m_vod->CreateVodPlayers();
        QCOMPARE(vodPlayers(), 2);
        QVERIFY(m_vod->Audio(0) && m_vod->Audio(0) != before);
        QVERIFY(m_vod->IsMuted(0) && m_vod->IsMuted(1));
        m_vod->slot_DestroyVodPlayers();
        QCOMPARE(vodPlayers(), 0);
        QVERIFY(!m_vod->Player(0) && !m_vod->Audio(1));
        m_vod->CreateVodPlayers();
    }

    // Without play-first, the card day plays from the first reply as one source over the listed span,
    // gaps included; a reply of only empty segments stores nothing, goes no further and starts nothing.
    void cardAutoPlay_data() {
        QTest::addColumn<QJsonArray>("reply");
        QTest::addColumn<bool>("plays");
        QTest::newRow("two segments")
            << QJsonArray{CardSegment(Local(10), Local(10, 30)), CardSegment(Local(11), Local(11, 30))} << true;
        QTest::newRow("only empty segments")
            << QJsonArray{CardSegment(Local(10), Local(10)), CardSegment(Local(11), Local(11))} << false;
    }
    void cardAutoPlay() {
        QFETCH(QJsonArray, reply);
        QFETCH(bool, plays);
        SetProperties("cam", [](Iot_Properties& p) { p.SDPlayFirst = 0; });
        lvsim::DeviceFacts f;
        f.cardSegments = {{Local(10), Local(10, 30), 1}, {Local(11), Local(11, 30), 1}};
        lvsim::setDeviceFacts("cam", f);
        m_cloud.set([reply](const Sent& s) {
            const bool first = s.params.value("args").toObject().value("BeginTime").toDouble() < Local(10);
            return CardPage(first ? reply : QJsonArray());
        });
        QSignalSpy refresh(m_vod.get(), &BL_VodPlayControl::sig_RefreshSDRecords);
        QSignalSpy autoPlay(m_vod.get(), &BL_VodPlayControl::sig_playSDRecord);
        const size_t callsBefore = Inspect(0).calls.size();
        m_vod->slot_PlaySDVod("cam", kDay);
        QTRY_COMPARE_WITH_TIMEOUT(autoPlay.count(), 1, kWait);
        settle();
        QCOMPARE(refresh.count(), 1);
        const lvsim::PlayerInfo info = Inspect(0);
        if (plays) {
            QCOMPARE(info.beginSec, Local(10));
            QCOMPARE(info.endSec, Local(11, 30));
            QCOMPARE(int(m_cloud.sent().size()), 2);  // the second page adds nothing
        } else {
            QVERIFY(VodModel::instance().GetSDRecords("cam").isEmpty());
            QCOMPARE(int(m_cloud.sent().size()), 1);
            bool started = false;
            for (size_t i = callsBefore; i < info.calls.size(); ++i)
                started |= info.calls[i] == "StartPlay()";
            QVERIFY(!started);
        }
        SetProperties("cam", [](Iot_Properties& p) { p.SDPlayFirst = 1; });
    }
};

KVS_TEST_MAIN(TestVodPlay)
#include "tst_vodplay.moc"
