/*
 * Simulates the cloud behind a set of devices: it hands out login sessions, answers property and
 * media queries, and turns state changes into messages for the accounts concerned. Device state
 * lives in the world and is changed through updateDevice; sessions, recorded commands and running
 * moves live here under m_mutex, which is released before the world or the publisher is called. A
 * change is stored first and then published, so a message describes state that a query can already
 * see. Reboots, moves and calibrations finish in timer callbacks, which give up when m_generation
 * has changed since they were scheduled.
 */
#include "DeviceCloud.h"

#include <openssl/rand.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "Publisher.h"
#include "Timers.h"

namespace cloudsim {

namespace {

int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Sixteen random bytes written as hex give a token of 32 characters, which can travel as plain
// text.
QString randomToken() {
    unsigned char buf[16];
    RAND_bytes(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf).toHex());
}

// JSON numbers are doubles here, so the millisecond time is converted explicitly; whole values up
// to 2^53 stay exact.
QJsonObject item(const QJsonValue& value, int64_t timeMs) {
    return QJsonObject{{"value", value}, {"time", static_cast<double>(timeMs)}};
}

// Width and height fall back separately: a media entry that gives just "w" keeps it and takes the
// default h.
QJsonObject size(const QJsonObject& media, const char* key, int w, int h) {
    const QJsonObject s = media.value(key).toObject();
    return QJsonObject{{"w", s.value("w").toInt(w)}, {"h", s.value("h").toInt(h)}};
}

}  // namespace

DeviceCloud::DeviceCloud(World& world, Publisher& publisher, Timers& timers, BrokerAccess* access)
    : m_world(world), m_publisher(publisher), m_timers(timers), m_brokerAccess(access) {
    // The callback captures this, so the object has to stay alive for as long as the world may be
    // reset.
    m_world.onReset([this] { reset(); });
}

void DeviceCloud::reset() {
    // Raised before the maps are cleared, so a timer that fires during the reset already sees a
    // foreign generation and drops its work. m_nextPtzMove is deliberately absent below: move
    // tokens keep counting and are not reused after a reset.
    ++m_generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions.clear();
        m_commands = QJsonArray();
        m_nextCommand = 1;
        m_ptzMoves.clear();
    }
    m_publisher.clearRecent();
}

// ---- sessions ----

QString DeviceCloud::openSession(const QString& uid, int64_t now) {
    Session s;
    s.uid = uid;
    s.issuedAt = now;
    // The lifetime is fixed when the session opens; a later change of the setting does not move
    // the end of sessions that exist already.
    s.expiresAt = now + m_world.settings().iotTokenLifetime;
    const QString token = randomToken();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.insert(token, s);
    return token;
}

std::optional<QString> DeviceCloud::sessionUid(const QString& token, int64_t now) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.constFind(token);
    // The end time itself is already invalid: a session opened at 1000 with a lifetime of 500 is
    // good up to 1499. Unknown, ended and timed-out tokens give the same empty result, so the
    // caller cannot tell them apart.
    if (token.isEmpty() || it == m_sessions.constEnd() || it->expired || now >= it->expiresAt)
        return std::nullopt;
    return it->uid;
}

// Marks sessions instead of removing them, so that sessions() can still list them as expired. The
// result counts the sessions matched, including those that had ended before.
int DeviceCloud::expireSessions(const QString& uid) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto& s : m_sessions) {
        if (!uid.isEmpty() && s.uid != uid) continue;
        s.expired = true;
        ++n;
    }
    return n;
}

// Returns the number of sessions matched, so 1 also for one that had expired already and 0 for an
// unknown token.
int DeviceCloud::expireSession(const QString& token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end()) return 0;
    it->expired = true;
    return 1;
}

QJsonArray DeviceCloud::sessions(const QString& uid, int64_t now) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray list;
    for (auto it = m_sessions.constBegin(); it != m_sessions.constEnd(); ++it) {
        if (!uid.isEmpty() && it->uid != uid) continue;
        // Has to agree with the test in sessionUid, or the list would show a state that the login
        // check does not apply.
        const bool valid = !it->expired && now < it->expiresAt;
        list.append(QJsonObject{{"iot_token", it.key()},
                                {"uid", it->uid},
                                {"issued_at", static_cast<double>(it->issuedAt)},
                                {"expires_at", static_cast<double>(it->expiresAt)},
                                {"state", valid ? "valid" : "expired"}});
    }
    return list;
}

