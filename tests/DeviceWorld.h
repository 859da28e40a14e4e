#pragma once
// One device "dev" in the device model with the facts that decide recorded playback: kind, online
// status, storage card, recorder disk, cloud storage, and the share permissions of a shared device.
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "Common/IotModel.h"
#include "PlaybackFixtures.h"

struct World {
    QString kind = "cam";  // cam, nvr (a recorder's channel), dual (a two-lens channel)
    int status = 1;
    bool sdSupported = true;
    int storage = 1;
    int disk = 0;
    int cloudStatus = 1;
    int owned = 1;
    int sharePlayback = 1;
    int shareCloud = 1;
};

inline Iot_DeviceInfo Device(const QString& id, const QString& productKey, const World& w) {
    Iot_DeviceInfo d = Device(id, productKey);
    d.status = w.status;
    d.statusTime = QDateTime(QDate(2024, 3, 5), QTime(10, 7), Qt::UTC).toMSecsSinceEpoch();
    d.owned = w.owned;
    d.sdPlaybackSupported = w.sdSupported;
    return d;
}

// Puts one device "dev" into the model (for a channel, with its parent "rec") and returns its id.
inline QString Install(const World& w) {
    IotModel& m = IotModel::instance();
    m.ClearAll();
    Iot_Properties props;
    props.StorageStatus = w.storage;
    props.DiskState = w.disk;
    props.cloudServiceStatus = w.cloudStatus;
    SharePermission_t share;
    share.playback = w.sharePlayback;
    share.cloud_storage = w.shareCloud;
    if (w.kind == "cam") {
        m.SetDeviceList({Device("dev", "pk-cam", w)});
    } else {
        const QString key = w.kind == "dual" ? "pk-dual-lens" : "pk-recorder";
        Iot_DeviceInfo rec = Device("rec", key, w);
        rec.categoryKey = "NVR";
        for (int ch = 1; ch <= 2; ++ch) {
            Iot_DeviceInfo c = Device(ch == 1 ? "dev" : "dev-2", key, w);
            c.parentIotId = "rec";
            c.channelNumber = ch;
            rec.children << c;
        }
        m.SetDeviceList({rec});
        m.SetIotProperties("rec", props);
        m.SetSharePermission("rec", share);
    }
    m.SetIotProperties("dev", props);
    m.SetSharePermission("dev", share);
    return "dev";
}

Q_DECLARE_METATYPE(World)
