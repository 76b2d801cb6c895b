// The year view: twelve small months below the year header.
#pragma once

#include "platform/base/types.h"

// 1 when the last PaintYear coloured the days that have appointments.
extern int yearColoured;

// Answers 1 when the picture is complete, 0 when a newer one was requested.
int PaintYear(HDC dc, int year);
