/*
 * Loads the account's devices from the IoT cloud into IotModel, with their status and properties,
 * and sends follow-up REST queries for storage, hidden channels and share permissions. A refresh
 * reads the list page by page on the client's threads and starts status and property queries per
 * device; a poll timer on the object's thread builds the tree once the answers are in or the tick
 * limit is reached. Client callbacks enter through WithSession, which checks the shared session
 * under a lock. REST queries stay on the object's thread, in a queue that limits those in flight,
 * and share one token refresh.
 */
#include "BL/BL_IotManage.h"

#include <QJsonArray>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QSet>
#include <QTimer>
#include <QWriteLocker>
#include <QtConcurrent>
#include <climits>
#include <cmath>

#include "BL/IotCalls.h"
#include "Common/AccountInfoModel.h"
#include "Common/Constants.h"
#include "Common/DayLightUtils.h"
#include "Common/IIotOaManage.h"
#include "Common/Log.h"
#include "Common/NetworkHandler.h"
#include "Common/PoolTask.h"
#include "Common/ReplyReader.h"
#include "Common/RequestManage.h"
#include "iotapiclient.h"

// Held jointly by the object and its pending callbacks and pool tasks, so it outlives the object
// and can still tell them that the owner is gone. The lock is recursive because a thread inside
// WithSession may enter it again, as when a client answers a send at once on the calling thread.
struct BL_IotManage::Shared {
    QReadWriteLock lock{QReadWriteLock::Recursive};
    BL_IotManage* owner = nullptr;  // null once the object is gone
    std::atomic<quint64> session{0};
};

// State of one list refresh, handed from page to page by shared pointer. The model is not touched
// until the last page has been read, so the records gather here.
struct BL_IotManage::ListRequest {
    quint64 session = 0;
    int refreshId = 0;
    int page = 1;
    int elementsSeen = 0;             // array elements of the pages read so far
    QSet<QString> ids;                // the ids of those records
    QVector<Iot_DeviceInfo> devices;  // the records of the pages read so far
};

