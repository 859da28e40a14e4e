/*
 * Asks the configuration for a device's picture or video file name and passes it on only if it
 * lies directly in its folder.
 */
#include "BL/LocalCapture.h"

#include "Common/ConfigMgr.h"
#include "Common/Log.h"

namespace LocalCapture {

QString SnapshotPath(const QString& iotId) {
    const ConfigMgr& config = ConfigMgr::instance();
    const QString path = config.MakeSnapshotFileName(iotId);
    if (IsInsideFolder(path, config.GetPhotoPath())) return path;
    LOG(ERROR) << "Snapshot path refused: " << path;
    return QString();
}

QString RecordPath(const QString& iotId) {
    const ConfigMgr& config = ConfigMgr::instance();
    const QString path = config.MakeRecordFileName(iotId);
    // CompanionPicture swaps the last three characters, so x.mp4 gives x.jpg; another ending could
    // be cut wrongly.
    if (IsInsideFolder(path, config.GetVideoPath()) && path.endsWith(QLatin1String(".mp4"))) return path;
    LOG(ERROR) << "Record path refused: " << path;
    return QString();
}

}  // namespace LocalCapture
