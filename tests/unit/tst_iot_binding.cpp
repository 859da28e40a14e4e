// Device-cloud sign-in and the shared IoT API client.
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Common/IIotOaManage.h"
#include "Common/InstallSettings.h"
#include "DripServer.h"
#include "LogCapture.h"
#include "TestCa.h"
#include "TestSupport.h"
#include "iot_sim.h"

namespace {

// Holds the library's answers back until the test lets them through, to order them against sign-ins.
class HeldAnswers : public IIotOaManage {
public:
    using IIotOaManage::IIotOaManage;

    // Keeps only the id and the outcome. release() makes up the code and the texts of a failure,
    // so the manager does not see the library's own.
    struct Answer {
        std::string requestId;
        bool success;
    };

    // This override replaces the base handling, so the manager learns nothing of the answer until
    // release() passes it on.
    void onSuccess(std::string requestId) override { hold({requestId, true}); }
    void onFailure(std::string requestId, int code, std::string error, std::string message) override {
        hold({requestId, false});
    }

    int heldCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_held.size());
    }
    // Passes the answer at index on to the manager's own handling, on the calling thread.
    void release(int index) {
        // Copied under the lock and passed on after the lock is dropped, so the manager's handling
        // never runs with m_mutex held. The entry stays in the list, which lets a test release the
        // same answer twice.
        Answer a;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            a = m_held.at(size_t(index));
        }
        if (a.success)
            IIotOaManage::onSuccess(a.requestId);
        else
            IIotOaManage::onFailure(a.requestId, 401, "refused", "refused");
    }
    std::string heldId(int index) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.at(size_t(index)).requestId;
    }

private:
    void hold(const Answer& a) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.push_back(a);
    }
    std::mutex m_mutex;
    std::vector<Answer> m_held;
};

// Managers live until the process ends, as in the program: a library thread may still be leaving a
// callback when a test ends.
template <typename T, typename... Args>
T* makeManager(Args... args) {
    return new T(args...);
}

}  // namespace

// Checks that one sign-in attempt leads to at most one sig_LoginCB report, in whatever order the
// answer, the return of the login call and the time-out come, and that the shared API client is
// created once. The simulated device cloud answers by the rules that init() sets, except in the
// last test, which points the settings at a local server and then puts them back. HeldAnswers
// stands between library and manager where a test must choose the order itself. The holder test
// has to stay first, because it needs a process in which no client exists yet.
class TestIotBinding : public QObject {
    Q_OBJECT

private slots:
    void init() {
        iotsim::setOaMode(iotsim::OaMode::Normal);
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "good-early" passes, "bad-early" and an empty code do not.
        iotsim::setOaAccepts([](const std::string& code) { return code.rfind("good", 0) == 0; });
    }

