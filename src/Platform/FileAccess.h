#pragma once

#include <QString>

namespace Platform {

// Creates the folder (and its parents) when missing and restricts it to its owner (rwx------).
bool MakeOwnerOnlyFolder(const QString& path);

// Restricts an existing file to its owner (rw-------).
bool MakeOwnerOnlyFile(const QString& path);

}  // namespace Platform
