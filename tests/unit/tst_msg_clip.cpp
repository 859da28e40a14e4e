// The message clip player on the in-process device cloud and the media stand-in: the window around the
// alarm, the one-entry record queries, what it opens, its own record lists, replies of earlier clips,
// and its controls.
#include <QJsonArray>
#include <QSignalSpy>
#include <memory>
#include <mutex>

#include "BL/BL_MsgPlayControl.h"
#include "Common/IotModel.h"
#include "Common/VodModel.h"
#include "TestSupport.h"
#include "iot_sim.h"
#include "lvmedia_sim.h"

namespace {

// Upper bound in milliseconds for the QTRY checks. They return as soon as the condition holds, so
// only a failing test waits this long.
constexpr int kWait = 10000;
const QString kAlarm = QStringLiteral("2023-05-01T10:00:00Z");
// kAlarm as epoch seconds; the two must change together, because the window checks compare against
// this number.
constexpr qint64 kAlarmSec = 1682935200;

// One request as the cloud received it: the path, and the params text parsed back into an object.
struct Sent {
    QString path;
    QJsonObject params;
};

// Answers with reply(params) and keeps what was asked.
struct Cloud {
    // Guards sent, which the responder fills and all() copies. The responder also calls reply
    // while holding this lock, so a reply must not call all(): the mutex is not recursive and
    // would block forever.
    std::mutex mutex;
    std::vector<Sent> sent;
    // Set reply and code before the query goes out; they are written without the lock. An empty
    // reply answers with an empty object.
    std::function<QJsonObject(const QJsonObject&)> reply;
    int code = 200;
    // The responder captures this, so the Cloud has to outlive it: cleanup() clears the responder
    // before the next init() replaces m_cloud. Calling install() again, as the tests with a delay
    // do, sets a new responder over the same lists.
    void install(int delayMs = 0) {
        iotsim::setResponder(
            [this](const IotRequest& request, IotResponse* response, IotException*) {
                const QJsonObject params =
                    QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
                std::lock_guard<std::mutex> lock(mutex);
                sent.push_back({QString::fromStdString(request.path), params});
                // A code other than 200 still goes out with a data body, so a refused query
                // differs from a good one by its code alone.
                response->code = code;
                response->data = QJsonDocument(reply ? reply(params) : QJsonObject())
                                     .toJson(QJsonDocument::Compact)
                                     .toStdString();
                return true;
            },
            delayMs);
    }
    // Returns a copy, so a test can look through the requests while later ones still arrive.
    std::vector<Sent> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }
};

// A cloud file around the alarm.
QJsonObject ClipFile(const QString& name) {
    // The file runs from 10 s before the alarm to 30 s after it and so covers the whole clip
    // window, which is -5 s to +25 s.
    return {{"fileName", name}, {"beginTimeUTC", "2023-05-01T09:59:50Z"}, {"endTimeUTC", "2023-05-01T10:00:30Z"}};
}

// The two sources answer in different shapes: the cloud lists files with UTC time texts under
// recordFileList, the card lists ranges in epoch seconds under data.TimeList.
QJsonObject CloudList(const QJsonArray& files) { return {{"nextValid", false}, {"recordFileList", files}}; }
QJsonObject CardList(const QJsonArray& list) { return {{"data", QJsonObject{{"TimeList", list}}}}; }

}  // namespace

class TestMsgClip : public QObject {
    Q_OBJECT

    std::unique_ptr<Cloud> m_cloud;
    std::unique_ptr<BL_MsgPlayControl> m_clip;

