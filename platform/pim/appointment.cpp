// IAppointment: an item's fields as read from the index, the edits made to
// them, and the writes that Save and Delete make of them.
#include <ctime>

#include "platform/pim/com_objects.h"

namespace device::pim {
namespace {

// Set once at the program's start, read by any thread's Display.
std::atomic<AppointmentFormPresenter> formPresenter{nullptr};

// A `change` of 0 or more is an index into the series' overrides; a negative one means the
// occurrence is unchanged and shows the master's fields. The reference lives as long as the
// series.
const Fields& FieldsOf(const Series& series, const Occurrence& item) {
    return item.change >= 0 ? series.overrides[static_cast<std::size_t>(item.change)].fields
                            : series.master;
}

// The state of an occurrence without the texts and the uid, which stay in
// the series.
AppointmentState BareStateOf(const Series& series, const Occurrence& item) {
    const Fields& f = FieldsOf(series, item);
    AppointmentState state;
    state.oid = series.oid;
    state.occurrence = item.occurrence;
    state.originalStart = item.originalStart;
    state.recurring = series.recurring;
    // A one-off gets no pattern here; Appointment::pattern() makes a default when asked.
    if (series.recurring) state.pattern = series.pattern;
    state.fields = {{},           {},
                    {},           {},
                    item.start,   item.end,
                    f.allDay,     f.reminderSet,
                    f.cancelled,  f.reminderMinutes,
                    f.busyStatus, f.sensitivity};
    return state;
}

// An item is read far more often than it is changed: one read from the
// index shows its series, which never changes, without a lock, and makes a
// state of its own only when it is first changed.
class Appointment final : public ComObject<IAppointment> {
public:
    // A new item or a copy: its own state from the start.
    Appointment(std::shared_ptr<Store> store, AppointmentState state)
        : store_(std::move(store)), state_(std::move(state)), own_(true) {}
    // The members are initialised in the order of their declaration, and this constructor relies
    // on it: series_ must be set before texts_ and read_ are worked out from it. Moving series_
    // below them would dereference a null pointer.
    Appointment(std::shared_ptr<Store> store, std::shared_ptr<const Series> series,
                const Occurrence& item)
        : store_(std::move(store)),
          series_(std::move(series)),
          texts_(&FieldsOf(*series_, item)),
          read_(BareStateOf(*series_, item)) {}

    const std::shared_ptr<Store>& store() const { return store_; }
    // How the next Save treats fields another program changed too, and
    // which fields the last Save found so.
    void setOnConflict(OnConflict choice) { onConflict_ = choice; }
    std::uint32_t conflicts() const { return conflicts_; }
    // A full copy, so the caller can work on it without the lock. For an item not yet changed it
    // is put together from the series, notes included.
    AppointmentState state() const {
        std::lock_guard guard(lock_);
        return own_ ? state_ : readState();
    }
    // Asking for the pattern already gives the item a state of its own. The default is stored
    // without setting patternChanged, so looking at the pattern of a one-off neither makes it
    // recurring nor lets Save write a rule.
    Pattern pattern() {
        std::lock_guard guard(lock_);
        AppointmentState& state = own();
        if (!state.pattern) {
            // An item that does not recur yet: weekly on its start's weekday.
            Pattern weekly;
            // The mask has one bit per weekday, Sunday lowest: a start on a Wednesday gives 1 <<
            // 3, which is 8.
            weekly.dayOfWeekMask = 1 << WeekdayOf(state.fields.start);
            const CivilTime start = ToCivil(state.fields.start);
            weekly.dayOfMonth = start.day;
            weekly.monthOfYear = start.month;
            state.pattern = weekly;
        }
        return *state.pattern;
    }
    void setCalendar(const std::string& calendar) {
        std::lock_guard guard(lock_);
        own().calendar = calendar;
    }
    // Takes back an earlier ClearRecurrencePattern: of the two calls, the last before Save counts.
    void setPattern(const Pattern& pattern) {
        std::lock_guard guard(lock_);
        AppointmentState& state = own();
        state.pattern = pattern;
        state.patternChanged = true;
        state.clearPattern = false;
    }

