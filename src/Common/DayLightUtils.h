#pragma once

// Daylight-saving rules as devices report them: "M<month>.<week>.<weekday>/<hour>[:...]", for example
// "M3.2.0/2:00:00". Weekday 0 is Sunday; week 5 is the last such weekday of the month. An empty rule or
// "0" means no daylight saving.
#include <QDateTime>
#include <QString>
#include <functional>

namespace DayLightUtils {

// The local date and time that "the current year" below is taken from: the system clock, unless a clock
// has been set (tests); an empty function restores the system clock.
void SetClock(std::function<QDateTime()> clock);
QDateTime Now();

// Reads month, week, weekday and hour from the rule. A rule without three "."-separated fields leaves
// the outputs untouched; one without an hour part gives hour 0.
void getDateTimeFromMWD(const QString& sDateMWD, int& month, int& week, int& weekday, int& hour);

// Local date and time of the rule's change in the current year (of Now()), or Now() + 365 days when the
// rule is unusable.
QDateTime GetDSTPeriod(const QString& sDateMWD);

// The same for the year of `now`; an unusable rule gives now + 365 days.
QDateTime GetDSTPeriod(const QString& sDateMWD, const QDateTime& now);

// Whether the device-local date and time lies in [begin, end) of its own year, where the end is one
// hour before the end rule's hour. When the end comes before the begin in the year, the period runs
// over the year end. False when either rule is empty, "0" or unusable.
bool IsInDST(const QDateTime& dateTime, const QString& beginRule, const QString& endRule);

// Whether the text is a rule a device may report: empty, "0", or "M<1-12>.<1-5>.<0-6>" with an optional
// "/<0-23>" hour and ":MM" or ":MM:SS".
bool IsRule(const QString& rule);

}  // namespace DayLightUtils
