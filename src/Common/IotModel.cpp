/*
 * Holds the account's devices as a list of top-level records with channels nested as children,
 * beside maps keyed by iotId for properties, permissions, runtime values and hidden channels.
 * m_Index turns an iotId into positions in that list, so code that moves records must rebuild it
 * before the next lookup. Public operations on this state take m_mutex and then use the helpers
 * ending in Locked, which expect it to be held. The mutex is not recursive, so a public operation
 * must not call another one that locks. The maps outlive a list refresh, which lets the regrouped
 * records pick up earlier answers.
 */
#include "Common/IotModel.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>

#include "Common/Log.h"
#include "Common/Translate.h"

namespace {

// Stands in for an unknown id. Its fields are the struct's defaults, so it reads as online (status
// 1), owned (1) and with channel number -1.
const Iot_DeviceInfo s_EmptyDevice;

const QString kCategoryNvr = QStringLiteral("NVR");
const QString kCategoryCamera = QStringLiteral("Camera");

// Numbered keys "<base>", "<base>-02", ... "<base>-<count>".
QSet<QString> NumberedKeys(const QString& base, int count) {
    // The bare base counts as the first key, so numbering starts at 2. With "pk-mcs" and 2 the
    // result is "pk-mcs" and "pk-mcs-02".
    QSet<QString> keys{base};
    for (int i = 2; i <= count; ++i)
        keys.insert(base + QStringLiteral("-%1").arg(i, 2, 10, QLatin1Char('0')));
    return keys;
}

}  // namespace

// ---- device kinds ----

const QSet<QString>& IotModel::McsProductKeys() {
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const QSet<QString> keys = NumberedKeys(QStringLiteral("pk-mcs"), 2);
    return keys;
}

const QSet<QString>& IotModel::MultiChannelProductKeys() {
    // Includes the mcs keys, 14 + 2 = 16 in all, so IsQX6 is also true for an mcs device.
    static const QSet<QString> keys = NumberedKeys(QStringLiteral("pk-dual-lens"), 14) + McsProductKeys();
    return keys;
}

const QSet<QString>& IotModel::RecorderProductKeys() {
    // Includes the 16 multi-channel keys, 36 in all, so IsNvr is also true for two-lens and mcs
    // devices. Code that must tell them apart has to test the narrower kind.
    static const QSet<QString> keys =
        NumberedKeys(QStringLiteral("pk-recorder"), 20) + MultiChannelProductKeys();
    return keys;
}

// ---- helpers ----

int IotModel::ChannelNumberFromName(const QString& channelName, const QString& recorderName) {
    // The channel name is taken as the recorder name, three more characters, then the digits. For
    // "NVR7" and "NVR7IPC05" this gives 9 - 4 - 3 = 2, the text "05" and channel 5. Text that is
    // not a number gives 0.
    const int n = channelName.size() - recorderName.size() - 3;
    // right() gives the whole name for n < 0 or n >= size, nothing for 0.
    bool ok = false;
    const int number = channelName.right(n).toInt(&ok, 10);
    return ok ? number : 0;
}

QString IotModel::ModelNameFromType(const QString& deviceType) {
    QString model = deviceType;
    // Each marker is searched in what the previous cut left, so the result ends before the
    // earliest marker whatever the loop order. "QX8G-L-V2" becomes "QX8G-L-" at V2 and then "QX8G"
    // at -L.
    for (const char* marker : {"V1", "V2", "V3", "-L"}) {
        const int at = model.indexOf(QLatin1String(marker));
        if (at >= 0) model = model.left(at);
    }
    return model;
}

bool DeviceValues::IsUtcOffset(const QString& text) {
    static const QRegularExpression offset(QStringLiteral("^[+-](0\\d|1[0-4]):[0-5]\\d$"));
    // The pattern alone would let 14:01 to 14:59 through, and the second test refuses them.
    // "+14:00" and "-03:30" pass, "+14:30" does not.
    return offset.match(text).hasMatch() && !(text.mid(1, 2) == QLatin1String("14") && text.mid(4, 2) != "00");
}

