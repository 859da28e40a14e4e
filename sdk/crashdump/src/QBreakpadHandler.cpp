#include "QBreakpadHandler.h"

#include <QDebug>
#include <QDir>

QBreakpadHandler* QBreakpadHandler::instance() {
    static QBreakpadHandler handler;
    return &handler;
}

void QBreakpadHandler::setDumpPath(const QString& path) {
    if (!QDir(path).exists()) {
        qDebug("Failed to set dump path which not exists: %s", qPrintable(path));
        return;
    }
    m_dumpPath = path;
}

QString QBreakpadHandler::dumpPath() const { return m_dumpPath; }
