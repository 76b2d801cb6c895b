// The examples of RFC 5545 §3.8.5.3, written out, as the store expands
// them: each file a series in New York time, read in Berlin (where summer
// time changes on other days), so that the rule, its UNTIL in UTC, its
// EXDATE and each time's conversion all take part. The expected New York
// times are converted by ICU, apart from the store's own conversion.
#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/timezone.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pim/calendar_file.h"
#include "platform/pim/recurrence.h"
#include "tests/platform/pim/rule_oracle.h"

namespace {

using namespace device::pim;

// Each row is used in two ways: EventText builds a calendar from the start, rule and exdate for
// the store to read, and ExpectedWalls turns the expected column into the times to compare with.
// The members point at string literals, so a row owns nothing.
struct Example {
    // SCOPED_TRACE prints it with a failure, which is what tells one row of the loop from another.
    const char* title;
    // Must be written in full as YYYYMMDDTHHMMSS: ExpectedWalls cuts the hour from offset 9 and
    // the minute from offset 11, and takes the seconds as zero.
    const char* start;  // New York time
    // The test searches this text for COUNT and UNTIL to learn whether the series ends. UNTIL must
    // be given in UTC, as the test shifts it to New York time for the second reading.
    const char* rule;
    // Groups "YYYYMM:days[@times]": days as 5, 2-11 or 2-30/2; times as
    // 0900 (the start's time when none are given).
    const char* expected;
    // A New York time to leave out of the series, or null for no EXDATE line. The time it removes
    // must be absent from `expected` too.
    const char* exdate = nullptr;
};

// Groups, days and times must ascend, since they are compared in order and the first and last of
// them set the range that is read. For a rule without an end the list must be complete up to its
// last day, where reading stops. The two WKST rows differ only in the week's start: with weeks
// from Monday, 5 and 10 August 1997 share a week and both count; with weeks from Sunday, 10 August
// opens the skipped week and 17 August comes next.
const Example kExamples[] = {
    {"Daily for 10 occurrences", "19970902T090000", "FREQ=DAILY;COUNT=10", "199709:2-11"},
    {"Daily until December 24, 1997", "19970902T090000", "FREQ=DAILY;UNTIL=19971224T000000Z",
     "199709:2-30 199710:1-31 199711:1-30 199712:1-23"},
    {"Every other day - forever", "19970902T090000", "FREQ=DAILY;INTERVAL=2",
     "199709:2-30/2 199710:2-30/2 199711:1-29/2 199712:1-31/2"},
    {"Every 10 days, 5 occurrences", "19970902T090000", "FREQ=DAILY;INTERVAL=10;COUNT=5",
     "199709:2,12,22 199710:2,12"},
    {"Every day in January, for 3 years (yearly)", "19980101T090000",
     "FREQ=YEARLY;UNTIL=20000131T140000Z;BYMONTH=1;BYDAY=SU,MO,TU,WE,TH,FR,SA",
     "199801:1-31 199901:1-31 200001:1-31"},
    {"Every day in January, for 3 years (daily)", "19980101T090000",
     "FREQ=DAILY;UNTIL=20000131T140000Z;BYMONTH=1", "199801:1-31 199901:1-31 200001:1-31"},
    {"Weekly for 10 occurrences", "19970902T090000", "FREQ=WEEKLY;COUNT=10",
     "199709:2,9,16,23,30 199710:7,14,21,28 199711:4"},
    {"Weekly until December 24, 1997", "19970902T090000", "FREQ=WEEKLY;UNTIL=19971224T000000Z",
     "199709:2,9,16,23,30 199710:7,14,21,28 199711:4,11,18,25 199712:2,9,16,23"},
    {"Every other week - forever", "19970902T090000", "FREQ=WEEKLY;INTERVAL=2;WKST=SU",
     "199709:2,16,30 199710:14,28 199711:11,25 199712:9,23 199801:6,20 199802:3,17"},
    {"Weekly on Tuesday and Thursday for five weeks (until)", "19970902T090000",
     "FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH",
     "199709:2,4,9,11,16,18,23,25,30 199710:2"},
    {"Weekly on Tuesday and Thursday for five weeks (count)", "19970902T090000",
     "FREQ=WEEKLY;COUNT=10;WKST=SU;BYDAY=TU,TH", "199709:2,4,9,11,16,18,23,25,30 199710:2"},
    {"Every other week on Monday, Wednesday, and Friday until December 24, 1997", "19970901T090000",
     "FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR",
     "199709:1,3,5,15,17,19,29 199710:1,3,13,15,17,27,29,31 199711:10,12,14,24,26,28 "
     "199712:8,10,12,22"},
    {"Every other week on Tuesday and Thursday, for 8 occurrences", "19970902T090000",
     "FREQ=WEEKLY;INTERVAL=2;COUNT=8;WKST=SU;BYDAY=TU,TH", "199709:2,4,16,18,30 199710:2,14,16"},
    {"Monthly on the first Friday for 10 occurrences", "19970905T090000",
     "FREQ=MONTHLY;COUNT=10;BYDAY=1FR",
     "199709:5 199710:3 199711:7 199712:5 199801:2 199802:6 199803:6 199804:3 199805:1 199806:5"},
    {"Monthly on the first Friday until December 24, 1997", "19970905T090000",
     "FREQ=MONTHLY;UNTIL=19971224T000000Z;BYDAY=1FR", "199709:5 199710:3 199711:7 199712:5"},
    {"Every other month on the first and last Sunday of the month for 10 occurrences",
     "19970907T090000", "FREQ=MONTHLY;INTERVAL=2;COUNT=10;BYDAY=1SU,-1SU",
     "199709:7,28 199711:2,30 199801:4,25 199803:1,29 199805:3,31"},
    {"Monthly on the second-to-last Monday of the month for 6 months", "19970922T090000",
     "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO",
     "199709:22 199710:20 199711:17 199712:22 199801:19 199802:16"},
    {"Monthly on the third-to-the-last day of the month, forever", "19970928T090000",
     "FREQ=MONTHLY;BYMONTHDAY=-3", "199709:28 199710:29 199711:28 199712:29 199801:29 199802:26"},
    {"Monthly on the 2nd and 15th of the month for 10 occurrences", "19970902T090000",
     "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15",
     "199709:2,15 199710:2,15 199711:2,15 199712:2,15 199801:2,15"},
    {"Monthly on the first and last day of the month for 10 occurrences", "19970930T090000",
     "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1",
     "199709:30 199710:1,31 199711:1,30 199712:1,31 199801:1,31 199802:1"},
    {"Every 18 months on the 10th thru 15th of the month for 10 occurrences", "19970910T090000",
     "FREQ=MONTHLY;INTERVAL=18;COUNT=10;BYMONTHDAY=10,11,12,13,14,15", "199709:10-15 199903:10-13"},
    {"Every Tuesday, every other month", "19970902T090000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=TU",
     "199709:2,9,16,23,30 199711:4,11,18,25 199801:6,13,20,27 199803:3,10,17,24,31"},
    {"Yearly in June and July for 10 occurrences", "19970610T090000",
     "FREQ=YEARLY;COUNT=10;BYMONTH=6,7",
     "199706:10 199707:10 199806:10 199807:10 199906:10 199907:10 200006:10 200007:10 200106:10 "
     "200107:10"},
    {"Every other year on January, February, and March for 10 occurrences", "19970310T090000",
     "FREQ=YEARLY;INTERVAL=2;COUNT=10;BYMONTH=1,2,3",
     "199703:10 199901:10 199902:10 199903:10 200101:10 200102:10 200103:10 200301:10 200302:10 "
     "200303:10"},
    {"Every third year on the 1st, 100th, and 200th day for 10 occurrences", "19970101T090000",
     "FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200",
     "199701:1 199704:10 199707:19 200001:1 200004:9 200007:18 200301:1 200304:10 200307:19 "
     "200601:1"},
    {"Every 20th Monday of the year, forever", "19970519T090000", "FREQ=YEARLY;BYDAY=20MO",
     "199705:19 199805:18 199905:17"},
    {"Monday of week number 20, forever", "19970512T090000", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO",
     "199705:12 199805:11 199905:17"},
    {"Every Thursday in March, forever", "19970313T090000", "FREQ=YEARLY;BYMONTH=3;BYDAY=TH",
     "199703:13,20,27 199803:5,12,19,26 199903:4,11,18,25"},
    {"Every Thursday, but only during June, July, and August, forever", "19970605T090000",
     "FREQ=YEARLY;BYDAY=TH;BYMONTH=6,7,8",
     "199706:5,12,19,26 199707:3,10,17,24,31 199708:7,14,21,28 199806:4,11,18,25 "
     "199807:2,9,16,23,30 199808:6,13,20,27 199906:3,10,17,24 199907:1,8,15,22,29 "
     "199908:5,12,19,26"},
    {"Every Friday the 13th, forever", "19970902T090000", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13",
     "199802:13 199803:13 199811:13 199908:13 200010:13", "19970902T090000"},
    {"The first Saturday that follows the first Sunday of the month, forever", "19970913T090000",
     "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13",
     "199709:13 199710:11 199711:8 199712:13 199801:10 199802:7 199803:7 199804:11 199805:9 "
     "199806:13"},
    {"Every 4 years, the first Tuesday after a Monday in November, forever", "19961105T090000",
     "FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8",
     "199611:5 200011:7 200411:2"},
    {"The third instance of one of Tuesday, Wednesday, or Thursday, for the next 3 months",
     "19970904T090000", "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3",
     "199709:4 199710:7 199711:6"},
    {"The second-to-last weekday of the month", "19970929T090000",
     "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2",
     "199709:29 199710:30 199711:27 199712:30 199801:29 199802:26 199803:30"},
    // The RFC's text lists 15:00 as well, which its UNTIL (13:00 in New
    // York) leaves out (a known erratum).
    {"Every 3 hours from 9:00 AM to 5:00 PM on a specific day", "19970902T090000",
     "FREQ=HOURLY;INTERVAL=3;UNTIL=19970902T170000Z", "199709:2@0900,1200"},
    {"Every 15 minutes for 6 occurrences", "19970902T090000", "FREQ=MINUTELY;INTERVAL=15;COUNT=6",
     "199709:2@0900,0915,0930,0945,1000,1015"},
    {"Every hour and a half for 4 occurrences", "19970902T090000",
     "FREQ=MINUTELY;INTERVAL=90;COUNT=4", "199709:2@0900,1030,1200,1330"},
    {"Every 20 minutes from 9:00 AM to 4:40 PM every day (daily)", "19970902T090000",
     "FREQ=DAILY;BYHOUR=9,10,11,12,13,14,15,16;BYMINUTE=0,20,40",
     "199709:2-3@0900,0920,0940,1000,1020,1040,1100,1120,1140,1200,1220,1240,1300,1320,1340,1400,"
     "1420,1440,1500,1520,1540,1600,1620,1640"},
    {"Every 20 minutes from 9:00 AM to 4:40 PM every day (minutely)", "19970902T090000",
     "FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16",
     "199709:2-3@0900,0920,0940,1000,1020,1040,1100,1120,1140,1200,1220,1240,1300,1320,1340,1400,"
     "1420,1440,1500,1520,1540,1600,1620,1640"},
    {"The days generated depend on WKST (Monday)", "19970805T090000",
     "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO", "199708:5,10,19,24"},
    {"The days generated depend on WKST (Sunday)", "19970805T090000",
     "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU", "199708:5,17,19,31"},
    {"An invalid date (February 30) is ignored", "20070115T090000",
     "FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5", "200701:15,30 200702:15 200703:15,30"},
};

// The New York wall-clock times of an example's expected occurrences.
std::vector<LocalSeconds> ExpectedWalls(const Example& example) {
    const std::string start = example.start;
    // The time for groups without '@'. Only hour and minute are kept, as the table's times have no
    // seconds.
    const int startHour = std::stoi(start.substr(9, 2)),
              startMinute = std::stoi(start.substr(11, 2));
    std::vector<LocalSeconds> walls;
    std::istringstream groups(example.expected);
    for (std::string group; groups >> group;) {
        // std::stoi reads base ten, so the month "09" is 9 and the leading zero does no harm.
        const int year = std::stoi(group.substr(0, 4)), month = std::stoi(group.substr(4, 2));
        // The days begin at offset 7, after the colon. In 199709:2@0900,1200 the '@' is at 8, so
        // the days are the single character "2"; without '@' they run to the end of the group.
        const std::size_t at = group.find('@');
        const std::string days =
            group.substr(7, at == std::string::npos ? std::string::npos : at - 7);
        // Holds at least one (hour, minute) pair, and the whole list applies to each day of the
        // group.
        std::vector<std::pair<int, int>> times;
        if (at == std::string::npos)
            times.emplace_back(startHour, startMinute);
        else
            for (const std::string& time : oracle::Split(group.substr(at + 1), ','))
                times.emplace_back(std::stoi(time.substr(0, 2)), std::stoi(time.substr(2, 2)));
        for (const std::string& range : oracle::Split(days, ',')) {
            const std::size_t dash = range.find('-'), slash = range.find('/');
            // std::stoi stops at the first character that is not a digit, so "2-30/2" gives 2 here
            // and "30/2" gives 30 below, with no need to cut the text at the slash.
            const int first = std::stoi(range);
            const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
            const int step = slash == std::string::npos ? 1 : std::stoi(range.substr(slash + 1));
            // "2-30/2" yields 2, 4 and so on to 30, and a single day runs once because first and
            // last are equal. Times are the inner loop so that the walls stay in ascending order.
            for (int day = first; day <= last; day += step)
                for (const auto& [hour, minute] : times)
                    walls.push_back(FromCivil({year, month, day, hour, minute, 0}));
        }
    }
    return walls;
}

// A double because ICU's UDate is a double count of milliseconds; 25569 is the number of days from
// 30 December 1899 to that date.
constexpr double kUnixOrigin = 25569.0 * 86400;  // 1 January 1970 in the store's seconds

// The offset from UTC of a zone at a UTC time, by ICU.
LocalSeconds OffsetAt(const char* zone, LocalSeconds utc) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(zone));
    int32_t raw = 0, dst = 0;
    // The `false` says that the time is UTC, not local. ICU returns the standard offset and the
    // summer time part separately, in milliseconds: for New York in September 1997, -18000000 and
    // 3600000, together -14400 seconds.
    named->getOffset((static_cast<double>(utc) - kUnixOrigin) * 1000, false, raw, dst, status);
    return (raw + dst) / 1000;
}

