#pragma once

// Checked reads of the values in a device-cloud reply: a wrong type or a value out of range reads as
// "absent", never as something else.
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <climits>
#include <cmath>
#include <string>

#include "Common/VodModel.h"

namespace ReplyValues {

constexpr int kMaxReplyBytes = 8 * 1024 * 1024;
constexpr int kMaxTextLength = 1024;

// The data text of a reply as an object; anything else (or too large) reads as an empty object.
inline QJsonObject DataObject(const std::string& data) {
    if (data.size() > static_cast<size_t>(kMaxReplyBytes)) return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(data));
    return doc.isObject() ? doc.object() : QJsonObject();
}

// A whole number of seconds (truncated toward zero) within [0, 2^31); false otherwise.
inline bool SecondsValue(const QJsonValue& v, qint64* out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0 || d >= 2147483648.0) return false;
    *out = static_cast<qint64>(std::trunc(d));
    return true;
}

// An int member; absent or not a whole number in range gives 0.
inline int IntValue(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) return 0;
    return static_cast<int>(std::trunc(d));
}

// A text member of at most kMaxTextLength characters; anything else gives an empty text.
inline QString TextValue(const QJsonValue& v) {
    const QString s = v.toString();
    return s.size() <= kMaxTextLength ? s : QString();
}

// One entry of a cloud record list.
inline CloudRecord_t CloudRecordValue(const QJsonObject& o) {
    CloudRecord_t record;
    record.streamType = IntValue(o.value("streamType"));
    record.recordType = IntValue(o.value("recordType"));
    record.beginTimeUTC = TextValue(o.value("beginTimeUTC"));
    record.endTimeUTC = TextValue(o.value("endTimeUTC"));
    record.fileName = TextValue(o.value("fileName"));
    return record;
}

}  // namespace ReplyValues
