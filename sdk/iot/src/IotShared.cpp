/*
 * Keeps the process-wide endpoint, session and test controls behind one mutex, and sends JSON
 * requests to the device cloud through libcurl. Readers receive copies and writers replace whole
 * values, so no reference into the state is used after the lock is released. A request takes the
 * calling thread's own transfer handle, sets all its options again, runs it and turns the result
 * into an HttpReply. The certificates of the extra CA file live beside that handle and are added
 * to the TLS context of its new connections. The exported setters at the end write the same state
 * that the iotlib accessors read.
 */
#include "IotShared.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <iterator>
#include <vector>

namespace iotlib {

namespace {

struct SharedState {
    std::mutex mutex;
    IotEndpoint endpoint;
    Session session;
    ResponderSnapshot responder;
    iotsim::OaMode oaMode = iotsim::OaMode::Normal;
    std::function<bool(const std::string&)> oaAccepts;
};

SharedState& state() {
    static SharedState* shared = new SharedState();  // never destroyed: worker threads may outlive statics
    return *shared;
}

void curlInitOnce() {
    static std::once_flag once;
    // libcurl's global setup has to be complete before a handle is used. call_once makes threads
    // that post for the first time together wait for the one doing it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collectBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    // Dividing instead of multiplying avoids an overflow of size * count. With 1000 bytes left and
    // size 1, a count of 1000 gives 1 > 1 and is taken, while 1001 gives 1 > 0 and is refused. The
    // body never exceeds the limit, so the subtraction cannot wrap.
    if (count != 0 && size > (kMaxReplyBytes - body->size()) / count) return 0;  // ends the transfer
    body->append(data, size * count);
    return size * count;
}

int abortWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    // A result other than 0 makes libcurl abort the transfer. A null flag means that the request
    // cannot be cancelled.
    return flag && flag->load() ? 1 : 0;
}

// The certificates of one PEM file, read once and added to each new connection's context.
class ExtraCertificates {
public:
    explicit ExtraCertificates(const std::string& file) {
        if (file.empty()) return;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // An unreadable file does not stop requests: the list stays empty and connections rely
            // on the system store alone.
            std::fprintf(stderr, "iot: cannot read the CA file %s\n", file.c_str());
            return;
        }
        const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The BIO reads from pem's memory without copying it, so it has to be freed before pem
        // goes out of scope.
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        if (!bio) return;
        while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) m_certs.push_back(cert);
        BIO_free(bio);
        // The loop ends through a failed read, which leaves an error in this thread's OpenSSL
        // queue. Left there, it could be taken for an error of a later TLS call.
        ERR_clear_error();
    }
    ~ExtraCertificates() {
        for (X509* cert : m_certs) X509_free(cert);
    }
    // m_certs owns one reference to each certificate; a copied object would release them a second
    // time.
    ExtraCertificates(const ExtraCertificates&) = delete;
    ExtraCertificates& operator=(const ExtraCertificates&) = delete;

    // CURLOPT_SSL_CTX_FUNCTION: adds the certificates to the store of the connection's context.
    static CURLcode addToContext(CURL*, void* sslCtx, void* self) {
        // The store still belongs to the context and is not freed here. Adding a certificate takes
        // a reference of its own, so the list stays usable for the next connection.
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
        for (X509* cert : static_cast<ExtraCertificates*>(self)->m_certs) X509_STORE_add_cert(store, cert);
        ERR_clear_error();  // a certificate already in the store is not an error here
        return CURLE_OK;
    }

private:
    std::vector<X509*> m_certs;
};

}  // namespace

IotEndpoint endpoint() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().endpoint;
}

Session session() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().session;
}

void setSession(const Session& value) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().session = value;
}

ResponderSnapshot responder() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().responder;
}

iotsim::OaMode oaMode() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().oaMode;
}

bool oaAccepts(const std::string& authCode) {
    std::function<bool(const std::string&)> accepts;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        accepts = state().oaAccepts;
    }
    // The predicate runs after the lock is released. It may therefore call the setters of this
    // state, which would deadlock on the non-recursive mutex otherwise. With no predicate set,
    // every code but the empty one is accepted.
    return accepts ? accepts(authCode) : !authCode.empty();
}

std::string joinUrl(const std::string& base, const std::string& path) {
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    // "base//" with "iot" and "base" with "/iot" both give "base/iot". Only slashes at the end of
    // base are removed; extra ones at the start of path stay.
    if (path.empty() || path.front() != '/') url += '/';
    return url + path;
}

