/*
 * Turns the installation's JSON file into the values that the getters return. Load reads the file
 * and passes its bytes to LoadFromJson, which clears the old values before filling in new ones, so
 * two loads never mix. A value of the wrong form is logged without failing the load:
 * oss_connect_to and the key lists are then emptied, while the other checked values stay as
 * written.
 */
#include "Common/InstallSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

QString InstallSettings::DefaultFilePath() {
    // An unset and an empty variable both read as empty here, so either one selects the file
    // beside the executable.
    const QByteArray env = qgetenv("KVS_INSTALL_SETTINGS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/install_settings.json");
}

// Leaves m_path alone, so FilePath still names the last file tried after a failed load.
void InstallSettings::Clear() {
    m_apiBase.clear();
    m_ossEndpoint.clear();
    m_appKey.clear();
    m_reachabilityUrl.clear();
    m_chatPage1.clear();
    m_chatPage2.clear();
    m_deviceCloud.clear();
    m_mqttHost.clear();
    m_mqttPort = 0;
    m_caFile.clear();
    m_ossConnectTo.clear();
    m_iotAppKey.clear();
    m_iotSecurityBlob.clear();
    m_recorderKeys.clear();
    m_multiChannelKeys.clear();
    m_mcsKeys.clear();
}

bool InstallSettings::Load(const QString& path) {
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // LoadFromJson, which does the clearing otherwise, isn't reached on this path; without
        // this call the values of an earlier load would survive.
        Clear();
        LOG(ERROR) << "Can't open installation settings: " << path;
        return false;
    }
    if (!LoadFromJson(file.readAll())) {
        LOG(ERROR) << "Installation settings are not a JSON object: " << path;
        return false;
    }
    return true;
}

static QMap<QString, QString> toStringMap(const QJsonObject& o) {
    QMap<QString, QString> map;
    // A value that is not a string becomes an empty string, which a lookup can't tell from a
    // missing key.
    for (auto it = o.begin(); it != o.end(); ++it) map.insert(it.key(), it.value().toString());
    return map;
}

// A list of non-empty key strings; anything else gives no keys, and the file is blamed once.
static QSet<QString> toKeySet(const QJsonObject& o, const char* name) {
    const QJsonValue value = o.value(QLatin1String(name));
    QSet<QString> keys;
    // A missing name or a non-array fails here, and its toArray() is empty, so the loop is
    // skipped. An empty array is well formed and gives no keys without a log line.
    bool wellFormed = value.isArray();
    for (const QJsonValue& key : value.toArray()) {
        if (!key.isString() || key.toString().isEmpty()) {
            wellFormed = false;
            break;
        }
        keys.insert(key.toString());
    }
    if (!wellFormed) {
        LOG(ERROR) << "Installation settings: " << name
                   << " is not a list of product keys; no device is of that kind";
        // One bad entry drops the whole list: ["a", 5] gives no keys, not just "a".
        return {};
    }
    return keys;
}

bool InstallSettings::LoadFromJson(const QByteArray& json) {
    Clear();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that doesn't parse and a top-level array both end here, with everything already
    // cleared.
    if (!doc.isObject()) return false;
    const QJsonObject o = doc.object();
    m_apiBase = toStringMap(o.value("api_base").toObject());
    m_ossEndpoint = toStringMap(o.value("oss_endpoint").toObject());
    m_appKey = o.value("app_key").toString();
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // Only lower-case hex matches; a key in another form is logged but kept.
    if (!uuidForm.match(m_appKey).hasMatch()) LOG(ERROR) << "Installation settings: app_key is not in UUID form";
    m_reachabilityUrl = o.value("reachability_url").toString();

    const QJsonObject c1 = o.value("chat_page_type1").toObject();
    // Without this block the address stays empty instead of becoming a query with no host.
    if (!c1.isEmpty()) {
        // Fixed keys and values of the first provider's page; "u" stays last and empty.
        QUrlQuery q;
        q.addQueryItem("k", c1.value("k").toString());
        q.addQueryItem("wp", "1");
        q.addQueryItem("robotShuntSwitch", "1");
        q.addQueryItem("robotId", c1.value("robotId").toString());
        q.addQueryItem("gid", c1.value("gid").toString());
        q.addQueryItem("language", "zh-cn");
        q.addQueryItem("templateId", c1.value("templateId").toString());
        q.addQueryItem("qtype", c1.value("qtype").toString());
        m_chatPage1 = c1.value("host").toString() + "/client?" + q.toString(QUrl::FullyEncoded) + "&u=";
    }
    const QJsonObject c2 = o.value("chat_page_type2").toObject();
    if (!c2.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem("platform", "others");
        q.addQueryItem("accessId", c2.value("accessId").toString());
        m_chatPage2 = c2.value("host").toString() + "/native-with-user.html?" + q.toString(QUrl::FullyEncoded);
    }
    m_deviceCloud = o.value("device_cloud").toString();
    m_mqttHost = o.value("mqtt_host").toString();
    // The port must be a JSON number: 1883 is read as such, but the string "1883" gives 0.
    m_mqttPort = o.value("mqtt_port").toInt();
    m_caFile = o.value("ca_file").toString();
    m_ossConnectTo = o.value("oss_connect_to").toString();
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9.-]+:[0-9]{1,5}$"));
    if (!m_ossConnectTo.isEmpty() && !hostPort.match(m_ossConnectTo).hasMatch()) {
        LOG(ERROR) << "Installation settings: oss_connect_to is not host:port";
        m_ossConnectTo.clear();
    }
    m_iotAppKey = o.value("iot_app_key").toString();
    static const QRegularExpression iotKeyForm(QStringLiteral("^[0-9]{8}$"));
    if (!iotKeyForm.match(m_iotAppKey).hasMatch())
        LOG(ERROR) << "Installation settings: iot_app_key is not 8 decimal digits";
    m_iotSecurityBlob = o.value("iot_security_blob").toString();
    static const QRegularExpression blobForm(QStringLiteral("^[A-Za-z0-9+/]{342}[A-Za-z0-9+/=]{2}$"));
    // Padding may stand only in the last two places (342 + 2 = 344); a mismatch is logged and the
    // blob kept.
    if (!blobForm.match(m_iotSecurityBlob).hasMatch())
        LOG(ERROR) << "Installation settings: iot_security_blob is not 344 base64 characters";
    // Each list is checked separately, so a malformed one leaves the other two intact.
    m_recorderKeys = toKeySet(o, "recorder_product_keys");
    m_multiChannelKeys = toKeySet(o, "multi_channel_product_keys");
    m_mcsKeys = toKeySet(o, "mcs_product_keys");
    return true;
}
