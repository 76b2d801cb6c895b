// ICalendars: the store's calendars as they were when the object was got,
// the user's choices for them, and the calendar of an appointment.
#include "platform/pim/calendars.h"

#include "platform/base/text.h"
#include "platform/pim/com_objects.h"

namespace device::pim {
namespace {

// Getters answer from the list taken at construction, so a choice made through the setters shows
// only in an object got afterwards. SetItemCalendar() instead asks the store for its present list,
// because it acts on what may be written now.
class Calendars final : public ComObject<ICalendars> {
public:
    // store_ is declared before calendars_ and so initialised first; the list must be read through
    // store_, as the parameter has been moved from. The store must not be null.
    explicit Calendars(std::shared_ptr<Store> store)
        : store_(std::move(store)), calendars_(store_->calendars()) {}

    HRESULT get_Count(int* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<int>(calendars_->size());
        return S_OK;
    }
    HRESULT Item(int index, CALENDARINFO* info) override {
        if (!info) return E_POINTER;
        // Indexes below 1 are refused before the cast, which would turn a negative one into a huge
        // number. Of three calendars, 1 to 3 are valid and become 0 to 2.
        if (index < 1 || static_cast<std::size_t>(index) > calendars_->size()) return E_INVALIDARG;
        const Calendar& calendar = (*calendars_)[static_cast<std::size_t>(index - 1)];
        *info = {
            ToBstr(FromUtf8(calendar.folder)), ToBstr(calendar.name), calendar.colour,
            Bool(calendar.readOnly),           Bool(calendar.shown),  Bool(calendar.isDefault)};
        return S_OK;
    }
    HRESULT SetShown(BSTR folder, VARIANT_BOOL shown) override {
        const std::string name = ToUtf8(FromBstr(folder));
        if (!FindCalendar(*calendars_, name)) return E_INVALIDARG;
        // Any value but 0 counts as true, not just VARIANT_TRUE, which is -1.
        return store_->setShown(name, shown != 0) ? S_OK : E_FAIL;
    }
    HRESULT SetReadOnly(BSTR folder, VARIANT_BOOL readOnly) override {
        const std::string name = ToUtf8(FromBstr(folder));
        if (!FindCalendar(*calendars_, name)) return E_INVALIDARG;
        return store_->setReadOnly(name, readOnly != 0) ? S_OK : E_FAIL;
    }
    HRESULT SetDefault(BSTR folder) override {
        const std::string name = ToUtf8(FromBstr(folder));
        const Calendar* calendar = FindCalendar(*calendars_, name);
        // takesNew() refuses Other and read-only calendars, so the default stays one that
        // appointments can be created in.
        if (!calendar || !calendar->takesNew()) return E_INVALIDARG;
        return store_->setDefault(name) ? S_OK : E_FAIL;
    }
    HRESULT GetItemCalendar(IDispatch* item, BSTR* folder) override {
        if (!folder) return E_POINTER;
        *folder = nullptr;
        const std::optional<std::string> calendar = CalendarOfItem(store_, item);
        if (!calendar) return E_INVALIDARG;
        *folder = ToBstr(FromUtf8(*calendar));
        return S_OK;
    }
    HRESULT SetItemCalendar(IDispatch* item, BSTR folder) override {
        const std::optional<AppointmentState> state = StateOfItem(item);
        // An object id means something only within its own store, so an item of another store is
        // refused before its id is used.
        if (!state || StoreOfItem(item) != store_) return E_INVALIDARG;
        const std::string target = ToUtf8(FromBstr(folder));
        const std::shared_ptr<const std::vector<Calendar>> now = store_->calendars();
        const Calendar* calendar = FindCalendar(*now, target);
        if (!calendar) return E_INVALIDARG;
        if (!calendar->takesNew()) return E_ACCESSDENIED;
        // An id of 0 marks an appointment not saved yet: there is no file to move, so the choice
        // is only noted on the item.
        if (state->oid == 0) {
            SetCalendarOfItem(item, target);
            return S_OK;
        }
        const std::optional<std::string> own = CalendarOfItem(store_, item);
        if (!own) return E_INVALIDARG;
        // Moving takes the file out of its present calendar, so that one must be writable too, not
        // only the target.
        if (const Calendar* from = FindCalendar(*now, *own); from && from->readOnly)
            return E_ACCESSDENIED;
        return store_->move(state->oid, target) ? S_OK : E_FAIL;
    }

protected:
    bool isOwnInterface(REFIID iid) const override { return iid == IID_ICalendars; }

private:
    static VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

    const std::shared_ptr<Store> store_;
    const std::shared_ptr<const std::vector<Calendar>> calendars_;
};

}  // namespace

// Gives nullopt for an item that is no appointment, for a null store, and for a saved appointment
// that is no longer in the store's snapshot.
std::optional<std::string> CalendarOfItem(const std::shared_ptr<Store>& store, IDispatch* item) {
    const std::optional<AppointmentState> state = StateOfItem(item);
    if (!state || !store) return std::nullopt;
    // An empty calendar on an unsaved item means none was chosen, never Other, since
    // SetItemCalendar() does not accept Other as a target.
    if (state->oid == 0)
        return state->calendar.empty() ? DefaultCalendar(*store->calendars()).folder
                                       : state->calendar;
    // The snapshot is held while it is used, so the index found and the path read with it belong
    // to the same state of the store.
    const std::shared_ptr<const Snapshot> snapshot = store->snapshot();
    const std::int64_t index = snapshot->find(state->oid);
    if (index < 0) return std::nullopt;
    return store->calendarOfPath(snapshot->pathOf(static_cast<std::size_t>(index)));
}

ICalendars* NewCalendars(std::shared_ptr<Store> store) {
    return MakeCom<Calendars>(std::move(store));
}

}  // namespace device::pim
