// The notes popup: a light yellow speech bubble next to a row of the daily
// view with the appointment's notes, or "(No Notes)", its tail pointing at
// the row from below or above; any tap or loss of focus closes it. Also the
// bubble's shape and outline, which the day preview uses for its window.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

enum PopupMode : LONG { BubbleBelow = 0, BubbleAbove = 1, BubbleAtBottom = 2 };

constexpr int kTailHeight = 10;
constexpr int kTailLeft = 40;
constexpr int kNotesLength = 600;  // the notes buffer, terminator included

// Opens the popup modally over the daily view's list for the row.
void OpenNotesPopup(HWND list, int row);
INT_PTR CALLBACK NotesPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);

// The popup's width for a text `textWidth` wide: 85, textWidth + 15, or 215.
int BubbleWidth(int textWidth);
// Removes trailing spaces, line feeds and carriage returns in place; the
// first character always stays.
void TrimTrailingBlanks(LPWSTR text);

// Cuts the bubble of a PopupMode out of `region`, which covers the window's
// client rectangle.
void CutBubbleRegion(HWND window, PopupMode mode, HRGN region);
// Cuts the four rounded corners only.
void RoundRegionCorners(HWND window, HRGN region);
// The rounded outline of the rectangle, with the context's pen.
void DrawBubbleOutline(HDC dc, int left, int top, int right, int bottom);
