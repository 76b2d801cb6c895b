/*
 * Starts COM, creates the store's application object, logs on and fetches the calendar folder, and
 * later undoes these steps in reverse. StoreConnection keeps both pointers and the open flag for
 * all these functions. OpenStoreConnection must have succeeded before SortedCalendarItems or
 * CloseStoreConnection is called, since they use the kept pointers directly.
 */
#include "core/store_connection.h"

#include <string>

#include "platform/locale/locale.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

StoreConnectionRecord StoreConnection = {};

namespace {

// Answers false in every case, so that a failed step can report and return in one statement.
bool FailToOpen(LPCWSTR message) {
    MessageBoxW(nullptr, message, u"Error", MB_OK);
    return false;
}

void ReleaseApplication() {
    StoreConnection.application->Release();
    StoreConnection.application = nullptr;
}

}  // namespace

bool OpenStoreConnection(HWND window) {
    if (StoreConnection.isOpen) return true;

    // S_FALSE, for COM already initialised on this thread, is no failure and goes on.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return FailToOpen(u"Error in call to CoInitializeEx");

    void* application = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                &application)) ||
        !application)
        return FailToOpen(u"Error in call to CoCreateInstance.");
    StoreConnection.application = static_cast<IPOutlookApp*>(application);

    if (FAILED(StoreConnection.application->Logon(window))) {
        // The device says which folder and why, so the user can mend it.
        const std::u16string problem = CalendarFolderProblem();
        const std::u16string message =
            u"Failure to logon to app object." + (problem.empty() ? u"" : u"\n\n" + problem);
        FailToOpen(message.c_str());
        ReleaseApplication();
        return false;
    }
    StoreConnection.isOpen = true;

    if (SUCCEEDED(StoreConnection.application->GetDefaultFolder(olFolderCalendar,
                                                                &StoreConnection.calendarFolder)) &&
        StoreConnection.calendarFolder)
        return true;

    StoreConnection.calendarFolder = nullptr;
    FailToOpen(u"Failure to Obtain Calendar Folder");
    // The logon has succeeded by now, so it is ended before the application object is released.
    StoreConnection.application->Logoff();
    ReleaseApplication();
    StoreConnection.isOpen = false;
    return false;
}

void CloseStoreConnection() {
    StoreConnection.isOpen = false;
    if (StoreConnection.calendarFolder) {
        StoreConnection.calendarFolder->Release();
        StoreConnection.calendarFolder = nullptr;
    }
    StoreConnection.application->Logoff();
    ReleaseApplication();
    // COM goes last, as the interface pointers must be released before it.
    CoUninitialize();
}

IPOutlookItemCollection* SortedCalendarItems() {
    IPOutlookItemCollection* items = nullptr;
    if (FAILED(StoreConnection.calendarFolder->get_Items(&items)) || items == nullptr)
        return nullptr;
    BSTR sort = SysAllocString(u"[Start]");
    // Recurring series expand properly only in a collection already sorted by ascending start, so
    // this precedes put_IncludeRecurrences.
    items->Sort(sort, VARIANT_FALSE);
    SysFreeString(sort);
    items->put_IncludeRecurrences(VARIANT_TRUE);
    return items;
}

void FormatRestrictionDate(const SYSTEMTIME& date, LPWSTR text) {
    // Leaves an empty string, not the buffer's old contents, if the date cannot be formatted.
    text[0] = 0;
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, kShortDateLength);
}
