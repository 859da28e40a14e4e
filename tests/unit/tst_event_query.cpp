// The alarm event query: the day's window in the device's clock, the page requests, the replies merged
// into the event store, the paging and the signals that tell the message page.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <memory>
#include <mutex>

#include "BL/BL_EventMsg.h"
#include "Common/AccountInfoModel.h"
#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "iot_sim.h"

namespace {

const QString kCam = QStringLiteral("q-cam");
const QString kNvr = QStringLiteral("q-nvr");
// This day lies inside the daylight saving period set by SetDevice. Key spells out the same date
// as text, so the two must change together.
const QDate kDay(2024, 7, 1);

// Collects the parameters of the requests the simulator receives. The lock lets the responder add
// to it and the test read it from different threads.
struct Seen {
    std::mutex mutex;
    std::vector<QJsonObject> params;
    void add(const IotRequest& r) {
        std::lock_guard<std::mutex> lock(mutex);
        params.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.params)).object());
    }
    // Returns a copy, so the caller can walk through it without holding the lock while further
    // requests arrive.
    std::vector<QJsonObject> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return params;
    }
    int count() { return int(all().size()); }
};

// Builds one event as the service would send it. The eventTime text is not a time on purpose, so a
// test can see that it is passed on unchanged and that the local time comes from eventTimeUTC.
QJsonObject Element(const QString& id, const QString& utc, int type = 1) {
    return {{"eventId", id},
            {"eventDesc", "Motion detected"},
            {"eventType", type},
            {"eventTimeUTC", utc},
            {"eventTime", "as sent"},
            {"eventPicThumbUrl", "https://pictures.example/" + id + "?size=thumb"},
            {"eventPicUrl", "https://pictures.example/" + id}};
}

