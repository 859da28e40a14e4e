#pragma once

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>

#include "Common/SingletonTemplate.h"

// One cloud recording file as the cloud record query returns it.
struct CloudRecord_t {
    qint32 streamType = 0;
    qint32 recordType = 0;
    QString beginTimeUTC;  // ISO 8601
    QString endTimeUTC;    // ISO 8601
    QString fileName;      // the key for opening the file in the player
};

// One time range on a device's storage card.
struct SDRecord_t {
    qint64 BeginTime = 0;  // seconds since the epoch (UTC)
    qint64 EndTime = 0;
    qint32 Type = 0;
};

class QJsonObject;

// The entries of the record query replies, read for the window [beginSec, endSec] that was asked for: an
// entry counts only with its values of the right type (a cloud file also with its name), a range that
// is not reversed and that overlaps the window.
bool ReadCloudRecord(const QJsonObject& entry, qint64 beginSec, qint64 endSec, CloudRecord_t* out);
bool ReadCardSegment(const QJsonObject& entry, qint64 beginSec, qint64 endSec, SDRecord_t* out);

// Process-wide store of the recording segments the record queries found: per device one list of cloud
// files (in the service's order, newest first) and one list of card ranges (in reply order). Appends come
// from the IoT client's threads while the GUI thread clears and reads, so one lock guards both maps and
// every getter returns a copy. The model never sorts.
class VodModel : public SingletonTemplate<VodModel> {
    friend class SingletonTemplate<VodModel>;

public:
    void AppendCloudRecord(const QString& iotId, const CloudRecord_t& record);
    void AppendSDRecord(const QString& iotId, const SDRecord_t& record);
    // Empties the device's list if it has one; a device never seen stays unknown.
    void ClearCloudRecords(const QString& iotId);
    void ClearSDRecords(const QString& iotId);
    QVector<CloudRecord_t> GetCloudRecords(const QString& iotId) const;
    QVector<SDRecord_t> GetSDRecords(const QString& iotId) const;
    // The first entry from index 0 up with that file name, or the empty record.
    CloudRecord_t GetCloudRecordByFileName(const QString& iotId, const QString& fileName) const;
    // The file that follows current in time (the first newer one that begins at or after its end).
    bool GetNextCloudFile(const QString& iotId, const QString& current, QString& next) const;
    // The file to play for instant t (seconds since the epoch) and the offset into it in seconds: the file
    // holding t, or the next newer one (offset 0) when t lies before it. Segments are half-open.
    bool FindCloudSegment(const QString& iotId, qint64 t, QString& fileName, qint64& offset) const;
    // dt offset seconds earlier, not before the epoch, in the computer's local time.
    static QDateTime ShiftSecs(const QDateTime& dt, qint64 offset);

private:
    VodModel() = default;
    ~VodModel() override = default;

    // A cloud file's begin and end in seconds since the epoch, read once when the file is stored.
    struct CloudSpan {
        qint64 begin = 0;
        qint64 end = 0;
    };

    mutable QMutex m_mutex;
    QMap<QString, QVector<CloudRecord_t>> m_cloudRecords;
    QMap<QString, QVector<CloudSpan>> m_cloudSpans;  // index for index with m_cloudRecords
    QMap<QString, QVector<SDRecord_t>> m_sdRecords;
};
