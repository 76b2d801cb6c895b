// The fixed pixel layout of the month and year views, in back-buffer pixels of
// the 240 x 268 picture, and the hit tests that turn a stylus position into a
// date. The painters draw on exactly these positions; the input handlers call
// the hit tests.
#pragma once

#include <atomic>

#include "platform/base/types.h"

// Month-name strip: twelve slots of 20 pixels at the top of the month view.
constexpr int kMonthStripSlotWidth = 20;
constexpr int kMonthStripBottom = 18;  // taps: 0 < y < 18

// Navigation band: previous year, the title that jumps to today, next year.
constexpr int kNavigationBandTop = 26;  // taps: 26 < y < 36
constexpr int kNavigationBandBottom = 36;
constexpr int kPreviousYearLeft = 4;  // taps: 4 < x < 30
constexpr int kPreviousYearRight = 30;
constexpr int kNextYearLeft = 207;  // taps: 207 < x < 237
constexpr int kNextYearRight = 237;

// Weekday header and day grid: cells of 35 x 35 pixels every 34 pixels, so
// that neighbouring cells share their 1-pixel frame.
constexpr int kWeekdayHeaderTop = 41;
constexpr int kWeekdayHeaderHeight = 17;
constexpr int kMonthCellPitch = 34;
constexpr int kMonthCellSize = 35;
constexpr int kMonthGridLeft = 1;
constexpr int kMonthGridTop = 57;
constexpr int kMonthGridRows = 6;
constexpr int kWeekColumns = 7;

constexpr int MonthCellLeft(int column) { return kMonthCellPitch * column + kMonthGridLeft; }
constexpr int MonthCellTop(int row) { return kMonthCellPitch * row + kMonthGridTop; }

// Year view: twelve small months in 4 rows of 3 boxes of 84 x 66 pixels
// (neighbouring boxes overlap by a few pixels), each with 5 rows of day cells
// of 12 x 11 pixels every 11 pixels across and 10 down, below a title line.
constexpr int kYearMonthsAcross = 3;
constexpr int kYearBoxWidth = 84;
constexpr int kYearBoxHeight = 66;
constexpr int kYearRows = 5;
constexpr int kYearCellPitchX = 11;
constexpr int kYearCellPitchY = 10;
constexpr int kYearCellWidth = 12;
constexpr int kYearCellHeight = 11;
constexpr int kYearTitleHeight = 11;

constexpr int YearBoxLeft(int month) {
    constexpr int kLefts[kYearMonthsAcross] = {1, 80, 160};
    return kLefts[(month - 1) % kYearMonthsAcross];
}
constexpr int YearBoxTop(int month) { return 16 + 63 * ((month - 1) / kYearMonthsAcross); }
constexpr int YearCellLeft(int month, int column) {
    return YearBoxLeft(month) + kYearCellPitchX * column;
}
constexpr int YearCellTop(int month, int row) {
    return YearBoxTop(month) + kYearTitleHeight + kYearCellPitchY * row;
}

// A YearLayout entry: 0 an empty cell, d day d, -d day d when it is today,
// or kFoldedCell in the fifth row of a month that needs a sixth week: the cell
// stands for the day in its column and the day seven days later.
constexpr LONG kFoldedCell = -100;

// The day cells of the twelve small months of the year shown, rebuilt by
// BuildYearLayout whenever the year view is entered or its year changes.
// The render thread may be painting from it while a year step rebuilds it:
// the cells are atomic words, and the repaint that follows every rebuild
// replaces a picture of mixed years.
extern std::atomic<LONG> YearLayout[12][kYearRows][kWeekColumns];

// Answers 1 when (x, y) lies in a day cell of the grid of AppState's month
// and year, writing hitRow, hitColumn, hitCellLeft, hitCellTop and
// selectedDay (a DayCode: 0 for an empty cell); else 0 with selectedDay 0.
int MonthHitTest(int x, int y);

// Fills YearLayout for the year, marking today's local date.
void BuildYearLayout(int year);

// The day of month of the year-view cell at (x, y), 0 for none. Writes
// AppState.month: the small month whose cell was hit, else 0; and the hit
// cell's left and top corner.
int YearHitTest(int x, int y, LONG& cellLeft, LONG& cellTop);
