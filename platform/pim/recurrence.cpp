#include "platform/pim/recurrence.h"

#include <algorithm>

namespace device::pim {
namespace {

// Bounds that keep a pathological series (every second, for ever; hundreds
// of rules) cheap: a month gives at most kMaxStartsPerMonth occurrences,
// and a counted rule is listed up to kMaxCountedStarts starts. No real
// series comes near them.
constexpr std::size_t kMaxStartsPerMonth = 4000;
constexpr std::size_t kMaxCountedStarts = 20000;

// A zone's offset moves a wall-clock day by at most this many days.
constexpr std::int64_t kZoneDays = 2;

// Keeps the first kStartsPerDay occurrences of each day of the sorted ones.
void KeepFirstOfEachDay(std::vector<Span>& spans) {
    std::size_t kept = 0, sameDay = 0;
    for (const Span& span : spans) {
        sameDay = kept > 0 && DayOf(spans[kept - 1].start) == DayOf(span.start) ? sameDay + 1 : 0;
        if (sameDay < Recurrence::kStartsPerDay) spans[kept++] = span;
    }
    spans.resize(kept);
}

LocalSeconds WallOf(const icaltimetype& time) {
    return FromCivil({time.year, time.month, time.day, time.is_date ? 0 : time.hour,
                      time.is_date ? 0 : time.minute, time.is_date ? 0 : time.second});
}

}  // namespace

Recurrence::Recurrence(IcalComponent calendar, icalcomponent* event, icaltimezone* zone,
                       std::vector<LocalSeconds> excluded, std::vector<std::int64_t> excludedDays,
                       LocalSeconds length)
    : calendar_(std::move(calendar)),
      wallLength_(length),
      excluded_(std::move(excluded)),
      excludedDays_(std::move(excludedDays)) {
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const bool dateStart = start.is_date != 0;
    if (!dateStart) zone_ = icaltime_is_utc(start) ? icaltimezone_get_utc_timezone() : zone;
    startWall_ = WallOf(start);
    // A time of the file on the start's clock: a date as it is (at the
    // start's time of day for a timed series), a time of another zone
    // converted, a floating one taken as it is.
    const auto wallOf = [&](const icaltimetype& time, icaltimezone* own) {
        const LocalSeconds wall = WallOf(time);
        if (time.is_date)
            return dateStart ? wall : wall + (startWall_ - DayOf(startWall_) * kSecondsPerDay);
        const bool utc = icaltime_is_utc(time);
        if (dateStart)
            return DayOf(utc ? WallOfInstant(wall, SystemZone()) : wall) * kSecondsPerDay;
        if (!utc && (!own || own == zone_)) return wall;
        return WallOfInstant(InstantOfWall(wall, utc ? nullptr : own),
                             zone_ ? zone_ : SystemZone());
    };
    // The start is always the first occurrence, also of a series that has
    // only RDATEs or a rule that does not give it.
    extraWalls_.push_back(startWall_);
    for (icalproperty* rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time =
            icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (!icaltime_is_null_time(time))
            extraWalls_.push_back(wallOf(time, ZoneOf(rdate, calendar_.get())));
    }
    std::sort(extraWalls_.begin(), extraWalls_.end());
    if (zone_) {
        if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(end));
            icaltimezone* endZone = ZoneOf(end, calendar_.get());
            if (!time.is_date)
                exactLength_ = InstantOfWall(WallOf(time), icaltime_is_utc(time) ? nullptr
                                                           : endZone             ? endZone
                                                                                 : zone_) -
                               InstantOfWall(startWall_, zone_);
        } else if (icalproperty* duration =
                       icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            const icaldurationtype value = icalproperty_get_duration(duration);
            if (!value.is_neg) {
                nominalDays_ = std::int64_t{value.weeks} * 7 + value.days;
                exactLength_ =
                    std::int64_t{value.hours} * 3600 + value.minutes * 60 + value.seconds;
            }
        }
        exactLength_ = std::max<LocalSeconds>(0, exactLength_);
    }
    for (icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rrule;
         rrule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        LocalSeconds until = kNoDate;
        if (!icaltime_is_null_time(rule.until)) {
            // UNTIL is inclusive: a date ends with its day.
            until = wallOf(rule.until, nullptr);
            if (rule.until.is_date && !dateStart) until = (DayOf(until) + 1) * kSecondsPerDay - 1;
        }
        if (std::optional<RepeatRule> repeat = RepeatRule::Of(rule, startWall_, until, dateStart))
            rules_.push_back(std::move(*repeat));
    }
    std::sort(excluded_.begin(), excluded_.end());
    std::sort(excludedDays_.begin(), excludedDays_.end());
    // Everything is read; the tree stays only for a zone of the file's own
    // VTIMEZONE, which lives in it. A known zone is libical's, for good.
    if (!zone_ ||
        icalcomponent_get_timezone(calendar_.get(), icaltimezone_get_tzid(zone_)) != zone_)
        calendar_.reset();
}

