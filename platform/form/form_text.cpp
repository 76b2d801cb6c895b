/*
 * Turns the form's values into the words it shows and reads typed times back into minutes.
 * Sentences about a repetition are put together from small English pieces: a count with its unit,
 * a list of days, an ordinal, a month. The locale is asked only for the order of day and month,
 * the 12 or 24-hour clock and the dates formatted on their own. Nothing is kept between calls
 * except constant tables, and out-of-range table indexes are wrapped or clamped.
 */
#include "platform/form/form_text.h"

#include <algorithm>
#include <array>

#include "platform/locale/locale.h"
#include "platform/pim/index.h"

namespace device::pim {
namespace {

std::u16string LocaleText(LCTYPE item) {
    // The buffer starts zeroed, so a call that writes nothing gives an empty text, and a caller
    // comparing it with "0" or "1" takes its other branch.
    WCHAR buffer[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 80);
    return buffer;
}

// The unit comes in the singular and gains an "s" for every count but 1, zero included, so only
// units with a regular plural fit.
std::u16string Plural(int count, std::u16string_view unit) {
    return NumberText(count) + u" " + std::u16string(unit) + (count == 1 ? u"" : u"s");
}

// "Mon", "Mon and Thu", "Mon, Wed and Fri".
std::u16string DayList(int mask, std::u16string_view last) {
    std::vector<std::u16string> names;
    // Bit 0 is Sunday. Counting 1 to 7 and taking the remainder puts Sunday last; an empty mask
    // gives an empty text.
    for (int i = 1; i <= 7; ++i)  // from Monday
        if (mask & (1 << (i % 7))) names.push_back(WeekdayName(i % 7, true));
    std::u16string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? u" " + std::u16string(last) + u" " : u", ";
        text += names[i];
    }
    return text;
}

// The weekday (0 = Sunday) of a mask of one day; -1 for others.
int SingleWeekday(int mask) {
    for (int weekday = 0; weekday < 7; ++weekday)
        if (mask == 1 << weekday) return weekday;
    return -1;
}

std::u16string Every(int interval, std::u16string_view unit) {
    return interval == 1 ? u"every " + std::u16string(unit) : u"every " + Plural(interval, unit);
}

// "Every year", "Every 3 months": the start of a sentence.
std::u16string EveryAtStart(int interval, std::u16string_view unit) {
    std::u16string text = Every(interval, unit);
    // Replacing the first letter works because both results of Every begin with "e".
    text[0] = u'E';
    return text;
}

// The English abbreviation of a month, for dates inside the form's sentences.
std::u16string MonthAbbreviation(int month) { return MonthName(month).substr(0, 3); }

// An end date in the form's sentences: "Apr 30, 2027", or "30 Apr 2027"
// where the locale puts the day first.
std::u16string SentenceDateText(LocalSeconds time) {
    const CivilTime civil = ToCivil(time);
    const std::u16string month = MonthAbbreviation(civil.month);
    // "0" means month first. The locales that put the year first take the day-first form below
    // too.
    if (LocaleText(LOCALE_ILDATE) == u"0")
        return month + u" " + NumberText(civil.day) + u", " + NumberText(civil.year);
    return NumberText(civil.day) + u" " + month + u" " + NumberText(civil.year);
}

// The words for the rule alone; RepetitionText adds how it ends. A type without a case gives an
// empty text.
std::u16string PatternWords(const Pattern& p) {
    switch (p.type) {
        case olRecursDaily:
            return p.interval == 1 ? u"Every day" : u"Every " + Plural(p.interval, u"day");
        case olRecursWeekly: {
            const int mask = p.dayOfWeekMask;
            if (p.interval == 1 && mask == kWeekdaysMask) return u"Every weekday";
            // Only a one-day mask gets the full weekday name. Several days, or a longer interval,
            // go to the list below: mask 42 with interval 2 reads "Every 2 weeks on Mon, Wed and
            // Fri".
            if (p.interval == 1 && SingleWeekday(mask) >= 0)
                return u"Every " + WeekdayName(SingleWeekday(mask), false);
            return u"Every " + (p.interval == 1 ? u"week" : Plural(p.interval, u"week")) + u" on " +
                   DayList(mask, u"and");
        }
        case olRecursMonthly:
            return EveryAtStart(p.interval, u"month") + u" on day " + NumberText(p.dayOfMonth);
        case olRecursMonthNth:
            return NthText(p) + u" of " + Every(p.interval, u"month");
        case olRecursYearly:
            return EveryAtStart(p.interval, u"year") + u" on " +
                   DayAndMonthText(p.dayOfMonth, p.monthOfYear);
        case olRecursYearNth:
            return NthText(p) + u" of " + MonthName(p.monthOfYear) +
                   (p.interval == 1 ? u"" : u", " + Every(p.interval, u"year"));
        default:
            return {};
    }
}

}  // namespace

