// The day grid of the month view, below the month frame: the navigation
// band, the weekday header, the day cells with week numbers, and the marks
// of the appointments of the visible weeks (the schedule indicator or the
// category icons), read from the appointment store.
#pragma once

#include "platform/base/types.h"

// Answers 1 when the grid is complete, 0 when a newer picture was requested.
int PaintMonthGrid(HDC dc, int month, int year);
