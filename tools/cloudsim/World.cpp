/*
 * Holds the simulated cloud's accounts, devices, tokens and codes in memory, built from a JSON
 * world file and changed by later calls. loadFile() and reset() run parse() to rebuild accounts
 * and devices, then clearState() to drop what was issued since, then the reset hooks. One
 * non-recursive mutex guards the shared state: public methods take it themselves and return
 * copies, while helpers ending in Locked, parse() and clearState() expect it to be held. Account
 * edits go through a SavedState when one is set. Token, code and STS times are in seconds, passed
 * in by the caller, whereas device times are in milliseconds.
 */
#include "World.h"

#include "SavedState.h"

#include <openssl/rand.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace cloudsim {

namespace {

// The text is twice as long as the byte count: 16 bytes give 32 lower-case hex digits.
QString randomHex(int bytes) {
    std::vector<unsigned char> buf(static_cast<size_t>(bytes));
    RAND_bytes(buf.data(), bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf.data()), bytes).toHex());
}

QString randomDigits(int count) {
    QString s;
    while (s.size() < count) {
        unsigned char b = 0;
        RAND_bytes(&b, 1);
        // Bytes of 250 and above are thrown away because 256 is not a multiple of 10, and keeping
        // them would favour the digits 0 to 5. The byte 137 gives 7, while 253 is drawn again.
        if (b < 250) s.append(QChar('0' + b % 10));
    }
    return s;
}

QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

Device deviceFrom(const QJsonObject& o, int64_t nowMs) {
    Device d;
    // The whole JSON object is kept beside the parsed fields. Grants are read from raw alone, so
    // code that changes an owner or a share has to update raw as well.
    d.raw = o;
    d.iotId = text(o, "iotId");
    d.productKey = text(o, "productKey");
    d.deviceName = text(o, "deviceName");
    d.nickName = text(o, "nickName");
    d.category = text(o, "category");
    d.owner = text(o, "owner");
    d.channelNumber = o.value("channel_number").toInt();
    // Only 1 and 3 can result: a missing status or any other number becomes 1.
    d.status = o.value("status").toInt(1) == 3 ? 3 : 1;
    d.statusTimeMs = nowMs - static_cast<int64_t>(o.value("status_age_s").toDouble()) * 1000;
    // The run time the world states counts from the load.
    const QJsonObject props = o.value("properties").toObject();
    double runTime = props.value("DynamicInformation").toObject().value("RunTime").toDouble();
    // A numeric SRunTime takes precedence over DynamicInformation.RunTime. With a run time of 120
    // s the boot time lies 120000 ms before the load; with neither value given it is the load time
    // itself.
    if (props.value("SRunTime").isDouble()) runTime = props.value("SRunTime").toDouble();
    d.bootTimeMs = nowMs - static_cast<int64_t>(runTime * 1000);
    return d;
}

}  // namespace

bool World::loadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the world file ") + path;
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &pe);
    if (!doc.isObject()) {
        *error = QStringLiteral("the world file is not a JSON object: ") + pe.errorString();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A failed parse leaves the earlier world, its path and its issued tokens in place,
        // because nothing has been assigned yet.
        if (!parse(doc.object(), error)) return false;
        m_path = path;
        m_fixture = doc.object();
        clearState();
    }
    // The hooks run after the lock is released, since a hook that calls a locking method of World
    // would otherwise block on the mutex its own thread holds.
    runResetHooks();
    return true;
}

// path() gives the lock back before loadFile() takes it, so the two calls do not nest.
bool World::reload(QString* error) { return loadFile(path(), error); }

void World::reset() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QString error;
        // Parsing again also sets a new anchor time, so the status ages and run times in the
        // fixture count from the reset.
        parse(m_fixture, &error);  // parsed once already, cannot fail
        clearState();
    }
    runResetHooks();
}

void World::onReset(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resetHooks.push_back(std::move(hook));
}

