// Local times as RFC 5545 §3.3.5 reads them and the lengths of occurrences
// as its §3.8.5.3 does, seen from Berlin (every test's zone): a time a zone
// skips has the offset from before the gap, a time it shows twice is the
// first of them, and every occurrence lasts as long as the first, counted
// in elapsed time (in days for a DURATION of days).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pim/alarms.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/ical.h"
#include "platform/pim/index.h"
#include "platform/pim/recurrence.h"

namespace {

using namespace device::pim;

std::string Calendar(const std::string& event) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:time\r\n"
           "DTSTAMP:20240101T000000Z\r\n" +
           event + "SUMMARY:Time\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

LocalSeconds At(int year, int month, int day, int hour, int minute = 0) {
    return FromCivil({year, month, day, hour, minute, 0});
}

// The occurrences of the series in that month.
std::vector<Span> InMonth(const std::string& event, int year, int month) {
    const std::optional<Series> series = ReadSeries(Calendar(event));
    if (!series || !series->recurrence) return {};
    return *series->recurrence->inMonth(MonthOf(At(year, month, 1, 0)));
}

TEST(LocalTimeTest, TimesInAGapOrShownTwiceReadAsTheRfcSays) {
    struct Case {
        const char* dtstart;
        LocalSeconds start;
    };
    const Case cases[] = {
        // Berlin skips 2:00 to 3:00 on 31 March 2024: 2:30 is 3:30.
        {"DTSTART;TZID=Europe/Berlin:20240331T023000", At(2024, 3, 31, 3, 30)},
        // New York skips 2:00 to 3:00 on 10 March 2024 (7:30 UTC, Berlin
        // still in winter time), and shows 1:00 to 2:00 twice on 3 November
        // (the first one is 5:30 UTC).
        {"DTSTART;TZID=America/New_York:20240310T023000", At(2024, 3, 10, 8, 30)},
        {"DTSTART;TZID=America/New_York:20241103T013000", At(2024, 11, 3, 6, 30)},
        {"DTSTART;TZID=America/New_York:20241103T023000", At(2024, 11, 3, 8, 30)},
        // Centuries on, the zones keep their last rules: New York in summer
        // time before Berlin, both in it, both out of it (libical expands
        // zones to 2582, and later years took it seconds a time).
        {"DTSTART;TZID=America/New_York:29990320T090000", At(2999, 3, 20, 14)},
        {"DTSTART;TZID=America/New_York:29990701T090000", At(2999, 7, 1, 15)},
        {"DTSTART;TZID=America/New_York:45711120T090000", At(4571, 11, 20, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dtstart);
        const std::optional<Series> single = ReadSeries(Calendar(std::string(c.dtstart) + "\r\n"));
        ASSERT_TRUE(single);
        EXPECT_EQ(single->master.start, c.start);
        // The same time as a series' start and as a later occurrence.
        const std::string daily = std::string(c.dtstart) + "\r\nRRULE:FREQ=DAILY;COUNT=1\r\n";
        const std::vector<Span> spans =
            InMonth(daily, ToCivil(c.start).year, ToCivil(c.start).month);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].start, c.start);
    }
    // A weekly series at 2:30 in Berlin: on the morning the clocks go forward
    // it is at 3:30, the weeks around at 2:30.
    const std::vector<Span> weekly =
        InMonth("DTSTART;TZID=Europe/Berlin:20240303T023000\r\nRRULE:FREQ=WEEKLY\r\n", 2024, 3);
    ASSERT_EQ(weekly.size(), 5u);
    EXPECT_EQ(weekly[3].start, At(2024, 3, 24, 2, 30));
    EXPECT_EQ(weekly[4].start, At(2024, 3, 31, 3, 30));
}

// A local time written on another zone's clock shows that zone's wall
// clock, and reads back as the same instant, centuries on as well (libical
// converted times past 2582 slowly and an hour off).
TEST(LocalTimeTest, ATimeWrittenInAZoneReadsBackAsTheSameInstant) {
    struct Case {
        LocalSeconds local;  // Berlin's
        const char* zone;
        CivilTime there;
    };
    const Case cases[] = {
        {At(2024, 7, 1, 15), "America/New_York", {2024, 7, 1, 9, 0, 0}},
        {At(2024, 1, 15, 15), "America/New_York", {2024, 1, 15, 9, 0, 0}},
        {At(3000, 7, 1, 15), "America/New_York", {3000, 7, 1, 9, 0, 0}},
        {At(3000, 1, 15, 15), "America/New_York", {3000, 1, 15, 9, 0, 0}},
        {At(3000, 3, 20, 14),
         "America/New_York",
         {3000, 3, 20, 9, 0, 0}},  // New York's summer only
        {At(4571, 11, 20, 15), "America/New_York", {4571, 11, 20, 9, 0, 0}},
        {At(3000, 7, 1, 15), "Europe/Berlin", {3000, 7, 1, 15, 0, 0}},
        {At(3000, 7, 1, 15), "Asia/Kolkata", {3000, 7, 1, 18, 30, 0}},
        {At(3000, 7, 1, 15), "UTC", {3000, 7, 1, 13, 0, 0}},
    };
    const auto libical = LockLibical();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(ToCivil(c.local).year));
        icaltimezone* zone = ZoneNamed(c.zone);
        ASSERT_NE(zone, nullptr);
        const icaltimetype written = FromLocal(c.local, zone);
        EXPECT_EQ(std::tie(written.year, written.month, written.day, written.hour, written.minute),
                  std::tie(c.there.year, c.there.month, c.there.day, c.there.hour, c.there.minute));
        EXPECT_EQ(ToLocal(written, zone), c.local);
    }
}

