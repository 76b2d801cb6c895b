// IRecurrencePattern, IExceptions and IException: a series' repeat rule as
// a form edits it (kept on the appointment until it is saved), the lookup of
// one occurrence, and the changed and deleted occurrences.
#include <algorithm>

#include "platform/pim/com_objects.h"
#include "platform/pim/recurrence.h"

namespace device::pim {
namespace {

// The series of an appointment as its file holds it, notes included.
std::shared_ptr<const Series> SeriesOfItem(const Store* store, IAppointment* appointment) {
    // The result is null when there is no store, the item has no state, or its oid is 0.
    // GetOccurrence turns that null into E_INVALIDARG, and get_Exceptions turns it into an empty
    // list.
    const std::optional<AppointmentState> state = StateOfItem(appointment);
    if (!store || !state || state->oid == 0) return nullptr;
    return store->readSeries(state->oid);
}

// Stands for either a changed or a deleted occurrence, and changed_ alone decides which: a state
// present means changed, none means deleted. Nothing is looked up later, so the object keeps
// answering from what the list gave it.
class ExceptionItem final : public ComObject<IException> {
public:
    ExceptionItem(std::shared_ptr<Store> store, std::optional<AppointmentState> changed,
                  LocalSeconds originalStart)
        : store_(std::move(store)), changed_(std::move(changed)), originalStart_(originalStart) {}

    HRESULT get_AppointmentItem(IAppointment** appointment) override {
        if (!appointment) return E_POINTER;
        *appointment = changed_ ? NewAppointment(store_, *changed_) : nullptr;
        // A deleted occurrence has no appointment to hand out, so the caller gets null together
        // with E_FAIL; get_Deleted tells the two cases apart beforehand.
        return changed_ ? S_OK : E_FAIL;
    }
    HRESULT get_OriginalDate(DATE* date) override {
        if (!date) return E_POINTER;
        *date = ToDate(originalStart_);
        return S_OK;
    }
    HRESULT get_Deleted(VARIANT_BOOL* deleted) override {
        if (!deleted) return E_POINTER;
        *deleted = changed_ ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }

private:
    const std::shared_ptr<Store> store_;
    const std::optional<AppointmentState> changed_;  // none: a deleted occurrence
    const LocalSeconds originalStart_;
};

// Builds its whole list in the constructor and does not keep the `series` pointer, which therefore
// only has to live through construction.
class ExceptionList final : public ComObject<IExceptions> {
public:
    ExceptionList(std::shared_ptr<Store> store, const Series* series) : store_(std::move(store)) {
        // Without a series the list stays empty: get_Count gives 0 and Item refuses every index.
        if (!series) return;
        for (std::size_t i = 0; i < series->overrides.size(); ++i) {
            const Override& change = series->overrides[i];
            // The state carries the override's position in series->overrides, so the third
            // override gets 2. GetOccurrence builds the same state for a changed occurrence and
            // puts -1 there for a plain one.
            entries_.push_back(
                {change.originalStart,
                 StateOf(*series, {change.fields.start, change.fields.end, 0,
                                   static_cast<std::int32_t>(i), change.originalStart, true})});
        }
        for (LocalSeconds deleted : series->deleted) entries_.push_back({deleted, std::nullopt});
        // Changes and deletions were appended as two groups; sorting merges them by original
        // start, not by the start a change moved to. A change from the 10th to the 20th is item 1
        // and a deletion of the 12th is item 2.
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.originalStart < b.originalStart; });
    }

    HRESULT get_Count(int* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<int>(entries_.size());
        return S_OK;
    }
    HRESULT Item(int index, IException** exception) override {
        if (!exception) return E_POINTER;
        *exception = nullptr;
        // Indexes count from 1: with two entries, 1 and 2 are valid while 0 and 3 are refused.
        // Testing for less than 1 first keeps a negative index from becoming a huge unsigned
        // number.
        if (index < 1 || static_cast<std::size_t>(index) > entries_.size()) return E_INVALIDARG;
        const Entry& entry = entries_[static_cast<std::size_t>(index - 1)];
        *exception = MakeCom<ExceptionItem>(store_, entry.changed, entry.originalStart);
        return S_OK;
    }

private:
    struct Entry {
        LocalSeconds originalStart;
        std::optional<AppointmentState> changed;
    };
    const std::shared_ptr<Store> store_;
    std::vector<Entry> entries_;
};

