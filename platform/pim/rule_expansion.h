// Expansion of a repeat rule (RFC 5545 §3.3.10) on the wall clock of the
// series' start: every frequency, INTERVAL, COUNT (the start counts as the
// first occurrence), UNTIL, WKST and every BYxxx part. A rule is expanded
// period by period (a year, month, week or day; a day at a time for the
// rules that repeat within the day), so that any day can be asked for
// without walking from the start.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pim/local_time.h"

namespace device::pim {

class RepeatRule {
public:
    // The rule of a series starting at `start` (a wall-clock time of its
    // zone; a midnight when the start is a date), its UNTIL as a wall-clock
    // time of the same zone (or kNoDate). Nullopt for a rule that RFC 5545
    // does not allow (BYWEEKNO outside YEARLY, a numbered BYDAY in a weekly
    // rule, times of day for a date...): such a series shows its start only.
    static std::optional<RepeatRule> Of(const icalrecurrencetype& rule, LocalSeconds start,
                                        LocalSeconds until, bool dateStart);

    bool counted() const { return count_ > 0; }
    // Its UNTIL on the start's clock, or kNoDate.
    LocalSeconds until() const { return until_; }
    // The starts on the days [firstDay, lastDay] in order, at most `perDay`
    // of each day and `most` in all. A counted rule counts from its start
    // whatever the days asked.
    std::vector<LocalSeconds> startsOnDays(std::int64_t firstDay, std::int64_t lastDay,
                                           std::size_t most, std::size_t perDay) const;

private:
    RepeatRule() = default;
    std::int64_t periodOfDay(std::int64_t day) const;
    // The days [first, last] of the `period`th period the rule repeats in.
    std::pair<std::int64_t, std::int64_t> periodDays(std::int64_t period) const;
    bool dayMatches(std::int64_t day) const;
    bool weekNumberMatches(std::int64_t day) const;
    bool weekdayMatches(std::int64_t day, int weekday, const CivilTime& civil) const;
    struct Units;
    // Calls `visit` with the rule's candidates on the days [first, last] in
    // order, at most `perDay` of a day, until it returns false; false when
    // it was stopped.
    template <class Visit>
    bool forEachCandidate(std::int64_t first, std::int64_t last, std::size_t perDay,
                          Visit visit) const;
    // The values of one unit of time within `prefix` (a day, hour, minute).
    template <class Visit>
    bool forEachValue(const Units& units, LocalSeconds prefix, LocalSeconds unit,
                      Visit visit) const;
    // The candidates of one BYSETPOS set at the positions it names.
    void keepPositions(std::vector<LocalSeconds>& candidates) const;
    // The set (a period, or for a rule within the day the hour, minute or
    // second) a candidate belongs to, for BYSETPOS.
    std::int64_t setOf(LocalSeconds candidate) const;

    icalrecurrencetype_frequency frequency_ = ICAL_NO_RECURRENCE;
    int interval_ = 1;
    int count_ = 0;
    LocalSeconds start_ = 0, until_ = kNoDate;
    std::int64_t startDay_ = 0;
    CivilTime startCivil_;
    int weekStart_ = 1;           // 0 = Sunday
    std::int64_t startWeek_ = 0;  // the first day of the start's week
    std::vector<int> months_, weekNumbers_, yearDays_, monthDays_, setPositions_;
    std::vector<int> weekdays_;                        // BYDAY without position, 0 = Sunday
    std::vector<std::pair<int, int>> positionedDays_;  // BYDAY with position
    // The hours, minutes and seconds of a day's candidates; `all` when every
    // value is, which a rule repeating in that unit then steps through.
    struct Units {
        std::vector<int> values;
        bool all = false;
    };
    Units hours_, minutes_, seconds_;
};

}  // namespace device::pim