// ---- reading ----

QJsonObject DeviceCloud::properties(const Device& device, int64_t now) const {
    // Works on a copy: the values worked out below go into the answer and are not written back to
    // the world.
    QJsonObject p = device.raw.value("properties").toObject();
    if (device.isRecorder()) {
        const QList<Device> channels = m_world.channelsOf(device.iotId);
        // Values given in the world win; the two recorder entries are derived just where they are
        // missing.
        if (!p.contains("MaxChannelNumber")) {
            int most = device.raw.value("max_channels").toInt(0);
            // The highest channel in use can exceed the configured count: with max_channels 4 and
            // a channel numbered 6 the answer is 6.
            for (const Device& ch : channels) most = std::max(most, ch.channelNumber);
            p.insert("MaxChannelNumber", most);
        }
        if (!p.contains("ChannelList")) {
            // The channels with a camera attached.
            QJsonArray list;
            for (const Device& ch : channels) {
                // A channel counts as attached unless its data says otherwise.
                if (!ch.raw.value("attached").toBool(true)) continue;
                list.append(QJsonObject{{"DeviceName", ch.raw.value("camera_name").toString(ch.deviceName)},
                                        {"ChannelNumber", ch.channelNumber}});
            }
            p.insert("ChannelList", list);
        }
    }
    // Whole seconds since the boot time: 12500 ms give 12. A boot time later than now gives 0
    // instead of a negative time.
    const double runTime = static_cast<double>(std::max<int64_t>(0, (now - device.bootTimeMs) / 1000));
    // The running time replaces a stored value where the device has such a property; a device
    // without it does not gain one.
    if (p.value("DynamicInformation").isObject()) {
        QJsonObject dyn = p.value("DynamicInformation").toObject();
        dyn.insert("RunTime", runTime);
        p.insert("DynamicInformation", dyn);
    }
    if (p.contains("SRunTime")) p.insert("SRunTime", runTime);
    return p;
}

QJsonObject DeviceCloud::propertiesReply(const Device& device, int64_t now) const {
    const QJsonObject p = properties(device, now);
    const int64_t anchor = m_world.anchorMs();
    QJsonObject out;
    // A property that was not changed since the world was set up has no time of its own and is
    // dated with the world's anchor.
    for (auto it = p.begin(); it != p.end(); ++it)
        out.insert(it.key(), item(it.value(), device.propTimes.value(it.key(), anchor)));
    return out;
}

DeviceZone DeviceCloud::zoneOf(const Device& device) const {
    bool found = false;
    const DeviceZone own = DeviceZone::fromProperties(device.raw.value("properties").toObject(), &found);
    // A channel without zone properties uses its recorder's. When the recorder cannot be found
    // either, own still holds what fromProperties made of the device's data, so there is a result
    // in each case.
    if (found || device.parentIotId.isEmpty()) return own;
    const auto parent = m_world.deviceByIotId(device.parentIotId);
    return parent ? DeviceZone::fromProperties(parent->raw.value("properties").toObject()) : own;
}

Timeline DeviceCloud::timeline(const Device& device, int64_t now) const {
    // The expansion is given the anchor and the end in whole seconds, while the rest of this class
    // counts in milliseconds.
    return expandTimeline(device.raw, device.iotId, device.deviceName, zoneOf(device),
                          m_world.anchorMs() / 1000, now / 1000);
}

