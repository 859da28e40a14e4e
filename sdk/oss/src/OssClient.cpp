/*
 * Uploads a local file with one signed HTTPS PUT through libcurl and turns the result into a
 * PutObjectOutcome. PutObject repeats PutOnce for as long as the retry strategy agrees; PutOnce
 * checks its input, signs the request, sets up a fresh curl handle and runs it to the end. During
 * the transfer curl calls back into ReadChunk for file data, KeepBody for the reply and
 * WatchProgress for the stall limit. Those callbacks share the Upload and ReplyBody objects on
 * PutOnce's stack and leave flags there that explain why they ended a transfer. InitializeSdk has
 * to run before the first transfer.
 */
#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "ossclient.h"

namespace oss {

namespace {

// The system's hashed certificate folder.
const char* const kSystemCertFolder = "/etc/ssl/certs";

struct Upload {
    FILE* file = nullptr;
    // Stall watch: the last moment any byte moved either way.
    curl_off_t moved = -1;
    struct timespec lastMove {};
    long stallLimitMs = 0;
    bool stalled = false;
};

// Uses the monotonic clock, so setting the system time cannot fake or hide a stall. The nanosecond
// part may be negative: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
long MsSince(const struct timespec& then) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
}

// The counters are bytes so far, and a change in their sum restarts the clock. Since moved starts
// at -1, the first call counts as movement even with zero bytes.
int WatchProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* upload = static_cast<Upload*>(user);
    const curl_off_t moved = downloaded + uploaded;
    if (moved != upload->moved) {
        upload->moved = moved;
        clock_gettime(CLOCK_MONOTONIC, &upload->lastMove);
        return 0;
    }
    if (MsSince(upload->lastMove) > upload->stallLimitMs) {
        // The non-zero return reaches PutOnce as a general curl abort; this flag is what tells it
        // that the cause was a stall.
        upload->stalled = true;
        return 1;  // ends the transfer
    }
    return 0;
}

size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // curl passes a size of 1, so the item count from fread is also the byte count; 0 means the
    // end of the file.
    return fread(buffer, size, count, upload->file);
}

struct ReplyBody {
    std::string text;
    bool tooLong = false;
};

// The kept text never exceeds the limit, so the subtraction below cannot wrap. With 60000 bytes
// kept, 5536 more still fit; a larger chunk is refused whole, and returning 0 for it makes curl
// stop with a write error.
size_t KeepBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<ReplyBody*>(user);
    const size_t bytes = size * count;
    // An error body is short: a longer one (an endless reply among them) ends the transfer.
    if (bytes > kMaxReplyBodyBytes - body->text.size()) {
        body->tooLong = true;
        return 0;
    }
    body->text.append(data, bytes);
    return bytes;
}

// The text of <tag>...</tag> in an XML error body.
std::string XmlText(const std::string& body, const std::string& tag) {
    // A plain text search for the first match: a tag with attributes is not found and entities
    // stay undecoded. A missing tag gives an empty string, which PutOnce uses to detect a body
    // without an error code.
    const std::string open = "<" + tag + ">";
    const size_t begin = body.find(open);
    if (begin == std::string::npos) return std::string();
    const size_t end = body.find("</" + tag + ">", begin + open.size());
    if (end == std::string::npos) return std::string();
    return body.substr(begin + open.size(), end - begin - open.size());
}

// The text after the last dot decides, in either case: "a/b.JPG" is image/jpeg, while a key
// without a dot is application/octet-stream.
std::string ContentTypeFor(const std::string& key) {
    const size_t dot = key.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : key.substr(dot + 1);
    for (char& c : suffix) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (suffix == "jpg" || suffix == "jpeg") return "image/jpeg";
    if (suffix == "png") return "image/png";
    return "application/octet-stream";
}

}  // namespace

void InitializeSdk() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

OssClient::OssClient(const std::string& endpoint, const std::shared_ptr<CredentialsProvider>& credentialsProvider,
                     const ClientConfiguration& configuration)
    : m_endpoint(endpoint), m_credentials(credentialsProvider), m_configuration(configuration) {}

OssClient::~OssClient() = default;

PutObjectOutcome OssClient::PutObject(const std::string& bucket, const std::string& key,
                                      const std::string& filePath) const {
    PutObjectOutcome outcome = PutOnce(bucket, key, filePath);
    // attempt is the number of retries already made, so the strategy is first asked with 0; one
    // that agrees below 2 allows three transfers in total. Input errors from PutOnce are put to it
    // as well.
    for (long attempt = 0; !outcome.isSuccess() && m_configuration.retryStrategy &&
                           m_configuration.retryStrategy->shouldRetry(outcome.error(), attempt);
         ++attempt) {
        const long delay = m_configuration.retryStrategy->calcDelayTimeMs(outcome.error(), attempt);
        if (delay > 0) {
            // 1500 ms becomes 1 s and 500000000 ns; the nanosecond field must stay below one
            // second.
            struct timespec pause {delay / 1000, (delay % 1000) * 1000000L};
            nanosleep(&pause, nullptr);
        }
        // Starts from scratch: the file is reopened, the credentials are fetched again and the
        // signature gets a new date. The transfer time limit also starts anew.
        outcome = PutOnce(bucket, key, filePath);
    }
    return outcome;
}

