#include "Platform/MachineIdentity.h"

#include <sys/statvfs.h>

#include <QFile>

namespace Platform {

namespace {

// Small system files only; the DMI file reports a page-sized length, so read up to a limit.
QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(4096);
}

}  // namespace

QString MachineGuid() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QString id = QString::fromLatin1(ReadSmallFile(QString::fromLatin1(path))).trimmed();
        if (!id.isEmpty()) return id;
    }
    return {};
}

QString ProductUuidText() {
    return QString::fromLocal8Bit(ReadSmallFile(QStringLiteral("/sys/class/dmi/id/product_uuid")));
}

bool RootVolumeSerial(quint32* serial) {
    struct statvfs info {};
    if (statvfs("/", &info) != 0) return false;
    *serial = static_cast<quint32>(info.f_fsid & 0xffffffffUL);
    return true;
}

}  // namespace Platform
