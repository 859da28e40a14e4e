#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include "Common/SingletonTemplate.h"

// Values fixed per installation, read once at start from a JSON file: the cloud API base address of each
// region, the object-storage endpoint hosts, the request-signing key, the reachability address, the chat
// pages, the device-cloud and broker addresses of the platform libraries and the trusted CA file.
//
// {
//   "api_base": {"cn": "https://host", "sa": ..., "na": ..., "eu": ..., "test": ..., "utest": ...},
//   "oss_endpoint": {"china": "host", "europe": ..., "america": ..., "singapore": ...},
//   "app_key": "8-4-4-4-12 hex",
//   "reachability_url": "https://host/path",
//   "chat_page_type1": {"host": "https://host", "k": ..., "robotId": ..., "gid": ..., "templateId": ..., "qtype": ...},
//   "chat_page_type2": {"host": "https://host", "accessId": ...},
//   "device_cloud": "https://host:port",
//   "mqtt_host": "127.0.0.1", "mqtt_port": 1883,
//   "ca_file": "/path/to/ca.pem",
//   "oss_connect_to": "127.0.0.1:8443" (optional: every object-storage connection goes there instead),
//   "iot_app_key": "8 decimal digits", "iot_security_blob": "344 base64 characters",
//   "recorder_product_keys": ["key", ...], "multi_channel_product_keys": [...], "mcs_product_keys": [...]
//     (the device cloud's product keys of each kind; each list holds only the keys of its own kind)
// }
class InstallSettings : public SingletonTemplate<InstallSettings> {
    friend class SingletonTemplate<InstallSettings>;

public:
    // $KVS_INSTALL_SETTINGS when set, else "install_settings.json" beside the executable.
    static QString DefaultFilePath();

    // Replaces every value with the file's; a missing or damaged file is logged and leaves all empty.
    bool Load(const QString& path);
    bool LoadFromJson(const QByteArray& json);

    QString ApiBase(const QString& regionKey) const { return m_apiBase.value(regionKey); }
    // storageKey: "china", "europe", "america" or "singapore"
    QString OssEndpoint(const QString& storageKey) const { return m_ossEndpoint.value(storageKey); }
    QString AppKey() const { return m_appKey; }
    QString ReachabilityUrl() const { return m_reachabilityUrl; }
    // Full chat page addresses; the first ends with "u=" for the user value appended by the caller.
    QString ChatPageType1() const { return m_chatPage1; }
    QString ChatPageType2() const { return m_chatPage2; }
    QString DeviceCloudUrl() const { return m_deviceCloud; }
    QString MqttHost() const { return m_mqttHost; }
    int MqttPort() const { return m_mqttPort; }
    QString CaFile() const { return m_caFile; }
    // "host:port" that object-storage connections are made to in place of the bucket's address; empty: none.
    QString OssConnectTo() const { return m_ossConnectTo; }
    // Application key and security blob of the device-cloud platform's initialisation.
    QString IotAppKey() const { return m_iotAppKey; }
    QString IotSecurityBlob() const { return m_iotSecurityBlob; }
    // Product keys of recorders, of two-lens devices and of mcs devices, each list as written; a missing
    // or malformed list is empty.
    QSet<QString> RecorderProductKeys() const { return m_recorderKeys; }
    QSet<QString> MultiChannelProductKeys() const { return m_multiChannelKeys; }
    QSet<QString> McsProductKeys() const { return m_mcsKeys; }
    QString FilePath() const { return m_path; }

private:
    InstallSettings() = default;
    void Clear();

    QString m_path;
    QMap<QString, QString> m_apiBase;
    QMap<QString, QString> m_ossEndpoint;
    QString m_appKey;
    QString m_reachabilityUrl;
    QString m_chatPage1;
    QString m_chatPage2;
    QString m_deviceCloud;
    QString m_mqttHost;
    int m_mqttPort = 0;
    QString m_caFile;
    QString m_ossConnectTo;
    QString m_iotAppKey;
    QString m_iotSecurityBlob;
    QSet<QString> m_recorderKeys;
    QSet<QString> m_multiChannelKeys;
    QSet<QString> m_mcsKeys;
};