// Keeps no pattern of its own: getters read it from the appointment and setters write it back
// there, so two of these objects on one appointment share their edits. GetOccurrence and
// get_Exceptions work from the stored series instead, not from the pattern being edited.
class RecurrencePattern final : public ComObject<IRecurrencePattern> {
public:
    RecurrencePattern(std::shared_ptr<Store> store, IAppointment* appointment)
        : store_(std::move(store)), appointment_(appointment) {
        // The reference taken here is given back in the destructor, so the appointment outlives
        // this object. It is used at once and must not be null.
        appointment_->AddRef();
    }
    ~RecurrencePattern() override { appointment_->Release(); }

    HRESULT GetOccurrence(DATE start, IAppointment** occurrence) override {
        if (!occurrence) return E_POINTER;
        *occurrence = nullptr;
        // Holding the shared pointer keeps the series alive while `series` and `fields` refer into
        // it.
        const std::shared_ptr<const Series> current = SeriesOfItem(store_.get(), appointment_);
        if (!current || !current->recurrence) return E_INVALIDARG;
        const Series& series = *current;
        const LocalSeconds wanted = FromDate(start);
        for (std::size_t i = 0; i < series.overrides.size(); ++i) {
            const Fields& fields = series.overrides[i].fields;
            // Changed occurrences are matched by their present start, before the rules are asked.
            // One moved from 09:00 to 11:00 is found at 11:00; 09:00 falls through to the
            // expansion, which leaves out the originals of changed occurrences. The start must
            // match exactly, so a bare date does not find a 09:00 occurrence.
            if (fields.start != wanted) continue;
            *occurrence = NewAppointment(
                store_, StateOf(series, {fields.start, fields.end, 0, static_cast<std::int32_t>(i),
                                         series.overrides[i].originalStart, true}));
            return S_OK;
        }
        // Occurrences are grouped by the month of their local start, so one month is enough to
        // search. `spans` shares ownership of that month, which keeps `found` valid even if the
        // series drops the month from its cache.
        const auto spans = series.recurrence->inMonth(MonthOf(wanted));
        const auto found = std::find_if(spans->begin(), spans->end(),
                                        [&](const Span& span) { return span.start == wanted; });
        if (found == spans->end()) return E_INVALIDARG;
        *occurrence =
            NewAppointment(store_, StateOf(series, {wanted, found->end, 0, -1, wanted, true}));
        return S_OK;
    }
    // An appointment without a stored series still succeeds, with an empty list. The temporary
    // shared pointer lasts until the end of the statement, long enough for the list to be built.
    HRESULT get_Exceptions(IExceptions** exceptions) override {
        if (!exceptions) return E_POINTER;
        *exceptions =
            MakeCom<ExceptionList>(store_, SeriesOfItem(store_.get(), appointment_).get());
        return S_OK;
    }

