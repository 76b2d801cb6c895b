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

namespace {

using namespace device::pim;

// Starts given as a file writes them, and the UNTIL of the same form.
struct StartForm {
    const char* name;
    const char* dtstart;  // the text after "DTSTART"
    const char* until;    // an UNTIL value of that form
};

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
    bool storeExpands;  // false: left to libical
};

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

std::string RuleText(const StartForm& form, std::string rule) {
    return rule.ends_with("UNTIL=") ? rule + form.until : rule;
}

std::string EventText(const StartForm& form, const std::string& rule) {
    return std::string(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
               "BEGIN:VEVENT\r\nUID:rule\r\nDTSTAMP:20200101T000000Z\r\nDTSTART") +
           form.dtstart + "\r\nRRULE:" + rule +
           "\r\nSUMMARY:Rule\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

constexpr int kFirstYear = 2019, kLastYear = 2031;

// libical's starts of the event's rule in those years, as local times, and
// the event's start, which the store always shows.
std::vector<LocalSeconds> LibicalStarts(const std::string& text) {
    IcalComponent root = ParseCalendar(text);
    auto libical = LockLibical();
    icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimezone* zone = ZoneOf(dtstart, root.get());
    icaltimetype start = icalcomponent_get_dtstart(event);
    if (!start.is_date && !icaltime_is_utc(start)) start.zone = zone;
    icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    icalrecur_iterator* iterator = icalrecur_iterator_new(icalproperty_get_rrule(rrule), start);
    std::vector<LocalSeconds> starts = {ToLocal(start, zone)};
    const LocalSeconds end = FromCivil({kLastYear + 1, 1, 1, 0, 0, 0});
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator)) {
        const LocalSeconds local = ToLocal(next, zone);
        if (local >= end) break;
        starts.push_back(local);
    }
    icalrecur_iterator_free(iterator);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

std::vector<LocalSeconds> StoreStarts(const Recurrence& recurrence) {
    std::vector<LocalSeconds> starts;
    for (int month = MonthOf(FromCivil({kFirstYear, 1, 1, 0, 0, 0}));
         month <= MonthOf(FromCivil({kLastYear, 12, 1, 0, 0, 0})); ++month)
        for (LocalSeconds start : *recurrence.startsInMonth(month)) starts.push_back(start);
    return starts;
}

TEST(RuleExpansionTest, EveryRuleOfTheTableGivesLibicalsStartsInEveryForm) {
    for (const StartForm& form : kForms) {
        for (const auto& [rule, storeExpands] : kRules) {
            SCOPED_TRACE(std::string(form.name) + " " + rule);
            const std::string text = EventText(form, RuleText(form, rule));
            const std::optional<Series> series = ReadSeries(text);
            ASSERT_TRUE(series && series->recurrence);
            EXPECT_EQ(SimpleRule::Of(icalrecurrencetype_from_string(RuleText(form, rule).c_str()),
                                     FromCivil({2020, 1, 31, 9, 30, 0}), kNoDate)
                          .has_value(),
                      storeExpands);
            EXPECT_EQ(StoreStarts(*series->recurrence), LibicalStarts(text));
        }
    }
}

}  // namespace