    // First in this process: nothing has created the client yet.
    void holderCreatedOnceFromManyThreads() {
        const int before = iotsim::apiClientCreations();
        std::mutex mutex;
        std::condition_variable cv;
        bool go = false;
        // Each thread writes only its own slot, so the vectors need no lock, and the joins make
        // the results visible here.
        std::vector<IotApiClientHolder*> holders(8, nullptr);
        std::vector<IIotApiClient*> clients(8, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&, i] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // The predicate covers a thread that gets here after notify_all: it finds go
                    // already true and does not sleep. The gate makes the eight calls of
                    // instance() fall as close together as possible.
                    cv.wait(lock, [&] { return go; });
                }
                IotApiClientHolder& holder = IotApiClientHolder::instance();
                holders[size_t(i)] = &holder;
                clients[size_t(i)] = holder.Client;
            });
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            go = true;
        }
        cv.notify_all();
        for (std::thread& t : threads) t.join();
        QCOMPARE(iotsim::apiClientCreations(), before + 1);
        QVERIFY(clients[0] != nullptr);
        for (int i = 1; i < 8; ++i) {
            QCOMPARE(holders[size_t(i)], holders[0]);
            QCOMPARE(clients[size_t(i)], clients[0]);
        }
        QCOMPARE(&IotApiClientHolder::instance(), holders[0]);
        QCOMPARE(iotsim::apiClientCreations(), before + 1);
    }

    void signInOutcome_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "good-code" << true;
        QTest::newRow("refused") << "bad-code" << false;
        QTest::newRow("empty") << "" << false;
    }
    void signInOutcome() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        ErrorCapture errors;
        IIotOaManage& manage = *makeManager<IIotOaManage>();
        QSignalSpy spy(&manage, &IIotOaManage::sig_LoginCB);
        manage.SetAuthCode(code);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), accepted);
        const bool failureLogged =
            !errors.lines()
                 .filter(QRegularExpression("^IIotOaManage::onFailure!, requestId: .*, code: \\d+ err.* "
                                            "localizedMessage"))
                 .isEmpty();
        QCOMPARE(failureLogged, !accepted);
        // The sign-in code must not turn up in the error log. The empty code is left out because
        // every string contains it.
        if (!code.isEmpty()) QVERIFY(!errors.lines().join('\n').contains(code));
    }

    void answerBeforeReturnIsKept_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "good-early" << true;
        QTest::newRow("refused") << "bad-early" << false;
    }
    void answerBeforeReturnIsKept() {
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        // In this mode the answer comes in before the login call has handed back its request id.
        // The manager cannot match it by id at that moment and must still report it.
        iotsim::setOaMode(iotsim::OaMode::AnswerBeforeReturn);
        IIotOaManage& manage = *makeManager<IIotOaManage>();
        QSignalSpy spy(&manage, &IIotOaManage::sig_LoginCB);
        manage.SetAuthCode(code);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), accepted);
        // Nothing further, not even from the time-out.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }

    void secondSignInDropsFirstAnswer() {
        HeldAnswers& manage = *makeManager<HeldAnswers>();
        QSignalSpy spy(&manage, &IIotOaManage::sig_LoginCB);
        manage.SetAuthCode("good-first");
        QTRY_COMPARE(manage.heldCount(), 1);
        manage.SetAuthCode("good-second");
        QTRY_COMPARE(manage.heldCount(), 2);
        QVERIFY(manage.heldId(0) != manage.heldId(1));

        manage.release(0);  // the first attempt's late success
        // Delivers what release() may have queued for this thread. Without it a count of 0 would
        // only show that the event loop had not run.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        manage.release(1);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        // A repeated answer of the same attempt is not reported twice.
        manage.release(1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    void unansweredSignInTimesOutOnce() {
        iotsim::setOaMode(iotsim::OaMode::NeverAnswer);
        ErrorCapture errors;
        IIotOaManage& manage = *makeManager<IIotOaManage>(50);
        QSignalSpy spy(&manage, &IIotOaManage::sig_LoginCB);
        manage.SetAuthCode("good-slow");
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!errors.lines().filter("IIotOaManage login timed out").isEmpty());
        // Waits well beyond the 50 given to the constructor, so a time-out that fired a second
        // time would be counted.
        QTest::qWait(150);
        QCOMPARE(spy.count(), 1);
    }

    void lateAnswerAfterTimeOutIsDropped() {
        HeldAnswers& manage = *makeManager<HeldAnswers>(50);
        QSignalSpy spy(&manage, &IIotOaManage::sig_LoginCB);
        manage.SetAuthCode("good-late");
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        // The answer exists by now but sits in HeldAnswers, so the time-out was reported first and
        // the release below is the late answer.
        QTRY_COMPARE(manage.heldCount(), 1);
        manage.release(0);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    // The manager deleted while its sign-in waits for the device cloud: the answer that comes later
    // reaches nobody. The library answers in order, so a second manager's answer marks that the first
    // one has been handled.
    void deletedDuringSlowSignIn() {
        TestCa ca;
        QString why;
        QVERIFY2(TestCa::Prepare(&ca, &why), qPrintable(why));
        DripServer cloud;
        cloud.setBody(R"({"code":200,"message":"ok","data":{"iotToken":"tok","identityId":"u1","loginId":"u1"}})");
        const QJsonObject settings{{"device_cloud", cloud.url("/hold")}, {"ca_file", ca.caFile}};
        QVERIFY(InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson()));

        auto* first = new IIotOaManage;
        // The spy outlives the manager it watches. Deleting the sender only ends the connection,
        // and the count stays readable.
        QSignalSpy firstSpy(first, &IIotOaManage::sig_LoginCB);
        first->SetAuthCode("code-first");
        QTRY_COMPARE(cloud.requests(), 1);  // the sign-in is with the device cloud
        delete first;

        IIotOaManage& second = *makeManager<IIotOaManage>();
        QSignalSpy secondSpy(&second, &IIotOaManage::sig_LoginCB);
        second.SetAuthCode("code-second");
        cloud.release();
        QTRY_COMPARE(secondSpy.count(), 1);
        QCOMPARE(secondSpy.at(0).at(0).toBool(), true);
        // Both requests reached the server, so the first sign-in was not withdrawn: its answer was
        // handled with no manager left to receive it.
        QCOMPARE(cloud.requests(), 2);
        QCOMPARE(firstSpy.count(), 0);

        // Back to the in-process device cloud for what follows.
        QVERIFY(InstallSettings::instance().LoadFromJson("{}"));
        makeManager<IIotOaManage>();
    }
};

KVS_TEST_MAIN(TestIotBinding)
#include "tst_iot_binding.moc"