// Reads the digits by position and applies the sign last, so the minutes follow it too: "-03:30"
// gives (3 * 60 + 30) * 60 = 12600, returned as -12600. Parts that are not numbers count as 0, so
// check text with IsUtcOffset first where that matters.
int IotModel::UtcOffsetSeconds(const QString& timeZone) {
    const int hours = timeZone.mid(1, 2).toInt();
    const int minutes = timeZone.mid(4, 2).toInt();
    const int seconds = (hours * 60 + minutes) * 60;
    return timeZone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

// Only appends, so it must run once per top-level record after the index was cleared. A record at
// position 2 with two channels adds {2,-1}, {2,0} and {2,1}.
void IotModel::IndexTopLevelLocked(int top) {
    const Iot_DeviceInfo& device = m_DeviceList.at(top);
    m_Index[device.iotId].append(Location{top, -1});
    for (int c = 0; c < device.children.size(); ++c) {
        m_Index[device.children.at(c).iotId].append(Location{top, c});
    }
}

void IotModel::RebuildIndexLocked() {
    // Without this, old positions would stay in front of the new ones and lookups would follow
    // them.
    m_Index.clear();
    m_Index.reserve(m_DeviceList.size() * 2);
    for (int top = 0; top < m_DeviceList.size(); ++top) IndexTopLevelLocked(top);
}

// When an id stands in several places the first one indexed wins. The pointer leads into
// m_DeviceList, so it holds only while the lock is held and the list is not changed. An unknown id
// gives null.
const Iot_DeviceInfo* IotModel::FindLocked(const QString& iotId) const {
    const auto it = m_Index.constFind(iotId);
    if (it == m_Index.constEnd() || it->isEmpty()) return nullptr;
    const Location& at = it->first();
    const Iot_DeviceInfo& top = m_DeviceList.at(at.top);
    return at.child < 0 ? &top : &top.children.at(at.child);
}

// The location must come from the current index, as it is not checked here. Writing through
// operator[] detaches the list from copies handed out earlier, so callers' copies do not change.
Iot_DeviceInfo* IotModel::RecordAt(const Location& at) {
    Iot_DeviceInfo& top = m_DeviceList[at.top];
    return at.child < 0 ? &top : &top.children[at.child];
}

// Returns a reference to the stored or the default record without adding an entry. Public callers
// copy it before the lock is released.
const Iot_Properties& IotModel::PropertiesLocked(const QString& iotId) const {
    const auto it = m_IotProperties.constFind(iotId);
    return it == m_IotProperties.constEnd() ? m_DefaultProperties : *it;
}

const SharePermission_t& IotModel::PermissionLocked(const QString& iotId) const {
    const auto it = m_SharePermissions.constFind(iotId);
    if (it != m_SharePermissions.constEnd()) return *it;
    // A shared device whose sharer's grant has not been read is allowed nothing.
    static const SharePermission_t s_NoPermission = SharePermission_t::None();
    const Iot_DeviceInfo* device = FindLocked(iotId);
    // The default permission has video_control at 1, so a shared device without a stored grant
    // needs the other record, where it is 0. An id that is not in the list gets the default.
    return device && device->owned == 0 ? s_NoPermission : m_DefaultPermission;
}

// A device without a parent, or one not in the list, resolves to its own id, so callers may pass
// useParent for top-level devices as well.
QString IotModel::ParentOrSelfLocked(const QString& iotId, bool useParent) const {
    if (!useParent) return iotId;
    const Iot_DeviceInfo* device = FindLocked(iotId);
    return device && !device->parentIotId.isEmpty() ? device->parentIotId : iotId;
}

bool IotModel::KindLocked(const QString& iotId, const QSet<QString>& keys) const {
    const Iot_DeviceInfo* device = FindLocked(iotId);
    return keys.contains(device ? device->productKey : m_DefaultDevice.productKey);
}

bool IotModel::IsQX6OrMcsLocked(const QString& iotId) const {
    return KindLocked(iotId, MultiChannelProductKeys()) || KindLocked(iotId, McsProductKeys());
}

// Adds a default entry when there is none. This is why GetOneClickMasking and GetPtzSpeed are not
// const, while GetRuntimeState reads without adding.
DeviceRuntimeState_t& IotModel::RuntimeLocked(const QString& iotId) {
    auto it = m_RuntimeStates.find(iotId);
    if (it == m_RuntimeStates.end()) it = m_RuntimeStates.insert(iotId, DeviceRuntimeState_t());
    return *it;
}

// ---- device list ----

void IotModel::ClearDeviceList() {
    QMutexLocker lock(&m_mutex);
    // Only the list and its index go. Properties, permissions, runtime values and hidden channels
    // stay for the list that follows.
    m_DeviceList.clear();
    m_Index.clear();
}

// Forgetting m_HiddenChannels too means that the next grouped list starts with all recorder
// channels hidden until a new answer arrives.
void IotModel::ClearAll() {
    QMutexLocker lock(&m_mutex);
    m_DeviceList.clear();
    m_Index.clear();
    m_IotProperties.clear();
    m_SharePermissions.clear();
    m_RuntimeStates.clear();
    m_HiddenChannels.clear();
}

void IotModel::AppendDevice(const Iot_DeviceInfo& device) {
    QMutexLocker lock(&m_mutex);
    m_DeviceList.append(device);
    // Appending moves no earlier record, so only the new last position needs indexing.
    IndexTopLevelLocked(m_DeviceList.size() - 1);
}

void IotModel::SetDeviceList(const QVector<Iot_DeviceInfo>& devices) {
    QMutexLocker lock(&m_mutex);
    m_DeviceList = devices;
    RebuildIndexLocked();
}

void IotModel::SetDeviceList() {
    QMutexLocker lock(&m_mutex);
    // Copies are taken because the loop below replaces m_DeviceList on each pass, which would
    // leave references into it dangling.
    QVector<Iot_DeviceInfo> recorders;
    for (const Iot_DeviceInfo& device : qAsConst(m_DeviceList)) {
        if (device.categoryKey == kCategoryNvr) recorders.append(device);
    }

    for (const Iot_DeviceInfo& recorder : qAsConst(recorders)) {
        QVector<Iot_DeviceInfo> channels;
        QVector<Iot_DeviceInfo> rest;
        rest.reserve(m_DeviceList.size());
        // Splits the list into this recorder's channels and the rest by moving records out, which
        // is fine because the list is replaced right after. A camera whose name contains several
        // recorders' names goes to the first of them, as it is gone from the list for later
        // passes.
        for (Iot_DeviceInfo& candidate : m_DeviceList) {
            if (candidate.categoryKey == kCategoryCamera &&
                candidate.deviceName.contains(recorder.deviceName)) {
                candidate.parentIotId = recorder.iotId;
                candidate.channelNumber = ChannelNumberFromName(candidate.deviceName, recorder.deviceName);
                channels.append(std::move(candidate));
            } else {
                rest.append(std::move(candidate));
            }
        }
        m_DeviceList = std::move(rest);
        // The stable sort keeps cameras with the same number, such as several whose number could
        // not be read and became 0, in list order.
        std::stable_sort(channels.begin(), channels.end(),
                         [](const Iot_DeviceInfo& a, const Iot_DeviceInfo& b) {
                             return a.channelNumber < b.channelNumber;
                         });

        // The last good hidden-channel answer holds for the new list; before any, every channel is hidden.
        const auto hidden = m_HiddenChannels.constFind(recorder.iotId);
        // A missing entry and an empty set differ: no entry hides all channels, an empty set hides
        // none, and a set holding 3 hides channel 3 alone.
        for (Iot_DeviceInfo& channel : channels)
            channel.noPermission = hidden == m_HiddenChannels.constEnd() || hidden->contains(channel.channelNumber);

        auto owner = std::find_if(m_DeviceList.begin(), m_DeviceList.end(),
                                  [&](const Iot_DeviceInfo& d) { return d.iotId == recorder.iotId; });
        if (owner != m_DeviceList.end()) {
            owner->children = channels;
        } else if (!channels.isEmpty()) {
            LOG(ERROR) << " subDev.size() > 0, Please Check the NVR sIotId.";
        }
    }

    // What is still at the top level with "IPC" in its name found no recorder in this list, so it
    // is not shown as a device of its own.
    m_DeviceList.erase(std::remove_if(m_DeviceList.begin(), m_DeviceList.end(),
                                      [](const Iot_DeviceInfo& d) {
                                          return d.deviceName.contains(QLatin1String("IPC")) &&
                                                 d.parentIotId.isEmpty();
                                      }),
                       m_DeviceList.end());
    // Moving and erasing shifted the positions, so m_Index is stale until here and no lookup by id
    // may be made earlier in this method.
    RebuildIndexLocked();
}

void IotModel::ApplyChannelList() {
    QMutexLocker lock(&m_mutex);
    for (Iot_DeviceInfo& recorder : m_DeviceList) {
        if (recorder.categoryKey != kCategoryNvr) continue;
        auto props = m_IotProperties.find(recorder.iotId);
        // A recorder without stored properties gets a default record, whose channel list is empty,
        // so all its channels become unlisted. With 1 and 2 reported, channel 3 is unlisted.
        if (props == m_IotProperties.end()) props = m_IotProperties.insert(recorder.iotId, Iot_Properties());
        QSet<int> listed;
        for (const ChannelInfo_t& channel : qAsConst(props->channels)) listed.insert(channel.ChannelNumber);
        for (Iot_DeviceInfo& channel : recorder.children)
            channel.channelListed = listed.contains(channel.channelNumber);
    }
}

// Needs the grouped list, since channels are reached through their parent. The first pass gives
// each top-level device a property record and copies the parent's model name and tail onto its
// children; the second derives playback support.
void IotModel::ApplyDeviceProperties() {
    QMutexLocker lock(&m_mutex);
    for (Iot_DeviceInfo& device : m_DeviceList) {
        auto props = m_IotProperties.find(device.iotId);
        if (props == m_IotProperties.end()) props = m_IotProperties.insert(device.iotId, Iot_Properties());
        device.modelName = ModelNameFromType(props->device_type);
        device.deviceNameTail = device.deviceName.right(4);
        for (Iot_DeviceInfo& channel : device.children) {
            channel.modelName = device.modelName;
            channel.deviceNameTail = device.deviceNameTail;
        }
    }
    for (Iot_DeviceInfo& device : m_DeviceList) {
        device.sdPlaybackSupported = PropertiesLocked(device.iotId).sdPlayerV2 == 1;
        const bool recorder = device.categoryKey == kCategoryNvr;
        for (Iot_DeviceInfo& channel : device.children) {
            // SetCloudStorageStatus ignores an id without a property record, so channels get one
            // here as well.
            if (!m_IotProperties.contains(channel.iotId))
                m_IotProperties.insert(channel.iotId, Iot_Properties());
            // A recorder's channels count as supported whatever the recorder's own sdPlayerV2
            // says. Children of other categories keep their value.
            if (recorder) channel.sdPlaybackSupported = true;
        }
    }
}

QVector<Iot_DeviceInfo> IotModel::GetDeviceList() const {
    QMutexLocker lock(&m_mutex);
    return m_DeviceList;
}

// ---- record lookups ----

Iot_DeviceInfo IotModel::GetDeviceInfo(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    const Iot_DeviceInfo* found = FindLocked(iotId);
    return found ? *found : s_EmptyDevice;
}

// For one lens of a two-lens device, gives the ids of both lenses in child order. Any other id,
// including that of the two-lens device itself, comes back alone.
QStringList IotModel::GetQX6List(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    QStringList ids{iotId};
    if (!IsQX6OrMcsLocked(iotId)) return ids;
    const Iot_DeviceInfo* device = FindLocked(iotId);
    if (!device || device->parentIotId.isEmpty()) return ids;
    const Iot_DeviceInfo* parent = FindLocked(device->parentIotId);
    // Both at() calls below rely on exactly two children.
    if (parent && parent->children.size() == 2) {
        ids = QStringList{parent->children.at(0).iotId, parent->children.at(1).iotId};
    }
    return ids;
}

QString IotModel::GetChannelShowName(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    const Iot_DeviceInfo* found = FindLocked(iotId);
    const Iot_DeviceInfo& device = found ? *found : s_EmptyDevice;
    const QString number = QString::number(device.channelNumber);
    const QString modelAndTail = device.modelName + QLatin1Char('-') + device.deviceNameTail;
    QString base = device.nickName.isEmpty() ? modelAndTail : device.nickName;
    // A top-level device shows its nickname, or model and name tail such as "QX8G-1234".
    if (device.parentIotId.isEmpty()) return base;

    if (!IsQX6OrMcsLocked(iotId)) {
        // With model "QX8G", tail "1234" and channel 3, an unnamed channel becomes the translated
        // "Channel" followed by "3-QX8G-1234-IPC3".
        if (device.nickName.isEmpty()) base = modelAndTail + QStringLiteral("-IPC") + number;
        QString text = Tr("Channel") + number + QLatin1Char('-') + base;
        if (device.noPermission) text = Tr("Channel") + number + QLatin1Char('-') + Tr("No Permission");
        // Tested last so that it replaces the permission text: a channel that is both hidden and
        // unlisted shows as having no device.
        if (!device.channelListed) text = Tr("Channel") + number + QLatin1Char('-') + Tr("No Device2");
        return text;
    }

    const Iot_DeviceInfo* parentFound = FindLocked(device.parentIotId);
    const QString parentName = parentFound ? parentFound->nickName : s_EmptyDevice.nickName;
    if (device.channelNumber == 1) return parentName + QLatin1Char('-') + Tr("PT Lens");
    if (device.channelNumber == 2) return parentName + QLatin1Char('-') + Tr("Fixed Lens");
    LOG(ERROR) << "QX6 nChannelNum is wrong:" << device.channelNumber;
    return parentName + QStringLiteral("-IPC") + number;
}

// ---- properties, permissions and runtime state ----

Iot_Properties IotModel::GetIotProperties(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return PropertiesLocked(iotId);
}

Iot_Properties IotModel::GetIotPropertiesOrParent(const QString& iotId, bool useParent) const {
    QMutexLocker lock(&m_mutex);
    return PropertiesLocked(ParentOrSelfLocked(iotId, useParent));
}

SharePermission_t IotModel::GetSharePermission(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return PermissionLocked(iotId);
}

SharePermission_t IotModel::GetSharePermissionOrParent(const QString& iotId, bool useParent) const {
    QMutexLocker lock(&m_mutex);
    return PermissionLocked(ParentOrSelfLocked(iotId, useParent));
}

void IotModel::SetIotProperties(const QString& iotId, const Iot_Properties& properties) {
    QMutexLocker lock(&m_mutex);
    m_IotProperties.insert(iotId, properties);
}

// The callback works on the stored record in place. As the mutex is held and not recursive, a
// locking call to the model from inside it would deadlock. An empty callback still creates the
// record.
void IotModel::UpdateIotProperties(const QString& iotId, const std::function<void(Iot_Properties&)>& update) {
    QMutexLocker lock(&m_mutex);
    auto it = m_IotProperties.find(iotId);
    if (it == m_IotProperties.end()) it = m_IotProperties.insert(iotId, Iot_Properties());
    if (update) update(*it);
}

void IotModel::SetCloudStorageStatus(const QString& iotId, int serviceStatus, const QString& commodityCode,
                                     qint64 remainTime) {
    Q_UNUSED(commodityCode);
    QMutexLocker lock(&m_mutex);
    auto it = m_IotProperties.find(iotId);
    // Unlike UpdateIotProperties, this creates no record, so a status for an unknown id is
    // dropped.
    if (it == m_IotProperties.end()) return;
    it->cloudServiceStatus = serviceStatus;
    it->cloudRemainTime = remainTime;
}

void IotModel::SetPropertiesReceived(const QString& iotId) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_Index.constFind(iotId);
    if (it == m_Index.constEnd()) return;
    // Marks only a top-level record; an id that stands only as a channel is left alone.
    for (const Location& at : *it) {
        if (at.child < 0) {
            m_DeviceList[at.top].propertiesReceived = true;
            return;
        }
    }
}

