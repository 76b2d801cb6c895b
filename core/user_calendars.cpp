/*
 * Reads the store's calendars and passes the user's choices back to it. Each request to the store
 * gets its own ICalendars interface from OpenCalendars, uses it and releases it, so no interface
 * is kept between calls. The methods that change something by folder name go through WithFolder,
 * while the lookups that take a list search the caller's vector.
 */
#include "core/user_calendars.h"

#include <algorithm>

#include "core/store_connection.h"
#include "platform/pim/calendars.h"

namespace {

// The store's calendars as they are now, or null without a store; the
// caller releases it.
ICalendars* OpenCalendars() {
    if (StoreConnection.isOpen != 1 || StoreConnection.application == nullptr) return nullptr;
    ICalendars* calendars = nullptr;
    // QueryInterface adds a reference, which is the one the caller gives back.
    if (StoreConnection.application->QueryInterface(IID_ICalendars,
                                                    reinterpret_cast<void**>(&calendars)) != S_OK)
        return nullptr;
    return calendars;
}

// Takes over the string: it is copied and then freed, and a null one gives empty text.
std::u16string TakeText(BSTR text) {
    std::u16string taken = text != nullptr ? std::u16string(text) : std::u16string();
    SysFreeString(text);
    return taken;
}

// Runs `call` with the folder name as the store's text; false without a store.
template <class Call>
bool WithFolder(std::u16string_view folder, Call call) {
    ICalendars* calendars = OpenCalendars();
    if (calendars == nullptr) return false;
    BSTR name = SysAllocString(std::u16string(folder).c_str());
    const HRESULT result = call(calendars, name);
    SysFreeString(name);
    calendars->Release();
    // Only S_OK counts as done; another success code such as S_FALSE answers false.
    return result == S_OK;
}

}  // namespace

std::vector<UserCalendar> ReadUserCalendars() {
    std::vector<UserCalendar> list;
    ICalendars* calendars = OpenCalendars();
    if (calendars == nullptr) return list;
    int count = 0;
    calendars->get_Count(&count);
    // The store counts from 1: with three calendars the indexes are 1, 2 and 3, and one that
    // cannot be read is left out.
    for (int index = 1; index <= count; ++index) {
        CALENDARINFO info = {};
        if (calendars->Item(index, &info) != S_OK) continue;
        list.push_back({TakeText(info.folder), TakeText(info.name), info.color,
                        info.readOnly != VARIANT_FALSE, info.shown != VARIANT_FALSE,
                        info.isDefault != VARIANT_FALSE});
    }
    calendars->Release();
    return list;
}

// Points into the caller's vector, so the answer holds only while that vector lives unchanged;
// null when no folder matches exactly.
const UserCalendar* FindUserCalendar(const std::vector<UserCalendar>& calendars,
                                     std::u16string_view folder) {
    const auto found = std::find_if(calendars.begin(), calendars.end(),
                                    [folder](const UserCalendar& c) { return c.folder == folder; });
    return found != calendars.end() ? &*found : nullptr;
}

// An empty string is an answer here, the loose files, and differs from nullopt.
std::optional<std::u16string> CalendarOfAppointment(IDispatch* appointment) {
    ICalendars* calendars = OpenCalendars();
    if (calendars == nullptr) return std::nullopt;
    BSTR folder = nullptr;
    const HRESULT result = calendars->GetItemCalendar(appointment, &folder);
    calendars->Release();
    if (result != S_OK) {
        SysFreeString(folder);
        return std::nullopt;
    }
    return TakeText(folder);
}

const UserCalendar* UserCalendarOf(const std::vector<UserCalendar>& calendars,
                                   IDispatch* appointment) {
    const std::optional<std::u16string> folder = CalendarOfAppointment(appointment);
    return folder ? FindUserCalendar(calendars, *folder) : nullptr;
}

bool ShowUserCalendar(std::u16string_view folder, bool shown) {
    return WithFolder(folder, [shown](ICalendars* calendars, BSTR name) {
        // VARIANT_TRUE is -1, so the bool is translated, not cast.
        return calendars->SetShown(name, shown ? VARIANT_TRUE : VARIANT_FALSE);
    });
}

bool MakeDefaultCalendar(std::u16string_view folder) {
    return WithFolder(folder,
                      [](ICalendars* calendars, BSTR name) { return calendars->SetDefault(name); });
}

bool CreateInCalendar(IDispatch* appointment, std::u16string_view folder) {
    return WithFolder(folder, [appointment](ICalendars* calendars, BSTR name) {
        return calendars->SetItemCalendar(appointment, name);
    });
}
