// The one connection with the device's appointment store, open for the whole
// run: the store's application object, the calendar folder and the flag that
// says the connection is open. Every other screen reaches the store through
// the objects kept here, and calls into it only while `isOpen` is set.
#pragma once

#include "platform/pim/pim.h"

struct StoreConnectionRecord {
    IPOutlookApp* application;
    IFolder* calendarFolder;  // null until opened
    bool isOpen;
};

extern StoreConnectionRecord StoreConnection;

// Opens the connection with `window` receiving the store's change
// notifications; answers whether it is open afterwards. Failures are shown in
// a message box titled "Error" and the program goes on without a store.
bool OpenStoreConnection(HWND window);

// Ends the connection; called only while it is open.
void CloseStoreConnection();

// A fresh collection of the calendar folder's appointments, sorted by start,
// with the occurrences of recurring series; null when the store gives none.
IPOutlookItemCollection* SortedCalendarItems();

constexpr int kShortDateLength = 50;  // characters of a restriction's date, terminator included

// The date as the system locale's short date, which the store's restrictions
// read; `text` holds kShortDateLength characters.
void FormatRestrictionDate(const SYSTEMTIME& date, LPWSTR text);
