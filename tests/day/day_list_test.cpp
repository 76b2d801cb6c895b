// The day list filled from a real calendar directory: its rows as the daily
// view shows them, and the ends, colours and bands kept beside them.
#include "day/day_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "core/category_props.h"
#include "core/settings.h"
#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "tests/day/day_fixture.h"

namespace {

using daytest::DayTest;
using daytest::Row;

// Ends in CRLF like the other property lines, so it can be appended to an event's lines just
// before END:VEVENT.
constexpr char kAlarm[] =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:x\r\nEND:VALARM\r\n";

// A DATE counts days, with the time of day as the fraction: noon adds 0.5 and one minute about
// 0.0007. The result stays 0 if the conversion fails.
DATE DateOf(int year, int month, int day, int hour = 0, int minute = 0) {
    const SYSTEMTIME time = {
        static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
        static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

// The day as iCalendar writes it, padded to two digits: 3 gives 20040503 and 17 gives 20040517.
std::string Day(int day) {
    return "200405" + std::string(day < 10 ? "0" : "") + std::to_string(day);
}

class DayListTest : public DayTest {};

TEST_F(DayListTest, ADayWithoutAppointmentsShowsOnePlaceholderRow) {
    OpenList();
    Fill(2004, 5, 17);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].time, u"No Appointments");
    EXPECT_EQ(rows[0].icons, u"");
    EXPECT_EQ(rows[0].subject, u"");
    // An oid of -1 marks the placeholder row. Other tests here check for it to show that a day is
    // empty.
    EXPECT_EQ(rows[0].oid, -1);
    EXPECT_EQ(ColumnWidth(kTimeColumn), 140);
    // An end after every moment of the day, a band, and no colour.
    ASSERT_EQ(DayRows.rowEndCount, 1);
    EXPECT_DOUBLE_EQ(DayRows.rowEnds[0], DateOf(2004, 5, 18));
    EXPECT_EQ(DayRows.rowColorCount, 0);
    ASSERT_EQ(DayRows.rowBandCount, 1);
    EXPECT_EQ(DayRows.rowBands[0], 1);
}

// One event and the day on which it is looked at. The shown day need not be the one the event
// starts on: the case for day 10 starts on the 9th, and the one for day 17 is the middle of three
// days. No event may touch another case's day, since the test expects exactly one row.
struct TimeCase {
    int day;  // of May 2004, the shown day
    std::string lines;
    std::u16string twelveHour;
    std::u16string twentyFourHour;
};

TEST_F(DayListTest, TimeTextsFollowTheUsersClockAndMarkOtherDays) {
    const TimeCase cases[] = {
        {3, "DTSTART:20040503T090500\r\nDTEND:20040503T133000\r\n", u"9:05a-1:30p", u"9:05-13:30"},
        {6, "DTSTART:20040506T001500\r\nDTEND:20040506T120000\r\n", u"12:15a-12:00p",
         u"0:15-12:00"},
        {10, "DTSTART:20040509T220000\r\nDTEND:20040510T013000\r\n", u"multiday-1:30a",
         u"multiday-1:30"},
        {13, "DTSTART:20040513T220000\r\nDTEND:20040514T010000\r\n", u"10:00p-multiday",
         u"22:00-multiday"},
        {17, "DTSTART:20040516T100000\r\nDTEND:20040518T100000\r\n", u"multiday", u"multiday"},
        // An end at midnight is the day's own last moment, not the next day's.
        {25, "DTSTART:20040525T220000\r\nDTEND:20040526T000000\r\n", u"10:00p-12:00a",
         u"22:00-0:00"},
        {21, "DTSTART;VALUE=DATE:20040520\r\nDTEND;VALUE=DATE:20040523\r\n", u"All Day",
         u"All Day"},
    };
    for (const TimeCase& c : cases)
        AddEvent("e" + std::to_string(c.day), c.lines + "SUMMARY:Event\r\n");
    OpenList();
    // The list is opened once and only refilled after each change of locale, so this also checks
    // that a fill uses the clock style in force at that moment.
    for (const bool twelveHour : {true, false}) {
        SetLocale(twelveHour ? "en_US.UTF-8" : "en_GB.UTF-8");
        for (const TimeCase& c : cases) {
            Fill(2004, 5, c.day);
            const std::vector<Row> rows = Rows();
            ASSERT_EQ(rows.size(), 1u) << c.day;
            EXPECT_EQ(rows[0].time, twelveHour ? c.twelveHour : c.twentyFourHour) << c.day;
            EXPECT_EQ(rows[0].subject, u"Event");
        }
    }
}

// DTEND of an all-day event is exclusive: with an end of 19 May the last day is the 18th, and the
// row's end is 18 May 23:59.
TEST_F(DayListTest, AnAllDayRowEndsAt2359OfItsLastDay) {
    AddEvent("trip",
             "DTSTART;VALUE=DATE:20040517\r\nDTEND;VALUE=DATE:20040519\r\nSUMMARY:Trip\r\n");
    OpenList();
    Fill(2004, 5, 17);
    ASSERT_EQ(DayRows.rowEndCount, 1);
    // The tolerance of 1e-6 days is under a tenth of a second. It absorbs rounding, while an end
    // that is one minute off still fails.
    EXPECT_NEAR(DayRows.rowEnds[0], DateOf(2004, 5, 18, 23, 59), 1e-6);
    Fill(2004, 5, 19);
    EXPECT_EQ(Rows()[0].oid, -1) << "the exclusive end is not a day of the trip";
}

// The event's end and the start of 26 May are the same moment. Touching the day in this way must
// not count as being on it.
TEST_F(DayListTest, AnAppointmentEndingAtMidnightIsNotListedOnTheNextDay) {
    AddEvent("late", "DTSTART:20040525T220000\r\nDTEND:20040526T000000\r\nSUMMARY:Late\r\n");
    OpenList();
    Fill(2004, 5, 26);
    EXPECT_EQ(Rows()[0].oid, -1);
}

struct LocationCase {
    int day;
    std::string location;
    std::u16string shown;  // empty: no location row
};

// Up to 29 characters are shown whole. From 30 on, the first 26 are kept and "..." is added, which
// makes 29 again, so a cut text is never longer than the longest uncut one. The brackets come on
// top of that.
TEST_F(DayListTest, LocationsTakeARowOfTheirOwnCutAfter26Characters) {
    const LocationCase cases[] = {
        {3, "Room 4", u"[Room 4]"},
        {4, "Hauptstrasse 112, Erdgeschoss", u"[Hauptstrasse 112, Erdgeschoss]"},   // 29
        {5, "Hauptstrasse 112, Erdgeschoss.", u"[Hauptstrasse 112, Erdgesch...]"},  // 30
        {6, "", u""},
    };
    for (const LocationCase& c : cases) {
        const std::string day = Day(c.day);
        AddEvent("e" + std::to_string(c.day),
                 "DTSTART:" + day + "T100000\r\nDTEND:" + day + "T110000\r\nSUMMARY:Meeting\r\n" +
                     (c.location.empty() ? "" : "LOCATION:" + c.location + "\r\n"));
    }
    // Must come before OpenList, which reads the option into Settings.
    SetOption(u"showlocation", 1);
    OpenList();
    for (const LocationCase& c : cases) {
        Fill(2004, 5, c.day);
        const std::vector<Row> rows = Rows();
        ASSERT_EQ(rows.size(), c.shown.empty() ? 1u : 2u) << c.day;
        if (c.shown.empty()) continue;
        EXPECT_EQ(rows[1].time, u"");
        // A location row carries a single space as its icon text, unlike the continuation rows of
        // a wrapped subject, whose icon text is empty.
        EXPECT_EQ(rows[1].icons, u" ");
        EXPECT_EQ(rows[1].subject, c.shown);
        // Both rows belong to the same appointment, yet ends and colours are stored per row, hence
        // two of each below.
        EXPECT_EQ(rows[1].oid, rows[0].oid);
        EXPECT_EQ(DayRows.rowEndCount, 2);
        EXPECT_EQ(DayRows.rowColorCount, 2);
    }
    // The registry has already been read, so the setting is changed in memory. The next fill must
    // follow it without reopening the list.
    Settings.showlocation = 0;
    Fill(2004, 5, 3);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(DayListTest, LongSubjectsWrapAtSpacesOntoRowsOfTheSameAppointment) {
    const std::u16string subject =
        u"Quarterly planning meeting with the regional sales managers and the finance team";
    const std::u16string word = u"Donaudampfschifffahrtsgesellschaftskapitaensmuetzenabzeichen";
    AddEvent("plan", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:" +
                         device::ToUtf8(subject) + "\r\nDESCRIPTION:Agenda\r\n");
    AddEvent("word", "DTSTART:20040517T110000\r\nDTEND:20040517T120000\r\nSUMMARY:" +
                         device::ToUtf8(word) + "\r\n");
    AddEvent("short", "DTSTART:20040517T130000\r\nDTEND:20040517T140000\r\nSUMMARY:Lunch\r\n");
    SetOption(u"wrapsubject", 1);
    OpenList();
    Fill(2004, 5, 17);
    const std::vector<Row> rows = Rows();
    ASSERT_GE(rows.size(), 4u);
    // A continuation row must fit into the column's width less 12 pixels.
    const int available = ColumnWidth(kSubjectColumn) - 12;
    // The subject breaks at spaces, so joining its rows with one space each must give back the
    // original text. A lost, doubled or split word would show up here.
    std::u16string joined = rows[0].subject;
    std::size_t row = 1;
    // Stops at the first row of another appointment. The later events at 11:00 and 13:00 guarantee
    // that there is one, so the index stays inside the vector.
    for (; rows[row].oid == rows[0].oid; ++row) {
        EXPECT_EQ(rows[row].time, u"");
        EXPECT_EQ(rows[row].icons, u"");
        EXPECT_LE(MeasureTextWidth(rows[row].subject.c_str(), window_), available);
        joined += u" " + rows[row].subject;
    }
    EXPECT_GT(row, 1u) << "the subject wraps";
    // With row pointing just past the first appointment, exactly two rows may remain: one for the
    // long word and one for Lunch.
    EXPECT_EQ(joined, subject);
    // One long word stays whole on its row; a short subject is untouched.
    ASSERT_EQ(rows.size(), row + 2);
    EXPECT_EQ(rows[row].subject, word);
    EXPECT_EQ(rows[row + 1].subject, u"Lunch");
    // Every row, the continuations too, has its appointment's end and colour.
    ASSERT_EQ(DayRows.rowEndCount, static_cast<int>(rows.size()));
    ASSERT_EQ(DayRows.rowColorCount, static_cast<int>(rows.size()));
    for (std::size_t each = 1; each < row; ++each)
        EXPECT_DOUBLE_EQ(DayRows.rowEnds[each], DateOf(2004, 5, 17, 10));
    // Lunch ends at 14:00. Its end sits at the index of its row, which shows that the wrapped rows
    // before it have shifted the ends along with the texts.
    EXPECT_DOUBLE_EQ(DayRows.rowEnds[row + 1], DateOf(2004, 5, 17, 14));
}

struct IconCase {
    int day;
    bool notes;
    bool alarm;
    DWORD alarmflag;
    std::u16string code;
    int width;
};

// The column is 1 wide with no icon, 10 with one and 20 with both. Day 7 has notes and an alarm
// but alarmflag 0, so it must look just like day 4, which has notes alone.
TEST_F(DayListTest, IconCodesAndTheIconColumnFollowNotesAndAlarms) {
    const IconCase cases[] = {
        {3, false, false, 1, u"", 1},   {4, true, false, 1, u" .", 10},
        {5, false, true, 1, u"  ", 10}, {6, true, true, 1, u"    ", 20},
        {7, true, true, 0, u" .", 10},
    };
    for (const IconCase& c : cases) {
        const std::string day = Day(c.day);
        AddEvent("e" + std::to_string(c.day),
                 "DTSTART:" + day + "T100000\r\nDTEND:" + day + "T110000\r\nSUMMARY:Call\r\n" +
                     (c.notes ? "DESCRIPTION:Number in the mail\r\n" : "") +
                     (c.alarm ? kAlarm : ""));
    }
    OpenList();
    for (const IconCase& c : cases) {
        // Changed between fills to show that the flag is applied each time the list is filled.
        Settings.alarmflag = c.alarmflag;
        Fill(2004, 5, c.day);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0].icons, c.code) << c.day;
        EXPECT_EQ(ColumnWidth(kIconColumn), c.width) << c.day;
    }
}