void IotModel::SetSharePermission(const QString& iotId, const SharePermission_t& permission) {
    QMutexLocker lock(&m_mutex);
    m_SharePermissions.insert(iotId, permission);
}

void IotModel::SetDeviceStatus(const QString& iotId, int status, qint64 timeMs) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_Index.constFind(iotId);
    if (it == m_Index.constEnd()) return;
    // Writes to all places the id stands, so the list and a lookup by id show the same status.
    for (const Location& at : *it) {
        Iot_DeviceInfo* device = RecordAt(at);
        device->status = status;
        device->statusTime = timeMs;
    }
}

void IotModel::SetChannelHideAnswered(const QString& recorderIotId) {
    QMutexLocker lock(&m_mutex);
    // operator[] creates an empty entry if there is none, and that entry is what marks the
    // recorder as answered. It comes before the index lookup so that the answer also counts for a
    // recorder not listed yet.
    const QSet<int>& hidden = m_HiddenChannels[recorderIotId];
    const auto it = m_Index.constFind(recorderIotId);
    if (it == m_Index.constEnd()) return;
    for (const Location& at : *it) {
        if (at.child >= 0) continue;
        for (Iot_DeviceInfo& channel : m_DeviceList[at.top].children)
            channel.noPermission = hidden.contains(channel.channelNumber);
    }
}

