// The device's appointment store behind the platform's COM interfaces: the
// application object, the calendar and infrared folders, item collections
// with restrictions, appointments, recurrence patterns and exceptions.
// Underneath, the store is the user's calendar: a directory of iCalendar
// files (see platform/pim/store.h for how it is kept).
//
// Every interface is reference counted: each pointer handed out carries one
// reference, which its receiver gives back with Release. Texts come as BSTR
// and are freed with SysFreeString. Every method may be called from several
// threads at once.
#pragma once

#include <string>

#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// COM basics

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
// The item's file was changed by another program since the item was read.
constexpr HRESULT PIM_E_CHANGED = static_cast<HRESULT>(0x80040301);

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Items travel as IDispatch; every item this store hands out is an
// IAppointment and may be used as one directly.
struct IDispatch : IUnknown {
protected:
    ~IDispatch() = default;
};

// S_OK on the first call of a thread, S_FALSE on further ones.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// Only CLSID_Application is known; no aggregation.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object);

// Length-prefixed texts: the length in bytes is stored before the first
// character and the text is always zero-terminated.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr CLSID CLSID_Application = {
    0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
constexpr IID IID_IPOutlookApp = {
    0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// ---------------------------------------------------------------------------
// Values

constexpr int olFolderCalendar = 9;
constexpr int olFolderInfrared = 102;
constexpr int olAppointmentItem = 1;

enum OlBusyStatus { olFree = 0, olTentative = 1, olBusy = 2, olOutOfOffice = 3 };
enum OlSensitivity { olNormal = 0, olPersonal = 1, olPrivate = 2, olConfidential = 3 };
enum OlRecurrenceType {
    olRecursDaily = 0,
    olRecursWeekly = 1,
    olRecursMonthly = 2,   // on day DayOfMonth
    olRecursMonthNth = 3,  // on the Instance-th of the days in DayOfWeekMask
    olRecursYearly = 5,    // on DayOfMonth of MonthOfYear
    olRecursYearNth = 6,   // on the Instance-th weekday of MonthOfYear
};
enum OlDaysOfWeek {
    olSunday = 1,
    olMonday = 2,
    olTuesday = 4,
    olWednesday = 8,
    olThursday = 16,
    olFriday = 32,
    olSaturday = 64,
};

// ---------------------------------------------------------------------------
// Interfaces

struct IAppointment;
struct IRecurrencePattern;
struct IExceptions;
struct IException;
struct IFolder;
struct IPOutlookItemCollection;

// Posted to the Logon window after a calendar file was imported (dropped on
// the presenter, or opened with the device): wParam is the day (a DATE's
// whole part) of the file's first appointment, for the window to show.
constexpr UINT PIM_WM_SHOWDAY = 0x8001;  // WM_APP + 1

struct IPOutlookApp : IDispatch {
    // Opens the calendar (creating its directory when missing); `window`
    // receives WM_DBNOTIFICATION when another program changes the calendar.
    virtual HRESULT Logon(HWND window) = 0;
    virtual HRESULT Logoff() = 0;
    virtual HRESULT GetDefaultFolder(int folder, IFolder** result) = 0;
    virtual HRESULT CreateItem(int itemType, IDispatch** item) = 0;
    // E_INVALIDARG for an OID the store does not hold (any more).
    virtual HRESULT GetItemFromOid(LONG oid, IDispatch** item) = 0;
    virtual HRESULT SysFreeString(BSTR text) = 0;
    virtual HRESULT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) = 0;
    virtual HRESULT SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) = 0;

protected:
    ~IPOutlookApp() = default;
};

struct IFolder : IDispatch {
    // A fresh collection of every appointment on each call.
    virtual HRESULT get_Items(IPOutlookItemCollection** items) = 0;
    virtual HRESULT AddItemToInfraredFolder(int itemType, IDispatch* item) = 0;
    // Writes the added items, one iCalendar file each, into the outbox;
    // E_FAIL when a file could not be written.
    virtual HRESULT SendToInfrared() = 0;

protected:
    ~IFolder() = default;
};

