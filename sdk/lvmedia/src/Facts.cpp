/*
 * Finds out what a device is like: picture sizes, frame rate, sound format, delays and recordings.
 * resolveFacts first looks for facts set in code and, when there are none, posts the device id as
 * JSON to the device cloud. The reply is gathered by collect, parsed under size and depth limits,
 * and read field by field through Reader, which notes errors in one flag instead of stopping.
 * Malformed replies and network failures come back as Unreachable, while a reply code other than
 * 200 means Unknown.
 */
#include "Facts.h"

#include <curl/curl.h>
#include <json/json.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "SimState.h"

#ifdef LVMEDIA_HAVE_IOT
#include "iotendpoint.h"
// Weak, so that the library also loads beside an IoT layer without these (no device cloud then).
IotEndpoint iotGetEndpoint() __attribute__((weak));
std::string iotSessionValue() __attribute__((weak));
#endif

namespace lvmedia {
namespace {

struct Endpoint {
    std::string url;
    std::string caFile;
    std::string session;
};

// Both functions are weak, so their addresses are tested before the calls. A missing one leaves
// its fields empty, and resolveFacts answers an empty url with Unreachable.
Endpoint endpoint() {
    Endpoint e;
#ifdef LVMEDIA_HAVE_IOT
    if (iotGetEndpoint) {
        const IotEndpoint ep = iotGetEndpoint();
        e.url = ep.deviceCloudUrl;
        e.caFile = ep.caFile;
    }
    if (iotSessionValue) e.session = iotSessionValue();
#endif
    return e;
}

// Returning fewer bytes than were offered makes curl fail the transfer. Dividing the remaining
// room by n avoids an overflow in size * n: with 1040000 bytes held, 8576 are left, so a chunk
// with size 1 and n 16384 gives 8576 / 16384 = 0, and 1 > 0 refuses it.
size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    if (n != 0 && size > (kMaxFactsReplyBytes - body->size()) / n) return 0;  // no facts reply is this large
    body->append(data, size * n);
    return size * n;
}

// Adds the installation's CA certificates to the default trust store; verification stays on.
CURLcode addCaFile(CURL*, void* sslCtx, void* user) {
    const std::string* path = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    BIO* bio = BIO_new_file(path->c_str(), "r");
    if (!bio) return CURLE_SSL_CACERT_BADFILE;
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        // The store takes its own reference, so the one from the PEM reader is freed in either
        // case.
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    // Reaching the end of the file leaves a PEM error in this thread's OpenSSL queue, where later
    // TLS calls could take it for their own failure.
    ERR_clear_error();
    BIO_free(bio);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Converts to Unix seconds. For a time of 10:00:00.250+08:00 the fraction is skipped, the offset
// is 8 * 3600 = 28800, and subtracting it gives 02:00:00 UTC. Text without an offset counts as
// UTC. On false, *out is left as it was.
bool parseIsoUtc(const std::string& text, int64_t* out) {
    int y, mo, d, h, mi, s;
    int used = 0;
    // %n does not count as a conversion, so 6 means that the date and time fields were all read.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
        return false;
    const char* rest = text.c_str() + used;
    if (*rest == '.') {
        ++rest;
        while (*rest >= '0' && *rest <= '9') ++rest;
    }
    int offset = 0;
    if (*rest == '+' || *rest == '-') {
        int oh = 0, om = 0;
        if (std::sscanf(rest + 1, "%2d:%2d", &oh, &om) < 1) return false;
        // An offset from UTC is at most 14 hours.
        if (oh < 0 || om < 0 || om > 59 || oh * 60 + om > 14 * 60) return false;
        offset = (*rest == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    // timegm takes the fields as UTC; mktime would shift the result by the local time zone.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    *out = static_cast<int64_t>(timegm(&tm)) - offset;
    return true;
}

// Range-checked reading of one reply: a member that is present with the wrong type or out of range
// marks the whole reply bad, so no jsoncpp conversion can throw.
class Reader {
public:
    // Once false it stays false. The getters still return a usable value after an error, so
    // parseFactsReply reads on and tests this once at the end.
    bool ok = true;

    // A whole number within [lo, hi]; an absent member gives fallback.
    int64_t integer(const Json::Value& v, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
        if (!v.isObject()) return fallback;
        const Json::Value& x = v[key];
        if (x.isNull()) return fallback;
        // wholeNumber leaves out alone when it fails, so a bad value also returns the fallback.
        // The fallback is not checked against lo and hi, which lets parseFactsReply pass -1 with a
        // range that begins at 0.
        int64_t out = fallback;
        if (!wholeNumber(x, lo, hi, &out)) ok = false;
        return out;
    }
    int integer32(const Json::Value& v, const char* key, int fallback) {
        return static_cast<int>(integer(v, key, fallback, INT32_MIN, INT32_MAX));
    }
    bool flag(const Json::Value& v, const char* key, bool fallback) {
        if (!v.isObject()) return fallback;
        const Json::Value& x = v[key];
        if (x.isBool()) return x.asBool();
        return integer(v, key, fallback ? 1 : 0, INT32_MIN, INT32_MAX) != 0;
    }
    std::string text(const Json::Value& v, const char* key) {
        if (!v.isObject()) return std::string();
        const Json::Value& x = v[key];
        if (x.isNull()) return std::string();
        if (!x.isString()) {
            ok = false;
            return std::string();
        }
        return x.asString();
    }
    // A stream size: both sides within [16, kMaxFrameSide]; a smaller one keeps the default.
    void size(const Json::Value& v, int* w, int* h) {
        if (v.isNull()) return;
        if (!v.isObject()) {
            ok = false;
            return;
        }
        // The defaults serve as fallbacks for a missing side. A side above the limit rejects the
        // reply, whereas one below 16 leaves both unchanged: 641 x 361 becomes 640 x 360, and 1280
        // x 8 is ignored.
        const int64_t ww = integer(v, "w", *w, INT32_MIN, INT32_MAX);
        const int64_t hh = integer(v, "h", *h, INT32_MIN, INT32_MAX);
        if (ww > kMaxFrameSide || hh > kMaxFrameSide) {
            ok = false;
            return;
        }
        // I420 needs even sizes.
        if (ww >= 16 && hh >= 16) {
            *w = static_cast<int>(ww) & ~1;
            *h = static_cast<int>(hh) & ~1;
        }
    }

    // The value need not be written as an integer: 25.0 passes as 25, while 25.5 is refused.
    // Infinities and NaN are turned away before the cast, whose result would be undefined for
    // them.
    static bool wholeNumber(const Json::Value& x, int64_t lo, int64_t hi, int64_t* out) {
        if (x.isInt64()) {
            const int64_t n = x.asInt64();
            if (n < lo || n > hi) return false;
            *out = n;
            return true;
        }
        if (!x.isDouble()) return false;  // also rejects unsigned values above the 64-bit range
        const double d = x.asDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(lo) ||
            d > static_cast<double>(hi))
            return false;
        *out = static_cast<int64_t>(d);
        return true;
    }
};

bool parseJson(const std::string& body, Json::Value* root) {
    // parseFactsReply can be handed a body that did not come through collect, so the limit is
    // tested here as well.
    if (body.size() > kMaxFactsReplyBytes) return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kMaxFactsDepth;
    // One JSON value and nothing after it.
    builder["failIfExtra"] = true;
    std::string errors;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        return reader->parse(body.data(), body.data() + body.size(), root, &errors);
    } catch (const std::exception&) {
        return false;  // nesting deeper than the limit
    }
}

}  // namespace

// A missing or malformed code gives Unreachable, another whole number than 200 gives Unknown.
// Values go into a local copy that starts with the struct's defaults, so *out keeps its old
// content unless the result is Ok.
FactsResult parseFactsReply(const std::string& body, lvsim::DeviceFacts* out) {
    Json::Value root;
    if (!parseJson(body, &root) || !root.isObject()) return FactsResult::Unreachable;
    int64_t code = 0;
    if (!Reader::wholeNumber(root["code"], INT32_MIN, INT32_MAX, &code)) return FactsResult::Unreachable;
    if (code != 200) return FactsResult::Unknown;
    const Json::Value& d = root["data"];
    if (!d.isObject()) return FactsResult::Unreachable;
    Reader r;
    lvsim::DeviceFacts f;
    f.online = r.flag(d, "online", f.online);
    r.size(d["hd"], &f.hdWidth, &f.hdHeight);
    r.size(d["sd"], &f.sdWidth, &f.sdHeight);
    const int fps = r.integer32(d, "fps", f.fps);
    // A rate outside 1 to 60 keeps the default without rejecting the reply. PlayerCore divides by
    // fps, so 0 must not get through.
    if (fps >= 1 && fps <= 60) f.fps = fps;
    const Json::Value& a = d["audio"];
    if (a.isObject()) {
        const int bits = r.integer32(a, "bits", f.audioBits);
        const int rate = r.integer32(a, "rate", f.audioRate);
        const int channels = r.integer32(a, "channels", f.audioChannels);
        // Each field is judged by itself: 24 bits with rate 16000 keeps the default bits but takes
        // the rate.
        if (bits == 8 || bits == 16) f.audioBits = bits;
        if (rate >= 8000 && rate <= 48000) f.audioRate = rate;
        if (channels == 1 || channels == 2) f.audioChannels = channels;
    }
    constexpr int64_t kMaxDelayMs = 60000;
    f.firstFrameDelayMs = static_cast<int>(r.integer(d, "firstFrameDelayMs", f.firstFrameDelayMs, 0, kMaxDelayMs));
    f.seekDelayMs = static_cast<int>(r.integer(d, "seekDelayMs", f.seekDelayMs, 0, kMaxDelayMs));
    f.connectType = r.integer32(d, "connectType", f.connectType);
    f.decoderType = r.integer32(d, "decoderType", f.decoderType);
    f.playbackVersion = r.integer32(d, "playbackVersion", f.playbackVersion);
    f.seekUnitMs = r.flag(d, "seekUnitMs", f.seekUnitMs);
    f.viewerLimit = std::max(0, r.integer32(d, "viewerLimit", f.viewerLimit));
    // Card and cloud times are Unix seconds within years 1970 to 2100.
    constexpr int64_t kMaxSeconds = 4102444800;
    const Json::Value& segments = d["cardSegments"];
    const Json::Value& files = d["cloudFiles"];
    if ((!segments.isNull() && !segments.isArray()) || (!files.isNull() && !files.isArray()))
        return FactsResult::Unreachable;
    // A missing list is null, has size 0 and loops zero times. The count includes entries that the
    // loops would skip.
    if (segments.size() > kMaxRecordings || files.size() > kMaxRecordings) return FactsResult::Unreachable;
    for (const Json::Value& s : segments) {
        if (!s.isObject()) continue;
        lvsim::CardSegment seg;
        // A missing begin or end becomes -1 and drops just this segment; one of the wrong type or
        // outside the range clears r.ok and so rejects the whole reply.
        seg.beginSec = r.integer(s, "begin", -1, 0, kMaxSeconds);
        seg.endSec = r.integer(s, "end", -1, 0, kMaxSeconds);
        seg.type = r.integer32(s, "type", 0);
        if (seg.beginSec >= 0 && seg.endSec > seg.beginSec) f.cardSegments.push_back(seg);
    }
    for (const Json::Value& c : files) {
        if (!c.isObject() || !c["fileName"].isString()) continue;
        lvsim::CloudFile file;
        file.fileName = c["fileName"].asString();
        if (!parseIsoUtc(r.text(c, "begin"), &file.beginSec) || !parseIsoUtc(r.text(c, "end"), &file.endSec))
            continue;
        file.streamType = r.integer32(c, "streamType", 0);
        file.recordType = r.integer32(c, "recordType", 0);
        if (file.endSec > file.beginSec) f.cloudFiles.push_back(file);
    }
    if (!r.ok) return FactsResult::Unreachable;
    *out = f;
    return FactsResult::Ok;
}

FactsResult resolveFacts(const std::string& iotId, lvsim::DeviceFacts* out,
                         const std::function<bool()>& cancelled) {
    switch (sim::facts(iotId, out)) {
        case SimFacts::Found:
            return FactsResult::Ok;
        case SimFacts::CloudOff:
            return FactsResult::Unknown;
        case SimFacts::NotSet:
            break;
    }
    const Endpoint ep = endpoint();
    if (ep.url.empty()) return FactsResult::Unreachable;

    // curl_global_init is not thread-safe in older libcurl, and several objects may get here at
    // once from their own threads.
    static std::once_flag curlOnce;
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Json::Value request;
    request["apiVersion"] = "1.0";
    request["params"]["iotId"] = iotId;
    request["clientValue"] = ep.session;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string body = Json::writeString(writer, request);
    const std::string url = ep.url + "/iot/api/_media/facts";

    // The multi interface runs the transfer in steps, so that cancelled() can be asked between
    // them; curl_easy_perform would block until the end.
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        return FactsResult::Unreachable;
    }
    std::string reply;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so body has to live until the transfer is over. The
    // same goes for ep.caFile below.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    if (!ep.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addCaFile);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &ep.caFile);
    }
    curl_multi_add_handle(multi, easy);

    bool aborted = false;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (!running) break;
        if (cancelled && cancelled()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // Stays in place when the loop broke off before the transfer finished, so that case also ends
    // as Unreachable.
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    // Messages do not survive the removal of the easy handle, so the result is copied out first.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    if (aborted || code != CURLE_OK || status != 200) return FactsResult::Unreachable;
    return parseFactsReply(reply, out);
}

}  // namespace lvmedia
