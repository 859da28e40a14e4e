/*
 * Sets the whole mode at once, so group and others lose access; only the last folder of a path is
 * narrowed, not its parents.
 */
#include "Platform/FileAccess.h"

#include <QDir>
#include <QFile>

namespace Platform {

bool MakeOwnerOnlyFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

bool MakeOwnerOnlyFile(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace Platform
