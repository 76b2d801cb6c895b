// Which occurrence of a recurring appointment editing, paste and delete act
// on for a shown day: the one the daily view shows there.
#include <gtest/gtest.h>

#include "core/store_connection.h"
#include "edit/store_items.h"
#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;

// One series and the occurrence expected for a shown day.
struct LookupCase {
    const char* name;
    // The body of the event. A case with a moved occurrence closes it and opens a second event
    // with the same {uid}, whose RECURRENCE-ID names the occurrence it replaces.
    const char* lines;  // the series
    int day;            // of March 2024
    // The day on which the occurrence starts, which may lie before the shown day: the three-day
    // series shown on the 13th is found with its start on the 11th.
    int foundDay;       // 0: none found
    // In Berlin time, and not looked at when none is to be found. In the New York case 09:00
    // summer time is 13:00 UTC, so 14:00 in Berlin on the 14th, though the series began at 15:00
    // there on the 1st.
    int foundHour;
};

// Monday 11 March 2024 is the first occurrence of the weekly series.
constexpr LookupCase kLookups[] = {
    {"daily, on its day",
     "DTSTART:20240301T090000\r\nDTEND:20240301T100000\r\nRRULE:FREQ=DAILY\r\n", 14, 14, 9},
    {"moved to 15:00 on the day",
     "DTSTART:20240301T090000\r\nDTEND:20240301T100000\r\nRRULE:FREQ=DAILY\r\n"
     "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
     "RECURRENCE-ID:20240314T090000\r\nDTSTART:20240314T150000\r\nDTEND:20240314T160000\r\n",
     14, 14, 15},
    {"moved on another day",
     "DTSTART:20240301T090000\r\nDTEND:20240301T100000\r\nRRULE:FREQ=DAILY\r\n"
     "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
     "RECURRENCE-ID:20240315T090000\r\nDTSTART:20240315T150000\r\nDTEND:20240315T160000\r\n",
     14, 14, 9},
    {"moved away to another day",
     "DTSTART:20240301T090000\r\nDTEND:20240301T100000\r\nRRULE:FREQ=DAILY\r\n"
     "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
     "RECURRENCE-ID:20240314T090000\r\nDTSTART:20240316T150000\r\nDTEND:20240316T160000\r\n",
     14, 0, 0},
    {"three days, begun two days before",
     "DTSTART:20240311T090000\r\nDTEND:20240314T090000\r\nRRULE:FREQ=WEEKLY\r\n", 13, 11, 9},
    {"two days, begun two days before",
     "DTSTART:20240311T090000\r\nDTEND:20240313T090000\r\nRRULE:FREQ=WEEKLY\r\n", 13, 11, 9},
    {"two days, ended the day before",
     "DTSTART:20240311T090000\r\nDTEND:20240313T090000\r\nRRULE:FREQ=WEEKLY\r\n", 14, 0, 0},
    {"an hour, the day after",
     "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\nRRULE:FREQ=WEEKLY\r\n", 12, 0, 0},
    {"no length, the day after",
     "DTSTART:20240311T090000\r\nDTEND:20240311T090000\r\nRRULE:FREQ=WEEKLY\r\n", 12, 0, 0},
    // New York's summer time began on 10 March, Berlin's begins on the 31st:
    // in between the series runs an hour earlier in Berlin than it began.
    {"another zone's summer time",
     "DTSTART;TZID=America/New_York:20240301T090000\r\n"
     "DTEND;TZID=America/New_York:20240301T100000\r\nRRULE:FREQ=DAILY\r\n",
     14, 14, 14},
    {"all day, its second day",
     "DTSTART;VALUE=DATE:20240311\r\nDTEND;VALUE=DATE:20240313\r\nRRULE:FREQ=WEEKLY\r\n", 12, 11,
     0},
};

// An occurrence counts when it covers part of the shown day. From the 11th at 09:00 to the 13th at
// 09:00 it is found on the 13th but not on the 14th. An all-day end is exclusive, so one ending on
// the 13th still covers the 12th.
TEST_F(EditTest, TheOccurrenceShownOnTheDayIsFound) {
    int index = 0;
    // Numbered subjects let the second loop find each series again by its place in the table.
    for (const LookupCase& c : kLookups) AddEvent("series" + std::to_string(index++), c.lines);
    Start();
    // Starts again from 0, so both loops give a case the same number.
    index = 0;
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(c.name);
        IDispatch* item = nullptr;
        // A failed lookup ends the test here, before the null item is used.
        ASSERT_EQ(StoreConnection.application->GetItemFromOid(
                      OidOf(u"series" + device::FromUtf8(std::to_string(index++))), &item),
                  S_OK);
        auto* series = static_cast<IAppointment*>(item);
        IRecurrencePattern* pattern = nullptr;
        series->GetRecurrencePattern(&pattern);
        IAppointment* occurrence = nullptr;
        // The time computed for the shown day is only where the search starts: with the occurrence
        // of the 14th moved to 15:00 the moved one is returned, and with it moved to the 16th
        // nothing is.
        const HRESULT found = FindOccurrenceOnDay(
            series, pattern, SeriesTimeOnDay(series, 2024, 3, c.day), &occurrence);
        // Days count from 1, so 0 is free to mean that none is found.
        if (c.foundDay == 0) {
            EXPECT_EQ(found, E_INVALIDARG);
            // A failed search must leave the pointer null, so there is nothing to release on this
            // path.
            EXPECT_EQ(occurrence, nullptr);
        } else {
            // Ends the test on failure, as the lines below use the occurrence.
            ASSERT_EQ(found, S_OK);
            DATE start = 0;
            occurrence->get_Start(&start);
            SYSTEMTIME time{};
            // The start is a DATE, a count of days with the time as its fraction, so it is split
            // into day and hour for comparison.
            VariantTimeToSystemTime(start, &time);
            EXPECT_EQ(time.wDay, c.foundDay);
            EXPECT_EQ(time.wHour, c.foundHour);
            occurrence->Release();
        }
        // Each case gives back its own references, the pattern before the series it came from.
        pattern->Release();
        series->Release();
    }
}

}  // namespace
