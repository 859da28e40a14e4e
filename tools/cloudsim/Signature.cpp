/*
 * Checks that a request carries the header lines its route's set demands and that "sig" is the MD5
 * of terminal, time in seconds and app key. check() first compares the lines with the set from
 * linesOf(), then the bearer form, then the signature, and stops at the first failure with a
 * reason in why. The digest helpers below it serve both this check and the password digest.
 */
#include "Signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace cloudsim {

namespace {

// Returns raw bytes, 16 for MD5 and 20 for SHA-1. They may include zeros, so the string is built
// with an explicit length.
std::string digestRaw(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr);
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string toHex(const std::string& raw) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(raw.size() * 2);
    // Unsigned, because a negative char would index outside the digits. The byte 0xAF gives "af".
    for (unsigned char c : raw) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, so each char is taken as unsigned.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Required lines of each set: name -> fixed value ("" = any non-empty value, checked elsewhere).
struct Expected {
    std::string name;
    std::string value;
};

// The tables are built on the first call and then shared, so the returned reference stays valid.
// Their order in the code matters: refresh is copied from authorised and accountCheck from signIn,
// so each source must be declared first.
const std::vector<Expected>& linesOf(HeaderSet set) {
    static const std::vector<Expected> authorised = {{"Content-Type", "application/json"},
                                                     {"AppVersion", "1.0.6"},
                                                     {"App-Id", "Norvik"},
                                                     {"Project-Id", "Norvik Security"},
                                                     {"AppSource", "NORVIK-SECURITY"},
                                                     {"Terminal", ""},
                                                     {"sig", ""},
                                                     {"Authorization", ""},
                                                     {"pcv", "1.0.6"}};
    // The authorised lines plus a Timestamp, which makes check() verify the signature against that
    // exact second.
    static const std::vector<Expected> refresh = [] {
        auto v = authorised;
        v.push_back({"Timestamp", ""});
        return v;
    }();
    static const std::vector<Expected> signIn = {{"Content-Type", "application/json"},
                                                 {"pcv", "1.0.6"},
                                                 {"sig", ""},
                                                 {"Terminal", ""},
                                                 {"Timestamp", ""},
                                                 {"App-Id", "Norvik"},
                                                 {"Project-Id", "Norvik Security"},
                                                 {"AppSource", "NORVIK-SECURITY"}};
    // Takes the first five lines of signIn, up to and including Timestamp. Reordering signIn or
    // inserting a line near its start changes this set too.
    static const std::vector<Expected> accountCheck(signIn.begin(), signIn.begin() + 5);
    static const std::vector<Expected> query = {{"Content-Type", "application/json"},
                                                {"AppVersion", "1.0.6"},
                                                {"App-Id", "Norvik"},
                                                {"Project-Id", "Norvik Security"},
                                                {"AppSource", "NORVIK-SECURITY"},
                                                {"Authorization", ""},
                                                {"sig", ""},
                                                {"Terminal", ""},
                                                {"pcv", "1.0.6"},
                                                {"nk-uuid", "1.0.6"}};
    static const std::vector<Expected> none;
    switch (set) {
        case HeaderSet::Authorised:
            return authorised;
        case HeaderSet::Refresh:
            return refresh;
        case HeaderSet::SignIn:
            return signIn;
        case HeaderSet::AccountCheck:
            return accountCheck;
        case HeaderSet::Query:
            return query;
        case HeaderSet::None:
            break;
    }
    return none;
}

// Headers that the HTTP stacks add on their own.
bool isTransportHeader(const std::string& name) {
    // Entries must be lower case, since the name is lowered before the lookup.
    static const std::set<std::string> names = {
        "host",       "accept",     "accept-encoding", "accept-language",  "content-length",
        "user-agent", "connection", "expect",          "transfer-encoding"};
    return names.count(lower(name)) > 0;
}

bool isDecimal(const std::string& s) {
    // Eighteen digits fit in int64_t, so std::stoll in check() cannot overflow. Signs and spaces,
    // which stoll would accept, fail the digit test.
    if (s.empty() || s.size() > 18) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string md5Hex(const std::string& bytes) { return toHex(digestRaw(EVP_md5(), bytes)); }

std::string sha1Raw(const std::string& bytes) { return digestRaw(EVP_sha1(), bytes); }

// Pads the password with zero bytes to a multiple of four, appends the raw SHA-1 of the identity
// and applies MD5 five times. A password of 5 bytes becomes 8, plus 20 makes a message of 28; the
// result is 32 hex digits. An empty password or one already at a multiple of four gets no padding.
std::string passwordDigest(const std::string& identity, const std::string& password) {
    std::string message = password;
    while (message.size() % 4 != 0) message.push_back('\0');
    message += sha1Raw(identity);
    std::string digest;
    for (int pass = 0; pass < 5; ++pass) {
        digest = digestRaw(EVP_md5(), message);
        // The next pass hashes the 16 raw bytes, not their hex form.
        message = digest;
    }
    return toHex(digest);
}

// Used when the request names no time: tries each second of the window, both ends included. With a
// window of 2 and now at 100 it tries 98 to 102, so the cost grows with the window, and a wrong
// signature costs the full 2 * window + 1 digests. The comparison is exact, so sig must be in
// lower-case hex.
bool SignatureCheck::sigInWindow(const std::string& terminal, const std::string& sig, int64_t now) const {
    for (int64_t s = now - m_window; s <= now + m_window; ++s) {
        if (md5Hex(terminal + std::to_string(s) + m_appKey) == sig) return true;
    }
    return false;
}

bool SignatureCheck::check(const HeaderLines& lines, HeaderSet set, int64_t now, std::string* why) const {
    const auto& expected = linesOf(set);
    // HeaderSet::None has no lines, and such routes accept any headers and need no signature.
    if (expected.empty()) return true;

    std::map<std::string, std::string> found;  // lower-case name -> value
    for (const auto& line : lines) {
        const std::string key = lower(line.name);
        // Names are compared without regard to case, values exactly. The expected names are looked
        // up first, so a transport header is skipped only when the set does not ask for it.
        const bool wanted = std::any_of(expected.begin(), expected.end(),
                                        [&](const Expected& e) { return lower(e.name) == key; });
        if (!wanted) {
            if (isTransportHeader(line.name)) continue;
            *why = "unexpected header " + line.name;
            return false;
        }
        // Without this test a second line would silently replace the value of the first.
        if (found.count(key)) {
            *why = "repeated header " + line.name;
            return false;
        }
        found[key] = line.value;
    }
    for (const auto& e : expected) {
        const auto it = found.find(lower(e.name));
        if (it == found.end()) {
            *why = "missing header " + e.name;
            return false;
        }
        // An empty expected value asks only for presence here; terminal, sig, authorization and
        // timestamp get their own tests below.
        if (!e.value.empty() && it->second != e.value) {
            *why = "wrong value of " + e.name + ": " + it->second;
            return false;
        }
    }
    if (found.count("authorization")) {
        const std::string& auth = found["authorization"];
        // A bare "Bearer" passes with no token; whether a token is needed is the route's Auth
        // setting, applied by the router. "Bearerabc" fails for want of the space.
        if (auth != "Bearer" && auth.rfind("Bearer ", 0) != 0) {
            *why = "authorization is not a bearer token";
            return false;
        }
    }
    const std::string terminal = found["terminal"];
    const std::string sig = found["sig"];
    // An MD5 in hex has 32 characters, so any other length is refused before a digest is computed.
    if (terminal.empty() || sig.size() != 32) {
        *why = "empty terminal or malformed sig";
        return false;
    }
    const auto ts = found.find("timestamp");
    // Present only when the set lists Timestamp, as other sets refuse it as unexpected. The
    // signature is then tied to that second and one digest is enough.
    if (ts != found.end()) {
        if (!isDecimal(ts->second)) {
            *why = "timestamp is not decimal seconds";
            return false;
        }
        const int64_t secs = std::stoll(ts->second);
        // Both ends count as fresh: with a window of 60 and now at 1000, 940 and 1060 pass while
        // 939 does not.
        if (secs < now - m_window || secs > now + m_window) {
            *why = "stale timestamp";
            return false;
        }
        // Hashes the timestamp text as received, so leading zeros are part of the signed message.
        if (md5Hex(terminal + ts->second + m_appKey) != sig) {
            *why = "bad signature";
            return false;
        }
        return true;
    }
    if (!sigInWindow(terminal, sig, now)) {
        *why = "bad signature";
        return false;
    }
    return true;
}

}  // namespace cloudsim
