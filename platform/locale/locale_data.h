// What the device knows of the user's locale, read once from ICU and shared
// by the locale queries and the date formats.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace device::locale {

// A date picture as a sequence of fields and literal texts.
enum class Field {
    Literal,
    Day,           // d
    Day2,          // dd
    WeekdayShort,  // ddd
    WeekdayLong,   // dddd
    Month,         // M
    Month2,        // MM
    MonthShort,    // MMM
    MonthLong,     // MMMM
    YearShort,     // y: the year in the century, no leading zero
    Year2,         // yy
    Year4,         // yyyy
};
struct Token {
    Field field;
    std::u16string literal;  // only for Field::Literal
};
using Picture = std::vector<Token>;

struct LocaleData {
    std::array<std::u16string, 7> dayNames;  // Monday first, as the platform numbers them
    std::array<std::u16string, 7> abbrevDayNames;
    std::array<std::u16string, 12> monthNames;  // standing alone (a month strip, a title)
    std::array<std::u16string, 12> abbrevMonthNames;
    std::array<std::u16string, 12> monthNamesInDate;  // inflected as inside a date with its day
    std::array<std::u16string, 12> abbrevMonthNamesInDate;
    int firstDayOfWeek = 6;  // 0 Monday .. 6 Sunday
    bool clock24 = false;
    int longDateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    Picture shortDate;      // always with a four-digit year
    Picture longDate;       // with the weekday
    Picture dayInText;      // the long date without the weekday
};

// The current locale; reloaded by device::ReloadLocale.
std::shared_ptr<const LocaleData> Current();

// Pictures quote literal text as 'text', with '' for a quote inside or
// outside a quoted text; ICU's patterns do the same. Reads the quoted text
// that starts at `quote` and answers the position after it.
std::size_t ReadQuotedLiteral(std::u16string_view text, std::size_t quote, std::u16string& literal);
void AppendLiteral(Picture& picture, std::u16string_view text);

// Reads a picture in the platform's syntax.
Picture ParsePicture(std::u16string_view picture);

// Copies an answer with the platform's buffer rules: size 0 asks for the
// length with the terminator; a buffer too small fails untouched with
// ERROR_INSUFFICIENT_BUFFER.
int AnswerText(std::u16string_view text, LPWSTR buffer, int size);

}  // namespace device::locale
