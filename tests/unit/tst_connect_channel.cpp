// Device event channel: topic filter and the decoding of pushes delivered by the channel library.
#include <QThread>

#include "Common/IotConnectChannelMgr.h"
#include "TestSupport.h"
#include "iot_sim.h"

namespace {

// Pushes raw messages through the simulated channel library and checks which signals
// IotConnectChannelMgr emits for them. A push passes the topic filter, is decoded on the library's
// thread and reaches the Recorder on the test thread as one line of text per signal. Since a
// dropped message leaves no trace, the tests push a sentinel status last and wait until it
// arrives; whatever was recorded before it is the full result. One manager, registered in
// initTestCase(), serves all the tests, while each Recorder lives for a single case. This topic is
// one the filter accepts.
const char* kTopic = "/sys/pk1/dev1/app/down/thing/properties";

// Records every signal of the manager, in arrival order, on the GUI thread.
class Recorder : public QObject {
public:
    explicit Recorder(IotConnectChannelMgr* mgr) {
        // The helper is a local of the constructor, so the lambdas below capture it by copy; a
        // reference would dangle once construction ends.
        auto add = [this](const QString& name, const QString& id, qlonglong a, qlonglong b) {
            events << QString("%1(%2,%3,%4)").arg(name, id).arg(a).arg(b);
        };
        // Passing this as the context has two effects: calls from the library thread are queued to
        // the thread the Recorder lives in, so the list needs no lock, and the connections end
        // when the Recorder is destroyed.
        connect(mgr, &IotConnectChannelMgr::sig_AlertEvent, this,
                [this](QString id, qlonglong t, QString name) {
                    events << QString("Alert(%1,%2,%3)").arg(id).arg(t).arg(name);
                });
        connect(mgr, &IotConnectChannelMgr::sig_UpdateDeviceState, this,
                [add](QString id, int v, qlonglong t) { add("State", id, v, t); });
        connect(mgr, &IotConnectChannelMgr::sig_BindNotify, this, [this](QString id, int owned, QString op) {
            events << QString("Bind(%1,%2,%3)").arg(id).arg(owned).arg(op);
        });
        connect(mgr, &IotConnectChannelMgr::sig_PTZ_Status, this,
                [add](QString id, int v, qlonglong t) { add("PTZ_Status", id, v, t); });
        connect(mgr, &IotConnectChannelMgr::sig_PtzSpeed, this,
                [add](QString id, int v, qlonglong t) { add("PtzSpeed", id, v, t); });
        connect(mgr, &IotConnectChannelMgr::sig_OneClickMasking, this,
                [add](QString id, int v, qlonglong t) { add("OneClickMasking", id, v, t); });
        connect(mgr, &IotConnectChannelMgr::sig_RemainConnNum, this,
                [add](QString id, int v, qlonglong t) { add("RemainConnNum", id, v, t); });
        connect(mgr, &IotConnectChannelMgr::sig_StorageStatus, this,
                [add](QString id, int v, qlonglong t) { add("StorageStatus", id, v, t); });
    }
    // The order of entries matters, because the tests compare the complete list.
    QStringList events;
};

// A push that always emits; once it is seen, every earlier push has been handled.
const std::string kSentinel =
    R"({"method":"thing.status","params":{"iotId":"end","status":{"value":8,"time":9}}})";
// The sentinel has to be a valid status itself, or it would be dropped like the bad values and the
// waits would time out.
const QString kSentinelEvent = "State(end,8,9)";

}  // namespace

// A status push of device d2 with the given value and time texts.
QByteArray Status(const char* value, const char* time) {
    // Single quotes keep the template readable and are swapped for double quotes at the end. The
    // arguments are swapped too, so a value of '3' with its quotes becomes the JSON string "3",
    // while a bare 3 stays a number.
    QString text = QString("{'method':'thing.status','params':{'iotId':'d2','status':{'value':%1,'time':%2}}}")
                       .arg(value, time);
    return text.replace('\'', '"').toUtf8();
}

// A property push of device d4 with one item of the given value, and a good RemainConnNum when asked.
QByteArray Items(const char* item, const char* value, bool withGood) {
    // The items object is left open so that a second item can still be added. The three braces
    // appended below close items, params and the message.
    QString text = QString("{'method':'thing.properties','params':{'iotId':'d4','items':{'%1':{'value':%2,'time':9}")
                       .arg(item, value);
    // Must not be asked for when the tested item is RemainConnNum itself, as the object would then
    // hold the same key twice.
    if (withGood) text += ",'RemainConnNum':{'value':2,'time':8}";
    text += "}}}";
    return text.replace('\'', '"').toUtf8();
}

