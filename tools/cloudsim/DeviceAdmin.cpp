// Admin API of the device cloud: device state and pushes, bindings, alarms, media facts, commands.
#include <QDateTime>
#include <QJsonArray>

#include "CloudApi.h"
#include "DeviceCloud.h"
#include "Publisher.h"
#include "Router.h"
#include "World.h"

namespace cloudsim {

namespace {

// The flag is inserted last, so it wins over an "ok" already in the object. The admin replies are
// plain JSON and report faults through the HTTP status, not through the codes of the cloud
// envelopes.
Reply ok(const QJsonObject& o = QJsonObject()) {
    QJsonObject out = o;
    out.insert("ok", true);
    return jsonReply(200, out);
}

Reply fail(int status, const QString& error) {
    return jsonReply(status, QJsonObject{{"ok", false}, {"error", error}});
}

// The query wins over the body, which lets GET and POST handlers share this lookup. A query key
// that is present but empty still hides the body's value, and a body value that is no text reads
// as "".
QString arg(const Call& c, const char* key) {
    if (c.hasQuery(key)) return c.query(key);
    return c.body.value(QLatin1String(key)).toString();
}

QString baseUrlOf(const Call& c) {
    const QString host = c.header("Host");
    return "https://" + (host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
}

QJsonObject stateOf(DeviceCloud& cloud, const Device& d) {
    // Taken once, so that properties and media facts in one reply describe the same moment.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray shares;
    // Reduced to the uids; whatever else a share entry holds, such as its permissions, is not
    // shown.
    for (const QJsonValue& v : d.raw.value("shared_with").toArray()) shares.append(v.toObject().value("uid"));
    return QJsonObject{{"iotId", d.iotId},
                       {"deviceName", d.deviceName},
                       {"nickName", d.nickName},
                       {"category", d.category},
                       {"parentIotId", d.parentIotId},
                       {"owner", d.owner},
                       {"shared_with", shares},
                       {"status", d.status},
                       {"status_time_ms", static_cast<double>(d.statusTimeMs)},
                       {"properties", cloud.properties(d, now)},
                       {"media", cloud.mediaFacts(d, now)}};
}

}  // namespace

// Registers the admin handlers, which outlive this call. They therefore copy the local helpers
// withDevice and withAccount, and refer only to the World, the cloud and its publisher, which must
// outlive the router's use of them. Both helpers return nothing on success and the finished error
// reply otherwise, hence the "if (auto r = ...) return *r" at the top of the handlers. The Device
// they fill is a copy: changes go through World or DeviceCloud, and the device is looked up again
// for the reply.
void addDeviceAdmin(Router& router, DeviceCloud& cloud) {
    World& w = router.world();
    Publisher& pub = cloud.publisher();
    auto route = [&](const char* method, const char* path, Handler h) { router.addAdmin(method, path, std::move(h)); };
    // The "iotId" argument as a device, or the error reply.
    auto withDevice = [&w](const Call& c, Device* out) -> std::optional<Reply> {
        const QString iotId = arg(c, "iotId");
        if (iotId.isEmpty()) return fail(400, "\"iotId\" missing");
        const auto d = w.deviceByIotId(iotId);
        if (!d) return fail(404, "unknown device " + iotId);
        *out = *d;
        return std::nullopt;
    };
    auto withAccount = [&w](const Call& c, bool optional, QString* uid) -> std::optional<Reply> {
        const QString a = arg(c, "account");
        // A missing optional account leaves uid empty, and the callers take that as no
        // restriction. An account that is named but unknown is an error even when optional, so a
        // typing mistake does not silently widen the request.
        if (a.isEmpty())
            return optional ? std::nullopt : std::optional<Reply>(fail(400, "\"account\" missing"));
        const auto account = w.find(a);
        if (!account) return fail(404, "unknown account " + a);
        *uid = account->uid;
        return std::nullopt;
    };

    route("GET", "mqtt", [&pub, &w](Call&) {
        return ok(QJsonObject{{"configured", pub.configured()},
                              {"connected", pub.connected()},
                              {"published", static_cast<double>(pub.published())},
                              {"anchor_ms", static_cast<double>(w.anchorMs())}});
    });

    route("GET", "devices", [&w, &cloud, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, true, &uid)) return *r;
        QJsonArray list;
        // Without an account each device is listed; with one, just those World calls visible to
        // it.
        for (const Device& d : w.devices())
            if (uid.isEmpty() || w.visibleTo(d, uid)) list.append(stateOf(cloud, d));
        return ok(QJsonObject{{"devices", list}});
    });

