#pragma once

#include <QString>

// Process-wide crash handler: once a dump folder is set, a fatal signal writes a crash report
// (signal, fault address, stack) into that folder before the process dies.
class QBreakpadHandler {
public:
    static QBreakpadHandler* instance();

    // Installs the handler for all fatal signals, writing into path. A folder that does not exist is
    // refused with a debug message and no handler is installed.
    void setDumpPath(const QString& path);
    QString dumpPath() const;

private:
    QBreakpadHandler() = default;
    QString m_dumpPath;
};
