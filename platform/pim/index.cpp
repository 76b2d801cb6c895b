/*
 * Tells which appointments fall in a month, a range of days or a year, and finds series by oid,
 * path or UID. A PackedList holds compact items sorted by name, with index lists by start, by oid
 * and, for long items, by end. A Snapshot lays whole series over such a list: numbers below
 * wholeBase_ are packed items, the others whole series, and gone_ marks packed items that no
 * longer count. Its constructor sets long items apart from short ones; month() builds and keeps
 * one month, and appendFrom joins months and long items for occurrencesFrom and busyDays.
 */
#include "platform/pim/index.h"

#include <algorithm>
#include <tuple>

#include "platform/pim/recurrence.h"
#include "platform/pim/restriction.h"

namespace device::pim {
namespace {

std::int64_t SpanDays(LocalSeconds start, LocalSeconds end) {
    return LastDayOf(start, end) - DayOf(start);
}
std::int64_t SpanDays(const Fields& fields) { return SpanDays(fields.start, fields.end); }

bool NameOrder(const PackedSeries& a, const PackedSeries& b) {
    return std::make_tuple(a.collection(), a.name()) < std::make_tuple(b.collection(), b.name());
}

// Whether `order` holds each of [0, count) once, in the order `before`.
template <class Before>
bool IsOrderOf(const std::vector<std::uint32_t>& order, std::size_t count, Before before) {
    // With the right size, no number out of range and none twice, all of [0, count) must be there.
    // `before` gets only checked indices, since order[i - 1] passed in the round before.
    if (order.size() != count) return false;
    std::vector<bool> seen(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (order[i] >= count || seen[order[i]]) return false;
        seen[order[i]] = true;
        if (i > 0 && !before(order[i - 1], order[i])) return false;
    }
    return true;
}

// A generated occurrence of series `index`: as the rule gives it, or as
// the latest earlier change of this and future occurrences moves it.
Occurrence Generated(const Series& series, std::uint32_t index, const Span& span) {
    const Override* latest = nullptr;
    std::int32_t change = -1;
    for (std::size_t at = 0; at < series.overrides.size(); ++at) {
        const Override& candidate = series.overrides[at];
        // Strictly earlier, so a change does not move a generated occurrence at its own original
        // start. Of two changes with the same original start, the first in the list is kept.
        if (candidate.thisAndFuture && candidate.originalStart < span.start &&
            (!latest || candidate.originalStart > latest->originalStart)) {
            latest = &candidate;
            change = static_cast<std::int32_t>(at);
        }
    }
    if (!latest) return {span.start, span.end, index, -1, span.start, true};
    // The change's shift is added to the rule's start, and its length replaces the rule's. A
    // change that moves a 10:00 start to 11:30 and lasts one hour turns a later occurrence from
    // 10:00 to 10:30 into one from 11:30 to 12:30.
    const LocalSeconds start = span.start + latest->fields.start - latest->originalStart;
    return {start, start + latest->fields.end - latest->fields.start, index, change, span.start,
            true};
}

}  // namespace

bool StartsBefore(const Occurrence& a, const Occurrence& b) {
    return std::tie(a.start, a.end, a.series, a.originalStart) <
           std::tie(b.start, b.end, b.series, b.originalStart);
}

PackedList::PackedList(std::vector<std::string> collections, std::vector<PackedSeries> items,
                       std::vector<std::uint32_t> byStart)
    : collections_(std::move(collections)), items_(std::move(items)), byStart_(std::move(byStart)) {
    if (!std::is_sorted(items_.begin(), items_.end(), NameOrder)) {
        std::sort(items_.begin(), items_.end(), NameOrder);
        // The given order holds positions in the unsorted list, which the sort has just made
        // meaningless.
        byStart_.clear();
    }
    byOid_.reserve(items_.size());
    for (std::uint32_t index = 0; index < items_.size(); ++index) {
        byOid_.emplace_back(items_[index].oid(), index);
        const std::int64_t span = SpanDays(items_[index].start(), items_[index].end());
        // Long items get a list of their own, so that a single very long one does not raise
        // shortSpanDays_ and with it the number of days that appendFrom reads back.
        if (span > kShortSpanDays)
            longByEnd_.push_back(index);
        else
            shortSpanDays_ = std::max(shortSpanDays_, span);
    }
    std::sort(byOid_.begin(), byOid_.end());
    std::sort(longByEnd_.begin(), longByEnd_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return items_[a].end() < items_[b].end();
    });
    // The index as last part makes this a strict order, as IsOrderOf needs: items with equal times
    // still have one right order. A given order that passes the check saves the sort below.
    const auto startOrder = [this](std::uint32_t a, std::uint32_t b) {
        return std::make_tuple(items_[a].start(), items_[a].end(), a) <
               std::make_tuple(items_[b].start(), items_[b].end(), b);
    };
    if (IsOrderOf(byStart_, items_.size(), startOrder)) return;
    byStart_.resize(items_.size());
    for (std::uint32_t index = 0; index < items_.size(); ++index) byStart_[index] = index;
    std::sort(byStart_.begin(), byStart_.end(), startOrder);
}

