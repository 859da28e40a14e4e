// The request-signing rules written down in ossclient.h.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <ctime>
#include <vector>

#include "ossclient.h"

namespace oss {

namespace {

// Gives two lower-case digits per byte, high half first: 0x3f becomes "3f". EncodeKey uses
// upper-case digits instead, so the two tables are not interchangeable.
std::string Hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

// Returns the 32 raw digest bytes, not hex, because SignPut feeds them in as the next key. They
// may contain zero bytes, hence the explicit length.
std::string Hmac(const std::string& key, const std::string& message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// Time 0 gives "19700101T000000Z". SignPut relies on the first 8 characters being the date.
std::string UtcStamp(int64_t unixSeconds) {
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm parts {};
    gmtime_r(&t, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

std::string Trim(const std::string& value) {
    const size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const size_t end = value.find_last_not_of(" \t");
    return value.substr(begin, end - begin + 1);
}

}  // namespace

// Works on bytes, so a UTF-8 character becomes several escapes: "a b" gives "a%20b" and "é" gives
// "%C3%A9". The loop variable is unsigned so that bytes from 0x80 up index the digit table
// correctly.
std::string EncodeKey(const std::string& key) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        }
    }
    return out;
}

// Builds the canonical text, hashes it into the string to sign, derives the key and then assembles
// the headers. The bucket appears in the canonical path although the request URL carries it in the
// host name.
SignedRequest SignPut(const std::string& host, const std::string& bucket, const std::string& key,
                      const std::string& contentType, uint64_t contentLength, const std::string& region,
                      const Credentials& credentials, int64_t unixSeconds) {
    SignedRequest request;
    request.date = UtcStamp(unixSeconds);
    const std::string day = request.date.substr(0, 8);

    // The map keeps the names in ascending order, which the canonical text needs; the token, when
    // present, sorts last.
    std::map<std::string, std::string> signedHeaders{{"content-type", contentType},
                                                     {"host", host},
                                                     {"x-oss-content-sha256", "UNSIGNED-PAYLOAD"},
                                                     {"x-oss-date", request.date}};
    if (!credentials.SessionToken().empty()) signedHeaders["x-oss-security-token"] = credentials.SessionToken();

    std::string headerBlock;
    std::string names;
    // Header lines and name list come from one loop, so they cannot differ in content or order.
    for (const auto& h : signedHeaders) {
        headerBlock += h.first + ":" + Trim(h.second) + "\n";
        if (!names.empty()) names += ";";
        names += h.first;
    }
    request.canonicalRequest = "PUT\n/" + bucket + "/" + EncodeKey(key) + "\n\n" + headerBlock + "\n" + names +
                               "\nUNSIGNED-PAYLOAD";
    const std::string scope = day + "/" + region + "/oss/oss4_request";
    request.stringToSign =
        "OSS4-HMAC-SHA256\n" + request.date + "\n" + scope + "\n" + Sha256Hex(request.canonicalRequest);

    // Each step's output is the key of the next, so the order matters, and day and region must
    // equal those in scope.
    std::string signingKey = Hmac("OSS4" + credentials.AccessKeySecret(), day);
    signingKey = Hmac(signingKey, region);
    signingKey = Hmac(signingKey, "oss");
    signingKey = Hmac(signingKey, "oss4_request");
    const std::string raw = Hmac(signingKey, request.stringToSign);
    request.signature = Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());

    request.headers = signedHeaders;
    // Added after names was built, so the length is sent but not covered by the signature. Writing
    // into signedHeaders earlier would change the signed text.
    request.headers["content-length"] = std::to_string(contentLength);
    request.headers["authorization"] = "OSS4-HMAC-SHA256 Credential=" + credentials.AccessKeyId() + "/" + scope +
                                       ",SignedHeaders=" + names + ",Signature=" + request.signature;
    return request;
}

}  // namespace oss
