// The user's calendars, a device interface beside the appointment folder:
// each collection of the calendar folder is one calendar with a name and a
// colour; the appointments lying loose in the folder itself are the
// calendar "Other". A calendar can be hidden (the folder's collections
// leave its appointments out; its reminders still ring) and read-only (the
// store writes nothing into it); new appointments go into the default one.
// The choices are the registry's (platform/pim/calendar_list.h says where).
//
// Got with QueryInterface(IID_ICalendars) on the application object after
// Logon; like a collection, it answers from the calendars as they were
// when it was got.
#pragma once

#include "platform/pim/pim.h"

constexpr IID IID_ICalendars = {
    0x6C1E2A70, 0x5D3B, 0x4E21, {0x9A, 0x4C, 0x2B, 0x71, 0x0E, 0x83, 0x5F, 0x12}};

// One calendar. `folder` and `name` are the receiver's to free with SysFreeString.
struct CALENDARINFO {
    BSTR folder;  // the collection's folder name; empty for Other
    BSTR name;    // its displayname file, else the folder's name
    COLORREF color;
    VARIANT_BOOL readOnly;
    VARIANT_BOOL shown;
    VARIANT_BOOL isDefault;  // where new appointments go
};

struct ICalendars : IDispatch {
    virtual HRESULT get_Count(int* count) = 0;
    // From 1: the collections in folder name order, then Other; E_INVALIDARG past the end.
    virtual HRESULT Item(int index, CALENDARINFO* info) = 0;
    // The user's choices, kept for the next start; E_INVALIDARG for a
    // calendar there is none of (or, for the default, one that cannot take
    // new appointments), E_FAIL when the registry cannot be written. A
    // calendar shown or hidden is so at once, and the log-on window is told
    // as of another program's change; its choice reaches the registry a
    // moment later (by Logoff at the latest).
    virtual HRESULT SetShown(BSTR folder, VARIANT_BOOL shown) = 0;
    virtual HRESULT SetReadOnly(BSTR folder, VARIANT_BOOL readOnly) = 0;
    virtual HRESULT SetDefault(BSTR folder) = 0;
    // The calendar (its folder name) of one of the store's appointments; a
    // new one's is where Save will create it.
    virtual HRESULT GetItemCalendar(IDispatch* item, BSTR* folder) = 0;
    // A new appointment is created in that calendar by its Save; a saved
    // one (its whole series) moves there at once, its file unchanged.
    // E_ACCESSDENIED when either calendar is read-only or the target is
    // Other, E_FAIL when the file could not be moved.
    virtual HRESULT SetItemCalendar(IDispatch* item, BSTR folder) = 0;

protected:
    ~ICalendars() = default;
};
