#pragma once

// The program's logging: glog, with QString and QByteArray streamable as UTF-8.
#include <glog/logging.h>

#include <QByteArray>
#include <QString>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toUtf8().constData(); }
inline std::ostream& operator<<(std::ostream& os, const QByteArray& b) {
    return os.write(b.constData(), b.size());
}

// A line below the minimum level is dropped before its arguments are built: glog's own LOG formats
// everything and only then drops it. LOG_IF (and VLOG through it) get the same test.
#undef LOG
#undef LOG_IF
#define LOG_IF(severity, condition)                                                  \
    static_cast<void>(0),                                                            \
        !((condition) && google::GLOG_##severity >= fLI::FLAGS_minloglevel)          \
            ? static_cast<void>(0)                                                   \
            : google::LogMessageVoidify() & COMPACT_GOOGLE_LOG_##severity.stream()
#define LOG(severity) LOG_IF(severity, true)
