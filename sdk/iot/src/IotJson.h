#pragma once

// JSON helpers over QtCore for the device-cloud protocol.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <string>

namespace iotlib {

// The object of a JSON text; false when the text is not one JSON object.
inline bool parseObject(const std::string& text, QJsonObject* object) {
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    *object = doc.object();
    return true;
}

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
inline bool wholeInt(const QJsonValue& value, int* out) {
    if (!value.isDouble()) return false;
    const double d = value.toDouble();
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || static_cast<double>(static_cast<int>(d)) != d) return false;
    *out = static_cast<int>(d);
    return true;
}

inline std::string text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

}  // namespace iotlib