// A collection answers from the state of the store when it was made; later
// changes show in a new collection. Items come in start order, ties by end,
// then by the appointment's identity.
struct IPOutlookItemCollection : IDispatch {
    virtual HRESULT get_Count(int* count) = 0;
    // Only "[Start]" is known.
    virtual HRESULT Sort(BSTR property, VARIANT_BOOL descending) = 0;
    // True: every occurrence in a restricted range is an item of its own.
    virtual HRESULT get_IncludeRecurrences(VARIANT_BOOL* include) = 0;
    virtual HRESULT put_IncludeRecurrences(VARIANT_BOOL include) = 0;
    // Restrictions are "[End] >= D AND [Start] <= D" with any of < <= > >=,
    // one or two comparisons joined by AND, each date a short date of the
    // system locale; they compare whole days. E_INVALIDARG when the text
    // cannot be read. Find gives S_OK with no item (null) when none matches.
    virtual HRESULT Find(BSTR restriction, IDispatch** item) = 0;
    virtual HRESULT FindNext(IDispatch** item) = 0;
    virtual HRESULT Restrict(BSTR restriction, IPOutlookItemCollection** result) = 0;
    // From 1; E_INVALIDARG past the end.
    virtual HRESULT Item(int index, IDispatch** item) = 0;

protected:
    ~IPOutlookItemCollection() = default;
};

// Our own, beside the collection: the days of `year` that appointments
// cover, as the year view colours them (every occurrence that "[End] >= 1
// January AND [Start] <= 365 days later" selects, from the day of its start
// to the day of the end it reports), in the state of the store that the
// collection shows, whatever its restriction. Answered from the index and
// worked out once per year and state, not item by item. days[d] is 1 for a
// covered day d (0: 1 January), 0 for the others, over 366 days (the last
// 0 in a common year). E_INVALIDARG for a collection not of the store.
HRESULT GetBusyDays(IPOutlookItemCollection* items, int year, BYTE days[366]);

struct IAppointment : IDispatch {
    // An occurrence gives its series' OID; an unsaved item 0.
    virtual HRESULT get_Oid(LONG* oid) = 0;
    virtual HRESULT get_Subject(BSTR* text) = 0;
    virtual HRESULT put_Subject(BSTR text) = 0;
    virtual HRESULT get_Location(BSTR* text) = 0;
    virtual HRESULT put_Location(BSTR text) = 0;
    virtual HRESULT get_Body(BSTR* text) = 0;
    virtual HRESULT put_Body(BSTR text) = 0;
    // Comma-separated, as "Business, Holiday".
    virtual HRESULT get_Categories(BSTR* text) = 0;
    virtual HRESULT put_Categories(BSTR text) = 0;
    // Local time. An all-day item starts at 0:00 of its first day and ends
    // at 23:59 of its last.
    virtual HRESULT get_Start(DATE* start) = 0;
    virtual HRESULT put_Start(DATE start) = 0;  // keeps the duration
    virtual HRESULT get_End(DATE* end) = 0;
    virtual HRESULT put_End(DATE end) = 0;
    virtual HRESULT get_Duration(LONG* minutes) = 0;
    virtual HRESULT put_Duration(LONG minutes) = 0;
    virtual HRESULT get_AllDayEvent(VARIANT_BOOL* allDay) = 0;
    virtual HRESULT put_AllDayEvent(VARIANT_BOOL allDay) = 0;
    virtual HRESULT get_ReminderSet(VARIANT_BOOL* set) = 0;
    virtual HRESULT put_ReminderSet(VARIANT_BOOL set) = 0;
    virtual HRESULT get_ReminderMinutesBeforeStart(LONG* minutes) = 0;
    virtual HRESULT put_ReminderMinutesBeforeStart(LONG minutes) = 0;
    virtual HRESULT get_BusyStatus(LONG* status) = 0;  // OlBusyStatus
    virtual HRESULT put_BusyStatus(LONG status) = 0;
    virtual HRESULT get_Sensitivity(LONG* sensitivity) = 0;  // OlSensitivity
    virtual HRESULT put_Sensitivity(LONG sensitivity) = 0;
    // Cancelled (STATUS:CANCELLED): shown, but not busy, and never reminded of.
    virtual HRESULT get_Cancelled(VARIANT_BOOL* cancelled) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL* recurring) = 0;
    // The series' pattern; for an item that does not recur yet, a new
    // weekly pattern that Save makes a series of.
    virtual HRESULT GetRecurrencePattern(IRecurrencePattern** pattern) = 0;
    virtual HRESULT ClearRecurrencePattern() = 0;
    // An occurrence saved becomes a changed occurrence of its series.
    // E_INVALIDARG, with nothing written, when the end lies before the start.
    virtual HRESULT Save() = 0;
    // An occurrence deletes only itself; a series deletes all of it.
    virtual HRESULT Delete() = 0;
    // A new, unsaved, non-recurring item with the same content; its Save
    // writes a copy of the original's file (with a new UID), keeping every
    // property, a changed occurrence's own, and the form of its times.
    virtual HRESULT Copy(IAppointment** copy) = 0;
    virtual HRESULT Display() = 0;