void World::runResetHooks() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that a hook can call onReset() without disturbing the loop; a hook added that
        // way first runs at the next reset.
        hooks = m_resetHooks;
    }
    for (const auto& h : hooks) h();
}

int64_t World::anchorMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_anchorMs;
}

QString World::path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

Settings World::settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

QJsonObject World::fixture() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fixture;
}

// The caller holds the mutex and has already parsed the accounts again, which brings back their
// original names and avatars. Saving the empty edits here overwrites the stored ones too, so they
// do not return at the next start.
void World::clearState() {
    m_edits = QJsonObject();
    saveEditsLocked();
    m_tokens.clear();
    m_authCodes.clear();
    m_codes.clear();
    m_codeRequests.clear();
    m_sts.clear();
}

// Builds everything in local variables and assigns the members only at the end, so an error
// halfway through changes nothing. The caller holds the mutex.
bool World::parse(const QJsonObject& root, QString* error) {
    Settings settings;
    const QJsonObject s = root.value("settings").toObject();
    // Each setting falls back to the default in Settings when the key is missing or is not a
    // suitable number.
    settings.tokenLifetime = s.value("token_lifetime_s").toInt(settings.tokenLifetime);
    settings.codeLifetime = s.value("code_lifetime_s").toInt(settings.codeLifetime);
    settings.codeResendInterval = s.value("code_resend_interval_s").toInt(settings.codeResendInterval);
    settings.codeDailyLimit = s.value("code_daily_limit").toInt(settings.codeDailyLimit);
    settings.signatureWindow = s.value("signature_window_s").toInt(settings.signatureWindow);
    settings.iotTokenLifetime = s.value("iot_token_lifetime_s").toInt(settings.iotTokenLifetime);
    settings.rebootDurationMs = s.value("reboot_duration_ms").toInt(settings.rebootDurationMs);
    settings.ptzCalibrateMs = s.value("ptz_calibrate_ms").toInt(settings.ptzCalibrateMs);
    settings.stsLifetime = s.value("sts_lifetime_s").toInt(settings.stsLifetime);
    settings.ptzPanLimit = std::max(0.0, s.value("ptz_pan_limit").toDouble(settings.ptzPanLimit));
    settings.ptzTiltLimit = std::max(0.0, s.value("ptz_tilt_limit").toDouble(settings.ptzTiltLimit));
    const QJsonArray speeds = s.value("ptz_degrees_per_s").toArray();
    // Speeds are taken by position. A missing, zero or negative entry keeps the default for that
    // position, so [10, 0] changes the first speed only.
    for (int i = 0; i < 3 && i < speeds.size(); ++i)
        if (speeds.at(i).toDouble() > 0) settings.ptzDegreesPerS[i] = speeds.at(i).toDouble();
    const int64_t nowMs = QDateTime::currentMSecsSinceEpoch();

    std::vector<Account> accounts;
    QSet<QString> uids;
    for (const QJsonValue& v : root.value("accounts").toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.raw = o;
        a.uid = text(o, "uid");
        a.phone = text(o, "phone");
        a.email = text(o, "email");
        a.password = text(o, "password");
        // An encrypt_mode that is present wins even when it is empty. Without one, an account that
        // has an e-mail address gets ENCRYPT_EMAIL, even if it also has a phone.
        a.encryptMode = o.contains("encrypt_mode") ? text(o, "encrypt_mode")
                                                   : (a.email.isEmpty() ? "ENCRYPT_PHONE" : "ENCRYPT_EMAIL");
        a.region = text(o, "region");
        a.countryCode = text(o, "country_code");
        a.phoneCode = text(o, "phone_code");
        a.name = text(o, "name");
        a.avatar = text(o, "avatar");
        a.identityId = text(o, "identity_id");
        a.terminalManage = o.value("terminal_manage").toInt();
        a.needsCode = o.value("needs_code").toBool();
        const QJsonObject other = o.value("other_region").toObject();
        // The presence of the object counts, not its content: an empty other_region object still
        // sets the flag.
        a.otherRegion = o.value("other_region").isObject();
        a.otherCountryCode = text(other, "country_code");
        a.otherPhoneCode = text(other, "phone_code");
        const QJsonValue merge = o.value("merge");
        // The file may give a boolean or a code: true becomes 105008, false or a missing key
        // becomes 0, and a number is used as it stands.
        a.mergeCode = merge.isBool() ? (merge.toBool() ? 105008 : 0) : merge.toInt();
        a.minVersion = text(o, "min_version");
        if (a.uid.isEmpty() || (a.phone.isEmpty() && a.email.isEmpty())) {
            *error = QStringLiteral("an account needs a uid and a phone or an e-mail address");
            return false;
        }
        if (uids.contains(a.uid)) {
            *error = QStringLiteral("repeated account uid ") + a.uid;
            return false;
        }
        uids.insert(a.uid);
        accounts.push_back(a);
    }

    std::vector<Device> devices;
    // Devices and channels share this set, because both end up in m_devices and are looked up
    // there by iotId alone.
    QSet<QString> ids;
    for (const QJsonValue& v : root.value("devices").toArray()) {
        const QJsonObject o = v.toObject();
        Device d = deviceFrom(o, nowMs);
        if (d.iotId.isEmpty()) {
            *error = QStringLiteral("a device needs an iotId");
            return false;
        }
        if (ids.contains(d.iotId)) {
            *error = QStringLiteral("repeated device iotId ") + d.iotId;
            return false;
        }
        ids.insert(d.iotId);
        devices.push_back(d);
        for (const QJsonValue& cv : o.value("channels").toArray()) {
            QJsonObject c = cv.toObject();
            // A channel without an iotId is left out silently, unlike a device without one, which
            // fails the whole load.
            if (text(c, "iotId").isEmpty()) continue;
            if (ids.contains(text(c, "iotId"))) {
                *error = QStringLiteral("repeated device iotId ") + text(c, "iotId");
                return false;
            }
            ids.insert(text(c, "iotId"));
            // A channel belongs to and is shared like its recorder unless it says otherwise.
            const bool inherits = !c.contains("owner") && !c.contains("shared_with");
            if (!c.contains("owner")) c.insert("owner", d.owner);
            if (!c.contains("shared_with")) c.insert("shared_with", o.value("shared_with"));
            if (!c.contains("category")) c.insert("category", "channel");
            // The device cloud names a channel after its recorder: <recorder>IPC<n>.
            if (!c.contains("deviceName"))
                c.insert("deviceName",
                         d.deviceName + "IPC" + QString::number(c.value("channel_number").toInt()));
            if (!c.contains("productKey")) c.insert("productKey", d.productKey);
            // Built after the defaults are filled in, so that raw and the parsed fields agree on
            // them.
            Device ch = deviceFrom(c, nowMs);
            ch.parentIotId = d.iotId;
            ch.inheritsGrants = inherits;
            devices.push_back(ch);
        }
    }

    m_settings = settings;
    m_accounts = std::move(accounts);
    m_devices = std::move(devices);
    m_anchorMs = nowMs;
    return true;
}