std::string PackedList::pathOf(const PackedSeries& item) const {
    std::string path = collections_[item.collection()];
    return path.append(1, '/').append(item.name());
}

// The reverse of pathOf: the text before the last slash must be one of the collections, and the
// rest a name in it. A path without a slash finds nothing.
std::optional<std::uint32_t> PackedList::find(std::string_view path) const {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view directory = path.substr(0, slash), name = path.substr(slash + 1);
    const auto collection = std::find(collections_.begin(), collections_.end(), directory);
    if (collection == collections_.end()) return std::nullopt;
    const auto key =
        std::make_tuple(static_cast<std::uint16_t>(collection - collections_.begin()), name);
    const auto found = std::lower_bound(
        items_.begin(), items_.end(), key, [](const PackedSeries& item, const auto& wanted) {
            return std::make_tuple(item.collection(), item.name()) < wanted;
        });
    if (found == items_.end() || std::make_tuple(found->collection(), found->name()) != key)
        return std::nullopt;
    return static_cast<std::uint32_t>(found - items_.begin());
}

std::optional<std::uint32_t> PackedList::findOid(std::uint32_t oid) const {
    const auto found = std::lower_bound(byOid_.begin(), byOid_.end(), std::make_pair(oid, 0u));
    if (found == byOid_.end() || found->first != oid) return std::nullopt;
    return found->second;
}

Snapshot::Snapshot(std::shared_ptr<const PackedList> packed, std::vector<bool> gone,
                   SeriesList series)
    : packed_(std::move(packed)), gone_(std::move(gone)), series_(std::move(series)) {
    if (packed_) {
        wholeBase_ = static_cast<std::uint32_t>(packed_->items().size());
        gone_.resize(wholeBase_);
        shortSpanDays_ = packed_->shortSpanDays();
        for (std::uint32_t index : packed_->longByEnd()) {
            const PackedSeries& item = packed_->items()[index];
            if (!gone_[index])
                longByEnd_.push_back({item.start(), item.end(), index, -1, item.start(), false});
        }
    }
    // A long occurrence is kept both by month and in longByEnd_. appendFrom takes it from the
    // second only if it starts before the time from which it reads the months, so it does not come
    // out twice.
    const auto addFixed = [this](const Occurrence& occurrence) {
        fixed_[MonthOf(occurrence.start)].push_back(occurrence);
        const std::int64_t span = SpanDays(occurrence.start, occurrence.end);
        if (span > kShortSpanDays)
            longByEnd_.push_back(occurrence);
        else
            shortSpanDays_ = std::max(shortSpanDays_, span);
    };
    for (std::uint32_t at = 0; at < series_.size(); ++at) {
        const Series& item = *series_[at];
        const std::uint32_t index = wholeBase_ + at;
        byOid_.emplace(item.oid, index);
        for (std::size_t change = 0; change < item.overrides.size(); ++change) {
            const Fields& fields = item.overrides[change].fields;
            addFixed({fields.start, fields.end, index, static_cast<std::int32_t>(change),
                      item.overrides[change].originalStart, true});
        }
        if (!item.recurrence) {
            addFixed({item.master.start, item.master.end, index, -1, item.master.start, false});
            continue;
        }
        // Its occurrences last about as long as its first one.
        const std::int64_t span = SpanDays(item.master) + 1;
        // The day added above leaves room for an occurrence that reaches one day further than the
        // first. A long series stays out of the month lists, so month() gives only its changed
        // occurrences; appendFrom expands the rule for the days asked.
        if (span > kShortSpanDays) {
            longSeries_.push_back(index);
            continue;
        }
        addRecurring(index, item.recurrence->startMonths());
        shortSpanDays_ = std::max(shortSpanDays_, span);
    }
    std::sort(longByEnd_.begin(), longByEnd_.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.end < b.end; });
}

