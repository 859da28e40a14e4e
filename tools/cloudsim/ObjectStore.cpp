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
#include <thread>

#include "Router.h"
#include "World.h"

namespace cloudsim {

namespace {

// Region of each bucket, as the storage service lays them out.
QString regionOfBucket(const QString& bucket) {
    static const QMap<QString, QString> regions{{"norvik-china", "cn-hangzhou"},
                                                {"norvik-singapore", "ap-southeast-1"},
                                                {"norvik-america", "us-east-1"},
                                                {"norvik-europe", "eu-central-1"}};
    return regions.value(bucket);
}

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

QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Bucket and endpoint of a store host (the port dropped).
void splitHost(const std::string& hostHeader, QString* bucket, QString* endpoint) {
    QString host = QString::fromStdString(hostHeader);
    const int colon = host.lastIndexOf(':');
    if (colon > 0) host = host.left(colon);
    const int dot = host.indexOf('.');
    *bucket = host.left(dot).toLower();
    *endpoint = host.mid(dot + 1).toLower();
}

// The raw path of the request target, before any query.
QByteArray rawPath(const httplib::Request& req) {
    const size_t q = req.target.find('?');
    return QByteArray::fromStdString(q == std::string::npos ? req.target : req.target.substr(0, q));
}

// "name=value" pairs of the Authorization header after its algorithm word.
QMap<QString, QString> authorizationFields(const QString& value) {
    QMap<QString, QString> fields;
    const int space = value.indexOf(' ');
    for (const QString& part : value.mid(space + 1).split(',', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0) fields.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return fields;
}

Reply storePut(World& world, ObjectStore& store, Call& c) {
    QString bucket, endpoint;
    splitHost(c.req.get_header_value("Host"), &bucket, &endpoint);
    const QString region = regionOfBucket(bucket);
    if (region.isEmpty()) return xmlError(404, "NoSuchBucket", "The specified bucket does not exist.");
    const QByteArray path = rawPath(c.req);
    const QString key = QString::fromStdString(c.req.path).mid(1);
    if (key.isEmpty() || key.endsWith('/')) return xmlError(400, "InvalidObjectName", "The object key is invalid.");

    int failStatus = 0, stallMs = 0;
    store.takeScript(&failStatus, &stallMs);
    if (stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
    if (failStatus) return xmlError(failStatus, "InternalError", "Scripted failure.");

    const QString authorization = c.header("Authorization");
    if (!authorization.startsWith("OSS4-HMAC-SHA256 "))
        return xmlError(403, "AccessDenied", "Authorization is missing or of another algorithm.");
    const QMap<QString, QString> fields = authorizationFields(authorization);
    const QStringList credential = fields.value("Credential").split('/');
    if (credential.size() != 5 || credential[3] != "oss" || credential[4] != "oss4_request")
        return xmlError(403, "AccessDenied", "Malformed credential scope.");
    const std::optional<StsInfo> sts = world.stsByKeyId(credential[0]);
    if (!sts) return xmlError(403, "InvalidAccessKeyId", "The access key id was not issued.");
    if (sts->expiredByAdmin || c.now >= sts->expiresAt)
        return xmlError(403, "SecurityTokenExpired", "The security token has expired.");
    if (c.header("x-oss-security-token") != sts->securityToken)
        return xmlError(403, "InvalidSecurityToken", "The security token does not match.");
    if (credential[2] != region) return xmlError(403, "AccessDenied", "Wrong region for this bucket.");

    const QString date = c.header("x-oss-date");
    const QDateTime signedAt = QDateTime::fromString(date, "yyyyMMddTHHmmssZ");
    QDateTime utc = signedAt;
    utc.setTimeSpec(Qt::UTC);
    if (!signedAt.isValid() || std::llabs(utc.toSecsSinceEpoch() - c.now) > 900 || credential[1] != date.left(8))
        return xmlError(403, "RequestTimeTooSkewed", "The request date is too far from the server time.");
    if (c.header("x-oss-content-sha256") != "UNSIGNED-PAYLOAD")
        return xmlError(400, "InvalidArgument", "x-oss-content-sha256 must be UNSIGNED-PAYLOAD.");

    const QStringList signedNames = fields.value("SignedHeaders").split(';');
    for (const char* required : {"content-type", "host", "x-oss-date", "x-oss-security-token"})
        if (!signedNames.contains(required))
            return xmlError(403, "AccessDenied", QStringLiteral("%1 must be signed.").arg(required));
    std::map<QString, QString> canonicalHeaders;
    for (const QString& name : signedNames) canonicalHeaders[name] = c.header(name.toStdString()).trimmed();
    QByteArray canonical = "PUT\n/" + bucket.toUtf8() + path + "\n\n";
    for (const auto& h : canonicalHeaders) canonical += h.first.toUtf8() + ":" + h.second.toUtf8() + "\n";
    canonical += "\n" + signedNames.join(';').toUtf8() + "\nUNSIGNED-PAYLOAD";
    const QByteArray scope = credential.mid(1).join('/').toUtf8();
    const QByteArray toSign = "OSS4-HMAC-SHA256\n" + date.toUtf8() + "\n" + scope + "\n" +
                              QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
    QByteArray signingKey = hmac("OSS4" + sts->accessKeySecret.toUtf8(), date.left(8).toUtf8());
    signingKey = hmac(signingKey, region.toUtf8());
    signingKey = hmac(signingKey, "oss");
    signingKey = hmac(signingKey, "oss4_request");
    const QByteArray expected = hmac(signingKey, toSign).toHex();
    if (fields.value("Signature").toUtf8() != expected) {
        std::cerr << "cloudsim: object store: signature mismatch for " << path.constData() << std::endl;
        return xmlError(403, "SignatureDoesNotMatch", "The request signature does not match.");
    }

    ObjectStore::Object object;
    object.bytes = QByteArray::fromStdString(c.req.body);
    object.contentType = c.header("Content-Type");
    object.uid = sts->uid;
    object.storedAtMs = QDateTime::currentMSecsSinceEpoch();
    store.put(bucket, key, object);
    Reply r;
    r.status = 200;
    r.contentType = "text/plain";
    return r;
}

Reply storeGet(ObjectStore& store, Call& c) {
    QString bucket, endpoint;
    splitHost(c.req.get_header_value("Host"), &bucket, &endpoint);
    ObjectStore::Object object;
    if (!store.get(bucket, QString::fromStdString(c.req.path).mid(1), &object))
        return xmlError(404, "NoSuchKey", "The specified key does not exist.");
    Reply r;
    r.status = 200;
    r.body = object.bytes.toStdString();
    r.contentType = object.contentType.isEmpty() ? "application/octet-stream" : object.contentType.toStdString();
    return r;
}

Reply adminOk(const QJsonObject& o = QJsonObject()) {
    QJsonObject out = o;
    out.insert("ok", true);
    return jsonReply(200, out);
}

}  // namespace

void ObjectStore::put(const QString& bucket, const QString& key, const Object& object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objects.insert(bucket + "/" + key, object);
}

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

void ObjectStore::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objects.clear();
    m_failCount = 0;
    m_stallCount = 0;
}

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
    w.onReset([&store] { store.clear(); });
    auto storeRoute = [&](const char* method, Handler h) {
        Route r;
        r.method = method;
        r.path = "/";
        r.prefix = true;
        r.objectStore = true;
        r.handler = std::move(h);
        router.add(std::move(r));
    };
    storeRoute("PUT", [&w, &store](Call& c) { return storePut(w, store, c); });
    storeRoute("GET", [&store](Call& c) { return storeGet(store, c); });

    auto admin = [&](const char* method, const char* path, Handler h) { router.addAdmin(method, path, std::move(h)); };
    admin("GET", "objects", [&store](Call&) { return adminOk({{"objects", store.list()}}); });
    admin("POST", "objects/clear", [&store](Call&) {
        store.clear();
        return adminOk();
    });
    // {"count": n, "status": 500}
    admin("POST", "objects/fail", [&store](Call& c) {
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