// The pointer is good only while the mutex is held, as a reload replaces the whole vector. Public
// methods therefore copy the account before they return.
const Account* World::accountLocked(const QString& uid) const {
    for (const auto& a : m_accounts)
        if (a.uid == uid) return &a;
    return nullptr;
}

const Device* World::deviceLocked(const QString& iotId) const {
    for (const auto& d : m_devices)
        if (d.iotId == iotId) return &d;
    return nullptr;
}

Device* World::deviceLockedMutable(const QString& iotId) {
    for (auto& d : m_devices)
        if (d.iotId == iotId) return &d;
    return nullptr;
}

std::optional<Account> World::accountByPhone(const QString& phone) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An account that has only an e-mail address stores an empty phone, so an empty search would
    // find it by mistake.
    if (phone.isEmpty()) return std::nullopt;
    for (const auto& a : m_accounts)
        if (a.phone == phone) return a;
    return std::nullopt;
}

std::optional<Account> World::accountByEmail(const QString& email) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (email.isEmpty()) return std::nullopt;
    for (const auto& a : m_accounts)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0) return a;
    return std::nullopt;
}

std::optional<Account> World::accountByUid(const QString& uid) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const Account* a = accountLocked(uid)) return *a;
    return std::nullopt;
}

// Tries uid, then phone, then e-mail, so a uid wins if the same text is also another account's
// phone. Each lookup takes the lock itself, which is why it must not be held here.
std::optional<Account> World::find(const QString& any) const {
    if (auto a = accountByUid(any)) return a;
    if (auto a = accountByPhone(any)) return a;
    return accountByEmail(any);
}

