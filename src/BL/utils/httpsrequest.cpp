/*
 * Performs blocking GET and POST requests with libcurl and returns the reply body as a string.
 * Each call builds a Transfer that owns the curl handle, the header list and the reply buffer;
 * setCommon connects them, curl_easy_perform fills the buffer through WriteReply, and result
 * discards it on failure. AddExtraCa is called during TLS setup and takes its certificates from a
 * cache shared by all threads. httpsGlobalInit has to run before the first request, and log text
 * with URLs, headers or bodies goes through MaskSecrets.
 */
#include "BL/utils/httpsrequest.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QFile>
#include <mutex>
#include <vector>

#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "Common/LogMask.h"

namespace {

// Covers the whole transfer, connecting included, so it also bounds how long a calling thread is
// blocked.
constexpr long kTotalTimeoutSeconds = 10;

// libcurl calls this once per received piece, so the limit applies to the sum. Dividing the
// remaining room avoids overflow in size * count: with 4 bytes left, size 1 and count 5 gives 4 /
// 5 = 0 and is refused, while count 4 still fits.
size_t WriteReply(char* data, size_t size, size_t count, void* target) {
    auto* reply = static_cast<std::string*>(target);
    // Returning less than given makes libcurl end the transfer with a write error.
    if (count != 0 && size > (size_t(kMaxReplyBytes) - reply->size()) / count) return 0;
    reply->append(data, size * count);
    return size * count;
}

// The extra CA certificates of the installation, read once per file.
class ExtraCa {
public:
    static ExtraCa& instance() {
        static ExtraCa ca;
        return ca;
    }
    // The vector is a copy, but the certificates stay owned by the cache and are freed when
    // another file is asked for; callers must not free them.
    std::vector<X509*> certificates(const QString& file) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (file != m_file) {
            for (X509* c : m_certs) X509_free(c);
            m_certs.clear();
            // Remembered before reading, so an unreadable file is reported once and not tried
            // again until the path changes.
            m_file = file;
            QFile f(file);
            if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
                const QByteArray pem = f.readAll();
                // The BIO reads straight from pem without copying it, so pem must outlive it.
                BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
                while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) m_certs.push_back(cert);
                BIO_free(bio);
                // The read loop ends by failing to find another certificate; the error it leaves
                // in this thread's queue could otherwise be taken for a TLS failure.
                ERR_clear_error();
            } else if (!file.isEmpty()) {
                LOG(ERROR) << "Can't read the CA file " << file;
            }
        }
        return m_certs;
    }

private:
    std::mutex m_mutex;
    QString m_file;
    std::vector<X509*> m_certs;
};

// The certificates are added to the store libcurl has prepared, so they extend its trust rather
// than replace it. One that cannot be added is skipped and the transfer goes on.
CURLcode AddExtraCa(CURL*, void* sslCtx, void*) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    for (X509* cert : ExtraCa::instance().certificates(InstallSettings::instance().CaFile())) {
        // The store takes its own reference, which leaves the cache's reference intact.
        X509_STORE_add_cert(store, cert);
    }
    ERR_clear_error();
    return CURLE_OK;
}

// libcurl keeps pointers to reply and headerList, so the object must stay in place until the
// transfer has ended.
struct Transfer {
    CURL* handle = curl_easy_init();
    curl_slist* headerList = nullptr;
    std::string reply;
    QString headerLog;

    explicit Transfer(const QVector<QString>& headers) {
        for (const QString& line : headers) {
            // curl_slist_append copies the text, so the temporary UTF-8 buffer may go right away.
            headerList = curl_slist_append(headerList, line.toUtf8().constData());
            // The signature is never written to the log.
            const bool signature = line.startsWith(QLatin1String("sig:"), Qt::CaseInsensitive);
            headerLog += QStringLiteral(" \n header--") + (signature ? QStringLiteral("sig:<hidden>") : line);
        }
    }
    ~Transfer() {
        curl_slist_free_all(headerList);
        if (handle) curl_easy_cleanup(handle);
    }
    void setCommon(const QByteArray& url) {
        curl_easy_setopt(handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteReply);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
        // Keeps libcurl from using signals for timeouts, which is required when several threads
        // run transfers.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate names the requested host.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
        // Refuses early when the server announces a size over the limit; WriteReply catches
        // replies whose size is not known beforehand.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReplyBytes));
    }
    // The reply of a transfer that completed; nothing for a failed or cut-short one, whose partial body
    // must not be read as an answer.
    std::string result(CURLcode rc) {
        if (rc != CURLE_OK) reply.clear();
        return reply;
    }
};

}  // namespace

void httpsGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adding x=1 turns "a" into "a?x=1", "a?" into "a?x=1" and "a?b=2" into "a?b=2&x=1". The data is
// not escaped here, so it must already be a valid query.
QString httpsAppendQuery(const QString& url, const QByteArray& data) {
    if (data.isEmpty()) return url;
    QString full = url;
    if (!full.contains(QLatin1Char('?'))) {
        full += QLatin1Char('?');
    } else if (!full.endsWith(QLatin1Char('?')) && !full.endsWith(QLatin1Char('&'))) {
        full += QLatin1Char('&');
    }
    return full + QString::fromUtf8(data);
}

std::string httpsGet(const QString& url, QVector<QString> headers, const QByteArray& data) {
    Transfer t(headers);
    if (!t.handle) return std::string();
    const QString full = httpsAppendQuery(url, data);
    const QByteArray fullUtf8 = full.toUtf8();
    t.setCommon(fullUtf8);
    curl_easy_setopt(t.handle, CURLOPT_HTTPGET, 1L);
    const QString head = QStringLiteral("httpsGet url:") + full + QStringLiteral(" header:") + t.headerLog +
                         QStringLiteral(" data: ") + QString::fromUtf8(data);
    // Logged before the transfer starts, so a request that hangs until the timeout is already
    // visible.
    LOG(INFO) << MaskSecrets(head);
    const CURLcode rc = curl_easy_perform(t.handle);
    if (rc == CURLE_OK) {
        LOG(INFO) << MaskSecrets(head + QStringLiteral(" \n GET Response:") + QString::fromStdString(t.reply));
    } else {
        LOG(INFO) << MaskSecrets(head) << " \n GET Error:" << curl_easy_strerror(rc);
    }
    return t.result(rc);
}

std::string httpsPost(const QString& url, QVector<QString> headers, const QByteArray& body) {
    Transfer t(headers);
    if (!t.handle) return std::string();
    const QByteArray urlUtf8 = url.toUtf8();
    t.setCommon(urlUtf8);
    // The whole body, zero bytes included; an empty body is still a POST.
    curl_easy_setopt(t.handle, CURLOPT_POST, 1L);
    curl_easy_setopt(t.handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // libcurl does not copy the body; it is the caller's buffer and must live until
    // curl_easy_perform returns.
    curl_easy_setopt(t.handle, CURLOPT_POSTFIELDS, body.constData());
    const CURLcode rc = curl_easy_perform(t.handle);
    const QString head =
        QStringLiteral("httpsPost url:") + url + t.headerLog + QStringLiteral(" data: ") + QString::fromUtf8(body);
    if (rc == CURLE_OK) {
        LOG(INFO) << MaskSecrets(head + QStringLiteral(" \n POST Response:") + QString::fromStdString(t.reply));
    } else {
        LOG(INFO) << MaskSecrets(head) << " \n httpsPost Error:" << curl_easy_strerror(rc);
    }
    return t.result(rc);
}