QJsonObject DeviceCloud::mediaFacts(const Device& device, int64_t now) const {
    const QJsonObject media = device.raw.value("media").toObject();
    QJsonObject functions = device.raw.value("properties").toObject().value("FunctionSet").toObject();
    // A channel without a function set of its own takes its recorder's, so the playback defaults
    // further down follow the recorder.
    if (functions.isEmpty() && !device.parentIotId.isEmpty()) {
        if (const auto parent = m_world.deviceByIotId(device.parentIotId))
            functions = parent->raw.value("properties").toObject().value("FunctionSet").toObject();
    }
    const QJsonObject audio = media.value("audio").toObject();
    QJsonObject f;
    f.insert("online", device.status == 1);
    f.insert("hd", size(media, "hd", 1280, 720));
    f.insert("sd", size(media, "sd", 640, 360));
    f.insert("fps", media.value("fps").toInt(15));
    f.insert("audio", QJsonObject{{"bits", audio.value("bits").toInt(16)},
                                  {"rate", audio.value("rate").toInt(8000)},
                                  {"channels", audio.value("channels").toInt(1)}});
    f.insert("firstFrameDelayMs", media.value("firstFrameDelayMs").toInt(300));
    f.insert("seekDelayMs", media.value("seekDelayMs").toInt(150));
    f.insert("connectType", media.value("connectType").toInt(1));
    f.insert("decoderType", media.value("decoderType").toInt(1));
    // Three levels: the media entry, then the function set, then 3.
    f.insert("playbackVersion",
             media.value("playbackVersion").toInt(functions.value("SDPlayBackVersion").toInt(3)));
    // The media entry holds a bool, the function set a number that means true at 1. With neither
    // present the default of 1 makes the result true.
    f.insert("seekUnitMs", media.contains("seekUnitMs") ? media.value("seekUnitMs").toBool()
                                                        : functions.value("SDSeekPlayUseMS").toInt(1) == 1);
    f.insert("viewerLimit", media.value("viewerLimit").toInt(0));
    const Timeline t = timeline(device, now);
    QJsonArray card;
    // Card segments keep their numeric times, whereas cloud files below are given as ISO text in
    // UTC.
    for (const CardSegment& s : t.card)
        card.append(QJsonObject{
            {"begin", static_cast<double>(s.begin)}, {"end", static_cast<double>(s.end)}, {"type", s.type}});
    QJsonArray cloud;
    for (const CloudFile& c : t.cloud)
        cloud.append(QJsonObject{{"fileName", c.fileName},
                                 {"begin", isoUtc(c.begin)},
                                 {"end", isoUtc(c.end)},
                                 {"streamType", c.streamType},
                                 {"recordType", c.recordType}});
    f.insert("cardSegments", card);
    f.insert("cloudFiles", cloud);
    return f;
}

// ---- changes and pushes ----

void DeviceCloud::publishTo(const Device& device, const QString& suffix, const QJsonObject& payload) {
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    for (const QString& uid : m_world.audienceOf(device))
        m_publisher.publish("kvs/" + uid + "/" + suffix, bytes);
}

void DeviceCloud::pushStatus(const Device& device) {
    const QJsonObject params{{"iotId", device.iotId}, {"status", item(device.status, device.statusTimeMs)}};
    publishTo(device, "thing/status", QJsonObject{{"method", "thing.status"}, {"params", params}});
}

bool DeviceCloud::setStatus(const QString& iotId, int status) {
    const int64_t now = nowMs();
    if (!m_world.updateDevice(iotId, [&](Device& d) {
            // The boot time moves only on the change to online. Setting 1 on a device that is
            // online already refreshes the status time but lets the running time count on.
            if (status == 1 && d.status != 1) d.bootTimeMs = now;
            d.status = status;
            d.statusTimeMs = now;
        }))
        return false;
    // The device is fetched again after the update, so that the push carries the new status and
    // its time.
    pushStatus(*m_world.deviceByIotId(iotId));
    return true;
}

// Merges the items into the stored properties: keys not named keep their value and time, and the
// named ones share one time, even if their value stays the same.
bool DeviceCloud::storeProperties(const QString& iotId, const QJsonObject& items, int64_t now) {
    return m_world.updateDevice(iotId, [&](Device& d) {
        QJsonObject p = d.raw.value("properties").toObject();
        for (auto it = items.begin(); it != items.end(); ++it) {
            p.insert(it.key(), it.value());
            d.propTimes.insert(it.key(), now);
        }
        d.raw.insert("properties", p);
    });
}

bool DeviceCloud::setProperties(const QString& iotId, const QJsonObject& items) {
    // One clock reading serves both the store and the push, so a later property query reports the
    // same time that the accounts were sent.
    const int64_t now = nowMs();
    if (!storeProperties(iotId, items, now)) return false;
    QJsonObject pushed;
    for (auto it = items.begin(); it != items.end(); ++it) pushed.insert(it.key(), item(it.value(), now));
    const auto device = m_world.deviceByIotId(iotId);
    publishTo(*device, "thing/properties",
              QJsonObject{{"method", "thing.properties"},
                          {"params", QJsonObject{{"iotId", iotId}, {"items", pushed}}}});
    return true;
}