    HRESULT get_Oid(LONG* oid) override {
        return Read(oid, [](const AppointmentState& s) { return static_cast<LONG>(s.oid); });
    }
    HRESULT get_Subject(BSTR* text) override { return ReadText(text, &Fields::subject); }
    HRESULT put_Subject(BSTR text) override {
        return WriteText(text, &Fields::subject, kSubjectField);
    }
    HRESULT get_Location(BSTR* text) override { return ReadText(text, &Fields::location); }
    HRESULT put_Location(BSTR text) override {
        return WriteText(text, &Fields::location, kLocationField);
    }
    HRESULT get_Body(BSTR* text) override {
        if (!text) return E_POINTER;
        // Notes may have to be fetched from the file, which ReadText does not do, so an unchanged
        // item takes this path. Once the item has its own state, readState has already put the
        // notes into it.
        if (!own_.load(std::memory_order_acquire)) {
            *text = ToBstr(notes());
            return *text ? S_OK : E_OUTOFMEMORY;
        }
        return ReadText(text, &Fields::body);
    }
    HRESULT put_Body(BSTR text) override { return WriteText(text, &Fields::body, kBodyField); }
    HRESULT get_Categories(BSTR* text) override { return ReadText(text, &Fields::categories); }
    HRESULT put_Categories(BSTR text) override {
        return WriteText(text, &Fields::categories, kCategoriesField);
    }