PutObjectOutcome OssClient::PutOnce(const std::string& bucket, const std::string& key,
                                    const std::string& filePath) const {
    if (bucket.empty() || m_endpoint.empty() || key.empty())
        return PutObjectOutcome(OssError("InvalidArgument", "bucket, endpoint and key are required"));
    if (!m_credentials) return PutObjectOutcome(OssError("InvalidArgument", "no credentials"));

    // The size read here is both the length given to the signer and the number of bytes curl is
    // told to send, so the file must not change during the upload.
    struct stat info {};
    if (stat(filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return PutObjectOutcome(OssError("FileNotFound", "no regular file at " + filePath));
    Upload upload;
    upload.file = fopen(filePath.c_str(), "rb");
    if (!upload.file) return PutObjectOutcome(OssError("FileNotFound", "cannot open " + filePath));

    const std::string host = bucket + "." + m_endpoint;
    const SignedRequest signedRequest =
        SignPut(host, bucket, key, ContentTypeFor(key), static_cast<uint64_t>(info.st_size), m_region,
                m_credentials->getCredentials(), static_cast<int64_t>(time(nullptr)));

    CURL* curl = curl_easy_init();
    if (!curl) {
        fclose(upload.file);
        return PutObjectOutcome(OssError("ClientError", "curl_easy_init failed"));
    }
    // Uses the same EncodeKey as the signer, because the path sent must match the path signed byte
    // for byte.
    const std::string url = "https://" + host + "/" + EncodeKey(key);
    curl_slist* headers = nullptr;
    for (const auto& h : signedRequest.headers) {
        if (h.first == "host" || h.first == "content-length") continue;  // curl writes these
        headers = curl_slist_append(headers, (h.first + ": " + h.second).c_str());
    }
    // A header name without a value removes curl's own "Expect: 100-continue", so the body goes
    // out without waiting for an interim reply.
    headers = curl_slist_append(headers, "Expect:");
    curl_slist* connectTo = nullptr;
    if (!m_configuration.connectTo.empty())
        connectTo = curl_slist_append(connectTo, (host + ":443:" + m_configuration.connectTo).c_str());

    ReplyBody body;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps curl from using signals for its time-outs, which is needed in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_configuration.caFile.empty()) {
        // The extra bundle is trusted beside the system's certificates, never instead of them.
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_configuration.caFile.c_str());
        struct stat systemCerts {};
        if (stat(kSystemCertFolder, &systemCerts) == 0 && S_ISDIR(systemCerts.st_mode))
            curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCertFolder);
    }
    if (connectTo) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_configuration.connectTimeoutMs);
    // The whole transfer is bounded too: a reply dripping one byte at a time never stalls.
    if (m_configuration.transferTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_configuration.transferTimeoutMs);
    // The request time-out is a stall limit: no byte moving either way for that long ends the transfer.
    upload.stallLimitMs = m_configuration.requestTimeoutMs;
    // The stall clock also runs while connecting, when no bytes are counted. A stall limit of 0
    // does not switch the watch off, unlike a transfer limit of 0.
    clock_gettime(CLOCK_MONOTONIC, &upload.lastMove);
    // Progress calls are off by default in curl; without this line WatchProgress would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, WatchProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &upload);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // curl does not copy these lists, so they may be freed only after the transfer; freeing a null
    // list is allowed.
    curl_slist_free_all(headers);
    curl_slist_free_all(connectTo);
    curl_easy_cleanup(curl);
    fclose(upload.file);

    // The flags come before the general result test, since a stall or an overlong body also makes
    // result differ from CURLE_OK and would be reported as ClientError.
    if (upload.stalled) return PutObjectOutcome(OssError("RequestTimeout", "no progress within the request time-out"));
    if (result == CURLE_OPERATION_TIMEDOUT)
        return PutObjectOutcome(OssError("RequestTimeout", "the transfer ran beyond its time limit"));
    if (body.tooLong) return PutObjectOutcome(OssError("InvalidResponse", "the reply body is too long"));
    if (result != CURLE_OK) {
        OssError error("ClientError", errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(result)));
        return PutObjectOutcome(error);
    }
    // Redirects are not followed, so a 3xx reply ends up below as a failure, as does a 2xx other
    // than 200.
    if (status == 200) return PutObjectOutcome::Success();
    OssError error(XmlText(body.text, "Code"), XmlText(body.text, "Message"));
    // A 503 with an HTML body becomes "HttpError", "HTTP status 503". The status is set afterwards
    // because this assignment replaces the whole object.
    if (error.Code().empty()) error = OssError("HttpError", "HTTP status " + std::to_string(status));
    error.setStatus(static_cast<int>(status));
    return PutObjectOutcome(error);
}

}  // namespace oss