void DeviceCloud::reboot(const QString& iotId) {
    const auto device = m_world.deviceByIotId(iotId);
    if (!device) return;
    // The list is fixed before the outage and used again for the return, so the devices that come
    // back are the ones that went offline.
    QStringList ids{iotId};
    if (device->isRecorder())
        for (const Device& ch : m_world.channelsOf(iotId)) ids.append(ch.iotId);
    const int64_t now = nowMs();
    m_world.updateDevice(iotId, [&](Device& d) {
        QJsonObject p = d.raw.value("properties").toObject();
        // Written straight into the world, so no thing/properties message goes out; the accounts
        // learn of the reboot through the status pushes below.
        p.insert("RebootStatus", 0);
        d.raw.insert("properties", p);
        d.propTimes.insert("RebootStatus", now);
    });
    for (const QString& id : ids) setStatus(id, 3);

    const int generation = m_generation;
    m_timers.after(m_world.settings().rebootDurationMs, [this, generation, ids, iotId] {
        // After a reset the ids may belong to devices of the new world state, which this old
        // reboot must not touch.
        if (generation != m_generation) return;
        const int64_t back = nowMs();
        m_world.updateDevice(iotId, [&](Device& d) {
            QJsonObject p = d.raw.value("properties").toObject();
            p.insert("RebootStatus", 1);
            d.raw.insert("properties", p);
            d.propTimes.insert("RebootStatus", back);
        });
        // The devices still stand at 3 here, unless something else changed them, so setStatus
        // gives them a new boot time and the running time starts again at 0.
        for (const QString& id : ids) setStatus(id, 1);
    });
}

// ---- pan and tilt ----

namespace {

bool panAxis(int action) { return action == 0 || action == 1; }
// Left and down turn towards the negative end.
double direction(int action) { return action == 0 || action == 3 ? -1.0 : 1.0; }

}  // namespace

void DeviceCloud::ptzPosition(const PtzMove& move, int64_t now, double* pan, double* tilt) const {
    const Settings& settings = m_world.settings();
    *pan = move.pan;
    *tilt = move.tilt;
    // An action below 0 means no move, so the start position is the answer as it stands.
    if (move.action < 0) return;
    // Degrees turned so far: a rate of 10 for 1500 ms gives 15. A clock that jumped back counts as
    // no time passed, so the device does not turn the wrong way.
    const double turned = move.rate * static_cast<double>(std::max<int64_t>(0, now - move.sinceMs)) / 1000.0;
    if (panAxis(move.action)) {
        *pan = std::clamp(move.pan + direction(move.action) * turned, -settings.ptzPanLimit,
                          settings.ptzPanLimit);
    } else {
        *tilt = std::clamp(move.tilt + direction(move.action) * turned, -settings.ptzTiltLimit,
                           settings.ptzTiltLimit);
    }
}

void DeviceCloud::settlePtz(const QString& iotId, int64_t now) {
    PtzMove move;
    {
        // Taking the entry out under the lock makes one caller the owner of the move: if a stop
        // and the end timer meet, the second finds nothing and stores nothing. The world is
        // updated after the lock is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_ptzMoves.find(iotId);
        if (it == m_ptzMoves.end()) return;
        move = *it;
        m_ptzMoves.erase(it);
    }
    double pan = 0, tilt = 0;
    ptzPosition(move, now, &pan, &tilt);
    m_world.updateDevice(iotId, [&](Device& d) {
        d.raw.insert("ptz", QJsonObject{{"pan", pan}, {"tilt", tilt}});
    });
}

