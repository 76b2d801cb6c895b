// khal as a second reader of repeating appointments: the rules, local times
// and changes that the store expands itself, written into a real calendar
// folder, give the same occurrences in the store's walk as in `khal list`
// (both in Berlin time, where the tests run).
//
// khal 0.10 reads some cases otherwise, and those are left to the plain
// reading of the rules in rule_test.cpp and to time_test.cpp:
// - COUNT with a DTSTART that the rule does not produce: khal leaves the
//   start out and lists COUNT rule instances, where the start counts first;
// - a time shown twice (the autumn's repeated hour): khal takes its second
//   occurrence, where the first one counts;
// - EXDATE;VALUE=DATE and RDATE;VALUE=DATE of a timed series: khal skips the
//   whole file ("'datetime.date' object has no attribute 'tzinfo'").
#include <map>

#include "tests/platform/pim/pim_fixture.h"

namespace {

using RulePeerTest = PimTest;

struct PeerCase {
    const char* name;      // the file's UID and the appointment's title
    const char* lines;     // of the series: DTSTART, DTEND, RRULE, ...
    const char* change{};  // of one changed occurrence: RECURRENCE-ID, DTSTART, ...
};

const PeerCase kCases[] = {
    // The last day of each month, as a daily rule filtered by day of month.
    {"last-day",
     "DTSTART;TZID=Europe/Berlin:20240131T090000\r\n"
     "DTEND;TZID=Europe/Berlin:20240131T100000\r\n"
     "RRULE:FREQ=DAILY;BYMONTHDAY=-1;COUNT=4\r\n"},
    {"last-two-days",
     "DTSTART;TZID=Europe/Berlin:20240130T090000\r\n"
     "DTEND;TZID=Europe/Berlin:20240130T100000\r\n"
     "RRULE:FREQ=DAILY;BYMONTHDAY=-1,-2;UNTIL=20240501T000000Z\r\n"},
    // The last workday of each week, and the first of every other week.
    {"last-workday",
     "DTSTART;TZID=Europe/Berlin:20240105T170000\r\n"
     "DTEND;TZID=Europe/Berlin:20240105T180000\r\n"
     "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=5\r\n"},
    {"first-workday",
     "DTSTART;TZID=Europe/Berlin:20240101T080000\r\n"
     "DTEND;TZID=Europe/Berlin:20240101T083000\r\n"
     "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1;COUNT=4\r\n"},
    // Weeks at the year's edges: week 52 that ends in January, week 1 that
    // begins in December, week 53 only in long years, the last but one week.
    {"week-52",
     "DTSTART;TZID=Europe/Berlin:20201224T100000\r\n"
     "DTEND;TZID=Europe/Berlin:20201224T110000\r\n"
     "RRULE:FREQ=YEARLY;BYWEEKNO=52;BYDAY=TH;COUNT=4\r\n"},
    {"week-1",
     "DTSTART;TZID=Europe/Berlin:20240101T100000\r\n"
     "DTEND;TZID=Europe/Berlin:20240101T110000\r\n"
     "RRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO;COUNT=4\r\n"},
    {"week-53",
     "DTSTART;TZID=Europe/Berlin:20201231T100000\r\n"
     "DTEND;TZID=Europe/Berlin:20201231T110000\r\n"
     "RRULE:FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH;COUNT=2\r\n"},
    {"week-minus-2",
     "DTSTART;TZID=Europe/Berlin:20201224T100000\r\n"
     "DTEND;TZID=Europe/Berlin:20201224T110000\r\n"
     "RRULE:FREQ=YEARLY;BYWEEKNO=-2;BYDAY=TH;COUNT=4\r\n"},
    // Times that do not exist (spring forward) read with the offset before
    // the gap, in Berlin and in New York, for a start, a series and its UNTIL.
    {"gap",
     "DTSTART;TZID=Europe/Berlin:20240331T023000\r\n"
     "DTEND;TZID=Europe/Berlin:20240331T040000\r\n"},
    {"gap-series",
     "DTSTART;TZID=Europe/Berlin:20240330T023000\r\n"
     "DTEND;TZID=Europe/Berlin:20240330T040000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"},
    {"gap-until",
     "DTSTART;TZID=Europe/Berlin:20240329T023000\r\n"
     "DTEND;TZID=Europe/Berlin:20240329T030000\r\n"
     "RRULE:FREQ=DAILY;UNTIL=20240331T013000Z\r\n"},
    {"gap-new-york",
     "DTSTART;TZID=America/New_York:20240309T023000\r\n"
     "DTEND;TZID=America/New_York:20240309T033000\r\n"
     "RRULE:FREQ=DAILY;COUNT=3\r\n"},
    // A night that loses an hour: every occurrence lasts the first one's four hours.
    {"night-shift",
     "DTSTART;TZID=America/New_York:20240309T230000\r\n"
     "DTEND;TZID=America/New_York:20240310T040000\r\n"
     "RRULE:FREQ=DAILY;COUNT=3\r\n"},
    // A change of this and every later occurrence: two hours later, and longer.
    {"later",
     "DTSTART;TZID=Europe/Berlin:20240506T180000\r\n"
     "DTEND;TZID=Europe/Berlin:20240506T190000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n",
     "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240513T180000\r\n"
     "DTSTART;TZID=Europe/Berlin:20240513T200000\r\n"
     "DTEND;TZID=Europe/Berlin:20240513T213000\r\n"},
};

std::string FileOf(const PeerCase& c) {
    const std::string head = std::string("BEGIN:VEVENT\r\nUID:") + c.name +
                             "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + c.name + "\r\n";
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + head + c.lines +
                       "END:VEVENT\r\n";
    if (c.change != nullptr) text += head + c.change + "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

std::string Stamp(DATE date) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(date, &time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute);
    return text;
}

TEST_F(RulePeerTest, KhalListsTheOccurrencesTheStoreExpands) {
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    std::filesystem::create_directories(calendar_ / "rules");
    for (const PeerCase& c : kCases) Write(std::string("rules/") + c.name + ".ics", FileOf(c));
    LogOn();
    // "start|end" of each case's occurrences, by title.
    std::map<std::string, std::vector<std::string>> store, khal;
    for (const Listed& row : Query(Between(2020, 1, 1, 2028, 12, 31)))
        store[device::ToUtf8(row.subject)].push_back(Stamp(row.start) + "|" + Stamp(row.end));
    std::string unread;  // khal's messages about a file it could not read
    for (const std::string& line : KhalList(home_, calendar_ / "rules", "2020-01-01", "2028-12-31",
                                            "{title}|{start}|{end}", "", "Europe/Berlin")) {
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos)
            unread += line + "\n";
        else
            khal[line.substr(0, bar)].push_back(line.substr(bar + 1));
    }
    EXPECT_EQ(unread, "");
    for (const PeerCase& c : kCases) {
        EXPECT_FALSE(store[c.name].empty()) << c.name;
        EXPECT_EQ(store[c.name], khal[c.name]) << c.name;
    }
    EXPECT_EQ(store.size(), std::size(kCases));
}

}  // namespace