TEST(LocalTimeTest, EveryOccurrenceLastsTheFirstOnesElapsedTime) {
    // Six hours from midnight: on the night the clocks go forward it ends at 7:00.
    std::vector<Span> spans = InMonth(
        "DTSTART;TZID=Europe/Berlin:20240329T000000\r\nDTEND;TZID=Europe/Berlin:20240329T060000\r\n"
        "RRULE:FREQ=DAILY;COUNT=3\r\n",
        2024, 3);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].end, At(2024, 3, 30, 6));
    EXPECT_EQ(spans[2].end, At(2024, 3, 31, 7));
    // A DURATION in days keeps the time of day: 23 hours that day.
    spans = InMonth(
        "DTSTART;TZID=Europe/Berlin:20240329T120000\r\nDURATION:P1D\r\n"
        "RRULE:FREQ=DAILY;COUNT=3\r\n",
        2024, 3);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].end, At(2024, 3, 31, 12));
    // New York's summer time starts three weeks before Berlin's: an hour in
    // New York stays an hour seen from Berlin.
    spans = InMonth(
        "DTSTART;TZID=America/New_York:20240301T090000\r\n"
        "DTEND;TZID=America/New_York:20240301T100000\r\nRRULE:FREQ=DAILY\r\n",
        2024, 3);
    ASSERT_EQ(spans.size(), 31u);
    for (const Span& span : spans) EXPECT_EQ(span.end - span.start, 3600);
    EXPECT_EQ(spans[8].start, At(2024, 3, 9, 15));
    EXPECT_EQ(spans[9].start, At(2024, 3, 10, 14));
    // An all-day series keeps whole days.
    spans = InMonth(
        "DTSTART;VALUE=DATE:20240330\r\nDTEND;VALUE=DATE:20240401\r\n"
        "RRULE:FREQ=DAILY;COUNT=2\r\n",
        2024, 3);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].end, At(2024, 4, 2, 0));
}

TEST(LocalTimeTest, CountCountsTheStartAndDatesNameDaysOfTheSeriesZone) {
    // Wednesday 3 January, then Mondays: three in all.
    std::vector<Span> spans = InMonth(
        "DTSTART;TZID=Europe/Berlin:20240103T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\r\n",
        2024, 1);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].start, At(2024, 1, 3, 9));
    EXPECT_EQ(spans[2].start, At(2024, 1, 15, 9));
    // 2:00 in Kolkata is 21:30 of the day before in Berlin: the date of an
    // EXDATE or RDATE is Kolkata's.
    spans = InMonth(
        "DTSTART;TZID=Asia/Kolkata:20240108T020000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"
        "EXDATE;VALUE=DATE:20240110\r\nRDATE;VALUE=DATE:20240120\r\n",
        2024, 1);
    std::vector<LocalSeconds> starts;
    for (const Span& span : spans) starts.push_back(span.start);
    EXPECT_EQ(starts,
              (std::vector<LocalSeconds>{At(2024, 1, 7, 21, 30), At(2024, 1, 8, 21, 30),
                                         At(2024, 1, 10, 21, 30), At(2024, 1, 19, 21, 30)}));
}

}  // namespace

