// The day grid of the month view, below the month frame: the navigation
// band, the weekday header, the day cells with week numbers, and the marks
// of the appointments of the visible weeks (the schedule indicator or the
// category icons), read from the appointment store.
#pragma once

#include "platform/base/types.h"

// Answers 1 when the grid is complete, 0 when a newer picture was requested.
int PaintMonthGrid(HDC dc, int month, int year);

// Draws `value` as "%d" in `rect` with the DrawTextW format; also used by
// the year view.
void DrawNumber(HDC dc, int value, RECT rect, UINT format);

struct IPOutlookItemCollection;

// A fresh collection of the calendar folder's appointments, sorted by start,
// with the occurrences of recurring series; null when the store gives none.
IPOutlookItemCollection* SortedCalendarItems();

constexpr int kShortDateLength = 50;  // characters of a restriction's date, terminator included

// The date as the system locale's short date, which the store's restrictions
// read; `text` holds kShortDateLength characters.
void FormatRestrictionDate(const SYSTEMTIME& date, LPWSTR text);
