#pragma once

#include <QMap>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QQueue>
#include <QHash>
#include <QSize>
#include <QSslConfiguration>
#include <QString>
#include <functional>

class QNetworkDiskCache;

// Fetches pictures by URL for the screens: a small in-memory cache of decoded pictures (keyed by URL and
// requested size) on top of a disk cache of the HTTP responses that survives restarts. One instance per
// process; it lives on the thread that first asks for it (the GUI thread).
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QPixmap&)>;

    static NetworkImageCache& instance();

    // Calls the callback exactly once with the picture (a null picture when there is none): at once when
    // the URL is empty or the picture is in memory, otherwise from the event loop when the fetch ends.
    // An invalid size means no scaling.
    void load(const QString& url, Callback callback, const QSize& size = QSize());
    // As above, but the callback is dropped when the receiver is gone by the time the picture arrives.
    void load(const QString& url, QObject* receiver, Callback callback, const QSize& size = QSize());
    // Same as load (the name the screens use).
    void LoadImage(const QString& url, Callback callback, const QSize& size = QSize()) {
        load(url, std::move(callback), size);
    }

    // Memory-cache key of a URL and requested size: "<md5 hex of the URL>_<w>x<h>".
    static QString CacheKey(const QString& url, const QSize& size);
    static constexpr int kMaxEntries = 100;
    static constexpr int kTransferTimeoutMs = 10000;  // stall watch: no byte for this long ends a fetch
    static constexpr int kOverallLimitMs = 30000;     // a fetch ends after this long, however it moves
    // Fetches in flight per host; more wait in the host's own queue, so a slow host holds only its own.
    static constexpr int kMaxFetchesPerHost = 4;
    static constexpr qint64 kMaxDiskCacheBytes = 50 * 1024 * 1024;  // older responses are expired first

    // Inspection and test hooks.
    bool contains(const QString& key) const;
    int memoryCount() const;
    void clearMemory();
    QString diskCacheFolder() const { return m_cacheFolder; }
    // Source of "now" in Unix seconds for the last-used times (the system clock unless replaced).
    void setClock(std::function<qint64()> clock);
    // Stall and overall limits of later fetches, in ms (the constants above unless replaced).
    void setTransferLimits(int stallMs, int overallMs);
    QNetworkAccessManager& manager() { return m_manager; }

private:
    NetworkImageCache();
    ~NetworkImageCache() override;

    struct Entry {
        QPixmap pixmap;
        qint64 lastUsed = 0;
    };

    struct Fetch {
        QUrl url;
        Callback callback;
        QSize size;
        QString key;
    };
    static QString HostOf(const QUrl& url);
    void startWaiting(const QString& host);
    void start(Fetch fetch, const QString& host);
    void finish(class QNetworkReply* reply, const Callback& callback, const QSize& size, const QString& key);
    qint64 now() const;

    QNetworkAccessManager m_manager;
    QNetworkDiskCache* m_diskCache = nullptr;
    mutable QMutex m_mutex;
    QMap<QString, Entry> m_memory;
    QString m_cacheFolder;
    std::function<qint64()> m_clock;
    QHash<QString, int> m_inFlight;          // host -> fetches running
    QHash<QString, QQueue<Fetch>> m_waiting; // host -> fetches not started yet
    int m_stallMs = kTransferTimeoutMs;
    int m_overallMs = kOverallLimitMs;
};