    // Takes a new snapshot of the player on each call; a PlayerInfo kept from before does not
    // follow later calls.
    lvsim::PlayerInfo Inspect() {
        lvsim::PlayerInfo info;
        lvsim::inspectPlayer(m_clip->Player(), &info);
        return info;
    }
    int CallsStarting(const char* prefix) {
        int n = 0;
        // rfind with position 0 can match only at the start of the text, so this is a prefix test.
        // It lets a test count calls whatever their arguments are.
        for (const std::string& c : Inspect().calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() {
        Iot_DeviceInfo cam;
        cam.iotId = "clip-cam";
        cam.productKey = "pk-camera";
        Iot_DeviceInfo other = cam;
        other.iotId = "clip-cam-2";
        Iot_DeviceInfo late = cam;
        late.iotId = "clip-late";
        IotModel::instance().SetDeviceList(QVector<Iot_DeviceInfo>{cam, other, late});
        // clip-late differs from the other two devices in this property: its card clip waits for
        // the record reply, while clip-cam starts at once. The card tests pick their device by
        // that.
        IotModel::instance().UpdateIotProperties("clip-late", [](Iot_Properties& p) { p.SDPlayFirst = 0; });
    }
    void init() {
        lvsim::reset();
        lvsim::setCloudLookup(false);
        m_cloud = std::make_unique<Cloud>();
        m_cloud->install();
        m_clip = std::make_unique<BL_MsgPlayControl>();
        // The play slots do not create a player themselves, as controls() shows after the destroy,
        // so it has to exist before a test starts a clip.
        m_clip->CreateMsgVodPlayer();
    }
    void cleanup() {
        m_clip.reset();
        iotsim::clearResponder();
    }

    void window_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "2023-05-01T10:00:00" << true;
        QTest::newRow("Z") << "2023-05-01T10:00:00Z" << true;
        // The offset is dropped and the clock time is read as UTC: 10:00:00+08:00 gives the same
        // window as 10:00:00Z, not one eight hours earlier.
        QTest::newRow("zone ignored") << "2023-05-01T10:00:00+08:00" << true;
        QTest::newRow("not a time") << "ten o'clock" << false;
    }
    void window() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        qint64 begin = 0, end = 0;
        QCOMPARE(BL_MsgPlayControl::ClipWindow(text, begin, end), ok);
        // For a text that is no time only the return value is checked; begin and end are not
        // looked at.
        if (!ok) return;
        // The window lasts 30 s: from 1682935195 to 1682935225 for this alarm.
        QCOMPARE(begin, kAlarmSec - 5);
        QCOMPARE(end, kAlarmSec + 25);
    }

    void cloudClipOpensTheFoundFile() {
        m_cloud->reply = [](const QJsonObject&) {
            return CloudList({QJsonObject{{"fileName", "clip.mp4"},
                                          {"beginTimeUTC", "2023-05-01T09:59:50Z"},
                                          {"endTimeUTC", "2023-05-01T10:00:30Z"},
                                          {"recordType", 2}}});
        };
        // The size is taken before the clip starts, because the playback list lives in a singleton
        // and need not be empty here.
        const int playbackList = VodModel::instance().GetCloudRecords("clip-cam").size();
        m_clip->slot_PlayCloudVod("clip-cam", QDate(2023, 5, 1), kAlarm);
        QTRY_COMPARE_WITH_TIMEOUT(CallsStarting("SetCloudRecordDataSource"), 1, kWait);
        const lvsim::PlayerInfo info = Inspect();
        QCOMPARE(QString::fromStdString(info.fileName), QString("clip.mp4"));
        // The file begins 5 s before the window does, yet it is opened from its own start, with no
        // seek to the window.
        QCOMPARE(info.offsetMs, int64_t(0));
        const Sent sent = m_cloud->all().front();
        QCOMPARE(sent.path, QString("/vision/customer/record/query"));
        // The whole object is compared, so an added or missing parameter fails too. One entry is
        // asked for with pageSize 1 and the window's two ends as epoch seconds.
        QCOMPARE(sent.params, (QJsonObject{{"iotId", "clip-cam"},
                                           {"beginTime", double(kAlarmSec - 5)},
                                           {"endTime", double(kAlarmSec + 25)},
                                           {"recordType", 99},
                                           {"pageSize", 1},
                                           {"pageStart", 0}}));
        QCOMPARE(m_clip->CloudRecords("clip-cam").size(), 1);
        // The playback page's list of the device is not touched.
        QCOMPARE(VodModel::instance().GetCloudRecords("clip-cam").size(), playbackList);
        QVERIFY(m_clip->IsMuted());
    }