void DeviceCloud::startPtz(const QString& iotId, int action, int speed) {
    if (action < 0 || action > 3) return;
    const int64_t now = nowMs();
    // Has to come before the device is read: it stores where a running move has got to, and the
    // new move begins from that position.
    settlePtz(iotId, now);
    const auto device = m_world.deviceByIotId(iotId);
    if (!device) return;
    const Settings& settings = m_world.settings();
    const QJsonObject at = device->raw.value("ptz").toObject();
    PtzMove move;
    move.action = action;
    // Speeds outside 0 to 2 use the nearest entry, so 7 turns at the rate of 2.
    move.rate = settings.ptzDegreesPerS[std::clamp(speed, 0, 2)];
    move.sinceMs = now;
    // The start is pulled inside the limits, since the settings or the stored position may lie
    // outside them; room below is then at least 0.
    move.pan = std::clamp(at.value("pan").toDouble(), -settings.ptzPanLimit, settings.ptzPanLimit);
    move.tilt = std::clamp(at.value("tilt").toDouble(), -settings.ptzTiltLimit, settings.ptzTiltLimit);
    const double limit = panAxis(action) ? settings.ptzPanLimit : settings.ptzTiltLimit;
    // Degrees left to the end being turned to. With a pan limit of 170 and a pan of 30, action 0
    // has 170 + 30 = 200 left and action 1 has 140.
    const double room = limit - direction(action) * (panAxis(action) ? move.pan : move.tilt);
    if (room <= 0) {
        // Already at the end it is asked to turn to.
        setProperties(iotId, QJsonObject{{"Get_PTZ_Status", 1}});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        move.token = m_nextPtzMove++;
        m_ptzMoves.insert(iotId, move);
    }
    const int generation = m_generation;
    const uint64_t token = move.token;
    // Time to the limit, rounded up so that the timer is not due before the end is reached: 200
    // degrees at 20 per second give 10000 ms. ptzPosition clamps the small excess.
    const int dueMs = static_cast<int>(std::ceil(room / move.rate * 1000.0));
    m_timers.after(dueMs, [this, generation, iotId, token] {
        if (generation != m_generation) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_ptzMoves.constFind(iotId);
            // Timers are not cancelled when a move ends early. The token tells this move from a
            // later one of the same device: if move 4 was stopped and move 5 started, the timer of
            // 4 leaves 5 running.
            if (it == m_ptzMoves.constEnd() || it->token != token) return;
        }
        // Settled before the push, so that the position at the limit is stored by the time the
        // accounts hear of it.
        settlePtz(iotId, nowMs());
        setProperties(iotId, QJsonObject{{"Get_PTZ_Status", 1}});
    });
}

// Stores the position reached and pushes nothing; without a running move it does nothing.
void DeviceCloud::stopPtz(const QString& iotId) { settlePtz(iotId, nowMs()); }

QJsonObject DeviceCloud::ptzState(const QString& iotId) const {
    const auto device = m_world.deviceByIotId(iotId);
    if (!device) return QJsonObject();
    PtzMove move;
    const QJsonObject at = device->raw.value("ptz").toObject();
    move.pan = at.value("pan").toDouble();
    move.tilt = at.value("tilt").toDouble();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_ptzMoves.constFind(iotId);
        // A running move replaces the stored position, which is not updated while the device
        // turns. Otherwise action stays -1 and the stored values are returned unmoved.
        if (it != m_ptzMoves.constEnd()) move = *it;
    }
    double pan = 0, tilt = 0;
    ptzPosition(move, nowMs(), &pan, &tilt);
    return QJsonObject{{"pan", pan}, {"tilt", tilt}, {"moving", move.action >= 0}, {"action", move.action}};
}

// The device reports no status for a calibration: it is stored for the property queries.
void DeviceCloud::calibrate(const QString& iotId) {
    // Ending the move removes its entry, so its timer finds nothing and cannot store a limit
    // position over the home position.
    stopPtz(iotId);
    storeProperties(iotId, QJsonObject{{"Get_PTZ_Status", 2}}, nowMs());
    const int generation = m_generation;
    m_timers.after(m_world.settings().ptzCalibrateMs, [this, generation, iotId] {
        if (generation != m_generation) return;
        m_world.updateDevice(iotId, [](Device& d) {
            d.raw.insert("ptz", QJsonObject{{"pan", 0}, {"tilt", 0}});
        });
        storeProperties(iotId, QJsonObject{{"Get_PTZ_Status", 0}}, nowMs());
    });
}