std::u16string NthText(const Pattern& pattern) {
    static constexpr std::array<const char16_t*, 5> kOrdinals = {u"first", u"second", u"third",
                                                                 u"fourth", u"last"};
    // Instance 5 is "last". The clamp keeps a value outside 1 to 5 from indexing past the table.
    const int instance = std::clamp(pattern.instance, 1, 5);
    const int weekday = SingleWeekday(pattern.dayOfWeekMask);
    return u"The " + std::u16string(kOrdinals[static_cast<std::size_t>(instance - 1)]) + u" " +
           (weekday >= 0 ? WeekdayName(weekday, false) : DayList(pattern.dayOfWeekMask, u"or"));
}

std::u16string NumberText(long long value) {
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening them one by one gives the right characters.
    return {digits.begin(), digits.end()};
}

SYSTEMTIME SystemTimeOfDay(LocalSeconds time) {
    const CivilTime civil = ToCivil(time);
    SYSTEMTIME value{};
    value.wYear = static_cast<WORD>(civil.year);
    value.wMonth = static_cast<WORD>(civil.month);
    value.wDay = static_cast<WORD>(civil.day);
    value.wDayOfWeek = static_cast<WORD>(WeekdayOf(time));
    return value;
}

std::u16string TimeText(LocalSeconds time) {
    const CivilTime civil = ToCivil(time);
    const std::u16string minutes = (civil.minute < 10 ? u"0" : u"") + NumberText(civil.minute);
    // "1" is the 24-hour clock, whose hours are padded to two digits; the 12-hour form below
    // leaves them unpadded.
    if (LocaleText(LOCALE_ITIME) == u"1")
        return (civil.hour < 10 ? u"0" : u"") + NumberText(civil.hour) + u":" + minutes;
    // Hours 0 and 12 both show as 12: 0:05 becomes "12:05 AM" and 13:05 becomes "1:05 PM".
    const int hour = civil.hour % 12 == 0 ? 12 : civil.hour % 12;
    return NumberText(hour) + u":" + minutes + (civil.hour < 12 ? u" AM" : u" PM");
}

// Blanks go and capitals become small, then the half-day marker is cut off, leaving an hour with
// optional minutes. "9:30 PM" becomes "9:30pm", then "9:30" with half 1, so hour 21 and the result
// 1290.
std::optional<int> ParseTimeOfDay(std::u16string_view text) {
    std::u16string rest;
    for (char16_t c : text)
        if (c != u' ') rest += static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    // "am", "a", "pm", "p" at the end: a 12-hour time.
    int half = -1;  // 0 morning, 1 afternoon
    for (const auto& [marker, which] : {std::pair{u"am", 0}, {u"pm", 1}, {u"a", 0}, {u"p", 1}}) {
        const std::u16string_view m(marker);
        // The marker must leave something before it; "pm" alone stays whole and fails below for
        // want of a digit.
        if (rest.size() > m.size() && rest.ends_with(m)) {
            half = which;
            rest.resize(rest.size() - m.size());
            break;
        }
    }
    int hour = 0, minute = 0, digits = 0;
    std::size_t i = 0;
    // At most two digits make the hour, so "930" leaves a "0" where a separator must stand and is
    // refused.
    for (; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9' && digits < 2; ++i, ++digits)
        hour = hour * 10 + (rest[i] - u'0');
    if (digits == 0) return std::nullopt;
    if (i < rest.size()) {
        if (rest[i] != u':' && rest[i] != u'.') return std::nullopt;
        const std::u16string_view minutes = std::u16string_view(rest).substr(i + 1);
        // Minutes need exactly two digits from 00 to 59, so "9:5" and "9:" are refused.
        if (minutes.size() != 2 || minutes[0] < u'0' || minutes[0] > u'5' || minutes[1] < u'0' ||
            minutes[1] > u'9')
            return std::nullopt;
        minute = (minutes[0] - u'0') * 10 + (minutes[1] - u'0');
    }
    if (half >= 0) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half is added: 12 am is hour 0, 12 pm is hour
        // 12.
        hour = hour % 12 + half * 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return hour * 60 + minute;
}

std::u16string ShortDateText(LocalSeconds time) { return FormatShortDate(SystemTimeOfDay(time)); }

std::u16string LongDateText(LocalSeconds time) {
    const SYSTEMTIME date = SystemTimeOfDay(time);
    WCHAR buffer[80] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &date, nullptr, buffer, 80);
    return buffer;
}