// Three appointments make four rows, because B also has a location row. A gets band 1, both rows
// of B band 0 and C band 1 again, so a band changes with the appointment and not with the row.
TEST_F(DayListTest, BandsAlternateByAppointmentAndColoursComeFromTheFirstCategory) {
    AddEvent("a",
             "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:A\r\n"
             "CATEGORIES:Work,Home\r\n");
    AddEvent("b",
             "DTSTART:20040517T110000\r\nDTEND:20040517T120000\r\nSUMMARY:B\r\n"
             "LOCATION:Office\r\nCATEGORIES:Home\r\n");
    AddEvent("c", "DTSTART:20040517T130000\r\nDTEND:20040517T140000\r\nSUMMARY:C\r\n");
    SetOption(u"showlocation", 1);
    OpenList();
    // Home stands first in this table but Work stands first in A's categories, so A's red shows
    // that the event's own order decides. AppState keeps just a pointer, so the array has to live
    // as long as the list is being filled.
    CategoryProps categories[] = {{u"Home", RGB(0, 128, 0), 0}, {u"Work", RGB(200, 0, 0), 1}};
    AppState.categoryProps = categories;
    AppState.categoryCount = 2;
    Fill(2004, 5, 17);
    ASSERT_EQ(Rows().size(), 4u);
    ASSERT_EQ(DayRows.rowBandCount, 4);
    const LONG bands[] = {1, 0, 0, 1};
    // C has no category and gets white.
    const COLORREF colors[] = {RGB(200, 0, 0), RGB(0, 128, 0), RGB(0, 128, 0), RGB(255, 255, 255)};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(DayRows.rowBands[row], bands[row]) << row;
        EXPECT_EQ(DayRows.rowColors[row], colors[row]) << row;
    }
}

}  // namespace
