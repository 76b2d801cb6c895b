// The in-memory index of every series of the calendar, as an immutable
// snapshot: readers walk the snapshot they took while writers publish a new
// one. The plain appointments of a start are packed (packed_series.h) in a
// list that the snapshots after it share; what was read since, and every
// series that repeats, is kept whole. Occurrences are found by the month
// they start in; a month's recurring occurrences are expanded when a query
// reaches it, and kept while the queries stay near it (KeepMonthsNear).
#pragma once

#include <bitset>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pim/packed_series.h"
#include "platform/pim/recurrence.h"
#include "platform/pim/series.h"

namespace device::pim {

// What an all-day item reports as its end: 23:59 of its last day.
constexpr LocalSeconds ReportedEnd(LocalSeconds end, bool allDay) {
    return allDay ? end - 60 : end;
}

struct Occurrence {
    LocalSeconds start, end;
    std::uint32_t series;  // index in the snapshot
    std::int32_t change;   // index of the series' override, -1 for none
    LocalSeconds originalStart;
    bool occurrence;  // one of a recurring series' occurrences
};

// Items that cover more days than this are found by their end, not by
// looking back from the days asked for.
constexpr std::int64_t kShortSpanDays = 7;
// More of one series at once than a real calendar has: each one covers
// every day of a view, which cannot show them all.
constexpr std::size_t kMostLongOccurrences = 8;

// Start order, ties by end, by series and by the original start.
bool StartsBefore(const Occurrence& a, const Occurrence& b);

// The plain appointments of one reading of the calendar.
class PackedList {
public:
    // `items` in the order of their collections and names; `byStart` as
    // byStart() gave it, when known (it is checked).
    PackedList(std::vector<std::string> collections, std::vector<PackedSeries> items,
               std::vector<std::uint32_t> byStart = {});

    const std::vector<std::string>& collections() const { return collections_; }
    const std::vector<PackedSeries>& items() const { return items_; }
    std::string pathOf(const PackedSeries& item) const;
    // The index of the item of that file, or nullopt.
    std::optional<std::uint32_t> find(std::string_view path) const;
    std::optional<std::uint32_t> findOid(std::uint32_t oid) const;
    // The items' indices in start order.
    const std::vector<std::uint32_t>& byStart() const { return byStart_; }
    // The longest span of the items no longer than kShortSpanDays, and the
    // longer ones, by end.
    std::int64_t shortSpanDays() const { return shortSpanDays_; }
    const std::vector<std::uint32_t>& longByEnd() const { return longByEnd_; }

private:
    std::vector<std::string> collections_;
    std::vector<PackedSeries> items_;
    std::vector<std::uint32_t> byStart_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byOid_;  // (OID, index), by OID
    std::int64_t shortSpanDays_ = 0;
    std::vector<std::uint32_t> longByEnd_;
};

class Snapshot {
public:
    using SeriesList = std::vector<std::shared_ptr<const Series>>;
    explicit Snapshot(SeriesList series) : Snapshot(nullptr, {}, std::move(series)) {}
    // The packed items (those marked in `gone` are none any more) and the
    // whole series; series are numbered after the packed items.
    Snapshot(std::shared_ptr<const PackedList> packed, std::vector<bool> gone, SeriesList series);

    const std::shared_ptr<const PackedList>& packed() const { return packed_; }
    const std::vector<bool>& gone() const { return gone_; }
    const SeriesList& wholeSeries() const { return series_; }
    // The number of the first whole series.
    std::uint32_t wholeBase() const { return wholeBase_; }

    // The series numbered `index` (a packed one unpacked); null for a gone one.
    std::shared_ptr<const Series> series(std::size_t index) const;
    // The number of the series with that OID, or that file, or -1.
    std::int64_t find(std::uint32_t oid) const;
    std::int64_t findPath(std::string_view path) const;
    std::string pathOf(std::size_t index) const;
    // The directory of the series' file (its collection), without a copy.
    std::string_view directoryOf(std::size_t index) const;
    FileStamp stampOf(std::size_t index) const;
    // The number of the series of that UID (in any collection), or -1.
    std::int64_t findUid(std::string_view uid) const;
    // Calls `visit` with every packed item that is still there, and its number.
    template <class Visit>
    void forEachPacked(Visit visit) const {
        if (!packed_) return;
        for (std::uint32_t index = 0; index < wholeBase_; ++index)
            if (!gone_[index]) visit(index, packed_->items()[index]);
    }

    // Every occurrence whose start lies on the days [firstDay, lastDay],
    // and those that start earlier and may still reach firstDay, in start
    // order. Its cost does not depend on how long the longest item is: the
    // items longer than kShortSpanDays are found by their end, and of a
    // series of such items the first kMostLongOccurrences that reach the days.
    std::vector<Occurrence> occurrencesFrom(std::int64_t firstDay, std::int64_t lastDay) const;
    // The days of `year` that an occurrence covers (bit d: its day d, 0 for
    // 1 January), from the occurrences that start on the year's first day
    // to 365 days later and reach into it, each from the day of its start
    // to its last day (LastDayOf). Worked out once per year and snapshot;
    // with `hidden`, leaving out the series in those directories (not kept).
    using YearDays = std::bitset<366>;
    YearDays busyDays(int year, const std::vector<std::string>* hidden = nullptr) const;
    // One item per series (its first occurrence, as the file writes it).
    std::vector<Occurrence> seriesItems() const;

private:
    // Appends what occurrencesFrom gives, unordered: first the long items,
    // then from the position it answers the months' occurrences.
    std::size_t appendFrom(std::int64_t firstDay, std::int64_t lastDay,
                           std::vector<Occurrence>& result) const;
    std::shared_ptr<const std::vector<Occurrence>> month(int month) const;
    void addPackedMonth(int month, std::vector<Occurrence>& occurrences) const;
    void addRecurring(std::uint32_t index, const Recurrence::StartMonths& months);
    // The fields of an occurrence of a whole series (its override's, if any).
    const Fields& wholeFieldsOf(const Occurrence& occurrence) const;
    bool allDayOf(const Occurrence& occurrence) const;
    bool cancelledOf(const Occurrence& occurrence) const;

    std::shared_ptr<const PackedList> packed_;
    std::vector<bool> gone_;
    std::uint32_t wholeBase_ = 0;
    SeriesList series_;
    std::unordered_map<std::uint32_t, std::uint32_t> byOid_;  // of the whole series
    std::map<int, std::vector<Occurrence>> fixed_;  // their single items and overrides by month
    // The series of short occurrences: those without end or that start
    // over more than two years, and by month the others, in each month
    // they can start in.
    std::vector<std::uint32_t> recurring_;
    std::map<int, std::vector<std::uint32_t>> recurringByMonth_;
    std::int64_t shortSpanDays_ = 0;
    std::vector<Occurrence> longByEnd_;      // the long single items and changed occurrences
    std::vector<std::uint32_t> longSeries_;  // the series of long occurrences

    // Guards months_: the render and user-interface threads may fill it at once.
    mutable std::mutex lock_;
    mutable std::map<int, std::shared_ptr<const std::vector<Occurrence>>> months_;
    mutable std::map<int, YearDays> busyYears_;  // guarded by lock_
};

}  // namespace device::pim
