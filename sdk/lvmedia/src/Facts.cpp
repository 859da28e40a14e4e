#include "Facts.h"

#include <curl/curl.h>
#include <json/json.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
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

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    if (body->size() > (1u << 20)) return 0;  // no facts reply is this large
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
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    ERR_clear_error();
    BIO_free(bio);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

bool parseIsoUtc(const std::string& text, int64_t* out) {
    int y, mo, d, h, mi, s;
    int used = 0;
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
        offset = (*rest == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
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

int intOf(const Json::Value& v, const char* key, int fallback) {
    const Json::Value& x = v[key];
    return x.isNumeric() ? x.asInt() : fallback;
}

bool boolOf(const Json::Value& v, const char* key, bool fallback) {
    const Json::Value& x = v[key];
    if (x.isBool()) return x.asBool();
    if (x.isNumeric()) return x.asInt() != 0;
    return fallback;
}

void sizeOf(const Json::Value& v, int* w, int* h) {
    if (!v.isObject()) return;
    const int ww = intOf(v, "w", *w), hh = intOf(v, "h", *h);
    // I420 needs even sizes.
    if (ww >= 16 && hh >= 16) {
        *w = ww & ~1;
        *h = hh & ~1;
    }
}

}  // namespace

FactsResult parseFactsReply(const std::string& body, lvsim::DeviceFacts* out) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) || !root.isObject() ||
        !root["code"].isNumeric()) {
        return FactsResult::Unreachable;
    }
    if (root["code"].asInt() != 200) return FactsResult::Unknown;
    const Json::Value& d = root["data"];
    if (!d.isObject()) return FactsResult::Unreachable;
    lvsim::DeviceFacts f;
    f.online = boolOf(d, "online", f.online);
    sizeOf(d["hd"], &f.hdWidth, &f.hdHeight);
    sizeOf(d["sd"], &f.sdWidth, &f.sdHeight);
    const int fps = intOf(d, "fps", f.fps);
    if (fps >= 1 && fps <= 60) f.fps = fps;
    const Json::Value& a = d["audio"];
    if (a.isObject()) {
        const int bits = intOf(a, "bits", f.audioBits);
        const int rate = intOf(a, "rate", f.audioRate);
        const int channels = intOf(a, "channels", f.audioChannels);
        if (bits == 8 || bits == 16) f.audioBits = bits;
        if (rate >= 8000 && rate <= 48000) f.audioRate = rate;
        if (channels == 1 || channels == 2) f.audioChannels = channels;
    }
    f.firstFrameDelayMs = std::max(0, intOf(d, "firstFrameDelayMs", f.firstFrameDelayMs));
    f.seekDelayMs = std::max(0, intOf(d, "seekDelayMs", f.seekDelayMs));
    f.connectType = intOf(d, "connectType", f.connectType);
    f.decoderType = intOf(d, "decoderType", f.decoderType);
    f.playbackVersion = intOf(d, "playbackVersion", f.playbackVersion);
    f.seekUnitMs = boolOf(d, "seekUnitMs", f.seekUnitMs);
    f.viewerLimit = std::max(0, intOf(d, "viewerLimit", f.viewerLimit));
    for (const Json::Value& s : d["cardSegments"]) {
        if (!s.isObject() || !s["begin"].isNumeric() || !s["end"].isNumeric()) continue;
        lvsim::CardSegment seg;
        seg.beginSec = s["begin"].asInt64();
        seg.endSec = s["end"].asInt64();
        seg.type = intOf(s, "type", 0);
        if (seg.endSec > seg.beginSec) f.cardSegments.push_back(seg);
    }
    for (const Json::Value& c : d["cloudFiles"]) {
        if (!c.isObject() || !c["fileName"].isString()) continue;
        lvsim::CloudFile file;
        file.fileName = c["fileName"].asString();
        if (!parseIsoUtc(c["begin"].asString(), &file.beginSec) ||
            !parseIsoUtc(c["end"].asString(), &file.endSec))
            continue;
        file.streamType = intOf(c, "streamType", 0);
        file.recordType = intOf(c, "recordType", 0);
        if (file.endSec > file.beginSec) f.cloudFiles.push_back(file);
    }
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
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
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
