// The drop-down lists of half hours that the Times page offers: 48 entries,
// one per time index, in the 12-hour form ("12:00 AM", " 1:30 PM") when the
// user's clock asks for it and in the 24-hour form (" 9:30", "24:00")
// otherwise. An entry's position in its list is its time index.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

constexpr int kTimeEntryLength = 9;  // "12:00 AM" and the terminator

// The entry of time index 0..47 in the chosen form.
void FormatTimeEntry(int timeIndex, int twelveHour, WCHAR text[kTimeEntryLength]);
// 1 when the user's locale writes times with a 12-hour clock.
int UsesTwelveHourClock();
// Appends the 48 entries to an empty, unsorted drop-down list.
void FillTimeList(HWND list);
