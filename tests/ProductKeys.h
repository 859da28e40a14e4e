#pragma once
// The local cloud's product keys of recorders, two-lens and mcs devices, as run.sh writes them into the
// installation settings: "<base>" and "<base>-02" to "<base>-<count>".
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Common/InstallSettings.h"

namespace TestProductKeys {

inline QJsonArray Numbered(const QString& base, int count) {
    QJsonArray keys{base};
    for (int i = 2; i <= count; ++i) keys.append(base + QStringLiteral("-%1").arg(i, 2, 10, QLatin1Char('0')));
    return keys;
}

// Adds the three lists to a settings object.
inline void AddTo(QJsonObject& settings) {
    settings.insert("recorder_product_keys", Numbered("pk-recorder", 20));
    settings.insert("multi_channel_product_keys", Numbered("pk-dual-lens", 14));
    settings.insert("mcs_product_keys", Numbered("pk-mcs", 2));
}

// Installation settings that hold the three lists and nothing else.
inline bool Install() {
    QJsonObject settings;
    AddTo(settings);
    return InstallSettings::instance().LoadFromJson(QJsonDocument(settings).toJson());
}

}  // namespace TestProductKeys