// Only name and avatar can be edited; another key returns false before anything is changed. The
// new value goes to three places: the field, raw for readers of the JSON, and m_edits, which holds
// just the changes and is what gets saved.
bool World::editAccount(const QString& uid, const QString& key, const QString& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& a : m_accounts) {
        if (a.uid != uid) continue;
        if (key == "name") {
            a.name = value;
        } else if (key == "avatar") {
            a.avatar = value;
        } else {
            return false;
        }
        a.raw.insert(key, value);
        QJsonObject edits = m_edits.value(uid).toObject();
        edits.insert(key, value);
        m_edits.insert(uid, edits);
        saveEditsLocked();
        return true;
    }
    return false;
}

// Lays the saved edits over the accounts now in memory, so it has to follow loadFile(), which
// would otherwise clear them. A null state means that edits live in memory only. The pointer is
// kept for later saves, so the object must outlive them.
void World::keepEditsIn(const SavedState* state) {
    const QJsonObject saved = state ? state->readJson(QStringLiteral("accounts.json")) : QJsonObject();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saved = state;
    m_edits = QJsonObject();
    for (auto& a : m_accounts) {
        const QJsonObject edits = saved.value(a.uid).toObject();
        QJsonObject kept;
        for (const char* key : {"name", "avatar"}) {
            const QJsonValue v = edits.value(QLatin1String(key));
            if (!v.isString()) continue;
            (QLatin1String(key) == QLatin1String("name") ? a.name : a.avatar) = v.toString();
            a.raw.insert(QLatin1String(key), v);
            kept.insert(QLatin1String(key), v);
        }
        // Rebuilt from the present accounts only, so edits of a uid that is no longer in the world
        // file are dropped at the next save.
        if (!kept.isEmpty()) m_edits.insert(a.uid, kept);
    }
}

void World::saveEditsLocked() const {
    if (m_saved) m_saved->writeJson(QStringLiteral("accounts.json"), m_edits);
}

QList<Device> World::devices() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Device> list;
    for (const auto& d : m_devices) list.append(d);
    return list;
}

// The edit runs with the mutex held and must not call World methods that lock. It works on the
// stored device, so the change is visible to others once this returns. An unknown iotId returns
// false without running it.
bool World::updateDevice(const QString& iotId, const std::function<void(Device&)>& edit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Device* d = deviceLockedMutable(iotId);
    if (!d) return false;
    edit(*d);
    return true;
}

