/*
 * Each upload builds a short-lived client from the credentials passed in, derives an object key
 * from the file name or from the user id and time, and sends the file by path with one PutObject
 * call. The constructor behind instance() initialises the SDK, so it is ready before an upload
 * builds its client. Nothing about an account or a bucket stays in the object between calls. The
 * outcome is a bool plus a log line, and a failed put is not tried again.
 */
#include "Common/OSS.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <ossclient.h>

#include "Common/InstallSettings.h"
#include "Common/Log.h"

namespace {

// Hands the SDK the same three values each time it asks and never refreshes them. That suits a
// client that lives for one upload call: the temporary token has to stay valid until that call
// ends.
class StsCredentialsProvider : public oss::CredentialsProvider {
public:
    StsCredentialsProvider(std::string id, std::string secret, std::string token)
        : m_id(std::move(id)), m_secret(std::move(secret)), m_token(std::move(token)) {}
    oss::Credentials getCredentials() override { return oss::Credentials(m_id, m_secret, m_token); }

private:
    std::string m_id;
    std::string m_secret;
    std::string m_token;
};

// The SDK asks this after a failed request, and the answer ends the request at once. One file
// therefore costs at most one kTransferLimitMs, 120 seconds; with two retries allowed it could
// hold the worker for 360.
class NoRetryStrategy : public oss::RetryStrategy {
public:
    bool shouldRetry(const oss::OssError&, long) const override { return false; }
    long calcDelayTimeMs(const oss::OssError&, long) const override { return 0; }
};

// For text that goes to the service, such as keys and bucket names. Local file paths use
// toLocal8Bit instead, because they are opened through the file system's own encoding.
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::unique_ptr<oss::OssClient> MakeClient(const QString& accessKeyId, const QString& accessKeySecret,
                                           const QString& securityToken, const QString& endpoint,
                                           const QString& region) {
    oss::ClientConfiguration configuration;
    configuration.signatureVersion = oss::SignatureVersionType::V4;
    configuration.requestTimeoutMs = OssUploader::kStallLimitMs;
    configuration.connectTimeoutMs = OssUploader::kConnectTimeoutMs;
    configuration.transferTimeoutMs = OssUploader::kTransferLimitMs;
    configuration.retryStrategy = std::make_shared<NoRetryStrategy>();
    configuration.caFile = InstallSettings::instance().CaFile().toLocal8Bit().toStdString();
    configuration.connectTo = Utf8(InstallSettings::instance().OssConnectTo());
    auto provider =
        std::make_shared<StsCredentialsProvider>(Utf8(accessKeyId), Utf8(accessKeySecret), Utf8(securityToken));
    auto client = std::make_unique<oss::OssClient>(Utf8(endpoint), provider, configuration);
    // V4 signatures include the region, so it must be set before the client sends its first
    // request.
    client->SetRegion(Utf8(region));
    return client;
}

}  // namespace

OssUploader::OssUploader() { oss::InitializeSdk(); }

OssUploader& OssUploader::instance() {
    // The lock covers both the test and the creation, so two workers arriving first at the same
    // moment still create one object and initialise the SDK once.
    static QMutex mutex;
    static OssUploader* s_instance = nullptr;
    QMutexLocker lock(&mutex);
    if (!s_instance) s_instance = new OssUploader();  // never destroyed
    return *s_instance;
}

// Strips slashes at both ends only: "/a//b/" gives "a//b". For "///" the first loop runs begin up
// to end, the second has nothing left to do, and the result is empty.
QString OssUploader::TrimSlashes(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('/')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char('/')) --end;
    return text.mid(begin, end - begin);
}

