#include "platform/pim/recurrence.h"

#include <algorithm>
#include <cstdlib>

namespace device::pim {
namespace {

// Bounds that keep a pathological series (every second, for ever; hundreds
// of rules) cheap: a month's expansion takes at most kMonthIterations steps
// of libical's iterator over all rules, a series gives at most
// kStartsPerDay starts a day (its first ones), and a counted rule is listed
// up to kMaxIterations starts. No real series comes near them.
constexpr std::size_t kMaxStartsPerMonth = 4000;
constexpr int kMonthIterations = 20000;
constexpr int kStartsPerDay = 24;
constexpr int kMaxIterations = 20000;

// Keeps the first kStartsPerDay starts of each day of the sorted starts.
void KeepFirstOfEachDay(std::vector<LocalSeconds>& starts) {
    std::size_t kept = 0;
    int sameDay = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        sameDay = kept > 0 && DayOf(starts[kept - 1]) == DayOf(starts[i]) ? sameDay + 1 : 0;
        if (sameDay < kStartsPerDay) starts[kept++] = starts[i];
    }
    starts.resize(kept);
}

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using RuleIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

int DaysInMonth(int month) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

// A rule whose months never have its days of the month (the 31st of April)
// would keep libical's iterator searching until its last year.
bool NeverOccurs(const icalrecurrencetype& rule) {
    if (rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX ||
        rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        return false;
    for (int m = 0; m < ICAL_BY_MONTH_SIZE && rule.by_month[m] != ICAL_RECURRENCE_ARRAY_MAX; ++m)
        for (int d = 0;
             d < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[d] != ICAL_RECURRENCE_ARRAY_MAX; ++d)
            if (std::abs(rule.by_month_day[d]) <= DaysInMonth(rule.by_month[m])) return false;
    return true;
}

// A time as its own zone's clock shows it.
LocalSeconds WallOf(const icaltimetype& time) {
    return FromCivil({time.year, time.month, time.day, time.is_date ? 0 : time.hour,
                      time.is_date ? 0 : time.minute, time.is_date ? 0 : time.second});
}

}  // namespace

Recurrence::Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
                       std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays)
    : calendar_(std::move(calendar)),
      zone_(zone),
      start_(icalcomponent_get_dtstart(event)),
      excluded_(std::move(excluded)),
      excludedDays_(std::move(excludedDays)) {
    start_.zone = start_.is_date || icaltime_is_utc(start_) ? start_.zone : zone;
    // The start is always the first occurrence, also of a series that has
    // only RDATEs or a rule that does not match it.
    extraStarts_.push_back(ToLocal(start_, zone_));
    for (icalproperty* rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time =
            icaltime_is_null_time(value.time) ? value.period.start : value.time;
        extraStarts_.push_back(ToLocal(time, ZoneOf(rdate, calendar_.get())));
    }
    std::sort(extraStarts_.begin(), extraStarts_.end());
    for (icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rrule;
         rrule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
        rules_.push_back({rrule, simpleRuleOf(ruleOf(rrule))});
    std::sort(excluded_.begin(), excluded_.end());
    std::sort(excludedDays_.begin(), excludedDays_.end());
}

std::shared_ptr<const std::vector<LocalSeconds>> Recurrence::startsInMonth(int month) const {
    std::lock_guard guard(lock_);
    if (const auto found = months_.find(month); found != months_.end()) return found->second;
    auto starts = std::make_shared<const std::vector<LocalSeconds>>(
        expand(MonthStart(month), MonthStart(month + 1)));
    months_.emplace(month, starts);
    KeepMonthsNear(months_, month);
    return starts;
}

std::vector<LocalSeconds> Recurrence::expand(LocalSeconds from, LocalSeconds to) const {
    std::vector<LocalSeconds> starts;
    {
        auto libical = LockLibical();
        if (!rulesChecked_) {
            rulesChecked_ = true;
            rulesNeverOccur_ = !rulesCanOccur();
        }
        int budget = kMonthIterations;
        for (const Rule& entry : rules_) {
            if (rulesNeverOccur_ || budget <= 0) break;
            if (entry.simple && !entry.simple->counted()) {
                // A zone's offset moves a wall-clock day by at most a day.
                for (LocalSeconds wall : entry.simple->startsOnDays(
                         DayOf(from) - 1, DayOf(to - 1) + 1, kMaxStartsPerMonth + 64))
                    if (const LocalSeconds start = localOfWall(wall); start >= from && start < to)
                        starts.push_back(start);
                continue;
            }
            const icalrecurrencetype rule = ruleOf(entry.property);
            if (NeverOccurs(rule)) continue;
            if (rule.count == 0) {
                if (rule.freq < ICAL_DAILY_RECURRENCE)
                    for (LocalSeconds day = from; day < to && budget > 0; day += kSecondsPerDay)
                        expandRule(rule, day, day + kSecondsPerDay, kStartsPerDay, budget, starts);
                else
                    expandRule(rule, from, to, kMaxStartsPerMonth, budget, starts);
                continue;
            }
            const std::vector<LocalSeconds>& counted = countedStarts(entry);
            starts.insert(starts.end(), std::lower_bound(counted.begin(), counted.end(), from),
                          std::lower_bound(counted.begin(), counted.end(), to));
        }
    }
    starts.insert(starts.end(), std::lower_bound(extraStarts_.begin(), extraStarts_.end(), from),
                  std::lower_bound(extraStarts_.begin(), extraStarts_.end(), to));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::erase_if(starts, [this](LocalSeconds start) { return isExcluded(start); });
    KeepFirstOfEachDay(starts);
    if (starts.size() > kMaxStartsPerMonth) starts.resize(kMaxStartsPerMonth);
    return starts;
}

void Recurrence::expandRule(const icalrecurrencetype& rule, LocalSeconds from, LocalSeconds to,
                            int most, int& budget, std::vector<LocalSeconds>& starts) const {
    RuleIterator iterator(icalrecur_iterator_new(rule, start_));
    if (!iterator) return;
    // The iterator jumps to the period (a month, or a day of a rule that
    // repeats within the day); a month's a day early, so that no zone offset
    // makes it miss the first occurrence.
    const LocalSeconds lead = to - from > kSecondsPerDay ? kSecondsPerDay : 0;
    if (from - lead > ToLocal(start_, zone_)) {
        icaltimezone* zone = icaltime_is_utc(start_) ? icaltimezone_get_utc_timezone() : zone_;
        icalrecur_iterator_set_start(iterator.get(), start_.is_date ? DateFromLocal(from - lead)
                                                                    : FromLocal(from - lead, zone));
    }
    int taken = 0;
    for (icaltimetype next = icalrecur_iterator_next(iterator.get());
         !icaltime_is_null_time(next) && budget-- > 0 && taken < most;
         next = icalrecur_iterator_next(iterator.get())) {
        const LocalSeconds start = ToLocal(next, zone_);
        if (start >= to) return;
        if (start >= from) {
            starts.push_back(start);
            ++taken;
        }
    }
}

const std::vector<LocalSeconds>& Recurrence::countedStarts(const Rule& rule) const {
    const auto [slot, added] = counted_.try_emplace(rule.property);
    if (!added) return slot->second;
    if (rule.simple) {
        for (LocalSeconds wall :
             rule.simple->startsOnDays(DayOf(WallOf(start_)), DayOf(kNoDate), kMaxIterations))
            slot->second.push_back(localOfWall(wall));
        std::sort(slot->second.begin(), slot->second.end());
        return slot->second;
    }
    RuleIterator iterator(icalrecur_iterator_new(ruleOf(rule.property), start_));
    int iterations = 0;
    for (icaltimetype next = iterator ? icalrecur_iterator_next(iterator.get())
                                      : icaltime_null_time();
         !icaltime_is_null_time(next) && ++iterations < kMaxIterations;
         next = icalrecur_iterator_next(iterator.get()))
        slot->second.push_back(ToLocal(next, zone_));
    std::sort(slot->second.begin(), slot->second.end());
    return slot->second;
}

bool Recurrence::rulesCanOccur() const {
    for (const Rule& entry : rules_) {
        if (entry.simple) return true;  // cheap to expand, whether it occurs or not
        const icalrecurrencetype rule = ruleOf(entry.property);
        if (NeverOccurs(rule)) continue;
        RuleIterator iterator(icalrecur_iterator_new(rule, start_));
        if (iterator && !icaltime_is_null_time(icalrecur_iterator_next(iterator.get())))
            return true;
    }
    return false;
}

icalrecurrencetype Recurrence::ruleOf(icalproperty* rrule) const {
    icalrecurrencetype rule = icalproperty_get_rrule(rrule);
    // libical compares a floating start with a UTC UNTIL as if the start
    // were UTC too; the floating start is local time, so UNTIL becomes local.
    const bool floating = !start_.is_date && !icaltime_is_utc(start_) && !start_.zone;
    if (floating && !rule.until.is_date && icaltime_is_utc(rule.until)) {
        rule.until = icaltime_convert_to_zone(rule.until, SystemZone());
        rule.until.zone = nullptr;
    }
    return rule;
}

std::optional<SimpleRule> Recurrence::simpleRuleOf(const icalrecurrencetype& rule) const {
    const LocalSeconds start = WallOf(start_);
    if (icaltime_is_null_time(rule.until)) return SimpleRule::Of(rule, start, kNoDate);
    const bool zoned = !start_.is_date && !icaltime_is_utc(start_) && zone_;
    const bool untilUtc = icaltime_is_utc(rule.until);
    // UNTIL in the start's own form: a date for a date, UTC for UTC, floating
    // for floating, and a UTC UNTIL of a zoned start converted into the zone.
    // libical compares any other mix in its own way: those stay libical's.
    if (rule.until.is_date != start_.is_date) return std::nullopt;
    if (start_.is_date || (!zoned && untilUtc == icaltime_is_utc(start_)))
        return SimpleRule::Of(rule, start, WallOf(rule.until));
    if (!zoned || !untilUtc) return std::nullopt;
    return SimpleRule::Of(rule, start, WallOf(icaltime_convert_to_zone(rule.until, zone_)));
}

LocalSeconds Recurrence::localOfWall(LocalSeconds wall) const {
    const CivilTime civil = ToCivil(wall);
    icaltimetype time = start_;
    time.year = civil.year;
    time.month = civil.month;
    time.day = civil.day;
    return ToLocal(time, zone_);
}

bool Recurrence::isExcluded(LocalSeconds start) const {
    return std::binary_search(excluded_.begin(), excluded_.end(), start) ||
           std::binary_search(excludedDays_.begin(), excludedDays_.end(), DayOf(start));
}

}  // namespace device::pim
