// The device cloud behind the IoT layer: open-account login and the API under "/iot/api".
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <memory>

#include "ApiPaths.h"
#include "BrokerAccess.h"
#include "CloudApi.h"
#include "Codes.h"
#include "DeviceCloud.h"
#include "Router.h"
#include "World.h"

namespace cloudsim {

namespace {

using namespace codes;

// One API call after add() has checked the session, the version and the params. It refers to the
// HTTP call and so must not outlive the handler; nowMs is read once, so that all lookups of one
// call see the same moment.
struct IotCall {
    Call& http;
    QString uid;
    QJsonObject params;
    int64_t nowMs = 0;
    QString baseUrl;  // this server as the client reached it
};

Reply success(const QJsonValue& data = QJsonObject()) { return iotEnvelope(kIotOk, "success", data); }
Reply failure(int code, const QString& message) { return iotEnvelope(code, message); }
Reply paramError(const QString& what) { return failure(kIotBadRequest, "parameter error: " + what); }

// True for a JSON number without a fraction: 2 and 2.0 pass, 2.5 fails, and a text "2" or a
// missing key fails because neither is a double. The methods run this test before they use
// whole().
bool isWhole(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == static_cast<double>(static_cast<int64_t>(v.toDouble()));
}
int64_t whole(const QJsonValue& v) { return static_cast<int64_t>(v.toDouble()); }

// A page number or size kept small enough that their product cannot overflow.
int64_t pageValue(const QJsonValue& v) { return std::min<int64_t>(whole(v), 1000000); }

// The Host header is taken as sent, so a port in it ends up in the picture links that eventQuery()
// builds; the loopback address serves requests without that header.
QString baseUrlOf(const Call& c) {
    const QString host = c.header("Host");
    return "https://" + (host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
}

// A text under "categoryKey" wins whatever it holds, even an empty one; the device kind decides
// only when the key is missing or not a text.
QString categoryKeyOf(const Device& d) {
    if (d.raw.value("categoryKey").isString()) return d.raw.value("categoryKey").toString();
    return d.isRecorder() ? QStringLiteral("NVR") : QStringLiteral("Camera");
}

// The grant key of a shared device; the owner may do everything.
bool granted(World& world, const Device& d, const QString& uid, const char* key) {
    if (d.owner == uid) return true;
    // Without a grant the answer is no. With one the value must be exactly 1, so a key that the
    // grant lacks refuses as well.
    const auto grant = world.sharePermissions(d, uid);
    return grant && grant->value(key).toInt() == 1;
}

// Answers the POST routes of the API. install() registers a handler per route; those made by add()
// check the envelope, build an IotCall and run a member method. A method that concerns one device
// resolves it through device() first, then looks at its parameters, the grant and the device's
// state as far as it needs them. The first check that fails decides the code that the client gets,
// so the order of the checks is part of the behaviour.
class IotApi {
public:
    // Only references are kept: the router, the cloud and the router's world must outlive the
    // object, which itself lives as long as the route handlers.
    IotApi(Router& router, DeviceCloud& cloud) : m_router(router), m_cloud(cloud), m_world(router.world()) {}

    // The routes keep the object alive.
    static void install(const std::shared_ptr<IotApi>& self) {
        // The login route is built by hand because add() demands a session, and this call is the
        // one that opens it. openAccount() therefore checks the body itself.
        Route login;
        login.method = "POST";
        login.path = paths::kIotLogin;
        login.iotEnvelope = true;
        login.handler = [self](Call& c) { return self->openAccount(c); };
        self->m_router.add(std::move(login));

        // The version is compared as text with the request's "apiVersion", so "1.0.8" here accepts
        // neither "1.0.9" nor "1.0".
        add(self, paths::kListBindings, "1.0.8", &IotApi::listBindings);
        add(self, paths::kPropertiesGet, "1.0.2", &IotApi::propertiesGet);
        add(self, paths::kStatusGet, "1.0.4", &IotApi::statusGet);
        add(self, paths::kServiceInvoke, "1.0.5", &IotApi::serviceInvoke);
        add(self, paths::kPropertiesSet, "1.0.5", &IotApi::propertiesSet);
        add(self, paths::kEventQuery, "2.1.5", &IotApi::eventQuery);
        add(self, paths::kMonthRecordQuery, "2.0.1", &IotApi::monthRecordQuery);
        add(self, paths::kRecordQuery, "2.1.3", &IotApi::recordQuery);
        add(self, paths::kMediaFacts, "1.0", &IotApi::mediaFacts);
    }

private:
    using Method = Reply (IotApi::*)(IotCall&);

    // Body {"apiVersion","params","clientValue"}: the session is checked first, then the version.
    static void add(const std::shared_ptr<IotApi>& self, const char* path, const char* version,
                    Method method) {
        Route r;
        r.method = "POST";
        r.path = std::string(paths::kIotApi) + path;
        r.iotEnvelope = true;
        // The handler captures this copy by value, as it runs long after add() has returned.
        const QString wanted = QString::fromLatin1(version);
        r.handler = [self, wanted, method](Call& c) {
            if (!c.bodyIsObject) return paramError("the body must be a JSON object");
            if (!c.body.value("clientValue").isString()) return paramError("\"clientValue\" must be a text");
            const auto uid = self->m_cloud.sessionUid(c.body.value("clientValue").toString(), c.now);
            if (!uid) return failure(kIotIdentityExpired, "identity expired");
            // A missing version, or one sent as a number, reads as an empty text and is refused
            // here too.
            if (c.body.value("apiVersion").toString() != wanted)
                return paramError("\"apiVersion\" must be " + wanted);
            if (!c.body.value("params").isObject()) return paramError("\"params\" must be an object");
            // The braces fill IotCall by position, so a field added or moved in the struct must be
            // added or moved here as well.
            IotCall call{c, *uid, c.body.value("params").toObject(), QDateTime::currentMSecsSinceEpoch(),
                         baseUrlOf(c)};
            // std::shared_ptr has no ->* operator, so the object is dereferenced before the member
            // pointer is applied.
            return ((*self).*method)(call);
        };
        self->m_router.add(std::move(r));
    }

    // The params' "iotId": a device that the account owns or shares.
    std::optional<Device> device(IotCall& c, Reply* fail) {
        // Both refusals fill *fail before they return nothing, so a caller may return its Reply as
        // it is whenever the result is empty.
        if (!c.params.value("iotId").isString()) {
            *fail = paramError("\"iotId\" must be a text");
            return std::nullopt;
        }
        const auto d = m_world.deviceByIotId(c.params.value("iotId").toString());
        // An unknown id and a device that the account neither owns nor shares get the same answer.
        if (!d || !m_world.visibleTo(*d, c.uid)) {
            *fail = failure(kIotNotFound, "device not found");
            return std::nullopt;
        }
        return d;
    }

    // Trades a sign-in's auth code for an API session. The token returned as "iotToken" is what
    // the other calls send back as "clientValue", where add() turns it into the uid again.
    Reply openAccount(Call& c) {
        if (!c.bodyIsObject || !c.body.value("authCode").isString() ||
            c.body.value("authCode").toString().isEmpty())
            return paramError("\"authCode\" must be a non-empty text");
        const auto signIn = m_world.signInByAuthCode(c.body.value("authCode").toString());
        // A code may be known while its account is not, so both lookups must succeed; either miss
        // gives the same refusal.
        const auto account = signIn ? m_world.accountByUid(signIn->uid) : std::nullopt;
        if (!account) return failure(kIotIdentityExpired, "invalid auth code");
        QJsonObject d;
        d.insert("iotToken", m_cloud.openSession(account->uid, c.now));
        d.insert("identityId", account->uid);
        // The phone number is preferred as login id, and the e-mail stands in when the account has
        // no phone.
        d.insert("loginId", account->phone.isEmpty() ? account->email : account->phone);
        d.insert("loginName", account->name);
        d.insert("phone", account->phone);
        // "#" is the MQTT wildcard for all levels below, so one subscription covers every topic
        // under the account's uid.
        d.insert("mqttTopic", "kvs/" + account->uid + "/#");
        // The session's sign-in at the event broker, which lets it read only the account's topics.
        if (BrokerAccess* access = m_cloud.brokerAccess()) {
            // The two broker fields appear only when the cloud has broker access. Where it has, a
            // failed grant fails the whole login instead of sending an answer without them.
            const auto broker = access->grant(account->uid);
            if (!broker) return failure(kIotServerError, "event broker unavailable");
            d.insert("mqttUsername", broker->username);
            d.insert("mqttPassword", broker->password);
        }
        return success(d);
    }

    // Builds the full list of visible devices first and cuts the page out afterwards, because
    // "total" must count the devices of all pages. A page past the end is a success with empty
    // "data".
    Reply listBindings(IotCall& c) {
        const QJsonValue no = c.params.value("pageNo"), size = c.params.value("pageSize");
        if (!isWhole(no) || whole(no) < 1) return paramError("\"pageNo\" must be a number from 1");
        if (!isWhole(size) || whole(size) < 1 || whole(size) > 1000)
            return paramError("\"pageSize\" must be a number from 1 to 1000");
        QJsonArray all;
        for (const Device& d : m_world.devices()) {
            if (!m_world.visibleTo(d, c.uid)) continue;
            QString model = d.raw.value("productModel").toString();
            // Devices without a "productModel" fall back to the type in their reported properties.
            // Each toObject() gives an empty object for a missing step, so the chain ends in an
            // empty text and not in an error.
            if (model.isEmpty())
                model = d.raw.value("properties")
                            .toObject()
                            .value("DeviceInformation")
                            .toObject()
                            .value("device_type")
                            .toString();
            all.append(QJsonObject{{"iotId", d.iotId},
                                   {"productKey", d.productKey},
                                   {"productModel", model},
                                   {"categoryKey", categoryKeyOf(d)},
                                   {"deviceName", d.deviceName},
                                   {"nickName", d.nickName},
                                   {"status", d.status},
                                   {"owned", d.owner == c.uid ? 1 : 0},
                                   {"thingType", "DEVICE"}});
        }
        // Pages count from 1: pageNo 3 with pageSize 20 starts at index 40 and ends before 60.
        // Only the offset uses the capped page number; the answer repeats the number as it was
        // sent.
        const int64_t from = (pageValue(no) - 1) * whole(size);
        QJsonArray page;
        for (int64_t i = from; i < all.size() && i < from + whole(size); ++i)
            page.append(all[static_cast<int>(i)]);
        return success(QJsonObject{{"data", page},
                                   {"pageNo", static_cast<double>(whole(no))},
                                   {"pageSize", static_cast<double>(whole(size))},
                                   {"total", all.size()}});
    }

    Reply propertiesGet(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        return success(m_cloud.propertiesReply(*d, c.nowMs));
    }

    Reply statusGet(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above any
        // current time in milliseconds.
        return success(QJsonObject{{"status", d->status}, {"time", static_cast<double>(d->statusTimeMs)}});
    }

    // Runs a service and records the command with its outcome, refusals by invoke() included. A
    // call whose device cannot be resolved returns earlier and leaves no record.
    Reply serviceInvoke(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        const QString identifier = c.params.value("identifier").toString();
        const QJsonObject args = c.params.value("args").toObject();
        // invoke() runs only with a real object; for anything else args is empty, and the record
        // shows the parameter error with those empty args.
        Reply reply = !c.params.value("args").isObject() ? paramError("\"args\" must be an object")
                                                         : invoke(c, *d, identifier, args);
        // invoke() hands back only a finished Reply, so the result code for the record is read
        // from the JSON body again.
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
        m_cloud.recordCommand(c.uid, d->iotId, paths::kServiceInvoke, identifier, args,
                              answer.value("code").toInt());
        return reply;
    }

    // Carries out one service by name. Each branch checks in the order parameters, grant, support,
    // online state, as far as it has them. An offline camera without pan and tilt thus answers
    // "not supported", and a malformed request is reported even to an account without the grant.
    Reply invoke(IotCall& c, const Device& d, const QString& identifier, const QJsonObject& args) {
        // One snapshot of the properties serves all support checks; a missing map reads as an
        // empty object, and its values as 0.
        const QJsonObject props = m_cloud.properties(d, c.nowMs);
        const QJsonObject functions = props.value("FunctionSet").toObject();
        const QJsonObject abilities = props.value("AbilityMap").toObject();
        // Without an ability map a camera can pan and tilt.
        const bool hasPtz = !props.contains("AbilityMap") || abilities.value("SupportPTZ").toInt() == 1;
        // Reads the device copy that device() fetched at the start of the call, so the state does
        // not change between the checks.
        auto online = [&] { return d.status == 1; };

        if (identifier == "Reboot") {
            if (!granted(m_world, d, c.uid, "dev_manage")) return failure(kIotNoPermission, "no permission");
            if (!online()) return failure(kIotDeviceOffline, "device offline");
            m_cloud.reboot(d.iotId);
            return success();
        }
        if (identifier == "StartPTZAction" || identifier == "StopPTZAction" || identifier == "PTZCalibrate") {
            // Only the start action carries parameters; stop and calibrate ignore args, so they
            // must not be held to these ranges.
            if (identifier == "StartPTZAction") {
                const QJsonValue action = args.value("ActionType"), speed = args.value("Speed");
                if (!isWhole(action) || whole(action) < 0 || whole(action) > 3)
                    return paramError("\"ActionType\" must be 0 to 3");
                if (!isWhole(speed) || whole(speed) < 0 || whole(speed) > 2)
                    return paramError("\"Speed\" must be 0 to 2");
            }
            if (!granted(m_world, d, c.uid, "video_control"))
                return failure(kIotNoPermission, "no permission");
            // One check covers all three actions, stop included, before a command reaches the
            // cloud.
            if (!hasPtz) return failure(kIotNotSupported, "the device cannot pan and tilt");
            if (!online()) return failure(kIotDeviceOffline, "device offline");
            if (identifier == "PTZCalibrate") {
                m_cloud.calibrate(d.iotId);
            } else if (identifier == "StartPTZAction") {
                m_cloud.startPtz(d.iotId, static_cast<int>(whole(args.value("ActionType"))),
                                 static_cast<int>(whole(args.value("Speed"))));
            } else {
                m_cloud.stopPtz(d.iotId);
            }
            return success();
        }
        if (identifier == "oneKeyAlarm") {
            const QJsonValue operate = args.value("operate");
            if (!isWhole(operate) || (whole(operate) != 0 && whole(operate) != 1))
                return paramError("\"operate\" must be 0 or 1");
            if (!granted(m_world, d, c.uid, "one_key_alarm"))
                return failure(kIotNoPermission, "no permission");
            // The function must be reported as 1; a device whose properties lack the entry reads
            // as 0 and is refused.
            if (functions.value("oneKeyAlarm").toInt() != 1)
                return failure(kIotNotSupported, "the device has no alarm");
            if (!online()) return failure(kIotDeviceOffline, "device offline");
            return success();
        }
        if (identifier == "QueryMonthRecord") {
            if (!args.value("Month").isString()) return paramError("\"Month\" must be a text");
            if (!granted(m_world, d, c.uid, "playback")) return failure(kIotNoPermission, "no permission");
            if (!online()) return failure(kIotDeviceOffline, "device offline");
            // Only the start of each segment is passed on, so a recording that runs past midnight
            // is known to monthFlags() by its first day alone.
            std::vector<int64_t> begins;
            for (const CardSegment& s : m_cloud.timeline(d, c.nowMs).card) begins.push_back(s.begin);
            const QString flags = monthFlags(begins, args.value("Month").toString(), m_cloud.zoneOf(d));
            // An empty result marks a malformed month. The text is judged after the grant and the
            // online state, so an offline device answers "offline" even for a bad month.
            if (flags.isEmpty()) return paramError("\"Month\" must be yyyyMM");
            return success(QJsonObject{{"data", QJsonObject{{"RecordFlags", flags}}}});
        }
        if (identifier == "QueryRecordTimeList") {
            const QJsonValue b = args.value("BeginTime"), e = args.value("EndTime"),
                             n = args.value("QuerySize"), t = args.value("Type");
            if (!isWhole(b) || !isWhole(e) || whole(e) < whole(b))
                return paramError("\"BeginTime\" and \"EndTime\"");
            // The size test in the loop below comes after the append, so a size of 0 would still
            // yield one entry; hence the minimum of 1.
            if (!isWhole(n) || whole(n) < 1) return paramError("\"QuerySize\" must be a number from 1");
            if (!isWhole(t)) return paramError("\"Type\" must be a number");
            if (!granted(m_world, d, c.uid, "playback")) return failure(kIotNoPermission, "no permission");
            if (!online()) return failure(kIotDeviceOffline, "device offline");
            // Ascending from BeginTime, cut to the window; the client goes on from the last end.
            QJsonArray list;
            for (const CardSegment& s : m_cloud.timeline(d, c.nowMs).card) {
                // Segments that only touch the window are left out. For a window of 100 to 200, a
                // segment 50 to 100 is dropped and one from 50 to 120 is cut to 100 to 120. A
                // client that goes on from the last EndTime therefore does not get the same
                // segment twice.
                if (s.end <= whole(b) || s.begin >= whole(e)) continue;
                // 99 asks for all types; any other number must equal the segment's type.
                if (whole(t) != 99 && s.type != whole(t)) continue;
                list.append(QJsonObject{{"BeginTime", static_cast<double>(std::max(s.begin, whole(b)))},
                                        {"EndTime", static_cast<double>(std::min(s.end, whole(e)))},
                                        {"Type", s.type}});
                if (list.size() >= whole(n)) break;
            }
            return success(QJsonObject{{"data", QJsonObject{{"TimeList", list}}}});
        }
        return paramError("unknown service \"" + identifier + "\"");
    }

    // Changes properties and records the attempt like serviceInvoke(), with the property names
    // joined by commas as the identifier, such as "OneClickMasking,PtzSpeed".
    Reply propertiesSet(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        const QJsonObject items = c.params.value("items").toObject();
        Reply reply = set(c, *d, items);
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
        m_cloud.recordCommand(c.uid, d->iotId, paths::kPropertiesSet, items.keys().join(','), items,
                              answer.value("code").toInt());
        return reply;
    }

    // Checks every item before it changes anything: one bad value, missing grant or unknown name
    // refuses the whole request, and setProperties() then sees none of the items. With several
    // faults the first key in the object's order decides the answer.
    Reply set(IotCall& c, const Device& d, const QJsonObject& items) {
        // items is already converted, and an array or a text has become an empty object by then,
        // so the original value is tested too.
        if (!c.params.value("items").isObject() || items.isEmpty())
            return paramError("\"items\" must be a non-empty object");
        const QJsonObject props = m_cloud.properties(d, c.nowMs);
        for (auto it = items.begin(); it != items.end(); ++it) {
            const QString key = it.key();
            if (key == "PtzSpeed") {
                if (!isWhole(it.value()) || whole(it.value()) < 0 || whole(it.value()) > 2)
                    return paramError("\"PtzSpeed\" must be 0 to 2");
                if (!granted(m_world, d, c.uid, "video_control"))
                    return failure(kIotNoPermission, "no permission");
                // Support for the speed is a flag in FunctionSet, while masking below counts as
                // supported when the property itself is present, whatever its value.
                if (props.value("FunctionSet").toObject().value("PtzSpeedEnable").toInt() != 1)
                    return failure(kIotNotSupported, "the pan-tilt speed cannot be set");
            } else if (key == "OneClickMasking") {
                if (!isWhole(it.value()) || (whole(it.value()) != 0 && whole(it.value()) != 1))
                    return paramError("\"OneClickMasking\" must be 0 or 1");
                if (!granted(m_world, d, c.uid, "shelter")) return failure(kIotNoPermission, "no permission");
                if (!props.contains("OneClickMasking"))
                    return failure(kIotNotSupported, "the lens cannot be masked");
            } else {
                return paramError("property \"" + key + "\" cannot be set");
            }
        }
        // The online state comes after all items, so an offline device still reports a wrong value
        // or a missing grant first.
        if (d.status != 1) return failure(kIotDeviceOffline, "device offline");
        m_cloud.setProperties(d.iotId, items);
        return success();
    }

    // Lists alarm events by page in a window of milliseconds. Both ends count as inside, and an
    // end before the begin is no error but gives an empty list.
    Reply eventQuery(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        const QJsonValue b = c.params.value("beginTime"), e = c.params.value("endTime"),
                         type = c.params.value("eventType"), size = c.params.value("pageSize"),
                         start = c.params.value("pageStart");
        if (!isWhole(b) || !isWhole(e)) return paramError("\"beginTime\" and \"endTime\" must be ms numbers");
        if (!isWhole(type) || !isWhole(c.params.value("pictureType")))
            return paramError("\"eventType\" and \"pictureType\" must be numbers");
        if (!isWhole(size) || whole(size) < 1) return paramError("\"pageSize\" must be a number from 1");
        if (!isWhole(start) || whole(start) < 0) return paramError("\"pageStart\" must be a number from 0");

        // Newest first.
        std::vector<AlarmEvent> events;
        for (const AlarmEvent& a : m_cloud.timeline(*d, c.nowMs).events) {
            if (a.timeMs < whole(b) || a.timeMs > whole(e)) continue;
            // 0 asks for all event types here, where the record queries use 99.
            if (whole(type) != 0 && a.type != whole(type)) continue;
            events.push_back(a);
        }
        // The timeline runs from old to new, so the matches are turned round before the page is
        // cut.
        std::reverse(events.begin(), events.end());
        const DeviceZone zone = m_cloud.zoneOf(*d);
        // Pages count from 0 here, unlike in listBindings(): pageStart 2 with pageSize 20 starts
        // at index 40. Both factors are capped at 1000000, so the product is at most 10^12 and
        // fits 64 bits.
        const int64_t from = pageValue(start) * pageValue(size);
        QJsonArray list;
        for (int64_t i = from; i < static_cast<int64_t>(events.size()) && i < from + pageValue(size); ++i) {
            const AlarmEvent& a = events[static_cast<size_t>(i)];
            list.append(QJsonObject{{"eventId", a.eventId},
                                    {"eventDesc", a.desc},
                                    {"eventType", a.type},
                                    {"eventName", a.name},
                                    {"eventTimeUTC", isoUtc(a.timeMs / 1000)},
                                    {"eventTime", zone.localText(a.timeMs / 1000)},
                                    {"eventPicThumbUrl", DeviceCloud::pictureUrl(c.baseUrl, a, true)},
                                    {"eventPicUrl", DeviceCloud::pictureUrl(c.baseUrl, a, false)},
                                    {"iotId", d->iotId}});
        }
        const int64_t next = from + pageValue(size);
        // With "events_never_end" set on the device, nextValid stays true after the last event.
        // The client then gets nextBeginTime 0 and, on later pages, an empty list.
        const bool more =
            next < static_cast<int64_t>(events.size()) || d->raw.value("events_never_end").toBool();
        // The time of the newest event that is not on this page, in milliseconds.
        const double nextBegin = next < static_cast<int64_t>(events.size())
                                     ? static_cast<double>(events[static_cast<size_t>(next)].timeMs)
                                     : 0.0;
        return success(QJsonObject{{"nextValid", more}, {"nextBeginTime", nextBegin}, {"eventList", list}});
    }

    // Lists cloud recordings by page. Times are in seconds here, while eventQuery() takes
    // milliseconds.
    Reply recordQuery(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        const QJsonValue b = c.params.value("beginTime"), e = c.params.value("endTime"),
                         type = c.params.value("recordType"), size = c.params.value("pageSize"),
                         start = c.params.value("pageStart");
        if (!isWhole(b) || !isWhole(e) || whole(e) < whole(b))
            return paramError("\"beginTime\" and \"endTime\" (seconds)");
        if (!isWhole(type)) return paramError("\"recordType\" must be a number");
        if (!isWhole(size) || whole(size) < 1) return paramError("\"pageSize\" must be a number from 1");
        if (!isWhole(start) || whole(start) < 0) return paramError("\"pageStart\" must be a number from 0");
        if (!granted(m_world, *d, c.uid, "cloud_storage")) return failure(kIotNoPermission, "no permission");

        // Newest first; a follow-up asks again with endTime = nextBeginTime.
        std::vector<CloudFile> files;
        for (const CloudFile& f : m_cloud.timeline(*d, c.nowMs).cloud) {
            // A file counts when it overlaps the window or touches either end, and it is listed
            // with its full times, not cut like the card segments.
            if (f.begin > whole(e) || f.end < whole(b)) continue;
            if (whole(type) != 99 && f.recordType != whole(type)) continue;
            files.push_back(f);
        }
        std::reverse(files.begin(), files.end());
        // Clamped to the list, so a page past the end has from and to equal, an empty list and no
        // next page.
        const size_t from = std::min(files.size(), static_cast<size_t>(pageValue(start) * pageValue(size)));
        size_t to = std::min(files.size(), from + static_cast<size_t>(pageValue(size)));
        // Files that begin together stay on one page, so that nextBeginTime skips none of them.
        while (to > from && to < files.size() && files[to].begin == files[to - 1].begin) ++to;
        QJsonArray list;
        for (size_t i = from; i < to; ++i) {
            const CloudFile& f = files[i];
            list.append(QJsonObject{{"recordType", f.recordType},
                                    {"streamType", f.streamType},
                                    {"beginTimeUTC", isoUtc(f.begin)},
                                    {"endTimeUTC", isoUtc(f.end)},
                                    {"beginTime", static_cast<double>(f.begin)},
                                    {"endTime", static_cast<double>(f.end)},
                                    {"fileName", f.fileName},
                                    {"iotId", d->iotId}});
        }
        const bool more = to < files.size();
        // One second before the oldest file sent, since endTime is inclusive. With begins 500,
        // 400, 400, 300 and pageSize 2, the page grows to three files and nextBeginTime is 399;
        // the next query then finds 300 and neither of the files at 400.
        const double nextBegin = more && to > from ? static_cast<double>(files[to - 1].begin - 1) : 0.0;
        return success(
            QJsonObject{{"nextValid", more}, {"nextBeginTime", nextBegin}, {"recordFileList", list}});
    }

    // The cloud counterpart of QueryMonthRecord. It needs the "cloud_storage" grant instead of
    // "playback" and does not ask whether the device is online.
    Reply monthRecordQuery(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        if (!c.params.value("month").isString()) return paramError("\"month\" must be a text");
        if (!granted(m_world, *d, c.uid, "cloud_storage")) return failure(kIotNoPermission, "no permission");
        std::vector<int64_t> begins;
        for (const CloudFile& f : m_cloud.timeline(*d, c.nowMs).cloud) begins.push_back(f.begin);
        const QString flags = monthFlags(begins, c.params.value("month").toString(), m_cloud.zoneOf(*d));
        if (flags.isEmpty()) return paramError("\"month\" must be yyyyMM");
        return success(QJsonObject{{"recordFlags", flags}});
    }

    Reply mediaFacts(IotCall& c) {
        Reply fail;
        const auto d = device(c, &fail);
        if (!d) return fail;
        return success(m_cloud.mediaFacts(*d, c.nowMs));
    }

    Router& m_router;
    DeviceCloud& m_cloud;
    World& m_world;
};

}  // namespace

// The pointer made here ends with the statement; after that the copies in the route handlers own
// the object.
void addIotApi(Router& router, DeviceCloud& cloud) {
    IotApi::install(std::make_shared<IotApi>(router, cloud));
}

}  // namespace cloudsim
