#pragma once

// The one reader of the values a cloud reply or push carries. Each kind has one rule:
// - an integer is a JSON number without fraction inside the field's range;
// - a text is a JSON string of at most the field's length;
// - a flag is a JSON true or false;
// - an object is a JSON object.
// A number is never read as text nor a text as a number. Each read says whether the value counts; a value
// that does not count leaves the caller's field as it was.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <climits>
#include <cmath>
#include <string>

namespace ReplyReader {

// Largest reply text parsed.
constexpr int kMaxReplyBytes = 8 * 1024 * 1024;
// Longest text of an ordinary field (names, addresses, versions, ids).
constexpr int kMaxText = 1024;
// Longest text of a credential field (tokens, keys).
constexpr int kMaxSecretText = 16 * 1024;
// Largest whole number a JSON double holds exactly.
constexpr qint64 kMaxExactInteger = (qint64(1) << 53);

// The object of a reply text: one JSON object and nothing after it, at most kMaxReplyBytes long.
inline bool ParseObject(const QByteArray& text, QJsonObject* out) {
    if (text.size() > kMaxReplyBytes) return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    *out = doc.object();
    return true;
}
inline bool ParseObject(const std::string& text, QJsonObject* out) {
    if (text.size() > size_t(kMaxReplyBytes)) return false;
    return ParseObject(QByteArray::fromRawData(text.data(), int(text.size())), out);
}
inline bool ParseObject(const QString& text, QJsonObject* out) { return ParseObject(text.toUtf8(), out); }

// A whole JSON number within [lo, hi].
inline bool Int64(const QJsonValue& v, qint64* out, qint64 lo = -kMaxExactInteger, qint64 hi = kMaxExactInteger) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (d < double(lo) || d > double(hi)) return false;
    *out = qint64(d);
    return true;
}

// A whole JSON number within [lo, hi] (an int).
inline bool Int(const QJsonValue& v, int* out, int lo = INT_MIN, int hi = INT_MAX) {
    qint64 value = 0;
    if (!Int64(v, &value, lo, hi)) return false;
    *out = int(value);
    return true;
}

// A JSON string of at most maxLength characters.
inline bool Text(const QJsonValue& v, QString* out, int maxLength = kMaxText) {
    if (!v.isString()) return false;
    const QString s = v.toString();
    if (s.size() > maxLength) return false;
    *out = s;
    return true;
}

// A text that is also not empty.
inline bool NonEmptyText(const QJsonValue& v, QString* out, int maxLength = kMaxText) {
    QString s;
    if (!Text(v, &s, maxLength) || s.isEmpty()) return false;
    *out = s;
    return true;
}

// A JSON true or false.
inline bool Flag(const QJsonValue& v, bool* out) {
    if (!v.isBool()) return false;
    *out = v.toBool();
    return true;
}

// A JSON object.
inline bool Object(const QJsonValue& v, QJsonObject* out) {
    if (!v.isObject()) return false;
    *out = v.toObject();
    return true;
}

// A JSON array.
inline bool Array(const QJsonValue& v, QJsonArray* out) {
    if (!v.isArray()) return false;
    *out = v.toArray();
    return true;
}

// The same reads of a member of an object.
inline bool Int(const QJsonObject& o, const char* key, int* out, int lo = INT_MIN, int hi = INT_MAX) {
    return Int(o.value(QLatin1String(key)), out, lo, hi);
}
inline bool Int64(const QJsonObject& o, const char* key, qint64* out, qint64 lo = -kMaxExactInteger,
                  qint64 hi = kMaxExactInteger) {
    return Int64(o.value(QLatin1String(key)), out, lo, hi);
}
inline bool Text(const QJsonObject& o, const char* key, QString* out, int maxLength = kMaxText) {
    return Text(o.value(QLatin1String(key)), out, maxLength);
}
inline bool NonEmptyText(const QJsonObject& o, const char* key, QString* out, int maxLength = kMaxText) {
    return NonEmptyText(o.value(QLatin1String(key)), out, maxLength);
}
inline bool Flag(const QJsonObject& o, const char* key, bool* out) { return Flag(o.value(QLatin1String(key)), out); }
inline bool Object(const QJsonObject& o, const char* key, QJsonObject* out) {
    return Object(o.value(QLatin1String(key)), out);
}
inline bool Array(const QJsonObject& o, const char* key, QJsonArray* out) {
    return Array(o.value(QLatin1String(key)), out);
}

// The text of a member, or an empty text when it is absent or not a text (for fields that the calls read
// as empty when missing).
inline QString TextOr(const QJsonObject& o, const char* key, const QString& fallback = QString(),
                      int maxLength = kMaxText) {
    QString s = fallback;
    Text(o, key, &s, maxLength);
    return s;
}

}  // namespace ReplyReader
