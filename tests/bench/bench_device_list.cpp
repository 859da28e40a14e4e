// The device-list road of a large account against the local cloud: a generated world of N devices (every
// fifth a recorder with four channels), the sign-in through BL_Login and the device cloud, then one
// refresh of BL_IotManage with its real timings. Prints the time from the binding answer to
// sig_UpdateDeviceList without the fixed waits (the 200 ms poll ticks used after the answer and the
// 2000 ms single shot), its phases, the peak resident memory and the requests the cloud received per path.
//
//   tests/bench/bench_device_list [devices]        (default 1000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BL/BL_IotManage.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "Common/AccountInfoModel.h"
#include "Common/IIotOaManage.h"
#include "Common/IotConnectChannelMgr.h"
#include "Common/IotModel.h"
#include "Common/RequestManage.h"
#include "TestSupport.h"

namespace {

const char kAccount[] = "13800009999";
const char kPassword[] = "Bench@1234";

using Clock = std::chrono::steady_clock;
Clock::time_point g_origin = Clock::now();

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now() - g_origin).count(); }

// A value from /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Counts the ticks of the refresh's poll timer: the only repeating timer of that interval. The tick
// times and the end of the poll slot that ran in each tick are kept.
class TickCounter : public QObject {
public:
    explicit TickCounter(int intervalMs) : m_interval(intervalMs) {}

    struct Tick {
        double at = 0;
        double end = 0;
    };
    QVector<Tick> ticks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer) return false;
        auto* timer = qobject_cast<QTimer*>(watched);
        if (!timer || timer->isSingleShot() || timer->interval() != m_interval) return false;
        if (!m_seen.contains(timer)) {
            m_seen.insert(timer);
            // Connected after the refresh's own slot, so it runs when that slot has returned.
            connect(timer, &QTimer::timeout, this, [this] {
                if (!ticks.isEmpty()) ticks.last().end = NowMs();
            });
        }
        ticks.append(Tick{NowMs(), 0});
        return false;
    }

