#include "Common/JsonFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace JsonFile {

bool WriteAtomically(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace JsonFile
