#pragma once

#include <QJsonObject>
#include <QString>

namespace cloudsim {

// A world with one account (13800009999 / Bench@1234, uid 20000001) that owns `devices` devices: every
// fifth a recorder with four channels, the others cameras; each with properties, storage-card
// segments, cloud recordings and alarm events of the last days.
QJsonObject generateWorld(int devices);
bool writeGeneratedWorld(int devices, const QString& path, QString* error);

}  // namespace cloudsim
