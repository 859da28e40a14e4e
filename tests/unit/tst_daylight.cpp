/*
 * Checks how daylight saving rules such as "M3.2.0/2" are parsed, turned into a date of the
 * current year and used to decide whether a device time lies inside the period. The tests follow
 * the same path: the parser first, then the period with its fallback of 365 days ahead, then the
 * inside check built from two rules. Failure logging is counted through ErrorCapture over runs of
 * 1000 calls, because one failure in 1000 is logged. The clock behind "now" is shared state, so
 * the test that replaces it puts it back.
 */
#include <mutex>

#include "Common/DayLightUtils.h"
#include "Common/Log.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace {


// The fields are month, week, weekday and hour. This rule means the second Sunday of March at
// 02:00, with weekday 0 as Sunday.
const QString kUsBegin = QStringLiteral("M3.2.0/2");
const QString kUsEnd = QStringLiteral("M11.1.0/2");
// Week 5 stands for the last such weekday of the month, even when the month has only four.
const QString kEuBegin = QStringLiteral("M3.5.0/2");
const QString kEuEnd = QStringLiteral("M10.5.0/3");

// Device-local fields; UTC keeps them exactly as written whatever the test machine's zone.
QDateTime At(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A fixed "now" makes the expected dates constant. The failure value that follows from it is 15
// June 2025, 365 days later.
const QDateTime kMid2024(QDate(2024, 6, 15), QTime(12, 0), Qt::LocalTime);

}  // namespace