void IotModel::SetChannelHideState(const QString& recorderIotId, int channelNumber, bool noPermission) {
    QMutexLocker lock(&m_mutex);
    // Hiding may create the entry, showing a channel must not: an empty entry would make the
    // recorder look answered and unhide its other channels at the next grouping. Showing channel 2
    // before any entry exists changes just its current record.
    if (noPermission) {
        m_HiddenChannels[recorderIotId].insert(channelNumber);
    } else if (m_HiddenChannels.contains(recorderIotId)) {
        m_HiddenChannels[recorderIotId].remove(channelNumber);
    }
    const auto it = m_Index.constFind(recorderIotId);
    if (it == m_Index.constEnd()) return;
    for (const Location& at : *it) {
        if (at.child >= 0) continue;
        for (Iot_DeviceInfo& channel : m_DeviceList[at.top].children) {
            if (channel.channelNumber == channelNumber) channel.noPermission = noPermission;
        }
    }
}

void IotModel::SetOneClickMasking(const QString& iotId, int value) {
    QMutexLocker lock(&m_mutex);
    RuntimeLocked(iotId).OneClickMasking = value;
}

void IotModel::SetPtzStatus(const QString& iotId, int value) {
    QMutexLocker lock(&m_mutex);
    RuntimeLocked(iotId).PtzStatus = value;
}

