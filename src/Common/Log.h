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
