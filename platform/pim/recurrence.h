// Expansion of a series into the starts of its occurrences, month by month
// on demand: the common rules by SimpleRule (rule_expansion.h), the others
// through libical's rule iterator. The starts of the months near the last
// one asked are kept, so every later snapshot of the index shares them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/pim/ical.h"
#include "platform/pim/rule_expansion.h"

namespace device::pim {

class Recurrence {
public:
    // `calendar` owns `event` and any VTIMEZONE that `zone` comes from.
    // `excluded` holds EXDATEs and the originals of changed occurrences,
    // `excludedDays` the days of date-only EXDATEs of a timed series.
    Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
               std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays);

    // Starts of the generated occurrences that start in that month
    // (MonthOf), in order; never more than a bounded number.
    std::shared_ptr<const std::vector<LocalSeconds>> startsInMonth(int month) const;

private:
    struct Rule {
        icalproperty* property;
        std::optional<SimpleRule> simple;  // none: libical expands it
    };
    std::optional<SimpleRule> simpleRuleOf(const icalrecurrencetype& rule) const;
    // The local start of a wall-clock time of the start's zone.
    LocalSeconds localOfWall(LocalSeconds wall) const;
    std::vector<LocalSeconds> expand(LocalSeconds from, LocalSeconds to) const;
    // Adds the rule's starts in [from, to), at most `most` of them, each
    // step of the iterator taken from `budget`.
    void expandRule(const icalrecurrencetype& rule, LocalSeconds from, LocalSeconds to, int most,
                    int& budget, std::vector<LocalSeconds>& starts) const;
    // Every start of a rule with COUNT, which cannot be jumped into.
    const std::vector<LocalSeconds>& countedStarts(const Rule& rule) const;
    bool rulesCanOccur() const;
    // The rule of an RRULE, its UNTIL in the same form as the start.
    icalrecurrencetype ruleOf(icalproperty* rrule) const;
    bool isExcluded(LocalSeconds start) const;

    IcalComponent calendar_;
    icaltimezone* zone_;
    icaltimetype start_;
    std::vector<LocalSeconds> excluded_;      // sorted
    std::vector<std::int64_t> excludedDays_;  // sorted
    std::vector<LocalSeconds> extraStarts_;   // RDATEs, sorted
    std::vector<Rule> rules_;

    // Guards the months; taken before the libical lock.
    mutable std::mutex lock_;
    mutable std::map<int, std::shared_ptr<const std::vector<LocalSeconds>>> months_;
    // Guarded by the libical lock. A rule that can never occur makes libical
    // search for a long time: found once, it is not asked again.
    mutable bool rulesChecked_ = false;
    mutable bool rulesNeverOccur_ = false;
    mutable std::map<icalproperty*, std::vector<LocalSeconds>> counted_;
};

}  // namespace device::pim
