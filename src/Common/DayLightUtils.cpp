/*
 * Turns a rule text into a date in a given year in two steps: ParseRule splits the text into
 * numbers, and RuleDate finds the matching day. GetDSTPeriod returns that day as local time, while
 * IsInDST compares two such instants with a device's wall-clock time. Parsing is lenient and turns
 * unreadable numbers into 0; IsRule is the strict check of the form. The clock and the failure
 * counters are shared between threads.
 */
#include "Common/DayLightUtils.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <atomic>
#include <mutex>

#include "Common/Log.h"

namespace DayLightUtils {

namespace {

// Counted apart, so that many failures of one kind do not use up the log turns of the other.
std::atomic<unsigned> g_parseFailures{0};
std::atomic<unsigned> g_periodFailures{0};

// True for the 1st, 1001st, 2001st ... failure counted on the counter.
bool ShouldLog(std::atomic<unsigned>& counter) { return counter.fetch_add(1) % 1000 == 0; }

struct Rule {
    int month = 0;
    int week = 0;
    int weekday = 0;
    int hour = 0;
};

// "M3.2.0/2:00:00" gives month 3, week 2, weekday 0 and hour 2. Only a missing field fails here;
// an unreadable month becomes 0 and is refused later by RuleDate.
bool ParseRule(const QString& text, Rule& rule) {
    const QStringList slashParts = text.split(QLatin1Char('/'));
    const QStringList dateParts = slashParts.first().split(QLatin1Char('.'));
    if (dateParts.size() < 3) {
        if (ShouldLog(g_parseFailures)) {
            LOG(ERROR) << "DayLightUtils::getDateTimeFromMWD dateParts.size:" << dateParts.size()
                       << " sDateMWD:" << text;
        }
        return false;
    }
    rule.month = QString(dateParts[0]).remove(QLatin1Char('M')).toInt();
    rule.week = dateParts[1].toInt();
    rule.weekday = dateParts[2].toInt();
    rule.hour = slashParts.size() > 1 ? slashParts[1].split(QLatin1Char(':')).first().toInt() : 0;
    return true;
}

// The rule's day in the given year (the week-th occurrence of its weekday, at most the last one);
// invalid when the month is not 1 to 12.
QDate RuleDate(int year, const Rule& rule) {
    QDate date(year, rule.month, 1);
    if (!date.isValid()) return {};
    // Qt numbers the weekdays 1 to 7 with Sunday as 7, the rule has Sunday as 0.
    const int wanted = rule.weekday == 0 ? 7 : rule.weekday;
    // The remainder can be negative in C++, hence the second one. For "M3.2.0" with 1 March a
    // Friday, (7 - 5) gives 2 days, so the first Sunday is the 3rd and the second the 10th.
    date = date.addDays(((wanted - date.dayOfWeek()) % 7 + 7) % 7);
    if (rule.week > 1) {
        // Week 5 can leave the month: a first Sunday on 7 March plus 28 days is 4 April, and one
        // step back gives 28 March.
        date = date.addDays((rule.week - 1) * 7);
        while (date.month() != rule.month) date = date.addDays(-7);
    }
    return date;
}

std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;

bool IsNoRule(const QString& rule) { return rule.isEmpty() || rule == QLatin1String("0"); }

// The rule's change in the given year as a zone-free instant, shifted by the given hours.
bool RuleInstant(int year, const QString& text, int hourShift, QDateTime& instant) {
    Rule rule;
    if (!ParseRule(text, rule)) return false;
    const QDate date = RuleDate(year, rule);
    if (!date.isValid()) return false;
    // UTC has no clock changes, so the computer's own time zone cannot bend the sum. Hour 0 with a
    // shift of -1 becomes 23:00 of the day before.
    instant = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(qint64(rule.hour + hourShift) * 3600);
    return true;
}

}  // namespace

void getDateTimeFromMWD(const QString& sDateMWD, int& month, int& week, int& weekday, int& hour) {
    Rule rule;
    if (!ParseRule(sDateMWD, rule)) return;
    month = rule.month;
    week = rule.week;
    weekday = rule.weekday;
    hour = rule.hour;
}

void SetClock(std::function<QDateTime()> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

QDateTime Now() {
    std::function<QDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        // Copied under the lock but called outside it, so a clock function may itself call
        // SetClock without a deadlock.
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

QDateTime GetDSTPeriod(const QString& sDateMWD) { return GetDSTPeriod(sDateMWD, Now()); }

QDateTime GetDSTPeriod(const QString& sDateMWD, const QDateTime& now) {
    // A device without daylight saving gives no rule: that is no failure to log.
    if (IsNoRule(sDateMWD)) return now.addDays(365);
    const int year = now.date().year();
    Rule rule;
    if (ParseRule(sDateMWD, rule)) {
        const QDate date = RuleDate(year, rule);
        if (date.isValid()) return QDateTime(date, QTime(rule.hour, 0, 0), Qt::LocalTime);
    }
    if (ShouldLog(g_periodFailures)) {
        // After a failed parse the rule is still all zero, which makes this date invalid and its
        // logged text empty.
        const QDateTime attempted(QDate(year, rule.month, 1), QTime(rule.hour, 0, 0), Qt::LocalTime);
        LOG(ERROR) << "DSTTime ERROR" << attempted.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    return now.addDays(365);
}

bool IsInDST(const QDateTime& dateTime, const QString& beginRule, const QString& endRule) {
    if (IsNoRule(beginRule) || IsNoRule(endRule)) return false;
    const int year = dateTime.date().year();
    QDateTime begin;
    QDateTime end;
    const bool beginOk = RuleInstant(year, beginRule, 0, begin);
    // The end rule counts in summer time: "M11.1.0/2:00:00" ends the period at 01:00 standard
    // time. The hour that occurs twice, 01:00 to 02:00, thus counts as outside.
    const bool endOk = RuleInstant(year, endRule, -1, end);
    if (!beginOk || !endOk) return false;
    // Relabels the wall-clock time as UTC without converting it, to match the form of begin and
    // end.
    const QDateTime t(dateTime.date(), dateTime.time(), Qt::UTC);
    if (begin <= end) return begin <= t && t < end;
    // With a begin in October and an end in April, both January and December are inside and July
    // is not.
    return t >= begin || t < end;
}

bool IsRule(const QString& rule) {
    // The month takes no leading zero: "M3.2.0" passes, "M03.2.0" does not.
    static const QRegularExpression form(
        QStringLiteral("^M([1-9]|1[0-2])\\.[1-5]\\.[0-6](/([01]?\\d|2[0-3])(:[0-5]\\d){0,2})?$"));
    return IsNoRule(rule) || form.match(rule).hasMatch();
}

}  // namespace DayLightUtils
