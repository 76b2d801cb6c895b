// Date pictures: GetDateFormatW and the short date that the appointment
// store reads back.
#include <algorithm>
#include <optional>

#include "platform/locale/civil.h"
#include "platform/locale/locale.h"
#include "platform/locale/locale_data.h"

namespace device::locale {
namespace {

// Turns dates into text and back through pictures, which are lists of tokens. ParsePicture splits
// a picture string into such tokens, while the locale data supplies its own ready-made ones;
// Format walks the list and appends a number, a name or a literal for each. The formatting entry
// points pass their SYSTEMTIME through ValidDate first, because Format indexes the name tables
// without checking. ParseShortDate walks the locale's short-date tokens the other way, consuming
// the text from the front, and then formats its result again to confirm the match.
Field DayField(std::size_t run) {
    constexpr Field kFields[] = {Field::Day, Field::Day2, Field::WeekdayShort, Field::WeekdayLong};
    // The run must be at least 1, since 0 would wrap around in the subtraction; ParsePicture
    // guarantees that by counting the letter it stands on. Longer runs count as four, so "ddddd"
    // gives the full weekday name.
    return kFields[std::min<std::size_t>(run, 4) - 1];
}
Field MonthField(std::size_t run) {
    constexpr Field kFields[] = {Field::Month, Field::Month2, Field::MonthShort, Field::MonthLong};
    return kFields[std::min<std::size_t>(run, 4) - 1];
}
Field YearField(std::size_t run) {
    // Three letters, or more than four, also give the four-digit year.
    return run == 1 ? Field::YearShort : run == 2 ? Field::Year2 : Field::Year4;
}

// Builds the digits from the last to the first and pads with zeros. The width is a minimum, not a
// limit: Number(5, 2) is "05", but Number(2026, 2) would be "2026", so callers wanting a short
// year reduce it modulo 100 first.
std::u16string Number(int value, int width) {
    std::u16string digits;
    for (; value > 0 || static_cast<int>(digits.size()) < width; value /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    return digits;
}

// Weekday fields do not count as a day here, so "dddd MMMM" still takes the standalone month
// names.
bool HasDay(const Picture& picture) {
    for (const Token& token : picture)
        if (token.field == Field::Day || token.field == Field::Day2) return true;
    return false;
}

// A month name is inflected when the picture also shows the day ("18.
// Dezember" in German is the same, but many languages change the form).
std::u16string Format(const Picture& picture, const civil::Date& date, const LocaleData& data) {
    const bool inDate = HasDay(picture);
    const auto& months = inDate ? data.monthNamesInDate : data.monthNames;
    const auto& abbrevMonths = inDate ? data.abbrevMonthNamesInDate : data.abbrevMonthNames;
    const int weekday = civil::WeekdayOf(civil::DaysFromCivil(date.year, date.month, date.day));
    // WeekdayOf counts from Sunday = 0, but the name tables are indexed from Monday = 0: Monday
    // goes from 1 to 0 and Sunday from 0 to 6.
    const int mondayFirst = (weekday + 6) % 7;
    std::u16string text;
    for (const Token& token : picture) {
        switch (token.field) {
            case Field::Literal:
                text += token.literal;
                break;
            case Field::Day:
                text += Number(date.day, 1);
                break;
            case Field::Day2:
                text += Number(date.day, 2);
                break;
            case Field::WeekdayShort:
                text += data.abbrevDayNames[mondayFirst];
                break;
            case Field::WeekdayLong:
                text += data.dayNames[mondayFirst];
                break;
            case Field::Month:
                text += Number(date.month, 1);
                break;
            case Field::Month2:
                text += Number(date.month, 2);
                break;
            case Field::MonthShort:
                text += abbrevMonths[date.month - 1];
                break;
            case Field::MonthLong:
                text += months[date.month - 1];
                break;
            case Field::YearShort:
                // 2005 gives "5" here and "05" for Year2.
                text += Number(date.year % 100, 1);
                break;
            case Field::Year2:
                text += Number(date.year % 100, 2);
                break;
            case Field::Year4:
                text += Number(date.year, 4);
                break;
        }
    }
    return text;
}

// Reads `width` digits, or 1 to `width` digits when the width is variable.
bool ReadNumber(std::u16string_view& text, std::size_t width, bool exact, int& value) {
    std::size_t count = 0;
    while (count < width && count < text.size() && text[count] >= u'0' && text[count] <= u'9')
        ++count;
    // On failure neither the text nor the value has changed. Digits beyond the width stay in the
    // text: "123" with width 2 reads 12 and leaves "3" for the next token to match.
    if (count == 0 || (exact && count != width)) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[i] - u'0');
    text.remove_prefix(count);
    return true;
}

bool ReadName(std::u16string_view& text, const std::array<std::u16string, 12>& names, int& month) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Every text starts with an empty string, so an empty name must be skipped or it would
        // match at once. The comparison is case-sensitive.
        if (!names[i].empty() && text.starts_with(names[i])) {
            month = static_cast<int>(i) + 1;
            text.remove_prefix(names[i].size());
            return true;
        }
    }
    return false;
}

