/*
 * Judges a playback source by running checks in a fixed order and returning at the first that
 * fails; a default Verdict means that none did. Card and Cloud both read the IotModel singleton
 * and, depending on the kind of device, judge its own state or its parent's. The owner's grant
 * comes last, so a verdict with notGranted set implies that the state checks before it passed.
 */
#include "UI/Common/PlaybackRefusal.h"

#include <QDateTime>

#include "Common/IotModel.h"
#include "Common/Log.h"

namespace PlaybackRefusal {

namespace {

constexpr int kOnline = 1;
constexpr int kCardUsable = 1;
constexpr int kDiskUsable = 0;
constexpr int kCloudNotActivated = 0;
constexpr int kCloudNotSupported = 3;
constexpr int kNotGranted = -1;

// A dual-player device reads its card and cloud state from its parent's record.
bool ParentHoldsState(const IotModel& model, const QString& sIotId) {
    return model.IsQX6(sIotId) || model.IsMcs(sIotId);
}

// What the owner of a shared device granted: a recorder's own grants, for every other device its
// parent's (its own without a parent).
SharePermission_t Grants(const IotModel& model, const QString& sIotId) {
    return model.GetSharePermissionOrParent(sIotId, !model.IsNvr(sIotId));
}

bool Shared(const IotModel& model, const QString& sIotId) { return model.GetDeviceInfo(sIotId).owned == 0; }

Verdict Refusal(Reason reason, int status, bool notGranted = false) {
    Verdict v;
    v.reason = reason;
    v.status = status;
    v.notGranted = notGranted;
    return v;
}

}  // namespace

Verdict Card(const QString& sIotId, OfflineCheck offline) {
    IotModel& model = IotModel::instance();
    const Iot_DeviceInfo info = model.GetDeviceInfo(sIotId);
    if (!info.sdPlaybackSupported) return Refusal(Reason::NotSupported, 0);
    if (offline == OfflineCheck::Refuse && info.status != kOnline) {
        Verdict v = Refusal(Reason::Offline, info.status);
        v.offlineTime = QDateTime::fromMSecsSinceEpoch(info.statusTime, model.GetDeviceTimeZone(sIotId))
                            .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        return v;
    }
    const Iot_Properties parent = model.GetIotPropertiesOrParent(sIotId, true);
    // Disk and card use opposite codes: 0 passes as DiskState but refuses as StorageStatus, where
    // only 1 passes. The two values must not share one comparison.
    if (model.IsNvr(sIotId)) {
        if (parent.DiskState != kDiskUsable) return Refusal(Reason::DiskState, parent.DiskState);
    } else {
        const int storage = ParentHoldsState(model, sIotId) ? parent.StorageStatus
                                                            : model.GetIotProperties(sIotId).StorageStatus;
        if (storage != kCardUsable) return Refusal(Reason::StorageState, storage);
    }
    // A missing grant is reported as StorageState for a recorder too, although its disk refusals
    // use DiskState. LogNotGranted relies on this to choose the SD text.
    if (Shared(model, sIotId) && !SharePermission_t::Grants(Grants(model, sIotId).playback))
        return Refusal(Reason::StorageState, kNotGranted, true);
    return Verdict();
}

Verdict Cloud(const QString& sIotId, NotSupportedCheck notSupported) {
    IotModel& model = IotModel::instance();
    const int parent = model.GetIotPropertiesOrParent(sIotId, true).cloudServiceStatus;
    const int own = model.GetIotProperties(sIotId).cloudServiceStatus;
    const int judged = ParentHoldsState(model, sIotId) ? parent : own;
    // Status 3 is looked for in the parent's value even when the device is judged by its own, and
    // the verdict carries the own value either way. With own 1 and parent 3 under Refuse, the
    // verdict is CloudState with status 1, so status alone does not tell the cause.
    if (judged == kCloudNotActivated ||
        (notSupported == NotSupportedCheck::Refuse && parent == kCloudNotSupported))
        return Refusal(Reason::CloudState, own);
    if (Shared(model, sIotId) && !SharePermission_t::Grants(Grants(model, sIotId).cloud_storage))
        return Refusal(Reason::CloudState, kNotGranted, true);
    return Verdict();
}

// Refusals made here set notGranted only with StorageState or CloudState, so two branches are
// enough.
void LogNotGranted(const Verdict& verdict, const QString& sIotId) {
    if (!verdict.notGranted) return;
    if (verdict.reason == Reason::StorageState)
        LOG(INFO) << "The shared device dost not support SD playback. sIotId:" << sIotId;
    else
        LOG(INFO) << "The shared device dost not support Cloud playback. sIotId:" << sIotId;
}

}  // namespace PlaybackRefusal
