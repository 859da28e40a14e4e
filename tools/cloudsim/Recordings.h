#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace cloudsim {

// A daylight-saving rule "Mm.w.d/h": the w-th (5: last) weekday d (0 Sunday) of month m, at hour h.
struct DstRule {
    bool valid = false;
    int month = 0;
    int week = 0;
    int weekday = 0;
    int hour = 0;
    static DstRule parse(const QString& text);  // "" and "0" give an invalid rule
    // The change in the given year as seconds of the standard-time wall clock (as if UTC).
    int64_t wallSeconds(int year, int hourShift) const;
};

// A device's clock as its properties give it ("TimeZoneSetting", else "TimeZone").
struct DeviceZone {
    int stdOffset = 8 * 3600;  // seconds east of UTC
    bool dstEnable = false;
    DstRule begin;
    DstRule end;
    int dstOffset = 3600;

    static DeviceZone fromProperties(const QJsonObject& properties, bool* found = nullptr);
    static int parseOffset(const QString& text);  // "+08:00" -> 28800, "-03:30" -> -12600
    // Whether the instant lies in the rule period (standard wall clock; the end rule's hour is in
    // daylight time), whatever dstEnable says.
    bool inDstPeriod(int64_t utc) const;
    int offsetAt(int64_t utc) const;  // standard offset plus the shift when enabled and in the period
    int64_t toUtc(const QDate& localDate, int64_t secondsOfDay) const;
    QDate localDate(int64_t utc) const;    // date of the wall clock (daylight saving included)
    QString localText(int64_t utc) const;  // "yyyy-MM-dd hh:mm:ss" of the wall clock
};

struct CardSegment {
    int64_t begin = 0;  // Unix seconds
    int64_t end = 0;
    int type = 0;
};

struct CloudFile {
    QString fileName;
    int64_t begin = 0;
    int64_t end = 0;
    int streamType = 0;
    int recordType = 0;
};

struct AlarmEvent {
    QString eventId;
    int64_t timeMs = 0;
    int type = 1;
    QString desc;
    QString name;
    QString picture;  // a picture name served under /media/pictures/, or an absolute URL
};

// What a device has recorded and reported, expanded from its world keys "card_segments",
// "cloud_files" and "events". Relative entries count days from the anchor's local date; entries that
// start after now are left out. Lists are in ascending time.
struct Timeline {
    std::vector<CardSegment> card;
    std::vector<CloudFile> cloud;
    std::vector<AlarmEvent> events;
};

Timeline expandTimeline(const QJsonObject& raw, const QString& iotId, const QString& deviceName,
                        const DeviceZone& zone, int64_t anchorSecs, int64_t nowSecs);

// One '0' or '1' per day of the month "yyyyMM": whether a recording starts on that day of the device's
// standard-time clock. Empty for a malformed month.
QString monthFlags(const std::vector<int64_t>& begins, const QString& month, const DeviceZone& zone);

QString isoUtc(int64_t secs);  // "2024-07-01T12:00:00Z"

}  // namespace cloudsim