namespace {

namespace RR = ReplyReader;

// The "value" of a property {"value": ..., "time": ...}.
QJsonValue ValueOf(const QJsonObject& properties, const char* key) {
    return properties.value(QLatin1String(key)).toObject().value(QLatin1String("value"));
}

// A property that is a non-empty object whose "value" is a non-empty object: that value, else empty.
bool GroupOf(const QJsonObject& properties, const char* key, QJsonObject* group) {
    // On false *group keeps what it held. ApplyThingProperties reuses one object for several
    // groups, so the result has to be tested before the group is read.
    const QJsonValue property = properties.value(QLatin1String(key));
    if (!property.isObject() || property.toObject().isEmpty()) return false;
    const QJsonValue value = property.toObject().value(QLatin1String("value"));
    if (!value.isObject() || value.toObject().isEmpty()) return false;
    *group = value.toObject();
    return true;
}

// A non-negative whole count (seconds, bytes).
bool Count(const QJsonValue& v, qint64* out) { return RR::Int64(v, out, 0, RR::kMaxExactInteger); }

// A UTC offset text, "+HH:MM".
bool UtcOffset(const QJsonValue& v, QString* out) {
    QString text;
    if (!RR::Text(v, &text) || !DeviceValues::IsUtcOffset(text)) return false;
    *out = text;
    return true;
}

// A daylight-saving rule text.
bool DstRule(const QJsonValue& v, QString* out) {
    QString text;
    if (!RR::Text(v, &text) || !DayLightUtils::IsRule(text)) return false;
    *out = text;
    return true;
}

// Runtime values a property reply carries, applied to IotModel after the record.
struct ThingRuntime {
    bool hasMasking = false;
    int masking = 0;
    bool hasPtzStatus = false;
    int ptzStatus = 0;
    bool hasPtzSpeed = false;
    int ptzSpeed = 0;
};

// The channel list of a recorder: entries without a channel number in range, and repeated numbers, are
// skipped; false (the list kept) when nothing of a non-empty list could be read.
bool ChannelListOf(const QJsonArray& list, QVector<ChannelInfo_t>* channels) {
    QVector<ChannelInfo_t> read;
    QSet<int> numbers;
    int skipped = 0;
    for (const QJsonValue& e : list) {
        QJsonObject c;
        ChannelInfo_t channel;
        if (!RR::Object(e, &c) ||
            !RR::Int(c, "ChannelNumber", &channel.ChannelNumber, 1, DeviceValues::kMaxChannels) ||
            numbers.contains(channel.ChannelNumber)) {
            ++skipped;
            continue;
        }
        RR::Text(c, "DeviceName", &channel.DeviceName);
        numbers.insert(channel.ChannelNumber);
        read.append(channel);
    }
    if (skipped > 0) LOG(WARNING) << "ChannelList: " << skipped << " unreadable entries skipped";
    // An empty list from the device is a real answer and clears the channels; a list of three
    // entries, none readable, is not one and leaves the stored channels alone.
    if (read.isEmpty() && !list.isEmpty()) return false;
    *channels = read;
    return true;
}

// Applies the properties a reply carries to p. A field is written only when the reply carries a value of
// its type and range; a missing or unreadable one keeps its last value.
void ApplyThingProperties(const QJsonObject& o, Iot_Properties& p, ThingRuntime* runtime) {
    auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    QJsonObject g;

    // The channel list is read only along with MaxChannelNumber. Its "value" is an array, which
    // GroupOf would refuse, so it is unpacked by hand.
    if (has("MaxChannelNumber")) {
        RR::Int(ValueOf(o, "MaxChannelNumber"), &p.MaxChannelNumber, 0, DeviceValues::kMaxChannels);
        QJsonObject property;
        QJsonArray list;
        if (RR::Object(o, "ChannelList", &property) && RR::Array(property, "value", &list))
            ChannelListOf(list, &p.channels);
    }
    // The flat keys are a fallback for replies without the DeviceInformation key; when the key is
    // there but its group is empty, these fields keep their last values rather than mixing the two
    // forms.
    if (has("DeviceInformation")) {
        if (GroupOf(o, "DeviceInformation", &g)) {
            RR::Text(g, "device_uid", &p.device_uid);
            RR::Text(g, "mac_address", &p.mac_address);
            RR::Text(g, "system_version", &p.system_version);
            RR::Text(g, "device_type", &p.device_type);
            RR::Text(g, "ip_address", &p.ip_address);
        }
    } else {
        RR::Text(ValueOf(o, "MacAddress"), &p.mac_address);
        RR::Text(ValueOf(o, "SoftVersion"), &p.system_version);
        RR::Text(ValueOf(o, "DeviceType"), &p.device_type);
        RR::Text(ValueOf(o, "IPAddress"), &p.ip_address);
    }
    if (GroupOf(o, "DynamicInformation", &g)) {
        Count(g.value(QLatin1String("RunTime")), &p.RunTime);
        Count(g.value(QLatin1String("StorageRemainCapacity")), &p.StorageRemainCapacity);
    }
    RR::Int(ValueOf(o, "RebootStatus"), &p.RebootStatus);
    RR::Int(ValueOf(o, "StorageStatus"), &p.StorageStatus, DeviceValues::kMinStorageStatus,
            DeviceValues::kMaxStorageStatus);
    RR::Int(ValueOf(o, "DiskState"), &p.DiskState);
    if (GroupOf(o, "FunctionSet", &g)) {
        RR::Int(g, "SDPlayBackVersion", &p.SDPlayBackVersion, 0);
        RR::Int(g, "SDSeekPlayUseMS", &p.SDSeekPlayUseMS);
        RR::Int(g, "SDPlayFirst", &p.SDPlayFirst);
        RR::Int(g, "SupportSpeedPlayBack", &p.SupportSpeedPlayBack);
        RR::Int(g, "singleTalk", &p.singleTalk);
        RR::Int(g, "oneKeyAlarm", &p.oneKeyAlarm);
        RR::Int(g, "reboot", &p.reboot);
        RR::Int(g, "SDSeek", &p.SDSeek);
        RR::Int(g, "sdPlayerV2", &p.sdPlayerV2);
        RR::Int(g, "PtzSpeedEnable", &p.PtzSpeedEnable);
    }
    // The masking property's presence in a reply means the device can mask its lens.
    p.oneClickMaskingSupported = has("OneClickMasking") ? 1 : 0;
    // The flag just set is an exception to the rule of keeping last values: a reply without the
    // property turns it to 0. The masking value itself counts only when it is 0 or 1.
    runtime->hasMasking = RR::Int(ValueOf(o, "OneClickMasking"), &runtime->masking, 0, 1);
    if (GroupOf(o, "AbilityMap", &g)) {
        RR::Int(g, "SupportTalkBack", &p.SupportTalkBack);
        RR::Int(g, "SupportPTZ", &p.SupportPTZ);
    }
    if (GroupOf(o, "ChannelOSD", &g)) RR::Text(g, "ChannelOSDName", &p.ChannelOSDName);
    p.ptzSupported = p.SupportPTZ == 1 ? 1 : 0;
    runtime->hasPtzStatus =
        RR::Int(ValueOf(o, "Get_PTZ_Status"), &runtime->ptzStatus, 0, DeviceValues::kMaxPtzStatus);
    runtime->hasPtzSpeed = RR::Int(ValueOf(o, "PtzSpeed"), &runtime->ptzSpeed, 0, DeviceValues::kMaxPtzSpeed);
    // Read after DynamicInformation, so SRunTime wins when a reply carries both run times.
    Count(ValueOf(o, "SRunTime"), &p.RunTime);

    const QJsonValue setting = o.value(QLatin1String("TimeZoneSetting"));
    // TimeZoneSetting goes first, and TimeZone is used only when the former is absent, not an
    // object or {}. With TimeZoneSetting {"value":{}} neither branch below is taken: the property
    // exists but says nothing usable, and the stored zone stays.
    const bool settingAbsentOrEmpty = !setting.isObject() || setting.toObject().isEmpty();
    struct ZoneKeys {
        const char* id;
        const char* zone;
        const char* dstEnable;
        const char* dstBegin;
        const char* dstEnd;
        const char* dstOffset;
    };
    static const ZoneKeys kSetting{"TimeZoneID", "TimeZone", "DSTEnable", "DSTBeginTime", "DSTEndTime",
                                   "DSTOffest"};
    static const ZoneKeys kZone{"timezoneID", "time_zone", "dstEnable", "dstBegin", "dstEnd", "dstOffset"};
    const ZoneKeys* keys = nullptr;
    if (GroupOf(o, "TimeZoneSetting", &g)) {
        keys = &kSetting;
    } else if (settingAbsentOrEmpty && GroupOf(o, "TimeZone", &g)) {
        keys = &kZone;
    }
    if (keys) {
        RR::Int(g, keys->id, &p.TimeZoneID);
        UtcOffset(g.value(QLatin1String(keys->zone)), &p.TimeZone);
        RR::Int(g, keys->dstEnable, &p.DSTEnable, 0, 1);
        DstRule(g.value(QLatin1String(keys->dstBegin)), &p.DSTBeginTime);
        DstRule(g.value(QLatin1String(keys->dstEnd)), &p.DSTEndTime);
        RR::Int(g, keys->dstOffset, &p.DSTOffset, -DeviceValues::kMaxDstOffsetMinutes,
                DeviceValues::kMaxDstOffsetMinutes);
    }
}

// Sets the live values after the record, each only if the reply had a readable one; the has flags
// keep a default 0 from overwriting a value already known.
void ApplyRuntime(const QString& iotId, const ThingRuntime& runtime) {
    IotModel& model = IotModel::instance();
    if (runtime.hasMasking) model.SetOneClickMasking(iotId, runtime.masking);
    if (runtime.hasPtzStatus) model.SetPtzStatus(iotId, runtime.ptzStatus);
    if (runtime.hasPtzSpeed) model.SetPtzSpeed(iotId, runtime.ptzSpeed);
}

// Keeps reserved characters in a value from splitting the query string: "a+b&c" becomes
// "a%2Bb%26c".
QString Encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

// Gate for work that arrives on other threads. The read lock is held until work returns, and the
// destructor and ResetSession need the write lock, so the owner cannot go away nor the session
// change midway. Work must not reach code that takes the write lock, such as ResetSession or
// BuildDeviceTree, on the same thread: a read lock cannot be raised to a write lock, and the
// thread would wait for itself.
template <typename Work>
void BL_IotManage::WithSession(const std::shared_ptr<Shared>& shared, quint64 session, Work work) {
    QReadLocker lock(&shared->lock);
    if (!shared->owner || shared->session.load() != session) return;
    work(shared->owner);
}

BL_IotManage::BL_IotManage(QObject* parent)
    : QObject(parent),
      m_pNetworkHandler(new NetworkHandler(this)),
      m_pSearchTimer(new QTimer),
      m_pFinishTimer(new QTimer(this)),
      m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    m_pFinishTimer->setSingleShot(true);
    connect(m_pSearchTimer, &QTimer::timeout, this, &BL_IotManage::slot_ReadyUpdateTree);
    // Emitted from the client's thread while WithSession holds the read lock; queued, the slot
    // runs later on this object's thread.
    connect(this, &BL_IotManage::sig_SearchOver, this, &BL_IotManage::slot_SearchOver, Qt::QueuedConnection);
    connect(this, &BL_IotManage::sig_getCloudStorageStatus, this, &BL_IotManage::slot_getCloudStorageStatus);
    connect(this, &BL_IotManage::sig_SharePermission, this, &BL_IotManage::slot_SharePermission);
    connect(this, &BL_IotManage::sig_CheckHide, this, &BL_IotManage::slot_CheckHide);
    connect(m_pFinishTimer, &QTimer::timeout, this, &BL_IotManage::FinishDeviceTree);
}

