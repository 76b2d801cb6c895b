// The day grid of the month view, below the month frame.
#pragma once

#include "platform/base/types.h"

// Answers 1 when the grid is complete, 0 when a newer picture was requested.
int PaintMonthGrid(HDC dc, int month, int year);
