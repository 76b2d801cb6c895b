// The store's COM objects and what they share: reference counting, BSTR
// texts, and the classes that other objects of the store reach into.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/pim/calendars.h"
#include "platform/pim/pim.h"
#include "platform/pim/restriction.h"
#include "platform/pim/store.h"

namespace device::pim {

int& ComInitialisations();
BSTR ToBstr(std::u16string_view text);
std::u16string FromBstr(BSTR text);

// Reference counting for one interface. A COM object owns itself: it is
// created with one reference and deletes itself when the last one goes.
template <class Interface>
class ComObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && !isOwnInterface(iid))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    virtual ~ComObject() = default;

protected:
    virtual bool isOwnInterface(REFIID) const { return false; }

private:
    std::atomic<ULONG> references_{1};
};

// Creates a COM object holding its first reference.
template <class T, class... Arguments>
T* MakeCom(Arguments&&... arguments) {
    return std::make_unique<T>(std::forward<Arguments>(arguments)...).release();
}

IPOutlookApp* NewApplication();
IFolder* NewFolder(std::shared_ptr<Store> store, int folder);
// The directories of the calendars a collection leaves out (null: none).
using HiddenDirectories = std::shared_ptr<const std::vector<std::string>>;
IPOutlookItemCollection* NewCollection(std::shared_ptr<Store> store,
                                       std::shared_ptr<const Snapshot> snapshot,
                                       HiddenDirectories hidden,
                                       std::optional<DayRange> restriction, bool includeRecurrences,
                                       bool descending);
// The calendars of a store (calendars.h).
ICalendars* NewCalendars(std::shared_ptr<Store> store);
// The calendar (its folder name) of one of the store's appointment objects:
// a new one's where Save will create it.
std::optional<std::string> CalendarOfItem(const std::shared_ptr<Store>& store, IDispatch* item);

// What an appointment object holds: a saved series, one of its
// occurrences, or a new item, with the edits not yet saved.
struct AppointmentState {
    std::uint32_t oid = 0;  // 0: not saved yet
    bool created = false;   // a new item, saved by this object
    std::string uid;
    bool occurrence = false;
    LocalSeconds originalStart = 0;
    bool recurring = false;
    Fields fields;
    std::uint32_t changed = 0;
    std::optional<Pattern> pattern;
    bool patternChanged = false;
    bool clearPattern = false;
    std::string calendar;  // a new item's: the folder name of the calendar Save creates it in
    // A copy not saved yet: the item it copies (an OID, and the original
    // start of the occurrence when it copies one), whose file Save copies.
    struct Source {
        std::uint32_t oid = 0;
        std::optional<LocalSeconds> occurrence;
    };
    std::optional<Source> copyOf;
};

AppointmentState StateOf(const Series& series, const Occurrence& item);
IAppointment* NewAppointment(std::shared_ptr<Store> store, AppointmentState state);
// An occurrence of a series as the index holds it.
IAppointment* ReadAppointment(std::shared_ptr<Store> store, std::shared_ptr<const Series> series,
                              const Occurrence& item);
// The state of one of the store's appointment objects; nullopt for others.
std::optional<AppointmentState> StateOfItem(IDispatch* item);
// The store an appointment object writes to; null for others.
std::shared_ptr<Store> StoreOfItem(IDispatch* item);
// A save of the store's own appointment object that does as `choice` says
// with fields another program changed too since the item was read (the
// program's own saves keep the user's values); PIM_E_CHANGED (pim.h), with
// those fields, when asked to ask.
HRESULT SaveItemResolving(IAppointment* appointment, OnConflict choice, std::uint32_t* conflicts);
// The pattern object of an appointment (which it keeps alive).
IRecurrencePattern* NewRecurrencePattern(std::shared_ptr<Store> store, IAppointment* appointment);
// Sets the calendar a new item is created in.
void SetCalendarOfItem(IDispatch* item, const std::string& calendar);
// Reads and changes the pattern of the store's own appointment object.
Pattern PatternOfItem(IAppointment* appointment);
void SetPatternOfItem(IAppointment* appointment, const Pattern& pattern);

// The form that Display shows. The form lives above the store, so it puts
// itself here when the program starts; without it Display answers E_NOTIMPL.
using AppointmentFormPresenter = HRESULT (*)(IAppointment* appointment);
void SetAppointmentFormPresenter(AppointmentFormPresenter presenter);

// What runs beside a program's log-on (the reminders), made by a service
// above the store: started at a log-on with a window, ended at the log-off.
class LogonCompanion {
public:
    virtual ~LogonCompanion() = default;
};
using LogonCompanionFactory =
    std::function<std::unique_ptr<LogonCompanion>(const std::shared_ptr<Store>& store)>;
void SetLogonCompanionFactory(LogonCompanionFactory factory);

}  // namespace device::pim