BL_IotManage::~BL_IotManage() {
    {
        // Waits for callbacks already at work; later ones find no owner and return. The block
        // releases the lock before the deletes.
        QWriteLocker lock(&m_shared->lock);
        m_shared->owner = nullptr;
    }
    // The search timer has no parent, so nothing else deletes it. The handler is a child, but
    // ~QObject would delete it only after the members its callbacks use were gone.
    delete m_pSearchTimer;
    delete m_pNetworkHandler;
}

void BL_IotManage::SetTimings(int pollIntervalMs, int finishDelayMs) {
    m_pollIntervalMs = pollIntervalMs;
    m_finishDelayMs = finishDelayMs;
}

void BL_IotManage::ResetSession() {
    {
        // Raising the session and clearing the model under one write lock leaves no gap: a
        // callback of the old session has either finished, and its data is cleared, or it sees the
        // new number and does nothing.
        QWriteLocker lock(&m_shared->lock);
        m_shared->session.fetch_add(1);
        m_openListRefresh = -1;
        IotModel::instance().ClearAll();
    }
    m_pSearchTimer->stop();
    m_pFinishTimer->stop();
    // Outdates what is already queued for this thread, such as EndRefreshFromCallback, which
    // compares refresh numbers rather than sessions.
    ++m_refreshId;
    m_TimeCount = 0;
    m_bSearchOver = false;
    m_listGrouped = false;
    m_bLoading = false;
    // m_restInFlight is not reset here, because requests already sent still report back and each
    // lowers the count through RestSettled; zeroing it would let more than kRestInFlight run at
    // once.
    m_restQueue.clear();
    m_refreshFailed = false;
    m_failedRefreshToken.clear();
}

// ---- device list ----

void BL_IotManage::UpdateDeviceList() {
    // One refresh at a time: a call during a running one has no effect, since m_bLoading stays
    // true until the tree is finished, the list fails or the session is reset.
    if (m_bLoading) return;
    m_bLoading = true;
    auto request = std::make_shared<ListRequest>();
    request->session = m_shared->session.load();
    request->refreshId = ++m_refreshId;
    m_bSearchOver = false;
    m_listGrouped = false;
    // Has to be set before the page is sent, because the reply may arrive on another thread at
    // once and is dropped unless this number matches its own.
    m_openListRefresh = request->refreshId;
    SendListPage(request);
    m_TimeCount = 0;
    m_pSearchTimer->start(m_pollIntervalMs);
}

void BL_IotManage::SendListPage(const std::shared_ptr<ListRequest>& request) {
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        LOG(ERROR) << "===UPDATE DEVICE TREE END.===  POST FAIL: getDeviceList Failed code=-1 message=no IoT "
                      "API client";
        m_bSearchOver = true;
        EndRefreshFromCallback(request->refreshId);
        return;
    }
    const std::shared_ptr<Shared> shared = m_shared;
    client->send(
        IotApiClientHolder::MakeRequest(client, IOT_LIST_BINDINGS,
                                        QJsonObject{{"pageNo", request->page}, {"pageSize", kPageSize}}),
        [shared, request](const IotRequest*, const IotException* e) {
            WithSession(shared, request->session, [&](BL_IotManage* self) {
                // BuildDeviceTree sets the open refresh to -1 when it stops waiting; a reply after
                // that belongs to a closed refresh and must neither replace the list nor end the
                // next refresh.
                if (self->m_openListRefresh.load() != request->refreshId) return;
                LOG(ERROR) << "===UPDATE DEVICE TREE END.===  POST FAIL: getDeviceList Failed code="
                           << (e ? e->code : -1) << " message=" << (e ? e->message : std::string());
                self->m_bSearchOver = true;
                self->EndRefreshFromCallback(request->refreshId);
            });
        },
        [shared, request](const IotRequest*, const IotResponse* response) {
            WithSession(shared, request->session, [&](BL_IotManage* self) {
                if (self->m_openListRefresh.load() != request->refreshId) return;
                self->HandleDeviceListReply(request, response ? *response : IotResponse{});
            });
        });
}

void BL_IotManage::EndRefreshFromCallback(int refreshId) {
    // Queued because a timer has to be stopped on its own thread, and because the call may come
    // from within UpdateDeviceList, which starts the timer after SendListPage returns; stopping it
    // directly would come too early and leave it running. The number check keeps a late ending
    // from stopping a newer refresh. sig_UpdateDeviceList is not emitted on this path, and the
    // model keeps its earlier list.
    QMetaObject::invokeMethod(
        this,
        [this, refreshId] {
            if (refreshId != m_refreshId) return;
            m_pSearchTimer->stop();
            m_bLoading = false;
        },
        Qt::QueuedConnection);
}

