// FindAppointments: the index's matches put in the order a person reads
// them, and the agenda of the days ahead.
#include "platform/pim/search.h"

#include <algorithm>
#include <optional>

#include "platform/pim/recurrence.h"
#include "platform/pim/restriction.h"
#include "platform/pim/search_index.h"
#include "platform/pim/search_text.h"

namespace device::pim {
namespace {

// How far a series is followed from today for its next and last occurrence.
constexpr int kSearchedMonths = 10 * 12;

// The occurrence of a series nearest to `from`: the first starting at or
// after it (`forward`), or the last starting before it.
std::optional<Span> NearestOccurrence(const Series& series, LocalSeconds from, bool forward) {
    std::optional<Span> nearest;
    const auto consider = [&](LocalSeconds start, LocalSeconds end) {
        if ((start >= from) != forward) return;
        if (!nearest || (forward ? start < nearest->start : start > nearest->start))
            nearest = Span{start, end};
    };
    for (const Override& change : series.overrides)
        consider(change.fields.start, change.fields.end);
    if (!series.recurrence) {
        consider(series.master.start, series.master.end);
        return nearest;
    }
    const int first = MonthOf(from);
    for (int step = 0; step < kSearchedMonths; ++step) {
        const auto spans = series.recurrence->inMonth(forward ? first + step : first - step);
        const auto found =
            std::lower_bound(spans->begin(), spans->end(), from,
                             [](const Span& span, LocalSeconds time) { return span.start < time; });
        if (forward && found != spans->end()) {
            consider(found->start, found->end);
            break;
        }
        if (!forward && found != spans->begin()) {
            consider(std::prev(found)->start, std::prev(found)->end);
            break;
        }
    }
    return nearest;
}

FoundAppointment Row(std::uint32_t oid, const Span& span, bool allDay, bool recurring, LONG today) {
    const LocalSeconds end = ReportedEnd(span.end, allDay);
    return {static_cast<LONG>(oid),
            static_cast<LONG>(DayOf(span.start)),
            ToDate(span.start),
            ToDate(end),
            recurring,
            DayOf(span.start) < today};
}

// Upcoming rows nearest first, then the earlier ones most recent first.
bool ReadsBefore(const FoundAppointment& a, const FoundAppointment& b) {
    if (a.earlier != b.earlier) return !a.earlier;
    if (a.start != b.start) return a.earlier ? a.start > b.start : a.start < b.start;
    return a.oid < b.oid;
}

// The `most` first rows of each part in reading order; the others go.
void KeepNearest(std::vector<FoundAppointment>& found, std::size_t most) {
    const auto earlier = std::partition(found.begin(), found.end(),
                                        [](const FoundAppointment& row) { return !row.earlier; });
    const auto cut = [&](auto first, auto last) {
        if (static_cast<std::size_t>(last - first) > most) {
            std::nth_element(first, first + most, last, ReadsBefore);
            return first + most;
        }
        return last;
    };
    const auto comingEnd = cut(found.begin(), earlier);
    const auto earlierEnd = cut(earlier, found.end());
    found.erase(std::move(earlier, earlierEnd, comingEnd), found.end());
    std::sort(found.begin(), found.end(), ReadsBefore);
}

// The OIDs of the index's answer as a set that answers in a step or two:
// open addressing over a power of two at least twice their number.
class OidSet {
public:
    explicit OidSet(const std::vector<std::uint32_t>& oids) {
        std::size_t size = 16;
        while (size < 2 * oids.size()) size *= 2;
        slots_.assign(size, 0);
        for (std::uint32_t oid : oids) {
            if (oid == 0) continue;  // an unsaved item's; no stored row has it
            std::size_t at = slotOf(oid);
            while (slots_[at] != 0 && slots_[at] != oid) at = (at + 1) & (size - 1);
            slots_[at] = oid;
        }
    }
    bool contains(std::uint32_t oid) const {
        for (std::size_t at = slotOf(oid); slots_[at] != 0; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at] == oid) return true;
        return false;
    }

private:
    std::size_t slotOf(std::uint32_t oid) const {
        return (oid * 0x9E3779B1u) & (slots_.size() - 1);
    }
    std::vector<std::uint32_t> slots_;
};

std::vector<FoundAppointment> Matches(const Snapshot& snapshot,
                                      const std::vector<std::uint32_t>& oids, LONG today,
                                      std::size_t most) {
    std::vector<FoundAppointment> found;
    found.reserve(oids.size());
    const LocalSeconds from = std::int64_t{today} * kSecondsPerDay;
    const OidSet matching(oids);
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries& item) {
        // A packed item's all-day flag only moves its reported end by a minute.
        if (matching.contains(item.oid()))
            found.push_back(Row(item.oid(), {item.start(), item.end()}, false, false, today));
    });
    for (const auto& series : snapshot.wholeSeries()) {
        if (!matching.contains(series->oid)) continue;
        std::optional<Span> span = NearestOccurrence(*series, from, true);
        if (!span) span = NearestOccurrence(*series, from, false);
        if (span)
            found.push_back(
                Row(series->oid, *span, series->master.allDay, series->recurring, today));
    }
    KeepNearest(found, most);
    return found;
}

