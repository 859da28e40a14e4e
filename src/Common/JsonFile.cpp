/*
 * Saves a file through a temporary one beside it, and clears the temporary files that a save cut
 * off midway left behind.
 */
#include "Common/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace JsonFile {

bool WriteAtomically(const QString& path, const QByteArray& content) {
    // A folder that cannot be created shows up as the failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int RemoveInterruptedSaves(const QString& path) {
    const QFileInfo target(path);
    // For "users.json" this matches "users.json.aB3xYz" and "users.json.tmp", but neither
    // "users.json" itself nor "users.json.bak".
    const QRegularExpression leftover(QStringLiteral("^%1\\.([A-Za-z0-9]{6}|tmp)$")
                                          .arg(QRegularExpression::escape(target.fileName())));
    int removed = 0;
    const QFileInfoList entries = target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (leftover.match(entry.fileName()).hasMatch() && QFile::remove(entry.filePath())) ++removed;
    }
    return removed;
}

}  // namespace JsonFile
