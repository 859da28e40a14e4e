/*
 * Parses JSON payloads pushed by the device cloud and emits typed signals for the contents that
 * pass their checks. Register hands this object to the shared channel as both listeners, and the
 * destructor withdraws it. shouldHandle selects by topic, while onCommand branches on the method
 * name inside the payload. The last connection state is the only data kept between calls.
 */
#include "Common/IotConnectChannelMgr.h"

#include <QJsonObject>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ReplyReader.h"

namespace {

namespace RR = ReplyReader;

// A push's time: a whole non-negative number of milliseconds.
bool TimeOf(const QJsonObject& o, qlonglong* out) {
    qint64 time = 0;
    // The caller's value is written only after the check passes, so a missing or out-of-range time
    // leaves it untouched.
    if (!RR::Int64(o, "time", &time, 0, RR::kMaxExactInteger)) return false;
    *out = time;
    return true;
}

}  // namespace

IotConnectChannelMgr::IotConnectChannelMgr() : QObject(nullptr) {}

IotConnectChannelMgr::~IotConnectChannelMgr() {
    // The channel was given this pointer, so both registrations have to go before the object does.
    // The channel is looked up again here because no pointer to it is kept.
    if (IIotConnectChannel* channel = getSharedIotConnectChannel()) {
        channel->unregisterConnectListener(this);
        channel->unregisterDownstreamListener(this);
    }
}

void IotConnectChannelMgr::Register() {
    IIotConnectChannel* channel = getSharedIotConnectChannel();
    if (!channel) return;
    channel->registerConnectListener(this);
    channel->registerDownstreamListener(this);
}

void IotConnectChannelMgr::onConnectStateChange(int state) {
    m_connectState = state;
    LOG(INFO) << "IotConnectState Change: " << state;
}

bool IotConnectChannelMgr::shouldHandle(std::string topic) {
    // Both searches are needed: "/_thing/" does not contain "/thing/", as the underscore stands
    // between the slash and the name.
    return topic.find("/thing/") != std::string::npos || topic.find("/_thing/") != std::string::npos;
}

void IotConnectChannelMgr::onCommand(std::string topic, std::string payload) {
    Q_UNUSED(topic);
    QJsonObject root;
    if (!RR::ParseObject(payload, &root)) return;
    // toObject gives an empty object when "params" is missing or of another type, so the branches
    // below find no fields instead of failing.
    const QJsonObject params = root.value("params").toObject();
    const QString method = RR::TextOr(root, "method");

    if (method == "thing.events") {
        qlonglong time = 0;
        if (RR::TextOr(params, "type") == "alert" && TimeOf(params, &time)) {
            emit sig_AlertEvent(RR::TextOr(params, "iotId"), time, RR::TextOr(params, "name"));
        }
    } else if (method == "thing.status") {
        // A status is taken only with a known state and a time; anything else would set the device to a
        // state it did not report.
        QString iotId;
        QJsonObject status;
        int value = 0;
        qlonglong time = 0;
        // The order matters: each read fills what the next one uses, and IsStatus looks at value
        // only once Int has succeeded. A status of 3 passes, a status of 2 is dropped.
        if (!RR::NonEmptyText(params, "iotId", &iotId) || !RR::Object(params, "status", &status) ||
            !RR::Int(status, "value", &value) || !DeviceValues::IsStatus(value) || !TimeOf(status, &time)) {
            LOG(WARNING) << "Status push dropped: " << QString::fromStdString(payload).left(200);
            return;
        }
        emit sig_UpdateDeviceState(iotId, value, time);
    } else if (method == "_thing.event.notify") {
        if (RR::TextOr(params, "identifier") == "awss.BindNotify" && params.contains("value")) {
            const QJsonObject value = params.value("value").toObject();
            int owned = 0;
            // The result is not tested, so a notification without a readable "owned" is still
            // passed on.
            RR::Int(value, "owned", &owned);
            emit sig_BindNotify(RR::TextOr(value, "iotId"), owned, RR::TextOr(value, "operation"));
        }
    } else if (method == "thing.properties") {
        if (!params.contains("items")) return;
        const QString iotId = RR::TextOr(params, "iotId");
        const QJsonObject items = params.value("items").toObject();
        using Signal = void (IotConnectChannelMgr::*)(QString, int, qlonglong);
        // One row per property: its key, the signal to emit and the range accepted. The signals
        // share one signature, so another property of this shape needs only a row. A PtzSpeed of 3
        // lies above kMaxPtzSpeed and is dropped.
        static const struct {
            const char* key;
            Signal signal;
            int lowest;
            int highest;
        } kItems[] = {
            {"Get_PTZ_Status", &IotConnectChannelMgr::sig_PTZ_Status, 0, DeviceValues::kMaxPtzStatus},
            {"OneClickMasking", &IotConnectChannelMgr::sig_OneClickMasking, 0, 1},
            {"RemainConnNum", &IotConnectChannelMgr::sig_RemainConnNum, 0, DeviceValues::kMaxConnections},
            {"PtzSpeed", &IotConnectChannelMgr::sig_PtzSpeed, 0, DeviceValues::kMaxPtzSpeed},
        };
        for (const auto& item : kItems) {
            // One push may carry several properties. An absent one is skipped without a log, and a
            // bad one does not stop those after it.
            if (!items.contains(item.key)) continue;
            const QJsonObject entry = items.value(item.key).toObject();
            int value = 0;
            qlonglong time = 0;
            // A value outside the item's values is dropped.
            if (!RR::Int(entry, "value", &value, item.lowest, item.highest) || !TimeOf(entry, &time)) {
                LOG(WARNING) << "Property push " << item.key << " dropped, iotId:" << iotId;
                continue;
            }
            emit(this->*item.signal)(iotId, value, time);
        }
        // "StorageStatus" has the same shape and is not passed on.
    }
}
