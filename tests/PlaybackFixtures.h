#pragma once
// Small records the device and playback tests build: a device of the model, an instant of a device's
// day, a recording segment of the time line.
#include <QDateTime>
#include <QTimeZone>

#include "Common/IotModel.h"
#include "UI/MainWindow/DisplayWidget/Playback/UI_TimeLine.h"

// A camera (or, with a parent, a recorder's first channel) as the device list brings it.
inline Iot_DeviceInfo Device(const QString& id, const QString& productKey = QStringLiteral("pk-camera"),
                             const QString& parent = QString()) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.productKey = productKey;
    d.categoryKey = QStringLiteral("Camera");
    d.deviceName = id;
    d.parentIotId = parent;
    d.channelNumber = parent.isEmpty() ? -1 : 1;
    return d;
}

// The device's fixed offset the playback tests use, UTC+1.
inline QTimeZone DeviceZone() { return QTimeZone(3600); }

// h:m:s of day d on the device's clock.
inline QDateTime At(const QDate& d, int h, int m = 0, int s = 0) {
    return QDateTime(d, QTime(h, m, s), DeviceZone());
}

inline RecordSegment_t Segment(const QDateTime& b, const QDateTime& e, int type = 0) {
    RecordSegment_t s;
    s.begin = b;
    s.end = e;
    s.type = type;
    return s;
}
