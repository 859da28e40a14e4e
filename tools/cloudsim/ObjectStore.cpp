/*
 * Plays an object storage service with signed uploads and downloads, keeping objects in memory
 * and, when given a run folder, on disk too. A request passes the bucket check, the key decoding
 * and the signature check before it reaches the store, and a refusal at any step is an XML error.
 * The credential record held by World supplies both the signing secret and the uid that limits the
 * keys. One mutex guards the objects, their index and the scripted failures and stalls, which
 * admin routes set and uploads use up.
 */
#include "ObjectStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "Router.h"
#include "SavedState.h"
#include "World.h"

namespace cloudsim {

namespace {

// The buckets as the storage service lays them out: each answers only under its region's endpoint.
struct Bucket {
    // Compared exactly; splitHost() has already lower-cased the name from the request.
    QString name;
    QString endpointLabel;  // first label of the endpoint host
    // Must equal the region in the credential scope and also goes into the signing key.
    QString region;
};

std::optional<Bucket> bucketNamed(const QString& name) {
    static const QList<Bucket> buckets{{"norvik-china", "oss-china", "cn-hangzhou"},
                                       {"norvik-singapore", "oss-singapore", "ap-southeast-1"},
                                       {"norvik-america", "oss-america", "us-east-1"},
                                       {"norvik-europe", "oss-europe", "eu-central-1"}};
    for (const Bucket& b : buckets)
        if (b.name == name) return b;
    return std::nullopt;
}

// Objects the bucket policy lets anyone read: the profile photos.
bool isPublicRead(const QString& key) { return key.startsWith(QLatin1String("avatar/")); }

// Whether the credentials of uid reach the key: only below the account's own folders.
bool inScope(const QString& uid, const QString& key) {
    // An empty uid would make the prefix "avatar//", which a key could match, so it is refused
    // first.
    if (uid.isEmpty()) return false;
    for (const QString& folder : {QStringLiteral("pc_log/"), QStringLiteral("avatar/")}) {
        // The closing slash keeps accounts apart: the prefix for uid "u1" does not match
        // "avatar/u12/a.png". The size test below refuses the bare folder.
        const QString prefix = folder + uid + QLatin1Char('/');
        if (key.startsWith(prefix) && key.size() > prefix.size()) return true;
    }
    return false;
}

// The two-argument arg() fills both places in one pass, so a "%1" inside the message stays as it
// is. Only the message is escaped; the codes are fixed words without markup.
Reply xmlError(int status, const QString& code, const QString& message) {
    Reply r;
    r.status = status;
    r.contentType = "application/xml";
    r.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%1</Code><Message>%2</Message>"
                            "</Error>")
                 .arg(code, message.toHtmlEscaped())
                 .toStdString();
    return r;
}

// Qt takes the message before the key, the reverse of this function's order.
QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Bucket and endpoint of a store host (the port dropped).
void splitHost(const std::string& hostHeader, QString* bucket, QString* endpoint) {
    QString host = QString::fromStdString(hostHeader);
    const int colon = host.lastIndexOf(':');
    // Cuts the port at the last colon, so "a.b.c:443" gives bucket "a" and endpoint "b.c". A host
    // without a dot is returned whole as both.
    if (colon > 0) host = host.left(colon);
    const int dot = host.indexOf('.');
    *bucket = host.left(dot).toLower();
    *endpoint = host.mid(dot + 1).toLower();
}

// The canonical form of a key in a path: every byte but A-Z a-z 0-9 - _ . ~ and "/" as %XX, upper-case.
QByteArray encodeKey(const QByteArray& key) {
    static const char* digits = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : key) {
        // The cast is needed where char is signed: a byte such as 0xC3 would otherwise be negative
        // and index outside the digits. Here it gives 12 and 3, hence "%C3".
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0f];
        }
    }
    return out;
}

