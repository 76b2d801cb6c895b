#include "platform/pim/recurrence.h"

#include <algorithm>

namespace device::pim {
namespace {

// Bounds that keep a pathological rule (every second, for ever) cheap.
constexpr std::size_t kMaxStartsPerYear = 20000;
constexpr int kMaxIterations = 400000;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using RuleIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

LocalSeconds YearStart(int year) { return FromCivil({year, 1, 1, 0, 0, 0}); }

}  // namespace

Recurrence::Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
                       std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays)
    : calendar_(std::move(calendar)),
      event_(event),
      zone_(zone),
      start_(icalcomponent_get_dtstart(event)),
      excluded_(std::move(excluded)),
      excludedDays_(std::move(excludedDays)) {
    start_.zone = start_.is_date || icaltime_is_utc(start_) ? start_.zone : zone;
    for (icalproperty* rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time =
            icaltime_is_null_time(value.time) ? value.period.start : value.time;
        extraStarts_.push_back(ToLocal(time, ZoneOf(rdate, calendar_.get())));
    }
    std::sort(extraStarts_.begin(), extraStarts_.end());
    std::sort(excluded_.begin(), excluded_.end());
    std::sort(excludedDays_.begin(), excludedDays_.end());
}

std::shared_ptr<const std::vector<LocalSeconds>> Recurrence::startsInYear(int year) const {
    std::lock_guard guard(lock_);
    auto& slot = years_[year];
    if (!slot) slot = std::make_shared<const std::vector<LocalSeconds>>(expand(year));
    return slot;
}

std::vector<LocalSeconds> Recurrence::expand(int year) const {
    const LocalSeconds from = YearStart(year), to = YearStart(year + 1);
    std::vector<LocalSeconds> starts;
    {
        auto libical = LockLibical();
        if (!rulesChecked_) {
            rulesChecked_ = true;
            rulesNeverOccur_ = !rulesCanOccur();
        }
        for (icalproperty* rrule = icalcomponent_get_first_property(event_, ICAL_RRULE_PROPERTY);
             rrule && !rulesNeverOccur_;
             rrule = icalcomponent_get_next_property(event_, ICAL_RRULE_PROPERTY))
            expandRule(icalproperty_get_rrule(rrule), from, to, starts);
    }
    for (auto at = std::lower_bound(extraStarts_.begin(), extraStarts_.end(), from);
         at != extraStarts_.end() && *at < to; ++at)
        starts.push_back(*at);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::erase_if(starts, [this](LocalSeconds start) { return isExcluded(start); });
    if (starts.size() > kMaxStartsPerYear) starts.resize(kMaxStartsPerYear);
    return starts;
}

void Recurrence::expandRule(const icalrecurrencetype& rule, LocalSeconds from, LocalSeconds to,
                            std::vector<LocalSeconds>& starts) const {
    RuleIterator iterator(icalrecur_iterator_new(rule, start_));
    if (!iterator) return;
    // Without COUNT the iterator can jump to the year; a day early, so that
    // no zone offset makes it miss the year's first occurrence.
    if (rule.count == 0 && from - kSecondsPerDay > ToLocal(start_, zone_)) {
        icaltimezone* zone = icaltime_is_utc(start_) ? icaltimezone_get_utc_timezone() : zone_;
        icalrecur_iterator_set_start(iterator.get(), start_.is_date
                                                         ? DateFromLocal(from - kSecondsPerDay)
                                                         : FromLocal(from - kSecondsPerDay, zone));
    }
    int iterations = 0;
    for (icaltimetype next = icalrecur_iterator_next(iterator.get());
         !icaltime_is_null_time(next) && ++iterations < kMaxIterations;
         next = icalrecur_iterator_next(iterator.get())) {
        const LocalSeconds start = ToLocal(next, zone_);
        if (start >= to || starts.size() > kMaxStartsPerYear) return;
        if (start >= from) starts.push_back(start);
    }
}

bool Recurrence::rulesCanOccur() const {
    for (icalproperty* rrule = icalcomponent_get_first_property(event_, ICAL_RRULE_PROPERTY); rrule;
         rrule = icalcomponent_get_next_property(event_, ICAL_RRULE_PROPERTY)) {
        RuleIterator iterator(icalrecur_iterator_new(icalproperty_get_rrule(rrule), start_));
        if (iterator && !icaltime_is_null_time(icalrecur_iterator_next(iterator.get())))
            return true;
    }
    return false;
}

bool Recurrence::isExcluded(LocalSeconds start) const {
    return std::binary_search(excluded_.begin(), excluded_.end(), start) ||
           std::binary_search(excludedDays_.begin(), excludedDays_.end(), DayOf(start));
}

}  // namespace device::pim