void Snapshot::addRecurring(std::uint32_t index, const Recurrence::StartMonths& months) {
    // A month asks only the series that can start in it: a calendar of
    // many short series does not expand every one of them for each month.
    constexpr int kMonthsListed = 24;
    // Both ends count: a series from month 100 to 123 has a difference of 23 and is listed in 24
    // months, while one that runs to month 124, or has no last month, is asked for whichever month
    // is built.
    if (!months.last || *months.last - months.first >= kMonthsListed) {
        recurring_.push_back(index);
        return;
    }
    for (int month = months.first; month <= *months.last; ++month)
        recurringByMonth_[month].push_back(index);
}

// A call for a packed item unpacks a new Series, so two calls give different objects, while whole
// series are shared. Null means that the packed item is gone.
std::shared_ptr<const Series> Snapshot::series(std::size_t index) const {
    if (index >= wholeBase_) return series_[index - wholeBase_];
    if (gone_[index]) return nullptr;
    const PackedSeries& item = packed_->items()[index];
    return std::make_shared<const Series>(item.unpack(packed_->collections()[item.collection()]));
}

// Whole series are asked first, so one of them hides a packed item with the same oid. The type is
// signed because -1 stands for nothing found.
std::int64_t Snapshot::find(std::uint32_t oid) const {
    if (const auto found = byOid_.find(oid); found != byOid_.end()) return found->second;
    if (!packed_) return -1;
    const std::optional<std::uint32_t> index = packed_->findOid(oid);
    return index && !gone_[*index] ? std::int64_t{*index} : -1;
}

std::int64_t Snapshot::findPath(std::string_view path) const {
    for (std::size_t at = 0; at < series_.size(); ++at)
        if (series_[at]->path == path) return static_cast<std::int64_t>(wholeBase_ + at);
    if (!packed_) return -1;
    const std::optional<std::uint32_t> index = packed_->find(path);
    return index && !gone_[*index] ? std::int64_t{*index} : -1;
}

std::string Snapshot::pathOf(std::size_t index) const {
    if (index >= wholeBase_) return series_[index - wholeBase_]->path;
    return packed_->pathOf(packed_->items()[index]);
}

// The view points into data that the snapshot holds and must not outlive it. For a path without a
// slash, rfind gives npos and std::min cuts that to the full length, so the whole path is
// returned.
std::string_view Snapshot::directoryOf(std::size_t index) const {
    if (index < wholeBase_) return packed_->collections()[packed_->items()[index].collection()];
    const std::string_view path = series_[index - wholeBase_]->path;
    return path.substr(0, std::min(path.size(), path.rfind('/')));
}

FileStamp Snapshot::stampOf(std::size_t index) const {
    return index >= wholeBase_ ? series_[index - wholeBase_]->stamp
                               : packed_->items()[index].stamp();
}

std::int64_t Snapshot::findUid(std::string_view uid) const {
    for (std::size_t at = 0; at < series_.size(); ++at)
        if (series_[at]->uid == uid) return static_cast<std::int64_t>(wholeBase_ + at);
    std::int64_t found = -1;
    forEachPacked([&](std::uint32_t index, const PackedSeries& item) {
        if (found < 0 && item.uid() == uid) found = index;
    });
    return found;
}

void Snapshot::addPackedMonth(int month, std::vector<Occurrence>& occurrences) const {
    if (!packed_) return;
    const LocalSeconds from = MonthStart(month), to = MonthStart(month + 1);
    const std::vector<PackedSeries>& items = packed_->items();
    const std::vector<std::uint32_t>& byStart = packed_->byStart();
    // In order of start, the month is one unbroken run. Its end is exclusive: a start at midnight
    // on the 1st belongs to the new month only.
    auto at = std::lower_bound(
        byStart.begin(), byStart.end(), from,
        [&](std::uint32_t index, LocalSeconds time) { return items[index].start() < time; });
    for (; at != byStart.end() && items[*at].start() < to; ++at)
        if (!gone_[*at])
            occurrences.push_back(
                {items[*at].start(), items[*at].end(), *at, -1, items[*at].start(), false});
}

