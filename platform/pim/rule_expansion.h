// Exact expansion of the common repeat rules without libical's iterator:
// DAILY, WEEKLY, MONTHLY and YEARLY with INTERVAL, BYDAY, BYMONTHDAY,
// BYMONTH, BYSETPOS, COUNT and UNTIL, on the wall clock of the series'
// start, each start equal to libical's. Any other rule (times within the
// day, week numbers, days of the year, a counted rule that does not give
// its start, and the few forms libical reads its own way) is left to it.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pim/local_time.h"

namespace device::pim {

class SimpleRule {
public:
    // The rule of a series starting at `start` (a wall-clock time of its
    // zone), its UNTIL as a wall-clock time of the same zone (or kNoDate);
    // nullopt for a rule this does not expand.
    static std::optional<SimpleRule> Of(const icalrecurrencetype& rule, LocalSeconds start,
                                        LocalSeconds until);

    bool counted() const { return count_ > 0; }
    // The starts on the days [firstDay, lastDay] in order, at most `most`;
    // for a counted rule every start from the first, at most `most`.
    std::vector<LocalSeconds> startsOnDays(std::int64_t firstDay, std::int64_t lastDay,
                                           std::size_t most) const;

private:
    SimpleRule() = default;
    // The days of period `period` (0: the start's) the rule gives, in order.
    void periodDays(std::int64_t period, std::vector<std::int64_t>& days) const;
    void monthDays(int year, int month, std::vector<std::int64_t>& days) const;
    bool dayMatches(int day, int length, int weekday) const;
    bool monthAllowed(int month) const;
    std::int64_t periodOfDay(std::int64_t day) const;

    icalrecurrencetype_frequency frequency_ = ICAL_NO_RECURRENCE;
    int interval_ = 1;
    int count_ = 0;
    LocalSeconds start_ = 0, until_ = kNoDate;
    std::int64_t startDay_ = 0;
    LocalSeconds timeOfDay_ = 0;
    int startYear_ = 0, startMonth_ = 0, startDayOfMonth_ = 0;
    std::int64_t firstWeekDay_ = 0;                    // the day the start's week begins (WKST)
    std::vector<int> weekdays_;                        // BYDAY without position, 0 = Sunday
    std::vector<std::pair<int, int>> positionedDays_;  // BYDAY with position
    std::vector<int> monthDays_, months_, setPositions_;
};

}  // namespace device::pim
