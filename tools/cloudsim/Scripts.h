#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

// A reply set up in advance for the next requests of one path.
//   delay only            -> wait, then answer normally
//   code (+ msg, data)    -> wait, then the envelope with that code
//   raw body              -> wait, then exactly that body
//   HTTP status           -> the status of whichever reply goes out
struct ScriptedReply {
    std::string path;
    std::string method;  // empty: any method
    bool hasCode = false;
    int code = 0;
    QString msg;
    QJsonObject data;
    bool hasRawBody = false;
    std::string rawBody;
    std::string contentType = "text/plain";
    int delayMs = 0;
    int httpStatus = 0;  // 0: 200 or what the handler chose
    int count = 1;       // requests it serves; 0: until cleared

    bool replacesReply() const { return hasCode || hasRawBody; }
    static std::optional<ScriptedReply> fromJson(const QJsonObject& o, QString* error);
    QJsonObject toJson() const;
};

class Scripts {
public:
    void add(const ScriptedReply& reply);
    // The first entry for the request, counted down; nullopt when none applies.
    std::optional<ScriptedReply> take(const std::string& method, const std::string& path);
    int clear(const QString& path);  // empty: all; returns how many were removed
    QJsonArray list() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ScriptedReply> m_entries;
};

}  // namespace cloudsim
