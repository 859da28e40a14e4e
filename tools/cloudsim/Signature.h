#pragma once

#include <cstdint>
#include <string>

#include "HttpTypes.h"

namespace cloudsim {

// The header sets the client sends; None means the route checks no client headers.
enum class HeaderSet {
    None,
    Authorised,    // A: nine lines, token, no Timestamp
    Refresh,       // R: A plus Timestamp
    SignIn,        // S: eight lines with Timestamp
    AccountCheck,  // C: the first five lines of S
    Query,         // Q: the Qt handler's ten lines, no Timestamp
};

std::string md5Hex(const std::string& bytes);
std::string sha1Raw(const std::string& bytes);

// Lower-case hex of MD5 applied five times: first to the password zero-padded to a multiple of 4
// followed by SHA-1 of the identity, then each time to the previous 16 raw bytes.
std::string passwordDigest(const std::string& identity, const std::string& password);

// Checks a request's header lines and its signature "sig" = md5(Terminal + seconds + app key).
class SignatureCheck {
public:
    SignatureCheck(std::string appKey, int windowSeconds)
        : m_appKey(std::move(appKey)), m_window(windowSeconds) {}

    const std::string& appKey() const { return m_appKey; }
    int window() const { return m_window; }

    // True when the request carries exactly the set's lines (plus transport headers) with the right
    // values and a fresh, valid signature. On false, *why names the first fault.
    bool check(const HeaderLines& lines, HeaderSet set, int64_t now, std::string* why) const;

    // True when sig matches some second within the window around now.
    bool sigInWindow(const std::string& terminal, const std::string& sig, int64_t now) const;

private:
    std::string m_appKey;
    int m_window;
};

}  // namespace cloudsim
