#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>
#include <functional>

#include "Common/SingletonTemplate.h"

// One device of the account's device list, or one channel of a recorder.
struct Iot_DeviceInfo {
    QString iotId;
    QString productKey;
    QString productModel;
    QString categoryKey;  // "NVR" recorder, "Camera" camera or recorder channel
    QString deviceName;
    QString nickName;
    int status = 1;         // 1 online, 3 offline
    qint64 statusTime = 0;  // ms since the epoch
    int owned = 1;          // 1 own device, 0 shared to this account
    QString modelName;
    QString deviceNameTail;
    bool propertiesReceived = false;
    QString parentIotId;
    int channelNumber = -1;
    bool channelListed = true;
    bool noPermission = false;
    bool sdPlaybackSupported = true;
    QVector<Iot_DeviceInfo> children;  // a recorder's channels, ascending channel number
};

// One entry of a recorder's reported channel list.
struct ChannelInfo_t {
    QString DeviceName;
    int ChannelNumber = 0;
};

// The last reported properties and abilities of one device.
struct Iot_Properties {
    int SDPlayBackVersion = 3;
    int SDPlayFirst = 1;
    int SDSeekPlayUseMS = 1;
    int SupportSpeedPlayBack = 1;
    int singleTalk = 0;
    int oneKeyAlarm = 0;
    int reboot = 0;
    int SDSeek = 1;
    int sdPlayerV2 = 0;
    int oneClickMaskingSupported = 0;
    int ptzSupported = 1;
    int PtzSpeedEnable = 0;
    int SupportTalkBack = 0;
    int SupportPTZ = 1;
    int TimeZoneID = 86;
    QString TimeZone = QStringLiteral("+08:00");
    int DSTEnable = -1;
    QString DSTBeginTime;
    QString DSTEndTime;
    int DSTOffset = 60;
    int RebootStatus = 1;
    QString device_type;
    QString ChannelOSDName;
    QString device_uid;
    QString mac_address;
    QString ip_address;
    QString system_version;
    qint64 RunTime = 0;
    qint64 StorageRemainCapacity = 0;
    int StorageStatus = 0;
    int cloudServiceStatus = 0;
    qint64 cloudRemainTime = 0;
    int DiskState = 0;
    bool interComActive = false;
    int MaxChannelNumber = 16;
    QVector<ChannelInfo_t> channels;
};

// What the sharer of a shared device allows this account to do (1 allowed).
struct SharePermission_t {
    int video_control = 1;
    int cloud_storage = 0;
    int playback = 0;
    int voice = 0;
    int osd = 0;
    int shelter = 0;
    int dev_manage = 0;
    int nightVision = 0;
    int light = 0;

    // The one reading of a grant: only exactly 1 allows.
    static bool Grants(int value) { return value == 1; }

    // Nothing allowed.
    static SharePermission_t None() {
        SharePermission_t p;
        p.video_control = 0;
        return p;
    }
};

// The values the device cloud may report for a device's fields; a value outside them is dropped.
namespace DeviceValues {
constexpr int kMaxChannels = 256;
constexpr int kMaxDstOffsetMinutes = 720;
constexpr int kMaxPtzSpeed = 2;   // 0 high, 1 medium, 2 low
constexpr int kMaxPtzStatus = 4;  // 0 idle, then the limit, calibration and movement reports
constexpr int kMaxConnections = 1024;
constexpr int kMinStorageStatus = -1;
constexpr int kMaxStorageStatus = 5;
// Online states: 0 inactive, 1 online, 3 offline, 8 disabled.
inline bool IsStatus(int status) { return status == 0 || status == 1 || status == 3 || status == 8; }
// An offset from UTC as "+HH:MM" or "-HH:MM", at most 14 hours.
bool IsUtcOffset(const QString& text);
}  // namespace DeviceValues

// Live values a watched device pushes.
struct DeviceRuntimeState_t {
    int OneClickMasking = 0;
    int PtzStatus = 0;
    int PtzSpeed = 0;
    int RemainConnNum = -1;
};

// Process-wide store of the signed-in account's devices, their properties, share permissions and runtime
// state. One mutex serialises every operation; every result is a copy.
class IotModel : public SingletonTemplate<IotModel> {
    friend class SingletonTemplate<IotModel>;

public:
    // Product keys of the device kinds: recorders, two-lens devices (inside the recorder list) and mcs
    // devices (inside the two-lens list).
    static const QSet<QString>& RecorderProductKeys();
    static const QSet<QString>& MultiChannelProductKeys();
    static const QSet<QString>& McsProductKeys();

    // Device list. A refresh calls ClearDeviceList, AppendDevice per device, SetDeviceList, then
    // ApplyChannelList and ApplyDeviceProperties.
    void ClearDeviceList();
    void AppendDevice(const Iot_DeviceInfo& device);
    // Groups the flat list: recorder channels move into their recorder's children.
    void SetDeviceList();
    // Replaces the list with records that are already grouped.
    void SetDeviceList(const QVector<Iot_DeviceInfo>& devices);
    void ApplyChannelList();
    void ApplyDeviceProperties();
    QVector<Iot_DeviceInfo> GetDeviceList() const;