std::optional<AlarmEvent> DeviceCloud::raiseAlarm(const QString& iotId, const QJsonObject& fields,
                                                  const QString& baseUrl) {
    // A time counts if it is a JSON number; text or a missing value means now.
    const int64_t timeMs =
        fields.value("time_ms").isDouble() ? static_cast<int64_t>(fields.value("time_ms").toDouble()) : nowMs();
    int64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Alarms draw from the command counter, so two alarms of one device in the same
        // millisecond still get different ids, such as alarm-cam1-1000-7 and alarm-cam1-1000-8.
        // Command ids therefore have gaps where alarms were raised.
        serial = m_nextCommand++;
    }
    AlarmEvent e;
    e.timeMs = timeMs;
    e.eventId = QStringLiteral("alarm-%1-%2-%3").arg(iotId).arg(timeMs).arg(serial);
    e.type = fields.value("type").toInt(1);
    e.desc = fields.value("desc").toString(QStringLiteral("Motion detected"));
    e.name = fields.value("name").toString(QStringLiteral("MotionDetected"));
    // Without a picture the event id serves as its name, from which pictureUrl builds an address.
    e.picture = fields.value("picture").toString(e.eventId);
    const QJsonObject stored{{"at_ms", static_cast<double>(timeMs)},
                             {"eventId", e.eventId},
                             {"type", e.type},
                             {"desc", e.desc},
                             {"name", e.name},
                             {"picture", e.picture}};
    // Stored before the push, so an account that reacts to the message can already find the event.
    // A failed update ends here with no push.
    if (!m_world.updateDevice(iotId, [&](Device& d) {
            QJsonArray events = d.raw.value("events").toArray();
            events.append(stored);
            d.raw.insert("events", events);
        }))
        return std::nullopt;
    const QJsonObject value{{"eventId", e.eventId},
                            {"eventType", e.type},
                            {"eventDesc", e.desc},
                            {"eventPicUrl", pictureUrl(baseUrl, e, false)}};
    const QJsonObject params{{"type", "alert"},
                             {"iotId", iotId},
                             {"time", static_cast<double>(timeMs)},
                             {"name", e.name},
                             {"value", value}};
    publishTo(*m_world.deviceByIotId(iotId), "thing/events",
              QJsonObject{{"method", "thing.events"}, {"params", params}});
    return e;
}

// Goes to the one account named and not to the device's audience, and leaves the world unchanged.
void DeviceCloud::notifyBind(const QString& uid, const QString& iotId, int owned, const QString& operation) {
    const QJsonObject params{
        {"identifier", "awss.BindNotify"},
        {"value", QJsonObject{{"iotId", iotId}, {"owned", owned}, {"operation", operation}}}};
    const QJsonObject payload{{"method", "_thing.event.notify"}, {"params", params}};
    m_publisher.publish("kvs/" + uid + "/_thing/event/notify",
                        QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// ---- commands ----

void DeviceCloud::recordCommand(const QString& uid, const QString& iotId, const QString& path,
                                const QString& identifier, const QJsonObject& args, int code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.append(QJsonObject{{"id", static_cast<double>(m_nextCommand++)},
                                  {"time_ms", static_cast<double>(nowMs())},
                                  {"uid", uid},
                                  {"iotId", iotId},
                                  {"path", path},
                                  {"identifier", identifier},
                                  {"args", args},
                                  {"code", code}});
    while (m_commands.size() > 5000) m_commands.removeFirst();
}

// Returns matches oldest first. An empty argument switches its filter off, so two empty ones
// return the whole record.
QJsonArray DeviceCloud::commands(const QString& iotId, const QString& identifier) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    for (const QJsonValue& v : m_commands) {
        const QJsonObject o = v.toObject();
        if (!iotId.isEmpty() && o.value("iotId").toString() != iotId) continue;
        if (!identifier.isEmpty() && o.value("identifier").toString() != identifier) continue;
        out.append(o);
    }
    return out;
}

void DeviceCloud::clearCommands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The counter runs on, so ids given after a clear differ from those before it; reset() is what
    // starts again at 1.
    m_commands = QJsonArray();
}

QString DeviceCloud::pictureUrl(const QString& baseUrl, const AlarmEvent& event, bool thumb) {
    // A full address is returned unchanged, thumb or not. Other names become one path segment:
    // "a/b" turns into a%2Fb.png, so a slash in the name does not add a folder.
    if (event.picture.startsWith("https://") || event.picture.startsWith("http://")) return event.picture;
    return baseUrl + "/media/pictures/" + QString::fromUtf8(QUrl::toPercentEncoding(event.picture)) + ".png" +
           (thumb ? "?size=thumb" : "");
}

}  // namespace cloudsim
