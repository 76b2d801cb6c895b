// Expansion of a series into its occurrences, month by month on demand, by
// the store's own reading of its rules (rule_expansion.h) on the wall clock
// of the start's zone. Each occurrence lasts what the first one does as
// elapsed time (nominal days for a DURATION in days, whole days for an
// all-day series). The occurrences of the months near the last one asked
// are kept, so every later snapshot of the index shares them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/pim/ical.h"
#include "platform/pim/rule_expansion.h"

namespace device::pim {

// An occurrence's start and end as local times.
struct Span {
    LocalSeconds start, end;
    bool operator==(const Span&) const = default;
};

class Recurrence {
public:
    // `calendar` owns `event` and any VTIMEZONE that `zone` comes from.
    // `excluded` holds EXDATEs and the originals of changed occurrences as
    // local starts, `excludedDays` the days of date-only EXDATEs of a timed
    // series (which name days of the series' own zone); `length` is the
    // first occurrence's as the store reads it.
    Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
               std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays,
               LocalSeconds length);

    // The occurrences that start in that month (MonthOf), in order; at most
    // kStartsPerDay of a day and a bounded number in all.
    std::shared_ptr<const std::vector<Span>> inMonth(int month) const;
    // The occurrences that start in [from, to), in order, at most `most`.
    std::vector<Span> startingBetween(LocalSeconds from, LocalSeconds to, std::size_t most) const;

    // The months (MonthOf) its occurrences can start in, first and last;
    // the last is nullopt for a series without end.
    struct StartMonths {
        int first;
        std::optional<int> last;
    };
    StartMonths startMonths() const;

    // The first occurrences of a day that are kept of a rule that repeats
    // within the day (every second, for ever): no real series has more.
    static constexpr std::size_t kStartsPerDay = 24;

private:
    std::vector<Span> expand(LocalSeconds from, LocalSeconds to, std::size_t most) const;
    // Every start of a rule with COUNT, which counts from the start.
    const std::vector<LocalSeconds>& countedStarts(std::size_t rule) const;
    // The local end of the occurrence that starts at `wall` on the start's
    // clock, at `instant`, at local `start`. Needs the libical lock.
    LocalSeconds endOf(LocalSeconds wall, LocalSeconds instant, LocalSeconds start) const;
    bool isExcluded(LocalSeconds wall, LocalSeconds start) const;

    // The file's tree, kept only while zone_ is one of its VTIMEZONEs.
    IcalComponent calendar_;
    // The zone whose clock the rules run on: null for a floating start or a
    // date, libical's UTC for a UTC start.
    icaltimezone* zone_ = nullptr;
    LocalSeconds startWall_ = 0;
    // An occurrence's length: on the wall clock (floating or all-day), or
    // as nominal days of the start's zone and then elapsed seconds.
    LocalSeconds wallLength_ = 0;
    std::int64_t nominalDays_ = 0;
    LocalSeconds exactLength_ = 0;
    std::vector<LocalSeconds> excluded_;      // sorted
    std::vector<std::int64_t> excludedDays_;  // sorted
    std::vector<LocalSeconds> extraWalls_;    // the start and the RDATEs, sorted
    std::vector<RepeatRule> rules_;

    // Guards the months and the counted starts; taken before the libical lock.
    mutable std::mutex lock_;
    mutable std::map<int, std::shared_ptr<const std::vector<Span>>> months_;
    mutable std::map<std::size_t, std::vector<LocalSeconds>> counted_;
};

}  // namespace device::pim
