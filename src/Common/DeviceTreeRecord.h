#pragma once

// The device-tree node the screens receive: a trimmed copy of the device model's record with a
// recorder's channels nested under it. A plain value type; copies are deep (implicitly shared Qt data).

#include <QString>
#include <QVector>

#include "Common/IotModel.h"

struct DeviceTree_t {
    QString iotId;              // device id
    QString categoryKey;        // "NVR" recorder, "Camera" camera
    QString productModel;       // product model as listed by the device cloud
    QString modelName;          // short model name (first part of a nameless row's name)
    QString deviceNameTail;     // last four characters of the device name (second part)
    QString deviceName;         // device name in the device cloud
    QString nickName;           // name given by the user
    int status = 1;             // 1 online, 3 offline
    int owned = 1;              // 1 the account's own device, anything else shared to it
    QString parentIotId;        // a channel's recorder, empty for a top-level device
    int channelNumber = -1;     // channel number on the recorder, -1 for none
    bool channelListed = true;  // false: the recorder lists no device on this channel
    bool noPermission = false;  // the recorder hides this channel from the account: the tree shows no row
    QVector<DeviceTree_t> children;  // a recorder's channels, in the recorder's order
};

// Copies one device record (and, through the same function, each of its channel records) into a
// fresh node. The target's children are appended to, never cleared.
inline void ConvertDeviceTree(DeviceTree_t& target, const Iot_DeviceInfo& source) {
    target.iotId = source.iotId;
    target.categoryKey = source.categoryKey;
    target.productModel = source.productModel;
    target.modelName = source.modelName;
    target.deviceNameTail = source.deviceNameTail;
    target.deviceName = source.deviceName;
    target.nickName = source.nickName;
    target.status = source.status;
    target.owned = source.owned;
    target.parentIotId = source.parentIotId;
    target.channelNumber = source.channelNumber;
    target.channelListed = source.channelListed;
    target.noPermission = source.noPermission;
    if (source.children.isEmpty()) return;
    target.children.reserve(target.children.size() + source.children.size());
    for (const Iot_DeviceInfo& channel : source.children) {
        DeviceTree_t node;
        ConvertDeviceTree(node, channel);
        target.children.append(node);
    }
}

// The tree list of a device list (top-level records in order, each with its channels).
inline QVector<DeviceTree_t> ToDeviceTree(const QVector<Iot_DeviceInfo>& devices) {
    QVector<DeviceTree_t> list;
    list.reserve(devices.size());
    for (const Iot_DeviceInfo& device : devices) {
        DeviceTree_t node;
        ConvertDeviceTree(node, device);
        list.append(node);
    }
    return list;
}
