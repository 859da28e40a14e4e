// Device reboot: the one service request it sends and the outcome it reports.
#include <mutex>

#include "BL/BL_DeviceManage.h"
#include "Common/IIotOaManage.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "iot_sim.h"

namespace {

// INFO lines, which the test processes do not write by default, collected while this is alive.
struct InfoCapture : LogCapture {
    // The old threshold is read in the initializer list, before the body overwrites it.
    // FLAGS_minloglevel belongs to the whole process, so the destructor must put it back or later
    // tests would log at INFO too.
    InfoCapture() : LogCapture(google::GLOG_INFO), m_before(FLAGS_minloglevel) { FLAGS_minloglevel = 0; }
    ~InfoCapture() override { FLAGS_minloglevel = m_before; }
    const int m_before;
};

// Requests seen by the in-process responder (which runs on the client's worker thread).
struct Seen {
    // Guards requests: add() runs on the worker thread while all() is called from the test thread.
    std::mutex mutex;
    std::vector<IotRequest> requests;
    void add(const IotRequest& r) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(r);
    }
    // Returns a copy made under the lock, so the caller can walk it while the worker may still be
    // adding.
    std::vector<IotRequest> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
};

}  // namespace

// Each case installs a responder, calls slot_RebootDevice, waits for its visible effect (the
// signal or a log line) and only then reads what m_seen recorded.
class TestDeviceReboot : public QObject {
    Q_OBJECT
    std::shared_ptr<Seen> m_seen;

    // Kind 1 fills the exception and returns false. Other kinds fill the response and return true.
    // The request is recorded first in both cases.
    void answerWith(int kind, int code, const std::string& message, const std::string& data) {
        // The lambda holds its own shared_ptr, so the recorder outlives a replaced m_seen or a
        // finished test if the worker still calls the responder.
        auto seen = m_seen;
        iotsim::setResponder([seen, kind, code, message, data](
                                 const IotRequest& request, IotResponse* response, IotException* exception) {
            seen->add(request);
            if (kind == 1) {
                exception->code = code;
                exception->message = message;
                return false;
            }
            response->code = code;
            response->message = message;
            response->data = data;
            return true;
        });
    }

private slots:
    // Runs before every data row, so request counts start from zero.
    void init() { m_seen = std::make_shared<Seen>(); }
    // Runs after a failed row as well, so a responder does not leak into the next one.
    void cleanup() { iotsim::clearResponder(); }

    void sendsOneRebootRequest_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<QByteArray>("params");
        QTest::newRow("device") << "dev-123"
                                << QByteArray(R"({"args":{},"identifier":"Reboot","iotId":"dev-123"})");
        // An empty id is not filtered out: the request is still sent, with an empty iotId.
        QTest::newRow("empty id") << "" << QByteArray(R"({"args":{},"identifier":"Reboot","iotId":""})");
        // The id a"b must arrive as a\"b inside the JSON string. The comparison is byte for byte,
        // so key order and the lack of spaces count too.
        QTest::newRow("quotes in id")
            << "a\"b" << QByteArray("{\"args\":{},\"identifier\":\"Reboot\",\"iotId\":\"a\\\"b\"}");
    }
    void sendsOneRebootRequest() {
        QFETCH(QString, iotId);
        QFETCH(QByteArray, params);
        answerWith(0, 200, "success", "{}");
        BL_DeviceManage manage;
        QSignalSpy spy(&manage, &BL_DeviceManage::sig_RebootResult);
        manage.slot_RebootDevice(iotId);
        // The answer is produced on another thread, so the event loop has to run until the signal
        // is delivered.
        QTRY_COMPARE(spy.count(), 1);
        const std::vector<IotRequest> requests = m_seen->all();
        QCOMPARE(int(requests.size()), 1);
        const IotRequest& r = requests.front();
        QCOMPARE(QString::fromStdString(r.path), QString("/thing/service/invoke"));
        QCOMPARE(QString::fromStdString(r.apiVersion), QString("1.0.5"));
        QCOMPARE(QByteArray::fromStdString(r.params), params);
        QCOMPARE(r.reserved, int64_t(0));
        QVERIFY(r.reservedText.empty());
        QCOMPARE(r.clientValue, IotApiClientHolder::instance().Client->getClientValue());
    }

    void reportsOutcome_data() {
        QTest::addColumn<int>("kind");  // 0 response, 1 exception
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("logLine");
        // The responder sends the data with spaces and the expected line has none, so the payload
        // is logged in compact form, not as received.
        QTest::newRow("accepted") << 0 << 200 << "success" << true << R"(Reboot resp: {"result":"ok"})";
        QTest::newRow("refused") << 0 << 403 << "no permission" << false
                                 << "Reboot failed, code=403 message=no permission";
        QTest::newRow("identity expired")
            << 0 << 401 << "identity expired" << false << "Reboot failed, code=401 message=identity expired";
        // The only row that goes through the exception branch. Its code and message are logged in
        // the same format as a refusal.
        QTest::newRow("transport failure") << 1 << -1 << "connection refused" << false
                                           << "Reboot failed, code=-1 message=connection refused";
    }
    void reportsOutcome() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, success);
        QFETCH(QString, logLine);
        answerWith(kind, code, message.toStdString(), R"({ "result" : "ok" })");
        // Must exist before the request is sent, or the outcome line could be written below the
        // threshold and lost.
        InfoCapture info;
        BL_DeviceManage manage;
        QSignalSpy spy(&manage, &BL_DeviceManage::sig_RebootResult);
        manage.slot_RebootDevice("dev-9");
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("dev-9"));
        QCOMPARE(spy.at(0).at(1).toBool(), success);
        // A string list's contains() compares whole entries, so the line must match exactly. On
        // failure all captured lines are printed.
        QVERIFY2(info.lines().contains(logLine), qPrintable(info.lines().join('\n')));
    }

    void lateAnswerAfterDestructionIsHarmless() {
        iotsim::setResponder(
            [seen = m_seen](const IotRequest& request, IotResponse* response, IotException*) {
                seen->add(request);
                response->code = 200;
                response->data = "{}";
                return true;
            },
            100);
        InfoCapture info;
        {
            // The inner scope destroys the manager straight after the request is issued, so no spy
            // can be used here.
            BL_DeviceManage manage;
            manage.slot_RebootDevice("dev-late");
        }
        // With the sender gone, the log line is the only sign that the answer was processed.
        QTRY_VERIFY(info.lines().contains("Reboot resp: {}"));
        // Delivers whatever the answer may have queued for this thread, so a call into the
        // destroyed manager would show up inside this test.
        QCoreApplication::processEvents();
        QCOMPARE(int(m_seen->all().size()), 1);
    }

    void rebootsRunSideBySide() {
        answerWith(0, 200, "success", "{}");
        BL_DeviceManage manage;
        QSignalSpy spy(&manage, &BL_DeviceManage::sig_RebootResult);
        manage.slot_RebootDevice("dev-a");
        manage.slot_RebootDevice("dev-b");
        QTRY_COMPARE(spy.count(), 2);
        // The two answers may come back in either order, so the ids are sorted before they are
        // compared.
        QStringList ids{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
        ids.sort();
        QCOMPARE(ids, (QStringList{"dev-a", "dev-b"}));
        QCOMPARE(int(m_seen->all().size()), 2);
    }
};

KVS_TEST_MAIN(TestDeviceReboot)
#include "tst_device_reboot.moc"
