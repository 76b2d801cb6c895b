// IPOutlookItemCollection: the items of one snapshot of the index, all
// series or the occurrences that a restriction selects, in start order,
// without those of the calendars hidden when it was made.
#include <algorithm>

#include "platform/pim/com_objects.h"

namespace device::pim {
namespace {

// An item must meet both restrictions, so the larger of two minimums and the smaller of two
// maximums win: starts within 10 to 50 and within 20 to 60 become 20 to 50. Ranges that do not
// meet leave a minimum above its maximum.
DayRange Intersection(DayRange a, const DayRange& b) {
    a.startMin = std::max(a.startMin, b.startMin);
    a.startMax = std::min(a.startMax, b.startMax);
    a.endMin = std::max(a.endMin, b.endMin);
    a.endMax = std::min(a.endMax, b.endMax);
    return a;
}

// The list behind Count and Item is built on first use and kept in items_. Find keeps its own
// results and position in found_ and next_, so searching does not disturb that list.
class Collection final : public ComObject<IPOutlookItemCollection> {
public:
    Collection(std::shared_ptr<Store> store, std::shared_ptr<const Snapshot> snapshot,
               HiddenDirectories hidden, std::optional<DayRange> restriction,
               bool includeRecurrences, bool descending)
        : store_(std::move(store)),
          snapshot_(std::move(snapshot)),
          hidden_(std::move(hidden)),
          restriction_(restriction),
          includeRecurrences_(includeRecurrences),
          descending_(descending) {}

