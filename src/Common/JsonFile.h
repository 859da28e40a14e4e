#pragma once

#include <QByteArray>
#include <QString>

namespace JsonFile {

// Replaces the file's whole content atomically (QSaveFile): either the new content is in place or the
// old file is untouched. Creates the folder when missing. Returns whether the file was written.
bool WriteAtomically(const QString& path, const QByteArray& content);

}  // namespace JsonFile
