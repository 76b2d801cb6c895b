/*
 * Turns the text of a restriction into ranges of days and tests items against them.
 * ParseRestriction cuts the text at each AND and hands the pieces to ApplyComparison, which
 * narrows one shared DayRange, so their order does not matter. A piece that cannot be read refuses
 * the whole text, rather than widening the result. DayRange::matches then compares an item's first
 * and last day with inclusive bounds.
 */
#include "platform/pim/restriction.h"

#include <algorithm>
#include <cctype>

#include "platform/locale/locale.h"
#include "platform/pim/pim.h"

namespace device::pim {
namespace {

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return text;
}

// Only the text is put in upper case, so the word must be given that way. It tests a prefix:
// whatever follows the word is the caller's to check.
bool StartsWithWord(std::u16string_view text, std::u16string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<int>(text[i])) != word[i]) return false;
    return true;
}

// Splits at " AND " (any case): dates may hold spaces of their own.
std::optional<std::size_t> FindAnd(std::u16string_view text) {
    // Gives the place of the space before AND, and the caller skips five characters from there: in
    // "a AND b" that is 1, and the rest starts at 6.
    for (std::size_t i = 0; i + 5 <= text.size(); ++i)
        if (text[i] == u' ' && StartsWithWord(text.substr(i + 1), u"AND") && text[i + 4] == u' ')
            return i;
    return std::nullopt;
}

std::optional<std::int64_t> DayNamed(std::u16string_view text) {
    text = Trimmed(text);
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    SYSTEMTIME date{};
    if (!device::ParseShortDate(text, date)) return std::nullopt;
    return DayOf(FromCivil({date.wYear, date.wMonth, date.wDay, 0, 0, 0}));
}

bool ApplyComparison(std::u16string_view text, DayRange& range) {
    text = Trimmed(text);
    const bool start = StartsWithWord(text, u"[START]");
    const bool end = StartsWithWord(text, u"[END]");
    if (!start && !end) return false;
    text = Trimmed(text.substr(start ? 7 : 5));
    // The two-character operators are tried first, or ">=" would be read as ">" with "=" left in
    // the date.
    std::u16string_view op = text.substr(0, std::min<std::size_t>(2, text.size()));
    if (op != u">=" && op != u"<=") op = text.substr(0, std::min<std::size_t>(1, text.size()));
    if (op != u">=" && op != u"<=" && op != u"<" && op != u">" && op != u"=") return false;
    const std::optional<std::int64_t> day = DayNamed(text.substr(op.size()));
    if (!day) return false;
    std::int64_t& min = start ? range.startMin : range.endMin;
    std::int64_t& max = start ? range.startMax : range.endMax;
    // Bounds only ever narrow and are inclusive, so a strict comparison moves by one day: "<" with
    // day 100 sets the maximum to 99.
    if (op == u">=" || op == u"=") min = std::max(min, *day);
    if (op == u"<=" || op == u"=") max = std::min(max, *day);
    if (op == u">") min = std::max(min, *day + 1);
    if (op == u"<") max = std::min(max, *day - 1);
    return true;
}

}  // namespace

bool DayRange::matches(LocalSeconds start, LocalSeconds end) const {
    const std::int64_t startDay = DayOf(start), endDay = LastDayOf(start, end);
    return startDay >= startMin && startDay <= startMax && endDay >= endMin && endDay <= endMax;
}

std::optional<DayRange> ParseRestriction(std::u16string_view text) {
    DayRange range;
    for (;;) {
        const std::optional<std::size_t> split = FindAnd(text);
        if (!ApplyComparison(text.substr(0, split.value_or(text.size())), range))
            return std::nullopt;
        if (!split) break;
        text = text.substr(*split + 5);
    }
    // A lone "[Start] >= D" ends here, as it leaves startMax open.
    if (!range.bounded()) return std::nullopt;
    return range;
}

}  // namespace device::pim

LONG AppointmentLastDay(DATE start, DATE end) {
    return static_cast<LONG>(
        device::pim::LastDayOf(device::pim::FromDate(start), device::pim::FromDate(end)));
}
