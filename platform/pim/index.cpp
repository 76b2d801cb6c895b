#include "platform/pim/index.h"

#include <algorithm>
#include <tuple>

#include "platform/pim/recurrence.h"
#include "platform/pim/restriction.h"

namespace device::pim {
namespace {

std::int64_t SpanDays(const Fields& fields) {
    return LastDayOf(fields.start, fields.end) - DayOf(fields.start);
}

}  // namespace

bool StartsBefore(const Occurrence& a, const Occurrence& b) {
    return std::tie(a.start, a.end, a.series, a.originalStart) <
           std::tie(b.start, b.end, b.series, b.originalStart);
}

Snapshot::Snapshot(SeriesList series) : series_(std::move(series)) {
    for (std::uint32_t index = 0; index < series_.size(); ++index) {
        const Series& item = *series_[index];
        byOid_.emplace(item.oid, index);
        longestSpanDays_ = std::max(longestSpanDays_, SpanDays(item.master));
        for (std::size_t change = 0; change < item.overrides.size(); ++change) {
            const Fields& fields = item.overrides[change].fields;
            longestSpanDays_ = std::max(longestSpanDays_, SpanDays(fields));
            fixed_[MonthOf(fields.start)].push_back({fields.start, fields.end, index,
                                                     static_cast<std::int32_t>(change),
                                                     item.overrides[change].originalStart, true});
        }
        if (item.recurrence) {
            recurring_.push_back(index);
        } else {
            fixed_[MonthOf(item.master.start)].push_back(
                {item.master.start, item.master.end, index, -1, item.master.start, false});
        }
    }
}

std::int64_t Snapshot::find(std::uint32_t oid) const {
    const auto found = byOid_.find(oid);
    return found == byOid_.end() ? -1 : static_cast<std::int64_t>(found->second);
}

std::int64_t Snapshot::findPath(const std::filesystem::path& path) const {
    for (std::size_t index = 0; index < series_.size(); ++index)
        if (series_[index]->path == path.native()) return static_cast<std::int64_t>(index);
    return -1;
}

std::shared_ptr<const std::vector<Occurrence>> Snapshot::month(int month) const {
    std::lock_guard guard(lock_);
    if (const auto found = months_.find(month); found != months_.end()) return found->second;
    std::vector<Occurrence> occurrences;
    if (const auto found = fixed_.find(month); found != fixed_.end()) occurrences = found->second;
    for (std::uint32_t index : recurring_) {
        const Series& item = *series_[index];
        const LocalSeconds length = item.master.end - item.master.start;
        for (LocalSeconds start : *item.recurrence->startsInMonth(month))
            occurrences.push_back({start, start + length, index, -1, start, true});
    }
    std::sort(occurrences.begin(), occurrences.end(), StartsBefore);
    auto kept = std::make_shared<const std::vector<Occurrence>>(std::move(occurrences));
    months_.emplace(month, kept);
    KeepMonthsNear(months_, month);
    return kept;
}

std::vector<Occurrence> Snapshot::occurrencesFrom(std::int64_t firstDay,
                                                  std::int64_t lastDay) const {
    const LocalSeconds from = (firstDay - longestSpanDays_) * kSecondsPerDay;
    const LocalSeconds to = (lastDay + 1) * kSecondsPerDay;
    std::vector<Occurrence> result;
    if (to <= from) return result;
    for (int m = MonthOf(from), last = MonthOf(to - 1); m <= last; ++m) {
        const auto occurrences = month(m);
        auto at = std::lower_bound(occurrences->begin(), occurrences->end(), from,
                                   [](const Occurrence& o, LocalSeconds t) { return o.start < t; });
        for (; at != occurrences->end() && at->start < to; ++at) result.push_back(*at);
    }
    return result;
}

std::vector<Occurrence> Snapshot::seriesItems() const {
    std::vector<Occurrence> items;
    items.reserve(series_.size());
    for (std::uint32_t index = 0; index < series_.size(); ++index) {
        const Fields& master = series_[index]->master;
        items.push_back({master.start, master.end, index, -1, master.start, false});
    }
    std::sort(items.begin(), items.end(), StartsBefore);
    return items;
}

}  // namespace device::pim
