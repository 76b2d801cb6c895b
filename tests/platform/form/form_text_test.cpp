// The form's summary texts: spans in a 12- and a 24-hour locale, the
// repetition in words, the reminder; and the days a pattern names.
#include "platform/form/form_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/text.h"
#include "platform/form/form_pattern.h"
#include "platform/locale/locale.h"

namespace {

using namespace device::pim;

// Seconds are zero, and a date alone means midnight, which is how the cases below write all-day
// spans and end dates.
LocalSeconds At(int year, int month, int day, int hour = 0, int minute = 0) {
    return FromCivil({year, month, day, hour, minute, 0});
}

// Puts one locale in force for the life of the object. The destructor goes back to en_GB, not to
// what was set before, so the British texts expected outside a scope hold again, but an inner
// scope would not give an outer one its locale back.
class LocaleScope {
public:
    explicit LocaleScope(const char* locale) {
        setenv("LC_ALL", locale, 1);
        device::ReloadLocale();
    }
    ~LocaleScope() {
        setenv("LC_ALL", "en_GB.UTF-8", 1);
        device::ReloadLocale();
    }
};

Pattern Weekly(int mask, int interval = 1) {
    Pattern p;
    p.type = olRecursWeekly;
    p.dayOfWeekMask = mask;
    p.interval = interval;
    return p;
}

// Builds the patterns that are not weekly. Arguments a type has no use for stay 0, and the
// interval keeps Pattern's default, so a case with another interval sets it afterwards.
Pattern Of(int type, int day, int month = 0, int instance = 0, int mask = 0) {
    Pattern p;
    p.type = type;
    p.dayOfMonth = day;
    p.monthOfYear = month;
    p.instance = instance;
    p.dayOfWeekMask = mask;
    return p;
}

struct RepetitionCase {
    Pattern pattern;
    const char* expected;
};

// No LocaleScope here: texts such as "30 Jun 2027" and "14 March" count on the British locale
// being in force.
TEST(FormText, RepetitionInWords) {
    Pattern fortnightly = Weekly(olMonday | olThursday, 2);
    fortnightly.endDate = At(2027, 6, 30);
    Pattern counted = Of(olRecursMonthly, 14);
    counted.occurrences = 10;
    Pattern everyThird = Of(olRecursDaily, 0);
    everyThird.interval = 3;
    // One weekday at interval 1 is named alone, several are listed after "Every week on", and
    // 0x3E, the Monday to Friday bits 2+4+8+16+32, becomes "weekday". Instance 2 reads as
    // "second", but 5 reads as "last".
    const RepetitionCase cases[] = {
        {Weekly(olTuesday), "Every Tuesday"},
        {Of(olRecursMonthly, 14), "Every month on day 14"},
        {Weekly(0x3E), "Every weekday"},
        {fortnightly, "Every 2 weeks on Mon and Thu until 30 Jun 2027"},
        {Weekly(olMonday | olWednesday | olFriday), "Every week on Mon, Wed and Fri"},
        {everyThird, "Every 3 days"},
        {counted, "Every month on day 14, 10 times"},
        {Of(olRecursMonthNth, 0, 0, 2, olTuesday), "The second Tuesday of every month"},
        {Of(olRecursYearNth, 0, 3, 5, olFriday), "The last Friday of March"},
        {Of(olRecursYearly, 14, 3), "Every year on 14 March"},
    };
    for (const RepetitionCase& c : cases) {
        FormContent content;
        content.recurring = true;
        content.pattern = c.pattern;
        EXPECT_EQ(device::ToUtf8(RepetitionText(content)), c.expected);
    }
}

// The sentences are English in every locale; only the order of day and
// month follows it.
TEST(FormText, RepetitionsAreEnglishSentencesInEveryLocale) {
    Pattern weekdaysUntil = Weekly(0x3E);
    weekdaysUntil.endDate = At(2027, 4, 30);
    Pattern everyOtherYear = Of(olRecursYearly, 14, 3);
    everyOtherYear.interval = 2;
    struct LocaleCase {
        const char* locale;
        Pattern pattern;
        const char* expected;
    };
    const LocaleCase cases[] = {
        {"en_US.UTF-8", Of(olRecursYearly, 14, 3), "Every year on March 14"},
        {"en_US.UTF-8", weekdaysUntil, "Every weekday until Apr 30, 2027"},
        {"en_US.UTF-8", everyOtherYear, "Every 2 years on March 14"},
        {"de_DE.UTF-8", Weekly(olWednesday), "Every Wednesday"},
        {"de_DE.UTF-8", Weekly(olMonday | olThursday), "Every week on Mon and Thu"},
        {"de_DE.UTF-8", Of(olRecursYearNth, 0, 3, 5, olFriday), "The last Friday of March"},
        {"de_DE.UTF-8", weekdaysUntil, "Every weekday until 30 Apr 2027"},
    };
    for (const LocaleCase& c : cases) {
        // The scope has a name so that it lasts to the end of the iteration; an unnamed temporary
        // would be gone, and en_GB back, before the text is made.
        LocaleScope locale(c.locale);
        FormContent content;
        content.recurring = true;
        content.pattern = c.pattern;
        EXPECT_EQ(device::ToUtf8(RepetitionText(content)), c.expected) << c.locale;
    }
}

// The end is exclusive: an all-day span ends at the midnight after its last day, so 16 March to 19
// March is shown as 16 to 18.
struct SpanCase {
    LocalSeconds start, end;
    bool allDay;
    const char* british;
    const char* american;
};

TEST(FormText, SpansInA24AndA12HourLocale) {
    const SpanCase cases[] = {
        {At(2027, 3, 16, 9), At(2027, 3, 16, 13, 30), false,
         "Tuesday, 16 March 2027\n09:00 - 13:30", "Tuesday, March 16, 2027\n9:00 AM - 1:30 PM"},
        {At(2027, 3, 16, 22), At(2027, 3, 17, 2), false, "16/03/2027 22:00 -\n17/03/2027 02:00",
         "3/16/2027 10:00 PM -\n3/17/2027 2:00 AM"},
        {At(2027, 3, 16), At(2027, 3, 17), true, "Tuesday, 16 March 2027\nAll day",
         "Tuesday, March 16, 2027\nAll day"},
        {At(2027, 3, 16), At(2027, 3, 19), true, "16/03/2027 - 18/03/2027\nAll day",
         "3/16/2027 - 3/18/2027\nAll day"},
    };
    for (const SpanCase& c : cases) {
        Fields fields;
        fields.start = c.start;
        fields.end = c.end;
        fields.allDay = c.allDay;
        EXPECT_EQ(device::ToUtf8(SpanText(fields)), c.british);
        // Opened after the British check, since from here to the end of the iteration the locale
        // is en_US.
        LocaleScope american("en_US.UTF-8");
        EXPECT_EQ(device::ToUtf8(SpanText(fields)), c.american);
    }
}

// A unit is used when it divides the minutes evenly: 120 is 2 hours and 20160 is 14 times 1440, so
// 2 weeks, while 90 would be one and a half hours and stays in minutes.
TEST(FormText, RemindersInTheirLargestWholeUnit) {
    const std::pair<int, const char*> cases[] = {
        {1, "1 minute before"},  {15, "15 minutes before"}, {90, "90 minutes before"},
        {120, "2 hours before"}, {1440, "1 day before"},    {20160, "2 weeks before"},
    };
    for (const auto& [minutes, expected] : cases) {
        Fields fields;
        fields.reminderSet = true;
        fields.reminderMinutes = minutes;
        EXPECT_EQ(device::ToUtf8(ReminderText(fields)), expected);
    }
    EXPECT_EQ(device::ToUtf8(ReminderText(Fields{})), "None");
}

struct FirstDayCase {
    Pattern pattern;
    LocalSeconds from;
    LocalSeconds expected;  // 0: never
};

TEST(FormPattern, FirstDayThePatternNames) {
    Pattern untilBefore = Weekly(olMonday);
    untilBefore.endDate = At(2027, 3, 14);
    Pattern leapEvery4 = Of(olRecursYearly, 29, 2);
    leapEvery4.interval = 4;
    // Day 31 from 1 April skips April, which has 30 days, rather than falling back to its last
    // day. March 2027 has four Fridays, 5, 12, 19 and 26, so instance 5 finding the 26th shows
    // that it means the last one.
    const FirstDayCase cases[] = {
        // Tuesday 16 March 2027: the next Thursday.
        {Weekly(olMonday | olThursday, 2), At(2027, 3, 16), At(2027, 3, 18)},
        {Of(olRecursMonthly, 14), At(2027, 3, 16), At(2027, 4, 14)},
        {Of(olRecursMonthly, 31), At(2027, 4, 1), At(2027, 5, 31)},
        {Of(olRecursMonthNth, 0, 0, 5, olFriday), At(2027, 3, 1), At(2027, 3, 26)},
        {Of(olRecursYearNth, 0, 11, 4, olThursday), At(2027, 1, 1), At(2027, 11, 25)},
        {Of(olRecursYearly, 29, 2), At(2027, 3, 1), At(2028, 2, 29)},
        {Of(olRecursYearly, 30, 2), At(2027, 3, 1), 0},
        {leapEvery4, At(2027, 1, 1), 0},  // 2027, 2031, ...: never a leap year
        {Weekly(0), At(2027, 3, 16), 0},
        {untilBefore, At(2027, 3, 16), 0},
    };
    for (const FirstDayCase& c : cases) {
        const std::optional<std::int64_t> day = FirstOccurrenceDay(c.pattern, DayOf(c.from));
        // The message dereferences day, but gtest evaluates it only when the check fails, and then
        // day has a value.
        if (c.expected == 0)
            EXPECT_FALSE(day) << ToCivil(*day * kSecondsPerDay).year;
        else
            EXPECT_EQ(day, DayOf(c.expected));
    }
}

TEST(FormPattern, IntervalsCountFromTheFirstWeekAndMonth) {
    const std::int64_t first = DayOf(At(2027, 3, 18));  // a Thursday
    const Pattern fortnightly = Weekly(olMonday | olThursday, 2);
    // Weeks are counted, not spans of 14 days: 22 March is in the week after the first one and is
    // left out, while 29 March, 11 days after the first day, is in the second week after it and is
    // named.
    EXPECT_FALSE(PatternNamesDay(fortnightly, first, DayOf(At(2027, 3, 22))));
    EXPECT_TRUE(PatternNamesDay(fortnightly, first, DayOf(At(2027, 3, 29))));
    Pattern quarterly = Of(olRecursMonthly, 18);
    quarterly.interval = 3;
    EXPECT_FALSE(PatternNamesDay(quarterly, first, DayOf(At(2027, 4, 18))));
    EXPECT_TRUE(PatternNamesDay(quarterly, first, DayOf(At(2027, 6, 18))));
}

// Results are minutes after midnight: 9:30 pm is 21 * 60 + 30 = 1290, and 12 am is 0. Minutes of
// one digit, an hour of 24, 13 with pm, or text left over after the time give no value.
TEST(FormText, TypedTimesOfDay) {
    const std::pair<const char16_t*, std::optional<int>> cases[] = {
        {u"10:10", 610},  {u"7:05", 425},     {u"07.05", 425}, {u"9", 540},
        {u"9 AM", 540},   {u"9:30 pm", 1290}, {u"12 am", 0},   {u"12:15 PM", 735},
        {u"23:59", 1439}, {u"24:00", {}},     {u"13 pm", {}},  {u"10:7", {}},
        {u"10:60", {}},   {u"", {}},          {u"ten", {}},    {u"10:10x", {}},
    };
    for (const auto& [typed, minutes] : cases)
        EXPECT_EQ(ParseTimeOfDay(typed), minutes) << device::ToUtf8(typed);
}

}  // namespace