    HRESULT get_RecurrenceType(LONG* type) override { return Read(type, &Pattern::type); }
    HRESULT put_RecurrenceType(LONG type) override {
        // The type numbers have a gap: 4 lies between the monthly and yearly types but names none,
        // so the range test alone would let it through.
        if (type < olRecursDaily || type > olRecursYearNth || type == 4) return E_INVALIDARG;
        return Write(type, &Pattern::type);
    }
    HRESULT get_Interval(LONG* interval) override { return Read(interval, &Pattern::interval); }
    HRESULT put_Interval(LONG interval) override {
        return interval < 1 ? E_INVALIDARG : Write(interval, &Pattern::interval);
    }
    HRESULT get_DayOfWeekMask(LONG* mask) override { return Read(mask, &Pattern::dayOfWeekMask); }
    HRESULT put_DayOfWeekMask(LONG mask) override {
        // One bit for each weekday, from 1 for Sunday to 64 for Saturday, so all seven make 127
        // and Monday to Friday make 62.
        return mask < 0 || mask > 127 ? E_INVALIDARG : Write(mask, &Pattern::dayOfWeekMask);
    }
    HRESULT get_DayOfMonth(LONG* day) override { return Read(day, &Pattern::dayOfMonth); }
    HRESULT put_DayOfMonth(LONG day) override {
        return day < 1 || day > 31 ? E_INVALIDARG : Write(day, &Pattern::dayOfMonth);
    }
    HRESULT get_MonthOfYear(LONG* month) override { return Read(month, &Pattern::monthOfYear); }
    HRESULT put_MonthOfYear(LONG month) override {
        return month < 1 || month > 12 ? E_INVALIDARG : Write(month, &Pattern::monthOfYear);
    }
    HRESULT get_Instance(LONG* instance) override { return Read(instance, &Pattern::instance); }
    HRESULT put_Instance(LONG instance) override {
        return instance < 1 || instance > 5 ? E_INVALIDARG : Write(instance, &Pattern::instance);
    }
    HRESULT get_PatternStartDate(DATE* date) override {
        if (!date) return E_POINTER;
        DATE start = 0;
        appointment_->get_Start(&start);
        const std::optional<AppointmentState> state = StateOfItem(appointment_);
        // The item may be a single occurrence with a later start of its own, so for a stored
        // appointment the master's start replaces it. An unsaved one, or one the snapshot does not
        // find, keeps its own start.
        if (store_ && state && state->oid != 0) {
            const std::shared_ptr<const Snapshot> snapshot = store_->snapshot();
            if (const std::int64_t index = snapshot->find(state->oid); index >= 0)
                start = ToDate(snapshot->series(static_cast<std::size_t>(index))->master.start);
        }
        *date = static_cast<DATE>(DayOf(FromDate(start)));
        return S_OK;
    }
    HRESULT get_PatternEndDate(DATE* date) override {
        if (!date) return E_POINTER;
        // An endDate of 0 means that no date is set, and kNoDate is answered for it. A pattern
        // ended by a count reads that way too, since put_Occurrences clears the date.
        const Pattern pattern = PatternOfItem(appointment_);
        *date = pattern.endDate ? ToDate(pattern.endDate) : ToDate(kNoDate);
        return S_OK;
    }
    HRESULT put_PatternEndDate(DATE date) override {
        Pattern pattern = PatternOfItem(appointment_);
        // Only the day is kept: 14:30 on the 5th is stored as midnight at the start of the 5th.
        // The count is cleared because a pattern ends by a date or by a count, not both.
        pattern.endDate = DayOf(FromDate(date)) * kSecondsPerDay;
        pattern.occurrences = 0;
        SetPatternOfItem(appointment_, pattern);
        return S_OK;
    }
    HRESULT get_Occurrences(LONG* count) override { return Read(count, &Pattern::occurrences); }
    HRESULT put_Occurrences(LONG count) override {
        // Zero is refused because in the pattern it means that there is no count.
        if (count < 1) return E_INVALIDARG;
        Pattern pattern = PatternOfItem(appointment_);
        pattern.occurrences = count;
        pattern.endDate = 0;
        SetPatternOfItem(appointment_, pattern);
        return S_OK;
    }
    HRESULT get_NoEndDate(VARIANT_BOOL* noEnd) override {
        if (!noEnd) return E_POINTER;
        const Pattern pattern = PatternOfItem(appointment_);
        *noEnd = pattern.occurrences == 0 && pattern.endDate == 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_NoEndDate(VARIANT_BOOL noEnd) override {
        // False changes nothing, as it names no end to set; put_PatternEndDate or put_Occurrences
        // supplies one.
        if (!noEnd) return S_OK;
        Pattern pattern = PatternOfItem(appointment_);
        pattern.occurrences = 0;
        pattern.endDate = 0;
        SetPatternOfItem(appointment_, pattern);
        return S_OK;
    }

private:
    // The member pointer picks the field, so the plain number getters share one null check and one
    // way of fetching the pattern.
    HRESULT Read(LONG* out, int Pattern::*field) const {
        if (!out) return E_POINTER;
        *out = PatternOfItem(appointment_).*field;
        return S_OK;
    }
    // Fetches the whole pattern, replaces one field and stores it all back, so the other fields
    // survive. It checks no range; each setter must do that before calling.
    HRESULT Write(LONG value, int Pattern::*field) {
        Pattern pattern = PatternOfItem(appointment_);
        pattern.*field = value;
        SetPatternOfItem(appointment_, pattern);
        return S_OK;
    }

    const std::shared_ptr<Store> store_;
    IAppointment* const appointment_;  // holds a reference
};

}  // namespace

// `store` may be null: the pattern can still be edited, while GetOccurrence finds nothing and the
// exceptions list is empty.
IRecurrencePattern* NewRecurrencePattern(std::shared_ptr<Store> store, IAppointment* appointment) {
    return MakeCom<RecurrencePattern>(std::move(store), appointment);
}

}  // namespace device::pim