    route("GET", "devices/state", [&cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        return ok(QJsonObject{{"device", stateOf(cloud, d)}});
    });

    route("POST", "devices/status", [&w, &cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        // 0 stands for "nothing usable given" and is refused below. "online" maps true to 1 and
        // false to 3, then a numeric "status" overrides it: {"online":false,"status":1} sets 1,
        // while {"status":2} is an error.
        int status = 0;
        if (c.body.value("online").isBool()) status = c.body.value("online").toBool() ? 1 : 3;
        if (c.body.value("status").isDouble()) status = c.body.value("status").toInt();
        if (status != 1 && status != 3)
            return fail(400, "\"status\" 1 or 3, or \"online\" true or false expected");
        cloud.setStatus(d.iotId, status);
        // Looked up again because d still holds the state from before the change.
        return ok(QJsonObject{{"device", stateOf(cloud, *w.deviceByIotId(d.iotId))}});
    });

    route("POST", "devices/properties", [&w, &cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        // toObject() gives an empty object for a missing or mistyped value, so the one test below
        // covers these cases too.
        const QJsonObject items = c.body.value("items").toObject();
        if (items.isEmpty()) return fail(400, "\"items\" must be a non-empty object");
        cloud.setProperties(d.iotId, items);
        return ok(QJsonObject{{"device", stateOf(cloud, *w.deviceByIotId(d.iotId))}});
    });

    route("POST", "devices/bind", [&w, &cloud, withDevice, withAccount](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        QString uid;
        if (auto r = withAccount(c, false, &uid)) return *r;
        // Owner is the default: a missing or non-numeric "owned" counts as 1. Any other number,
        // such as 0, makes the account a sharer, with the given permissions.
        const bool owned = c.body.value("owned").toInt(1) == 1;
        const auto lost = w.bindDevice(d.iotId, uid, owned, c.body.value("permissions").toObject());
        // The accounts that bindDevice reports as having lost the device are told first, each with
        // the owner flag 1, and then the new account gets its Bind notice.
        for (const QString& other : *lost) cloud.notifyBind(other, d.iotId, 1, "Unbind");
        cloud.notifyBind(uid, d.iotId, owned ? 1 : 0, "Bind");
        return ok(QJsonObject{{"device", stateOf(cloud, *w.deviceByIotId(d.iotId))}});
    });

    route("POST", "devices/unbind", [&w, &cloud, withDevice, withAccount](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        QString uid;
        if (auto r = withAccount(c, false, &uid)) return *r;
        // Read from the copy made before the unbinding, since the notice must say whether the
        // account was the owner until now.
        const int owned = d.owner == uid ? 1 : 0;
        if (!w.unbindDevice(d.iotId, uid)) return fail(400, "the account neither owns nor shares the device");
        cloud.notifyBind(uid, d.iotId, owned, "Unbind");
        return ok(QJsonObject{{"device", stateOf(cloud, *w.deviceByIotId(d.iotId))}});
    });

    route("POST", "devices/alarm", [&cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        // The whole request body describes the alarm. The same base address serves the event and
        // the picture link in the reply.
        const auto e = cloud.raiseAlarm(d.iotId, c.body, baseUrlOf(c));
        if (!e) return fail(404, "unknown device");
        return ok(QJsonObject{
            {"event", QJsonObject{{"eventId", e->eventId},
                                  {"time_ms", static_cast<double>(e->timeMs)},
                                  {"eventType", e->type},
                                  {"eventDesc", e->desc},
                                  {"name", e->name},
                                  {"eventPicUrl", DeviceCloud::pictureUrl(baseUrlOf(c), *e, false)}}}});
    });