// Makes uid the owner or a sharer, and returns the owners who lost the device, or nullopt for an
// unknown iotId. Take owner A with shares B and C: binding B as owner gives owner B, share C and
// lost [A]. Binding A as a sharer instead leaves no owner, shares B, C and A, and an empty list.
std::optional<QStringList> World::bindDevice(const QString& iotId, const QString& uid, bool owned,
                                             const QJsonObject& permissions) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Device* device = deviceLockedMutable(iotId);
    if (!device) return std::nullopt;
    QStringList lost;
    auto apply = [&](Device& d, bool report) {
        QJsonArray shares;
        // Any earlier grant to uid is removed first, so a repeated bind replaces the permissions
        // instead of adding a second entry.
        for (const QJsonValue& v : d.raw.value("shared_with").toArray())
            if (text(v.toObject(), "uid") != uid) shares.append(v);
        if (owned) {
            if (report && !d.owner.isEmpty() && d.owner != uid) lost.append(d.owner);
            d.owner = uid;
            d.raw.insert("owner", uid);
        } else {
            if (d.owner == uid) {
                d.owner.clear();
                d.raw.insert("owner", QString());
            }
            shares.append(QJsonObject{{"uid", uid}, {"permissions", permissions}});
        }
        d.raw.insert("shared_with", shares);
    };
    apply(*device, true);
    // Channels that inherit follow their recorder. They pass report as false, so a lost owner is
    // listed once and not again for each channel.
    for (auto& ch : m_devices)
        if (ch.parentIotId == iotId && ch.inheritsGrants) apply(ch, false);
    return lost;
}

// Removes uid as owner and as sharer, and leaves other people's grants alone, even when the device
// is left without an owner. The result tells whether uid held the device itself; what is found on
// its channels does not count.
bool World::unbindDevice(const QString& iotId, const QString& uid) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Device* device = deviceLockedMutable(iotId);
    // An empty uid would match a device without an owner and report a removal that never happened.
    if (!device || uid.isEmpty()) return false;
    bool found = false;
    auto apply = [&](Device& d, bool report) {
        QJsonArray shares;
        for (const QJsonValue& v : d.raw.value("shared_with").toArray()) {
            if (text(v.toObject(), "uid") == uid) {
                if (report) found = true;
                continue;
            }
            shares.append(v);
        }
        d.raw.insert("shared_with", shares);
        if (d.owner == uid) {
            if (report) found = true;
            d.owner.clear();
            d.raw.insert("owner", QString());
        }
    };
    apply(*device, true);
    for (auto& ch : m_devices)
        if (ch.parentIotId == iotId && ch.inheritsGrants) apply(ch, false);
    return found;
}

// The owner comes first, then the sharers in stored order, each uid once. It reads only the device
// passed in, so it needs no lock and reflects the moment that copy was made.
QStringList World::audienceOf(const Device& device) const {
    QStringList uids;
    if (!device.owner.isEmpty()) uids.append(device.owner);
    for (const QJsonValue& v : device.raw.value("shared_with").toArray()) {
        const QString uid = text(v.toObject(), "uid");
        if (!uid.isEmpty() && !uids.contains(uid)) uids.append(uid);
    }
    return uids;
}

std::optional<Device> World::deviceByIotId(const QString& iotId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const Device* d = deviceLocked(iotId)) return *d;
    return std::nullopt;
}

std::optional<Device> World::deviceByName(const QString& deviceName) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (deviceName.isEmpty()) return std::nullopt;
    for (const auto& d : m_devices)
        if (d.deviceName == deviceName) return d;
    return std::nullopt;
}

QList<Device> World::channelsOf(const QString& recorderIotId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Device> list;
    for (const auto& d : m_devices)
        if (d.parentIotId == recorderIotId) list.append(d);
    return list;
}

// A grant without permissions yields an empty object, not nullopt, so that visibleTo() can tell a
// share with no rights from no share at all.
std::optional<QJsonObject> World::sharePermissions(const Device& device, const QString& uid) const {
    for (const QJsonValue& v : device.raw.value("shared_with").toArray()) {
        const QJsonObject grant = v.toObject();
        if (text(grant, "uid") == uid) return grant.value("permissions").toObject();
    }
    return std::nullopt;
}

bool World::visibleTo(const Device& device, const QString& uid) const {
    // The check for an empty uid matters because a device without an owner has an empty owner
    // field, which would compare equal.
    return !uid.isEmpty() && (device.owner == uid || sharePermissions(device, uid).has_value());
}

