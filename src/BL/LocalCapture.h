#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>

// What the live and the playback controls share: the file rules of snapshots and local recordings and
// the start and stop procedure of a recording.
namespace LocalCapture {

// The library's own codes for a file that cannot be opened by the snapshot and the recorder.
constexpr int kSnapshotCannotOpen = -2;
constexpr int kRecordCannotOpen = -3;

// The companion picture of a recording: the path with its last three characters replaced by "jpg".
inline QString CompanionPicture(const QString& recordPath) {
    return recordPath.left(recordPath.size() - 3) + QStringLiteral("jpg");
}

// Whether path names a file directly inside folder (no other folder, no "..", no link out of it).
inline bool IsInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    const QDir parent = file.absoluteDir();
    const QDir expected(folder);
    if (QDir::cleanPath(parent.absolutePath()) != QDir::cleanPath(expected.absolutePath())) return false;
    const QString realParent = parent.canonicalPath();
    const QString realFolder = expected.canonicalPath();
    if (!realParent.isEmpty() && !realFolder.isEmpty() && realParent != realFolder) return false;
    // An existing link in the folder could point anywhere.
    return !file.isSymLink();
}

inline void RemoveIfOwned(const QString& path, bool owned) {
    if (owned && QFile::exists(path)) QFile::remove(path);
}

// The snapshot and the recording file of a device, named by the configuration inside the picture and the
// video folder; empty (and logged) when the made name would leave its folder.
QString SnapshotPath(const QString& iotId);
QString RecordPath(const QString& iotId);

// A snapshot of the device's current picture: the library's code, or kSnapshotCannotOpen for a refused
// name; *path is the file (empty when refused).
template <typename Player>
int TakeSnapshot(Player* player, const QString& iotId, QString* path) {
    *path = SnapshotPath(iotId);
    if (path->isEmpty()) return kSnapshotCannotOpen;
    return player->SnapShot(path->toUtf8().constData(), 0);
}

// A running recording: its monotonic start and which of its two files it created.
struct RecordFiles {
    qint64 startMs = 0;
    bool ownsVideo = false;
    bool ownsPicture = false;
};

constexpr qint64 kMinRecordSeconds = 5;
constexpr qint64 kMaxRecordSeconds = 3600;
constexpr int kRecordTooShort = -4;

// Starts a recording into path with its companion picture. 0: running, *files filled in; otherwise the
// code of the step that failed, and nothing of it is left behind.
template <typename Player>
int StartRecording(Player* player, const QString& path, qint64 nowMs, RecordFiles* files) {
    const QString picture = CompanionPicture(path);
    const bool videoExisted = QFileInfo::exists(path);
    const bool pictureExisted = QFileInfo::exists(picture);
    const int started = player->StartRecord(path.toUtf8().constData());
    if (started != 0) return started;
    const int code = player->SnapShot(picture.toUtf8().constData(), 0);
    if (code != 0) {
        // Without its picture the recording does not count: end it and drop what it wrote.
        player->StopRecord();
        RemoveIfOwned(path, !videoExisted);
        RemoveIfOwned(picture, !pictureExisted);
        return code;
    }
    *files = RecordFiles{nowMs, !videoExisted, !pictureExisted};
    return 0;
}

// The same for the device's recording file, which *path receives (empty when refused).
template <typename Player>
int StartDeviceRecording(Player* player, const QString& iotId, qint64 nowMs, QString* path,
                         RecordFiles* files) {
    *path = RecordPath(iotId);
    if (path->isEmpty()) return kRecordCannotOpen;
    return StartRecording(player, *path, nowMs, files);
}

// The outcome of a stopped recording as the screens get it.
struct RecordStop {
    int status = 0;
    QString file;
    long time = 0;
};

// Stops the recording; one shorter than the minimum is removed with its picture and reported as -4.
template <typename Player>
RecordStop StopRecording(Player* player, const QString& path, const RecordFiles& files, qint64 nowMs) {
    RecordStop stop;
    stop.time = player->GetRecordTime();
    stop.status = player->StopRecord();
    stop.file = path;
    if ((nowMs - files.startMs) / 1000 >= kMinRecordSeconds) return stop;
    RemoveIfOwned(path, files.ownsVideo);
    RemoveIfOwned(CompanionPicture(path), files.ownsPicture);
    stop.status = kRecordTooShort;
    stop.file.clear();
    return stop;
}

// The local recording of one player: whether it runs, its file (kept after the stop) and which of its
// files it created.
class Recording {
public:
    bool IsRunning() const { return m_running; }
    // 1 while it runs, else 0.
    int Status() const { return m_running ? 1 : 0; }
    QString File() const { return m_file; }

    // Starts the device's recording; see StartDeviceRecording. *path is the file asked for.
    template <typename Player>
    int Start(Player* player, const QString& iotId, qint64 nowMs, QString* path) {
        RecordFiles files;
        const int code = StartDeviceRecording(player, iotId, nowMs, path, &files);
        if (code != 0) return code;
        m_running = true;
        m_file = *path;
        m_files = files;
        return 0;
    }
    // The user's stop; see StopRecording.
    template <typename Player>
    RecordStop Stop(Player* player, qint64 nowMs) {
        m_running = false;
        return StopRecording(player, m_file, m_files, nowMs);
    }
    // Whether it has run for the longest a recording may.
    bool Overdue(qint64 nowMs) const {
        return m_running && nowMs - m_files.startMs >= kMaxRecordSeconds * 1000;
    }
    // The stop at the limit: the file is kept as it is.
    template <typename Player>
    RecordStop StopAtLimit(Player* player) {
        RecordStop stop;
        stop.time = player->GetRecordTime();
        stop.status = player->StopRecord();
        stop.file = m_file;
        m_running = false;
        return stop;
    }
    // The player went away with its recording.
    void Forget() { m_running = false; }

private:
    bool m_running = false;
    QString m_file;
    RecordFiles m_files;
};

}  // namespace LocalCapture