    HRESULT get_Start(DATE* start) override {
        return Read(start, [](const AppointmentState& s) { return ToDate(s.fields.start); });
    }
    // Moves the item and keeps its length: 10:00 to 11:30 put at 14:00 ends at 15:30. An all-day
    // item snaps to the midnight of the given day.
    HRESULT put_Start(DATE start) override {
        return Change(kTimesField, [start](Fields& f) {
            const LocalSeconds length = f.end - f.start;
            f.start = f.allDay ? DayOf(FromDate(start)) * kSecondsPerDay : FromDate(start);
            f.end = f.start + length;
        });
    }
    HRESULT get_End(DATE* end) override {
        return Read(end, [](const AppointmentState& s) {
            return ToDate(ReportedEnd(s.fields.end, s.fields.allDay));
        });
    }
    // For an all-day item the given day is the last one covered, and the stored end is the
    // midnight after it: any time on the 5th is stored as 00:00 on the 6th. An end before the
    // start is accepted here and refused by Save, so that the two can be set in either order.
    HRESULT put_End(DATE end) override {
        return Change(kTimesField, [end](Fields& f) {
            f.end = f.allDay ? (DayOf(FromDate(end)) + 1) * kSecondsPerDay : FromDate(end);
        });
    }
    HRESULT get_Duration(LONG* minutes) override {
        return Read(minutes, [](const AppointmentState& s) {
            return static_cast<LONG>((s.fields.end - s.fields.start) / 60);
        });
    }
    HRESULT put_Duration(LONG minutes) override {
        // The minutes become LocalSeconds before the multiplication, and the braces would not
        // compile for a type that could not hold each LONG. A negative duration passes here and is
        // refused by Save.
        return Change(kTimesField,
                      [minutes](Fields& f) { f.end = f.start + LocalSeconds{minutes} * 60; });
    }
    HRESULT get_AllDayEvent(VARIANT_BOOL* allDay) override {
        return Read(allDay, [](const AppointmentState& s) { return Bool(s.fields.allDay); });
    }
    HRESULT put_AllDayEvent(VARIANT_BOOL allDay) override {
        return Change(kTimesField, [allDay](Fields& f) {
            // Setting the value it already has must not round the times again. The times still
            // count as changed, since Change marks the field whatever the changer does.
            if ((allDay != 0) == f.allDay) return;
            f.allDay = allDay != 0;
            if (!f.allDay) return;
            // The end is exclusive, so the last second inside the item decides its last day. 22:00
            // to 00:00 ends in 23:59:59 and covers one day; without the step back it would cover
            // two. An item of no length uses its start.
            const LocalSeconds lastMoment = f.end > f.start ? f.end - 1 : f.start;
            f.start = DayOf(f.start) * kSecondsPerDay;
            f.end = (DayOf(lastMoment) + 1) * kSecondsPerDay;
        });
    }
    HRESULT get_ReminderSet(VARIANT_BOOL* set) override {
        return Read(set, [](const AppointmentState& s) { return Bool(s.fields.reminderSet); });
    }
    HRESULT put_ReminderSet(VARIANT_BOOL set) override {
        return Change(kReminderField, [set](Fields& f) { f.reminderSet = set != 0; });
    }
    HRESULT get_ReminderMinutesBeforeStart(LONG* minutes) override {
        return Read(minutes, [](const AppointmentState& s) {
            return static_cast<LONG>(s.fields.reminderMinutes);
        });
    }
    HRESULT put_ReminderMinutesBeforeStart(LONG minutes) override {
        return Change(kReminderField, [minutes](Fields& f) { f.reminderMinutes = minutes; });
    }
    HRESULT get_BusyStatus(LONG* status) override {
        return Read(status, [](const AppointmentState& s) {
            return static_cast<LONG>(s.fields.busyStatus);
        });
    }
    HRESULT put_BusyStatus(LONG status) override {
        // The accepted range matches the four names, FREE to OOF, that calendar files use for the
        // status.
        if (status < olFree || status > olOutOfOffice) return E_INVALIDARG;
        return Change(kBusyField, [status](Fields& f) { f.busyStatus = status; });
    }
    HRESULT get_Sensitivity(LONG* sensitivity) override {
        return Read(sensitivity, [](const AppointmentState& s) {
            return static_cast<LONG>(s.fields.sensitivity);
        });
    }
    HRESULT put_Sensitivity(LONG sensitivity) override {
        if (sensitivity != olNormal && sensitivity != olPrivate) return E_INVALIDARG;
        return Change(kSensitivityField, [sensitivity](Fields& f) { f.sensitivity = sensitivity; });
    }
    HRESULT get_Cancelled(VARIANT_BOOL* cancelled) override {
        return Read(cancelled, [](const AppointmentState& s) { return Bool(s.fields.cancelled); });
    }
    HRESULT get_IsRecurring(VARIANT_BOOL* recurring) override {
        return Read(recurring, [](const AppointmentState& s) {
            // Shows the unsaved state: a pattern counts once it was set, not when pattern() merely
            // supplied the default, and a cleared one no longer counts even before Save.
            return Bool(!s.clearPattern && (s.recurring || (s.pattern && s.patternChanged)));
        });
    }

    // The pattern object gets this item to work on, so its edits come back through PatternOfItem
    // and SetPatternOfItem.
    HRESULT GetRecurrencePattern(IRecurrencePattern** pattern) override {
        if (!pattern) return E_POINTER;
        *pattern = NewRecurrencePattern(store_, this);
        return S_OK;
    }
    HRESULT ClearRecurrencePattern() override {
        std::lock_guard guard(lock_);
        AppointmentState& state = own();
        // A single occurrence has no rule of its own to clear; that takes the item of the whole
        // series.
        if (state.occurrence) return E_FAIL;
        state.pattern.reset();
        state.patternChanged = false;
        state.clearPattern = true;
        return S_OK;
    }

