// The user's locale from ICU, and GetLocaleInfoW over it.
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "platform/locale/locale_data.h"

namespace device::locale {
namespace {

// LC_ALL, then LC_TIME, then LANG, as the C library chooses; the encoding
// and modifier ("de_DE.UTF-8@euro") do not matter to ICU's data.
std::string LocaleNameFromEnvironment() {
    // An unset or empty variable passes the choice on to the next one. The value is cut at the
    // first '.' or '@', so "de_DE.UTF-8@euro" becomes "de_DE".
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string name(value);
        name = name.substr(0, name.find_first_of(".@"));
        // These names end the search instead of trying the next variable: LC_ALL=C with LANG=de_DE
        // gives en_US. "C.UTF-8" lands here too, as it has already been cut to "C".
        if (name.empty() || name == "C" || name == "POSIX") break;
        return name;
    }
    return "en_US";
}

std::u16string ToText(const icu::UnicodeString& text) {
    // getBuffer() gives null for a bogus string, so that case must not reach the constructor
    // below. The length is passed because ICU's buffer need not end in a terminator.
    if (text.isBogus() || text.isEmpty()) return {};
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// Names from ICU, which numbers weekdays 1 = Sunday .. 7 = Saturday, into
// the platform's order from `first` (2 lists weekdays from Monday).
template <std::size_t N, class Read>
void CopyNames(Read read, int first, std::array<std::u16string, N>& out) {
    // `read` sets the count as it hands back the array. For weekdays it is 8, as ICU leaves index
    // 0 unused.
    int count = 0;
    const icu::UnicodeString* names = read(count);
    for (std::size_t i = 0; i < N; ++i) {
        int index = first + static_cast<int>(i);
        // Wraps past the end of the week: with first 2 and count 8, i = 0..5 read 2..7 (Monday to
        // Saturday), and i = 6 gives 8, which becomes 1, Sunday. Months start at 0 and need no
        // wrap.
        if (index >= count) index -= static_cast<int>(N);
        // A name that ICU does not supply leaves its slot an empty string.
        if (names && index >= 0 && index < count) out[i] = ToText(names[index]);
    }
}

void ReadNames(const icu::DateFormatSymbols& symbols, LocaleData& data) {
    using Symbols = icu::DateFormatSymbols;
    // Each helper returns a reader for CopyNames. The reader holds `width` by value because the
    // helper's parameter is gone by the time it runs; `symbols` outlives both.
    auto weekdays = [&](Symbols::DtWidthType width) {
        return [&symbols, width](int& count) {
            return symbols.getWeekdays(count, Symbols::FORMAT, width);
        };
    };
    auto months = [&](Symbols::DtContextType context, Symbols::DtWidthType width) {
        return [&symbols, context, width](int& count) {
            return symbols.getMonths(count, context, width);
        };
    };
    CopyNames(weekdays(Symbols::WIDE), 2, data.dayNames);
    CopyNames(weekdays(Symbols::ABBREVIATED), 2, data.abbrevDayNames);
    CopyNames(months(Symbols::STANDALONE, Symbols::WIDE), 0, data.monthNames);
    CopyNames(months(Symbols::STANDALONE, Symbols::ABBREVIATED), 0, data.abbrevMonthNames);
    // Some languages inflect the month beside a day: Russian has "май" alone but "5 мая" in a
    // date. Hence the two separate sets.
    CopyNames(months(Symbols::FORMAT, Symbols::WIDE), 0, data.monthNamesInDate);
    CopyNames(months(Symbols::FORMAT, Symbols::ABBREVIATED), 0, data.abbrevMonthNamesInDate);
}

// ICU's factories hand over ownership of what they create.
icu::UnicodeString PatternOf(icu::DateFormat* created) {
    const std::unique_ptr<icu::DateFormat> format(created);
    icu::UnicodeString pattern;
    // Only SimpleDateFormat can give its pattern. Another kind of format, or a null one, yields an
    // empty pattern and so an empty picture.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get()))
        simple->toPattern(pattern);
    return pattern;
}

icu::UnicodeString DatePattern(icu::DateFormat::EStyle style, const icu::Locale& where) {
    return PatternOf(icu::DateFormat::createDateInstance(style, where));
}

// Maps one run of an ICU pattern letter to the platform's field; letters
// the platform has no field for (eras, quarters) are left out.
std::optional<Field> FieldOf(char16_t letter, int run, bool widenYear) {
    switch (letter) {
        case u'd':
            return run == 1 ? Field::Day : Field::Day2;
        case u'E':
        case u'c':
        case u'e':
            // Runs of one to three letters all give the short name.
            return run >= 4 ? Field::WeekdayLong : Field::WeekdayShort;
        case u'M':
        case u'L':
            return run == 1   ? Field::Month
                   : run == 2 ? Field::Month2
                   : run == 3 ? Field::MonthShort
                              : Field::MonthLong;
        case u'y':
        case u'Y':
        case u'u':
            // A single "y" is the full year in ICU, so it maps to Year4 just as "yyyy" does. Only
            // "yy" depends on widenYear: "M/d/yy" ends in Year4 when it is set and in Year2
            // otherwise.
            return run == 2 && !widenYear ? Field::Year2 : Field::Year4;
        default:
            return std::nullopt;
    }
}

// An ICU date pattern in the platform's terms. ICU quotes literals the same
// way ('text', '' for a quote).
Picture FromIcuPattern(const icu::UnicodeString& pattern, bool widenYear) {
    const std::u16string text = ToText(pattern);
    Picture picture;
    // The loop header has no increment: each branch moves `i` past what it consumed, be it a
    // quoted text, a run of one letter or a single character.
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c == u'\'') {
            std::u16string literal;
            i = ReadQuotedLiteral(text, i, literal);
            AppendLiteral(picture, literal);
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            std::size_t end = i;
            while (end < text.size() && text[end] == c) ++end;
            // A letter without a field is dropped, but the literals around it stay.
            if (auto field = FieldOf(c, static_cast<int>(end - i), widenYear))
                picture.push_back({*field, {}});
            i = end;
        } else {
            // Unquoted characters outside a-z and A-Z are literal text, including those of other
            // scripts: "y年M月d日" gives three fields, each followed by its literal.
            AppendLiteral(picture, std::u16string_view(&text[i], 1));
            ++i;
        }
    }
    return picture;
}

