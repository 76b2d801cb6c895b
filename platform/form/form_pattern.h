// Which days a repeat pattern names, counted from the series' first day:
// the form finds the first occurrence with it, so that a repetition that
// can never occur is refused and a start that the pattern does not name
// moves to the pattern's first day.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pim/series.h"

namespace device::pim {

// Whether two patterns name the same days: only the fields of their type
// count (a weekly pattern read from a file also carries a day of the month).
bool SameRepetition(const Pattern& a, const Pattern& b);
bool PatternNamesDay(const Pattern& pattern, std::int64_t firstDay, std::int64_t day);
// The first day from `firstDay` on that the pattern names, within its end;
// none when it names no day (in the next 28 years, after which every
// calendar repeats).
std::optional<std::int64_t> FirstOccurrenceDay(const Pattern& pattern, std::int64_t firstDay);

}  // namespace device::pim