// Runs on the client's thread under WithSession's read lock. Pages build up in the request, and a
// failed page ends the refresh before the model is changed, so a list that broke off halfway does
// not replace the stored one.
void BL_IotManage::HandleDeviceListReply(const std::shared_ptr<ListRequest>& request,
                                         const IotResponse& response) {
    if (response.code != 200) {
        m_bSearchOver = true;
        EndRefreshFromCallback(request->refreshId);
        return;
    }
    QJsonObject reply;
    RR::ParseObject(response.data, &reply);
    const QJsonDocument doc(reply);
    QVector<Iot_DeviceInfo> page;
    int elements = 0;
    if (!ParseDeviceList(doc, page, &elements)) {
        LOG(WARNING) << "UpdateDeviceList ignored due to parse failure.";
        m_bSearchOver = true;
        EndRefreshFromCallback(request->refreshId);
        return;
    }
    // A device already listed by an earlier page is listed once.
    int added = 0;
    for (const Iot_DeviceInfo& device : qAsConst(page)) {
        if (request->ids.contains(device.iotId)) continue;
        request->ids.insert(device.iotId);
        request->devices.append(device);
        ++added;
    }
    if (added < page.size())
        LOG(WARNING) << "UpdateDeviceList: " << page.size() - added << " devices of page " << request->page
                     << " already listed";
    // Counts raw elements, unreadable and repeated ones too, because total counts bindings. Were
    // the page size 50 and total 70, page 1 would give 50, which is full and below 70, so page 2
    // is asked for; its 20 elements are less than a page and end the reading.
    request->elementsSeen += elements;
    // A full page may have a next one, unless the reply's "total" (a count the pages can hold) says every
    // binding has been read, or the page brought no new device.
    qint64 total = 0;
    const bool totalKnown = RR::Int64(reply, "total", &total, 0, qint64(kMaxPages) * kPageSize);
    // A page with nothing new ends the reading even without a total; otherwise a server that
    // repeats its last page would be asked up to kMaxPages times.
    const bool allRead = (totalKnown && request->elementsSeen >= total) || added == 0;
    if (elements >= kPageSize && !allRead) {
        if (request->page < kMaxPages) {
            ++request->page;
            SendListPage(request);
            return;
        }
        LOG(WARNING) << "UpdateDeviceList stopped after " << kMaxPages << " pages.";
    }

    IotModel& model = IotModel::instance();
    model.ClearDeviceList();
    QStringList ids;
    ids.reserve(request->devices.size());
    for (const Iot_DeviceInfo& device : qAsConst(request->devices)) {
        model.AppendDevice(device);
        ids << device.iotId;
    }
    request->devices.clear();
    StartDeviceQueries(ids, request->session);
    // Order matters: slot_SearchOver and BuildDeviceTree take the list as this refresh's only if
    // this number equals m_refreshId, so it is stored before the flag and the signal announce the
    // list.
    m_searchOverRefresh = request->refreshId;
    m_bSearchOver = true;
    emit sig_SearchOver();
}

// Leaves devices untouched when the document or its data array is missing. elementCount is the raw
// size, which the paging needs: an array of three bindings, one without an id and one repeating
// the first, gives a count of 3 and one device.
bool BL_IotManage::ParseDeviceList(const QJsonDocument& doc, QVector<Iot_DeviceInfo>& devices,
                                   int* elementCount) {
    if (elementCount) *elementCount = 0;
    if (doc.isNull() || !doc.isObject()) {
        LOG(WARNING) << "UpdateDeviceList parse failed: invalid json document.";
        return false;
    }
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    // Without its array the reply says nothing about the account's devices.
    if (!data.isArray()) {
        LOG(WARNING) << "UpdateDeviceList parse failed: no data array.";
        return false;
    }
    const QJsonArray array = data.toArray();
    if (elementCount) *elementCount = array.size();
    devices.clear();
    devices.reserve(array.size());
    QSet<QString> ids;
    int skipped = 0;
    for (const QJsonValue& element : array) {
        QJsonObject o;
        Iot_DeviceInfo device;
        // A binding is a device only with its id; one listed twice is taken once.
        if (!RR::Object(element, &o) || !RR::NonEmptyText(o, "iotId", &device.iotId) ||
            ids.contains(device.iotId)) {
            ++skipped;
            continue;
        }
        ids.insert(device.iotId);
        RR::Text(o, "productKey", &device.productKey);
        RR::Text(o, "productModel", &device.productModel);
        RR::Text(o, "categoryKey", &device.categoryKey);
        RR::Text(o, "deviceName", &device.deviceName);
        RR::Text(o, "nickName", &device.nickName);
        // An unknown state counts as inactive and anything but 1 as shared, never as more.
        int status = kStatusInactive;
        RR::Int(o, "status", &status);
        device.status = IsDeviceStatus(status) ? status : kStatusInactive;
        int owned = 0;
        device.owned = RR::Int(o, "owned", &owned) && owned == 1 ? 1 : 0;
        devices.append(device);
    }
    if (skipped > 0) LOG(WARNING) << "UpdateDeviceList: " << skipped << " unreadable or repeated bindings skipped";
    // A page of bindings none of which is readable says nothing about the account's devices.
    if (devices.isEmpty() && !array.isEmpty()) {
        LOG(WARNING) << "UpdateDeviceList parse failed: no readable binding.";
        return false;
    }
    return true;
}

void BL_IotManage::StartDeviceQueries(const QStringList& iotIds, quint64 session) {
    // Pool tasks send the requests, so the library's callback thread returns at once.
    const std::shared_ptr<Shared> shared = m_shared;
    for (int first = 0; first < iotIds.size(); first += kQueryChunk) {
        const QStringList chunk = iotIds.mid(first, kQueryChunk);
        QtConcurrent::run([shared, chunk, session] {
            for (const QString& iotId : chunk) {
                // Entered anew per device, so a waiting ResetSession gets the lock between two
                // devices and the rest of the chunk then sends nothing.
                WithSession(shared, session, [&](BL_IotManage* self) {
                    self->QueryStatus(iotId, session);
                    self->QueryProperties(iotId, session);
                });
            }
        });
    }
}

