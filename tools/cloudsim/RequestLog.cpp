/*
 * Keeps a bounded queue of received requests behind one mutex and renders it as JSON. A request is
 * added on arrival and given an id, and the reply is attached later under that id, so an entry can
 * be listed before it has an answer. Ids go on counting after clear(), so a late reply cannot land
 * on a newer entry.
 */
#include "RequestLog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cloudsim {

namespace {
constexpr size_t kMaxEntries = 5000;
constexpr size_t kMaxBody = 256 * 1024;
}  // namespace

int64_t RequestLog::add(LoggedRequest entry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    entry.id = m_nextId++;
    if (entry.body.size() > kMaxBody) entry.body.resize(kMaxBody);
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > kMaxEntries) m_entries.pop_front();
    // The cap is above zero, so trimming from the front leaves the entry just added at the back.
    return m_entries.back().id;
}

void RequestLog::setReply(int64_t id, int status, const std::string& body, bool scripted) {
    // Parsed before the lock is taken, so a long body does not hold up other threads.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Starts at the newest entry. An id already dropped by the cap or by clear() matches nothing,
    // and the reply is then ignored.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->id != id) continue;
        it->answered = true;
        it->status = status;
        it->scripted = scripted;
        // A body that is no JSON object, or has no numeric "code", leaves hasCode false, and
        // list() then omits the code.
        it->hasCode = doc.isObject() && doc.object().value("code").isDouble();
        it->code = it->hasCode ? doc.object().value("code").toInt() : 0;
        return;
    }
}

QJsonArray RequestLog::list(const QString& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    for (const auto& e : m_entries) {
        if (!path.isEmpty() && QString::fromStdString(e.path) != path) continue;
        QJsonObject o;
        o.insert("id", static_cast<double>(e.id));
        o.insert("time_ms", static_cast<double>(e.timeMs));
        o.insert("method", QString::fromStdString(e.method));
        o.insert("path", QString::fromStdString(e.path));
        o.insert("query", QString::fromStdString(e.query));
        QJsonArray headers;
        for (const auto& h : e.headerLines) headers.append(QString::fromStdString(h));
        o.insert("headers", headers);
        o.insert("body", QString::fromUtf8(e.body.data(), static_cast<int>(e.body.size())));
        if (e.answered) {
            QJsonObject reply;
            reply.insert("status", e.status);
            if (e.hasCode) reply.insert("code", e.code);
            reply.insert("scripted", e.scripted);
            o.insert("reply", reply);
        }
        out.append(o);
    }
    return out;
}

void RequestLog::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

}  // namespace cloudsim
