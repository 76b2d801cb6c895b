// The in-memory index of every series of the calendar, as an immutable
// snapshot: readers walk the snapshot they took while writers publish a new
// one. Occurrences are kept by the month they start in; a month's recurring
// occurrences are expanded when a query reaches it, and kept while the
// queries stay near it (KeepMonthsNear).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/pim/series.h"

namespace device::pim {

// What an all-day item reports as its end: 23:59 of its last day.
constexpr LocalSeconds ReportedEnd(LocalSeconds end, bool allDay) {
    return allDay ? end - 60 : end;
}

struct Occurrence {
    LocalSeconds start, end;
    std::uint32_t series;  // index in Snapshot::series()
    std::int32_t change;   // index of the series' override, -1 for none
    LocalSeconds originalStart;
    bool occurrence;  // one of a recurring series' occurrences
};

// Start order, ties by end, by series and by the original start.
bool StartsBefore(const Occurrence& a, const Occurrence& b);

class Snapshot {
public:
    using SeriesList = std::vector<std::shared_ptr<const Series>>;
    explicit Snapshot(SeriesList series);

    const SeriesList& series() const { return series_; }
    // Index in series() of the series with that OID, or -1.
    std::int64_t find(std::uint32_t oid) const;
    std::int64_t findPath(const std::filesystem::path& path) const;

    // Every occurrence whose start lies on the days [firstDay, lastDay],
    // and those that start up to the longest appointment earlier (which may
    // still reach firstDay), in start order.
    std::vector<Occurrence> occurrencesFrom(std::int64_t firstDay, std::int64_t lastDay) const;
    std::int64_t longestSpanDays() const { return longestSpanDays_; }
    // One item per series (its first occurrence, as the file writes it).
    std::vector<Occurrence> seriesItems() const;

private:
    std::shared_ptr<const std::vector<Occurrence>> month(int month) const;

    SeriesList series_;
    std::unordered_map<std::uint32_t, std::size_t> byOid_;
    std::map<int, std::vector<Occurrence>> fixed_;  // single items and overrides by month
    std::vector<std::uint32_t> recurring_;
    std::int64_t longestSpanDays_ = 0;

    // Guards months_: the render and user-interface threads may fill it at once.
    mutable std::mutex lock_;
    mutable std::map<int, std::shared_ptr<const std::vector<Occurrence>>> months_;
};

}  // namespace device::pim