void BL_IotManage::slot_SearchOver() {
    // Ignores a signal that comes twice, after the refresh has ended, or from an earlier refresh.
    // The poll waits for m_listGrouped, so property answers are counted over the grouped list.
    if (m_listGrouped || !m_bLoading || m_searchOverRefresh.load() != m_refreshId) return;
    IotModel::instance().SetDeviceList();
    m_listGrouped = true;
}

// One poll tick. When all listed devices have answered, the count jumps to the limit, so the next
// tick builds the tree; devices that stay silent lead to the same branch once the limit is reached
// by counting. Were the limit 30, the 31st tick would build with whatever has arrived. An empty
// list is complete at once, 0 of 0.
void BL_IotManage::slot_ReadyUpdateTree() {
    if (m_TimeCount >= kMaxPollTicks) {
        m_pSearchTimer->stop();
        BuildDeviceTree();
        return;
    }
    if (!m_bSearchOver || !m_listGrouped) {
        ++m_TimeCount;
        return;
    }
    const QVector<Iot_DeviceInfo> devices = IotModel::instance().GetDeviceList();
    int received = 0;
    for (const Iot_DeviceInfo& device : devices) {
        if (device.propertiesReceived) ++received;
    }
    if (received == devices.size()) {
        m_TimeCount = kMaxPollTicks;
    } else {
        ++m_TimeCount;
    }
}

void BL_IotManage::BuildDeviceTree() {
    {
        // A list answer that comes now is too late for this refresh.
        QWriteLocker lock(&m_shared->lock);
        // The write lock waits out a list callback at work, so the list is either wholly in the
        // model or refused from here on.
        m_openListRefresh = -1;
    }
    IotModel& model = IotModel::instance();
    // The list may have arrived while its queued sig_SearchOver is still waiting in the event
    // loop; it is grouped here then, and slot_SearchOver later returns because m_listGrouped is
    // set.
    if (!m_listGrouped && m_searchOverRefresh.load() == m_refreshId) {
        model.SetDeviceList();
        m_listGrouped = true;
    }
    model.ApplyChannelList();
    const QVector<Iot_DeviceInfo> devices = model.GetDeviceList();
    for (const Iot_DeviceInfo& device : devices) {
        const bool nvr = model.IsNvr(device.iotId);
        const QString kind = nvr ? QStringLiteral("nvr")
                             : (model.IsQX6(device.iotId) || model.IsMcs(device.iotId))
                                 ? QStringLiteral("mcs")
                                 : QStringLiteral("ipc");
        if (!nvr) {
            if (device.owned == 0) emit sig_SharePermission(device.iotId, kind, device.deviceName);
            emit sig_getCloudStorageStatus(device.iotId, device.owned != 1 ? 1 : 0);
            continue;
        }
        emit sig_CheckHide(device.iotId);
        // The recorder gets the hide check, while its channels get the permission and storage
        // queries, with kind still "nvr".
        for (const Iot_DeviceInfo& channel : device.children) {
            if (channel.owned == 0) emit sig_SharePermission(channel.iotId, kind, channel.deviceName);
            emit sig_getCloudStorageStatus(channel.iotId, channel.owned != 1 ? 1 : 0);
        }
    }
    model.ApplyDeviceProperties();
    // Leaves the REST replies some time before the tree is announced, without waiting for them
    // all; a later reply is still stored.
    m_pFinishTimer->start(m_finishDelayMs);
}

void BL_IotManage::FinishDeviceTree() {
    // Emitted while m_bLoading is still true, so a slot that calls UpdateDeviceList straight from
    // this signal does not start another refresh and loop.
    emit sig_UpdateDeviceList();
    m_bLoading = false;
}

// ---- pushes ----

bool BL_IotManage::IsDeviceStatus(int status) { return DeviceValues::IsStatus(status); }

void BL_IotManage::slot_UpdateDeviceState(QString sIotId, int nStatus, qlonglong nTime) {
    if (!IsDeviceStatus(nStatus) || nTime < 0) {
        LOG(WARNING) << "Device status push ignored, iotId:" << sIotId << " status:" << nStatus;
        return;
    }
    IotModel::instance().SetDeviceStatus(sIotId, nStatus, nTime);
    emit sig_UpdateIotStatus(sIotId, nStatus, nTime);
}

void BL_IotManage::slot_BindNotify(QString sIotId, int owned, QString sOperation) {
    Q_UNUSED(sIotId);
    Q_UNUSED(owned);
    Q_UNUSED(sOperation);
    UpdateDeviceList();
}

// ---- properties and status ----

void BL_IotManage::slot_ReqIotPro(QString sIotId) { QueryProperties(sIotId, m_shared->session.load()); }

void BL_IotManage::slot_queryDevOfflineTime(QString sIotId) { QueryStatus(sIotId, m_shared->session.load()); }

// Sends one per-device request and hands a reply of code 200 to handle, on the client's thread
// under WithSession's lock. name is captured as a bare pointer, so it must be a literal or
// otherwise outlive the callbacks. failureIsError sets the log level when there is no client or
// the request fails; a reply with another code is logged as INFO either way.
void BL_IotManage::SendDeviceQuery(const QString& iotId, quint64 session, const IotCall& call,
                                   const char* name, bool failureIsError, ReplyHandler handle) {
    auto logFailure = [name, failureIsError](int code, const std::string& message) {
        if (failureIsError) {
            LOG(ERROR) << "POST FAIL " << name << " Failed code=" << code << " message=" << message;
        } else {
            LOG(INFO) << name << " Failed code=" << code << " message=" << message;
        }
    };
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        logFailure(-1, "no IoT API client");
        return;
    }
    const std::shared_ptr<Shared> shared = m_shared;
    client->send(
        IotApiClientHolder::MakeRequest(client, call, QJsonObject{{"iotId", iotId}}),
        [shared, session, logFailure](const IotRequest*, const IotException* e) {
            WithSession(shared, session,
                        [&](BL_IotManage*) { logFailure(e ? e->code : -1, e ? e->message : std::string()); });
        },
        [shared, session, iotId, name, handle](const IotRequest*, const IotResponse* response) {
            WithSession(shared, session, [&](BL_IotManage* self) {
                const IotResponse answer = response ? *response : IotResponse{};
                if (answer.code != 200) {
                    LOG(INFO) << name << " code=" << answer.code << " message=" << answer.message;
                    return;
                }
                (self->*handle)(iotId, answer);
            });
        });
}

