#pragma once

#include <QStandardPaths>
#include <QString>

// The per-user data folder of every local file: the writable application-local data location. No
// application or organisation name is set, so it carries the executable's name.
inline QString DataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

// The cached profile photo of the signed-in account, the one picture the remembered sign-in may name.
inline QString CachedAvatarPath() { return DataFolder() + QStringLiteral("/avatar.jpg"); }
