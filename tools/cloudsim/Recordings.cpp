/*
 * Turns a JSON description of recordings and events into sorted lists of card segments, cloud
 * files and alarm events, as they stand at a given moment. expandTimeline passes entries through
 * occurrences, which resolves absolute instants or local clock times on one or more dates.
 * DeviceZone converts between local time and UTC with an offset and two DstRule dates read from
 * the device's properties. In between, times are "wall" seconds: the local clock reading counted
 * from 1970 as if it were UTC.
 */
#include "Recordings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace cloudsim {

namespace {

constexpr int64_t kDay = 86400;
constexpr size_t kMaxItemsPerEntry = 20000;

int64_t wallOf(const QDate& date) { return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kDay; }

QDate dateOfWall(int64_t wall) {
    int64_t days = wall / kDay;
    // Division truncates toward zero, so a negative remainder needs one day less: -1 gives day 0
    // and then 1969-12-31, while -86400 divides evenly and stays at -1.
    if (wall % kDay < 0) --days;
    return QDate(1970, 1, 1).addDays(days);
}

// "hh:mm" or "hh:mm:ss" (hours may pass 23) -> seconds; -1 when malformed.
int64_t clockSeconds(const QString& text) {
    static const QRegularExpression form("^(\\d{1,3}):(\\d{2})(?::(\\d{2}))?$");
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return -1;
    // A missing seconds group counts as 0. "25:30" gives 91800, which is 01:30 on the day after
    // the entry's date.
    return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

// A number of Unix seconds or an ISO 8601 text; -1 otherwise.
int64_t instant(const QJsonValue& v) {
    if (v.isDouble()) return static_cast<int64_t>(v.toDouble());
    if (v.isString()) {
        // A text without "Z" or an offset is read in the time zone of the machine running this,
        // not the device's.
        QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (t.isValid()) return t.toSecsSinceEpoch();
    }
    return -1;
}

// The begin instants (and length) one world entry stands for.
struct Occurrence {
    int64_t begin = 0;
    int64_t length = 0;
};

// An entry with a valid "at" stands for one instant, and its clock and date fields are ignored.
// Otherwise the clock time under beginKey is applied to each date, and a malformed one yields an
// empty list.
std::vector<Occurrence> occurrences(const QJsonObject& e, const char* beginKey, const DeviceZone& zone,
                                    const QDate& today) {
    std::vector<Occurrence> out;
    const int64_t at = instant(e.value("at"));
    if (at >= 0) {
        int64_t length = static_cast<int64_t>(e.value("duration_s").toDouble());
        const int64_t endAt = instant(e.value("end_at"));
        if (endAt > at) length = endAt - at;
        out.push_back({at, length});
        return out;
    }
    const int64_t begin = clockSeconds(e.value(beginKey).toString());
    if (begin < 0) return out;
    int64_t length = static_cast<int64_t>(e.value("duration_s").toDouble());
    const int64_t end = clockSeconds(e.value("end").toString());
    // An end at or before the begin belongs to the next day: 23:00 to 01:00 is 3600 + 86400 -
    // 82800 = 7200 seconds. Equal times give a full day.
    if (end >= 0) length = end > begin ? end - begin : end + kDay - begin;
    const int repeat = e.value("repeat_min").toInt(0);
    int64_t until = e.contains("until") ? clockSeconds(e.value("until").toString()) : 86399;
    // Without a repeat, or with an "until" that is malformed (-1) or too early, the entry occurs
    // once per date. 08:00 with repeat_min 30 until 09:00 occurs three times, as the last time is
    // included.
    if (repeat <= 0 || until < begin) until = begin;

    // Local dates: "date"/"dates" as yyyy-MM-dd, else "day"/"days" counted from today.
    std::vector<QDate> dates;
    QJsonArray fixed = e.value("dates").toArray();
    if (e.value("date").isString()) fixed.append(e.value("date"));
    for (const QJsonValue& d : fixed) {
        const QDate date = QDate::fromString(d.toString(), Qt::ISODate);
        if (date.isValid()) dates.push_back(date);
    }
    // Tests the given list, not the parsed one, so an entry whose dates are all invalid yields
    // nothing instead of falling back to today.
    if (fixed.isEmpty()) {
        if (e.value("days").isArray()) {
            for (const QJsonValue& d : e.value("days").toArray()) dates.push_back(today.addDays(d.toInt()));
        } else {
            dates.push_back(today.addDays(e.value("day").toInt(0)));
        }
    }
    for (const QDate& date : dates) {
        // The cap counts the occurrences of all dates together. Without a repeat, until equals
        // begin and the step of a day just ends the loop.
        for (int64_t t = begin; t <= until && out.size() < kMaxItemsPerEntry;
             t += repeat > 0 ? repeat * 60 : kDay)
            out.push_back({zone.toUtc(date, t), length});
    }
    return out;
}

}  // namespace

// Reads the month.week.weekday form of POSIX time zone rules: "M3.2.0/2" is the second Sunday of
// March at 02:00. The hour defaults to 2; minutes and seconds are accepted but dropped. A text of
// another form returns the default rule.
DstRule DstRule::parse(const QString& text) {
    DstRule r;
    static const QRegularExpression form("^M(\\d{1,2})\\.(\\d)\\.(\\d)(?:/(\\d{1,2})(?::\\d{2}){0,2})?$");
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return r;
    r.month = m.captured(1).toInt();
    r.week = m.captured(2).toInt();
    r.weekday = m.captured(3).toInt();
    r.hour = m.captured(4).isEmpty() ? 2 : m.captured(4).toInt();
    r.valid = r.month >= 1 && r.month <= 12 && r.week >= 1 && r.week <= 5 && r.weekday <= 6;
    return r;
}

int64_t DstRule::wallSeconds(int year, int hourShift) const {
    QDate date(year, month, 1);
    const int wanted = weekday == 0 ? 7 : weekday;  // Qt counts Monday 1 .. Sunday 7
    // Moves to the first wanted weekday of the month, then on by weeks while the month lasts, so
    // week 5 means the last one. For M3.2.0 in 2024, 1 March is a Friday, so 2 days are added to
    // reach the 3rd, and one week more gives the 10th.
    date = date.addDays((wanted - date.dayOfWeek() + 7) % 7);
    for (int w = 1; w < week && date.addDays(7).month() == month; ++w) date = date.addDays(7);
    return wallOf(date) + static_cast<int64_t>(hour + hourShift) * 3600;
}

// Reads fixed positions, as in "+08:00", which gives 28800. The sign is applied to the sum, so
// "-03:30" gives -12600. Texts under three characters give 0.
int DeviceZone::parseOffset(const QString& text) {
    if (text.size() < 3) return 0;
    const int hours = text.mid(1, 2).toInt();
    const int minutes = text.mid(4, 2).toInt();
    const int seconds = (hours * 60 + minutes) * 60;
    return text.startsWith('-') ? -seconds : seconds;
}

// Accepts two property layouts with different key names; a non-empty TimeZoneSetting wins over
// TimeZone. The summer offset is in minutes, 60 when absent, and is stored in seconds. found may
// be null.
DeviceZone DeviceZone::fromProperties(const QJsonObject& p, bool* found) {
    DeviceZone z;
    const QJsonObject a = p.value("TimeZoneSetting").toObject();
    const QJsonObject b = p.value("TimeZone").toObject();
    if (found) *found = !a.isEmpty() || !b.isEmpty();
    if (!a.isEmpty()) {
        z.stdOffset = parseOffset(a.value("TimeZone").toString("+08:00"));
        z.dstEnable = a.value("DSTEnable").toInt() == 1;
        z.begin = DstRule::parse(a.value("DSTBeginTime").toString());
        z.end = DstRule::parse(a.value("DSTEndTime").toString());
        z.dstOffset = a.value("DSTOffest").toInt(60) * 60;
    } else if (!b.isEmpty()) {
        z.stdOffset = parseOffset(b.value("time_zone").toString("+08:00"));
        z.dstEnable = b.value("dstEnable").toInt() == 1;
        z.begin = DstRule::parse(b.value("dstBegin").toString());
        z.end = DstRule::parse(b.value("dstEnd").toString());
        z.dstOffset = b.value("dstOffset").toInt(60) * 60;
    }
    return z;
}

// Compares on the standard-time clock. The end rule is moved back an hour because its hour is read
// on the summer clock, one hour ahead.
bool DeviceZone::inDstPeriod(int64_t utc) const {
    if (!begin.valid || !end.valid) return false;
    const int64_t wall = utc + stdOffset;
    const int year = dateOfWall(wall).year();
    const int64_t b = begin.wallSeconds(year, 0);
    const int64_t e = end.wallSeconds(year, -1);
    if (b <= e) return b <= wall && wall < e;
    // The period spans New Year when the begin falls later in the year than the end: from October
    // to April, November passes the first test, January the second, and July neither.
    return wall >= b || wall < e;
}

int DeviceZone::offsetAt(int64_t utc) const {
    return stdOffset + (dstEnable && inDstPeriod(utc) ? dstOffset : 0);
}

int64_t DeviceZone::toUtc(const QDate& localDate, int64_t secondsOfDay) const {
    const int64_t wall = wallOf(localDate) + secondsOfDay;
    if (dstEnable) {
        // Tries the summer reading first and keeps it only if that instant lies in the period. A
        // local time that occurs twice when summer time ends thus resolves to its first pass, and
        // one skipped at the start falls through to the standard offset.
        const int64_t summer = wall - stdOffset - dstOffset;
        if (inDstPeriod(summer)) return summer;
    }
    return wall - stdOffset;
}

QDate DeviceZone::localDate(int64_t utc) const { return dateOfWall(utc + offsetAt(utc)); }

QString DeviceZone::localText(int64_t utc) const {
    // The offset is added first and the result formatted as UTC, so the host's own zone has no
    // effect.
    return QDateTime::fromSecsSinceEpoch(utc + offsetAt(utc), Qt::UTC).toString("yyyy-MM-dd hh:mm:ss");
}

QString isoUtc(int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString("yyyy-MM-ddThh:mm:ssZ");
}

Timeline expandTimeline(const QJsonObject& raw, const QString& iotId, const QString& deviceName,
                        const DeviceZone& zone, int64_t anchorSecs, int64_t nowSecs) {
    Timeline t;
    // Relative days count from the anchor, not from nowSecs, so with a fixed anchor they stay put
    // as time moves on.
    const QDate today = zone.localDate(anchorSecs);

    for (const QJsonValue& v : raw.value("card_segments").toArray()) {
        const QJsonObject e = v.toObject();
        for (const Occurrence& o : occurrences(e, "begin", zone, today)) {
            // A zero-length segment is kept only when the entry asks for it, as some cards report them.
            if (o.begin > nowSecs || o.length < 0 || (o.length == 0 && !e.value("keep_empty").toBool()))
                continue;
            // A segment still being recorded ends at nowSecs: begin 1000 and length 600 at 1200
            // end at 1200. One that begins exactly now may still last one second.
            t.card.push_back({o.begin, std::min(o.begin + o.length, std::max(nowSecs, o.begin + 1)),
                              e.value("type").toInt(0)});
        }
    }
    std::sort(t.card.begin(), t.card.end(), [](const CardSegment& a, const CardSegment& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });

    for (const QJsonValue& v : raw.value("cloud_files").toArray()) {
        const QJsonObject e = v.toObject();
        for (const Occurrence& o : occurrences(e, "begin", zone, today)) {
            if (o.begin + o.length > nowSecs || o.length <= 0) continue;  // uploaded once complete
            CloudFile f;
            f.begin = o.begin;
            f.end = o.begin + o.length;
            f.streamType = e.value("stream_type").toInt(0);
            f.recordType = e.value("record_type").toInt(0);
            // A given name is used only with "at", which yields a single occurrence; repeated ones
            // would all share it. Other names carry the begin in UTC.
            f.fileName =
                e.contains("file_name") && e.contains("at")
                    ? e.value("file_name").toString()
                    : deviceName + "_" +
                          QDateTime::fromSecsSinceEpoch(f.begin, Qt::UTC).toString("yyyyMMddhhmmss") + ".mp4";
            t.cloud.push_back(f);
        }
    }

    // Then the clips of the events; the cloud list is sorted after both.
    const QJsonArray events = raw.value("events").toArray();
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject e = events[i].toObject();
        // "at_ms" keeps the milliseconds that the other forms lack; -1 marks it as absent.
        const int64_t atMs = static_cast<int64_t>(e.value("at_ms").toDouble(-1));
        std::vector<Occurrence> list;
        if (atMs >= 0) {
            list.push_back({atMs / 1000, 0});
        } else {
            list = occurrences(e, "time", zone, today);
        }
        for (const Occurrence& o : list) {
            const int64_t timeMs = atMs >= 0 ? atMs : o.begin * 1000;
            // Admits the whole current second: at nowSecs 100, events up to 100999 ms count as
            // past.
            if (timeMs > nowSecs * 1000 + 999) continue;
            AlarmEvent a;
            a.timeMs = timeMs;
            a.eventId = e.value("eventId").toString();
            // The index keeps apart entries that begin in the same second. The same input gives
            // the same id again, provided the entries keep their order.
            if (a.eventId.isEmpty()) a.eventId = QStringLiteral("%1-%2-%3").arg(iotId).arg(o.begin).arg(i);
            a.type = e.value("type").toInt(1);
            a.desc = e.value("desc").toString(QStringLiteral("Motion detected"));
            a.name = e.value("name").toString(QStringLiteral("MotionDetected"));
            a.picture = e.value("picture").toString(a.eventId);
            t.events.push_back(a);
            // The clip the camera uploaded for the alarm, from its second on.
            const int clip = e.value("clip_s").toInt(0);
            // The clip is listed only once it has ended: an alarm at 1000 with a clip of 20
            // seconds has its file from 1020 on.
            if (clip > 0 && a.timeMs / 1000 + clip <= nowSecs) {
                CloudFile f;
                f.begin = a.timeMs / 1000;
                f.end = f.begin + clip;
                f.streamType = 0;
                f.recordType = e.value("clip_record_type").toInt(2);
                f.fileName = deviceName + "_" +
                             QDateTime::fromSecsSinceEpoch(f.begin, Qt::UTC).toString("yyyyMMddhhmmss") +
                             "_alarm.mp4";
                t.cloud.push_back(f);
            }
        }
    }
    // Equal begins are ordered by name, since std::sort does not keep the order of equal elements.
    std::sort(t.cloud.begin(), t.cloud.end(), [](const CloudFile& a, const CloudFile& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.fileName < b.fileName;
    });
    std::sort(t.events.begin(), t.events.end(), [](const AlarmEvent& a, const AlarmEvent& b) {
        return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.eventId < b.eventId;
    });
    return t;
}

// Returns one character per day of the "yyyyMM" month, '1' where a begin falls on it. A malformed
// text or an impossible month such as 13 gives an empty string.
QString monthFlags(const std::vector<int64_t>& begins, const QString& month, const DeviceZone& zone) {
    static const QRegularExpression form("^(\\d{4})(\\d{2})$");
    const auto m = form.match(month);
    if (!m.hasMatch()) return QString();
    const QDate first(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    if (!first.isValid()) return QString();
    QString flags(first.daysInMonth(), QChar('0'));
    for (int64_t b : begins) {
        // Days are divided by the standard offset even in summer, unlike localDate. With +01:00
        // and an hour of summer time, 00:30 on 10 July is 22:30 UTC on the 9th and marks the 9th.
        const QDate d = dateOfWall(b + zone.stdOffset);
        if (d.year() == first.year() && d.month() == first.month()) flags[d.day() - 1] = QChar('1');
    }
    return flags;
}

}  // namespace cloudsim
