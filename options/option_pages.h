// The pages of the options sheet and what they share: hiding the input
// panel on activation, answering the sheet's notifications, and the blue
// bold headings of the Times and Color pages.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TimesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CategoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK IconsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CalendarsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The sheet's notification codes a page acts on.
enum class PageNotice { Activated, Deactivated, Applied, Other };

// Which notice WM_NOTIFY's `lParam` brings.
PageNotice ReadPageNotice(LPARAM lParam);
// What every page does on the notice after its own work, and the page
// procedure's answer: the input panel goes down when the page becomes
// active (and, with `hidePanelOnLeave`, when it loses activation); leaving
// a page is never refused; an apply is always accepted.
INT_PTR AnswerPageNotice(HWND page, PageNotice notice, int hidePanelOnLeave = 1);

// The rectangle of a cell of a page's report list.
RECT ListCellRect(HWND list, int item, int column);
// A colour swatch: the rectangle filled with the colour and outlined in black.
void DrawColorSwatch(HDC dc, const RECT& rect, COLORREF color);

// The bold 12-pixel heading font of a page.
HFONT MakeHeadingFont();
// WM_CTLCOLORSTATIC for the headings 1072 and 1073 (or `heading` when it is
// given): blue bold text on white; FALSE for other statics.
INT_PTR ColorHeading(HDC dc, HWND control, HFONT font, int heading = 0);

// Selects in each of the Icons page's sixteen lists the entry that names
// its slot's category, letter case ignored; "---" when none does.
void SelectSlotTexts(HWND page, int slotPage);
// Stores the list's current text, cut to 29 characters, as its slot's
// category, in Settings and the registry.
void SaveSlotText(HWND list, int control, int slotPage);

// The end time the start list pulls: half an hour after `start`, 12:30 AM
// in place of anything past 11:30 PM.
int TimeIndexAfter(int start);
