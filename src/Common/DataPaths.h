#pragma once

#include <QStandardPaths>
#include <QString>

// The per-user data folder of every local file: the writable application-local data location. No
// application or organisation name is set, so it carries the executable's name.
inline QString DataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }
