#pragma once

#include <QMutex>
#include <QString>
#include <QVector>

#include "Common/SingletonTemplate.h"

// One device of the account's device list, or one channel of a recorder.
struct Iot_DeviceInfo {
    QString iotId;
    QString productKey;
    QString productModel;
    QString categoryKey;
    QString deviceName;
    QString nickName;
    int status = 1;
    qint64 statusTime = 0;
    int owned = 1;
    QString modelName;
    QString deviceNameTail;
    bool propertiesReceived = false;
    QString parentIotId;
    int channelNumber = -1;
    bool channelListed = true;
    bool noPermission = false;
    bool sdPlaybackSupported = true;
    QVector<Iot_DeviceInfo> children;
};

// Process-wide store of the account's devices. Every operation holds the one mutex and returns copies.
class IotModel : public SingletonTemplate<IotModel> {
    friend class SingletonTemplate<IotModel>;

public:
    void SetDeviceList(const QVector<Iot_DeviceInfo>& devices);
    QVector<Iot_DeviceInfo> GetDeviceList() const;
    void ClearDeviceList();

    // The record of a device or recorder channel; the empty record when no record has the id.
    Iot_DeviceInfo GetDeviceInfo(const QString& iotId) const;

private:
    IotModel() = default;
    const Iot_DeviceInfo* FindLocked(const QString& iotId) const;

    mutable QMutex m_mutex;
    Iot_DeviceInfo m_DefaultDevice;
    QVector<Iot_DeviceInfo> m_DeviceList;
};
