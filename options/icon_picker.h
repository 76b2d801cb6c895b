// The icon picker: a balloon-shaped popup whose pointer lies over the tapped
// slot's icon box on the Icons page, with a grid of every available icon
// that scrolls by rows. A tap on an icon makes it the slot's icon and
// closes the popup on release; a tap elsewhere above the buttons closes it
// unchanged.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

constexpr int kSlotsPerPage = 16;
constexpr int kSlotRows = 8;
constexpr int kIconPickerWidth = 138;
constexpr int kIconPickerHeight = 205;
constexpr int kIconGridRows = 9;
constexpr int kIconGridColumns = 4;
constexpr int kNoIconCell = -1;

// The slot shown in `column` (0 left, 1 right) and `row` of slot page 1..3.
int SlotNumber(int slotPage, int column, int row);
// The icon number of the grid cell under the client point, scrolled by
// `scroll` rows; kNoIconCell outside the cells (whether or not an icon
// exists for the number).
int IconCellAt(int x, int y, int scroll);
// The popup's outline: the balloon body with rounded corners and the
// pointer at slot row `row`, on the left for column 0, on the right for 1.
HRGN CreateBalloonRegion(int column, int row);

// Four rounded corners as polylines of the current pen; the caller draws
// the straight edges.
void DrawRoundCorners(HDC dc, int left, int top, int right, int bottom);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2);

// Shows the popup for the slot over the Icons page `owner`; a picked icon
// is the slot's entry of Settings.displayicon when it returns, and the
// answer is true. Cancelled (by a tap elsewhere, or a close of the
// program), the slot keeps its icon.
bool IconPicker(HWND owner, int slotPage, int column, int row);
INT_PTR CALLBACK IconPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
