/*
 * Sends signed requests and settles each through one exit. startRequest files the reply and its
 * callback in m_pending under a process-wide id, and its due time in m_deadlines; the reply's
 * signals and the shared timer then lead back by that id to handleResponse, which drops the entry
 * before calling back. A missing entry therefore means the request is settled, and late signals
 * for it do nothing. Deadlines of settled requests are not removed early: they stay listed until
 * due and then find no entry.
 */
#include "Common/NetworkHandler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <atomic>
#include <climits>

#include "BL/utils/DevUtil.h"
#include "BL/utils/httpsrequest.h"
#include "Common/Constants.h"
#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "Common/TrustedSsl.h"
#include "Common/RequestManage.h"

namespace {
std::atomic<long> g_nextRequestId{0};

// Whether the address is a bucket's: "<bucket>.<object-storage endpoint>".
bool IsBucketAddress(const QUrl& url) {
    const QString host = url.host();
    for (const char* key : {"china", "europe", "america", "singapore"}) {
        // The added dot demands a bucket label in front, so the bare endpoint does not match; an
        // unset endpoint is skipped because it would leave just "." as the suffix.
        const QString endpoint = InstallSettings::instance().OssEndpoint(QLatin1String(key));
        if (!endpoint.isEmpty() && host.endsWith(QLatin1Char('.') + endpoint, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// A bucket address goes to the installation's object-storage connect-to address when one is set; the
// Host header and the certificate check keep the bucket's name.
void RouteObjectStorage(QNetworkRequest& request) {
    const QString connectTo = InstallSettings::instance().OssConnectTo();
    QUrl url = request.url();
    if (connectTo.isEmpty() || url.scheme() != QLatin1String("https")) return;
    const QString host = url.host();
    if (!IsBucketAddress(url)) return;
    // The setting is "host:port", split at its last colon: "gateway:8443" gives host "gateway" and
    // port 8443. The Host header is set explicitly because it would otherwise follow the new
    // address.
    const int colon = connectTo.lastIndexOf(QLatin1Char(':'));
    request.setRawHeader("Host", host.toUtf8());
    request.setPeerVerifyName(host);
    url.setHost(connectTo.left(colon));
    url.setPort(connectTo.mid(colon + 1).toInt());
    request.setUrl(url);
}
}  // namespace

NetworkHandler::NetworkHandler(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_deadlineTimer(new QTimer(this)) {
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &NetworkHandler::onDeadline);
    m_clock.start();
}

NetworkHandler::~NetworkHandler() {
    // Nothing pending may call back while the replies go down with the manager.
    for (const Pending& p : qAsConst(m_pending)) p.reply->disconnect(this);
    m_pending.clear();
    m_deadlines.clear();
    // Deleted here, not left to QObject's child clean-up, which runs only after m_pending and the
    // other members are destroyed.
    delete m_manager;
}

long NetworkHandler::NextRequestId() { return g_nextRequestId.load(); }

QSslConfiguration NetworkHandler::SslConfiguration() {
    if (m_sslReady) return m_ssl;
    m_ssl = TrustedSslConfiguration();
    m_sslReady = true;
    return m_ssl;
}

// A cached signature is reused only for the same second and the same app key, so a key changed in
// the settings takes effect on the next request.
QByteArray NetworkHandler::SignatureFor(qint64 seconds) {
    const QString appKey = InstallSettings::instance().AppKey();
    if (seconds != m_signatureSeconds || appKey != m_signatureKey || m_signature.isEmpty()) {
        m_signature = RequestManage::Signature(seconds).toUtf8();
        m_signatureSeconds = seconds;
        m_signatureKey = appKey;
    }
    return m_signature;
}

void NetworkHandler::startRequest(int method, const QUrl& url, const QString& accessToken,
                                  const QByteArray& body, int timeoutMs, Callback callback) {
    if (method != Get && method != Post) return;
    const long id = g_nextRequestId.fetch_add(1);

    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https")) request.setSslConfiguration(SslConfiguration());
    const qint64 seconds = DevUtil::CurrentUnixSeconds();
    const QByteArray version = APP_VERSION.toUtf8();
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("AppVersion", version);
    request.setRawHeader("App-Id", "Norvik");
    request.setRawHeader("Project-Id", "Norvik Security");
    request.setRawHeader("AppSource", "NORVIK-SECURITY");
    // The store reads an Authorization as its own signature and refuses a bearer token (the photo is
    // public there): a bucket address gets none.
    if (!IsBucketAddress(url)) request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("sig", SignatureFor(seconds));
    request.setRawHeader("Terminal", DevUtil::GetDevId().toUtf8());
    request.setRawHeader("pcv", version);
    request.setRawHeader("nk-uuid", version);
    RouteObjectStorage(request);

    QNetworkReply* reply = method == Get ? m_manager->get(request) : m_manager->post(request, body);
    // Filed before the signals are connected, so each handler can look the request up by id.
    m_pending.insert(id, Pending{reply, std::move(callback), false});
    connect(reply, &QNetworkReply::finished, this, [this, id] { onFinished(id); });
    connect(reply, &QNetworkReply::errorOccurred, this,
            [this, id](QNetworkReply::NetworkError code) { onError(id, int(code)); });
    // total is -1 while the length is unknown, and then only the bytes received can trip the
    // limit; a declared length over it ends the request early.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64 received, qint64 total) {
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) abandon(id, "startRequest reply too large.");
    });
    // At 5000 ms on the clock, a 3000 ms time-out falls due at 8000. A negative time-out counts as
    // 0 and is due at once.
    m_deadlines.emplace(m_clock.elapsed() + qMax(0, timeoutMs), id);
    scheduleDeadline();
}

void NetworkHandler::scheduleDeadline() {
    if (m_deadlines.empty()) {
        m_deadlineTimer->stop();
        return;
    }
    const qint64 wait = qMax<qint64>(0, m_deadlines.begin()->first - m_clock.elapsed());
    // A timer that fires sooner than needed is left alone: with 200 ms to go and a new deadline in
    // 500 ms, onDeadline runs first at 200 and rearms for the rest. The other way round, it is
    // restarted.
    if (m_deadlineTimer->isActive() && m_deadlineTimer->remainingTime() <= wait) return;
    m_deadlineTimer->start(int(qMin<qint64>(wait, INT_MAX)));
}

void NetworkHandler::onDeadline() {
    const qint64 now = m_clock.elapsed();
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
        const long id = m_deadlines.begin()->second;
        // Erased before onTimeout, whose callback may send a new request and so change
        // m_deadlines; the loop looks up the first entry afresh each time.
        m_deadlines.erase(m_deadlines.begin());
        onTimeout(id);
    }
    scheduleDeadline();
}

