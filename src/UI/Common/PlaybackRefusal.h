#pragma once

#include <QString>

// Whether a device's recording can be played from its storage card or from the cloud, judged from the
// device model: the card or disk state, the cloud-storage service, the online state and, for a shared
// device, what its owner granted. Used by the playback page and the message video dialog, which differ
// in two checks (the options below) and each show the refusal in their own pane.
namespace PlaybackRefusal {

enum class Reason {
    None,          // the source can be played
    NotSupported,  // the model offers no storage-card playback
    Offline,       // the device is offline; offlineTime says since when
    DiskState,     // a recorder's disk is not usable; status is its DiskState
    StorageState,  // the storage card is not usable; status is its StorageStatus, -1 when not granted
    CloudState,    // cloud playback is refused; status is the own service status, -1 when not granted
};

struct Verdict {
    Reason reason = Reason::None;
    int status = 0;
    bool notGranted = false;  // a shared device whose owner did not grant this source
    QString offlineTime;      // "yyyy-MM-dd hh:mm" in the device's time zone

    bool Refused() const { return reason != Reason::None; }
};

// Refuse an offline device before its storage is looked at (playback page), or judge the storage alone.
enum class OfflineCheck { Refuse, Skip };
// Refuse a cloud service the device does not support (status 3) as well as one not activated (0), or
// only the latter.
enum class NotSupportedCheck { Refuse, Skip };

// First refusal for the storage card (or a recorder's disk), in order: card playback not offered,
// offline, disk or card state, owner's grant.
Verdict Card(const QString& sIotId, OfflineCheck offline);
// First refusal for the cloud, in order: service status, owner's grant.
Verdict Cloud(const QString& sIotId, NotSupportedCheck notSupported);

// The information line of a refusal for want of the owner's grant; nothing for other verdicts.
void LogNotGranted(const Verdict& verdict, const QString& sIotId);

}  // namespace PlaybackRefusal
