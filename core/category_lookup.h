// What the program makes of an appointment's categories, a comma-separated
// list of names: the colour of its first category, whether the list names a
// category, and the month view's icons for it; and the device's own list of
// categories with the colours the Category page offers for them.
#pragma once

#include "core/category_props.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

constexpr COLORREF kNoCategoryColor = RGB(255, 255, 255);
constexpr const WCHAR* kNoCategorySlot = u"(None)";  // a slot for appointments without categories
constexpr int kMonthCellCount = 42;
constexpr int kIconsBesideIndicator = 3;  // one line, above the schedule indicator
constexpr int kIconsAlone = 6;            // two lines

using CategoryName = WCHAR[kCategoryNameLength];

// The colour and icon shown for one device category on the Category page.
struct CategoryChoice {
    COLORREF color;
    LONG icon;
};

// The colour of the first record named exactly `name`; white when none is.
COLORREF CategoryColor(LPCWSTR name, const CategoryProps* records, int count);
// The text before the list's first comma, untrimmed, cut to `capacity`.
void FirstCategory(LPCWSTR list, LPWSTR first, int capacity);
// Removes leading blanks (U+0020) in place.
void TrimLeadingSpaces(LPWSTR text);
// 1 when an entry of the list (split at commas and line feeds, leading
// blanks removed) is exactly `name`.
int CategoryListHasName(LPCWSTR list, LPCWSTR name);

// Places the icon of one icon slot in day cell `cell` (row, column of the
// month grid) when the appointment's categories name the slot's category, or
// when it has none and the slot is "(None)"; at most once per slot and cell,
// and at most `limit` (3 or 6) icons in a cell. `cellIconCount` holds the
// icons of the 42 cells, `slotPlaced` the slot's flags for them.
void DrawCategoryIcons(HDC dc, LPCWSTR categories, LPCWSTR slotText, int* cellIconCount, int cell,
                       int row, int column, BYTE* slotPlaced, int icon, int limit);

// The names of the device's "Categories Database", in its order, in a block
// freed with LocalFree; null with a count of 0 when there are none or after
// showing why they could not be read.
CategoryName* ReadDeviceCategories(int* count);

// One choice per device category: its stored colour and icon, or the next
// colour of the default palette and icon 0. Freed with LocalFree.
CategoryChoice* MergeCategoryProps(const CategoryName* categories, int categoryCount,
                                   const CategoryProps* records, int recordCount);