std::vector<FoundAppointment> Agenda(const Snapshot& snapshot, LONG today) {
    const std::int64_t lastDay = today + kAgendaDays - 1;
    std::vector<FoundAppointment> agenda;
    for (const Occurrence& item : snapshot.occurrencesFrom(today, lastDay)) {
        const std::shared_ptr<const Series> series = snapshot.series(item.series);
        if (!series) continue;
        const bool allDay =
            item.change >= 0 ? series->overrides[item.change].fields.allDay : series->master.allDay;
        const LocalSeconds end = ReportedEnd(item.end, allDay);
        const std::int64_t first = std::max<std::int64_t>(today, DayOf(item.start));
        const std::int64_t last = std::min(lastDay, LastDayOf(item.start, end));
        for (std::int64_t day = first; day <= last; ++day)
            agenda.push_back({static_cast<LONG>(series->oid), static_cast<LONG>(day),
                              ToDate(item.start), ToDate(end), series->recurring, false});
    }
    std::stable_sort(
        agenda.begin(), agenda.end(),
        [](const FoundAppointment& a, const FoundAppointment& b) { return a.day < b.day; });
    return agenda;
}

// A hidden calendar's appointments are found nowhere, as the folder's
// collections leave them out.
void LeaveOutHidden(const Store& store, const Snapshot& snapshot,
                    std::vector<FoundAppointment>& found) {
    const std::shared_ptr<const std::vector<std::string>> hidden = store.hiddenDirectories();
    if (!hidden || hidden->empty()) return;
    std::erase_if(found, [&](const FoundAppointment& row) {
        const std::int64_t index = snapshot.find(static_cast<std::uint32_t>(row.oid));
        return index >= 0 &&
               std::find(hidden->begin(), hidden->end(),
                         snapshot.directoryOf(static_cast<std::size_t>(index))) != hidden->end();
    });
}

}  // namespace
}  // namespace device::pim

HRESULT FindAppointments(IPOutlookApp* app, std::u16string_view words, LONG today, std::size_t most,
                         std::vector<FoundAppointment>* found) {
    using namespace device::pim;
    if (!found) return E_POINTER;
    found->clear();
    const auto [store, index] = SearchOfApplication(app);
    if (!store || !index) return E_FAIL;
    const std::shared_ptr<const Snapshot> snapshot = store->snapshot();
    const std::vector<std::string> terms = SearchTerms(words);
    if (terms.empty()) {
        *found = Agenda(*snapshot, today);
        LeaveOutHidden(*store, *snapshot, *found);
        return S_OK;
    }
    const bool complete = index->filled();
    *found = Matches(*snapshot, index->matching(terms, snapshot), today, most);
    LeaveOutHidden(*store, *snapshot, *found);
    return complete ? S_OK : S_FALSE;
}
