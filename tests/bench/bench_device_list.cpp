// The device-list road of a large account against the local cloud: a generated world of N devices (every
// fifth a recorder with four channels), the sign-in through BL_Login and the device cloud, then one
// refresh of BL_IotManage with its real timings. Prints the time from the binding answer to
// sig_UpdateDeviceList without the fixed waits (the 200 ms poll ticks used after the answer and the
// 2000 ms single shot), its phases, the peak resident memory and the requests the cloud received per path.
//
//   tests/bench/bench_device_list [devices [reply delay ms]]
//
// devices: 1000 by default. reply delay: the local cloud holds each follow-up answer that long, as a
// distant cloud would (0 by default).
#include <pthread.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "BL/BL_IotManage.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "ProcStatus.h"
#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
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

// CPU time of the GUI thread, readable from any thread.
clockid_t g_guiClock;
double GuiCpuMs() {
    timespec ts{};
    clock_gettime(g_guiClock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Counts the ticks of the refresh's poll timer: the only repeating timer of that interval. The tick
// times and the end of the poll slot that ran in each tick are kept.
class TickCounter : public QObject {
public:
    explicit TickCounter(int intervalMs) : m_interval(intervalMs) {}

    struct Tick {
        double at = 0;
        double end = 0;
        double cpuAt = 0;
        double cpuEnd = 0;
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
                if (ticks.isEmpty()) return;
                ticks.last().end = NowMs();
                ticks.last().cpuEnd = GuiCpuMs();
            });
        }
        ticks.append(Tick{NowMs(), 0, GuiCpuMs(), 0});
        return false;
    }

private:
    int m_interval;
    QSet<QTimer*> m_seen;
};

// A time or CPU reading in ms, written on one thread and read on others.
class Stamp {
public:
    explicit Stamp(double v) : m_us(qint64(v * 1000)) {}
    Stamp& operator=(double v) {
        m_us.store(qint64(v * 1000));
        return *this;
    }
    double load() const { return m_us.load() / 1000.0; }

private:
    std::atomic<qint64> m_us;
};

}  // namespace