// Looks at year, month and day alone; a wrong wDayOfWeek does no harm because Format computes the
// weekday itself. The upper limit of 9999 keeps Year4 at exactly four digits, the width
// ParseShortDate requires.
std::optional<civil::Date> ValidDate(const SYSTEMTIME* time) {
    if (!time) return std::nullopt;
    const civil::Date date{time->wYear, time->wMonth, time->wDay};
    if (date.year < 1 || date.year > 9999 || !civil::IsValid(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

}  // namespace

// Joins neighbouring literals into one token, so text arriving character by character does not
// grow the picture.
void AppendLiteral(Picture& picture, std::u16string_view text) {
    if (text.empty()) return;
    if (!picture.empty() && picture.back().field == Field::Literal)
        picture.back().literal += text;
    else
        picture.push_back({Field::Literal, std::u16string(text)});
}

// Takes the index of the opening quote and returns the index at which to go on. "'o''clock'" from
// 0 yields o'clock and returns 10. Without a closing quote the rest of the text is literal and the
// result is one past the size, so callers must test with < before indexing.
std::size_t ReadQuotedLiteral(std::u16string_view text, std::size_t quote,
                              std::u16string& literal) {
    if (quote + 1 < text.size() && text[quote + 1] == u'\'') {
        literal += u'\'';
        return quote + 2;
    }
    std::size_t i = quote + 1;
    for (; i < text.size(); ++i) {
        if (text[i] != u'\'') {
            literal += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'\'') {
            literal += u'\'';
            ++i;
        } else {
            break;
        }
    }
    return i + 1;
}

// Letters are case-sensitive: "dd.MM.yyyy" becomes Day2, ".", Month2, ".", Year4, whereas "D" or
// "m" is copied as text.
Picture ParsePicture(std::u16string_view picture) {
    Picture result;
    for (std::size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            std::u16string literal;
            i = ReadQuotedLiteral(picture, i, literal);
            AppendLiteral(result, literal);
        } else if (c == u'd' || c == u'M' || c == u'y') {
            std::size_t end = i;
            while (end < picture.size() && picture[end] == c) ++end;
            const std::size_t run = end - i;
            result.push_back({c == u'd'   ? DayField(run)
                              : c == u'M' ? MonthField(run)
                                          : YearField(run),
                              {}});
            i = end;
        } else if (c == u'g') {  // the era: the Gregorian calendar shows none
            while (i < picture.size() && picture[i] == u'g') ++i;
        } else {
            AppendLiteral(result, picture.substr(i, 1));
            ++i;
        }
    }
    return result;
}

}  // namespace device::locale

