#pragma once

#include <QByteArray>
#include <QString>

namespace JsonFile {

// Replaces the file's whole content atomically (QSaveFile): either the new content is in place or the
// old file is untouched. Creates the folder when missing. Returns whether the file was written.
bool WriteAtomically(const QString& path, const QByteArray& content);

// Removes what an interrupted save of path can leave beside it: the save's temporary file
// ("<name>.XXXXXX") and a "<name>.tmp". Only while no save can run (at start). Returns how many went.
int RemoveInterruptedSaves(const QString& path);

}  // namespace JsonFile