    // Nothing recorded, or found entries that are no recording of the clip: an entry counts only with its
    // values of the right type and a range around the alarm.
    void nothingRecorded_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QJsonArray>("entries");
        QTest::newRow("cloud") << true << QJsonArray();
        QTest::newRow("card") << false << QJsonArray();
        const QString before = "2023-05-01T09:59:50Z", after = "2023-05-01T10:00:30Z";
        QTest::newRow("file without a name")
            << true << QJsonArray{QJsonObject{{"beginTimeUTC", before}, {"endTimeUTC", after}}};
        QTest::newRow("file name a number")
            << true << QJsonArray{QJsonObject{{"fileName", 5}, {"beginTimeUTC", before}, {"endTimeUTC", after}}};
        // Both times are valid and lie around the alarm, but the end comes 40 s before the
        // beginning.
        QTest::newRow("file reversed")
            << true << QJsonArray{QJsonObject{{"fileName", "r.mp4"}, {"beginTimeUTC", after}, {"endTimeUTC", before}}};
        // The clock times match the alarm's and only the year differs, so a check of the time of
        // day alone would let this entry pass.
        QTest::newRow("file of another day")
            << true
            << QJsonArray{QJsonObject{
                   {"fileName", "d.mp4"}, {"beginTimeUTC", "1900-05-01T09:59:50Z"}, {"endTimeUTC", "1900-05-01T10:00:30Z"}}};
        QTest::newRow("file without times") << true << QJsonArray{QJsonObject{{"fileName", "t.mp4"}}};
        QTest::newRow("range reversed")
            << false
            << QJsonArray{QJsonObject{{"BeginTime", double(kAlarmSec + 40)}, {"EndTime", double(kAlarmSec - 20)}}};
        // A well-formed range of one day that ends 365 days before the alarm: the order of its
        // ends is right, only the distance rules it out.
        QTest::newRow("range of another year")
            << false
            << QJsonArray{QJsonObject{{"BeginTime", double(kAlarmSec - 366 * 86400)},
                                      {"EndTime", double(kAlarmSec - 365 * 86400)}}};
        // The card's times have to be JSON numbers; digits inside a text do not count as a time.
        QTest::newRow("range as texts") << false << QJsonArray{QJsonObject{{"BeginTime", "1"}, {"EndTime", "2"}}};
    }
    void nothingRecorded() {
        QFETCH(bool, cloud);
        QFETCH(QJsonArray, entries);
        m_cloud->reply = [cloud, entries](const QJsonObject&) { return cloud ? CloudList(entries) : CardList(entries); };
        QSignalSpy empty(m_clip.get(), &BL_MsgPlayControl::sig_MsgVodEmpty);
        if (cloud) {
            // clip-late is used for both sources because it does not start the card before the
            // reply. With clip-cam the card rows would already have opened the window and failed
            // the check for zero opens.
            m_clip->slot_PlayCloudVod("clip-late", QDate(), kAlarm);
        } else {
            m_clip->slot_PlaySDVod("clip-late", QDate(), kAlarm);
        }
        QTRY_COMPARE_WITH_TIMEOUT(empty.count(), 1, kWait);
        QCOMPARE(empty.first(), QVariantList({0, "clip-late"}));
        // The signal has arrived; the extra wait gives a wrong open that follows it time to show
        // up before the calls are counted.
        QTest::qWait(100);
        QCOMPARE(CallsStarting("SetCloudRecordDataSource") + CallsStarting("SetSDRecordDataSource"), 0);
        QVERIFY(m_clip->CloudRecords("clip-late").isEmpty());
        QVERIFY(m_clip->SDRecords("clip-late").isEmpty());
    }

    // Card first: the window plays at once; the reply only fills the list, or says nothing is recorded.
    void cardFirstPlaysAtOnce() {
        m_cloud->reply = [](const QJsonObject&) { return CardList({}); };
        QSignalSpy empty(m_clip.get(), &BL_MsgPlayControl::sig_MsgVodEmpty);
        m_clip->slot_PlaySDVod("clip-cam", QDate(), kAlarm);
        // No waiting here on purpose: the open must have happened inside the slot, before the
        // cloud's reply can be handled.
        QCOMPARE(CallsStarting("SetSDRecordDataSource"), 1);
        QCOMPARE(Inspect().beginSec, int64_t(kAlarmSec - 5));
        QCOMPARE(Inspect().endSec, int64_t(kAlarmSec + 25));
        // An empty reply is still reported, although the player has been opened on the window.
        QTRY_COMPARE_WITH_TIMEOUT(empty.count(), 1, kWait);
        const QJsonObject args = m_cloud->all().front().params.value("args").toObject();
        QCOMPARE(args.value("QuerySize").toInt(), 1);
        QCOMPARE(args.value("Type").toInt(), 99);
        QCOMPARE(qint64(args.value("BeginTime").toDouble()), kAlarmSec - 5);
    }

    void cardOpensTheFoundRange() {
        m_cloud->reply = [](const QJsonObject&) {
            return CardList({QJsonObject{
                {"BeginTime", double(kAlarmSec - 20)}, {"EndTime", double(kAlarmSec + 40)}, {"Type", 1}}});
        };
        m_clip->slot_PlaySDVod("clip-late", QDate(), kAlarm);
        // Checked right after the slot, this proves that clip-late holds back; the open counted
        // next therefore comes from the reply.
        QCOMPARE(CallsStarting("SetSDRecordDataSource"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(CallsStarting("SetSDRecordDataSource"), 1, kWait);
        // The found range is played as it stands, 60 s from -20 to +40, and is not cut to the
        // window of -5 to +25.
        QCOMPARE(Inspect().beginSec, int64_t(kAlarmSec - 20));
        QCOMPARE(Inspect().endSec, int64_t(kAlarmSec + 40));
        QCOMPARE(m_clip->SDRecords("clip-late").size(), 1);
    }

    // The user opens another message before the first clip's reply: only the latest clip plays.
    void earlierReplyDropped() {
        // The delay keeps the first query unanswered while the second clip is requested; without
        // it the first might play before it is replaced.
        m_cloud->install(150);
        m_cloud->reply = [](const QJsonObject& p) {
            // The file name carries the device of the request, so the name the player opened tells
            // which of the two replies was used.
            return CloudList({ClipFile("f-" + p.value("iotId").toString())});
        };
        m_clip->slot_PlayCloudVod("clip-cam", QDate(), kAlarm);
        m_clip->slot_PlayCloudVod("clip-cam-2", QDate(), kAlarm);
        QTRY_COMPARE_WITH_TIMEOUT(int(m_cloud->all().size()), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(CallsStarting("SetCloudRecordDataSource"), 1, kWait);
        // Twice the reply delay, so that a dropped reply which still acted would raise the count
        // from 1 to 2.
        QTest::qWait(300);
        QCOMPARE(CallsStarting("SetCloudRecordDataSource"), 1);
        QCOMPARE(QString::fromStdString(Inspect().fileName), QString("f-clip-cam-2"));
        QVERIFY(m_clip->CloudRecords("clip-cam").isEmpty());
    }

    void stopVoidsReplyOnItsWay() {
        m_cloud->install(150);
        m_cloud->reply = [](const QJsonObject&) {
            return CloudList({ClipFile("late.mp4")});
        };
        m_clip->slot_PlayCloudVod("clip-cam", QDate(), kAlarm);
        m_clip->slot_MsgVodStop(0);
        // The query did reach the cloud, so the zero opens below come from a reply that was
        // ignored and not from a query never sent. The wait of 400 ms outlasts the 150 ms delay.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_cloud->all().size()), 1, kWait);
        QTest::qWait(400);
        QCOMPARE(CallsStarting("SetCloudRecordDataSource"), 0);
    }

    void refusedQuery() {
        m_cloud->code = 500;
        QSignalSpy error(m_clip.get(), &BL_MsgPlayControl::sig_MsgVodPlayError);
        m_clip->slot_PlayCloudVod("clip-cam", QDate(), kAlarm);
        QTRY_COMPARE_WITH_TIMEOUT(error.count(), 1, kWait);
        // The arguments are 0, 500 and 500: the response's code of 500 is expected in both places
        // after the first.
        QCOMPARE(error.first().at(0).toInt(), 0);
        QCOMPARE(error.first().at(1).toInt(), 500);
        QCOMPARE(error.first().at(2).toInt(), 500);
    }

    void controls() {
        m_clip->slot_MsgVodStop(0);  // idle: nothing to stop
        QCOMPARE(CallsStarting("StopPlay"), 0);
        m_clip->slot_MsgVodPause(0, true);
        m_clip->slot_MsgVodPause(0, false);
        const std::vector<std::string> calls = Inspect().calls;
        // Only the last two calls are compared, since creating the player may have logged others
        // before them.
        QCOMPARE(QString::fromStdString(calls.at(calls.size() - 2)), QString("PausePlay()"));
        QCOMPARE(QString::fromStdString(calls.back()), QString("ResumePlay()"));
        m_clip->slot_MsgVodMute(0, false);
        QVERIFY(!m_clip->IsMuted());
        m_clip->slot_MsgVodMute(1, true);  // no such player
        QVERIFY(!m_clip->IsMuted());
        m_clip->slot_DestroyMsgVodPlayers();
        QVERIFY(!m_clip->Player());
        // The clip was unmuted above, so this shows that destroying the player puts the mute state
        // back to its starting value.
        QVERIFY(m_clip->IsMuted());
        m_clip->slot_MsgVodPause(0, true);  // no player: nothing happens
        m_clip->slot_PlayCloudVod("clip-cam", QDate(), kAlarm);
        QTest::qWait(100);
        QVERIFY(!m_clip->Player());
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// the class definition, as the last line does.
KVS_TEST_MAIN(TestMsgClip)
#include "tst_msg_clip.moc"