// The order of year, month and day in a picture: the platform's LOCALE_ILDATE.
int DateOrderOf(const Picture& picture) {
    // The first day, month or year field decides; literals and weekdays are passed over. "d MMMM
    // y" gives 1, "MMMM d, y" gives 0 and "y年M月d日" gives 2. A picture with none of these fields
    // gives 0.
    for (const Token& token : picture) {
        switch (token.field) {
            case Field::Day:
            case Field::Day2:
                return 1;
            case Field::YearShort:
            case Field::Year2:
            case Field::Year4:
                return 2;
            case Field::Month:
            case Field::Month2:
            case Field::MonthShort:
            case Field::MonthLong:
                return 0;
            default:
                break;
        }
    }
    return 0;
}

bool Uses24HourClock(const icu::Locale& where) {
    const std::u16string pattern =
        ToText(PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, where)));
    return pattern.find_first_of(u"hK") == std::u16string::npos;
}

std::shared_ptr<const LocaleData> Load() {
    const icu::Locale where(LocaleNameFromEnvironment().c_str());
    auto data = std::make_shared<LocaleData>();
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(where, status);
    if (U_SUCCESS(status)) ReadNames(symbols, *data);
    // ICU calls return at once when handed a failed status, so without this reset a failure to
    // read the names would also lose the first day of the week.
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(where, status));
    // ICU counts from Sunday = 1, the platform from Monday = 0: Sunday gives (1 + 5) % 7 = 6 and
    // Monday (2 + 5) % 7 = 0. If no calendar can be made, the default of 6 stays.
    if (U_SUCCESS(status)) data->firstDayOfWeek = (calendar->getFirstDayOfWeek(status) + 5) % 7;
    data->clock24 = Uses24HourClock(where);
    data->shortDate = FromIcuPattern(DatePattern(icu::DateFormat::kShort, where), true);
    data->longDate = FromIcuPattern(DatePattern(icu::DateFormat::kFull, where), false);
    data->dayInText = FromIcuPattern(DatePattern(icu::DateFormat::kLong, where), false);
    // Reads the picture filled just above, so it has to come after it.
    data->longDateOrder = DateOrderOf(data->dayInText);
    return data;
}

