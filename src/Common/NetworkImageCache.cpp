/*
 * Delivers pictures by URL through two caches. load answers from m_memory when it can; otherwise
 * the request waits in its host's queue until startWaiting finds a free slot, start sends it
 * through the manager, which consults the disk cache, and finish decodes, scales, stores and calls
 * back. Each ended fetch frees its slot and lets the next waiting one start. The mutex guards only
 * m_memory; the queues and in-flight counts have no lock, so loads belong on the instance's own
 * thread.
 */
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
#include <QTimer>

#include "BL/utils/httpsrequest.h"
#include "Common/Log.h"
#include "Common/PictureBounds.h"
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

// The size is part of the key, so one picture at two sizes takes two entries; a 64 by 48 request
// ends in "_64x48" and the default invalid size in "_-1x-1".
QString NetworkImageCache::CacheKey(const QString& url, const QSize& size) {
    const QByteArray md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("%1_%2x%3").arg(QString::fromLatin1(md5)).arg(size.width()).arg(size.height());
}

qint64 NetworkImageCache::now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }

void NetworkImageCache::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

void NetworkImageCache::setTransferLimits(int stallMs, int overallMs) {
    m_stallMs = stallMs;
    m_overallMs = overallMs;
}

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
    // Only the callback is tied to the receiver: the fetch goes on without it and the picture can
    // still reach the cache. A null receiver counts as gone, so its callback never runs.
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
            // Copied and unlocked first, because the callback may call load again and the mutex is
            // not recursive.
            const QPixmap copy = it->pixmap;
            lock.unlock();
            callback(copy);
            return;
        }
    }

    const QUrl address(url);
    const QString host = HostOf(address);
    m_waiting[host].enqueue(Fetch{address, std::move(callback), size, key});
    startWaiting(host);
}

// The port defaults to 443, so an address with ":443" and one without it share a queue and a
// limit.
QString NetworkImageCache::HostOf(const QUrl& url) { return url.host() + QLatin1Char(':') + QString::number(url.port(443)); }

// With six fetches waiting and none running, four start and two stay queued. The queue is looked
// up again after each start because erasing an emptied one invalidates its iterator.
void NetworkImageCache::startWaiting(const QString& host) {
    auto waiting = m_waiting.find(host);
    while (waiting != m_waiting.end() && !waiting->isEmpty() && m_inFlight.value(host) < kMaxFetchesPerHost) {
        Fetch fetch = waiting->dequeue();
        if (waiting->isEmpty()) m_waiting.erase(waiting);
        start(std::move(fetch), host);
        waiting = m_waiting.find(host);
    }
}

void NetworkImageCache::start(Fetch fetch, const QString& host) {
    LOG(INFO) << "SSL supported:" << QSslSocket::supportsSsl();
    LOG(INFO) << "SSL library build version:" << QSslSocket::sslLibraryBuildVersionString();
    LOG(INFO) << "SSL library version:" << QSslSocket::sslLibraryVersionString();

    QNetworkRequest request{fetch.url};
    QSslConfiguration ssl = TrustedSslConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(m_stallMs);

    ++m_inFlight[host];
    QNetworkReply* reply = m_manager.get(request);
    // The stall watch alone lets a dripping reply run for ever: each fetch also has an overall limit.
    auto* overall = new QTimer(reply);
    overall->setSingleShot(true);
    // The abort emits finished, so the caller still gets its callback, with a null picture. The
    // timer is the reply's child and goes with it.
    connect(overall, &QTimer::timeout, reply, [reply] {
        LOG(WARNING) << "Image load over the overall time limit";
        reply->abort();
    });
    overall->start(m_overallMs);
    // A picture over the reply size limit is no picture; the transfer ends there.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) reply->abort();
    });
    connect(
        reply, &QNetworkReply::finished, reply,
        [this, reply, host, callback = std::move(fetch.callback), size = fetch.size, key = fetch.key] {
            // The slot is freed before the callback runs, so a load made from inside it can use
            // the slot; a count of zero is removed to keep the map to hosts in use.
            if (--m_inFlight[host] <= 0) m_inFlight.remove(host);
            finish(reply, callback, size, key);
            startWaiting(host);
        },
        Qt::DirectConnection);
}

// A failed or oversized reply gives a null picture, which is never stored, so a later load fetches
// again.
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
    // The declared size is checked before anything is decoded.
    if (data.size() <= kMaxReplyBytes) pixmap = QPixmap::fromImage(DecodeBoundedPicture(data));
    if (size.isValid() && !pixmap.isNull()) {
        // The picture fits inside the requested box: 400 by 200 asked for at 100 by 100 becomes
        // 100 by 50, still filed under the requested size.
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!pixmap.isNull()) {
        QMutexLocker lock(&m_mutex);
        m_memory.insert(key, Entry{pixmap, now()});
        // An insert adds at most one entry, so dropping the least recently used one restores the
        // limit; the callback below uses its own copy and does not depend on the entry.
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