private:
    int m_interval;
    QSet<QTimer*> m_seen;
};

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateEnvironment();
    httpsGlobalInit();
    FLAGS_minloglevel = 2;
    QCoreApplication app(argc, argv);
    const int deviceCount = argc > 1 ? QString(argv[1]).toInt() : 1000;

    QTemporaryDir dir(QDir::tempPath() + "/bench-devices-XXXXXX");
    const QString world = dir.filePath("world.json");
    {
        QProcess gen;
        gen.start(CloudSimProcess::binaryPath(),
                  {"--generate-world", QString::number(deviceCount), "--out", world});
        if (!gen.waitForFinished(60000) || gen.exitCode() != 0) {
            std::fprintf(stderr, "cannot generate the world: %s\n", gen.readAllStandardError().constData());
            return 1;
        }
    }
    CloudSimProcess sim(world);
    if (!sim.start()) {
        std::fprintf(stderr, "cloudsim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    const long rssBeforeKb = StatusKb("VmRSS");

    IIotOaManage oa;
    IotConnectChannelMgr channel;
    BL_IotManage bl;
    BL_Login login;
    QObject::connect(&channel, &IotConnectChannelMgr::sig_UpdateDeviceState, &bl,
                     &BL_IotManage::slot_UpdateDeviceState);
    QObject::connect(&channel, &IotConnectChannelMgr::sig_BindNotify, &bl, &BL_IotManage::slot_BindNotify);

    TickCounter ticks(BL_IotManage::kPollIntervalMs);
    app.installEventFilter(&ticks);

    std::atomic<double> tAnswer{-1};
    std::atomic<double> tLastProperty{-1};
    double tRequest = -1, tBuildStart = -1, tUpdate = -1;
    int listSize = 0;
    bool failed = false;

    // The sign-in as the composition root runs it: the profile, then the device cloud with the code.
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        failed = true;
        app.quit();
    };
    QObject::connect(&login, &BL_Login::sig_AuthCode, &app, [&](QString code) {
        AccountInfo_t info;
        if (RequestManage::instance().GetLoginAccountInfo(info) != 0) return fail("profile not fetched");
        AccountInfoModel::instance().SetAccountInfo(info);
        oa.SetAuthCode(code);
    });
    for (auto refusal : {&BL_Login::sig_PwdWrong, &BL_Login::sig_Unregistered, &BL_Login::sig_LoginErrorResp})
        QObject::connect(&login, refusal, &app, [&] { fail("the sign-in was refused"); });

    std::vector<CloudSimRequest> firstLog;
    std::thread watcher;
    std::atomic<bool> stopWatcher{false};
    QObject::connect(&oa, &IIotOaManage::sig_LoginCB, &app, [&](bool ok) {
        if (!ok) return fail("the device cloud refused the sign-in");
        channel.Register();
        // Notes when every top-level device has its properties, then reads the request log once, before
        // the follow-up queries could push its oldest entries out.
        watcher = std::thread([&] {
            while (!stopWatcher) {
                if (tAnswer.load() >= 0) {
                    const QVector<Iot_DeviceInfo> devices = IotModel::instance().GetDeviceList();
                    int received = 0;
                    for (const Iot_DeviceInfo& d : devices) received += d.propertiesReceived ? 1 : 0;
                    if (!devices.isEmpty() && received == devices.size()) {
                        tLastProperty = NowMs();
                        for (const CloudSimRequest& r : sim.requests()) firstLog.push_back(r);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        tRequest = NowMs();
        bl.UpdateDeviceList();
    });
    QObject::connect(
        &bl, &BL_IotManage::sig_SearchOver, &bl, [&] { tAnswer = NowMs(); }, Qt::DirectConnection);
    auto buildStarted = [&] {
        if (tBuildStart < 0) tBuildStart = NowMs();
    };
    QObject::connect(&bl, &BL_IotManage::sig_CheckHide, &app, buildStarted);
    QObject::connect(&bl, &BL_IotManage::sig_getCloudStorageStatus, &app, buildStarted);
    QObject::connect(&bl, &BL_IotManage::sig_UpdateDeviceList, &app, [&] {
        tUpdate = NowMs();
        listSize = IotModel::instance().GetDeviceList().size();
        app.quit();
    });

    QTimer::singleShot(0, &app, [&] { login.slot_Login(86, "cn", "CN", kAccount, kPassword); });
    QTimer::singleShot(120000, &app, [&] { fail("no device list within 120 s"); });
    const double tStart = NowMs();
    app.exec();
    stopWatcher = true;
    if (watcher.joinable()) watcher.join();
    if (failed) return 1;

    // Lets the follow-up replies still under way land, until the log stops growing.
    int last = -1;
    QList<CloudSimRequest> secondLog;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        secondLog = sim.requests();
        if (secondLog.size() == last) break;
        last = secondLog.size();
    }

    // Ticks after the binding answer, up to the one that built the tree.
    int ticksAfterAnswer = 0;
    double buildTickAt = -1, buildTickEnd = -1;
    for (const TickCounter::Tick& t : ticks.ticks) {
        if (t.at < tAnswer.load()) continue;
        ++ticksAfterAnswer;
        if (t.at <= tBuildStart && tBuildStart <= t.end) {
            buildTickAt = t.at;
            buildTickEnd = t.end;
            break;
        }
    }

    QMap<qint64, CloudSimRequest> all;
    for (const CloudSimRequest& r : firstLog) all.insert(r.id, r);
    for (const CloudSimRequest& r : secondLog) all.insert(r.id, r);
    QMap<QString, int> perPath;
    for (const CloudSimRequest& r : all) ++perPath[r.method + " " + r.path];
    const bool logComplete = !all.isEmpty() && all.firstKey() == 1 && all.lastKey() == all.size();

    const double total = tUpdate - tAnswer.load();
    const double literal = total - BL_IotManage::kPollIntervalMs * ticksAfterAnswer - BL_IotManage::kFinishDelayMs;
    const double properties = tLastProperty.load() - tAnswer.load();
    const double pollWait = tBuildStart - tLastProperty.load();
    const double build = buildTickEnd - tBuildStart;
    const double finish = tUpdate - buildTickEnd;

    std::printf("devices in the world: %d, top-level records after the refresh: %d\n", deviceCount, listSize);
    std::printf("sign-in to list request: %.0f ms\n", tRequest - tStart);
    std::printf("list request to binding answer: %.1f ms\n", tAnswer.load() - tRequest);
    std::printf("binding answer to sig_UpdateDeviceList: %.1f ms\n", total);
    std::printf("  poll ticks after the answer (up to the building tick): %d\n", ticksAfterAnswer);
    std::printf("  minus %d ms x %d ticks and the %d ms single shot: %.1f ms\n", BL_IotManage::kPollIntervalMs,
                ticksAfterAnswer, BL_IotManage::kFinishDelayMs, literal);
    std::printf("  phases: properties and status of every device in %.1f ms; poll wait %.1f ms; build %.1f ms "
                "(tick at %.1f); build to signal %.1f ms\n",
                properties, pollWait, build, buildTickAt - tAnswer.load(), finish);
    std::printf("  work without the fixed waits (properties + build + finish beyond %d ms): %.1f ms\n",
                BL_IotManage::kFinishDelayMs, properties + build + (finish - BL_IotManage::kFinishDelayMs));
    std::printf("peak resident memory (VmHWM): %ld kB (resident before the sign-in %ld kB)\n", StatusKb("VmHWM"),
                rssBeforeKb);
    std::printf("requests the cloud received%s:\n", logComplete ? "" : " (log incomplete)");
    int sum = 0;
    for (auto it = perPath.constBegin(); it != perPath.constEnd(); ++it) {
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
        sum += it.value();
    }
    std::printf("  %6d  in all\n", sum);
    if (qEnvironmentVariableIsSet("BENCH_DEBUG")) {
        qint64 first = 0, lastT = 0; int n = 0;
        for (const CloudSimRequest& r : all) if (r.path.startsWith("/iot/api/thing")) { if (!first) first = r.timeMs; lastT = r.timeMs; ++n; }
        std::printf("debug: %d thing requests from %lld to %lld (%lld ms)\n", n, first, lastT, lastT - first);
        QThread::sleep(5);
        std::printf("debug: after 5 s more: %d requests\n", sim.requests().size());
    }
    return 0;
}