    HRESULT get_Count(int* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        *count = static_cast<int>(items().size());
        return S_OK;
    }
    HRESULT Sort(BSTR property, VARIANT_BOOL descending) override {
        // The comparison is exact, so another property or spelling is refused and the present
        // order stays.
        if (FromBstr(property) != u"[Start]") return E_INVALIDARG;
        std::lock_guard guard(lock_);
        descending_ = descending != 0;
        // Drops the list so that the next Count or Item builds it in the new direction. Results of
        // an earlier Find keep the order they were found in.
        items_.reset();
        return S_OK;
    }
    HRESULT get_IncludeRecurrences(VARIANT_BOOL* include) override {
        if (!include) return E_POINTER;
        std::lock_guard guard(lock_);
        *include = includeRecurrences_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_IncludeRecurrences(VARIANT_BOOL include) override {
        std::lock_guard guard(lock_);
        includeRecurrences_ = include != 0;
        // The choice decides where the candidates of a restriction come from, so the kept list no
        // longer holds. An earlier Find is not repeated.
        items_.reset();
        return S_OK;
    }
    HRESULT Find(BSTR restriction, IDispatch** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        const std::optional<DayRange> range = ParseRestriction(FromBstr(restriction));
        // A text that cannot be parsed returns before found_ changes, so FindNext can still
        // continue the previous search.
        if (!range) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        // A search inside a restricted collection must stay within it, hence the intersection.
        found_ = matching(restriction_ ? Intersection(*range, *restriction_) : *range);
        next_ = 0;
        return nextFound(item);
    }
    HRESULT FindNext(IDispatch** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        std::lock_guard guard(lock_);
        return nextFound(item);
    }
    HRESULT Restrict(BSTR restriction, IPOutlookItemCollection** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        const std::optional<DayRange> range = ParseRestriction(FromBstr(restriction));
        if (!range) return E_INVALIDARG;
        // The lock covers the two settings that the new collection copies. It shares this one's
        // snapshot and hidden calendars, and later changes to either collection's settings leave
        // the other alone.
        std::lock_guard guard(lock_);
        *result = NewCollection(store_, snapshot_, hidden_,
                                restriction_ ? Intersection(*range, *restriction_) : *range,
                                includeRecurrences_, descending_);
        return S_OK;
    }
    HRESULT Item(int index, IDispatch** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        std::lock_guard guard(lock_);
        const std::vector<Occurrence>& all = items();
        // Positions count from 1, so index 1 reads all[0] and an index equal to the size is the
        // last item. Testing for less than 1 first keeps a negative number from becoming a huge
        // unsigned one.
        if (index < 1 || static_cast<std::size_t>(index) > all.size()) return E_INVALIDARG;
        *item = itemOf(all[static_cast<std::size_t>(index - 1)]);
        return S_OK;
    }

    // The year's busy days of the calendars the collection shows.
    Snapshot::YearDays busyDays(int year) const { return snapshot_->busyDays(year, hidden_.get()); }

private:
    // Call with lock_ held. The reference is good only until items_ is reset, so it must not be
    // used after the lock is released. Without a restriction the list holds the series themselves,
    // whatever includeRecurrences_ says.
    const std::vector<Occurrence>& items() {
        if (!items_)
            items_ =
                restriction_ ? matching(*restriction_) : ordered(shown(snapshot_->seriesItems()));
        return *items_;
    }

    // Picks the candidates, filters them by the exact range, then removes hidden calendars and
    // applies the direction. An occurrence that starts at or after startMin also ends no earlier
    // than it, so the larger of startMin and endMin bounds the end: with 100 and 130, one running
    // from 110 to 140 can still match.
    std::vector<Occurrence> matching(const DayRange& range) const {
        const auto fits = [&](const Occurrence& o) { return range.matches(o.start, o.end); };
        std::vector<Occurrence> candidates =
            includeRecurrences_
                ? snapshot_->occurrencesFrom(std::max(range.startMin, range.endMin), range.startMax)
                : snapshot_->seriesItems();
        // Needed for both sources: the series items come without regard to the range at all.
        std::erase_if(candidates, [&](const Occurrence& o) { return !fits(o); });
        return ordered(shown(std::move(candidates)));
    }

    std::vector<Occurrence> shown(std::vector<Occurrence> items) const {
        if (!hidden_) return items;
        std::erase_if(items, [&](const Occurrence& o) {
            const std::string_view directory = snapshot_->directoryOf(o.series);
            return std::find(hidden_->begin(), hidden_->end(), directory) != hidden_->end();
        });
        return items;
    }

    // Nothing is sorted here: the items must arrive in ascending start order, which the erasing
    // steps before this preserve, and descending order is that list reversed.
    std::vector<Occurrence> ordered(std::vector<Occurrence> items) const {
        if (descending_) std::reverse(items.begin(), items.end());
        return items;
    }

    IDispatch* itemOf(const Occurrence& occurrence) const {
        return ReadAppointment(store_, snapshot_->series(occurrence.series), occurrence);
    }

    // Running out of results is not an error: the answer is S_OK with the null that the caller has
    // already stored in *item. Call with lock_ held.
    HRESULT nextFound(IDispatch** item) {
        if (next_ >= found_.size()) return S_OK;
        *item = itemOf(found_[next_++]);
        return S_OK;
    }

    // These four are fixed at construction, so busyDays can read the snapshot and the hidden list
    // without the lock.
    const std::shared_ptr<Store> store_;
    const std::shared_ptr<const Snapshot> snapshot_;
    const HiddenDirectories hidden_;
    const std::optional<DayRange> restriction_;
    // A collection may be walked from either thread.
    std::mutex lock_;
    bool includeRecurrences_;
    bool descending_;
    std::optional<std::vector<Occurrence>> items_;
    std::vector<Occurrence> found_;
    std::size_t next_ = 0;
};

}  // namespace

IPOutlookItemCollection* NewCollection(std::shared_ptr<Store> store,
                                       std::shared_ptr<const Snapshot> snapshot,
                                       HiddenDirectories hidden,
                                       std::optional<DayRange> restriction, bool includeRecurrences,
                                       bool descending) {
    // The new object carries one reference, which passes to the caller to release.
    return MakeCom<Collection>(std::move(store), std::move(snapshot), std::move(hidden),
                               restriction, includeRecurrences, descending);
}

}  // namespace device::pim

HRESULT GetBusyDays(IPOutlookItemCollection* items, int year, BYTE days[366]) {
    // The cast gives null for a null pointer as well as for another implementation of the
    // interface, so one test covers both.
    const auto* collection = dynamic_cast<const device::pim::Collection*>(items);
    if (!collection || !days) return E_INVALIDARG;
    const device::pim::Snapshot::YearDays busy = collection->busyDays(year);
    for (std::size_t day = 0; day < busy.size(); ++day) days[day] = busy[day] ? 1 : 0;
    return S_OK;
}
