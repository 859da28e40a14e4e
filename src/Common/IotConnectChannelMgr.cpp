#include "Common/IotConnectChannelMgr.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

#include "Common/Log.h"

namespace {

// A whole JSON number as int; anything else is 0.
int ToInt(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d)) return 0;
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max())) return 0;
    return int(d);
}

// A JSON number truncated toward zero; anything else is 0.
qlonglong ToTime(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return 0;
    return qlonglong(d);
}

}  // namespace

IotConnectChannelMgr::IotConnectChannelMgr() : QObject(nullptr) {}

IotConnectChannelMgr::~IotConnectChannelMgr() {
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
    return topic.find("/thing/") != std::string::npos || topic.find("/_thing/") != std::string::npos;
}

void IotConnectChannelMgr::onCommand(std::string topic, std::string payload) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(payload));
    if (!doc.isObject()) return;
    const QJsonObject root = doc.object();
    const QJsonObject params = root.value("params").toObject();
    const QString method = root.value("method").toString();

    if (method == "thing.events") {
        if (params.value("type").toString() == "alert") {
            emit sig_AlertEvent(params.value("iotId").toString(), ToTime(params.value("time")),
                                params.value("name").toString());
        }
    } else if (method == "thing.status") {
        const QJsonObject status = params.value("status").toObject();
        emit sig_UpdateDeviceState(params.value("iotId").toString(), ToInt(status.value("value")),
                                   ToTime(status.value("time")));
    } else if (method == "_thing.event.notify") {
        if (params.value("identifier").toString() == "awss.BindNotify" && params.contains("value")) {
            const QJsonObject value = params.value("value").toObject();
            emit sig_BindNotify(value.value("iotId").toString(), ToInt(value.value("owned")),
                                value.value("operation").toString());
        }
    } else if (method == "thing.properties") {
        if (!params.contains("items")) return;
        const QString iotId = params.value("iotId").toString();
        const QJsonObject items = params.value("items").toObject();
        using Signal = void (IotConnectChannelMgr::*)(QString, int, qlonglong);
        static const struct {
            const char* key;
            Signal signal;
        } kItems[] = {
            {"Get_PTZ_Status", &IotConnectChannelMgr::sig_PTZ_Status},
            {"OneClickMasking", &IotConnectChannelMgr::sig_OneClickMasking},
            {"RemainConnNum", &IotConnectChannelMgr::sig_RemainConnNum},
            {"PtzSpeed", &IotConnectChannelMgr::sig_PtzSpeed},
        };
        for (const auto& item : kItems) {
            if (!items.contains(item.key)) continue;
            const QJsonObject entry = items.value(item.key).toObject();
            emit(this->*item.signal)(iotId, ToInt(entry.value("value")), ToTime(entry.value("time")));
        }
        // "StorageStatus" has the same shape and is not passed on.
    }
}