    route("POST", "devices/media", [&w, &cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        if (!c.body.value("facts").isObject()) return fail(400, "\"facts\" must be an object");
        const QJsonObject facts = c.body.value("facts").toObject();
        const bool replace = c.body.value("replace").toBool();
        // Editing d would change only the local copy, so the merge is done inside updateDevice on
        // the stored device.
        w.updateDevice(d.iotId, [&](Device& dev) {
            // Keys are merged one level deep: stored {"a":1,"b":2} with facts {"b":3} becomes
            // {"a":1,"b":3}, or {"b":3} with "replace". A nested object is exchanged whole, not
            // merged.
            QJsonObject media = replace ? QJsonObject() : dev.raw.value("media").toObject();
            for (auto it = facts.begin(); it != facts.end(); ++it) media.insert(it.key(), it.value());
            dev.raw.insert("media", media);
        });
        // The reply shows the facts as DeviceCloud works them out for now, not the raw stored
        // object.
        return ok(QJsonObject{
            {"media", cloud.mediaFacts(*w.deviceByIotId(d.iotId), QDateTime::currentMSecsSinceEpoch())}});
    });

    // Any world key of a device, e.g. "events_never_end", "card_segments", "events".
    route("POST", "devices/set", [&w, &cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        const QString key = c.body.value("key").toString();
        // Ownership and shares are changed through bind and unbind, which also notify the
        // accounts; a direct write here would bypass that. The identifier and the channel keys are
        // closed to this route as well.
        static const QStringList fixed{"iotId", "owner", "shared_with", "channels", "channel_number"};
        // Presence is tested, not content, so that a JSON null can be set as a value.
        if (key.isEmpty() || fixed.contains(key) || !c.body.contains("value"))
            return fail(
                400,
                "\"key\" (not iotId, owner, shared_with, channels, channel_number) and \"value\" expected");
        const QJsonValue value = c.body.value("value");
        w.updateDevice(d.iotId, [&](Device& dev) { dev.raw.insert(key, value); });
        return ok(QJsonObject{{"device", stateOf(cloud, *w.deviceByIotId(d.iotId))}});
    });

    route("GET", "devices/ptz", [&cloud, withDevice](Call& c) {
        Device d;
        if (auto r = withDevice(c, &d)) return *r;
        return ok(QJsonObject{{"ptz", cloud.ptzState(d.iotId)}});
    });

    route("GET", "devices/commands", [&cloud](Call& c) {
        // The filters are passed on as they come, "" when absent. The id is not looked up first,
        // so an unknown device causes no 404 here.
        return ok(QJsonObject{{"commands", cloud.commands(arg(c, "iotId"), arg(c, "identifier"))}});
    });

    route("POST", "devices/commands/clear", [&cloud](Call&) {
        cloud.clearCommands();
        return ok();
    });

    route("GET", "pushes", [&pub](Call& c) {
        return ok(QJsonObject{{"pushes", pub.recent(arg(c, "topic"))}});
    });

    route("POST", "pushes/clear", [&pub](Call&) {
        pub.clearRecent();
        return ok();
    });

    route("GET", "iot/sessions", [&cloud, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, true, &uid)) return *r;
        // An empty uid, from a request without an account, is passed on as it is.
        return ok(QJsonObject{{"sessions", cloud.sessions(uid, c.now)}});
    });

    route("POST", "iot/sessions/expire", [&cloud, withAccount](Call& c) {
        int n = 0;
        // A token text takes precedence and ends that one session, even if an account is given
        // too. Otherwise the account decides, and without one expireSessions gets an empty uid.
        // The reply carries the count that the cloud returned.
        if (c.body.value("iot_token").isString()) {
            n = cloud.expireSession(c.body.value("iot_token").toString());
        } else {
            QString uid;
            if (auto r = withAccount(c, true, &uid)) return *r;
            n = cloud.expireSessions(uid);
        }
        return ok(QJsonObject{{"expired", n}});
    });
}

}  // namespace cloudsim