namespace {

// A month asks only the series that can start in it: every occurrence of
// series that end (by COUNT, UNTIL, their last RDATE), of long ones and of
// endless ones is still found in its month, and none in a month it misses.
TEST(ChangedOccurrencesTest, EachMonthFindsTheOccurrencesOfEverySeriesThatReachesIt) {
    const char* events[] = {
        "DTSTART:20240115T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=MONTHLY;COUNT=3\r\n",
        "DTSTART:20240131T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;UNTIL=20240320T090000\r\n",
        "DTSTART:20240102T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
        "RDATE:20240615T090000\r\n",
        "DTSTART:20240110T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=MONTHLY;COUNT=30\r\n",
        "DTSTART:20240120T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=YEARLY\r\n",
        "DTSTART;VALUE=DATE:20241231\r\nDTEND;VALUE=DATE:20250101\r\n"
        "RRULE:FREQ=DAILY;COUNT=3\r\n",
        "DTSTART;TZID=America/New_York:20240331T230000\r\nDURATION:PT1H\r\n"
        "RRULE:FREQ=DAILY;COUNT=1\r\n",
    };
    Snapshot::SeriesList list;
    for (const char* event : events) {
        std::optional<Series> series = ReadSeries(Calendar(event));
        ASSERT_TRUE(series && series->recurrence) << event;
        list.push_back(std::make_shared<const Series>(std::move(*series)));
    }
    const Snapshot snapshot(list);
    for (int month = MonthOf(At(2023, 12, 1, 0)); month <= MonthOf(At(2027, 1, 1, 0)); ++month) {
        const LocalSeconds from = MonthStart(month), to = MonthStart(month + 1);
        std::vector<LocalSeconds> expected, found;
        for (const auto& series : list)
            for (const Span& span : *series->recurrence->inMonth(month))
                expected.push_back(span.start);
        for (const Occurrence& o : snapshot.occurrencesFrom(DayOf(from), DayOf(to - 1)))
            if (o.start >= from && o.start < to) found.push_back(o.start);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "month " << month;
    }
}

TEST(ChangedOccurrencesTest, AChangeOfThisAndFutureOccurrencesMovesEveryLaterOne) {
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
        "BEGIN:VEVENT\r\nUID:later\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240101T090000\r\n"
        "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=10\r\nSUMMARY:Early\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:later\r\nDTSTAMP:20240101T000000Z\r\n"
        "RECURRENCE-ID;RANGE=THISANDFUTURE:20240105T090000\r\nDTSTART:20240105T110000\r\n"
        "DURATION:PT2H\r\nSUMMARY:Later\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:later\r\nDTSTAMP:20240101T000000Z\r\n"
        "RECURRENCE-ID:20240108T090000\r\nDTSTART:20240108T150000\r\nDURATION:PT1H\r\n"
        "SUMMARY:Once\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    std::optional<Series> series = ReadSeries(text);
    ASSERT_TRUE(series);
    const Snapshot snapshot({std::make_shared<const Series>(std::move(*series))});
    const std::int64_t first = DayOf(At(2024, 1, 1, 0));
    std::vector<std::tuple<LocalSeconds, LocalSeconds, std::int32_t>> seen;
    for (const Occurrence& o : snapshot.occurrencesFrom(first, first + 30))
        seen.emplace_back(o.start, o.end - o.start, o.change);
    std::vector<std::tuple<LocalSeconds, LocalSeconds, std::int32_t>> expected;
    for (int day = 1; day <= 4; ++day) expected.emplace_back(At(2024, 1, day, 9), 3600, -1);
    for (int day = 5; day <= 10; ++day)
        expected.emplace_back(At(2024, 1, day, day == 8 ? 15 : 11), day == 8 ? 3600 : 7200,
                              day == 8 ? 1 : 0);
    EXPECT_EQ(seen, expected);
}

}  // namespace

namespace {

TEST(ChangedOccurrencesTest, CancelledAppointmentsAndOccurrencesNeverRing) {
    const std::string alarm =
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
    const std::string head =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
        "DTSTAMP:20240101T000000Z\r\n";
    std::optional<Series> series =
        ReadSeries(head +
                   "UID:daily\r\nDTSTART:20240101T090000\r\nDURATION:PT1H\r\n"
                   "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Daily\r\n" +
                   alarm +
                   "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:daily\r\nDTSTAMP:20240101T000000Z\r\n"
                   "RECURRENCE-ID:20240102T090000\r\nDTSTART:20240102T090000\r\nDURATION:PT1H\r\n"
                   "STATUS:CANCELLED\r\nSUMMARY:Daily\r\n" +
                   alarm + "END:VEVENT\r\nEND:VCALENDAR\r\n");
    std::optional<Series> single =
        ReadSeries(head +
                   "UID:single\r\nDTSTART:20240102T120000\r\nDURATION:PT1H\r\n"
                   "STATUS:CANCELLED\r\nSUMMARY:Single\r\n" +
                   alarm + "END:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(series && single);
    EXPECT_TRUE(single->master.cancelled);
    EXPECT_TRUE(series->overrides[0].fields.cancelled);
    EXPECT_FALSE(series->master.cancelled);
    const Snapshot snapshot({std::make_shared<const Series>(std::move(*series)),
                             std::make_shared<const Series>(std::move(*single))});
    std::vector<LocalSeconds> rings;
    for (const Alarm& alarm : AlarmsBetween(snapshot, At(2024, 1, 1, 0), At(2024, 1, 4, 0)))
        rings.push_back(alarm.when);
    EXPECT_EQ(rings, (std::vector<LocalSeconds>{At(2024, 1, 1, 8, 45), At(2024, 1, 3, 8, 45)}));
}

}  // namespace
