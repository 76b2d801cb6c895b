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

// The calendars hidden when the search began; their appointments are left out.
class Shown {
public:
    Shown(const Snapshot& snapshot, std::shared_ptr<const std::vector<std::string>> hidden)
        : snapshot_(snapshot), hidden_(std::move(hidden)) {}
    bool operator()(std::size_t index) const {
        if (!hidden_) return true;
        const std::string_view directory = snapshot_.directoryOf(index);
        return std::find(hidden_->begin(), hidden_->end(), directory) == hidden_->end();
    }

private:
    const Snapshot& snapshot_;
    const std::shared_ptr<const std::vector<std::string>> hidden_;
};

// The row of an appointment of the snapshot as of `today`; nothing for one
// the snapshot does not hold or hides.
std::optional<FoundAppointment> RowOfOid(const Snapshot& snapshot, const Shown& shown,
                                         std::uint32_t oid, LONG today) {
    const std::int64_t index = snapshot.find(oid);
    if (index < 0 || !shown(static_cast<std::size_t>(index))) return std::nullopt;
    if (index < snapshot.wholeBase()) {
        // A packed item's all-day flag only moves its reported end by a minute.
        const PackedSeries& item = snapshot.packed()->items()[static_cast<std::size_t>(index)];
        return Row(oid, {item.start(), item.end()}, false, false, today);
    }
    const Series& series = *snapshot.wholeSeries()[index - snapshot.wholeBase()];
    const LocalSeconds from = std::int64_t{today} * kSecondsPerDay;
    std::optional<Span> span = NearestOccurrence(series, from, true);
    if (!span) span = NearestOccurrence(series, from, false);
    if (!span) return std::nullopt;
    return Row(oid, *span, series.master.allDay, series.recurring, today);
}

// The first `most` matches in reading order. The index gives the single
// appointments nearest today first: each part is read only as far as the
// rows it may add (and through the last minute read, whose rows the index
// orders by OID, not by second).
std::vector<FoundAppointment> Matches(const Snapshot& snapshot, const Shown& shown,
                                      SearchIndex& index, const std::vector<std::string>& terms,
                                      LONG today, std::size_t most) {
    std::vector<FoundAppointment> found;
    const LocalSeconds from = std::int64_t{today} * kSecondsPerDay;
    const auto add = [&](std::uint32_t oid) {
        const std::optional<FoundAppointment> row = RowOfOid(snapshot, shown, oid, today);
        if (row) found.push_back(*row);
    };
    index.matching(terms, IndexPart::kRepeating, from, [&](IndexedRow row) {
        add(row.oid);
        return true;
    });
    const auto readUpTo = [&](IndexPart part, std::size_t wanted) {
        const std::size_t first = found.size();
        std::optional<std::int32_t> lastMinute;
        index.matching(terms, part, from, [&](IndexedRow row) {
            if (lastMinute && row.minute != *lastMinute) return false;
            add(row.oid);
            if (found.size() - first >= wanted) lastMinute = row.minute;
            return true;
        });
    };
    const auto coming = [&] {
        return static_cast<std::size_t>(std::count_if(
            found.begin(), found.end(), [](const FoundAppointment& row) { return !row.earlier; }));
    };
    readUpTo(IndexPart::kComing, most);
    if (coming() < most) readUpTo(IndexPart::kEarlier, most - coming());
    std::sort(found.begin(), found.end(), ReadsBefore);
    if (found.size() > most) found.resize(most);
    return found;
}

std::vector<FoundAppointment> Agenda(const Snapshot& snapshot, const Shown& shown, LONG today) {
    const std::int64_t lastDay = today + kAgendaDays - 1;
    std::vector<FoundAppointment> agenda;
    for (const Occurrence& item : snapshot.occurrencesFrom(today, lastDay)) {
        if (!shown(item.series)) continue;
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
    const Shown shown(*snapshot, store->hiddenDirectories());
    const std::vector<std::string> terms = SearchTerms(words);
    if (terms.empty()) {
        *found = Agenda(*snapshot, shown, today);
        if (found->size() > most) found->resize(most);
        return S_OK;
    }
    const bool complete = index->filled();
    index->catchUp(snapshot);
    *found = Matches(*snapshot, shown, *index, terms, today, most);
    return complete ? S_OK : S_FALSE;
}
