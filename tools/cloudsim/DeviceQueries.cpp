/*
 * Answers three read-only questions about devices for a signed-in account: cloud storage, hidden
 * recorder channels and the rights on a shared device. Each handler checks its parameters first,
 * then looks up the device and whether the account may see it, and last builds the reply from the
 * world's data. addDeviceQueries ties the handlers to their paths.
 */
#include <QJsonArray>

#include "ApiPaths.h"
#include "CloudApi.h"
#include "Codes.h"
#include "Router.h"
#include "World.h"

namespace cloudsim {

namespace {

Reply paramError(const QString& what) { return envelope(codes::kParamError, "parameter error: " + what); }

// 13: cloud-storage status of a camera or a recorder channel.
Reply storageStatus(World& world, Call& c) {
    const QString iotId = c.query("iotid");
    if (iotId.isEmpty()) return paramError("\"iotid\"");
    const auto device = world.deviceByIotId(iotId);
    // An unknown device and one the account may not see get the same answer, so the reply does not
    // reveal that the device exists.
    if (!device || !world.visibleTo(*device, c.uid)) return envelope(codes::kNotFound, "device not found");
    const QJsonObject s = device->raw.value("storage").toObject();
    QJsonObject d;
    // Missing storage data still gives a success reply, with zeros and empty texts. can_get_free
    // has to be stored as text, as toString turns a number into an empty text.
    d.insert("service_status", s.value("service_status").toInt());
    d.insert("commodity_code", s.value("commodity_code").toString());
    d.insert("remain_time", s.value("remain_time").toDouble());
    d.insert("can_get_free", s.value("can_get_free").toString());
    return envelope(codes::kOk, "success", d);
}

// 14: hidden state of the asked channels of a recorder.
Reply hideChannel(World& world, Call& c) {
    if (!c.bodyIsObject || !c.body.value("sn").isString() || !c.body.value("channels").isArray())
        return paramError("\"sn\" text and \"channels\" array expected");
    const auto recorder = world.deviceByName(c.body.value("sn").toString());
    if (!recorder || !world.visibleTo(*recorder, c.uid))
        return envelope(codes::kNotFound, "device not found");
    const QList<Device> channels = world.channelsOf(recorder->iotId);
    QJsonArray answer;
    // The answer follows the order of the request. Numbers the recorder lacks are left out: with
    // channels 1 and 2, asking for 2 and 5 returns just 2. A number asked twice is answered twice.
    for (const QJsonValue& v : c.body.value("channels").toArray()) {
        const QJsonValue n = v.toObject().value("channel_number");
        // toInt gives 0 for a fraction such as 1.5, so that is refused too. One bad entry fails
        // the whole request, even after good ones.
        if (!n.isDouble() || n.toInt() <= 0) return paramError("\"channel_number\" must be a number above 0");
        for (const Device& ch : channels) {
            if (ch.channelNumber != n.toInt()) continue;
            QJsonObject o;
            o.insert("channel_number", ch.channelNumber);
            o.insert("hide", ch.raw.value("hide").toInt());
            answer.append(o);
        }
    }
    QJsonObject d;
    d.insert("channels", answer);
    return envelope(codes::kOk, "success", d);
}

// 15: what the owner of a shared device lets the signed-in user do.
Reply sharePermission(World& world, Call& c) {
    if (c.query("share_uuid") != c.uid) return paramError("\"share_uuid\" is not the signed-in user");
    const QString type = c.query("dev_type");
    // The type is checked for a known value but not compared with the device found.
    if (type != "nvr" && type != "mcs" && type != "ipc") return paramError("\"dev_type\"");
    const auto device = world.deviceByName(c.query("sn"));
    if (!device) return envelope(codes::kNotFound, "device not found");
    const auto grant = world.sharePermissions(*device, c.uid);
    if (!grant) return envelope(codes::kNotFound, "device not shared with this account");
    QJsonObject d;
    // The reply has these ten keys whatever the grant holds: a right it lacks is sent as 0, and
    // further entries in it are not passed on.
    for (const char* k : {"cloud_storage", "dev_manage", "light", "nightVision", "one_key_alarm", "osd",
                          "playback", "shelter", "video_control", "voice"})
        d.insert(k, grant->value(k).toInt());
    return envelope(codes::kOk, "success", d);
}

}  // namespace

void addDeviceQueries(Router& router) {
    // The handlers keep this reference after the function returns, so the world must outlive the
    // routes. The route lambda itself is used only during this call.
    World& w = router.world();
    auto route = [&](const char* method, const char* path, Handler h) {
        Route r;
        r.method = method;
        r.path = path;
        r.headers = HeaderSet::Query;
        r.auth = Auth::Token;
        r.handler = std::move(h);
        router.add(std::move(r));
    };
    route("GET", paths::kStorageStatus, [&w](Call& c) { return storageStatus(w, c); });
    route("POST", paths::kHideChannel, [&w](Call& c) { return hideChannel(w, c); });
    route("GET", paths::kSharePermission, [&w](Call& c) { return sharePermission(w, c); });
}

}  // namespace cloudsim