class TestDayLight : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("hour");
        QTest::newRow("full") << "M3.2.0/2:00:00" << 3 << 2 << 0 << 2;
        QTest::newRow("short") << "M11.1.0/2" << 11 << 1 << 0 << 2;
        QTest::newRow("last week") << "M10.5.0/3" << 10 << 5 << 0 << 3;
        QTest::newRow("late hour") << "M12.1.6/23:30" << 12 << 1 << 6 << 23;
        // Upper-case M is dropped wherever it stands, so "MM4" still reads as 4.
        QTest::newRow("every M removed") << "MM4.3.2/1" << 4 << 3 << 2 << 1;
        // A lower-case m is not dropped, so "m3" is no number and the month becomes 0. The parser
        // reports no failure for it; GetDSTPeriod is the one to reject the month.
        QTest::newRow("lower-case m") << "m3.2.0/2" << 0 << 2 << 0 << 2;
        QTest::newRow("no hour part") << "M3.2.0" << 3 << 2 << 0 << 0;
        QTest::newRow("not a number") << "M3.x.0/y" << 3 << 0 << 0 << 0;
        // Pieces after the third are ignored, so three is a minimum and not an exact count.
        QTest::newRow("extra dots") << "M3.2.0.9/4" << 3 << 2 << 0 << 4;
    }
    void parse() {
        QFETCH(QString, rule);
        // None of the rows expects -7, so an output that the parser failed to write would be seen.
        int month = -7, week = -7, weekday = -7, hour = -7;
        DayLightUtils::getDateTimeFromMWD(rule, month, week, weekday, hour);
        QTEST(month, "month");
        QTEST(week, "week");
        QTEST(weekday, "weekday");
        QTEST(hour, "hour");
    }

    // The pieces are the dot-separated parts in front of the slash. "M3/2.0.1" therefore has one
    // piece, and so has the empty text, which splits into a single empty part.
    void parseFailureLeavesOutputs_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("pieces");
        QTest::newRow("two pieces") << "M3.2/2" << 2;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("dots after slash") << "M3/2.0.1" << 1;
    }
    void parseFailureLeavesOutputs() {
        QFETCH(QString, rule);
        QFETCH(int, pieces);
        // Over 1000 failures in a row exactly one is logged, whatever the count before.
        ErrorCapture capture;
        for (int i = 0; i < 1000; ++i) {
            int month = -7, week = -8, weekday = -9, hour = -10;
            DayLightUtils::getDateTimeFromMWD(rule, month, week, weekday, hour);
            // Four different start values show that a failed parse touches none of the outputs and
            // does not swap them either.
            if (i == 0) {
                QCOMPARE(month, -7);
                QCOMPARE(week, -8);
                QCOMPARE(weekday, -9);
                QCOMPARE(hour, -10);
            }
        }
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 1);
        // The log line quotes the rule as it was passed in, with its M still in place.
        QCOMPARE(
            lines.first(),
            QString("DayLightUtils::getDateTimeFromMWD dateParts.size:%1 sDateMWD:%2").arg(pieces).arg(rule));
    }

    void parseFailureLogRate() {
        ErrorCapture capture;
        int month = 0, week = 0, weekday = 0, hour = 0;
        // Whatever the failure count was before, 2000 failures in a row cross the logging step
        // exactly twice.
        for (int i = 0; i < 2000; ++i) DayLightUtils::getDateTimeFromMWD("M3", month, week, weekday, hour);
        QCOMPARE(capture.lines().size(), 2);
    }

    void period_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        // 1 March 2024 is a Friday, so its Sundays begin on the 3rd and the second one is the
        // 10th.
        QTest::newRow("US begin") << kUsBegin << kMid2024 << QDate(2024, 3, 10) << 2;
        QTest::newRow("US end") << kUsEnd << kMid2024 << QDate(2024, 11, 3) << 2;
        QTest::newRow("EU begin") << kEuBegin << kMid2024 << QDate(2024, 3, 31) << 2;
        QTest::newRow("EU end") << kEuEnd << kMid2024 << QDate(2024, 10, 27) << 3;
        // The Sundays of February 2024 are the 4th, 11th, 18th and 25th. A fifth would fall on 3
        // March, so the result steps back one week to the 25th.
        QTest::newRow("week 5 leaves February") << "M2.5.0/2" << kMid2024 << QDate(2024, 2, 25) << 2;
        QTest::newRow("week 5 leaves April") << "M4.5.3/0" << kMid2024 << QDate(2024, 4, 24) << 0;
        // Here the fifth Tuesday does exist, on the 31st, and no step back may happen.
        QTest::newRow("week 5 stays in December") << "M12.5.2/5" << kMid2024 << QDate(2024, 12, 31) << 5;
        // Sunday can be written as 0 or as 7; both give 10 March for this rule.
        QTest::newRow("weekday 7 is Sunday") << "M3.2.7/2" << kMid2024 << QDate(2024, 3, 10) << 2;
        QTest::newRow("first Saturday") << "M9.1.6/1" << kMid2024 << QDate(2024, 9, 7) << 1;
        QTest::newRow("first day matches") << "M9.1.0/1" << kMid2024 << QDate(2024, 9, 1) << 1;
        QTest::newRow("first Monday") << "M6.1.1/0" << kMid2024 << QDate(2024, 6, 3) << 0;
        QTest::newRow("minutes ignored") << "M3.2.0/2:45:10" << kMid2024 << QDate(2024, 3, 10) << 2;
        // The year comes from the second argument: in 2023 the second Sunday of March is the 12th.
        QTest::newRow("year of now") << kUsBegin << QDateTime(QDate(2023, 1, 1), QTime(0, 0))
                                     << QDate(2023, 3, 12) << 2;
    }
    void period() {
        QFETCH(QString, rule);
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(int, hour);
        const QDateTime result = DayLightUtils::GetDSTPeriod(rule, now);
        QCOMPARE(result.date(), date);
        QCOMPARE(result, QDateTime(date, QTime(hour, 0), Qt::LocalTime));
        // QDateTime compares points in time, so two equal values could still differ in their time
        // spec. That is why it gets its own check.
        QCOMPARE(result.timeSpec(), Qt::LocalTime);
    }

    // The first two rows have three readable pieces and pass the parser, so only GetDSTPeriod
    // logs. The last row fails in the parser as well, which adds one more line.
    void periodFailure_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("parseLogs");
        QTest::newRow("lower-case m") << "m3.2.0/2" << 0;
        QTest::newRow("month 13") << "M13.1.0/2" << 0;
        QTest::newRow("unparsable") << "M3.2/2" << 1;
    }
    void periodFailure() {
        QFETCH(QString, rule);
        QFETCH(int, parseLogs);
        ErrorCapture capture;
        // A failure still gives a usable date, "now" plus 365 days, in each of the 1000 calls.
        // That number of calls crosses the logging step once for each of the two counters.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(DayLightUtils::GetDSTPeriod(rule, kMid2024), kMid2024.addDays(365));
        const QStringList lines = capture.lines();
        QCOMPARE(lines.count("DSTTime ERROR"), 1);
        QCOMPARE(lines.size(), 1 + parseLogs);
    }

    // A device without daylight saving has no rule: the period lies a year ahead and nothing is logged.
    void periodWithoutRuleIsQuiet_data() {
        // The parser itself counts both values as failures, as parseFailureLeavesOutputs shows.
        // The quiet result therefore depends on GetDSTPeriod dealing with them before it parses.
        QTest::addColumn<QString>("rule");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
    }
    void periodWithoutRuleIsQuiet() {
        QFETCH(QString, rule);
        ErrorCapture capture;
        // As many calls as a failure counted every time would be logged at least once in.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(DayLightUtils::GetDSTPeriod(rule, kMid2024), kMid2024.addDays(365));
        QCOMPARE(capture.lines(), QStringList());
    }

    void periodOfCurrentYear() {
        // The system clock moves during the test, and the year may even turn. Times taken before
        // and after give the bounds between which the results must lie.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime change = DayLightUtils::GetDSTPeriod(kUsBegin);
        const QDateTime failed = DayLightUtils::GetDSTPeriod("m3.2.0/2");
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(change.date().year() >= before.date().year() && change.date().year() <= after.date().year());
        QCOMPARE(change.date().month(), 3);
        QCOMPARE(change.date().dayOfWeek(), 7);
        QVERIFY(failed >= before.addDays(365) && failed <= after.addDays(365));
    }

    // "The current year" is the one of the set clock; an empty clock is the system's again.
    void periodOfTheClockYear() {
        DayLightUtils::SetClock([] { return QDateTime(QDate(2031, 5, 5), QTime(8, 0)); });
        const QDateTime change = DayLightUtils::GetDSTPeriod(kUsBegin);
        const QDateTime failed = DayLightUtils::GetDSTPeriod("m3.2.0/2");
        // The clock is put back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and the later tests would then run in 2031.
        DayLightUtils::SetClock({});
        QCOMPARE(change, QDateTime(QDate(2031, 3, 9), QTime(2, 0), Qt::LocalTime));
        // 365 days from 5 May 2031 pass over 29 February 2032, so the date lands one day earlier,
        // on 4 May.
        QCOMPARE(failed, QDateTime(QDate(2032, 5, 4), QTime(8, 0)));
        QVERIFY(qAbs(DayLightUtils::Now().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // The begin instant belongs to the period and the end does not. The end takes effect one hour
    // before the hour in its rule: "M11.1.0/2" ends the period at 01:00, so 00:59 is inside, and
    // 01:00 and 02:00 are outside.
    void inDst_data() {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("inside");

        QTest::newRow("US 03-02 12:00") << At(2024, 3, 2) << kUsBegin << kUsEnd << false;
        // 3 March is the first Sunday; the rule asks for the second, so the week number must not
        // be taken for a week of the calendar.
        QTest::newRow("US first Sunday 02:00") << At(2024, 3, 3, 2) << kUsBegin << kUsEnd << false;
        QTest::newRow("US 03-10 01:59") << At(2024, 3, 10, 1, 59) << kUsBegin << kUsEnd << false;
        QTest::newRow("US begin instant") << At(2024, 3, 10, 2) << kUsBegin << kUsEnd << true;
        QTest::newRow("US summer") << At(2024, 7, 1) << kUsBegin << kUsEnd << true;
        QTest::newRow("US 11-03 00:59") << At(2024, 11, 3, 0, 59) << kUsBegin << kUsEnd << true;
        QTest::newRow("US 11-03 01:00") << At(2024, 11, 3, 1) << kUsBegin << kUsEnd << false;
        QTest::newRow("US 11-03 02:00") << At(2024, 11, 3, 2) << kUsBegin << kUsEnd << false;
        QTest::newRow("US 11-02") << At(2024, 11, 2, 23, 59) << kUsBegin << kUsEnd << true;
        QTest::newRow("US winter") << At(2024, 1, 15) << kUsBegin << kUsEnd << false;
        QTest::newRow("US year end") << At(2024, 12, 31, 23, 59) << kUsBegin << kUsEnd << false;
        // The rules are resolved in the year of the tested time: 12 March is the second Sunday in
        // 2023, not in 2024.
        QTest::newRow("US other year") << At(2023, 3, 12, 2) << kUsBegin << kUsEnd << true;
        QTest::newRow("US long rules") << At(2024, 3, 10, 2) << "M3.2.0/2:00:00"
                                       << "M11.1.0/2:00:00" << true;

        // Begin and end share a month, so comparing months is not enough. In 2024 the period runs
        // from 10 March 02:00 to 24 March 01:00.
        const QString sameBegin = "M3.2.0/2", sameEnd = "M3.4.0/2";
        QTest::newRow("same month before") << At(2024, 3, 10, 1, 59) << sameBegin << sameEnd << false;
        QTest::newRow("same month begin") << At(2024, 3, 10, 2) << sameBegin << sameEnd << true;
        QTest::newRow("same month inside") << At(2024, 3, 17) << sameBegin << sameEnd << true;
        QTest::newRow("same month 03-24 00:59") << At(2024, 3, 24, 0, 59) << sameBegin << sameEnd << true;
        QTest::newRow("same month end") << At(2024, 3, 24, 1) << sameBegin << sameEnd << false;
        QTest::newRow("same month after") << At(2024, 3, 31) << sameBegin << sameEnd << false;
        QTest::newRow("same month, other month") << At(2024, 7, 1) << sameBegin << sameEnd << false;

        // The period runs over the turn of the year: it begins on 20 October 2024 at 00:00. The
        // end rule names 18 February at 00:00, and the hour taken off moves the end to 23:00 on
        // the 17th.
        const QString wrapBegin = "M10.3.0/0", wrapEnd = "M2.3.0/0";
        QTest::newRow("wrap 01-10") << At(2024, 1, 10) << wrapBegin << wrapEnd << true;
        QTest::newRow("wrap 02-05") << At(2024, 2, 5) << wrapBegin << wrapEnd << true;
        QTest::newRow("wrap 02-17 22:59") << At(2024, 2, 17, 22, 59) << wrapBegin << wrapEnd << true;
        QTest::newRow("wrap 02-17 23:00") << At(2024, 2, 17, 23) << wrapBegin << wrapEnd << false;
        QTest::newRow("wrap 02-18") << At(2024, 2, 18) << wrapBegin << wrapEnd << false;
        QTest::newRow("wrap 10-05") << At(2024, 10, 5) << wrapBegin << wrapEnd << false;
        QTest::newRow("wrap 10-19 23:59") << At(2024, 10, 19, 23, 59) << wrapBegin << wrapEnd << false;
        QTest::newRow("wrap 10-20 00:00") << At(2024, 10, 20, 0) << wrapBegin << wrapEnd << true;
        QTest::newRow("wrap 12-31") << At(2024, 12, 31) << wrapBegin << wrapEnd << true;

        // The 24th is the fourth Sunday of March 2024, but week 5 means the last one, which is the
        // 31st.
        QTest::newRow("EU last row of March") << At(2024, 3, 24, 2) << kEuBegin << kEuEnd << false;
        QTest::newRow("EU 03-31 01:59") << At(2024, 3, 31, 1, 59) << kEuBegin << kEuEnd << false;
        QTest::newRow("EU begin") << At(2024, 3, 31, 2) << kEuBegin << kEuEnd << true;
        QTest::newRow("EU 10-27 01:00") << At(2024, 10, 27, 1) << kEuBegin << kEuEnd << true;
        QTest::newRow("EU 10-27 01:59") << At(2024, 10, 27, 1, 59) << kEuBegin << kEuEnd << true;
        // The end rule says hour 3, so the period is over at 02:00, again one hour earlier.
        QTest::newRow("EU 10-27 02:00") << At(2024, 10, 27, 2) << kEuBegin << kEuEnd << false;

        // 1 July lies inside the US period, so the false in these rows can only come from the rule
        // that is empty, zero or unreadable. One bad rule is enough.
        const QDateTime summer = At(2024, 7, 1);
        QTest::newRow("begin empty") << summer << "" << kUsEnd << false;
        QTest::newRow("end empty") << summer << kUsBegin << "" << false;
        QTest::newRow("begin 0") << summer << "0" << kUsEnd << false;
        QTest::newRow("end 0") << summer << kUsBegin << "0" << false;
        QTest::newRow("begin unparsable") << summer << "M3.2" << kUsEnd << false;
        QTest::newRow("end unparsable") << summer << kUsBegin << "abc" << false;
        QTest::newRow("begin month 13") << summer << "M13.2.0/2" << kUsEnd << false;
    }
    void inDst() {
        QFETCH(QDateTime, t);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, inside);
        QCOMPARE(DayLightUtils::IsInDST(t, begin, end), inside);
    }

    void inDstUsesOwnFields() {
        // Only the date and clock fields count, not the zone the value carries.
        const QDate day(2024, 11, 3);
        const QTime justBeforeEnd(0, 59);
        // If the value were converted to UTC, 00:59 on 3 November at offset +8 would become 16:59
        // on the 2nd, and a minute later would still be inside. The second check would then fail.
        for (int offsetHours : {-10, 0, 8}) {
            const QDateTime t(day, justBeforeEnd, Qt::OffsetFromUTC, offsetHours * 3600);
            QVERIFY(DayLightUtils::IsInDST(t, kUsBegin, kUsEnd));
            QVERIFY(!DayLightUtils::IsInDST(t.addSecs(60), kUsBegin, kUsEnd));
        }
    }
};

KVS_TEST_MAIN(TestDayLight)
#include "tst_daylight.moc"