protected:
    ~IAppointment() = default;
};

struct IRecurrencePattern : IDispatch {
    // The occurrence that starts at exactly that local date and time (a
    // moved occurrence at its new time); E_INVALIDARG when none does.
    virtual HRESULT GetOccurrence(DATE start, IAppointment** occurrence) = 0;
    virtual HRESULT get_Exceptions(IExceptions** exceptions) = 0;
    virtual HRESULT get_RecurrenceType(LONG* type) = 0;  // OlRecurrenceType
    virtual HRESULT put_RecurrenceType(LONG type) = 0;
    virtual HRESULT get_Interval(LONG* interval) = 0;
    virtual HRESULT put_Interval(LONG interval) = 0;
    virtual HRESULT get_DayOfWeekMask(LONG* mask) = 0;  // OlDaysOfWeek bits
    virtual HRESULT put_DayOfWeekMask(LONG mask) = 0;
    virtual HRESULT get_DayOfMonth(LONG* day) = 0;
    virtual HRESULT put_DayOfMonth(LONG day) = 0;
    virtual HRESULT get_MonthOfYear(LONG* month) = 0;
    virtual HRESULT put_MonthOfYear(LONG month) = 0;
    virtual HRESULT get_Instance(LONG* instance) = 0;  // 1..4, 5 = last
    virtual HRESULT put_Instance(LONG instance) = 0;
    virtual HRESULT get_PatternStartDate(DATE* date) = 0;
    // Ending: by date, by count of occurrences, or never.
    virtual HRESULT get_PatternEndDate(DATE* date) = 0;
    virtual HRESULT put_PatternEndDate(DATE date) = 0;
    virtual HRESULT get_Occurrences(LONG* count) = 0;
    virtual HRESULT put_Occurrences(LONG count) = 0;
    virtual HRESULT get_NoEndDate(VARIANT_BOOL* noEnd) = 0;
    virtual HRESULT put_NoEndDate(VARIANT_BOOL noEnd) = 0;

protected:
    ~IRecurrencePattern() = default;
};

struct IExceptions : IDispatch {
    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT Item(int index, IException** exception) = 0;  // from 1

protected:
    ~IExceptions() = default;
};

// A changed or deleted occurrence of a series.
struct IException : IDispatch {
    // The changed occurrence; E_FAIL and null for a deleted one.
    virtual HRESULT get_AppointmentItem(IAppointment** appointment) = 0;
    virtual HRESULT get_OriginalDate(DATE* date) = 0;
    virtual HRESULT get_Deleted(VARIANT_BOOL* deleted) = 0;

protected:
    ~IException() = default;
};

// Delete, but a one-off or a whole series only while its file holds what the
// object read: PIM_E_CHANGED, with nothing deleted, when it was changed
// since (by another program, or through another object). E_INVALIDARG for
// an appointment not of the store.
HRESULT DeleteIfUnchanged(IAppointment* appointment);

// ---------------------------------------------------------------------------
// Days of an appointment

// The whole day (DATE's whole part) on which an appointment with this start
// and end, as it reports them, ends: the day of its last moment, by the rule
// that the restrictions use. The end is exclusive, so an appointment ending
// at midnight ends on the day before, one that starts and ends at the same
// moment keeps its day, and an all-day appointment ends on its last day.
LONG AppointmentLastDay(DATE start, DATE end);

// ---------------------------------------------------------------------------
// The calendar's folder

// Makes the calendar's folder when it is missing (saying so on standard
// error when the environment named it, which a user may have mistyped) and
// answers why it cannot be used, naming it ("/home/a/cal is a file, not a
// folder."); empty when it can. The log-on fails for that reason.
std::u16string CalendarFolderProblem();
