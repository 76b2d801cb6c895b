// The store's expander of repeat rules against the plain reading that the
// tests carry (tests/platform/pim/rule_oracle.h): an input is a start and a
// rule, "20200131T093000 FREQ=YEARLY;BYWEEKNO=-2" (a date as 20200131),
// read by libical as the store reads it. Every start of three years (two
// days for a rule within the day), asked from the start and from a later
// day, must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/pim/recurrence.h"
#include "platform/pim/rule_expansion.h"
#include "tests/platform/pim/rule_oracle.h"

using namespace device::pim;

namespace {

std::optional<LocalSeconds> StartOf(const std::string& text, bool& date) {
    date = text.size() == 8;
    if (!date && (text.size() != 15 || text[8] != 'T')) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 8 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t count) {
        return std::stoi(text.substr(at, count));
    };
    const CivilTime civil{number(0, 4),
                          number(4, 2),
                          number(6, 2),
                          date ? 0 : number(9, 2),
                          date ? 0 : number(11, 2),
                          date ? 0 : number(13, 2)};
    if (civil.year < 1900 || civil.year > 2100 || civil.month < 1 || civil.month > 12 ||
        civil.day < 1 || civil.day > 28 || civil.hour > 23 || civil.minute > 59 ||
        civil.second > 59)
        return std::nullopt;
    return FromCivil(civil);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t space = input.find(' ');
    if (space == std::string::npos || input.find('\0') != std::string::npos) return 0;
    bool date = false;
    const std::optional<LocalSeconds> start = StartOf(input.substr(0, space), date);
    if (!start) return 0;
    icalrecurrencetype rule = icalrecurrencetype_from_string(input.substr(space + 1).c_str());
    // The parsed rule owns its RSCALE.
    const std::unique_ptr<char, decltype(&std::free)> scale(rule.rscale, &std::free);
    // Bounds that keep the plain reading quick.
    if (rule.freq == ICAL_NO_RECURRENCE || rule.count > 500 || rule.interval > 1000) return 0;
    // The plain reading reads the rule as libical wrote it back, UNTIL on
    // the start's clock.
    if (!icaltime_is_null_time(rule.until)) {
        rule.until.zone = nullptr;
        rule.until.is_date = date;
    }
    const std::string text = TakeIcalString(icalrecurrencetype_as_string_r(&rule));
    oracle::Rule read;
    try {
        read = oracle::Parse(text);
    } catch (...) {
        return 0;
    }
    const std::optional<RepeatRule> expander =
        RepeatRule::Of(rule, *start, read.until.value_or(kNoDate), date);
    if (!expander) return 0;
    const bool withinDay = rule.freq < ICAL_DAILY_RECURRENCE;
    const std::int64_t first = DayOf(*start), last = first + (withinDay ? 2 : 3 * 366);
    const std::vector<LocalSeconds> expected =
        oracle::Reader(read, *start, date).starts(last, Recurrence::kStartsPerDay);
    if (expander->startsOnDays(first, last, 1000000, Recurrence::kStartsPerDay) != expected)
        __builtin_trap();
    const std::int64_t later = first + (last - first) / 3;
    std::vector<LocalSeconds> fromLater;
    for (LocalSeconds time : expected)
        if (DayOf(time) >= later) fromLater.push_back(time);
    if (expander->startsOnDays(later, last, 1000000, Recurrence::kStartsPerDay) != fromLater)
        __builtin_trap();
    return 0;
}