class TestConnectChannel : public QObject {
    Q_OBJECT
    IotConnectChannelMgr* m_mgr = nullptr;

private slots:
    void initTestCase() {
        m_mgr = new IotConnectChannelMgr;
        // Pushes reach the manager only after it has registered with the library.
        m_mgr->Register();
    }
    void cleanupTestCase() { delete m_mgr; }

    void shouldHandle_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("wanted");
        // The accepted rows have "thing" or "_thing" as a whole segment with a slash on both
        // sides, in lower case. The rejected ones each break one of these points.
        QTest::newRow("thing between segments") << "/sys/pk/dn/app/down/thing/properties" << true;
        QTest::newRow("underscore thing") << "/sys/pk/dn/app/down/_thing/event/notify" << true;
        QTest::newRow("account topic") << "kvs/uid-1/thing/status" << true;
        QTest::newRow("capitals only") << "/sys/pk/dn/THING/properties" << false;
        QTest::newRow("capitalised") << "/sys/pk/dn/Thing/properties" << false;
        QTest::newRow("ends in thing") << "/sys/pk/dn/app/down/thing" << false;
        QTest::newRow("no leading slash") << "thing/properties" << false;
        QTest::newRow("empty") << "" << false;
    }
    void shouldHandle() {
        QFETCH(QString, topic);
        QFETCH(bool, wanted);
        QCOMPARE(m_mgr->shouldHandle(topic.toStdString()), wanted);
    }

    void decodes_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("expected");

        // The time needs more than 32 bits, so this row also shows that it arrives without being
        // cut short.
        QTest::newRow("alert")
            << QByteArray(
                   R"({"method":"thing.events","params":{"type":"alert","iotId":"d1","time":1700000000123,"name":"Motion"}})")
            << QStringList{"Alert(d1,1700000000123,Motion)"};
        // The type is compared with case, so "Alert" is not an alert.
        QTest::newRow("alert capital A")
            << QByteArray(
                   R"({"method":"thing.events","params":{"type":"Alert","iotId":"d1","time":1,"name":"x"}})")
            << QStringList{};
        QTest::newRow("event other type")
            << QByteArray(R"({"method":"thing.events","params":{"type":"info","iotId":"d1"}})")
            << QStringList{};
        QTest::newRow("alert missing fields")
            << QByteArray(R"({"method":"thing.events","params":{"type":"alert"}})")
            << QStringList{};
        QTest::newRow("status")
            << QByteArray(
                   R"({"method":"thing.status","params":{"iotId":"d2","status":{"value":3,"time":1700000000999}}})")
            << QStringList{"State(d2,3,1700000000999)"};
        QTest::newRow("status without status")
            << QByteArray(R"({"method":"thing.status","params":{"iotId":"d2"}})") << QStringList{};
        QTest::newRow("status without params") << QByteArray(R"({"method":"thing.status"})") << QStringList{};
        QTest::newRow("status negative time")
            << QByteArray(
                   R"({"method":"thing.status","params":{"iotId":"d2","status":{"value":1,"time":-1}}})")
            << QStringList{};
        // A status value outside the device states, or without a whole time, is dropped.
        for (const char* value : {"null", "'3'", "3.5", "2147483648", "1e300", "-2", "42"}) {
            // The list covers different reasons to refuse: null and '3' are not numbers, 3.5 is
            // not whole, 2147483648 is one more than an int can hold, and 42 is whole but not a
            // device state.
            QTest::newRow(qPrintable(QString("status %1").arg(value)))
                << Status(value, "5")
                << QStringList{};
        }
        QTest::newRow("status value missing")
            << QByteArray(R"({"method":"thing.status","params":{"iotId":"d2","status":{"time":5}}})") << QStringList{};
        // The same demands hold for the time: 1.9 is refused, not rounded, although the value 1
        // beside it is good.
        for (const char* time : {"null", "'5'", "1.9", "1e300"}) {
            QTest::newRow(qPrintable(QString("status time %1").arg(time)))
                << Status("1", time)
                << QStringList{};
        }
        QTest::newRow("status time missing")
            << QByteArray(R"({"method":"thing.status","params":{"iotId":"d2","status":{"value":1}}})") << QStringList{};
        QTest::newRow("status without device id")
            << QByteArray(R"({"method":"thing.status","params":{"iotId":7,"status":{"value":1,"time":5}}})")
            << QStringList{};
        // One stray character after complete JSON makes the whole message invalid, and nothing is
        // taken from the part before it.
        QTest::newRow("status with trailing text")
            << QByteArray(R"({"method":"thing.status","params":{"iotId":"d2","status":{"value":1,"time":5}}}x)")
            << QStringList{};
        QTest::newRow("bind")
            << QByteArray(
                   R"({"method":"_thing.event.notify","params":{"identifier":"awss.BindNotify","value":{"iotId":"d3","owned":1,"operation":"Bind"}}})")
            << QStringList{"Bind(d3,1,Bind)"};
        // The device id is read only from inside value. When it stands outside, the signal is
        // still emitted, with an empty id, so receivers must be ready for that.
        QTest::newRow("bind id outside value")
            << QByteArray(
                   R"({"method":"_thing.event.notify","params":{"identifier":"awss.BindNotify","iotId":"d3","value":{"owned":0,"operation":"Unbind"}}})")
            << QStringList{"Bind(,0,Unbind)"};
        // Without a value object there is nothing to report, unlike the row above, where only the
        // id is missing.
        QTest::newRow("bind without value")
            << QByteArray(
                   R"({"method":"_thing.event.notify","params":{"identifier":"awss.BindNotify","iotId":"d3"}})")
            << QStringList{};
        QTest::newRow("other identifier")
            << QByteArray(
                   R"({"method":"_thing.event.notify","params":{"identifier":"awss.Other","value":{"iotId":"d3"}}})")
            << QStringList{};
        // The payload names PtzSpeed first, yet the PTZ status is emitted first: signals follow
        // the manager's own order and not the order of the message.
        QTest::newRow("items fixed order")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","items":{"PtzSpeed":{"value":2,"time":20},"Get_PTZ_Status":{"value":1,"time":10}}}})")
            << QStringList{"PTZ_Status(d4,1,10)", "PtzSpeed(d4,2,20)"};
        // RemainConnNum comes before PtzSpeed in the result, so the order is not alphabetical
        // either, and each item keeps its own time.
        QTest::newRow("all four items")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","items":{"RemainConnNum":{"value":3,"time":3},"PtzSpeed":{"value":1,"time":4},"OneClickMasking":{"value":1,"time":2},"Get_PTZ_Status":{"value":0,"time":1}}}})")
            << QStringList{"PTZ_Status(d4,0,1)", "OneClickMasking(d4,1,2)", "RemainConnNum(d4,3,3)",
                           "PtzSpeed(d4,1,4)"};
        // An item value outside its field's values, or without a whole time, is dropped; the others pass.
        const struct {
            const char* item;
            const char* value;
        } kBadItems[] = {{"PtzSpeed", "99"},       {"PtzSpeed", "-1"},        {"PtzSpeed", "1.5"},
                         {"Get_PTZ_Status", "99"}, {"Get_PTZ_Status", "'1'"}, {"OneClickMasking", "7"},
                         {"OneClickMasking", "-1"}, {"OneClickMasking", "null"}, {"RemainConnNum", "-5"},
                         {"RemainConnNum", "1e300"}};
        for (const auto& bad : kBadItems) {
            // For the other items a good RemainConnNum travels along and must still come through
            // as value 2, time 8, which shows that one bad item does not discard the message. A
            // bad RemainConnNum travels alone and yields nothing.
            const bool remain = QString(bad.item) == "RemainConnNum";
            QTest::newRow(qPrintable(QString("%1 %2").arg(bad.item, bad.value)))
                << Items(bad.item, bad.value, !remain)
                << (remain ? QStringList{} : QStringList{"RemainConnNum(d4,2,8)"});
        }
        QTest::newRow("item without time")
            << QByteArray(R"({"method":"thing.properties","params":{"iotId":"d4","items":{"PtzSpeed":{"value":1}}}})")
            << QStringList{};
        // The Recorder listens to the storage signal as well, so the empty list means that this
        // item causes no signal at all.
        QTest::newRow("only storage status")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","items":{"StorageStatus":{"value":1,"time":1}}}})")
            << QStringList{};
        // Item names are matched with case: get_ptz_status is as unknown as Brightness.
        QTest::newRow("unknown items")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","items":{"Brightness":{"value":1,"time":1},"get_ptz_status":{"value":1}}}})")
            << QStringList{};
        QTest::newRow("item not an object")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","items":{"RemainConnNum":5}}})")
            << QStringList{};
        // An item placed directly under params is ignored, even with a known name.
        QTest::newRow("without items")
            << QByteArray(
                   R"({"method":"thing.properties","params":{"iotId":"d4","Get_PTZ_Status":{"value":1}}})")
            << QStringList{};
        QTest::newRow("unknown method")
            << QByteArray(R"({"method":"thing.service","params":{"iotId":"d5"}})") << QStringList{};
        QTest::newRow("method in capitals")
            << QByteArray(R"({"method":"THING.STATUS","params":{"iotId":"d5"}})") << QStringList{};
        QTest::newRow("no method") << QByteArray(R"({"params":{"iotId":"d5","status":{"value":1}}})")
                                   << QStringList{};
        // The message must be an object; a status wrapped in an array is not unpacked.
        QTest::newRow("array") << QByteArray(R"([{"method":"thing.status","params":{"iotId":"d5"}}])")
                               << QStringList{};
        QTest::newRow("not json") << QByteArray("method=thing.status") << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void decodes() {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, expected);
        // Must exist before the push, because signals emitted earlier would not be recorded.
        Recorder recorder(m_mgr);
        iotsim::pushDownstream(kTopic, payload.toStdString());
        iotsim::pushDownstream(kTopic, kSentinel);
        expected << kSentinelEvent;
        // Waiting keeps the event loop running, which delivers the queued signals. An unexpected
        // signal would stand before the sentinel and make the lists differ.
        QTRY_COMPARE(recorder.events, expected);
    }

    void unwantedTopicIsNotDecoded() {
        Recorder recorder(m_mgr);
        const std::string status =
            R"({"method":"thing.status","params":{"iotId":"d6","status":{"value":1,"time":2}}})";
        // The same good payload goes out on a refused and on an accepted topic. A single d6 event
        // shows that the topic alone made the difference.
        iotsim::pushDownstream("/sys/pk/dn/app/down/THING/status", status);
        iotsim::pushDownstream("kvs/uid/_thing/event/notify", status);
        iotsim::pushDownstream(kTopic, kSentinel);
        // The extra parentheses stop the macro from splitting its arguments at the comma inside
        // the braces.
        QTRY_COMPARE(recorder.events, (QStringList{"State(d6,1,2)", kSentinelEvent}));
    }

    void signalsComeFromTheLibraryThread() {
        QThread* emitter = nullptr;
        QThread* deliveredOn = nullptr;
        QSignalSpy spy(m_mgr, &IotConnectChannelMgr::sig_UpdateDeviceState);
        // A direct connection runs the lambda on the emitting thread, whichever that is. It has to
        // be made before the queued one below: slots run in connection order, so emitter is
        // written before the queued delivery is posted.
        const auto direct = connect(
            m_mgr, &IotConnectChannelMgr::sig_UpdateDeviceState, m_mgr,
            [&emitter] { emitter = QThread::currentThread(); }, Qt::DirectConnection);
        // Lives on the test thread, so the default connection to it is queued when the signal
        // comes from another thread.
        QObject receiver;
        connect(m_mgr, &IotConnectChannelMgr::sig_UpdateDeviceState, &receiver,
                [&deliveredOn] { deliveredOn = QThread::currentThread(); });
        iotsim::pushDownstream(kTopic, kSentinel);
        // Once the queued call has arrived, the direct one has already finished, so both variables
        // can be read.
        QTRY_VERIFY(deliveredOn != nullptr);
        // The manager outlives this test and the lambda refers to a local variable, so the
        // connection must go before the function ends. The other one ends together with receiver.
        disconnect(direct);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("end"));
        QVERIFY(emitter != nullptr);
        QVERIFY(emitter != QThread::currentThread());
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void connectionStateIsOnlyStored() {
        Recorder recorder(m_mgr);
        iotsim::reportConnectState(IOT_CHANNEL_DISCONNECTED);
        iotsim::reportConnectState(IOT_CHANNEL_CONNECTED);
        iotsim::pushDownstream(kTopic, kSentinel);
        // Neither state change adds an event; only the sentinel is recorded.
        QTRY_COMPARE(recorder.events, QStringList{kSentinelEvent});
    }

    void destroyedManagerIsUnregistered() {
        Recorder recorder(m_mgr);
        {
            // While both managers are registered, each of them receives every push, so the outer
            // Recorder counts the pushes of this block as well.
            IotConnectChannelMgr second;
            second.Register();
            Recorder secondRecorder(&second);
            iotsim::pushDownstream(kTopic, kSentinel);
            QTRY_COMPARE(secondRecorder.events, QStringList{kSentinelEvent});
            // Once the next push reached the first manager, the library is done with the second.
            iotsim::pushDownstream(kTopic, kSentinel);
            QTRY_COMPARE(recorder.events.size(), 2);
        }
        // The second manager is gone by now. The third event shows that its destruction did not
        // take the first manager's registration with it.
        iotsim::pushDownstream(kTopic, kSentinel);
        QTRY_COMPARE(recorder.events.size(), 3);
    }

    void registerAgainDeliversOnce() {
        // The manager is already registered from initTestCase(). If the repeat added another
        // registration, both events would show up twice and the exact comparison would fail.
        m_mgr->Register();
        Recorder recorder(m_mgr);
        iotsim::pushDownstream(
            kTopic, R"({"method":"thing.status","params":{"iotId":"d7","status":{"value":1,"time":1}}})");
        iotsim::pushDownstream(kTopic, kSentinel);
        QTRY_COMPARE(recorder.events, (QStringList{"State(d7,1,1)", kSentinelEvent}));
    }
};

KVS_TEST_MAIN(TestConnectChannel)
#include "tst_connect_channel.moc"
