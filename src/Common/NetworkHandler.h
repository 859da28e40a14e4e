#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Asynchronous signed GET and POST requests of the cloud REST API over Qt's network access. Each request
// is settled once, by the first of: the reply finished, the reply failed, its time-out fired, or its body
// grew over kMaxReplyBytes; the callback then receives the body and true, or the error text and false, on
// the handler's thread.
// The handler, its replies and timers belong to the thread that created it; call startRequest there.
class NetworkHandler : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(QByteArray, bool)>;
    enum Method { Get = 0, Post = 1 };

    explicit NetworkHandler(QObject* parent = nullptr);
    // Pending requests are dropped: their callbacks are never called.
    ~NetworkHandler() override;

    // method: 0 GET, 1 POST (body sent only by a POST); any other value sends nothing and never calls back.
    void startRequest(int method, const QUrl& url, const QString& accessToken, const QByteArray& body,
                      int timeoutMs, Callback callback);

    // The id the next request of any handler of the process will take.
    static long NextRequestId();

public slots:
    void handleResponse(QNetworkReply* reply, long requestId, std::function<void(QByteArray, bool)> callback);

private:
    // One pending request. Time-outs are kept in one deadline list with a single timer, so that a burst
    // of requests does not register one event-loop timer each.
    struct Pending {
        QNetworkReply* reply = nullptr;
        Callback callback;
        bool timedOut = false;
    };

    void onFinished(long requestId);
    void onError(long requestId, int code);
    void onTimeout(long requestId);
    // Settles a request still running as failed: its time-out, or a body over the size limit.
    void abandon(long requestId, const char* why);
    void onDeadline();
    void scheduleDeadline();
    QSslConfiguration SslConfiguration();
    // The request signature changes once a second; a burst of requests shares it.
    QByteArray SignatureFor(qint64 seconds);

    QNetworkAccessManager* m_manager;
    QHash<long, Pending> m_pending;
    std::multimap<qint64, long> m_deadlines;  // ms on m_clock -> request id
    QTimer* m_deadlineTimer;
    QElapsedTimer m_clock;
    bool m_sslReady = false;
    QSslConfiguration m_ssl;
    qint64 m_signatureSeconds = -1;
    QString m_signatureKey;
    QByteArray m_signature;
};