void NetworkHandler::onFinished(long requestId) {
    const auto it = m_pending.constFind(requestId);
    if (it == m_pending.constEnd() || it->timedOut) return;
    handleResponse(it->reply, requestId, it->callback);
}

// A failed reply emits errorOccurred and then finished. The first settles the request, so
// onFinished has nothing left to do and the callback runs once.
void NetworkHandler::onError(long requestId, int code) {
    const auto it = m_pending.constFind(requestId);
    if (it == m_pending.constEnd() || it->timedOut) return;
    LOG(ERROR) << "startRequest error:" << code;
    handleResponse(it->reply, requestId, it->callback);
}

void NetworkHandler::onTimeout(long requestId) { abandon(requestId, "startRequest timed out."); }

void NetworkHandler::abandon(long requestId, const char* why) {
    const auto it = m_pending.find(requestId);
    if (it == m_pending.end() || it->timedOut || !it->reply->isRunning()) return;
    it->timedOut = true;
    QNetworkReply* reply = it->reply;
    const Callback callback = it->callback;
    // The cancellation raises the error and finish events, which find the request timed out.
    reply->abort();
    LOG(ERROR) << why;
    // The callback gets the reply's own cancellation text; the reason in why goes only to the log.
    handleResponse(reply, requestId, callback);
}

// Takes the callback by value, because removing the entry from m_pending destroys the stored copy
// before the call.
void NetworkHandler::handleResponse(QNetworkReply* reply, long requestId,
                                    std::function<void(QByteArray, bool)> callback) {
    if (!reply) return;
    QByteArray data;
    bool success = true;
    if (reply->error() != QNetworkReply::NoError) {
        data = reply->errorString().toUtf8();
        success = false;
        LOG(ERROR) << "handleResponse Error occurred for request" << requestId << ":" << data;
    } else {
        data = reply->readAll();
        if (data.size() > kMaxReplyBytes) {
            LOG(ERROR) << "handleResponse reply too large for request" << requestId;
            data = QByteArrayLiteral("reply too large");
            success = false;
        }
    }
    // Forget the request before calling back, so that a callback that sends again finds clean state.
    m_pending.remove(requestId);
    reply->disconnect(this);
    reply->deleteLater();
    if (callback) callback(data, success);
}