int main(int argc, char** argv) {
    TestSupport::isolateEnvironment();
    httpsGlobalInit();
    FLAGS_minloglevel = 2;
    QCoreApplication app(argc, argv);
    pthread_getcpuclockid(pthread_self(), &g_guiClock);
    const int deviceCount = argc > 1 ? QString(argv[1]).toInt() : 1000;
    // A reply delay of the follow-up queries, as a distant cloud has (0: the local cloud as it is).
    const int followUpDelayMs = argc > 2 ? QString(argv[2]).toInt() : 0;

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
    if (followUpDelayMs > 0) {
        for (const QString& path : {API_STORAGE_STATUS, API_HIDE_CHANNEL, API_SHARE_PERMISSION})
            sim.scriptReply(path, CloudSimProcess::kNoCode, followUpDelayMs, 0, QString(), 0);
    }
    const long rssBeforeKb = ProcStatus::Kb("VmRSS");

    IIotOaManage oa;
    IotConnectChannelMgr channel;
    BL_IotManage bl;
    BL_Login login;
    QObject::connect(&channel, &IotConnectChannelMgr::sig_UpdateDeviceState, &bl,
                     &BL_IotManage::slot_UpdateDeviceState);
    QObject::connect(&channel, &IotConnectChannelMgr::sig_BindNotify, &bl, &BL_IotManage::slot_BindNotify);

    TickCounter ticks(BL_IotManage::kPollIntervalMs);
    app.installEventFilter(&ticks);

    Stamp tAnswer{-1};
    Stamp cpuAnswer{-1};
    double cpuUpdate = -1;
    int receivedAtBuild = -1;
    Stamp tLastProperty{-1};
    double tRequest = -1, tUpdate = -1;
    Stamp tBuildStart{-1};
    int listSize = 0;
    int listedRecords = 0;  // top-level records and channels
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

    // The cloud keeps the last 5000 requests; read often enough, their union is the whole road.
    std::mutex tallyMutex;
    QMap<qint64, CloudSimRequest> tally;
    auto readLog = [&] {
        const QList<CloudSimRequest> now = sim.requests();
        std::lock_guard<std::mutex> lock(tallyMutex);
        for (const CloudSimRequest& r : now) tally.insert(r.id, r);
    };
    std::thread watcher;
    std::atomic<bool> stopWatcher{false};
    QObject::connect(&oa, &IIotOaManage::sig_LoginCB, &app, [&](bool ok) {
        if (!ok) return fail("the device cloud refused the sign-in");
        channel.Register();
        // Notes when every top-level device has its properties, and reads the request log once a second.
        watcher = std::thread([&] {
            auto lastRead = Clock::now();
            while (!stopWatcher) {
                if (tAnswer.load() >= 0 && tBuildStart.load() < 0 && tLastProperty.load() < 0) {
                    const QVector<Iot_DeviceInfo> devices = IotModel::instance().GetDeviceList();
                    int received = 0;
                    for (const Iot_DeviceInfo& d : devices) received += d.propertiesReceived ? 1 : 0;
                    if (!devices.isEmpty() && received == devices.size()) tLastProperty = NowMs();
                }
                if (Clock::now() - lastRead > std::chrono::seconds(1)) {
                    readLog();
                    lastRead = Clock::now();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        tRequest = NowMs();
        bl.UpdateDeviceList();
    });
    QObject::connect(
        &bl, &BL_IotManage::sig_SearchOver, &bl,
        [&] {
            cpuAnswer = GuiCpuMs();
            tAnswer = NowMs();
        },
        Qt::DirectConnection);
    auto buildStarted = [&] {
        if (tBuildStart.load() >= 0) return;
        tBuildStart = NowMs();
        receivedAtBuild = 0;
        for (const Iot_DeviceInfo& d : IotModel::instance().GetDeviceList())
            receivedAtBuild += d.propertiesReceived ? 1 : 0;
    };
    QObject::connect(&bl, &BL_IotManage::sig_CheckHide, &app, buildStarted);
    QObject::connect(&bl, &BL_IotManage::sig_getCloudStorageStatus, &app, buildStarted);
    QObject::connect(&bl, &BL_IotManage::sig_UpdateDeviceList, &app, [&] {
        tUpdate = NowMs();
        cpuUpdate = GuiCpuMs();
        const QVector<Iot_DeviceInfo> list = IotModel::instance().GetDeviceList();
        listSize = list.size();
        for (const Iot_DeviceInfo& d : list) listedRecords += 1 + d.children.size();
        app.quit();
    });

    QTimer::singleShot(0, &app, [&] { login.slot_Login(86, "cn", "CN", kAccount, kPassword); });
    QTimer::singleShot(120000, &app, [&] { fail("no device list within 120 s"); });
    const double tStart = NowMs();
    app.exec();
    stopWatcher = true;
    if (watcher.joinable()) watcher.join();
    if (failed) return 1;

    // Lets the follow-up replies still under way land, until no further one is answered.
    const QSet<QString> followUps{API_STORAGE_STATUS, API_HIDE_CHANNEL, API_SHARE_PERMISSION};
    auto answeredFollowUps = [&] {
        std::lock_guard<std::mutex> lock(tallyMutex);
        int n = 0;
        for (const CloudSimRequest& r : qAsConst(tally))
            n += followUps.contains(r.path) && r.answered ? 1 : 0;
        return n;
    };
    for (int last = -1, i = 0; i < 200; ++i) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        readLog();
        const int answered = answeredFollowUps();
        if (answered == last) break;
        last = answered;
    }

    // Ticks after the binding answer, up to the one that built the tree.
    int ticksAfterAnswer = 0;
    double buildTickAt = -1, buildTickEnd = -1, buildCpuAt = -1, buildCpuEnd = -1;
    for (const TickCounter::Tick& t : ticks.ticks) {
        if (t.at < tAnswer.load()) continue;
        ++ticksAfterAnswer;
        if (t.at <= tBuildStart.load() && tBuildStart.load() <= t.end) {
            buildTickAt = t.at;
            buildTickEnd = t.end;
            buildCpuAt = t.cpuAt;
            buildCpuEnd = t.cpuEnd;
            break;
        }
    }

    const QMap<qint64, CloudSimRequest> all = tally;
    QMap<QString, int> perPath;
    for (const CloudSimRequest& r : all) ++perPath[r.method + " " + r.path];
    const bool logComplete = !all.isEmpty() && all.firstKey() == 1 && all.lastKey() == all.size();

    const double answer = tAnswer.load();
    const double total = tUpdate - answer;
    const double nominal =
        total - BL_IotManage::kPollIntervalMs * ticksAfterAnswer - BL_IotManage::kFinishDelayMs;
    // What the timers really waited: from the answer to the building tick, and from the end of the build
    // to the signal (coarse timers may fire up to 5 % early or late).
    const double pollWaited = buildTickAt - answer;
    const double shotWaited = tUpdate - buildTickEnd;
    const double build = buildTickEnd - buildTickAt;

    std::printf("devices in the world: %d; top-level records announced: %d\n", deviceCount, listSize);
    std::printf("sign-in to list request: %.0f ms; list request to binding answer (all pages): %.1f ms\n",
                tRequest - tStart, answer - tRequest);
    std::printf("binding answer to sig_UpdateDeviceList: %.1f ms\n", total);
    std::printf("  poll ticks used after the answer: %d (the build ran in tick %d)\n", ticksAfterAnswer,
                ticksAfterAnswer);
    std::printf("  minus %d ms x %d ticks and the %d ms single shot: %.1f ms\n",
                BL_IotManage::kPollIntervalMs, ticksAfterAnswer, BL_IotManage::kFinishDelayMs, nominal);
    std::printf(
        "  minus the waits as measured (poll %.1f ms, single shot %.1f ms): %.1f ms (the build tick)\n",
        pollWaited, shotWaited, total - pollWaited - shotWaited);
    std::printf(
        "  GUI-thread CPU in that time (grouping, polls, build, follow-up requests and replies): %.1f ms\n",
        cpuUpdate - cpuAnswer.load());
    if (tLastProperty.load() >= 0) {
        std::printf("  every top-level device had its properties %.1f ms after the answer\n",
                    tLastProperty.load() - answer);
    } else {
        std::printf("  the poll gave up: %d of %d top-level devices had their properties at the build\n",
                    receivedAtBuild, listSize);
    }
    std::printf("  build tick: %.1f ms (GUI CPU %.1f ms); GUI CPU before it %.1f ms, after it %.1f ms\n",
                build, buildCpuEnd - buildCpuAt, buildCpuAt - cpuAnswer.load(), cpuUpdate - buildCpuEnd);
    std::printf("peak resident memory (VmHWM): %ld kB (resident before the sign-in: %ld kB)\n",
                ProcStatus::Kb("VmHWM"), rssBeforeKb);
    std::printf("requests the cloud received until the follow-ups settled%s:\n",
                logComplete ? "" : " (request log incomplete)");
    int sum = 0;
    for (auto it = perPath.constBegin(); it != perPath.constEnd(); ++it) {
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
        sum += it.value();
    }
    std::printf("  %6d  in all\n", sum);
    const int iotAsked =
        perPath.value("POST /iot/api/thing/properties/get") + perPath.value("POST /iot/api/thing/status/get");
    int storageStored = 0, hideStored = 0;
    for (const Iot_DeviceInfo& d : IotModel::instance().GetDeviceList()) {
        for (const Iot_DeviceInfo& c : d.children) {
            storageStored += IotModel::instance().GetIotProperties(c.iotId).cloudServiceStatus != 0 ? 1 : 0;
            hideStored += c.noPermission ? 1 : 0;
        }
        if (d.children.isEmpty())
            storageStored += IotModel::instance().GetIotProperties(d.iotId).cloudServiceStatus != 0 ? 1 : 0;
    }
    std::printf("follow-up answers stored: %d cloud-storage states other than 0, %d hidden channels\n",
                storageStored, hideStored);
    std::printf("device-cloud queries (two per listed record, %d records) not yet received then: %d\n",
                listedRecords, 2 * listedRecords - iotAsked);
    return 0;
}
