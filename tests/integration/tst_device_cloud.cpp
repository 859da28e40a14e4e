// The device layer against the local cloud and its event broker, wired as the composition root wires
// it: sign-in through BL_Login, the device-cloud sign-in of IIotOaManage, the event channel into
// BL_IotManage, then the device-list road into IotModel, the pushes that change it, the token refresh of
// the follow-up queries, a reboot and a change of account.
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>
#include <atomic>
#include <memory>

#include "BL/BL_DeviceManage.h"
#include "BL/BL_IotManage.h"
#include "BL/BL_Login.h"
#include "CloudSim.h"
#include "DeviceCloudSignIn.h"
#include "MqttProbe.h"
#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
#include "Common/IIotOaManage.h"
#include "Common/IotConnectChannelMgr.h"
#include "Common/IotModel.h"
#include "Common/RequestManage.h"
#include "TestSupport.h"
#include "iotconnectchannel.h"

namespace {

// uid 10000001: owns CAM0001, CAM0003 and the recorder NVR0001; CAM0002 is shared with him.
const QString kLin = QStringLiteral("13800000001");
// uid 10000002: owns CAM0002; the recorder and its channels are shared with him.
const QString kAlex = QStringLiteral("demo@example.com");
const QString kPassword = QStringLiteral("Demo@1234");

const QString kCam1 = QStringLiteral("iot-cam-0001");
const QString kCam2 = QStringLiteral("iot-cam-0002");
const QString kCam3 = QStringLiteral("iot-cam-0003");
const QString kSpare = QStringLiteral("iot-cam-0004");
const QString kNvr = QStringLiteral("iot-nvr-0001");
QString channelId(int n) { return QStringLiteral("iot-nvr-0001-ch%1").arg(n); }

const QString kList = QStringLiteral("/iot/api/uc/listBindingByAccount");
const QString kProps = QStringLiteral("/iot/api/thing/properties/get");
const QString kStatus = QStringLiteral("/iot/api/thing/status/get");

// The short timings of these tests: the poll stays long enough for the devices' answers.
constexpr int kPollMs = 200;
constexpr int kFinishMs = 300;
constexpr int kWaitMs = 30000;

// Reports of the event channel: the broker has acknowledged the subscription once "connected" comes.
class ChannelStates : public IChannelConnectListener {
public:
    void onConnectStateChange(int state) override {
        if (state == IOT_CHANNEL_CONNECTED) ++connected;
    }
    std::atomic<int> connected{0};
};

QStringList idsOf(const QVector<Iot_DeviceInfo>& devices) {
    QStringList ids;
    for (const Iot_DeviceInfo& d : devices) ids << d.iotId;
    return ids;
}

QString queryValue(const CloudSimRequest& r, const QString& key) {
    return QUrlQuery(r.query).queryItemValue(key, QUrl::FullyDecoded);
}

// Status pushes received by BL_IotManage::sig_UpdateIotStatus for one device, in order.
QList<int> statusesOf(const QSignalSpy& spy, const QString& iotId) {
    QList<int> statuses;
    for (const QList<QVariant>& args : spy) {
        if (args.at(0).toString() == iotId) statuses << args.at(1).toInt();
    }
    return statuses;
}

}  // namespace

class TestDeviceCloud : public QObject {
    Q_OBJECT

    CloudSimProcess m_sim;
    std::unique_ptr<IIotOaManage> m_oa;
    std::unique_ptr<IotConnectChannelMgr> m_channel;
    std::unique_ptr<BL_IotManage> m_bl;
    BL_DeviceManage m_deviceManage;
    ChannelStates m_states;

    IotModel& model() { return IotModel::instance(); }

    // The sign-in as the composition root runs it: the cloud sign-in, the profile, the device-cloud
    // sign-in with the code, then the event channel (waiting until it is subscribed).
    void signIn(const QString& account, int phoneCode, const QString& region) {
        const int connectedBefore = m_states.connected;
        const QString failure = SignInToDeviceCloud(*m_oa, account, kPassword, kWaitMs, phoneCode, region);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_channel->Register();
        QTRY_VERIFY_WITH_TIMEOUT(m_states.connected > connectedBefore, kWaitMs);
    }
    void signInLin() { signIn(kLin, 86, "cn"); }

