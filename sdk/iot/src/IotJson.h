#pragma once

// JSON helpers over QtCore for the device-cloud protocol.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <string>

#include "Common/ReplyReader.h"

namespace iotlib {

// The object of a JSON text; false when the text is not one JSON object (with nothing after it).
inline bool parseObject(const std::string& text, QJsonObject* object) { return ReplyReader::ParseObject(text, object); }

inline std::string compactText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Compact JSON text of any value; empty for an absent value.
inline std::string compactText(const QJsonValue& value) {
    if (value.isUndefined()) return std::string();
    if (value.isObject()) return compactText(value.toObject());
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    // A scalar: written inside an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

// A whole JSON number within the int range; false for anything else (text, fraction, out of range).
inline bool wholeInt(const QJsonValue& value, int* out) { return ReplyReader::Int(value, out); }

// A text member; anything but a JSON string of a credential's length at most reads as empty.
inline std::string text(const QJsonObject& object, const char* key) {
    return ReplyReader::TextOr(object, key, QString(), ReplyReader::kMaxSecretText).toStdString();
}

}  // namespace iotlib