// The locale in use, shared by every thread that formats dates.
struct LocaleState {
    std::mutex lock;  // guards `data`
    std::shared_ptr<const LocaleData> data;
};

LocaleState& State() {
    // Built on first use, which C++ makes safe between threads, so callers do not depend on the
    // order in which globals are initialised.
    static LocaleState state;
    return state;
}

// The text of a locale item, or none for an item the device does not answer.
std::optional<std::u16string> ItemText(const LocaleData& data, LCTYPE item) {
    // Writes one character, so it holds only for 0..9; the values passed below stay within 0..6.
    auto digit = [](int value) { return std::u16string(1, static_cast<char16_t>(u'0' + value)); };
    // The items of a group are numbered consecutively, so the distance from the first is the array
    // index. Day 1 is Monday, matching the order CopyNames produced.
    if (item >= LOCALE_SDAYNAME1 && item <= LOCALE_SDAYNAME7)
        return data.dayNames[item - LOCALE_SDAYNAME1];
    if (item >= LOCALE_SABBREVDAYNAME1 && item <= LOCALE_SABBREVDAYNAME7)
        return data.abbrevDayNames[item - LOCALE_SABBREVDAYNAME1];
    if (item >= LOCALE_SMONTHNAME1 && item <= LOCALE_SMONTHNAME12)
        return data.monthNames[item - LOCALE_SMONTHNAME1];
    if (item >= LOCALE_SABBREVMONTHNAME1 && item <= LOCALE_SABBREVMONTHNAME12)
        return data.abbrevMonthNames[item - LOCALE_SABBREVMONTHNAME1];
    switch (item) {
        case LOCALE_IFIRSTDAYOFWEEK:
            return digit(data.firstDayOfWeek);
        case LOCALE_ITIME:
            return digit(data.clock24 ? 1 : 0);
        case LOCALE_ILDATE:
            return digit(data.longDateOrder);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<const LocaleData> Current() {
    LocaleState& state = State();
    std::lock_guard guard(state.lock);
    // The first caller loads while holding the lock, so others wait for that result instead of
    // loading again. The returned pointer keeps its data alive even if ReloadLocale replaces it
    // meanwhile.
    if (!state.data) state.data = Load();
    return state.data;
}

int AnswerText(std::u16string_view text, LPWSTR buffer, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    // A null buffer is accepted only with size 0, the request for the length. For "May" that
    // answers 4.
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyText(text, buffer, static_cast<std::size_t>(size));
    return needed;
}

}  // namespace device::locale

void device::ReloadLocale() {
    // Loads before taking the lock, so threads calling Current() go on with the old data during
    // the slow ICU work and wait only for the swap.
    auto data = locale::Load();
    locale::LocaleState& state = locale::State();
    std::lock_guard guard(state.lock);
    state.data = std::move(data);
}

int GetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR buffer, int size) {
    if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // ItemText returns a copy, so `text` stays valid after the temporary pointer from Current() is
    // released at the end of this statement.
    const auto text = device::locale::ItemText(*device::locale::Current(), item);
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return device::locale::AnswerText(*text, buffer, size);
}