std::shared_ptr<const std::vector<Occurrence>> Snapshot::month(int month) const {
    // Held while the month is built, so that two threads do not build the same one. Code that
    // holds lock_ must not call this.
    std::lock_guard guard(lock_);
    if (const auto found = months_.find(month); found != months_.end()) return found->second;
    std::vector<Occurrence> occurrences;
    addPackedMonth(month, occurrences);
    if (const auto found = fixed_.find(month); found != fixed_.end())
        occurrences.insert(occurrences.end(), found->second.begin(), found->second.end());
    const auto addRecurring = [&](const std::vector<std::uint32_t>& indices) {
        for (std::uint32_t index : indices) {
            const Series& item = *series_[index - wholeBase_];
            for (const Span& span : *item.recurrence->inMonth(month))
                occurrences.push_back(Generated(item, index, span));
        }
    };
    addRecurring(recurring_);
    if (const auto listed = recurringByMonth_.find(month); listed != recurringByMonth_.end())
        addRecurring(listed->second);
    std::sort(occurrences.begin(), occurrences.end(), StartsBefore);
    // Shared, so that a caller can go on reading the month even if it leaves the map.
    auto kept = std::make_shared<const std::vector<Occurrence>>(std::move(occurrences));
    months_.emplace(month, kept);
    KeepMonthsNear(months_, month);
    return kept;
}

// Appends what may touch firstDay to lastDay, and returns where the part read from the months
// begins. The result can hold more than was asked: a short item that starts before firstDay is
// included even if it has ended by then, so a caller that needs exact days checks the ends itself,
// as busyDays does.
std::size_t Snapshot::appendFrom(std::int64_t firstDay, std::int64_t lastDay,
                                 std::vector<Occurrence>& result) const {
    // With shortSpanDays_ at 2 and firstDay at 100, reading starts at day 98: a span of two days
    // from there still reaches day 100, and one from day 97 does not.
    const LocalSeconds from = (firstDay - shortSpanDays_) * kSecondsPerDay;
    const LocalSeconds to = (lastDay + 1) * kSecondsPerDay;
    if (to <= from) return result.size();
    // What starts before `from` and may reach firstDay is long.
    const LocalSeconds reach = firstDay * kSecondsPerDay;
    // The list is in order of end, so the search skips all that ended before firstDay. Starts at
    // or after `from` are left to the months below, which hold them too.
    for (auto at = std::lower_bound(longByEnd_.begin(), longByEnd_.end(), reach,
                                    [](const Occurrence&o, LocalSeconds t) { return o.end < t; });
         at != longByEnd_.end(); ++at)
        if (at->start < from) result.push_back(*at);
    for (std::uint32_t index : longSeries_) {
        const Series& item = *series_[index - wholeBase_];
        const LocalSeconds length = item.master.end - item.master.start;
        // An occurrence as long as the first must start by reach - length to touch firstDay; the
        // further day allows for slightly longer ones. No test against `from` is needed, since the
        // months do not hold these.
        for (const Span& span : item.recurrence->startingBetween(reach - length - kSecondsPerDay,
                                                                 to, kMostLongOccurrences))
            if (span.end >= reach) result.push_back(Generated(item, index, span));
    }
    const std::size_t fromMonths = result.size();
    // `to` is exclusive: for a range that ends on 31 January it is midnight on 1 February, and to
    // - 1 keeps February from being built for nothing.
    for (int m = MonthOf(from), last = MonthOf(to - 1); m <= last; ++m) {
        const auto occurrences = month(m);
        auto at = std::lower_bound(occurrences->begin(), occurrences->end(), from,
                                   [](const Occurrence& o, LocalSeconds t) { return o.start < t; });
        for (; at != occurrences->end() && at->start < to; ++at) result.push_back(*at);
    }
    return fromMonths;
}

std::vector<Occurrence> Snapshot::occurrencesFrom(std::int64_t firstDay,
                                                  std::int64_t lastDay) const {
    std::vector<Occurrence> result;
    const auto fromMonths = static_cast<std::ptrdiff_t>(appendFrom(firstDay, lastDay, result));
    const auto months = result.begin() + fromMonths;
    std::sort(result.begin(), months, StartsBefore);
    // Each month is in order; a change of this and future occurrences may
    // still move them past others.
    if (!std::is_sorted(months, result.end(), StartsBefore))
        std::sort(months, result.end(), StartsBefore);
    // The merge needs both parts in order. The long items came by end and then series by series,
    // hence their full sort above.
    std::inplace_merge(result.begin(), months, result.end(), StartsBefore);
    return result;
}

