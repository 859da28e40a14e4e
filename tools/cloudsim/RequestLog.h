#pragma once

#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace cloudsim {

struct LoggedRequest {
    int64_t id = 0;
    int64_t timeMs = 0;  // arrival, ms since the epoch
    std::string method;
    std::string path;
    std::string query;                     // the raw query text after "?"
    std::vector<std::string> headerLines;  // as received, in order
    std::string body;
    // Filled when the reply is sent.
    bool answered = false;
    int status = 0;
    bool hasCode = false;
    int code = 0;
    bool scripted = false;
};

// The requests received (admin requests excluded), oldest first, capped in number.
class RequestLog {
public:
    int64_t add(LoggedRequest entry);
    void setReply(int64_t id, int status, const std::string& body, bool scripted);
    // path empty: every request; otherwise requests whose path equals it.
    QJsonArray list(const QString& path) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<LoggedRequest> m_entries;
    int64_t m_nextId = 1;
};

}  // namespace cloudsim
