// The store's own expansion of the common repeat rules against libical's
// iterator: for every rule of the table, and each way a file writes its
// start (floating, in a zone with summer time, in UTC, as a date), the
// starts of every month from 2019 to 2031 equal libical's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pim/calendar_file.h"
#include "platform/pim/recurrence.h"
#include "platform/pim/rule_expansion.h"
#include "tests/platform/pim/rule_oracle.h"

namespace {

using namespace device::pim;

// Starts given as a file writes them, and the UNTIL of the same form.
struct StartForm {
    const char* name;
    // Begins with its own ":" or ";", because EventText puts it straight after "DTSTART" with
    // nothing between.
    const char* dtstart;  // the text after "DTSTART"
    // The zoned form's limit is in UTC: 08:30Z on 15 June 2027 is 10:30 in Berlin's summer time,
    // so an occurrence at 9:30 that day still falls inside it.
    const char* until;    // an UNTIL value of that form
};

// All four start on 31 January 2020, the timed ones at 9:30. The test of refused rules takes the
// zoned form as kForms[1] and expects 9:30 from it, so the order matters.
const StartForm kForms[] = {
    {"floating", ":20200131T093000", "20270615T093000"},
    {"zoned", ";TZID=Europe/Berlin:20200131T093000", "20270615T083000Z"},
    {"utc", ":20200131T093000Z", "20270615T093000Z"},
    {"date", ";VALUE=DATE:20200131", "20270615"},
};

// Rules of a series starting on Friday 31 January 2020, some of them on
// days that do not include it (UNTIL is appended to those ending in
// ";UNTIL=").
struct RuleCase {
    const char* rule;
    // With false, the series must still read with a recurrence, but its starts are not compared.
    bool storeExpands;  // false: left to libical
};

// The 31st is missing from short months, and this one is at once the last day, the last Friday and
// the fifth Friday (3, 10, 17, 24, 31) of its month. So BYMONTHDAY=-1, BYDAY=-1FR and BYDAY=5FR
// all include the start, while BYDAY=TH or BYMONTHDAY=12 do not.
const RuleCase kRules[] = {
    {"FREQ=DAILY", true},
    {"FREQ=DAILY;INTERVAL=3", true},
    {"FREQ=DAILY;COUNT=45", true},
    {"FREQ=DAILY;INTERVAL=10;UNTIL=", true},
    {"FREQ=DAILY;BYDAY=MO,WE,FR", true},
    {"FREQ=DAILY;BYMONTH=1,2,7;INTERVAL=2", true},
    {"FREQ=DAILY;BYMONTHDAY=1,15,31", true},
    {"FREQ=WEEKLY", true},
    {"FREQ=WEEKLY;INTERVAL=2", true},
    {"FREQ=WEEKLY;BYDAY=MO,TH,FR", true},
    {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,FR;WKST=SU", true},
    {"FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,FR;WKST=MO;COUNT=20", true},
    {"FREQ=WEEKLY;BYDAY=FR;UNTIL=", true},
    {"FREQ=WEEKLY;BYMONTH=1,3,5;BYDAY=FR,SA", true},
    {"FREQ=MONTHLY", true},
    {"FREQ=MONTHLY;INTERVAL=5", true},
    {"FREQ=MONTHLY;COUNT=30", true},
    {"FREQ=MONTHLY;BYMONTHDAY=31", true},
    {"FREQ=MONTHLY;BYMONTHDAY=-1", true},
    {"FREQ=MONTHLY;BYMONTHDAY=1,15,-1;UNTIL=", true},
    {"FREQ=MONTHLY;BYDAY=-1FR", true},
    {"FREQ=MONTHLY;BYDAY=5FR", true},
    {"FREQ=MONTHLY;BYDAY=FR", true},
    {"FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13,31", true},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", true},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1;COUNT=40", true},
    {"FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR,1SA;BYMONTH=1,3,5,7,9,11", true},
    {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=1,3,4,5", true},
    {"FREQ=YEARLY", true},
    {"FREQ=YEARLY;INTERVAL=2", true},
    {"FREQ=YEARLY;COUNT=7", true},
    {"FREQ=YEARLY;BYMONTH=1,5,10", true},
    {"FREQ=YEARLY;BYMONTH=1;BYDAY=-1FR", true},
    {"FREQ=YEARLY;BYMONTH=1;BYDAY=FR;BYSETPOS=-1", true},
    {"FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=1,2;UNTIL=", true},
    {"FREQ=YEARLY;BYMONTH=1,4;BYMONTHDAY=31,30", true},
    {"FREQ=YEARLY;BYMONTH=1;BYDAY=FR;BYMONTHDAY=31,24;INTERVAL=3", true},
    // libical's own readings, which the store leaves to it.
    {"FREQ=DAILY;BYMONTHDAY=-1,1", false},
    {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", false},
    {"FREQ=YEARLY;BYMONTHDAY=31", false},
    {"FREQ=YEARLY;BYDAY=-1FR", false},
    {"FREQ=YEARLY;BYWEEKNO=5;BYDAY=FR", false},
    {"FREQ=DAILY;BYHOUR=9,17;BYMINUTE=30", false},
    {"FREQ=MONTHLY;BYDAY=TH", true},
    {"FREQ=WEEKLY;BYDAY=MO,TH", true},
    {"FREQ=MONTHLY;BYMONTHDAY=12", true},
    {"FREQ=MONTHLY;BYDAY=1MO;UNTIL=", true},
    {"FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", true},
    {"FREQ=MONTHLY;BYDAY=TH;COUNT=10", false},
    {"FREQ=WEEKLY;BYDAY=MO;COUNT=5", false},
};

// UNTIL has to be the rule's last part, as the value is simply appended:
// "FREQ=DAILY;INTERVAL=10;UNTIL=" becomes "...;UNTIL=20270615" in the date form. Rules without
// that ending pass unchanged.
std::string RuleText(const StartForm& form, std::string rule) {
    return rule.ends_with("UNTIL=") ? rule + form.until : rule;
}

// One event without DTEND. The text has no VTIMEZONE, so Europe/Berlin of the zoned form must be
// found by its name alone.
std::string EventText(const StartForm& form, const std::string& rule) {
    return std::string(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
               "BEGIN:VEVENT\r\nUID:rule\r\nDTSTAMP:20200101T000000Z\r\nDTSTART") +
           form.dtstart + "\r\nRRULE:" + rule +
           "\r\nSUMMARY:Rule\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The year before the start is walked too, so that a start listed too early is noticed, and the
// years after 2027 show whether UNTIL holds.
constexpr int kFirstYear = 2019, kLastYear = 2031;

// libical's starts of the event's rule in those years, as local times, and
// the event's start, which the store always shows.
std::vector<LocalSeconds> LibicalStarts(const std::string& text) {
    // The event and property pointers below point into this tree and are not freed on their own;
    // root must outlive their use.
    IcalComponent root = ParseCalendar(text);
    // Held until the function returns, so it covers the direct libical calls below, the iterator's
    // included.
    auto libical = LockLibical();
    icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimezone* zone = ZoneOf(dtstart, root.get());
    icaltimetype start = icalcomponent_get_dtstart(event);
    // A date has no zone and a UTC time carries its own. Other starts get the zone found for
    // DTSTART before the iterator is made from them.
    if (!start.is_date && !icaltime_is_utc(start)) start.zone = zone;
    icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    icalrecur_iterator* iterator = icalrecur_iterator_new(icalproperty_get_rrule(rrule), start);
    // The iterator gives the start only if the rule matches it. For BYDAY=TH it begins on 6
    // February, so Friday 31 January has to be put in by hand; for FREQ=DAILY the start then
    // occurs twice, which the end of the function undoes.
    std::vector<LocalSeconds> starts = {ToLocal(start, zone)};
    // Midnight of 1 January 2032, itself excluded.
    const LocalSeconds end = FromCivil({kLastYear + 1, 1, 1, 0, 0, 0});
    // A null time marks the end of a rule with COUNT or UNTIL. A rule such as plain FREQ=DAILY
    // never gets there and is stopped by the break at `end`, which relies on the iterator's times
    // ascending.
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator)) {
        const LocalSeconds local = ToLocal(next, zone);
        if (local >= end) break;
        starts.push_back(local);
    }
    icalrecur_iterator_free(iterator);
    // std::unique drops equal neighbours only, hence the sort before it.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// Joins the lists of the months as they come, December 2031 included. Nothing is sorted or made
// unique here, so a start out of order or given by two months makes the comparison fail.
std::vector<LocalSeconds> StoreStarts(const Recurrence& recurrence) {
    std::vector<LocalSeconds> starts;
    for (int month = MonthOf(FromCivil({kFirstYear, 1, 1, 0, 0, 0}));
         month <= MonthOf(FromCivil({kLastYear, 12, 1, 0, 0, 0})); ++month)
        for (const Span& span : *recurrence.inMonth(month)) starts.push_back(span.start);
    return starts;
}

TEST(RuleExpansionTest, EveryRuleOfTheTableGivesLibicalsStartsInEveryForm) {
    for (const StartForm& form : kForms) {
        for (const auto& [rule, storeExpands] : kRules) {
            SCOPED_TRACE(std::string(form.name) + " " + rule);
            const std::string text = EventText(form, RuleText(form, rule));
            const std::optional<Series> series = ReadSeries(text);
            // An assertion, since the recurrence is dereferenced next; a failure ends the whole
            // test, not just this rule.
            ASSERT_TRUE(series && series->recurrence);
            if (storeExpands) {
                EXPECT_EQ(StoreStarts(*series->recurrence), LibicalStarts(text));
            }
        }
    }
}

}  // namespace

// The expander against the plain reading of the rules (rule_oracle.h), for
// every frequency and part, from starts that fall on awkward days.
namespace oracle_comparison {

using namespace device::pim;

struct Start {
    const char* name;
    LocalSeconds wall;
    bool date;
};

// Sunday 29 December 2019 lies in week 52 of 2019 if weeks begin on Monday, but opens week 1 of
// 2020 if they begin on Sunday, which the WKST rules depend on. 2015 begins on a Thursday and so
// has a week 53. The test of refused rules uses entry 0 as a timed start and entry 2 as the date.
const Start kStarts[] = {
    {"Friday 31 January 2020 9:30", FromCivil({2020, 1, 31, 9, 30, 0}), false},
    {"Sunday 29 December 2019 23:15:07", FromCivil({2019, 12, 29, 23, 15, 7}), false},
    {"Saturday 29 February 2020", FromCivil({2020, 2, 29, 0, 0, 0}), true},
    {"Thursday 1 January 2015 0:00", FromCivil({2015, 1, 1, 0, 0, 0}), false},
};

// Rules by day (expanded over 12 years) and within the day (over 9 days).
const char* const kDayRules[] = {
    "FREQ=YEARLY;BYWEEKNO=-2",
    "FREQ=YEARLY;BYWEEKNO=-2;BYDAY=MO",
    "FREQ=YEARLY;BYWEEKNO=52;BYDAY=TH",
    "FREQ=YEARLY;BYWEEKNO=1,53;BYDAY=MO,SU;WKST=SU",
    "FREQ=YEARLY;BYWEEKNO=1;WKST=TH;COUNT=30",
    "FREQ=YEARLY;BYYEARDAY=1,-1,100,-100,366",
    "FREQ=YEARLY;BYYEARDAY=60;BYDAY=SA,SU",
    "FREQ=YEARLY;BYDAY=20MO",
    "FREQ=YEARLY;BYDAY=-1FR,1MO;INTERVAL=2",
    "FREQ=YEARLY;BYDAY=-53TU,53TU",
    "FREQ=YEARLY;BYMONTHDAY=-1",
    "FREQ=YEARLY;BYMONTHDAY=31",
    "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",
    "FREQ=YEARLY;BYMONTH=2,3;BYDAY=-1SU,2WE",
    "FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1",
    "FREQ=YEARLY;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8;INTERVAL=4",
    "FREQ=YEARLY;BYHOUR=8,20;BYMINUTE=0,30;BYMONTH=6;BYMONTHDAY=1;BYSETPOS=2,-1",
    "FREQ=YEARLY;COUNT=5;BYMONTH=1",
    "FREQ=MONTHLY;BYMONTHDAY=-1,-31",
    "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2",
    "FREQ=MONTHLY;BYDAY=TU,WE,TH;BYSETPOS=3;COUNT=3",
    "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13",
    "FREQ=MONTHLY;BYDAY=1SU,-1SU;INTERVAL=2;COUNT=10",
    "FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5",
    "FREQ=MONTHLY;INTERVAL=18;BYMONTHDAY=10,11,12,13,14,15;COUNT=10",
    "FREQ=MONTHLY;BYHOUR=9,17;BYDAY=-1FR",
    "FREQ=MONTHLY;BYMONTH=2,4;BYMONTHDAY=30,-30",
    "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
    "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,2;UNTIL=20250301T000000",
    "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO",
    "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU",
    "FREQ=WEEKLY;BYMONTH=1,12;BYDAY=SA,SU,MO",
    "FREQ=WEEKLY;BYHOUR=6,18;BYMINUTE=15;BYSECOND=0,30",
    "FREQ=WEEKLY;COUNT=3;BYDAY=MO",
    "FREQ=DAILY;BYMONTHDAY=-1",
    "FREQ=DAILY;BYMONTHDAY=-1,1;INTERVAL=3",
    "FREQ=DAILY;BYMONTHDAY=-2;BYMONTH=2;BYDAY=TH,FR",
    "FREQ=DAILY;BYDAY=SA;BYSETPOS=1",
    "FREQ=DAILY;BYHOUR=9,10,11,12,13,14,15,16;BYMINUTE=0,20,40",
    "FREQ=DAILY;INTERVAL=10;COUNT=5",
    "FREQ=DAILY;UNTIL=20210101",
};
// Steps of 5 hours, 7 minutes, 1000 or 30011 seconds do not divide a day, so the times shift from
// day to day and the step must be carried across midnight.
const char* const kWithinDayRules[] = {
    "FREQ=HOURLY;INTERVAL=3",
    "FREQ=HOURLY;BYMINUTE=0,45;BYSETPOS=-1",
    "FREQ=HOURLY;INTERVAL=5;BYDAY=SA,SU;BYHOUR=0,5,10,15,20",
    "FREQ=HOURLY;BYMONTHDAY=-1,1,2;COUNT=40",
    "FREQ=MINUTELY;INTERVAL=90;COUNT=4",
    "FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16",
    "FREQ=MINUTELY;INTERVAL=7;BYSECOND=0,59",
    "FREQ=MINUTELY;BYYEARDAY=-1,1,2;BYHOUR=23,0",
    "FREQ=SECONDLY;INTERVAL=1000",
    "FREQ=SECONDLY;BYMINUTE=0;BYHOUR=12;BYSECOND=1,2,3,60",
    "FREQ=SECONDLY;COUNT=30",
    "FREQ=SECONDLY;INTERVAL=30011;BYMONTH=1,2,3",
};

// The expander's starts on the days [firstDay, lastDay].
std::vector<LocalSeconds> Expanded(const std::string& text, const Start& start,
                                   std::int64_t firstDay, std::int64_t lastDay) {
    // The oracle's parser also supplies the expander's UNTIL, as local seconds, so both sides end
    // at the same limit.
    const oracle::Rule parsed = oracle::Parse(text);
    const std::optional<RepeatRule> rule =
        RepeatRule::Of(icalrecurrencetype_from_string(text.c_str()), start.wall,
                       parsed.until.value_or(kNoDate), start.date);
    // A refusal must not look like an empty list, which can be the right answer:
    // FREQ=DAILY;UNTIL=20210101 has no starts left when asked from 2024 on.
    if (!rule) return {-1};
    return rule->startsOnDays(firstDay, lastDay, 1000000, Recurrence::kStartsPerDay);
}

void Compare(const char* const* rules, std::size_t count, std::int64_t days) {
    for (const Start& start : kStarts) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string rule = rules[i];
            // Looks for these parts only. A rule such as FREQ=SECONDLY;COUNT=30 has none of them
            // and is compared for the date start as well.
            const bool times = rule.find("BYHOUR") != std::string::npos ||
                               rule.find("BYMINUTE") != std::string::npos ||
                               rule.find("BYSECOND") != std::string::npos;
            if (start.date && times) continue;  // refused: a date has no times
            SCOPED_TRACE(std::string(start.name) + " " + rule);
            // Both ends count, so `days` of 9 covers ten days.
            const std::int64_t first = DayOf(start.wall), last = first + days;
            // Takes the same limit per day as Expanded; with another one the two lists could
            // differ on crowded days.
            const std::vector<LocalSeconds> expected =
                oracle::Starts(rule, start.wall, start.date, last, Recurrence::kStartsPerDay);
            EXPECT_EQ(Expanded(rule, start, first, last), expected);
            // From a later day on, which the expander jumps to.
            const std::int64_t later = first + days / 3;
            std::vector<LocalSeconds> fromLater;
            for (LocalSeconds time : expected)
                if (DayOf(time) >= later) fromLater.push_back(time);
            EXPECT_EQ(Expanded(rule, start, later, last), fromLater);
        }
    }
}

TEST(RuleExpansionTest, EveryRuleReadsAsThePlainReadingOfTheRfc) {
    // 4392 days, a little over 12 years.
    Compare(kDayRules, std::size(kDayRules), 12 * 366);
    Compare(kWithinDayRules, std::size(kWithinDayRules), 9);
}

// Most of these put a BY part under a frequency that cannot take it, number a weekday where no
// month or year is there to count in, or give BYSETPOS no set to choose from. The last one would
// have BYSETPOS choose among 24 * 6 * 6 = 864 times of a day.
TEST(RuleExpansionTest, RulesTheRfcDoesNotAllowAreRefused) {
    for (const char* rule :
         {"FREQ=MONTHLY;BYWEEKNO=3", "FREQ=WEEKLY;BYMONTHDAY=3", "FREQ=DAILY;BYYEARDAY=3",
          "FREQ=MONTHLY;BYYEARDAY=3", "FREQ=WEEKLY;BYDAY=1MO", "FREQ=DAILY;BYDAY=-1FR",
          "FREQ=YEARLY;BYWEEKNO=3;BYDAY=1MO", "FREQ=MONTHLY;BYSETPOS=1",
          "FREQ=YEARLY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23;"
          "BYMINUTE=0,10,20,30,40,50;BYSECOND=0,10,20,30,40,50;BYSETPOS=1"}) {
        SCOPED_TRACE(rule);
        EXPECT_FALSE(
            RepeatRule::Of(icalrecurrencetype_from_string(rule), kStarts[0].wall, kNoDate, false));
    }
    // A date has no times of day.
    EXPECT_FALSE(RepeatRule::Of(icalrecurrencetype_from_string("FREQ=DAILY;BYHOUR=9"),
                                kStarts[2].wall, kNoDate, true));
    // A refused rule leaves its start, once.
    const std::optional<Series> series =
        ReadSeries(EventText(kForms[1], "FREQ=MONTHLY;BYWEEKNO=3"));
    ASSERT_TRUE(series && series->recurrence);
    // The walk covers 156 months, so this also shows that no other month repeats the start.
    EXPECT_EQ(StoreStarts(*series->recurrence),
              std::vector<LocalSeconds>{FromCivil({2020, 1, 31, 9, 30, 0})});
}

}  // namespace oracle_comparison
