/*
 * Splits a raw request head into trimmed name and value pairs, one entry per header line in the
 * order received, and compares header names without regard to case.
 */
#include "HttpTypes.h"

#include <cctype>

namespace cloudsim {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

}  // namespace

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, hence the cast for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

HeaderLines parseHead(const std::string& head) {
    HeaderLines lines;
    size_t pos = head.find("\r\n");  // skip the request line
    if (pos == std::string::npos) return lines;
    pos += 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        const std::string raw = head.substr(pos, end - pos);
        // Without a final CRLF, end is head.size(), so pos passes the end and the loop stops.
        pos = end + 2;
        if (raw.empty()) break;
        HeaderLine line;
        line.raw = raw;
        const size_t colon = raw.find(':');
        if (colon == std::string::npos) {
            // A line without a colon is kept, with an empty value.
            line.name = trim(raw);
        } else {
            line.name = trim(raw.substr(0, colon));
            line.value = trim(raw.substr(colon + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace cloudsim
