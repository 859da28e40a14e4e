/*
 * Keeps each device's recording segments in maps keyed by iotId and answers playback lookups from
 * them, while the two readers at the end turn single reply entries into records without touching
 * the model. A cloud file's times are turned into seconds when it is appended, so FindCloudSegment
 * compares plain numbers. The time lookups walk the cloud list from its last index down to 0,
 * which is forward in time only as long as records are appended newest first.
 */
#include "Common/VodModel.h"

#include <QMutexLocker>

#include "Common/ReplyReader.h"

namespace {

QDateTime IsoTime(const QString& text) { return QDateTime::fromString(text, Qt::ISODate); }

}  // namespace

void VodModel::AppendCloudRecord(const QString& iotId, const CloudRecord_t& record) {
    const CloudSpan span{IsoTime(record.beginTimeUTC).toSecsSinceEpoch(),
                         IsoTime(record.endTimeUTC).toSecsSinceEpoch()};
    // The times are parsed before the lock is taken; both lists then grow under one lock, so a
    // reader finds each span at its record's index.
    QMutexLocker lock(&m_mutex);
    m_cloudRecords[iotId].append(record);
    m_cloudSpans[iotId].append(span);
}

void VodModel::AppendSDRecord(const QString& iotId, const SDRecord_t& record) {
    QMutexLocker lock(&m_mutex);
    m_sdRecords[iotId].append(record);
}

void VodModel::ClearCloudRecords(const QString& iotId) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_cloudRecords.find(iotId);
    if (it != m_cloudRecords.end()) it->clear();
    // The spans must go with the records, or old times would be paired with the files appended
    // next.
    const auto spans = m_cloudSpans.find(iotId);
    if (spans != m_cloudSpans.end()) spans->clear();
}

void VodModel::ClearSDRecords(const QString& iotId) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_sdRecords.find(iotId);
    if (it != m_sdRecords.end()) it->clear();
}

QVector<CloudRecord_t> VodModel::GetCloudRecords(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return m_cloudRecords.value(iotId);
}

QVector<SDRecord_t> VodModel::GetSDRecords(const QString& iotId) const {
    QMutexLocker lock(&m_mutex);
    return m_sdRecords.value(iotId);
}

CloudRecord_t VodModel::GetCloudRecordByFileName(const QString& iotId, const QString& fileName) const {
    const QVector<CloudRecord_t> list = GetCloudRecords(iotId);
    for (const CloudRecord_t& record : list) {
        if (record.fileName == fileName) return record;
    }
    return CloudRecord_t();
}

bool VodModel::GetNextCloudFile(const QString& iotId, const QString& current, QString& next) const {
    // The getter takes m_mutex itself, and a plain QMutex is not recursive: holding it here
    // already would deadlock.
    const QVector<CloudRecord_t> list = GetCloudRecords(iotId);
    int i = list.size() - 1;
    while (i >= 0 && list.at(i).fileName != current) --i;
    if (i < 0) return false;
    const QDateTime currentEnd = IsoTime(list.at(i).endTimeUTC);
    // Smaller indexes are newer. With files of 100-160, 150-210 and 210-270 s, the one after the
    // first is the third, because the second begins before 160.
    for (int j = i - 1; j >= 0; --j) {
        if (!(IsoTime(list.at(j).beginTimeUTC) < currentEnd)) {
            next = list.at(j).fileName;
            return true;
        }
    }
    return false;
}

// Walks from the oldest file and stops at the first that begins after t or holds it. With files of
// 100-160 and 200-260 s, t = 130 gives the first at offset 30, t = 160 the second at offset 0, and
// t = 260 gives false with the outputs untouched.
bool VodModel::FindCloudSegment(const QString& iotId, qint64 t, QString& fileName, qint64& offset) const {
    QMutexLocker lock(&m_mutex);
    const auto records = m_cloudRecords.constFind(iotId);
    const auto spans = m_cloudSpans.constFind(iotId);
    if (records == m_cloudRecords.constEnd() || spans == m_cloudSpans.constEnd()) return false;
    for (int i = records->size() - 1; i >= 0; --i) {
        const CloudSpan& span = spans->at(i);
        if (t < span.begin) {
            fileName = records->at(i).fileName;
            offset = 0;
            return true;
        }
        if (t < span.end) {
            fileName = records->at(i).fileName;
            offset = t - span.begin;
            return true;
        }
    }
    return false;
}

QDateTime VodModel::ShiftSecs(const QDateTime& dt, qint64 offset) {
    // A positive offset goes back in time; 100 s shifted by 130 is held at 0.
    qint64 s = dt.toSecsSinceEpoch() - offset;
    if (s < 0) s = 0;
    return QDateTime::fromSecsSinceEpoch(s, Qt::LocalTime);
}

namespace {

// Card and cloud times: Unix seconds that fit 32 bits.
constexpr qint64 kMaxRecordSeconds = 2147483647;

// Both window ends count: for the window 100-200, a range of 200-260 overlaps and one of 50-99
// does not.
bool Overlaps(qint64 begin, qint64 end, qint64 windowBegin, qint64 windowEnd) {
    return begin <= end && end >= windowBegin && begin <= windowEnd;
}

bool IsoSeconds(const QString& text, qint64* out) {
    const QDateTime t = IsoTime(text);
    if (!t.isValid()) return false;
    *out = t.toSecsSinceEpoch();
    return true;
}

}  // namespace

bool ReadCloudRecord(const QJsonObject& entry, qint64 beginSec, qint64 endSec, CloudRecord_t* out) {
    namespace RR = ReplyReader;
    CloudRecord_t record;
    qint64 begin = 0, end = 0;
    if (!RR::NonEmptyText(entry, "fileName", &record.fileName) ||
        !RR::Text(entry, "beginTimeUTC", &record.beginTimeUTC) ||
        !RR::Text(entry, "endTimeUTC", &record.endTimeUTC) || !IsoSeconds(record.beginTimeUTC, &begin) ||
        !IsoSeconds(record.endTimeUTC, &end) || !Overlaps(begin, end, beginSec, endSec))
        return false;
    // These two results are not checked, so neither type field can cause an entry to be dropped.
    RR::Int(entry, "streamType", &record.streamType);
    RR::Int(entry, "recordType", &record.recordType);
    *out = record;
    return true;
}

bool ReadCardSegment(const QJsonObject& entry, qint64 beginSec, qint64 endSec, SDRecord_t* out) {
    namespace RR = ReplyReader;
    SDRecord_t record;
    if (!RR::Int64(entry, "BeginTime", &record.BeginTime, 0, kMaxRecordSeconds) ||
        !RR::Int64(entry, "EndTime", &record.EndTime, 0, kMaxRecordSeconds) ||
        !Overlaps(record.BeginTime, record.EndTime, beginSec, endSec))
        return false;
    RR::Int(entry, "Type", &record.Type);
    *out = record;
    return true;
}
