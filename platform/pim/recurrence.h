// Expansion of a series into the starts of its occurrences, through
// libical's rule iterator, year by year on demand. Each year's starts are
// kept, so every later snapshot of the index shares them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/pim/ical.h"

namespace device::pim {

class Recurrence {
public:
    // `calendar` owns `event` and any VTIMEZONE that `zone` comes from.
    // `excluded` holds EXDATEs and the originals of changed occurrences,
    // `excludedDays` the days of date-only EXDATEs of a timed series.
    Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
               std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays);

    // Starts of the generated occurrences that start in that local year, in
    // order; never more than a bounded number.
    std::shared_ptr<const std::vector<LocalSeconds>> startsInYear(int year) const;

private:
    std::vector<LocalSeconds> expand(int year) const;
    void expandRule(const icalrecurrencetype& rule, LocalSeconds from, LocalSeconds to,
                    std::vector<LocalSeconds>& starts) const;
    bool rulesCanOccur() const;
    bool isExcluded(LocalSeconds start) const;

    IcalComponent calendar_;
    icalcomponent* event_;
    icaltimezone* zone_;
    icaltimetype start_;
    std::vector<LocalSeconds> excluded_;      // sorted
    std::vector<std::int64_t> excludedDays_;  // sorted
    std::vector<LocalSeconds> extraStarts_;   // RDATEs, sorted

    // Guards the years and the flag; taken before the libical lock.
    mutable std::mutex lock_;
    mutable std::map<int, std::shared_ptr<const std::vector<LocalSeconds>>> years_;
    // A rule that can never occur makes libical search for a long time:
    // found once, it is not asked again.
    mutable bool rulesChecked_ = false;
    mutable bool rulesNeverOccur_ = false;
};

}  // namespace device::pim
