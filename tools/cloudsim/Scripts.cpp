/*
 * Holds replies prepared in advance and hands them out to matching requests. fromJson() validates
 * one description, add() queues it, and take() finds the first entry for a method and path and
 * counts it down. The queue is shared between threads, so the functions of Scripts hold its mutex
 * while they touch it.
 */
#include "Scripts.h"

#include <algorithm>

namespace cloudsim {

// On failure error holds the reason and nothing is returned; on success error is left untouched.
std::optional<ScriptedReply> ScriptedReply::fromJson(const QJsonObject& o, QString* error) {
    ScriptedReply r;
    r.path = o.value("path").toString().toStdString();
    if (r.path.empty() || r.path[0] != '/') {
        *error = "\"path\" must be an absolute path";
        return std::nullopt;
    }
    // Upper-cased because take() compares it exactly with the request's method; a missing method
    // stays empty and fits any.
    r.method = o.value("method").toString().toUpper().toStdString();
    // The key's presence sets hasCode, so 0 is a usable code.
    if (o.contains("code")) {
        if (!o.value("code").isDouble()) {
            *error = "\"code\" must be a number";
            return std::nullopt;
        }
        r.hasCode = true;
        r.code = o.value("code").toInt();
        r.msg = o.value("msg").toString(QStringLiteral("scripted"));
        r.data = o.value("data").toObject();
    }
    if (o.contains("raw_body")) {
        r.hasRawBody = true;
        r.rawBody = o.value("raw_body").toString().toStdString();
        r.contentType = o.value("content_type").toString("text/plain").toStdString();
    }
    r.delayMs = o.value("delay_ms").toInt(0);
    r.httpStatus = o.value("http_status").toInt(0);
    r.count = o.value("count").toInt(1);
    // A count of 0 is allowed and means no limit; an http_status of 0 means no override, otherwise
    // it must lie within 100 to 599.
    if (r.delayMs < 0 || r.count < 0 || (r.httpStatus != 0 && (r.httpStatus < 100 || r.httpStatus > 599))) {
        *error = "\"delay_ms\", \"count\" or \"http_status\" out of range";
        return std::nullopt;
    }
    if (r.hasCode && r.hasRawBody) {
        *error = "give \"code\" or \"raw_body\", not both";
        return std::nullopt;
    }
    return r;
}

// Uses the keys fromJson() reads. For a queued entry, count is the number of uses left.
QJsonObject ScriptedReply::toJson() const {
    QJsonObject o;
    o.insert("path", QString::fromStdString(path));
    if (!method.empty()) o.insert("method", QString::fromStdString(method));
    if (hasCode) {
        o.insert("code", code);
        o.insert("msg", msg);
        o.insert("data", data);
    }
    if (hasRawBody) {
        o.insert("raw_body", QString::fromStdString(rawBody));
        o.insert("content_type", QString::fromStdString(contentType));
    }
    o.insert("delay_ms", delayMs);
    o.insert("http_status", httpStatus);
    o.insert("count", count);
    return o;
}

void Scripts::add(const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(reply);
}

// Entries are tried in the order added, so two entries of count 1 for one path answer the first
// and the second request in turn.
std::optional<ScriptedReply> Scripts::take(const std::string& method, const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path != path || (!it->method.empty() && it->method != method)) continue;
        // Copied before the erase below, which destroys the entry.
        ScriptedReply r = *it;
        // With count 2 the first request leaves 1 and the second reaches 0 and erases the entry. A
        // count of 0 fails the first test and is never decremented.
        if (it->count > 0 && --it->count == 0) m_entries.erase(it);
        return r;
    }
    return std::nullopt;
}

int Scripts::clear(const QString& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t before = m_entries.size();
    if (path.isEmpty()) {
        m_entries.clear();
    } else {
        const std::string p = path.toStdString();
        // Removes the path's entries for every method.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const ScriptedReply& r) { return r.path == p; }),
                        m_entries.end());
    }
    return static_cast<int>(before - m_entries.size());
}

QJsonArray Scripts::list() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray a;
    for (const auto& r : m_entries) a.append(r.toJson());
    return a;
}

}  // namespace cloudsim