namespace device {

std::u16string FormatDayInText(const SYSTEMTIME& date) {
    const auto valid = locale::ValidDate(&date);
    if (!valid) return {};
    const auto data = locale::Current();
    return locale::Format(data->dayInText, *valid, *data);
}

std::u16string FormatShortDate(const SYSTEMTIME& date) {
    const auto valid = locale::ValidDate(&date);
    if (!valid) return {};
    const auto data = locale::Current();
    return locale::Format(data->shortDate, *valid, *data);
}

bool ParseShortDate(std::u16string_view text, SYSTEMTIME& date) {
    using locale::Field;
    const auto data = locale::Current();
    std::u16string_view rest = text;
    // A field the picture lacks stays 0 and so fails the validity check after the loop.
    int year = 0, month = 0, day = 0;
    for (const locale::Token& token : data->shortDate) {
        bool read = true;
        switch (token.field) {
            case Field::Literal:
                read = rest.starts_with(token.literal);
                if (read) rest.remove_prefix(token.literal.size());
                break;
            case Field::Day:
                read = locale::ReadNumber(rest, 2, false, day);
                break;
            case Field::Day2:
                read = locale::ReadNumber(rest, 2, true, day);
                break;
            case Field::Month:
                read = locale::ReadNumber(rest, 2, false, month);
                break;
            case Field::Month2:
                read = locale::ReadNumber(rest, 2, true, month);
                break;
            case Field::MonthShort:
                // The in-date names suffice: Format uses the others just for pictures without a
                // day, and those cannot be read back anyway, as day would stay 0.
                read = locale::ReadName(rest, data->abbrevMonthNamesInDate, month);
                break;
            case Field::MonthLong:
                read = locale::ReadName(rest, data->monthNamesInDate, month);
                break;
            case Field::Year4:
                read = locale::ReadNumber(rest, 4, true, year);
                break;
            default:
                read = false;
                break;  // weekday names and short years are never read back
        }
        if (!read) return false;
    }
    // Leftover text is an error too. The year needs its own test because "0000" passes as four
    // digits and IsValid does not limit the year.
    if (!rest.empty() || year < 1 || !civil::IsValid(year, month, day)) return false;
    SYSTEMTIME parsed{};
    parsed.wYear = static_cast<WORD>(year);
    parsed.wMonth = static_cast<WORD>(month);
    parsed.wDay = static_cast<WORD>(day);
    parsed.wDayOfWeek = static_cast<WORD>(civil::WeekdayOf(civil::DaysFromCivil(year, month, day)));
    // Only what the formatter writes reads back ("1/5/2026" is not "01/05/2026").
    if (FormatShortDate(parsed) != text) return false;
    // The caller's date is written here and nowhere earlier, so a failed parse leaves it
    // unchanged.
    date = parsed;
    return true;
}

}  // namespace device

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int size) {
    using device::locale::Picture;
    const bool knownLocale = locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT;
    // A picture excludes flags, and the two styles exclude each other, so both bits together are
    // rejected.
    const bool oneStyle =
        picture ? flags == 0 : flags == DATE_SHORTDATE || flags == DATE_LONGDATE || flags == 0;
    // Declared outside the if because date points to it until ValidDate has read it.
    SYSTEMTIME today;
    if (!date) {
        GetLocalTime(&today);
        date = &today;
    }
    const auto valid = device::locale::ValidDate(date);
    if (!knownLocale || !oneStyle || !valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto data = device::locale::Current();
    // The conditional yields a temporary Picture, copied from the locale data when no picture is
    // given; binding it to a const reference keeps it alive until the function returns. Flags of 0
    // select the short date.
    const Picture& chosen = picture                  ? device::locale::ParsePicture(picture)
                            : flags == DATE_LONGDATE ? data->longDate
                                                     : data->shortDate;
    return device::locale::AnswerText(device::locale::Format(chosen, *valid, *data), buffer, size);
}