    // Forgets everything of the signed-in account: devices, properties, permissions and runtime states.
    void ClearAll();

    // The record of a device or recorder channel; the empty record when no record has the id.
    Iot_DeviceInfo GetDeviceInfo(const QString& iotId) const;
    QStringList GetQX6List(const QString& iotId) const;
    QString GetChannelShowName(const QString& iotId) const;

    Iot_Properties GetIotProperties(const QString& iotId) const;
    Iot_Properties GetIotPropertiesOrParent(const QString& iotId, bool useParent) const;
    // The stored permission; without one, nothing for a shared device and the defaults for any other.
    SharePermission_t GetSharePermission(const QString& iotId) const;
    SharePermission_t GetSharePermissionOrParent(const QString& iotId, bool useParent) const;
    // Replaces the whole stored record.
    void SetIotProperties(const QString& iotId, const Iot_Properties& properties);
    // Applies update to the stored record (a default record when there is none) under the lock, so fields
    // the update leaves alone survive. update must not call the model.
    void UpdateIotProperties(const QString& iotId, const std::function<void(Iot_Properties&)>& update);
    void SetCloudStorageStatus(const QString& iotId, int serviceStatus, const QString& commodityCode,
                               qint64 remainTime);
    void SetPropertiesReceived(const QString& iotId);
    void SetSharePermission(const QString& iotId, const SharePermission_t& permission);
    void SetDeviceStatus(const QString& iotId, int status, qint64 timeMs);
    void SetChannelHideState(const QString& recorderIotId, int channelNumber, bool noPermission);
    // A good hidden-channel answer for the recorder is complete: its channels show exactly the hidden
    // states set since. Until the first one, the channels of a grouped list are all hidden.
    void SetChannelHideAnswered(const QString& recorderIotId);

    void SetOneClickMasking(const QString& iotId, int value);
    void SetPtzStatus(const QString& iotId, int value);
    void SetPtzSpeed(const QString& iotId, int value);
    void SetRemainConnNum(const QString& iotId, int value);
    int GetOneClickMasking(const QString& iotId);
    int GetPtzSpeed(const QString& iotId);
    // The stored runtime state, or the defaults; adds nothing.
    DeviceRuntimeState_t GetRuntimeState(const QString& iotId) const;

    bool IsQX6(const QString& iotId) const;
    bool IsNvr(const QString& iotId) const;
    bool IsMcs(const QString& iotId) const;
    bool IsSDPlayFirst(const QString& iotId) const;
    // The device's standard time as a fixed UTC offset; daylight saving is left to the caller.
    QTimeZone GetDeviceTimeZone(const QString& iotId) const;
    // One of the four models whose viewing time is limited.
    bool JudgeSpeacailType(const QString& iotId) const;

    // Channel number of a recorder channel named channelName under a recorder named recorderName.
    static int ChannelNumberFromName(const QString& channelName, const QString& recorderName);
    // device_type cut before the first of "V1", "V2", "V3", "-L".
    static QString ModelNameFromType(const QString& deviceType);
    // Fixed offset in seconds of a "+hh:mm" text.
    static int UtcOffsetSeconds(const QString& timeZone);

private:
    IotModel() = default;
    ~IotModel() override = default;

    // Where a record stands: top-level index and channel index (-1 for the top-level record itself).
    struct Location {
        int top = -1;
        int child = -1;
    };

    void RebuildIndexLocked();
    void IndexTopLevelLocked(int top);
    const Iot_DeviceInfo* FindLocked(const QString& iotId) const;
    Iot_DeviceInfo* RecordAt(const Location& at);
    const Iot_Properties& PropertiesLocked(const QString& iotId) const;
    const SharePermission_t& PermissionLocked(const QString& iotId) const;
    QString ParentOrSelfLocked(const QString& iotId, bool useParent) const;
    bool KindLocked(const QString& iotId, const QSet<QString>& keys) const;
    bool IsQX6OrMcsLocked(const QString& iotId) const;
    DeviceRuntimeState_t& RuntimeLocked(const QString& iotId);

    mutable QMutex m_mutex;
    Iot_DeviceInfo m_DefaultDevice;
    Iot_Properties m_DefaultProperties;
    SharePermission_t m_DefaultPermission;
    QVector<Iot_DeviceInfo> m_DeviceList;
    QMap<QString, Iot_Properties> m_IotProperties;
    QMap<QString, SharePermission_t> m_SharePermissions;
    QMap<QString, DeviceRuntimeState_t> m_RuntimeStates;
    // Recorder iotId -> channel numbers its hidden-channel answers hid; kept across list refreshes. A
    // recorder without an entry has had no good answer.
    QHash<QString, QSet<int>> m_HiddenChannels;
    // iotId -> every place it stands, in lookup order (top-level record, then its channels).
    QHash<QString, QVector<Location>> m_Index;
};