QJsonObject World::customerService(const QString& countryCode) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const QJsonObject cs = m_fixture.value("customer_service").toObject();
    // A country without an entry of its own gets the default one, and an empty object if that is
    // missing too.
    if (cs.value(countryCode).isObject()) return cs.value(countryCode).toObject();
    return cs.value("default").toObject();
}

QJsonObject World::upgradeOffer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fixture.value("upgrade").toObject();
}

StsInfo World::issueSts(const QString& uid, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString prefix = m_fixture.value("sts").toObject().value("access_key_id").toString();
    StsInfo s;
    // The id is the prefix, a dot and 16 upper-case hex digits, such as STS.0123456789ABCDEF when
    // the world file sets no prefix.
    s.accessKeyId = (prefix.isEmpty() ? QStringLiteral("STS") : prefix) + "." + randomHex(8).toUpper();
    s.accessKeySecret = randomHex(20);
    s.securityToken = randomHex(32);
    s.uid = uid;
    s.expiresAt = now + m_settings.stsLifetime;
    m_sts.insert(s.accessKeyId, s);
    return s;
}

std::optional<StsInfo> World::stsByKeyId(const QString& accessKeyId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sts.constFind(accessKeyId);
    if (it == m_sts.constEnd()) return std::nullopt;
    return *it;
}

// Entries are marked and not removed, so stsByKeyId() still finds them and the caller can tell an
// expired key from an unknown one. The count includes those marked before.
int World::expireSts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (StsInfo& s : m_sts) s.expiredByAdmin = true;
    return m_sts.size();
}

TokenInfo World::issueToken(const QString& uid, const QString& terminal, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    TokenInfo t;
    t.token = randomHex(16);
    t.uid = uid;
    t.terminal = terminal;
    t.authCode = randomHex(12);
    t.issuedAt = now;
    t.expiresAt = now + m_settings.tokenLifetime;
    m_tokens.insert(t.token, t);
    // A second, separate copy under the auth code: later changes to the entry in m_tokens, such as
    // a refresh or a forced expiry, do not reach it.
    m_authCodes.insert(t.authCode, t);
    return t;
}

// uid is filled in for an expired token as well, but left untouched for an unknown one. The end
// time itself counts as expired: issued at 1000 with a lifetime of 3600, a token is valid up to
// 4599 and expired at 4600.
World::TokenState World::tokenState(const QString& token, int64_t now, QString* uid) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_tokens.constFind(token);
    if (token.isEmpty() || it == m_tokens.constEnd()) return TokenState::Unknown;
    if (uid) *uid = it->uid;
    if (it->expiredByAdmin || now >= it->expiresAt) return TokenState::Expired;
    return TokenState::Valid;
}

// Only an expired token can be exchanged; one still valid is left as it is and fresh is not
// written. The new token keeps the uid, terminal and auth code, and starts a full lifetime from
// now.
World::Refresh World::refresh(const QString& token, int64_t now, TokenInfo* fresh) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_tokens.find(token);
    if (token.isEmpty() || it == m_tokens.end()) return Refresh::Unknown;
    if (!it->expiredByAdmin && now < it->expiresAt) return Refresh::StillValid;
    // Copied before the erase, which invalidates the iterator.
    TokenInfo t = *it;
    m_tokens.erase(it);  // the old token is retired
    t.token = randomHex(16);
    t.issuedAt = now;
    t.expiresAt = now + m_settings.tokenLifetime;
    t.expiredByAdmin = false;
    m_tokens.insert(t.token, t);
    *fresh = t;
    return Refresh::Renewed;
}

// Removal makes the token Unknown afterwards, while expireToken() keeps it so that it reads as
// Expired and can still be refreshed.
bool World::revoke(const QString& token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tokens.remove(token) > 0;
}

int World::expireToken(const QString& token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end()) return 0;
    it->expiredByAdmin = true;
    return 1;
}

