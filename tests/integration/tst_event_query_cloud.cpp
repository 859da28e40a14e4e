// The alarm event road against the local cloud: after the sign-in and the device list, a day's events
// come page by page into the event store with the device's local times, their thumbnails load, and a
// failed first page leaves the day empty and tells the page.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimeZone>
#include <memory>
#include <mutex>

#include "BL/BL_EventMsg.h"
#include "BL/BL_IotManage.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "DeviceCloudSignIn.h"
#include "Common/AccountInfoModel.h"
#include "Common/EventMsgModel.h"
#include "Common/IIotOaManage.h"
#include "Common/IotModel.h"
#include "Common/NetworkImageCache.h"
#include "Common/RequestManage.h"
#include "TestSupport.h"

namespace {

const QString kLin = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo@1234");
const QString kCam1 = QStringLiteral("iot-cam-0001");  // +08:00, an event every ten minutes
const QString kCam3 = QStringLiteral("iot-cam-0003");  // +10:00 with daylight saving (October to April)
const QString kQuery = QStringLiteral("/iot/api/vision/customer/event/query");
constexpr int kWaitMs = 30000;

// The day is taken on the device's clock, not the test machine's: at 20:00 UTC a +08:00 camera is
// already at 04:00 of the next day. The device list must be loaded first, since the zone comes
// from IotModel.
QDate DeviceToday(const QString& iotId) {
    return QDateTime::currentDateTimeUtc().toTimeZone(IotModel::instance().GetDeviceTimeZone(iotId)).date();
}

}  // namespace

