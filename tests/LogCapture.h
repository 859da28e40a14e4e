/*
 * Registers itself as a glog sink for its own lifetime and keeps the text of matching messages.
 * Any thread may log while a test reads, so send, lines and clear share one mutex.
 */
#pragma once

// Collects the log lines of one severity written while it is alive.
#include <QStringList>
#include <mutex>

#include "Common/Log.h"

class LogCapture : public google::LogSink {
public:
    explicit LogCapture(google::LogSeverity severity) : severity_(severity) { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override {
        // Exact match, not a threshold: an ErrorCapture ignores warnings and a WarningCapture
        // ignores errors.
        if (severity != severity_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        // The length is passed on because glog does not promise a terminating zero after the
        // message.
        lines_ << QString::fromUtf8(message, int(length));
    }
    QStringList lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy made under the lock, so the caller can walk it while logging goes on.
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    const google::LogSeverity severity_;
    std::mutex mutex_;
    QStringList lines_;
};

struct ErrorCapture : LogCapture {
    ErrorCapture() : LogCapture(google::GLOG_ERROR) {}
};
struct WarningCapture : LogCapture {
    WarningCapture() : LogCapture(google::GLOG_WARNING) {}
};