    // Works on a copy of the state, so lock_ is not held while the store writes and readers on the
    // other thread need not wait. The lock is taken again afterwards to record the result. On
    // failure the edits and their marks stay, and the caller can save again.
    HRESULT Save() override {
        if (!store_) return E_FAIL;
        AppointmentState s = state();
        // No file ever holds an end before its start: the caller must fix it.
        if (s.fields.end < s.fields.start) return E_INVALIDARG;
        // No OID yet: this is the first save of a new item or a copy, which makes the file. Later
        // saves edit it.
        if (s.oid == 0) {
            const bool recurs = s.pattern && s.patternChanged && !s.clearPattern;
            const std::optional<std::uint32_t> oid = created(s, recurs);
            if (!oid) return E_FAIL;
            std::lock_guard guard(lock_);
            AppointmentState& state = own();
            state.oid = *oid;
            state.created = true;
            state.recurring = recurs;
            state.changed = 0;
            state.patternChanged = false;
            // From now on the item stands on its own; the next save must not copy the source
            // again.
            state.copyOf.reset();
            return S_OK;
        }
        // The mask of changed fields goes along with since(), the series as this object last knew
        // it, from which the store can tell the caller's edits from those of another program.
        Edit edit{s.occurrence, s.originalStart, s.fields, s.changed,
                  {},           s.clearPattern,  since(),  onConflict_};
        // A changed rule belongs to the whole series, so it is not sent with the edit of one
        // occurrence.
        if (s.patternChanged && !s.occurrence) edit.pattern = s.pattern;
        std::uint32_t conflicts = 0;
        if (!store_->save(s.oid, edit, &conflicts)) {
            conflicts_ = conflicts;
            // A mask other than zero names fields that another program changed too, and the caller
            // may choose again with SaveItemResolving. Zero means the save failed for some other
            // reason.
            return conflicts ? PIM_E_CHANGED : E_FAIL;
        }
        std::lock_guard guard(lock_);
        // The next save begins from what this one wrote.
        since_ = store_->readSeries(s.oid);
        AppointmentState& state = own();
        state.changed = 0;
        state.patternChanged = false;
        if (s.clearPattern) state.recurring = false;
        if (edit.pattern) state.recurring = true;
        state.clearPattern = false;
        return S_OK;
    }
    HRESULT Delete() override { return remove(false); }
    // With `ifUnchanged`, a one-off or series goes only while its file is
    // as this object read it.
    HRESULT remove(bool ifUnchanged) {
        const AppointmentState s = state();
        if (s.oid == 0) return S_OK;  // never saved: nothing to delete
        if (!store_) return E_FAIL;
        // An occurrence is named by its original start, not its present one, so one that was moved
        // is still found. `ifUnchanged` plays no part here.
        if (s.occurrence) return store_->removeOccurrence(s.oid, s.originalStart) ? S_OK : E_FAIL;
        // Without a series to compare with, the store is asked to delete whatever the file now
        // holds.
        const std::shared_ptr<const Series> read = ifUnchanged ? since() : nullptr;
        bool changed = false;
        if (store_->remove(s.oid, read.get(), &changed)) return S_OK;
        return changed ? PIM_E_CHANGED : E_FAIL;
    }
    HRESULT Copy(IAppointment** copy) override {
        if (!copy) return E_POINTER;
        const AppointmentState original = state();
        AppointmentState fresh;
        fresh.fields = original.fields;
        fresh.fields.cancelled = false;  // a copy is a new appointment of its own
        // Every field as the original shows it (an occurrence its own times
        // and texts); the save writes those that differ from its file.
        fresh.changed = kAllFields;
        // Remembers where the copy came from, so that its first save can start from the source's
        // file. The original start is added when one occurrence was copied rather than the series.
        // An original that was never saved has no file, and its copy is then created like a new
        // item.
        if (original.oid != 0)
            fresh.copyOf = AppointmentState::Source{
                original.oid,
                original.occurrence ? std::optional(original.originalStart) : std::nullopt};
        *copy = NewAppointment(store_, std::move(fresh));
        return S_OK;
    }
    HRESULT Display() override {
        // Loaded once, so the test and the call see the same pointer even if another thread sets
        // it in between.
        const AppointmentFormPresenter presenter = formPresenter.load();
        return presenter ? presenter(this) : E_NOTIMPL;
    }

private:
    static VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

