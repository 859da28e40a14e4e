#include "Common/IotModel.h"

#include <QMutexLocker>

namespace {
const Iot_DeviceInfo s_EmptyDevice;
}

void IotModel::SetDeviceList(const QVector<Iot_DeviceInfo>& devices) {
    QMutexLocker lock(&m_mutex);
    m_DeviceList = devices;
}

QVector<Iot_DeviceInfo> IotModel::GetDeviceList() const {
    QMutexLocker lock(&m_mutex);
    return m_DeviceList;
}

void IotModel::ClearDeviceList() {
    QMutexLocker lock(&m_mutex);
    m_DeviceList.clear();
}

const Iot_DeviceInfo* IotModel::FindLocked(const QString& iotId) const {
    for (const Iot_DeviceInfo& device : m_DeviceList) {
        if (device.iotId == iotId) return &device;
        for (const Iot_DeviceInfo& channel : device.children) {
            if (channel.iotId == iotId) return &channel;
        }
    }
    return nullptr;
}

Iot_DeviceInfo IotModel::GetDeviceInfo(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    const Iot_DeviceInfo* found = FindLocked(iotId);
    return found ? *found : s_EmptyDevice;
}
