// Restrictions as the program writes them: "[End] >= D AND [Start] <= D"
// and its < <= > >= = variants, one or two comparisons joined by AND, each
// date a short date of the system locale (unquoted, or in quotes). They
// compare whole days: the day of an item's start or reported end against the
// day the date names.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/pim/local_time.h"

namespace device::pim {

struct DayRange {
    static constexpr std::int64_t kOpen = std::numeric_limits<std::int32_t>::max();
    std::int64_t startMin = -kOpen, startMax = kOpen;
    std::int64_t endMin = -kOpen, endMax = kOpen;

    bool matches(LocalSeconds start, LocalSeconds reportedEnd) const;
    // Restrictions that bound the start from above and the item from below
    // can be answered from the index; others are refused.
    bool bounded() const { return startMax != kOpen && (startMin != -kOpen || endMin != -kOpen); }
};

std::optional<DayRange> ParseRestriction(std::u16string_view text);

}  // namespace device::pim