// The object key of the request target: the path after its "/", percent-decoded. Empty when the target
// has a query, a broken escape, text that is not UTF-8 or more than 1023 bytes.
QString keyOf(const httplib::Request& req) {
    // The raw target is read because the query and the escapes must still be visible. A target of
    // "/" gives an empty key, which callers treat as invalid.
    if (req.target.find('?') != std::string::npos || req.target.empty() || req.target[0] != '/') return QString();
    QByteArray bytes;
    const std::string& t = req.target;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] != '%') {
            bytes += t[i];
            continue;
        }
        // Both digits must lie inside the target: in "/a%4" the escape is broken, while "/a%41"
        // gives "aA".
        if (i + 2 >= t.size() || !isxdigit(static_cast<unsigned char>(t[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(t[i + 2])))
            return QString();
        bytes += static_cast<char>(std::stoi(t.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    const QString key = QString::fromUtf8(bytes);
    // fromUtf8() replaces invalid bytes, so only valid text turns back into the same bytes. The
    // limit counts decoded bytes, not characters.
    if (bytes.size() > 1023 || key.toUtf8() != bytes) return QString();
    return key;
}

// "name=value" pairs of the Authorization header after its algorithm word.
QMap<QString, QString> authorizationFields(const QString& value) {
    // A later pair replaces an earlier one of the same name. Only the first "=" splits a pair, so
    // the value may contain more of them.
    QMap<QString, QString> fields;
    const int space = value.indexOf(' ');
    for (const QString& part : value.mid(space + 1).split(',', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0) fields.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return fields;
}

// The bucket of a store request under the endpoint of its region; a refusal otherwise.
std::optional<Reply> checkBucket(const Call& c, Bucket* bucket) {
    // The host alone selects the bucket, since the path holds only the key. An unknown bucket
    // answers 404, a known one under another region's endpoint 403.
    QString name, endpoint;
    splitHost(c.req.get_header_value("Host"), &name, &endpoint);
    const std::optional<Bucket> b = bucketNamed(name);
    if (!b) return xmlError(404, "NoSuchBucket", "The specified bucket does not exist.");
    if (endpoint.section('.', 0, 0) != b->endpointLabel)
        return xmlError(403, "AccessDenied",
                        "The bucket you are attempting to access must be addressed using the specified endpoint.");
    *bucket = *b;
    return std::nullopt;
}

// Checks the signature of a request for key in bucket, made with credentials the credential call
// issued; *sts receives them. A refusal otherwise.
std::optional<Reply> checkSignature(World& world, const Call& c, const Bucket& bucket, const QString& key,
                                    const QStringList& mustSign, StsInfo* sts) {
    // Rebuilds the signature from the request and the issued secret and compares the two. The
    // credential, the token, the region and the date are checked first, so each of these faults
    // has its own error code and only the remaining ones end as a mismatch. *sts is written on
    // success alone.
    const QString authorization = c.header("Authorization");
    if (!authorization.startsWith("OSS4-HMAC-SHA256 "))
        return xmlError(403, "AccessDenied", "Authorization is missing or of another algorithm.");
    const QMap<QString, QString> fields = authorizationFields(authorization);
    // The scope has five parts: key id, day, region, service and a fixed end word. The size test
    // must come first, as the parts are then read by index.
    const QStringList credential = fields.value("Credential").split('/');
    if (credential.size() != 5 || credential[3] != "oss" || credential[4] != "oss4_request")
        return xmlError(403, "AccessDenied", "Malformed credential scope.");
    const std::optional<StsInfo> issued = world.stsByKeyId(credential[0]);
    if (!issued) return xmlError(403, "InvalidAccessKeyId", "The access key id was not issued.");
    if (issued->expiredByAdmin || c.now >= issued->expiresAt)
        return xmlError(403, "SecurityTokenExpired", "The security token has expired.");
    if (c.header("x-oss-security-token") != issued->securityToken)
        return xmlError(403, "InvalidSecurityToken", "The security token does not match.");
    if (credential[2] != bucket.region) return xmlError(403, "AccessDenied", "Wrong region for this bucket.");

    const QString date = c.header("x-oss-date");
    const QDateTime signedAt = QDateTime::fromString(date, "yyyyMMddTHHmmssZ");
    // The text is parsed as local time; setTimeSpec() keeps the clock reading and only relabels it
    // as UTC, which is what the "Z" in the text means.
    QDateTime utc = signedAt;
    utc.setTimeSpec(Qt::UTC);
    // The clocks may differ by 900 seconds either way, and the day in the scope must be the day of
    // the date header, because both go into the signature.
    if (!signedAt.isValid() || std::llabs(utc.toSecsSinceEpoch() - c.now) > 900 || credential[1] != date.left(8))
        return xmlError(403, "RequestTimeTooSkewed", "The request date is too far from the server time.");
    if (c.header("x-oss-content-sha256") != "UNSIGNED-PAYLOAD")
        return xmlError(400, "InvalidArgument", "x-oss-content-sha256 must be UNSIGNED-PAYLOAD.");

    // The caller's mandatory headers must be in the signed list, or a request could leave one of
    // them out of the signature.
    const QStringList signedNames = fields.value("SignedHeaders").split(';');
    for (const QString& required : mustSign)
        if (!signedNames.contains(required))
            return xmlError(403, "AccessDenied", QStringLiteral("%1 must be signed.").arg(required));
    // A std::map is sorted by name, which puts the header lines in canonical order whatever order
    // the client listed them in. The list of names itself is signed as sent.
    std::map<QString, QString> canonicalHeaders;
    for (const QString& name : signedNames) canonicalHeaders[name] = c.header(name.toStdString()).trimmed();
    // The path as the store itself encodes the key, whatever form the request line gave it.
    const QByteArray path = "/" + bucket.name.toUtf8() + "/" + encodeKey(key.toUtf8());
    // The empty line after the path stands for the query string, which keyOf() has already ruled
    // out.
    QByteArray canonical = QByteArray::fromStdString(c.req.method) + "\n" + path + "\n\n";
    for (const auto& h : canonicalHeaders) canonical += h.first.toUtf8() + ":" + h.second.toUtf8() + "\n";
    canonical += "\n" + signedNames.join(';').toUtf8() + "\nUNSIGNED-PAYLOAD";
    const QByteArray scope = credential.mid(1).join('/').toUtf8();
    const QByteArray toSign = "OSS4-HMAC-SHA256\n" + date.toUtf8() + "\n" + scope + "\n" +
                              QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
    // The key is derived in steps, each result being the key of the next: day, region, service,
    // end word. The order must match the client's, or no signature agrees.
    QByteArray signingKey = hmac("OSS4" + issued->accessKeySecret.toUtf8(), date.left(8).toUtf8());
    signingKey = hmac(signingKey, bucket.region.toUtf8());
    signingKey = hmac(signingKey, "oss");
    signingKey = hmac(signingKey, "oss4_request");
    const QByteArray expected = hmac(signingKey, toSign).toHex();
    if (fields.value("Signature").toUtf8() != expected) {
        std::cerr << "cloudsim: object store: signature mismatch for " << c.req.method << " " << path.constData()
                  << std::endl;
        return xmlError(403, "SignatureDoesNotMatch", "The request signature does not match.");
    }
    *sts = *issued;
    return std::nullopt;
}

// Handles an upload. Scripted stalls and failures come after the bucket and key checks but before
// the signature, so a request that would fail its signature uses one up too.
Reply storePut(World& world, ObjectStore& store, Call& c) {
    Bucket bucket;
    if (auto refused = checkBucket(c, &bucket)) return *refused;
    const QString key = keyOf(c.req);
    if (key.isEmpty() || key.endsWith('/')) return xmlError(400, "InvalidObjectName", "The object key is invalid.");

    int failStatus = 0, stallMs = 0;
    store.takeScript(&failStatus, &stallMs);
    // takeScript() has released the store's mutex by now, so a stalled upload does not hold up
    // other requests.
    if (stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
    if (failStatus) return xmlError(failStatus, "InternalError", "Scripted failure.");

    StsInfo sts;
    if (auto refused = checkSignature(world, c, bucket, key,
                                      {"content-type", "host", "x-oss-date", "x-oss-security-token"}, &sts))
        return *refused;
    // A valid signature proves only who is asking; the key must also lie below that account's own
    // folders.
    if (!inScope(sts.uid, key))
        return xmlError(403, "AccessDenied", "You have no right to access this object because of the policy.");

    ObjectStore::Object object;
    object.bytes = QByteArray::fromStdString(c.req.body);
    object.contentType = c.header("Content-Type");
    object.uid = sts.uid;
    object.storedAtMs = QDateTime::currentMSecsSinceEpoch();
    store.put(bucket.name, key, object);
    Reply r;
    r.status = 200;
    r.contentType = "text/plain";
    return r;
}

Reply storeGet(World& world, ObjectStore& store, Call& c) {
    Bucket bucket;
    if (auto refused = checkBucket(c, &bucket)) return *refused;
    const QString key = keyOf(c.req);
    if (key.isEmpty()) return xmlError(400, "InvalidObjectName", "The object key is invalid.");
    // A signature that is given must hold, also for a public object.
    bool allowed = isPublicRead(key);
    // Without the header only public keys can be read. With it, a bad signature refuses even a
    // public key, while a valid one adds the account's own keys.
    if (!c.header("Authorization").isEmpty()) {
        StsInfo sts;
        if (auto refused = checkSignature(world, c, bucket, key, {"host", "x-oss-date", "x-oss-security-token"}, &sts))
            return *refused;
        allowed = allowed || inScope(sts.uid, key);
    }
    if (!allowed) return xmlError(403, "AccessDenied", "You have no right to access this object.");
    ObjectStore::Object object;
    if (!store.get(bucket.name, key, &object))
        return xmlError(404, "NoSuchKey", "The specified key does not exist.");
    Reply r;
    r.status = 200;
    r.body = object.bytes.toStdString();
    r.contentType = object.contentType.isEmpty() ? "application/octet-stream" : object.contentType.toStdString();
    return r;
}

// File name of an object in the run folder: never taken from the key itself.
QString savedName(const QString& id) {
    // The hash turns an id of any length or characters into 64 hex digits, so slashes and dots in
    // a key cannot shape the path.
    return QStringLiteral("objects/") +
           QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

const QString kIndexFile = QStringLiteral("objects.json");

Reply adminOk(const QJsonObject& o = QJsonObject()) {
    QJsonObject out = o;
    out.insert("ok", true);
    return jsonReply(200, out);
}

}  // namespace

// Attaches the run folder and loads the objects that its index lists; null leaves the store in
// memory only. The state is not owned and must outlive its use here.
void ObjectStore::keepIn(const SavedState* state) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saved = state;
    if (!state) return;
    for (const QJsonValue& v : state->readJson(kIndexFile).value("objects").toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value("bucket").toString() + "/" + o.value("key").toString();
        bool found = false;
        Object object;
        object.bytes = state->readFile(savedName(id), &found);
        // An index entry without its file is skipped, so it is also missing from the next index
        // written.
        if (!found) continue;
        object.contentType = o.value("content_type").toString();
        object.uid = o.value("uid").toString();
        object.storedAtMs = static_cast<int64_t>(o.value("stored_at_ms").toDouble());
        m_objects.insert(id, object);
    }
}

// Writes the whole index anew. The caller must hold m_mutex, which is not recursive, so locking it
// again here would hang.
void ObjectStore::saveIndexLocked() const {
    if (!m_saved) return;
    QJsonArray index;
    for (auto it = m_objects.constBegin(); it != m_objects.constEnd(); ++it) {
        // The first slash separates the two parts, as bucket names have none; later slashes belong
        // to the key.
        const int slash = it.key().indexOf('/');
        index.append(QJsonObject{{"bucket", it.key().left(slash)},
                                 {"key", it.key().mid(slash + 1)},
                                 {"content_type", it->contentType},
                                 {"uid", it->uid},
                                 {"stored_at_ms", static_cast<double>(it->storedAtMs)}});
    }
    m_saved->writeJson(kIndexFile, QJsonObject{{"objects", index}});
}

void ObjectStore::put(const QString& bucket, const QString& key, const Object& object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString id = bucket + "/" + key;
    m_objects.insert(id, object);
    // The bytes are written before the index, so the index does not name a file that was never
    // stored. If writing fails, the object still serves from memory.
    if (m_saved && m_saved->writeFile(savedName(id), object.bytes)) saveIndexLocked();
}

// Copies the object out under the lock, so the caller can send it after another request has
// replaced or cleared the entry.
bool ObjectStore::get(const QString& bucket, const QString& key, Object* object) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_objects.constFind(bucket + "/" + key);
    if (it == m_objects.constEnd()) return false;
    *object = *it;
    return true;
}

QJsonArray ObjectStore::list() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    for (auto it = m_objects.constBegin(); it != m_objects.constEnd(); ++it) {
        const int slash = it.key().indexOf('/');
        QJsonObject o;
        o.insert("bucket", it.key().left(slash));
        o.insert("key", it.key().mid(slash + 1));
        o.insert("size", it->bytes.size());
        o.insert("sha256", QString::fromLatin1(QCryptographicHash::hash(it->bytes, QCryptographicHash::Sha256).toHex()));
        o.insert("content_type", it->contentType);
        o.insert("uid", it->uid);
        o.insert("stored_at_ms", static_cast<double>(it->storedAtMs));
        out.append(o);
    }
    return out;
}

// Empties memory and run folder together and writes an empty index, so a later start does not
// bring old objects back. Pending scripted failures and stalls are dropped too.
void ObjectStore::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objects.clear();
    if (m_saved) {
        m_saved->remove(QStringLiteral("objects"));
        saveIndexLocked();
    }
    m_failCount = 0;
    m_stallCount = 0;
}

// Sets the number of uploads to fail; a new call replaces what is left of the earlier one, and 0
// ends the script.
void ObjectStore::failNext(int count, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failCount = count;
    m_failStatus = status;
}

void ObjectStore::stallNext(int count, int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stallCount = count;
    m_stallMs = ms;
}

// Uses up one stall and one failure if both are pending, so a single upload can be delayed and
// then fail. Zeros mean that nothing is scripted.
void ObjectStore::takeScript(int* status, int* stallMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *status = 0;
    *stallMs = 0;
    if (m_stallCount > 0) {
        --m_stallCount;
        *stallMs = m_stallMs;
    }
    if (m_failCount > 0) {
        --m_failCount;
        *status = m_failStatus;
    }
}

void addObjectStore(Router& router, ObjectStore& store) {
    World& w = router.world();
    // The handlers below keep references to the store and the world, so both must outlive the
    // router.
    w.onReset([&store] { store.clear(); });
    auto storeRoute = [&](const char* method, Handler h) {
        Route r;
        r.method = method;
        // The key is the whole path, so the routes match every path by prefix; objectStore marks
        // them apart from the API routes.
        r.path = "/";
        r.prefix = true;
        r.objectStore = true;
        r.handler = std::move(h);
        router.add(std::move(r));
    };
    storeRoute("PUT", [&w, &store](Call& c) { return storePut(w, store, c); });
    storeRoute("GET", [&w, &store](Call& c) { return storeGet(w, store, c); });

    auto admin = [&](const char* method, const char* path, Handler h) { router.addAdmin(method, path, std::move(h)); };
    admin("GET", "objects", [&store](Call&) { return adminOk({{"objects", store.list()}}); });
    admin("POST", "objects/clear", [&store](Call&) {
        store.clear();
        return adminOk();
    });
    // {"count": n, "status": 500}
    admin("POST", "objects/fail", [&store](Call& c) {
        // Missing fields fall back to one failure with status 500.
        store.failNext(c.body.value("count").toInt(1), c.body.value("status").toInt(500));
        return adminOk();
    });
    // {"count": n, "ms": 3000}
    admin("POST", "objects/stall", [&store](Call& c) {
        store.stallNext(c.body.value("count").toInt(1), c.body.value("ms").toInt(0));
        return adminOk();
    });
    admin("POST", "sts/expire", [&w](Call&) { return adminOk({{"expired", w.expireSts()}}); });
}

}  // namespace cloudsim