// A reply's data: the elements and whether more pages follow.
std::string Page(const QJsonArray& list, bool nextValid) {
    // nextBeginTime is 0 in each reply built here, so the paging under test has to follow
    // nextValid and count pages itself.
    return QJsonDocument(QJsonObject{{"nextValid", nextValid}, {"nextBeginTime", 0}, {"eventList", list}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// Keeps the order of the store, so comparisons with a list of ids also check the sorting.
QStringList IdsOf(const QVector<EventMsg_t>& list) {
    QStringList ids;
    for (const EventMsg_t& e : list) ids << e.eventId;
    return ids;
}

// The rule text uses the POSIX form: from the second Sunday of March at 02:00 to the first Sunday
// of November at 02:00. With dstEnable 1 the clock is 60 minutes ahead inside that period, so July
// reads as +09:00 and January as +08:00.
void SetDevice(const QString& iotId, int dstEnable) {
    Iot_Properties p;
    p.TimeZone = "+08:00";
    p.DSTEnable = dstEnable;
    p.DSTBeginTime = "M3.2.0/2";
    p.DSTEndTime = "M11.1.0/2";
    p.DSTOffset = 60;
    IotModel::instance().SetIotProperties(iotId, p);
}

}  // namespace

class TestEventQuery : public QObject {
    Q_OBJECT
    std::shared_ptr<Seen> m_seen;

    // Answers every page request with pages(pageStart) (code 200), or with code when it is not 200.
    void answer(std::function<std::string(int page)> pages, int code = 200, int delayMs = 0) {
        // The responder holds its own reference to the current Seen. A request that arrives after
        // init has made a new one still has a live object to write to and does not disturb the
        // next test's count.
        auto seen = m_seen;
        iotsim::setResponder(
            [seen, pages, code](const IotRequest& request, IotResponse* response, IotException*) {
                seen->add(request);
                const QJsonObject params =
                    QJsonDocument::fromJson(QByteArray::fromStdString(request.params)).object();
                // For a code other than 200 the page builder is not called and the data is an
                // empty object.
                response->code = code;
                response->data = code == 200 ? pages(params.value("pageStart").toInt()) : std::string("{}");
                // True means a reply was delivered, whatever its code; failedFirstPage returns
                // false to report an exception instead.
                return true;
            },
            delayMs);
    }

    static QString Key(const QString& iotId) { return BL_EventMsg::DayKey(iotId, "2024.07.01"); }

private slots:
    void initTestCase() {
        AccountInfo_t account;
        account.uid = "user-1";
        AccountInfoModel::instance().SetAccountInfo(account);
        Iot_DeviceInfo cam;
        cam.iotId = kCam;
        cam.productKey = "pk-camera";
        Iot_DeviceInfo nvr;
        nvr.iotId = kNvr;
        // Takes a key from the application's own set, so the device counts as a recorder without a
        // key written here. The set must not be empty.
        nvr.productKey = *IotModel::RecorderProductKeys().cbegin();
        nvr.categoryKey = "NVR";
        IotModel::instance().ClearDeviceList();
        IotModel::instance().AppendDevice(cam);
        IotModel::instance().AppendDevice(nvr);
        IotModel::instance().SetDeviceList();
    }
    void init() {
        // Qt Test calls init before each test and each data row, so request counts start at zero.
        // Daylight saving is switched on again as well, because some tests change it for the
        // camera.
        m_seen = std::make_shared<Seen>();
        SetDevice(kCam, 1);
        SetDevice(kNvr, 1);
    }
    // Runs even after a failed check has left a test early, so a responder does not carry over
    // into the next test.
    void cleanup() { iotsim::clearResponder(); }

    // 2024-07-01 in +08:00 is 2024-06-30T16:00:00Z = 1719763200; the rule period holds July.
    void dayWindow_data() {
        QTest::addColumn<int>("dstEnable");
        QTest::addColumn<qint64>("beginMs");
        QTest::addColumn<qint64>("endMs");
        // With daylight saving the day starts one hour earlier in UTC: 1719763200 - 3600 =
        // 1719759600. The end is the start plus 86400000 ms less 1, so the window includes its
        // last millisecond and does not touch the next day.
        QTest::newRow("daylight saving on") << 1 << qint64(1719759600000) << qint64(1719845999999);
        QTest::newRow("daylight saving off") << 0 << qint64(1719763200000) << qint64(1719849599999);
    }
    void dayWindow() {
        QFETCH(int, dstEnable);
        QFETCH(qint64, beginMs);
        QFETCH(qint64, endMs);
        SetDevice(kCam, dstEnable);
        // An empty page still leads to the refresh signal, which the test uses to know that the
        // request has been made and answered.
        answer([](int) { return Page({}, false); });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        const QJsonObject p = m_seen->all().front();
        // The whole object is compared, so an extra or missing parameter fails too. JSON numbers
        // are doubles here, which hold these millisecond values exactly.
        const QJsonObject expected{{"iotId", kCam},
                                   {"beginTime", double(beginMs)},
                                   {"endTime", double(endMs)},
                                   {"eventType", 0},
                                   {"pictureType", 0},
                                   {"pageSize", 100},
                                   {"pageStart", 0}};
        QCOMPARE(p, expected);
    }

    // Uses a responder of its own because the path, the version and the raw text matter here,
    // while Seen keeps just the parsed parameters.
    void requestText() {
        SetDevice(kCam, 0);
        auto sent = std::make_shared<std::vector<IotRequest>>();
        auto lock = std::make_shared<std::mutex>();
        iotsim::setResponder([sent, lock](const IotRequest& request, IotResponse* response, IotException*) {
            {
                // The lock covers only the push and is released before the reply is filled in.
                std::lock_guard<std::mutex> hold(*lock);
                sent->push_back(request);
            }
            response->code = 200;
            response->data = Page({}, false);
            return true;
        });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        // Held to the end of the test, because r below refers into the vector instead of copying
        // from it.
        std::lock_guard<std::mutex> hold(*lock);
        QCOMPARE(int(sent->size()), 1);
        const IotRequest& r = sent->front();
        QCOMPARE(QString::fromStdString(r.path), QString("/vision/customer/event/query"));
        QCOMPARE(QString::fromStdString(r.apiVersion), QString("2.1.5"));
        // Compares the serialized bytes: keys in alphabetical order, as QJsonObject writes them,
        // and the times as plain whole numbers without a fraction or exponent.
        QCOMPARE(QByteArray::fromStdString(r.params),
                 QByteArray(R"({"beginTime":1719763200000,"endTime":1719849599999,"eventType":0,)"
                            R"("iotId":"q-cam","pageSize":100,"pageStart":0,"pictureType":0})"));
    }

    // 02:00Z is 10:00 at +08:00; inside the period with daylight saving on it reads 11:00.
    void localTime_data() {
        QTest::addColumn<int>("dstEnable");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        QTest::newRow("summer, on") << 1 << "2024-07-01T02:00:00Z"
                                    << "2024-07-01 11:00:00";
        QTest::newRow("summer, off") << 0 << "2024-07-01T02:00:00Z"
                                     << "2024-07-01 10:00:00";
        // January lies outside the rule period, so the hour is not added although daylight saving
        // is enabled.
        QTest::newRow("winter, on") << 1 << "2024-01-10T02:00:00Z"
                                    << "2024-01-10 10:00:00";
        // The fraction of a second is read and then dropped from the local text.
        QTest::newRow("milliseconds") << 0 << "2024-07-01T02:00:00.250Z"
                                      << "2024-07-01 10:00:00";
        // A time that cannot be parsed gives an empty local time, not a made-up one.
        QTest::newRow("unreadable") << 1 << "soon"
                                    << "";
    }
    void localTime() {
        QFETCH(int, dstEnable);
        QFETCH(QString, utc);
        QFETCH(QString, local);
        SetDevice(kCam, dstEnable);
        // ParseEvent is called directly, without a query, but it still reads the zone and daylight
        // saving settings stored for this device.
        const EventMsg_t plain = BL_EventMsg::ParseEvent(kCam, Element("e", utc));
        QCOMPARE(plain.eventLocalTime, local);
        QCOMPARE(plain.isRead, 0);
        QCOMPARE(plain.eventTime, QString("as sent"));
        if (!local.isEmpty()) {
            QDateTime wall = QDateTime::fromString(local, "yyyy-MM-dd hh:mm:ss");
            // Reads the displayed time as plain +08:00, independent of the zone of the test
            // machine. The stored seconds follow the device's clock reading: with daylight saving,
            // 02:00Z shows as 11:00 and counts as 03:00Z, an hour after the true instant.
            wall.setOffsetFromUtc(8 * 3600);
            QCOMPARE(plain.eventLocalSecs, wall.toSecsSinceEpoch());
        }
    }

    void badElementsAndValues() {
        // Values of the wrong JSON type are not converted: the number 12 does not become an id,
        // and the text "1" does not become type 1.
        QJsonObject wrongTypes{{"eventId", 12}, {"eventType", "1"}, {"eventTimeUTC", true}};
        const EventMsg_t e = BL_EventMsg::ParseEvent(kCam, wrongTypes);
        QVERIFY(e.eventId.isEmpty());
        QCOMPARE(e.eventType, 0);
        QVERIFY(e.eventLocalTime.isEmpty());
        // A type that is not whole, or is too large for an int as in the next line, falls back to
        // 0.
        QCOMPARE(BL_EventMsg::ParseEvent(kCam, {{"eventType", 1.5}}).eventType, 0);
        QCOMPARE(BL_EventMsg::ParseEvent(kCam, {{"eventType", 1e12}}).eventType, 0);
    }

    void pagesUntilNextValidEnds() {
        // Pages 0 and 1 announce a following page and page 2 does not, so three requests bring
        // nine events with different ids.
        answer([](int page) {
            QJsonArray list;
            for (int i = 0; i < 3; ++i)
                list.append(Element(QStringLiteral("p%1-%2").arg(page).arg(i), "2024-07-01T02:00:00Z"));
            return Page(list, page < 2);
        });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        QSignalSpy next(&bl, &BL_EventMsg::sig_ContinueQueryEventMsg);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(m_seen->count(), 3);
        // A request is recorded before its reply has been processed, so the third request alone
        // does not prove that its events have been merged.
        QTRY_COMPARE(EventMsgModel::instance().GetEventMsgs(Key(kCam)).size(), 9);
        // Leaves time for a fourth request, which must not come.
        QTest::qWait(50);
        QCOMPARE(m_seen->count(), 3);
        // The page is told once for the whole query, although three replies were merged.
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.first().first().toString(), kCam);
        // The signal goes out once for each page after the first; its fifth argument is the page
        // number, here 1 and then 2.
        QCOMPARE(next.count(), 2);
        QCOMPARE(next.at(0).at(4).toInt(), 1);
        QCOMPARE(next.at(1).at(4).toInt(), 2);
        const std::vector<QJsonObject> all = m_seen->all();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(all[size_t(i)].value("pageStart").toInt(), i);
            // Later pages reuse the window of the first request unchanged; only pageStart moves
            // on.
            QCOMPARE(all[size_t(i)].value("beginTime"), all[0].value("beginTime"));
            QCOMPARE(all[size_t(i)].value("endTime"), all[0].value("endTime"));
        }
    }

    // An event without a text id, or without a readable time on the asked day, is skipped (logged once
    // for the reply); the rest of the page is kept.
    void unreadableEventsSkipped_data() {
        QTest::addColumn<QJsonArray>("bad");
        // Starts from a good event at 03:00Z, inside the asked day, and changes one key, so each
        // row has a single cause for being skipped. An undefined value removes the key altogether.
        auto with = [](const char* key, const QJsonValue& value) {
            QJsonObject e = Element("bad", "2024-07-01T03:00:00Z");
            if (value.isUndefined()) {
                e.remove(key);
            } else {
                e.insert(key, value);
            }
            return e;
        };
        QTest::newRow("id missing") << QJsonArray{with("eventId", QJsonValue::Undefined)};
        // Two bad events in one reply must still give a single warning line.
        QTest::newRow("two ids missing")
            << QJsonArray{with("eventId", QJsonValue::Undefined), with("eventId", QJsonValue::Undefined)};
        QTest::newRow("id a number") << QJsonArray{with("eventId", 12)};
        QTest::newRow("id empty") << QJsonArray{with("eventId", "")};
        QTest::newRow("id null") << QJsonArray{with("eventId", QJsonValue::Null)};
        QTest::newRow("time missing") << QJsonArray{with("eventTimeUTC", QJsonValue::Undefined)};
        QTest::newRow("time a number") << QJsonArray{with("eventTimeUTC", 1719800000)};
        QTest::newRow("time unreadable") << QJsonArray{with("eventTimeUTC", "yesterday")};
        // Readable, but past the window, which with daylight saving on runs from 15:00Z on 30 June
        // to just before 15:00Z on 1 July.
        QTest::newRow("time of the next day") << QJsonArray{with("eventTimeUTC", "2024-07-02T18:00:00Z")};
        // Three hours before the window opens; in the device's clock this is 21:00 on 30 June.
        QTest::newRow("time of the day before") << QJsonArray{with("eventTimeUTC", "2024-06-30T12:00:00Z")};
        // This row and the next parse as proper times far from the asked day, so being readable is
        // not enough to be kept.
        QTest::newRow("time in 1900") << QJsonArray{with("eventTimeUTC", "1900-07-01T02:00:00Z")};
        QTest::newRow("time in 9999") << QJsonArray{with("eventTimeUTC", "9999-07-01T02:00:00Z")};
    }
    void unreadableEventsSkipped() {
        QFETCH(QJsonArray, bad);
        answer([bad](int) {
            QJsonArray list = bad;
            // The good event comes after the bad ones, which shows that a skipped event does not
            // end the reading of the list.
            list.append(Element("g1", "2024-07-01T02:00:00Z"));
            return Page(list, false);
        });
        WarningCapture warnings;
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        QCOMPARE(IdsOf(EventMsgModel::instance().GetEventMsgs(Key(kCam))), QStringList{"g1"});
        int lines = 0;
        // Counts just the lines with this phrase, so other warnings do not affect the result.
        for (const QString& line : warnings.lines()) lines += line.contains("unreadable events skipped") ? 1 : 0;
        QCOMPARE(lines, 1);
    }

    void typesKept_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("camera") << kCam << QStringList{"t1"};
        QTest::newRow("recorder") << kNvr << QStringList{"t1", "t2"};
    }
    void typesKept() {
        QFETCH(QString, iotId);
        QFETCH(QStringList, kept);
        // Type 9 and the two elements that are not objects must disappear without harming the
        // rest. The camera keeps type 1 and the recorder types 1 and 2. t1 is two seconds later
        // than t2 and is expected before it although it arrives after it.
        answer([](int) {
            return Page(
                {Element("t9", "2024-07-01T02:00:03Z", 9), Element("t2", "2024-07-01T02:00:02Z", 2),
                 Element("t1", "2024-07-01T02:00:04Z", 1), QJsonValue("not an object"), QJsonValue(3)},
                false);
        });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(iotId, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        QCOMPARE(IdsOf(EventMsgModel::instance().GetEventMsgs(Key(iotId))), kept);
    }

    // A failed first page still tells the page, whose day list was emptied: no stale list is shown.
    void failedFirstPage_data() {
        QTest::addColumn<int>("kind");  // 0 code 500, 1 exception, 2 data not an object
        QTest::newRow("code 500") << 0;
        QTest::newRow("exception") << 1;
        QTest::newRow("not json") << 2;
    }
    void failedFirstPage() {
        QFETCH(int, kind);
        // A good query first puts one event into the store, so the emptying by the failed query
        // can be seen.
        answer([](int) { return Page({Element("old", "2024-07-01T02:00:00Z")}, false); });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        QCOMPARE(EventMsgModel::instance().GetEventMsgs(Key(kCam)).size(), 1);

        auto seen = m_seen;
        iotsim::setResponder(
            [seen, kind](const IotRequest& r, IotResponse* response, IotException* exception) {
                seen->add(r);
                if (kind == 1) {
                    // With this kind the call fails without a response, as when the service cannot
                    // be reached; the other two kinds do deliver one.
                    exception->code = -1;
                    exception->message = "unreachable";
                    return false;
                }
                // Kind 2 keeps code 200, so the failure has to be noticed from data that is not
                // JSON.
                response->code = kind == 0 ? 500 : 200;
                response->data = kind == 2 ? "<html>" : "{}";
                return true;
            });
        QSignalSpy next(&bl, &BL_EventMsg::sig_ContinueQueryEventMsg);
        bl.slot_QueryEventMsg(kCam, kDay);
        // One signal came from the good query and one from the failed one, so the page is told in
        // both cases.
        QTRY_COMPARE(refresh.count(), 2);
        QVERIFY(EventMsgModel::instance().GetEventMsgs(Key(kCam)).isEmpty());
        // A failure does not ask for a further page.
        QCOMPARE(next.count(), 0);
    }

    void pagingIsCapped() {
        // Each page promises another, so nothing but the limit kMaxPages can end the paging.
        answer([](int page) {
            return Page({Element(QStringLiteral("c%1").arg(page), "2024-07-01T02:00:00Z")}, true);
        });
        BL_EventMsg bl;
        bl.slot_QueryEventMsg(kCam, kDay);
        // The pages are fetched one after another, hence the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(m_seen->count(), BL_EventMsg::kMaxPages, 20000);
        QTest::qWait(100);
        QCOMPARE(m_seen->count(), BL_EventMsg::kMaxPages);
        // Each page brought one event with an id of its own, so the limit stops the requests but
        // loses no page already fetched.
        QCOMPARE(EventMsgModel::instance().GetEventMsgs(Key(kCam)).size(), BL_EventMsg::kMaxPages);
    }

    void pageWithoutEventsEndsPaging() {
        // The reply claims a next page but has no events. Paging must end there, or a service that
        // keeps saying so would be asked again and again.
        answer([](int) { return Page({}, true); });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        QTest::qWait(100);
        QCOMPARE(m_seen->count(), 1);
    }

    // The user moved on to another device before the first reply came: only the latest query tells the
    // page and pages on.
    void earlierQueryDropped() {
        // The replies are delayed by 100 ms, so the second query is issued before the first one
        // has been answered.
        answer(
            [](int page) {
                return Page({Element(QStringLiteral("x%1").arg(page), "2024-07-01T02:00:00Z")}, page < 1);
            },
            200, 100);
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        bl.slot_QueryEventMsg(kNvr, kDay);
        QTRY_COMPARE(m_seen->count(), 3);  // both first pages, then the second page of the recorder only
        // Long enough for several delayed replies, so a second page asked for the camera would
        // show up in the count.
        QTest::qWait(300);
        QCOMPARE(m_seen->count(), 3);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.first().first().toString(), kNvr);
        QCOMPARE(m_seen->all().back().value("iotId").toString(), kNvr);
    }

    void readAndDeleteReachStore() {
        answer([](int) {
            return Page({Element("r1", "2024-07-01T02:00:00Z"), Element("r2", "2024-07-01T03:00:00Z")},
                        false);
        });
        BL_EventMsg bl;
        QSignalSpy refresh(&bl, &BL_EventMsg::sig_RefreshEventMsgPage);
        bl.slot_QueryEventMsg(kCam, kDay);
        QTRY_COMPARE(refresh.count(), 1);
        // Called directly, the slot changes the store before it returns, so the next check needs
        // no waiting.
        bl.slot_ReadEventMsg(Key(kCam), "r1");
        QCOMPARE(IdsOf(EventMsgModel::instance().GetReadEventMsgs(Key(kCam))), QStringList{"r1"});
        bl.slot_DeleteEventMsg(Key(kCam), "r2");
        QCOMPARE(IdsOf(EventMsgModel::instance().GetEventMsgs(Key(kCam))), QStringList{"r1"});
        // A fresh query of the day keeps both marks.
        bl.slot_QueryEventMsg(kCam, kDay);
        // The responder sends r1 and r2 again as new. r1 must still count as read and r2 must stay
        // hidden, so both marks have to outlast the emptying and refilling of the day's list.
        QTRY_COMPARE(refresh.count(), 2);
        QCOMPARE(IdsOf(EventMsgModel::instance().GetReadEventMsgs(Key(kCam))), QStringList{"r1"});
        QCOMPARE(IdsOf(EventMsgModel::instance().GetEventMsgs(Key(kCam))), QStringList{"r1"});
    }
};

KVS_TEST_MAIN(TestEventQuery)
#include "tst_event_query.moc"
