#include "Common/NetworkImageCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMutexLocker>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>

#include "BL/utils/httpsrequest.h"
#include "Common/Log.h"
#include "Common/TrustedSsl.h"
#include "Platform/FileAccess.h"

NetworkImageCache& NetworkImageCache::instance() {
    static NetworkImageCache s_instance;
    return s_instance;
}

NetworkImageCache::NetworkImageCache() : QObject(nullptr) {
    m_diskCache = new QNetworkDiskCache(this);
    m_cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/network_images/";
    // Pictures of the user's cameras: readable by the user alone, and bounded on disk.
    Platform::MakeOwnerOnlyFolder(m_cacheFolder);
    m_diskCache->setCacheDirectory(m_cacheFolder);
    m_diskCache->setMaximumCacheSize(kMaxDiskCacheBytes);
    m_manager.setCache(m_diskCache);  // the manager owns the disk cache from here on
    // Follow redirects, but never from HTTPS down to plain HTTP.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkImageCache::~NetworkImageCache() = default;

QString NetworkImageCache::CacheKey(const QString& url, const QSize& size) {
    const QByteArray md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("%1_%2x%3").arg(QString::fromLatin1(md5)).arg(size.width()).arg(size.height());
}

qint64 NetworkImageCache::now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }

void NetworkImageCache::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

bool NetworkImageCache::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_memory.contains(key);
}

int NetworkImageCache::memoryCount() const {
    QMutexLocker lock(&m_mutex);
    return m_memory.size();
}

void NetworkImageCache::clearMemory() {
    QMutexLocker lock(&m_mutex);
    m_memory.clear();
}

void NetworkImageCache::load(const QString& url, QObject* receiver, Callback callback, const QSize& size) {
    QPointer<QObject> guard(receiver);
    load(
        url,
        [guard, callback = std::move(callback)](const QPixmap& pixmap) {
            if (guard.isNull()) {
                return;  // the receiver is gone: drop the picture
            }
            callback(pixmap);
        },
        size);
}

void NetworkImageCache::load(const QString& url, Callback callback, const QSize& size) {
    if (url.isEmpty()) {
        callback(QPixmap());
        return;
    }
    // Pictures come over HTTPS only, with the same trust as every other request.
    if (QUrl(url).scheme() != QLatin1String("https")) {
        LOG(WARNING) << "Image load refused, not an HTTPS address";
        callback(QPixmap());
        return;
    }
    const QString key = CacheKey(url, size);
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_memory.find(key);
        if (it != m_memory.end()) {
            it->lastUsed = now();
            const QPixmap copy = it->pixmap;
            lock.unlock();
            callback(copy);
            return;
        }
    }

    LOG(INFO) << "SSL supported:" << QSslSocket::supportsSsl();
    LOG(INFO) << "SSL library build version:" << QSslSocket::sslLibraryBuildVersionString();
    LOG(INFO) << "SSL library version:" << QSslSocket::sslLibraryVersionString();

    QNetworkRequest request{QUrl(url)};
    QSslConfiguration ssl = TrustedSslConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(kTransferTimeoutMs);

    QNetworkReply* reply = m_manager.get(request);
    // A picture over the reply size limit is no picture; the transfer ends there.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) reply->abort();
    });
    connect(
        reply, &QNetworkReply::finished, reply,
        [this, reply, callback = std::move(callback), size, key] { finish(reply, callback, size, key); },
        Qt::DirectConnection);
}

void NetworkImageCache::finish(QNetworkReply* reply, const Callback& callback, const QSize& size,
                               const QString& key) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        LOG(WARNING) << "Image load failed:" << reply->errorString();
        callback(QPixmap());
        return;
    }
    QPixmap pixmap;
    const QByteArray data = reply->readAll();
    if (data.size() <= kMaxReplyBytes) pixmap.loadFromData(data);
    if (size.isValid() && !pixmap.isNull()) {
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!pixmap.isNull()) {
        QMutexLocker lock(&m_mutex);
        m_memory.insert(key, Entry{pixmap, now()});
        if (m_memory.size() > kMaxEntries) {
            auto oldest = m_memory.begin();
            for (auto it = m_memory.begin(); it != m_memory.end(); ++it) {
                if (it->lastUsed < oldest->lastUsed) {
                    oldest = it;  // strict: of equal times the first in key order stays the candidate
                }
            }
            m_memory.erase(oldest);
        }
    }
    callback(pixmap);
}