// One cloud process, one sign-in and one device list serve all the tests, so a change to the
// cloud's world or a scripted reply left unspent reaches the tests that run after it.
class TestEventQueryCloud : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;
    // Members are destroyed in reverse order: the device manager goes first, then the sign-in
    // object, and the cloud process last.
    std::unique_ptr<IIotOaManage> m_oa;
    std::unique_ptr<BL_IotManage> m_devices;

    // Runs one fresh query of the day and waits for the page to be told and every page to be merged.
    QVector<EventMsg_t> QueryDay(BL_EventMsg& bl, const QString& iotId, const QDate& day, int pages) {
        // answeredQueries() counts the whole log, so queries of an earlier call would spoil the
        // page count. The QVERIFY macros cannot be used directly here, as they return without a
        // value.
        if (!m_sim.clearRequests()) qWarning("the request log was not cleared");
        // The spy is attached before the query starts, so a signal sent during the call is counted
        // too.
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(iotId, day);
        // On a time-out the macro executes a bare return, which a function returning a vector does
        // not allow. Inside the lambda it compiles; the failure is still recorded, but QueryDay
        // runs on and returns what the store holds.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, kWaitMs); }();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(answeredQueries(), pages, kWaitMs); }();
        // The count above shows that the cloud has answered, not that the client has merged the
        // last page, hence the pause before the store is read.
        QTest::qWait(200);
        return EventMsgModel::instance().GetEventMsgs(BL_EventMsg::DayKey(iotId, day.toString("yyyy.MM.dd")));
    }
    int answeredQueries() {
        int n = 0;
        for (const CloudSimRequest& r : m_sim.requests(kQuery)) n += r.answered ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        m_oa = std::make_unique<IIotOaManage>();
        m_devices = std::make_unique<BL_IotManage>();
        m_devices->SetTimings(200, 300);

        const QString failure = SignInToDeviceCloud(*m_oa, kLin, kPassword, kWaitMs);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QSignalSpy updated(m_devices.get(), &BL_IotManage::sig_UpdateDeviceList);
        m_devices->UpdateDeviceList();
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kWaitMs);
        // The signal reports the list; the properties are awaited separately, and only for this
        // camera.
        QTRY_VERIFY_WITH_TIMEOUT(IotModel::instance().GetDeviceInfo(kCam3).propertiesReceived, kWaitMs);
    }

    // 144 events yesterday: a page of 100 and one of 44, newest first, each with the device's wall clock.
    void severalPages() {
        BL_EventMsg bl;
        const QDate yesterday = DeviceToday(kCam1).addDays(-1);
        const QVector<EventMsg_t> msgs = QueryDay(bl, kCam1, yesterday, 2);
        const QList<CloudSimRequest> sent = m_sim.requests(kQuery);
        QCOMPARE(sent.size(), 2);
        // pageStart is a page index, not an event offset: the second request carries 1, not 100.
        QList<int> pageStarts;
        for (const CloudSimRequest& r : sent) {
            const QJsonObject params = r.jsonBody().value("params").toObject();
            pageStarts << params.value("pageStart").toInt();
            QCOMPARE(params.value("pageSize").toInt(), 100);
            // 23:59:59 of the day as a whole second.
            QCOMPARE(qint64(params.value("endTime").toDouble()) % 1000, qint64(0));
            // Both times are in milliseconds. A 24-hour day from 00:00:00 to 23:59:59 spans 86400
            // - 1 = 86399 seconds, which holds here because the camera's offset is fixed.
            QCOMPARE((qint64(params.value("endTime").toDouble()) - qint64(params.value("beginTime").toDouble())) / 1000,
                     qint64(86399));
        }
        QCOMPARE(pageStarts, (QList<int>{0, 1}));
        QCOMPARE(msgs.size(), 144);
        // Events fall at five minutes past each ten: 00:05, 00:15, up to 23:55, which makes 24 * 6
        // = 144.
        QCOMPARE(msgs.first().eventLocalTime, yesterday.toString("yyyy-MM-dd") + " 23:55:00");
        QCOMPARE(msgs.last().eventLocalTime, yesterday.toString("yyyy-MM-dd") + " 00:05:00");
        for (const EventMsg_t& m : msgs) {
            QCOMPARE(m.eventLocalTime, m.eventTime);  // the cloud's own device-clock text
            QVERIFY(!m.eventPicThumbUrl.isEmpty());
        }
    }

    // In its daylight-saving period the device's clock runs an hour ahead of its standard zone.
    void daylightSavingClock() {
        BL_EventMsg bl;
        // The day moves with the date of the run, so the extra hour is met only when that day lies
        // in the daylight-saving period; otherwise the same checks cover the standard offset.
        const QDate day = DeviceToday(kCam3).addDays(-2);
        const QVector<EventMsg_t> msgs = QueryDay(bl, kCam3, day, 1);
        QCOMPARE(msgs.size(), 1);
        QCOMPARE(msgs.first().eventTime, day.toString("yyyy-MM-dd") + " 10:00:00");
        QCOMPARE(msgs.first().eventLocalTime, msgs.first().eventTime);
    }

    void thumbnailLoads() {
        BL_EventMsg bl;
        const QVector<EventMsg_t> msgs = QueryDay(bl, kCam3, DeviceToday(kCam3).addDays(-2), 1);
        QVERIFY(!msgs.isEmpty());
        QPixmap thumb;
        bool done = false;
        NetworkImageCache::instance().LoadImage(msgs.first().eventPicThumbUrl, [&](const QPixmap& p) {
            thumb = p;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
        // A null pixmap measures 0 x 0, so a load that ends without a picture fails here.
        QCOMPARE(thumb.size(), QSize(320, 180));
    }

    void failedFirstPage_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("device cloud error") << 500 << 0;
        QTest::newRow("no such day") << 460 << 0;
    }
    void failedFirstPage() {
        QFETCH(int, code);
        QFETCH(int, httpStatus);
        BL_EventMsg bl;
        const QDate yesterday = DeviceToday(kCam1).addDays(-1);
        // The day is filled first, so the empty result below shows that the failed query removed
        // the 144 stored events.
        QCOMPARE(QueryDay(bl, kCam1, yesterday, 2).size(), 144);
        // The reply must be spent by the next query: the following data row starts with a normal
        // one, and no script is cleared.
        QVERIFY(m_sim.scriptReply(kQuery, code, 0, httpStatus));
        QVERIFY(QueryDay(bl, kCam1, yesterday, 1).isEmpty());
        // Time for a retry or a second page to reach the log, where the single request must stay
        // alone.
        QTest::qWait(300);
        QCOMPARE(m_sim.requests(kQuery).size(), 1);
    }

    // An event with a clip: the cloud lists the clip as a recording that covers the alarm's window, and
    // the event's picture is served full size. (Changes the world: the last test.)
    void clipBehindEvent() {
        QVERIFY(m_sim.setDeviceKey(
            kCam3, "events",
            QJsonArray{
                QJsonObject{{"days", QJsonArray{-1}}, {"time", "12:00:00"}, {"type", 1}, {"clip_s", 30}}}));
        BL_EventMsg bl;
        const QVector<EventMsg_t> msgs = QueryDay(bl, kCam3, DeviceToday(kCam3).addDays(-1), 1);
        QCOMPARE(msgs.size(), 1);
        const qint64 at = EventMsgModel::UtcSeconds(msgs.first().eventTimeUTC);

        // Shared by the callbacks and the polling test, hence the mutex. The callbacks hold it
        // through a shared_ptr, so a late answer still finds it alive after a time-out has ended
        // the test.
        struct Answer {
            std::mutex mutex;
            bool done = false;
            int code = 0;
            QJsonObject data;
        };
        auto answer = std::make_shared<Answer>();
        IIotApiClient* client = IotApiClientHolder::instance().Client;
        // The window is in seconds, unlike the event query's milliseconds, and runs from 5 s
        // before the alarm to 25 s after it. It overlaps the 30 s clip without matching its
        // bounds.
        const QJsonObject params{{"iotId", kCam3},
                                 {"beginTime", double(at - 5)},
                                 {"endTime", double(at + 25)},
                                 {"recordType", 99},
                                 {"pageSize", 1},
                                 {"pageStart", 0}};
        // The failure callback also sets done but leaves code at 0, so an error fails the check
        // for 200 at once instead of using up the wait.
        client->send(
            IotApiClientHolder::MakeRequest(client, "/vision/customer/record/query", "2.1.3", params),
            [answer](const IotRequest*, const IotException*) {
                std::lock_guard<std::mutex> lock(answer->mutex);
                answer->done = true;
            },
            [answer](const IotRequest*, const IotResponse* r) {
                std::lock_guard<std::mutex> lock(answer->mutex);
                answer->code = r->code;
                answer->data = QJsonDocument::fromJson(QByteArray::fromStdString(r->data)).object();
                answer->done = true;
            });
        // The lambda is called anew at each poll and holds the lock only for that read, so the
        // callbacks can store their answer in between.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard<std::mutex> l(answer->mutex);
                return answer->done;
            }(),
            kWaitMs);
        std::lock_guard<std::mutex> lock(answer->mutex);
        QCOMPARE(answer->code, 200);
        const QJsonArray files = answer->data.value("recordFileList").toArray();
        QCOMPARE(files.size(), 1);
        const QJsonObject file = files.first().toObject();
        QVERIFY(file.value("fileName").toString().endsWith("_alarm.mp4"));
        QCOMPARE(qint64(file.value("beginTime").toDouble()), at);
        // The end follows from clip_s: 30 seconds after the event.
        QCOMPARE(qint64(file.value("endTime").toDouble()), at + 30);
        QCOMPARE(file.value("recordType").toInt(), 2);

        QPixmap picture;
        bool done = false;
        NetworkImageCache::instance().LoadImage(msgs.first().eventPicUrl, [&](const QPixmap& p) {
            picture = p;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
        // Four times the thumbnail's 320 x 180 each way, so a thumbnail served in its place would
        // fail.
        QCOMPARE(picture.size(), QSize(1280, 720));
    }
};

KVS_TEST_MAIN(TestEventQueryCloud)
#include "tst_event_query_cloud.moc"
