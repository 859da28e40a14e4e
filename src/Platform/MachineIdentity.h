#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

// Identity sources of this computer, each empty (or false) when unavailable.

// The machine id of the installation: /etc/machine-id, or /var/lib/dbus/machine-id, trimmed.
QString MachineGuid();

// The firmware's product UUID as the raw text of /sys/class/dmi/id/product_uuid (empty when unreadable).
QString ProductUuidText();

// The id of the root file system (low 32 bits); false when it cannot be queried.
bool RootVolumeSerial(quint32* serial);

}  // namespace Platform
