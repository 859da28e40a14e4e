#pragma once

#include <QMutex>
#include <QString>

// Process-wide crash handler: once a dump folder is set, a fatal signal (SIGSEGV, SIGILL, SIGFPE, SIGABRT,
// SIGBUS, SIGTERM) writes a crash report (signal, fault address, PID, stack) into that folder as
// "crash-<unix seconds>-<pid>.dmp" (owner-only), then the process dies with the original signal.
class QBreakpadHandler {
public:
    static QBreakpadHandler* instance();

    // Installs the handler for all fatal signals, writing into path. A folder that does not exist is
    // refused with a debug message and no handler is installed. A later call switches the folder.
    void setDumpPath(const QString& path);
    QString dumpPath() const;

    QBreakpadHandler(const QBreakpadHandler&) = delete;
    QBreakpadHandler& operator=(const QBreakpadHandler&) = delete;

private:
    QBreakpadHandler() = default;

    mutable QMutex m_mutex;
    QString m_dumpPath;
    bool m_installed = false;
};