std::shared_ptr<const std::vector<Span>> Recurrence::inMonth(int month) const {
    std::lock_guard guard(lock_);
    if (const auto found = months_.find(month); found != months_.end()) return found->second;
    auto spans = std::make_shared<const std::vector<Span>>(
        expand(MonthStart(month), MonthStart(month + 1), kMaxStartsPerMonth));
    months_.emplace(month, spans);
    KeepMonthsNear(months_, month);
    return spans;
}

std::vector<Span> Recurrence::startingBetween(LocalSeconds from, LocalSeconds to,
                                              std::size_t most) const {
    std::lock_guard guard(lock_);
    return expand(from, to, most);
}

Recurrence::StartMonths Recurrence::startMonths() const {
    std::lock_guard guard(lock_);
    // The walls are of the start's zone; local starts lie within kZoneDays of them.
    const LocalSeconds margin = kZoneDays * kSecondsPerDay;
    StartMonths months{MonthOf(std::min(startWall_, extraWalls_.front()) - margin), std::nullopt};
    LocalSeconds lastWall = extraWalls_.back();
    for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
        if (rules_[rule].counted()) {
            const std::vector<LocalSeconds>& counted = countedStarts(rule);
            if (!counted.empty()) lastWall = std::max(lastWall, counted.back());
        } else if (rules_[rule].until() != kNoDate) {
            lastWall = std::max(lastWall, rules_[rule].until());
        } else {
            return months;
        }
    }
    months.last = MonthOf(lastWall + margin);
    return months;
}

std::vector<Span> Recurrence::expand(LocalSeconds from, LocalSeconds to, std::size_t most) const {
    if (to <= from) return {};
    const std::int64_t firstDay = DayOf(from) - kZoneDays, lastDay = DayOf(to - 1) + kZoneDays;
    // Walls of the margin days may come before the days asked for.
    const std::size_t wanted = most + 2 * kZoneDays * kStartsPerDay;
    std::vector<LocalSeconds> walls;
    for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
        if (!rules_[rule].counted()) {
            const std::vector<LocalSeconds> starts =
                rules_[rule].startsOnDays(firstDay, lastDay, wanted, kStartsPerDay);
            walls.insert(walls.end(), starts.begin(), starts.end());
            continue;
        }
        const std::vector<LocalSeconds>& counted = countedStarts(rule);
        walls.insert(
            walls.end(),
            std::lower_bound(counted.begin(), counted.end(), firstDay * kSecondsPerDay),
            std::lower_bound(counted.begin(), counted.end(), (lastDay + 1) * kSecondsPerDay));
    }
    walls.insert(
        walls.end(),
        std::lower_bound(extraWalls_.begin(), extraWalls_.end(), firstDay * kSecondsPerDay),
        std::lower_bound(extraWalls_.begin(), extraWalls_.end(), (lastDay + 1) * kSecondsPerDay));
    std::sort(walls.begin(), walls.end());
    walls.erase(std::unique(walls.begin(), walls.end()), walls.end());
    std::vector<Span> spans;
    {
        auto libical = LockLibical();
        for (LocalSeconds wall : walls) {
            const LocalSeconds instant = zone_ ? InstantOfWall(wall, zone_) : wall;
            const LocalSeconds start = zone_ ? WallOfInstant(instant, SystemZone()) : wall;
            if (start >= from && start < to && !isExcluded(wall, start))
                spans.push_back({start, endOf(wall, instant, start)});
        }
    }
    // Two walls of a zone's gap may become one local time.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    spans.erase(std::unique(spans.begin(), spans.end(),
                            [](const Span& a, const Span& b) { return a.start == b.start; }),
                spans.end());
    KeepFirstOfEachDay(spans);
    if (spans.size() > most) spans.resize(most);
    return spans;
}

const std::vector<LocalSeconds>& Recurrence::countedStarts(std::size_t rule) const {
    const auto [slot, added] = counted_.try_emplace(rule);
    if (added)
        slot->second = rules_[rule].startsOnDays(DayOf(startWall_), DayOf(kNoDate),
                                                 kMaxCountedStarts, kStartsPerDay);
    return slot->second;
}

LocalSeconds Recurrence::endOf(LocalSeconds wall, LocalSeconds instant, LocalSeconds start) const {
    if (!zone_) return start + wallLength_;
    if (nominalDays_) instant = InstantOfWall(wall + nominalDays_ * kSecondsPerDay, zone_);
    return std::max(start, WallOfInstant(instant + exactLength_, SystemZone()));
}

bool Recurrence::isExcluded(LocalSeconds wall, LocalSeconds start) const {
    return std::binary_search(excluded_.begin(), excluded_.end(), start) ||
           std::binary_search(excludedDays_.begin(), excludedDays_.end(), DayOf(wall));
}

}  // namespace device::pim