Snapshot::YearDays Snapshot::busyDays(int year, const std::vector<std::string>* hidden) const {
    const bool everySeries = hidden == nullptr || hidden->empty();
    // Only the answer without hidden collections is kept, since the map is keyed by year alone.
    // The lock is let go before appendFrom runs, because month() takes it.
    if (everySeries) {
        std::lock_guard guard(lock_);
        if (const auto kept = busyYears_.find(year); kept != busyYears_.end()) return kept->second;
    }
    const auto leftOut = [&](const Occurrence& o) {
        return !everySeries &&
               std::find(hidden->begin(), hidden->end(), directoryOf(o.series)) != hidden->end();
    };
    const std::int64_t first = DayOf(FromCivil({year, 1, 1, 0, 0, 0}));
    const std::int64_t days = DayOf(FromCivil({year + 1, 1, 1, 0, 0, 0})) - first;
    constexpr std::int64_t kDaysAsked = 365;  // as the year view asks: to 1 January or 31 December
    YearDays busy;
    // In any order: each occurrence only marks days.
    std::vector<Occurrence> found;
    appendFrom(first, first + kDaysAsked, found);
    for (const Occurrence& o : found) {
        if (cancelledOf(o)) continue;  // called off: not busy
        // An all-day item counts to the end it reports (as the year view
        // reads it), which gives another last day only for an end in the
        // first minute of a day: the others are not read.
        const LocalSeconds endOfDay = o.end - DayOf(o.end) * kSecondsPerDay;
        // An end 30 seconds past midnight gives 30 and is looked up; one at midnight exactly gives
        // 0 and is not.
        const bool allDay = endOfDay >= 1 && endOfDay <= 60 && allDayOf(o);
        const std::int64_t startDay = DayOf(o.start),
                           lastDay = LastDayOf(o.start, ReportedEnd(o.end, allDay));
        if (startDay > first + kDaysAsked || lastDay < first || leftOut(o)) continue;
        // Cut to the year, so that the bit number stays between 0 and days - 1: an item from 30
        // December to 2 January sets bits 0 and 1 of the new year.
        for (std::int64_t day = std::max(startDay, first),
                          end = std::min(lastDay, first + days - 1);
             day <= end; ++day)
            busy.set(static_cast<std::size_t>(day - first));
    }
    if (!everySeries) return busy;
    std::lock_guard guard(lock_);
    busyYears_.emplace(year, busy);
    return busy;
}

// For whole series only: a number below wholeBase_ would wrap around in the subtraction, which is
// why allDayOf and cancelledOf test it first. In a generated occurrence `change` names the change
// that moved it, so that change's fields count here too.
const Fields& Snapshot::wholeFieldsOf(const Occurrence& o) const {
    const Series& series = *series_[o.series - wholeBase_];
    return o.change >= 0 ? series.overrides[static_cast<std::size_t>(o.change)].fields
                         : series.master;
}

bool Snapshot::allDayOf(const Occurrence& o) const {
    if (o.series < wholeBase_) return packed_->items()[o.series].allDay();
    return wholeFieldsOf(o).allDay;
}

// A cancelled series is never packed.
bool Snapshot::cancelledOf(const Occurrence& o) const {
    return o.series >= wholeBase_ && wholeFieldsOf(o).cancelled;
}

// Gives a series once, at the times of its master; neither its rule nor its changes are expanded.
std::vector<Occurrence> Snapshot::seriesItems() const {
    std::vector<Occurrence> items;
    items.reserve(wholeBase_ + series_.size());
    forEachPacked([&](std::uint32_t index, const PackedSeries& item) {
        items.push_back({item.start(), item.end(), index, -1, item.start(), false});
    });
    for (std::uint32_t at = 0; at < series_.size(); ++at) {
        const Fields& master = series_[at]->master;
        items.push_back({master.start, master.end, wholeBase_ + at, -1, master.start, false});
    }
    std::sort(items.begin(), items.end(), StartsBefore);
    return items;
}

}  // namespace device::pim