// A failed or non-200 answer does not mark the device as answered, so during a refresh the tree
// then waits until the tick limit.
void BL_IotManage::QueryProperties(const QString& iotId, quint64 session) {
    SendDeviceQuery(iotId, session, IOT_PROPERTIES_GET, "getIotProperties", true,
                    &BL_IotManage::HandlePropertiesReply);
}

void BL_IotManage::HandlePropertiesReply(const QString& iotId, const IotResponse& response) {
    QJsonObject properties;
    IotModel& model = IotModel::instance();
    // A reply without properties says nothing: every stored value stays, and the device has answered.
    if (!RR::ParseObject(response.data, &properties) || properties.isEmpty()) {
        LOG(INFO) << "getIotProperties reply without properties, iotId:" << iotId;
        model.SetPropertiesReceived(iotId);
        return;
    }
    ThingRuntime runtime;
    model.UpdateIotProperties(iotId,
                              [&](Iot_Properties& p) { ApplyThingProperties(properties, p, &runtime); });
    ApplyRuntime(iotId, runtime);
    // Set last, because the poll builds the tree once the devices are marked; marking earlier
    // could show it without these values.
    model.SetPropertiesReceived(iotId);
}

// Applies a document to the caller's record instead of the stored one, yet the masking and PTZ
// values still go to IotModel under iotId. It does not mark the device as answered.
void BL_IotManage::ParseThingProperties(const QJsonDocument& doc, Iot_Properties& properties,
                                        const QString& iotId) {
    if (!doc.isObject() || doc.object().isEmpty()) return;
    ThingRuntime runtime;
    ApplyThingProperties(doc.object(), properties, &runtime);
    ApplyRuntime(iotId, runtime);
}

void BL_IotManage::QueryStatus(const QString& iotId, quint64 session) {
    SendDeviceQuery(iotId, session, IOT_STATUS_GET, "queryDevOfflineTime", false,
                    &BL_IotManage::HandleStatusReply);
}

void BL_IotManage::HandleStatusReply(const QString& iotId, const IotResponse& response) {
    int status = 0;
    qint64 timeMs = 0;
    // A reply without a usable status keeps the one last known.
    QJsonObject reply;
    RR::ParseObject(response.data, &reply);
    if (!ParseDeviceStatus(QJsonDocument(reply), status, timeMs)) {
        LOG(INFO) << "queryDevOfflineTime reply without a status, iotId:" << iotId;
        return;
    }
    IotModel::instance().SetDeviceStatus(iotId, status, timeMs);
}

bool BL_IotManage::ParseDeviceStatus(const QJsonDocument& doc, int& status, qint64& timeMs) {
    const QJsonObject o = doc.object();
    int value = 0;
    qint64 time = 0;
    // Both parts are needed and the outputs are written together: {"status":1} without a time
    // returns false and leaves status and timeMs as they were.
    if (!RR::Int(o, "status", &value) || !IsDeviceStatus(value) || !Count(o.value(QLatin1String("time")), &time))
        return false;
    status = value;
    timeMs = time;
    return true;
}

// ---- storage, channel and sharing queries ----

QString BL_IotManage::CloudStorageStatusUrl(const QString& domain, const QString& iotId) {
    return domain + API_STORAGE_STATUS + QStringLiteral("?iotid=") + Encoded(iotId);
}

QString BL_IotManage::HideChannelUrl(const QString& domain) { return domain + API_HIDE_CHANNEL; }

// Channels without a positive number are left out. A recorder named R1 with channels 1, 0 and 3
// gives {"channels":[{"channel_number":1},{"channel_number":3}],"sn":"R1"}.
QByteArray BL_IotManage::HideChannelBody(const Iot_DeviceInfo& recorder) {
    QJsonArray channels;
    for (const Iot_DeviceInfo& channel : recorder.children) {
        if (channel.channelNumber > 0)
            channels.append(QJsonObject{{"channel_number", channel.channelNumber}});
    }
    return QJsonDocument(QJsonObject{{"sn", recorder.deviceName}, {"channels", channels}})
        .toJson(QJsonDocument::Compact);
}

QString BL_IotManage::SharePermissionUrl(const QString& domain, const QString& uid, const QString& deviceType,
                                         const QString& deviceName) {
    return domain + API_SHARE_PERMISSION + QStringLiteral("?share_uuid=") + Encoded(uid) +
           QStringLiteral("&dev_type=") + Encoded(deviceType) + QStringLiteral("&sn=") + Encoded(deviceName);
}

void BL_IotManage::slot_getCloudStorageStatus(QString sIotId, int is_share) {
    Q_UNUSED(is_share);
    GetCloudStorageStatus(sIotId);
}

void BL_IotManage::GetCloudStorageStatus(const QString& iotId) {
    const QUrl url(CloudStorageStatusUrl(RequestManage::instance().GetDomain(), iotId));
    SendRest(RestCall{RestQuery::CloudStorage, NetworkHandler::Get, url, QByteArray(), iotId},
             QStringLiteral("Invalid URL:"));
}

void BL_IotManage::slot_CheckHide(QString sIotId) {
    const Iot_DeviceInfo recorder = IotModel::instance().GetDeviceInfo(sIotId);
    if (recorder.iotId.isEmpty() || !recorder.parentIotId.isEmpty()) return;
    CheckHide(recorder);
}

void BL_IotManage::CheckHide(const Iot_DeviceInfo& recorder) {
    const QUrl url(HideChannelUrl(RequestManage::instance().GetDomain()));
    SendRest(RestCall{RestQuery::HideChannel, NetworkHandler::Post, url, HideChannelBody(recorder),
                      recorder.iotId},
             QStringLiteral("Invalid URL:"));
}

void BL_IotManage::slot_SharePermission(QString sIotId, QString deviceType, QString deviceName) {
    RequestSharePermission(sIotId, deviceType, deviceName);
}

void BL_IotManage::RequestSharePermission(const QString& iotId, const QString& deviceType,
                                          const QString& deviceName) {
    const QString uid = AccountInfoModel::instance().GetAccountInfo().uid;
    const QUrl url(SharePermissionUrl(RequestManage::instance().GetDomain(), uid, deviceType, deviceName));
    SendRest(RestCall{RestQuery::SharePermission, NetworkHandler::Get, url, QByteArray(), iotId},
             QStringLiteral("Share Invalid URL:"));
}