// A New York time as Berlin time, by ICU: a time New York skips has the
// offset from before, a time it shows twice is the first.
LocalSeconds InBerlin(LocalSeconds newYork) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> from(icu::TimeZone::createTimeZone("America/New_York"));
    int32_t raw = 0, dst = 0;
    const UDate local = (static_cast<double>(newYork) - kUnixOrigin) * 1000;
    // getOffsetFromLocal is a member of BasicTimeZone, while createTimeZone returns the base type,
    // hence the cast. It is needed because a wall-clock time alone does not say which offset holds
    // around a clock change.
    static_cast<icu::BasicTimeZone*>(from.get())
        ->getOffsetFromLocal(local, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst, status);
    // The offset is local minus UTC, so it is subtracted to reach UTC and Berlin's is then added.
    // 09:00 on 24 March 1998 is 14:00 UTC and 15:00 in Berlin; a week later Berlin is on summer
    // time and New York is not, so the same 09:00 becomes 16:00.
    const LocalSeconds utc = newYork - (raw + dst) / 1000;
    return utc + OffsetAt("Europe/Berlin", utc);
}

std::string EventText(const Example& example) {
    // iCalendar lines end in CRLF. The calendar has no VTIMEZONE, so the zone must be found by its
    // name alone. The one-hour DURATION is what the test's check of 3600 seconds relies on.
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:rfc\r\n"
        "DTSTAMP:19970901T000000Z\r\nDTSTART;TZID=America/New_York:" +
        std::string(example.start) + "\r\nDURATION:PT1H\r\nRRULE:" + example.rule + "\r\n";
    // Written in the same zone as DTSTART, so that it names the same instant as the occurrence it
    // removes.
    if (example.exdate)
        text += "EXDATE;TZID=America/New_York:" + std::string(example.exdate) + "\r\n";
    return text + "SUMMARY:Example\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST(RfcExamplesTest, EveryExampleOfTheRfcGivesItsOccurrences) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.title);
        const std::vector<LocalSeconds> walls = ExpectedWalls(example);
        // Up to two years after the last one, which a rule with COUNT or
        // UNTIL must not go beyond; a rule for ever to its last one.
        const bool bounded = std::string(example.rule).find("COUNT") != std::string::npos ||
                             std::string(example.rule).find("UNTIL") != std::string::npos;
        // An exclusive end at midnight, New York time. With a last occurrence on 12 October 1997,
        // a rule with COUNT is read up to the start of 12 October 1999, and one without an end up
        // to the start of 13 October 1997.
        const LocalSeconds end = (DayOf(walls.back()) + (bounded ? 730 : 1)) * kSecondsPerDay;
        std::vector<LocalSeconds> expected;
        for (LocalSeconds wall : walls) expected.push_back(InBerlin(wall));

        const std::optional<Series> series = ReadSeries(EventText(example));
        // ASSERT leaves the test at once, so the dereferences below are not reached without a
        // series and a recurrence; the rows after this one are then not run.
        ASSERT_TRUE(series && series->recurrence);
        std::vector<LocalSeconds> starts;
        // The store is asked month by month, beginning with the Berlin month of the first
        // occurrence. A span returned for two months would be collected twice and fail the
        // comparison below.
        for (int month = MonthOf(InBerlin(walls.front())); month <= MonthOf(end - 1); ++month)
            for (const Span& span : *series->recurrence->inMonth(month))
                if (span.start < InBerlin(end)) {
                    starts.push_back(span.start);
                    EXPECT_EQ(span.end - span.start, 3600);
                }
        // Compares whole vectors, so a missing, extra, repeated or misplaced start fails.
        EXPECT_EQ(starts, expected);

        // The plain reading agrees on the New York clock.
        std::string rule = example.rule;
        // The oracle knows no zones and compares UNTIL with New York wall times, so the UTC value
        // is rewritten first. 19970902T170000Z becomes 19970902T130000, which keeps 09:00 and
        // 12:00 but not 15:00.
        if (const std::size_t until = rule.find("UNTIL="); until != std::string::npos) {
            // Its UTC UNTIL read on the New York clock.
            const LocalSeconds utc = oracle::Parse(rule).until.value();
            const CivilTime wall = ToCivil(utc + OffsetAt("America/New_York", utc));
            char text[32];
            std::snprintf(text, sizeof text, "UNTIL=%04d%02d%02dT%02d%02d%02d", wall.year,
                          wall.month, wall.day, wall.hour, wall.minute, wall.second);
            // UNTIL may stand in the middle of the rule or at its end; when no semicolon follows,
            // npos makes the replacement run to the end of the text.
            const std::size_t endOfPart = rule.find(';', until);
            rule.replace(until,
                         endOfPart == std::string::npos ? std::string::npos : endOfPart - until,
                         text);
        }
        // The reading begins at the first expected time. That is DTSTART in each row but Friday
        // the 13th, whose DTSTART is excluded and which begins on 13 February 1998. `end` is
        // exclusive and the oracle's last day is inclusive, hence the `- 1`.
        std::vector<LocalSeconds> read =
            oracle::Starts(rule, ExpectedWalls(example).front(), false, DayOf(end - 1));
        // Compared on the New York clock, without ICU's Berlin conversion, so a failure here alone
        // points at the table or the oracle and not at the store.
        EXPECT_EQ(read, walls);
    }
}

}  // namespace
