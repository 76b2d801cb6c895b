// Restrictions as the program writes them: "[End] >= D AND [Start] <= D"
// and its < <= > >= = variants, one or two comparisons joined by AND, each
// date a short date of the system locale (unquoted, or in quotes). They
// compare whole days: the day of an item's start or last day against the
// day the date names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/pim/local_time.h"

namespace device::pim {

// The days an item covers run from the day of its start to the day of its
// last moment. Its end is exclusive (as in iCalendar): an item that ends at
// midnight ends on the day before, and one that starts and ends at the same
// moment keeps its day. Every whole-day rule of the store and the program
// (restrictions, the views, the day lists) counts days this way.
constexpr std::int64_t LastDayOf(LocalSeconds start, LocalSeconds end) {
    return DayOf(std::max(end - 1, start));
}

struct DayRange {
    static constexpr std::int64_t kOpen = std::numeric_limits<std::int32_t>::max();
    std::int64_t startMin = -kOpen, startMax = kOpen;
    std::int64_t endMin = -kOpen, endMax = kOpen;

    // `end` is the item's own end, exclusive.
    bool matches(LocalSeconds start, LocalSeconds end) const;
    // Restrictions that bound the start from above and the item from below
    // can be answered from the index; others are refused.
    bool bounded() const { return startMax != kOpen && (startMin != -kOpen || endMin != -kOpen); }
};

std::optional<DayRange> ParseRestriction(std::u16string_view text);

}  // namespace device::pim