// True means queued, not sent. The call is stamped with the session of this moment, and
// m_drainScheduled keeps a burst of calls to one pending drain.
bool BL_IotManage::SendRest(const RestCall& call, const QString& invalidUrlLine) {
    if (!call.url.isValid()) {
        LOG(WARNING) << invalidUrlLine << call.url.toString(QUrl::FullyEncoded);
        return false;
    }
    RestCall queued = call;
    queued.session = m_shared->session.load();
    m_restQueue.push_back(queued);
    if (!m_drainScheduled) {
        m_drainScheduled = true;
        QTimer::singleShot(0, this, &BL_IotManage::DrainRestQueue);
    }
    return true;
}

// Sends up to kRestBatch calls per event-loop turn and keeps up to kRestInFlight under way. With a
// batch of 4, a limit of 6 and 10 queued, the first turn sends 4, the second 2, and the other 4
// wait until RestSettled schedules another turn. Calls of an earlier session are dropped and use
// up neither limit.
void BL_IotManage::DrainRestQueue() {
    m_drainScheduled = false;
    const quint64 current = m_shared->session.load();
    for (int sent = 0; sent < kRestBatch && m_restInFlight < kRestInFlight && !m_restQueue.empty();) {
        const RestCall call = m_restQueue.front();
        m_restQueue.pop_front();
        if (call.session != current) continue;
        // Read when sending, not when queueing, so a call that waited uses the current token;
        // AwaitRefresh later compares it with the token then in force.
        const QString token = RequestManage::instance().GetAccessToken();
        // Counted before the send, so a reply delivered from inside startRequest finds its own
        // place to give back.
        ++m_restInFlight;
        m_pNetworkHandler->startRequest(call.method, call.url, token, call.body, kRestTimeoutMs,
                                        [this, call, token](QByteArray data, bool ok) {
                                            OnRestFirstReply(call, token, call.session, data, ok);
                                        });
        ++sent;
    }
    if (!m_restQueue.empty() && m_restInFlight < kRestInFlight) {
        m_drainScheduled = true;
        QTimer::singleShot(0, this, &BL_IotManage::DrainRestQueue);
    }
}

// Gives back the place DrainRestQueue took. Each call sent must come here once however it ends: a
// missed one would shrink the limit for good, a second would let too many run.
void BL_IotManage::RestSettled() {
    // Also a query of a session since reset: until it has settled it holds a connection of the handler.
    if (m_restInFlight <= 0) return;
    --m_restInFlight;
    if (!m_restQueue.empty() && !m_drainScheduled) {
        m_drainScheduled = true;
        QTimer::singleShot(0, this, &BL_IotManage::DrainRestQueue);
    }
}

namespace {
// Indexed by the value of RestQuery, so the names must stay in the order of its enumerators and a
// new query kind needs a name here.
const char* QueryName(int query) {
    static const char* names[] = {"getCloudStorageStatus", "CheckHide", "Share"};
    return names[query];
}

// A REST reply as a document (empty unless it is a JSON object); true when it says the token has expired.
bool ReadRestReply(const QByteArray& data, QJsonDocument* doc) {
    QJsonObject reply;
    int code = 0;
    const bool parsed = RR::ParseObject(data, &reply);
    *doc = parsed ? QJsonDocument(reply) : QJsonDocument();
    return parsed && RR::Int(reply, "code", &code) && code == BL_IotManage::kTokenExpired;
}
}  // namespace

void BL_IotManage::OnRestFirstReply(const RestCall& call, const QString& tokenUsed, quint64 session,
                                    const QByteArray& data, bool ok) {
    if (session != m_shared->session.load()) {
        RestSettled();
        return;
    }
    if (!ok) {
        RestSettled();
        switch (call.query) {
            case RestQuery::CloudStorage:
                LOG(WARNING) << "getCloudStorageStatus startRequest error for GetCloudStorageStatus :"
                             << data;
                break;
            case RestQuery::HideChannel:
                LOG(WARNING) << "CheckHide startRequest error for checkNVRHideState :" << data;
                break;
            case RestQuery::SharePermission:
                LOG(WARNING) << "Share fail url:" << call.url.toString(QUrl::FullyEncoded) << "  re:" << data;
                break;
        }
        return;
    }
    QJsonDocument doc;
    if (ReadRestReply(data, &doc)) {
        // The query keeps its place among those in flight until its repeat has settled.
        AwaitRefresh(call, tokenUsed, session);
        return;
    }
    RestSettled();
    ParseRest(call, doc);
}

void BL_IotManage::OnRestRetryReply(const RestCall& call, quint64 session, const QByteArray& data, bool ok) {
    RestSettled();
    if (session != m_shared->session.load()) return;
    const char* name = QueryName(int(call.query));
    if (!ok) {
        LOG(WARNING) << name << " retry startRequest error:" << data;
        return;
    }
    QJsonDocument doc;
    // No third attempt. The reply still goes to ParseRest, whose parsers store data only for code
    // 0.
    if (ReadRestReply(data, &doc)) {
        LOG(WARNING) << name << " still 100410 after retry, iotId:" << call.iotId;
    }
    ParseRest(call, doc);
}

// Runs for a query answered with an expired token. If five queries sent with token A expire
// together, the first starts the refresh and the other four join the waiters; one that comes back
// after token B is in force is repeated at once, without another refresh.
void BL_IotManage::AwaitRefresh(const RestCall& call, const QString& tokenUsed, quint64 session) {
    // Another query's refresh already replaced the token this one was sent with.
    if (RequestManage::instance().GetAccessToken() != tokenUsed) return AfterRefresh(call, session, 0);
    // This token's refresh already failed; asking again would only fail once more.
    if (m_refreshFailed && m_failedRefreshToken == tokenUsed)
        return AfterRefresh(call, session, m_failedRefreshResult);
    m_refreshWaiters.push_back(RefreshWaiter{call, session});
    if (m_refreshRunning) return;  // one refresh at a time, shared by every query that meets it
    m_refreshRunning = true;
    // The refresh is a blocking call: it runs on the pool, and its result comes back to this thread only
    // while this object lives.
    RunPoolTask(
        this, [] { return RequestManage::instance().RefreshToken(); },
        [this, tokenUsed](int result) { RefreshDone(tokenUsed, result); });
}