    // The first save of a new item or a copy: its OID.
    std::optional<std::uint32_t> created(const AppointmentState& s, bool recurs) const {
        // Points into `s`, which outlives the calls below.
        const Pattern* pattern = recurs ? &*s.pattern : nullptr;
        if (!s.copyOf) return store_->create(s.fields, pattern, s.calendar);
        Edit edit;
        edit.fields = s.fields;
        edit.changed = s.changed;
        if (pattern) edit.pattern = *pattern;
        return store_->copy(s.copyOf->oid, s.copyOf->occurrence, edit, s.calendar);
    }

    // Reads without the lock until the first change. The acquire load pairs with the release store
    // in own(): a thread that sees true also sees state_ filled. One that still sees false reads
    // read_, which is const, as if it had asked just before the change.
    template <class T, class Reader>
    HRESULT Read(T* out, Reader reader) const {
        if (!out) return E_POINTER;
        if (!own_.load(std::memory_order_acquire)) {
            *out = reader(read_);
            return S_OK;
        }
        std::lock_guard guard(lock_);
        *out = reader(state_);
        return S_OK;
    }
    // The same two paths as Read, for texts, which read_ lacks. The caller owns the string and
    // frees it with SysFreeString; a null one is reported as out of memory.
    HRESULT ReadText(BSTR* out, std::u16string Fields::*field) const {
        if (!out) return E_POINTER;
        if (!own_.load(std::memory_order_acquire)) {
            *out = ToBstr(texts_->*field);
        } else {
            std::lock_guard guard(lock_);
            *out = ToBstr(state_.fields.*field);
        }
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // The one path for the put_ methods. The changer runs with lock_ held, so it must not call
    // back into a method that locks. The bit is set even if the value comes out the same.
    template <class Changer>
    HRESULT Change(std::uint32_t field, Changer changer) {
        std::lock_guard guard(lock_);
        AppointmentState& state = own();
        changer(state.fields);
        state.changed |= field;
        return S_OK;
    }
    HRESULT WriteText(BSTR text, std::u16string Fields::*field, std::uint32_t mask) {
        return Change(mask, [&](Fields& f) { f.*field = FromBstr(text); });
    }

    // The whole state of an item as read.
    AppointmentState readState() const {
        AppointmentState state = read_;
        state.uid = series_->uid;
        state.fields.subject = texts_->subject;
        state.fields.location = texts_->location;
        state.fields.body = notes();
        state.fields.categories = texts_->categories;
        return state;
    }
    // A packed appointment's notes come from its file.
    std::u16string notes() const {
        // The address tells which fields are shown: those of the master may lack notes, so the
        // store is asked, while an override carries its body in the series.
        return store_ && texts_ == &series_->master ? store_->notesOf(*series_) : texts_->body;
    }
    // What the item's saves begin from: the series it was read from, then
    // what its last save wrote.
    std::shared_ptr<const Series> since() const {
        std::lock_guard guard(lock_);
        return since_ ? since_ : series_;
    }
    // The state that changes go to, made on the first one; lock_ is held.
    AppointmentState& own() {
        // Relaxed is enough here because lock_ orders the writers. The store below must come after
        // state_ is filled and be a release, or a reader without the lock could see a half-made
        // state. References to state_ are for use under the lock.
        if (!own_.load(std::memory_order_relaxed)) {
            state_ = readState();
            own_.store(true, std::memory_order_release);
        }
        return state_;
    }

    const std::shared_ptr<Store> store_;
    // An item as read: its series, its texts there and the rest of its state.
    const std::shared_ptr<const Series> series_;
    // Points into *series_, which keeps it valid; null for a new item or a copy.
    const Fields* const texts_ = nullptr;
    // Const, which is what lets Read use it from both threads without a lock.
    const AppointmentState read_;
    mutable std::mutex lock_;              // the object may be used from both threads
    AppointmentState state_;               // guarded by lock_
    std::atomic<bool> own_{false};         // state_ holds the item; never unset
    std::shared_ptr<const Series> since_;  // guarded by lock_
    OnConflict onConflict_ = OnConflict::kKeepMine;
    std::uint32_t conflicts_ = 0;
};

// Gives null for an IAppointment that is not of this class.
Appointment* AsAppointment(IDispatch* item) {
    return dynamic_cast<Appointment*>(static_cast<IAppointment*>(item));
}

}  // namespace

void SetAppointmentFormPresenter(AppointmentFormPresenter presenter) {
    formPresenter.store(presenter);
}

// Unlike BareStateOf, this copies the texts and the UID too. The notes are taken as the series
// holds them, without asking the store. The item's own times replace the master's, whose start is
// that of the first occurrence.
AppointmentState StateOf(const Series& series, const Occurrence& item) {
    AppointmentState state;
    state.oid = series.oid;
    state.uid = series.uid;
    state.occurrence = item.occurrence;
    state.originalStart = item.originalStart;
    state.recurring = series.recurring;
    if (series.recurring) state.pattern = series.pattern;
    state.fields = FieldsOf(series, item);
    state.fields.start = item.start;
    state.fields.end = item.end;
    return state;
}

IAppointment* NewAppointment(std::shared_ptr<Store> store, AppointmentState state) {
    return MakeCom<Appointment>(std::move(store), std::move(state));
}

IAppointment* ReadAppointment(std::shared_ptr<Store> store, std::shared_ptr<const Series> series,
                              const Occurrence& item) {
    return MakeCom<Appointment>(std::move(store), std::move(series), item);
}

std::optional<AppointmentState> StateOfItem(IDispatch* item) {
    const Appointment* appointment = item ? AsAppointment(item) : nullptr;
    if (!appointment) return std::nullopt;
    return appointment->state();
}

std::shared_ptr<Store> StoreOfItem(IDispatch* item) {
    const Appointment* appointment = item ? AsAppointment(item) : nullptr;
    return appointment ? appointment->store() : nullptr;
}

// The choice holds for this one save and is then put back to kKeepMine, so a later plain Save does
// not inherit it. `conflicts` may be null; it is zero unless the result is PIM_E_CHANGED.
HRESULT SaveItemResolving(IAppointment* appointment, OnConflict choice, std::uint32_t* conflicts) {
    Appointment* item = AsAppointment(appointment);
    item->setOnConflict(choice);
    const HRESULT result = item->Save();
    item->setOnConflict(OnConflict::kKeepMine);
    if (conflicts) *conflicts = result == PIM_E_CHANGED ? item->conflicts() : 0;
    return result;
}

// Gives the item a state of its own even if the caller changes nothing, see
// Appointment::pattern().
Pattern PatternOfItem(IAppointment* appointment) { return AsAppointment(appointment)->pattern(); }

void SetCalendarOfItem(IDispatch* item, const std::string& calendar) {
    if (Appointment* appointment = item ? AsAppointment(item) : nullptr)
        appointment->setCalendar(calendar);
}

// Changes the item in memory; the rule reaches the file with the next Save.
void SetPatternOfItem(IAppointment* appointment, const Pattern& pattern) {
    AsAppointment(appointment)->setPattern(pattern);
}

}  // namespace device::pim

HRESULT DeleteIfUnchanged(IAppointment* appointment) {
    // AsAppointment sits in an unnamed namespace inside device::pim, so this global function can
    // name it only within this source file.
    auto* item = appointment ? device::pim::AsAppointment(appointment) : nullptr;
    return item ? item->remove(true) : E_INVALIDARG;
}