    // One refresh of the device list, up to sig_UpdateDeviceList.
    void refreshList() {
        QSignalSpy updated(m_bl.get(), &BL_IotManage::sig_UpdateDeviceList);
        m_bl->UpdateDeviceList();
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kWaitMs);
        QVERIFY(!m_bl->IsLoading());
    }

    // The follow-up queries (cloud storage, hidden channels, share permissions) of one refresh have all
    // been answered with success, as the cloud saw it; the client may still be storing the last answers.
    void waitForFollowUps(int queries) { QTRY_COMPARE_WITH_TIMEOUT(answeredFollowUps(0), queries, kWaitMs); }
    int answeredFollowUps(int code) {
        int n = 0;
        for (const QString& path : {API_STORAGE_STATUS, API_HIDE_CHANNEL, API_SHARE_PERMISSION}) {
            for (const CloudSimRequest& r : m_sim.requests(path)) n += r.answered && r.code == code ? 1 : 0;
        }
        return n;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY(m_sim.brokerConnected());
        // Reads the device-cloud and broker addresses of the installation settings.
        m_oa = std::make_unique<IIotOaManage>();
        getSharedIotConnectChannel()->registerConnectListener(&m_states);
        m_channel = std::make_unique<IotConnectChannelMgr>();
        m_bl = std::make_unique<BL_IotManage>();
        m_bl->SetTimings(kPollMs, kFinishMs);
        connect(m_channel.get(), &IotConnectChannelMgr::sig_UpdateDeviceState, m_bl.get(),
                &BL_IotManage::slot_UpdateDeviceState);
        connect(m_channel.get(), &IotConnectChannelMgr::sig_BindNotify, m_bl.get(),
                &BL_IotManage::slot_BindNotify);
    }
    void cleanupTestCase() {
        getSharedIotConnectChannel()->unregisterConnectListener(&m_states);
        m_channel.reset();
        m_bl.reset();
    }
    void init() {
        QVERIFY(m_sim.reset());
        m_bl->ResetSession();
        RequestManage::instance().Reset();
    }

    // After the sign-in, one refresh brings the world's devices with everything the screens read.
    void deviceListRoad() {
        signInLin();
        QVERIFY(m_sim.clearRequests());
        QSignalSpy permissions(m_bl.get(), &BL_IotManage::sig_IotPermissionChanged);
        refreshList();
        waitForFollowUps(9);

        // Grouping: the recorder's channels stand under it, in channel order; the unbound camera is absent.
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        QCOMPARE(idsOf(list), QStringList({kCam1, kCam2, kNvr, kCam3}));
        const Iot_DeviceInfo recorder = list.at(2);
        QCOMPARE(recorder.categoryKey, QString("NVR"));
        QCOMPARE(idsOf(recorder.children),
                 QStringList({channelId(1), channelId(2), channelId(3), channelId(4)}));
        for (int n = 1; n <= 4; ++n) {
            const Iot_DeviceInfo channel = recorder.children.at(n - 1);
            QCOMPARE(channel.channelNumber, n);
            QCOMPARE(channel.parentIotId, kNvr);
            QCOMPARE(channel.deviceName, QString("NVR0001IPC%1").arg(n));
            QCOMPARE(channel.owned, 1);
            QVERIFY(channel.sdPlaybackSupported);
            QCOMPARE(channel.modelName, QString("RN8P16"));
            // Channel 4 has no camera: it is not in the recorder's channel list.
            QCOMPARE(channel.channelListed, n != 4);
        }
        QCOMPARE(list.at(0).nickName, QString("Front door"));
        QCOMPARE(list.at(0).owned, 1);
        QCOMPARE(list.at(1).owned, 0);  // shared by Alex
        QCOMPARE(list.at(0).modelName, QString("RV5K31D"));
        QCOMPARE(list.at(0).deviceNameTail, QString("0001"));
        QVERIFY(list.at(0).sdPlaybackSupported);
        QVERIFY(!list.at(3).sdPlaybackSupported);  // sdPlayerV2 0
        for (const Iot_DeviceInfo& d : list) QVERIFY2(d.propertiesReceived, qPrintable(d.iotId));

        // Hidden channel: channel 3 is shown without permission, the others are not.
        // Hidden until the answer shows the others.
        for (int n : {1, 2, 4})
            QTRY_VERIFY_WITH_TIMEOUT(!model().GetDeviceInfo(channelId(n)).noPermission, kWaitMs);
        QVERIFY(model().GetDeviceInfo(channelId(3)).noPermission);

        // Status: the offline camera with the time of its last change, the others online.
        const Iot_DeviceInfo offline = model().GetDeviceInfo(kCam3);
        QCOMPARE(offline.status, 3);
        const qint64 offlineSince = qint64(m_sim.deviceState(kCam3).value("status_time_ms").toDouble());
        QVERIFY(offlineSince > 0);
        QCOMPARE(offline.statusTime, offlineSince);
        QVERIFY(offline.statusTime < QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
        for (const QString& id : {kCam1, kCam2, kNvr, channelId(1)})
            QCOMPARE(model().GetDeviceInfo(id).status, 1);

        // Abilities and device information.
        const Iot_Properties cam1 = model().GetIotProperties(kCam1);
        QCOMPARE(cam1.ptzSupported, 1);
        QCOMPARE(cam1.SupportTalkBack, 1);
        QCOMPARE(cam1.PtzSpeedEnable, 1);
        QCOMPARE(cam1.oneKeyAlarm, 1);
        QCOMPARE(cam1.reboot, 1);
        QCOMPARE(cam1.oneClickMaskingSupported, 1);
        QCOMPARE(cam1.StorageStatus, 1);
        QCOMPARE(cam1.device_uid, QString("SN-CAM0001"));
        QCOMPARE(cam1.mac_address, QString("02:11:22:33:44:01"));
        QCOMPARE(model().GetPtzSpeed(kCam1), 1);
        const Iot_Properties cam2 = model().GetIotProperties(kCam2);
        QCOMPARE(cam2.ptzSupported, 0);
        QCOMPARE(cam2.SupportTalkBack, 1);
        QCOMPARE(cam2.oneClickMaskingSupported, 0);
        const Iot_Properties cam3 = model().GetIotProperties(kCam3);
        QCOMPARE(cam3.ptzSupported, 0);
        QCOMPARE(cam3.SupportTalkBack, 0);
        QCOMPARE(cam3.reboot, 0);
        const Iot_Properties nvr = model().GetIotProperties(kNvr);
        QCOMPARE(nvr.MaxChannelNumber, 8);
        QCOMPARE(nvr.channels.size(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(nvr.channels.at(i).ChannelNumber, i + 1);
        QCOMPARE(nvr.DiskState, 0);
        QCOMPARE(model().GetIotProperties(channelId(1)).ptzSupported, 1);
        QCOMPARE(model().GetIotProperties(channelId(1)).SupportTalkBack, 1);
        QCOMPARE(model().GetIotProperties(channelId(2)).ptzSupported, 0);

        // Time zones and daylight-saving rules; the channels keep their recorder's zone.
        struct Zone {
            QString iotId;
            QString zone;
            int zoneId;
            int dst;
            QString begin;
            QString end;
            int offset;
            int utcSeconds;
        };
        const QList<Zone> zones{{kCam1, "+08:00", 86, 0, "0", "0", 0, 8 * 3600},
                                {kCam2, "+01:00", 33, 1, "M3.5.0/2", "M10.5.0/3", 60, 3600},
                                {kNvr, "-05:00", 12, 1, "M3.2.0/2", "M11.1.0/2", 60, -5 * 3600},
                                {kCam3, "+10:00", 73, 1, "M10.1.0/2", "M4.1.0/3", 60, 10 * 3600}};
        for (const Zone& z : zones) {
            const Iot_Properties p = model().GetIotProperties(z.iotId);
            QCOMPARE(p.TimeZone, z.zone);
            QCOMPARE(p.TimeZoneID, z.zoneId);
            QCOMPARE(p.DSTEnable, z.dst);
            QCOMPARE(p.DSTBeginTime, z.begin);
            QCOMPARE(p.DSTEndTime, z.end);
            QCOMPARE(p.DSTOffset, z.offset);
            QCOMPARE(model().GetDeviceTimeZone(z.iotId).offsetFromUtc(QDateTime::currentDateTimeUtc()),
                     z.utcSeconds);
        }
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(model().GetDeviceTimeZone(channelId(n)).offsetFromUtc(QDateTime::currentDateTimeUtc()),
                     -5 * 3600);
        }

        // Cloud storage of each camera and channel.
        const QList<QPair<QString, QPair<int, qint64>>> storage{
            {kCam1, {1, 2592000}},       {kCam2, {0, 0}},        {kCam3, {3, 0}},
            {channelId(1), {1, 604800}}, {channelId(2), {0, 0}}, {channelId(3), {0, 0}},
            {channelId(4), {2, 0}}};
        for (const auto& s : storage) {
            QTRY_COMPARE_WITH_TIMEOUT(model().GetIotProperties(s.first).cloudServiceStatus, s.second.first,
                                      kWaitMs);
            QCOMPARE(model().GetIotProperties(s.first).cloudRemainTime, s.second.second);
        }

        // The share permission of the shared camera, announced once; the own devices keep the default.
        QTRY_COMPARE_WITH_TIMEOUT(permissions.count(), 1, kWaitMs);
        QCOMPARE(permissions.first().at(0).toString(), kCam2);
        const SharePermission_t grant = model().GetSharePermission(kCam2);
        QCOMPARE(grant.video_control, 1);
        QCOMPARE(grant.cloud_storage, 0);
        QCOMPARE(grant.playback, 1);
        QCOMPARE(grant.voice, 0);
        QCOMPARE(grant.osd, 0);
        QCOMPARE(grant.shelter, 0);
        QCOMPARE(grant.dev_manage, 0);
        QCOMPARE(grant.nightVision, 1);
        QCOMPARE(grant.light, 0);
        QCOMPARE(model().GetSharePermission(kCam1).playback, 0);

        // What the cloud received: one list page, two queries per listed record, the follow-ups once each.
        const QList<CloudSimRequest> lists = m_sim.requests(kList);
        QCOMPARE(lists.size(), 1);
        const QJsonObject listParams = lists.first().jsonBody().value("params").toObject();
        QCOMPARE(listParams.value("pageNo").toInt(), 1);
        QCOMPARE(listParams.value("pageSize").toInt(), 200);
        const QStringList listed{kCam1,        kCam2,        kNvr,         channelId(1),
                                 channelId(2), channelId(3), channelId(4), kCam3};
        for (const QString& path : {kProps, kStatus}) {
            QStringList asked;
            for (const CloudSimRequest& r : m_sim.requests(path))
                asked << r.jsonBody().value("params").toObject().value("iotId").toString();
            asked.sort();
            QStringList expected = listed;
            expected.sort();
            QCOMPARE(asked, expected);
        }
        QStringList storageAsked;
        for (const CloudSimRequest& r : m_sim.requests(API_STORAGE_STATUS)) {
            storageAsked << queryValue(r, "iotid");
            QCOMPARE(r.code, 0);
        }
        storageAsked.sort();
        QStringList storageExpected = listed;
        storageExpected.removeOne(kNvr);
        storageExpected.sort();
        QCOMPARE(storageAsked, storageExpected);
        const QList<CloudSimRequest> shares = m_sim.requests(API_SHARE_PERMISSION);
        QCOMPARE(shares.size(), 1);
        QCOMPARE(queryValue(shares.first(), "share_uuid"), QString("10000001"));
        QCOMPARE(queryValue(shares.first(), "dev_type"), QString("ipc"));
        QCOMPARE(queryValue(shares.first(), "sn"), QString("CAM0002"));
        QCOMPARE(shares.first().code, 0);
        const QList<CloudSimRequest> hides = m_sim.requests(API_HIDE_CHANNEL);
        QCOMPARE(hides.size(), 1);
        const QJsonObject hideBody = hides.first().jsonBody();
        QCOMPARE(hideBody.value("sn").toString(), QString("NVR0001"));
        QJsonArray numbers;
        for (int n = 1; n <= 4; ++n) numbers.append(QJsonObject{{"channel_number", n}});
        QCOMPARE(hideBody.value("channels").toArray(), numbers);
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 0);
    }

    // Status pushes of the event channel reach the records, top-level and channel.
    void statusPushes() {
        signInLin();
        refreshList();
        QSignalSpy status(m_bl.get(), &BL_IotManage::sig_UpdateIotStatus);

        QVERIFY(m_sim.setDeviceOnline(kCam1, false));
        QTRY_COMPARE_WITH_TIMEOUT(model().GetDeviceInfo(kCam1).status, 3, kWaitMs);
        const qint64 since = qint64(m_sim.deviceState(kCam1).value("status_time_ms").toDouble());
        QCOMPARE(model().GetDeviceInfo(kCam1).statusTime, since);
        QCOMPARE(statusesOf(status, kCam1), QList<int>{3});
        QCOMPARE(status.last().at(2).toLongLong(), since);

        QVERIFY(m_sim.setDeviceOnline(kCam1, true));
        QTRY_COMPARE_WITH_TIMEOUT(model().GetDeviceInfo(kCam1).status, 1, kWaitMs);
        QCOMPARE(statusesOf(status, kCam1), QList<int>({3, 1}));

        QVERIFY(m_sim.setDeviceOnline(channelId(2), false));
        QTRY_COMPARE_WITH_TIMEOUT(model().GetDeviceInfo(channelId(2)).status, 3, kWaitMs);
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        QCOMPARE(list.at(2).children.at(1).status, 3);
        QCOMPARE(list.at(2).children.at(0).status, 1);
        QCOMPARE(list.at(2).status, 1);
        QCOMPARE(model().GetDeviceInfo(kCam3).status, 3);  // untouched
    }

    // Pushes that a client publishes, from another account's session or from one of the signed-in
    // account, never reach the records: only the local cloud publishes.
    void forgedPushesNeverArrive() {
        signInLin();
        refreshList();
        QCOMPARE(model().GetDeviceInfo(kCam1).status, 1);
        QSignalSpy status(m_bl.get(), &BL_IotManage::sig_UpdateIotStatus);
        const QByteArray forged =
            R"({"method":"thing.status","params":{"iotId":"iot-cam-0001","status":{"value":3,"time":1}}})";
        for (const QString& account : {kAlex, kLin}) {
            const CloudSimProcess::BrokerLogin who = m_sim.brokerLogin(account, kPassword);
            MqttProbe forger;
            QCOMPARE(forger.connect(m_sim.mqttPort(), {m_sim.caFile(), who.username, who.password}), 0);
            QVERIFY(forger.publish("kvs/10000001/thing/status", forged));
        }
        // A real push after the forged ones arrives, and it is the only one.
        QVERIFY(m_sim.setDeviceOnline(kCam3, true));
        QTRY_COMPARE_WITH_TIMEOUT(model().GetDeviceInfo(kCam3).status, 1, kWaitMs);
        QCOMPARE(model().GetDeviceInfo(kCam1).status, 1);
        QVERIFY(statusesOf(status, kCam1).isEmpty());
    }

    // A bind push starts a new refresh whose list holds the new device; an unbind push removes it again.
    void bindPushes() {
        signInLin();
        refreshList();
        QVERIFY(model().GetDeviceInfo(kSpare).iotId.isEmpty());
        QVERIFY(m_sim.clearRequests());
        QSignalSpy updated(m_bl.get(), &BL_IotManage::sig_UpdateDeviceList);

        QVERIFY(m_sim.bindDevice(kSpare, kLin));
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kWaitMs);
        QCOMPARE(idsOf(model().GetDeviceList()), QStringList({kCam1, kCam2, kNvr, kCam3, kSpare}));
        const Iot_DeviceInfo spare = model().GetDeviceInfo(kSpare);
        QCOMPARE(spare.nickName, QString("Spare camera"));
        QCOMPARE(spare.owned, 1);
        QVERIFY(spare.propertiesReceived);
        QCOMPARE(spare.modelName, QString("RV5K31D"));
        QCOMPARE(model().GetIotProperties(kSpare).ptzSupported, 1);
        QCOMPARE(m_sim.requests(kList).size(), 1);

        QVERIFY(m_sim.unbindDevice(kSpare, kLin));
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 2, kWaitMs);
        QCOMPARE(idsOf(model().GetDeviceList()), QStringList({kCam1, kCam2, kNvr, kCam3}));
        QVERIFY(model().GetDeviceInfo(kSpare).iotId.isEmpty());

        // Shared with a grant: listed as shared, with the grant stored and announced.
        QSignalSpy permissions(m_bl.get(), &BL_IotManage::sig_IotPermissionChanged);
        QVERIFY(m_sim.bindDevice(kSpare, kLin, false, QJsonObject{{"video_control", 0}, {"playback", 1}}));
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 3, kWaitMs);
        QCOMPARE(model().GetDeviceInfo(kSpare).owned, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QList<QVariant>& args : permissions)
                    if (args.at(0).toString() == kSpare) return true;
                return false;
            }(),
            kWaitMs);
        QCOMPARE(model().GetSharePermission(kSpare).video_control, 0);
        QCOMPARE(model().GetSharePermission(kSpare).playback, 1);
        QCOMPARE(m_sim.requests(kList).size(), 3);
    }

    // The follow-up queries meet an expired token: one refresh for all of them, then each succeeds
    // (those still waiting for their turn go out with the new token at once).
    void tokenRefreshInFollowUps() {
        signInLin();
        const QString before = RequestManage::instance().GetAccessToken();
        QVERIFY(m_sim.expireToken(kLin) > 0);
        QVERIFY(m_sim.clearRequests());
        QSignalSpy logout(m_bl.get(), &BL_IotManage::sig_TokenFailLogout);
        refreshList();
        waitForFollowUps(9);

        const QList<CloudSimRequest> refreshes = m_sim.requests(API_TOKEN_REFRESH);
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.first().code, 0);
        const QString after = RequestManage::instance().GetAccessToken();
        QVERIFY(!after.isEmpty());
        QVERIFY(after != before);

        // Each query was refused with the old token and repeated once with the new one, or went out with
        // the new one in the first place.
        QMap<QString, QList<int>> codes;
        for (const QString& path : {API_STORAGE_STATUS, API_SHARE_PERMISSION, API_HIDE_CHANNEL}) {
            for (const CloudSimRequest& r : m_sim.requests(path)) {
                const QString key = path + " " + queryValue(r, "iotid");
                codes[key] << r.code;
                QCOMPARE(r.header("Authorization"), "Bearer " + (r.code == 0 ? after : before));
            }
        }
        QCOMPARE(codes.size(), 7 + 1 + 1);
        int refused = 0;
        for (auto it = codes.constBegin(); it != codes.constEnd(); ++it) {
            QVERIFY2(it.value() == QList<int>({100410, 0}) || it.value() == QList<int>({0}),
                     qPrintable(it.key()));
            refused += it.value().size() - 1;
        }
        QVERIFY(refused >= 1);

        QTRY_COMPARE_WITH_TIMEOUT(model().GetIotProperties(kCam1).cloudServiceStatus, 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model().GetIotProperties(kCam3).cloudServiceStatus, 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model().GetSharePermission(kCam2).playback, 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model().GetDeviceInfo(channelId(1)).noPermission, kWaitMs);
        QVERIFY(model().GetDeviceInfo(channelId(3)).noPermission);
        QCOMPARE(logout.count(), 0);
    }

    // The device cloud no longer knows the session: the refresh ends without a new list, the old one
    // stays, and a later refresh may start at once.
    void expiredDeviceCloudSession() {
        signInLin();
        refreshList();
        QVERIFY(m_sim.expireIotSessions(kLin) > 0);
        QVERIFY(m_sim.clearRequests());
        QSignalSpy updated(m_bl.get(), &BL_IotManage::sig_UpdateDeviceList);
        m_bl->UpdateDeviceList();
        QVERIFY(m_bl->IsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!m_bl->IsLoading(), kWaitMs);
        const QList<CloudSimRequest> lists = m_sim.requests(kList);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().code, 401);
        QCOMPARE(m_sim.requests(kProps).size(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(idsOf(model().GetDeviceList()), QStringList({kCam1, kCam2, kNvr, kCam3}));
        QVERIFY(model().GetDeviceInfo(kCam1).propertiesReceived);

        // Signed in again, the next refresh goes through.
        signInLin();
        refreshList();
        QCOMPARE(updated.count(), 1);
    }

    // A refused refresh signs the user out and stores nothing; the refresh is asked for once.
    void refusedRefreshSignsOut() {
        signInLin();
        QVERIFY(m_sim.expireToken(kLin) > 0);
        QVERIFY(m_sim.scriptReply(API_TOKEN_REFRESH, 100411, 0, 0, QString(), 0));
        QVERIFY(m_sim.clearRequests());
        QSignalSpy logout(m_bl.get(), &BL_IotManage::sig_TokenFailLogout);
        QSignalSpy permissions(m_bl.get(), &BL_IotManage::sig_IotPermissionChanged);
        refreshList();
        // Every query is refused once and not repeated.
        QTRY_COMPARE_WITH_TIMEOUT(answeredFollowUps(100410), 9, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(logout.count() >= 1, kWaitMs);
        QCOMPARE(m_sim.requests(API_TOKEN_REFRESH).size(), 1);
        QCOMPARE(answeredFollowUps(0), 0);
        QCOMPARE(model().GetIotProperties(kCam1).cloudServiceStatus, 0);
        QCOMPARE(permissions.count(), 0);
        // Without a hidden-channel answer no channel is shown.
        for (int n : {1, 2, 3, 4}) QVERIFY(model().GetDeviceInfo(channelId(n)).noPermission);
        // The device list itself came from the device cloud all the same.
        QCOMPARE(idsOf(model().GetDeviceList()), QStringList({kCam1, kCam2, kNvr, kCam3}));
    }

    // A reboot reaches the device cloud once; the device goes offline and comes back (pushes), and a
    // fresh property query shows it running again from the start.
    void reboot_data() {
        QTest::addColumn<QString>("iotId");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("followers");  // records that go offline with it
        QTest::newRow("camera") << kCam1 << true << QStringList();
        QTest::newRow("recorder") << kNvr << true
                                  << QStringList({channelId(1), channelId(2), channelId(3), channelId(4)});
        QTest::newRow("shared without device management") << kCam2 << false << QStringList();
    }
    void reboot() {
        QFETCH(QString, iotId);
        QFETCH(bool, accepted);
        QFETCH(QStringList, followers);
        signInLin();
        refreshList();
        const qint64 runTime = model().GetIotProperties(iotId).RunTime;
        QVERIFY(runTime > 3600);
        QVERIFY(m_sim.clearDeviceCommands());
        QSignalSpy status(m_bl.get(), &BL_IotManage::sig_UpdateIotStatus);
        QSignalSpy result(&m_deviceManage, &BL_DeviceManage::sig_RebootResult);

        m_deviceManage.slot_RebootDevice(iotId);
        QTRY_COMPARE_WITH_TIMEOUT(result.count(), 1, kWaitMs);
        QCOMPARE(result.first().at(0).toString(), iotId);
        QCOMPARE(result.first().at(1).toBool(), accepted);
        const QJsonArray commands = m_sim.deviceCommands(iotId, "Reboot");
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().toObject().value("path").toString(), QString("/thing/service/invoke"));
        QCOMPARE(commands.first().toObject().value("code").toInt(), accepted ? 200 : 403);
        if (!accepted) {
            QCOMPARE(model().GetDeviceInfo(iotId).status, 1);
            QCOMPARE(status.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(statusesOf(status, iotId), QList<int>({3, 1}), kWaitMs);
        for (const QString& follower : followers) {
            QTRY_COMPARE_WITH_TIMEOUT(statusesOf(status, follower), QList<int>({3, 1}), kWaitMs);
            QCOMPARE(model().GetDeviceInfo(follower).status, 1);
        }
        QCOMPARE(model().GetDeviceInfo(iotId).status, 1);

        // The device-management page asks for the properties again while it waits.
        m_bl->slot_ReqIotPro(iotId);
        QTRY_VERIFY_WITH_TIMEOUT(model().GetIotProperties(iotId).RunTime < runTime, kWaitMs);
        QCOMPARE(model().GetIotProperties(iotId).RebootStatus, 1);
    }

    // Sign-out and sign-in as the other account: nothing of the first account is left or arrives.
    void otherAccountAfterSignOut() {
        signInLin();
        refreshList();
        waitForFollowUps(9);
        QTRY_COMPARE_WITH_TIMEOUT(model().GetSharePermission(kCam2).playback, 1, kWaitMs);

        QCOMPARE(RequestManage::instance().Logout(), 0);
        m_bl->ResetSession();
        QVERIFY(model().GetDeviceList().isEmpty());

        QVERIFY(m_sim.clearRequests());
        signIn(kAlex, 44, "eu");
        refreshList();
        waitForFollowUps(1 + 1 + 4 +
                         4);  // own camera; the recorder's hidden channels, channel storage, shares
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        QCOMPARE(idsOf(list), QStringList({kCam2, kNvr}));
        QCOMPARE(list.at(0).owned, 1);
        QCOMPARE(list.at(1).owned, 0);
        QCOMPARE(idsOf(list.at(1).children),
                 QStringList({channelId(1), channelId(2), channelId(3), channelId(4)}));
        for (const QString& gone : {kCam1, kCam3}) {
            QVERIFY(model().GetDeviceInfo(gone).iotId.isEmpty());
            QVERIFY(model().GetIotProperties(gone).device_uid.isEmpty());
            QCOMPARE(model().GetIotProperties(gone).cloudServiceStatus, 0);
        }
        // Alex owns the camera Lin had as shared: the grant Lin got for it is gone.
        const SharePermission_t own = model().GetSharePermission(kCam2);
        QCOMPARE(own.video_control, 1);
        QCOMPARE(own.playback, 0);
        QCOMPARE(own.nightVision, 0);
        // The recorder's channels are shared with Alex: each has the grant of the recorder's share.
        for (int n = 1; n <= 4; ++n) {
            QTRY_COMPARE_WITH_TIMEOUT(model().GetSharePermission(channelId(n)).cloud_storage, 1, kWaitMs);
            QCOMPARE(model().GetSharePermission(channelId(n)).voice, 1);
            QCOMPARE(model().GetSharePermission(channelId(n)).shelter, 0);
        }
        for (const CloudSimRequest& r : m_sim.requests(API_SHARE_PERMISSION)) {
            QCOMPARE(queryValue(r, "share_uuid"), QString("10000002"));
            QCOMPARE(queryValue(r, "dev_type"), QString("nvr"));
        }
        QCOMPARE(m_sim.requests(API_SHARE_PERMISSION).size(), 4);

        // Pushes for Lin's own camera no longer arrive; Alex's do.
        QSignalSpy status(m_bl.get(), &BL_IotManage::sig_UpdateIotStatus);
        QVERIFY(m_sim.setDeviceOnline(kCam1, false));
        QVERIFY(m_sim.setDeviceOnline(kCam2, false));
        QTRY_COMPARE_WITH_TIMEOUT(model().GetDeviceInfo(kCam2).status, 3, kWaitMs);
        QCOMPARE(statusesOf(status, kCam1), QList<int>());
        QVERIFY(model().GetDeviceInfo(kCam1).iotId.isEmpty());
    }
};

KVS_TEST_MAIN(TestDeviceCloud)
#include "tst_device_cloud.moc"