// An empty uid stands for all accounts. Tokens that had already expired are marked and counted
// too.
int World::expireTokensOf(const QString& uid) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto& t : m_tokens) {
        if (!uid.isEmpty() && t.uid != uid) continue;
        t.expiredByAdmin = true;
        ++n;
    }
    return n;
}

QList<TokenInfo> World::tokensOf(const QString& uid) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<TokenInfo> list;
    for (const auto& t : m_tokens)
        if (uid.isEmpty() || t.uid == uid) list.append(t);
    // The map is keyed by random token text, so its own order says nothing about age; the result
    // runs from oldest to newest.
    std::sort(list.begin(), list.end(),
              [](const TokenInfo& a, const TokenInfo& b) { return a.issuedAt < b.issuedAt; });
    return list;
}

std::optional<TokenInfo> World::signInByAuthCode(const QString& authCode) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_authCodes.constFind(authCode);
    if (authCode.isEmpty() || it == m_authCodes.constEnd()) return std::nullopt;
    return *it;
}

// Refusals are not recorded, so asking too early does not push back the next allowed time or use
// up the daily limit. The interval is checked first: with an interval of 60 and a last request at
// 1000, a call at 1059 is TooOften and one at 1060 goes on to the limit check.
World::CodeRequest World::requestCode(const QString& uid, int64_t now, CodeInfo* sent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& times = m_codeRequests[uid];
    // The limit covers a sliding 24 hours and not a calendar day. A request exactly 86400 seconds
    // old no longer counts.
    times.erase(std::remove_if(times.begin(), times.end(), [&](int64_t t) { return t <= now - 86400; }),
                times.end());
    if (!times.empty() && now - times.back() < m_settings.codeResendInterval) return CodeRequest::TooOften;
    if (static_cast<int>(times.size()) >= m_settings.codeDailyLimit) return CodeRequest::OverLimit;
    times.push_back(now);
    CodeInfo c;
    c.verifyCode = randomDigits(6);
    c.randCode = randomHex(16);
    c.createdAt = now;
    // Replaces the account's earlier code, so only the newest one can be used.
    m_codes.insert(uid, c);
    *sent = c;
    return CodeRequest::Sent;
}

// A wrong attempt leaves the code usable, and a used code answers Wrong like a mistyped one.
// Expired is reported only when both parts match, and a code whose age equals the lifetime still
// passes.
World::CodeCheck World::useCode(const QString& uid, const QString& randCode, const QString& verifyCode,
                                int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_codes.find(uid);
    if (it == m_codes.end() || it->used || it->randCode != randCode || it->verifyCode != verifyCode)
        return CodeCheck::Wrong;
    if (now - it->createdAt > m_settings.codeLifetime) return CodeCheck::Expired;
    it->used = true;
    return CodeCheck::Ok;
}

std::optional<CodeInfo> World::lastCode(const QString& uid) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_codes.constFind(uid);
    if (it == m_codes.constEnd()) return std::nullopt;
    return *it;
}

// Moves creation times into the past instead of changing a clock: a code made at 1000 and aged by
// 300 looks as if made at 700. An empty uid ages the codes of all accounts. The result counts
// codes only, not history entries.
int World::ageCodes(const QString& uid, int seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto it = m_codes.begin(); it != m_codes.end(); ++it) {
        if (!uid.isEmpty() && it.key() != uid) continue;
        it->createdAt -= seconds;
        ++n;
    }
    // The request history moves back with the codes, as if the time had passed.
    for (auto it = m_codeRequests.begin(); it != m_codeRequests.end(); ++it) {
        if (!uid.isEmpty() && it.key() != uid) continue;
        for (auto& t : it.value()) t -= seconds;
    }
    return n;
}

// Clears the request history alone, which lifts both the resend interval and the daily limit.
// Codes already sent stay usable.
void World::resetCodeLimits(const QString& uid) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (uid.isEmpty()) {
        m_codeRequests.clear();
    } else {
        m_codeRequests.remove(uid);
    }
}

}  // namespace cloudsim