// The form speaks English: the names inside its sentences are English in
// every locale (only the dates it shows on their own follow the locale).
std::u16string WeekdayName(int weekday, bool abbreviated) {
    static constexpr std::array<const char16_t*, 7> kNames = {
        u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    // The second remainder brings negative numbers into range: -1 gives 6, Saturday.
    const std::u16string name = kNames[static_cast<std::size_t>(((weekday % 7) + 7) % 7)];
    return abbreviated ? name.substr(0, 3) : name;
}

std::u16string MonthName(int month) {
    static constexpr std::array<const char16_t*, 12> kNames = {
        u"January", u"February", u"March",     u"April",   u"May",      u"June",
        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    return kNames[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)];
}

std::u16string DayAndMonthText(int day, int month) {
    // A month outside 1 to 12 leaves the day alone, where MonthName would clamp it to January or
    // December.
    if (month < 1 || month > 12) return NumberText(day);
    if (LocaleText(LOCALE_ILDATE) == u"0") return MonthName(month) + u" " + NumberText(day);
    return NumberText(day) + u" " + MonthName(month);
}

std::u16string SpanText(const Fields& fields) {
    const LocalSeconds last = ReportedEnd(fields.end, fields.allDay);
    // An end on or before the start's day counts as one day, so the long date is shown once.
    const bool oneDay = DayOf(last) <= DayOf(fields.start);
    if (fields.allDay)
        return (oneDay ? LongDateText(fields.start)
                       : ShortDateText(fields.start) + u" - " + ShortDateText(last)) +
               u"\nAll day";
    if (oneDay)
        return LongDateText(fields.start) + u"\n" + TimeText(fields.start) + u" - " +
               TimeText(fields.end);
    return ShortDateText(fields.start) + u" " + TimeText(fields.start) + u" -\n" +
           ShortDateText(fields.end) + u" " + TimeText(fields.end);
}

std::u16string RepetitionText(const FormContent& content) {
    if (!content.recurring) return u"Once";
    const Pattern& p = content.pattern;
    std::u16string text = PatternWords(p);
    // A count of occurrences goes before an end date when both are set; with neither, the text has
    // no ending.
    if (p.occurrences > 0)
        text += u", " + Plural(p.occurrences, u"time");
    else if (p.endDate > 0)
        text += u" until " + SentenceDateText(p.endDate);
    return text;
}

std::u16string OccursText(Occurs occurs, LocalSeconds start) {
    if (occurs == Occurs::Once) return u"Once";
    if (occurs == Occurs::Custom) return u"Edit pattern...";
    // WithOccurs works out the preset's pattern from the start alone, so the list entry is worded
    // by the same code as the repetition itself.
    FormContent content;
    content.fields.start = start;
    return RepetitionText(WithOccurs(content, occurs));
}

const std::vector<std::u16string>& ReminderUnits() {
    // The order must match the minutes in ReminderUnitMinutes, since ReminderLength's unit indexes
    // both.
    static const std::vector<std::u16string> units = {u"minute", u"hour", u"day", u"week"};
    return units;
}

int ReminderUnitMinutes(int unit) {
    static constexpr std::array<int, 4> kMinutes = {1, 60, 1440, 10080};
    return kMinutes[static_cast<std::size_t>(std::clamp(unit, 0, 3))];
}

ReminderLength ReminderLengthOf(int minutes) {
    // The largest unit that divides evenly wins: 2880 is 2 days, while 90 stays 90 minutes. Zero
    // divides by every unit, so the check for a positive value keeps it as 0 minutes.
    for (int unit = 3; unit > 0; --unit)
        if (minutes > 0 && minutes % ReminderUnitMinutes(unit) == 0)
            return {minutes / ReminderUnitMinutes(unit), unit};
    return {minutes, 0};
}

std::u16string ReminderText(const Fields& fields) {
    if (!fields.reminderSet) return u"None";
    const ReminderLength length = ReminderLengthOf(fields.reminderMinutes);
    return Plural(length.count, ReminderUnits()[static_cast<std::size_t>(length.unit)]) +
           u" before";
}

std::u16string BusyStatusText(int status) {
    static constexpr std::array<const char16_t*, 4> kNames = {u"Free", u"Tentative", u"Busy",
                                                              u"Out of Office"};
    // The names stand in the order of the status values from 0; a value outside the table takes
    // the nearest end.
    return kNames[static_cast<std::size_t>(std::clamp(status, 0, 3))];
}

std::u16string SensitivityText(int sensitivity) {
    // Every value other than olNormal reads as "Private".
    return sensitivity == olNormal ? u"Normal" : u"Private";
}

}  // namespace device::pim