void IotModel::SetPtzSpeed(const QString& iotId, int value) {
    QMutexLocker lock(&m_mutex);
    RuntimeLocked(iotId).PtzSpeed = value;
}

void IotModel::SetRemainConnNum(const QString& iotId, int value) {
    QMutexLocker lock(&m_mutex);
    RuntimeLocked(iotId).RemainConnNum = value;
}

int IotModel::GetOneClickMasking(const QString& iotId) {
    QMutexLocker lock(&m_mutex);
    return RuntimeLocked(iotId).OneClickMasking;
}

int IotModel::GetPtzSpeed(const QString& iotId) {
    QMutexLocker lock(&m_mutex);
    return RuntimeLocked(iotId).PtzSpeed;
}

DeviceRuntimeState_t IotModel::GetRuntimeState(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return m_RuntimeStates.value(iotId, DeviceRuntimeState_t());
}

// ---- questions about a device ----

bool IotModel::IsQX6(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return KindLocked(iotId, MultiChannelProductKeys());
}

bool IotModel::IsNvr(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return KindLocked(iotId, RecorderProductKeys());
}

bool IotModel::IsMcs(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return KindLocked(iotId, McsProductKeys());
}

bool IotModel::IsSDPlayFirst(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    // The recorder keys include the two-lens and mcs keys, so those kinds get false here too.
    if (KindLocked(iotId, RecorderProductKeys())) return false;
    const Iot_DeviceInfo* device = FindLocked(iotId);
    if (IsQX6OrMcsLocked(iotId) && device && !device->parentIotId.isEmpty()) {
        return PropertiesLocked(device->parentIotId).SDPlayFirst == 1;
    }
    // A device without stored properties uses the default of 1 and so gives true.
    return PropertiesLocked(iotId).SDPlayFirst == 1;
}