// Only the file name enters the key, not its local folder: prefix "/logs/" and path "/tmp/a.log"
// give "logs/a.log". An empty prefix, or one made of slashes alone, gives just "a.log", with no
// leading slash.
QString OssUploader::FileKey(const QString& keyPrefix, const QString& filePath) {
    const QString prefix = TrimSlashes(keyPrefix);
    const QString name = QFileInfo(filePath).fileName();
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

QString OssUploader::PhotoKey(const QString& userId, const QDateTime& at, const QString& filePath) {
    // suffix() is the part after the last dot, so "me.JPG" gives "jpg" and "me.old.png" gives
    // "png". A name without a dot is stored as png.
    QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix.isEmpty()) suffix = QStringLiteral("png");
    const QString folder = TrimSlashes(userId);
    return QStringLiteral("avatar/") + (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
           at.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.') + suffix;
}

// Puts the bucket in front of the endpoint as a host name, so endpoint must come without a scheme.
// This only builds text and asks the service nothing; a missing part gives an empty string, not a
// broken address.
QString OssUploader::ObjectAddress(const QString& bucket, const QString& endpoint, const QString& key) {
    if (bucket.isEmpty() || endpoint.isEmpty() || key.isEmpty()) return QString();
    return QStringLiteral("https://") + bucket + QLatin1Char('.') + endpoint + QLatin1Char('/') + TrimSlashes(key);
}

// One client serves the whole list, and a file that is missing or fails does not stop the ones
// after it. After a false result, uploaded tells the caller which files did arrive; paths are
// appended to it as they were passed in, and earlier entries are kept.
bool OssUploader::uploadLogFiles(const QStringList& filePaths, const QString& accessKeyId,
                                 const QString& accessKeySecret, const QString& securityToken,
                                 const QString& bucket, const QString& endpoint, const QString& region,
                                 const QString& keyPrefix, QStringList* uploaded) {
    if (filePaths.isEmpty()) return true;
    const std::unique_ptr<oss::OssClient> client =
        MakeClient(accessKeyId, accessKeySecret, securityToken, endpoint, region);
    bool allStored = true;
    for (const QString& path : filePaths) {
        const QFileInfo info(path);
        // A folder passes exists(), so isFile() is needed to refuse it as well.
        if (!info.exists() || !info.isFile()) {
            LOG(ERROR) << "uploadLogFiles file not found, path=" << path;
            allStored = false;
            continue;
        }
        const QString key = FileKey(keyPrefix, path);
        const oss::PutObjectOutcome outcome =
            client->PutObject(Utf8(bucket), Utf8(key), info.absoluteFilePath().toLocal8Bit().toStdString());
        LOG(INFO) << "uploadLogFiles success=" << outcome.isSuccess()
                  << " address=" << ObjectAddress(bucket, endpoint, key) << " path=" << path
                  << " error=" << outcome.error().Message();
        if (outcome.isSuccess()) {
            if (uploaded) uploaded->append(path);
        } else {
            allStored = false;
        }
    }
    return allStored;
}

bool OssUploader::UploadUserPhoto(QString& address, const QString& filePath, const QString& accessKeyId,
                                  const QString& accessKeySecret, const QString& securityToken,
                                  const QString& bucket, const QString& endpoint, const QString& region,
                                  const QString& userId) {
    const QFileInfo info(filePath);
    // This return leaves address untouched.
    if (!info.exists() || !info.isFile()) return false;
    const QString key = PhotoKey(userId, QDateTime::currentDateTime(), filePath);
    const std::unique_ptr<oss::OssClient> client =
        MakeClient(accessKeyId, accessKeySecret, securityToken, endpoint, region);
    const oss::PutObjectOutcome outcome =
        client->PutObject(Utf8(bucket), Utf8(key), info.absoluteFilePath().toLocal8Bit().toStdString());
    // Set before the result is looked at, so a filled address does not prove that the photo was
    // stored; callers must go by the return value.
    address = ObjectAddress(bucket, endpoint, key);
    LOG(INFO) << "UploadUserPhoto success=" << outcome.isSuccess() << " address=" << address
              << " path=" << filePath << " error=" << outcome.error().Message();
    return outcome.isSuccess();
}