std::string randomHex(int bytes) {
    // bytes must not be negative: the cast would turn it into a huge size and the vector would
    // throw.
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    if (RAND_bytes(raw.data(), bytes) != 1) {
        // Not expected; fall back to a non-repeating but predictable value rather than no value.
        static std::atomic<unsigned> counter{0};
        for (auto& b : raw) b = static_cast<unsigned char>(++counter * 131u);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : raw) {
        // High half first, so the byte 0x3f becomes "3f".
        text += digits[b >> 4];
        text += digits[b & 0x0f];
    }
    return text;
}

namespace {

// One transfer handle per thread, reset before each request so its connections and TLS sessions are
// reused, with the extra trust certificates read once; a different trust file starts afresh.
class ThreadTransfer {
public:
    ~ThreadTransfer() { drop(); }
    CURL* get(const std::string& caFile) {
        // Dropping the handle also closes its kept connections, which were verified against the
        // previous trust file and must not serve a request made with another one.
        if (m_curl && caFile != m_caFile) drop();
        if (!m_curl) {
            m_curl = curl_easy_init();
            m_caFile = caFile;
            m_extra = std::make_unique<ExtraCertificates>(caFile);
        } else {
            // The reset clears every option but keeps connections and TLS sessions, so postJson
            // has to set all options again for each request.
            curl_easy_reset(m_curl);
        }
        return m_curl;
    }
    ExtraCertificates* extra() const { return m_extra.get(); }

private:
    void drop() {
        // The handle goes first because its options hold a pointer to the certificates released
        // below.
        if (m_curl) curl_easy_cleanup(m_curl);
        m_curl = nullptr;
        m_extra.reset();
    }

    CURL* m_curl = nullptr;
    std::string m_caFile;
    std::unique_ptr<ExtraCertificates> m_extra;
};

ThreadTransfer& threadTransfer() {
    // A libcurl handle may be used by one thread at a time. One per thread needs no lock, and it
    // is cleaned up when the thread ends.
    thread_local ThreadTransfer transfer;
    return transfer;
}

}  // namespace

HttpReply postJson(const std::string& url, const std::string& body, const std::string& caFile,
                   const std::atomic<bool>* cancel) {
    curlInitOnce();
    HttpReply reply;
    ThreadTransfer& transfer = threadTransfer();
    CURL* curl = transfer.get(caFile);
    if (!curl) {
        reply.error = "cannot create a transfer";
        return reply;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // libcurl does not copy the body, so it has to stay unchanged until the transfer returns. The
    // size given above lets it contain null characters.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &ExtraCertificates::addToContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, transfer.extra());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // Refuses a reply whose announced length is too large; collectBody catches one that grows past
    // the limit without announcing it.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    // Despite its name this has to be 0: otherwise libcurl does not call the progress function and
    // cancel has no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &abortWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    const CURLcode rc = curl_easy_perform(curl);
    // Success means that an HTTP reply arrived, whatever its status: a 404 or 500 is completed
    // too, and the caller has to judge it. After a failure the partial body is dropped.
    if (rc == CURLE_OK) {
        reply.completed = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    } else {
        reply.error = curl_easy_strerror(rc);
        reply.body.clear();
    }
    // libcurl uses the header list without copying it, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    // The handle stays with the thread for its next request, but no pointer into this call.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    return reply;
}

}  // namespace iotlib

extern "C" void iotSetEndpoint(const IotEndpoint& endpoint) {
    std::lock_guard<std::mutex> lock(iotlib::state().mutex);
    // A login already running works on its own copy and keeps the old endpoint; the next one picks
    // up this value.
    iotlib::state().endpoint = endpoint;
}

namespace iotsim {

void setResponder(Responder responder, int delayMs) {
    std::lock_guard<std::mutex> lock(iotlib::state().mutex);
    // The responder and its delay change together under the lock, so a snapshot never pairs a new
    // one with an old one. A delay of -5 is stored as 0.
    iotlib::state().responder = {std::move(responder), delayMs < 0 ? 0 : delayMs};
}

void clearResponder() {
    std::lock_guard<std::mutex> lock(iotlib::state().mutex);
    iotlib::state().responder = {};
}

void setOaMode(OaMode mode) {
    std::lock_guard<std::mutex> lock(iotlib::state().mutex);
    iotlib::state().oaMode = mode;
}

void setOaAccepts(std::function<bool(const std::string& authCode)> accepts) {
    std::lock_guard<std::mutex> lock(iotlib::state().mutex);
    iotlib::state().oaAccepts = std::move(accepts);
}

}  // namespace iotsim

IotEndpoint iotGetEndpoint() { return iotlib::endpoint(); }

std::string iotSessionValue() {
    // One copy keeps the flag and the token from the same moment; two separate reads could
    // straddle a logout.
    const iotlib::Session s = iotlib::session();
    return s.loggedIn ? s.token : std::string();
}