QTimeZone IotModel::GetDeviceTimeZone(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    QString text = PropertiesLocked(iotId).TimeZone;
    const Iot_DeviceInfo* device = FindLocked(iotId);
    // A channel or lens of these kinds uses its parent's time zone, not its own. With no stored
    // record for the id read, the default "+08:00" applies, which is 28800 seconds.
    const bool familyWithParent = (KindLocked(iotId, RecorderProductKeys()) || IsQX6OrMcsLocked(iotId)) &&
                                  device && !device->parentIotId.isEmpty();
    if (familyWithParent) text = PropertiesLocked(device->parentIotId).TimeZone;
    return QTimeZone(UtcOffsetSeconds(text));
}

bool IotModel::JudgeSpeacailType(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    const Iot_DeviceInfo* device = FindLocked(iotId);
    if (!device || device->iotId.isEmpty()) return false;
    // A channel is judged by its parent's device_type, as the viewing limit belongs to the whole
    // device. If that is empty, the OSD name stored for the queried id itself is used, not the
    // parent's.
    const QString source = device->parentIotId.isEmpty() ? device->iotId : device->parentIotId;
    QString model = PropertiesLocked(source).device_type;
    if (model.isEmpty()) model = PropertiesLocked(iotId).ChannelOSDName;
    for (const char* special : {"QX8G", "RV5P26DG", "QX11G", "RV5P321DG"}) {
        // Matches anywhere in the text and with exact case, so "QX8G-V2" counts as "QX8G".
        if (model.contains(QLatin1String(special))) return true;
    }
    return false;
}
