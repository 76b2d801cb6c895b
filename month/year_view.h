// The year view: twelve small months below the year header, and, when the
// setting asks for it, the days that have appointments drawn in red.
#pragma once

#include "platform/base/types.h"

// 1 once the last PaintYear completed the colouring of the busy days; the
// render thread then draws the marker of completion.
extern int yearColoured;

// BusyDays[m][d] is 1 when day d + 1 of month m + 1 of the year painted has
// an appointment; rebuilt by MarkBusyDays for every coloured picture.
extern BYTE BusyDays[12][31];

// Answers 1 when the picture is complete, 0 when a newer one was requested.
int PaintYear(HDC dc, int year);

// Fills BusyDays from the store; 1 when complete, 0 when a newer picture was
// requested.
int MarkBusyDays(int year);
// Has the store work out the busy days of the years beside `year` unless a
// newer picture was requested: the year view steps by one year, so its next
// picture finds them ready. Does nothing when the view is not coloured.
void PrepareNeighbourYears(int year);