void BL_IotManage::RefreshDone(const QString& tokenUsed, int result) {
    m_refreshRunning = false;
    // kTokenNotExpired counts as success: the repeat goes out with the token now held. A real
    // failure is remembered with its token, so it stops mattering once another token is used.
    if (result != 0 && result != kTokenNotExpired) {
        m_refreshFailed = true;
        m_failedRefreshToken = tokenUsed;
        m_failedRefreshResult = result;
    }
    std::vector<RefreshWaiter> waiters;
    // Swapped out first, because AfterRefresh can emit sig_TokenFailLogout and a slot run from
    // there may reach this object again; the loop then walks a list nobody else changes.
    waiters.swap(m_refreshWaiters);
    for (const RefreshWaiter& w : waiters) AfterRefresh(w.call, w.session, result);
}

// Each exit that sends nothing settles the query; the repeat keeps its place until
// OnRestRetryReply. On a failed refresh the signal is emitted per waiting query, and if a slot
// resets the session meanwhile, the remaining waiters just settle.
void BL_IotManage::AfterRefresh(const RestCall& call, quint64 session, int result) {
    if (session != m_shared->session.load()) {
        RestSettled();
        return;
    }
    if (result != 0 && result != kTokenNotExpired) {
        LOG(WARNING) << QueryName(int(call.query)) << " refresh token failed, token_resp:" << result
                     << " iotId:" << call.iotId;
        RestSettled();
        emit sig_TokenFailLogout();
        return;
    }
    m_pNetworkHandler->startRequest(call.method, call.url, RequestManage::instance().GetAccessToken(), call.body,
                                    kRestTimeoutMs, [this, call, session](QByteArray retryData, bool retryOk) {
                                        OnRestRetryReply(call, session, retryData, retryOk);
                                    });
}

void BL_IotManage::ParseRest(const RestCall& call, const QJsonDocument& doc) {
    switch (call.query) {
        case RestQuery::CloudStorage:
            ParseCloudStorageStatus(doc, call.iotId);
            break;
        case RestQuery::HideChannel:
            ParseHideState(doc, call.iotId);
            break;
        case RestQuery::SharePermission:
            ParseSharePermission(doc, call.iotId);
            break;
    }
}

bool BL_IotManage::SuccessData(const QJsonDocument& doc, QJsonObject* data) {
    if (!doc.isObject()) return false;
    const QJsonObject o = doc.object();
    int code = -1;
    const QJsonValue value = o.value(QLatin1String("data"));
    if (!RR::Int(o, "code", &code) || code != 0 || !value.isObject()) return false;
    *data = value.toObject();
    return true;
}

void BL_IotManage::ParseCloudStorageStatus(const QJsonDocument& doc, const QString& iotId) {
    QJsonObject data;
    if (!SuccessData(doc, &data)) return;
    // A missing or unreadable value (a negative one included) keeps the last one.
    const Iot_Properties last = IotModel::instance().GetIotProperties(iotId);
    // Both start from the stored values, so one that cannot be read is written back as it was:
    // {"service_status":2} with 500 stored as the remaining time stores 2 and 500.
    int status = last.cloudServiceStatus;
    qint64 remain = last.cloudRemainTime;
    const bool statusRead = RR::Int(data, "service_status", &status, 0);
    const bool remainRead = Count(data.value(QLatin1String("remain_time")), &remain);
    if (!statusRead && !remainRead) {
        LOG(WARNING) << "getCloudStorageStatus reply without a readable status, iotId:" << iotId;
        return;
    }
    IotModel::instance().SetCloudStorageStatus(iotId, status, RR::TextOr(data, "commodity_code"), remain);
}

void BL_IotManage::ParseHideState(const QJsonDocument& doc, const QString& iotId) {
    if (!doc.isObject()) return;
    const QJsonObject o = doc.object();
    int code = -1;
    if (!RR::Int(o, "code", &code) || code != 0) {
        LOG(ERROR) << "CheckHide resp_Code:" << (o.contains(QLatin1String("code")) ? code : -1)
                   << " msg:" << RR::TextOr(o, "msg");
        return;
    }
    const QJsonValue channels = o.value(QLatin1String("data")).toObject().value(QLatin1String("channels"));
    if (!channels.isArray()) return;
    IotModel& model = IotModel::instance();
    for (const QJsonValue& element : channels.toArray()) {
        const QJsonObject channel = element.toObject();
        int number = 0;
        int hide = 0;
        // An element without a whole channel number and flag says nothing; the channel keeps its state.
        if (!RR::Int(channel, "channel_number", &number, 1, DeviceValues::kMaxChannels) ||
            !RR::Int(channel, "hide", &hide))
            continue;
        // "hide" other than 0 marks a channel the sharer keeps hidden: it is shown without permission.
        model.SetChannelHideState(iotId, number, hide != 0);
    }
    // Marks the recorder as answered after the states are set. Replies with another code or
    // without a channel array return earlier and do not mark it, while an empty array does.
    model.SetChannelHideAnswered(iotId);
}

void BL_IotManage::ParseSharePermission(const QJsonDocument& doc, const QString& iotId) {
    QJsonObject data;
    if (!SuccessData(doc, &data)) return;
    // Each grant is 0 or 1; a missing or other value keeps the last one.
    SharePermission_t permission = IotModel::instance().GetSharePermission(iotId);
    auto take = [&data](const char* key, int* field) { RR::Int(data, key, field, 0, 1); };
    take("video_control", &permission.video_control);
    take("cloud_storage", &permission.cloud_storage);
    take("playback", &permission.playback);
    take("voice", &permission.voice);
    take("osd", &permission.osd);
    take("shelter", &permission.shelter);
    take("dev_manage", &permission.dev_manage);
    take("nightVision", &permission.nightVision);
    take("light", &permission.light);
    // The whole record is written back: {"playback":1,"voice":2} sets playback and leaves voice,
    // as 2 is out of range. The signal follows each successful reply, even one that changed
    // nothing.
    IotModel::instance().SetSharePermission(iotId, permission);
    emit sig_IotPermissionChanged(iotId);
}
