/*
 * Lays out the six pages of the options sheet, the colour picker and the icon picker as static
 * tables, and hands them with six bitmaps to the device. Each item array describes the controls of
 * one dialog; Page() or a hand-written DialogTemplate ties it to a style and a size. kBitmaps and
 * kDialogs then pair the images and templates with their identifiers, and RegisterOptionsResources
 * walks both tables. Templates refer to bitmaps only by number, through MAKEINTRESOURCE, so such a
 * picture needs an entry in kBitmaps as well. What is registered is the address of a table entry,
 * not a copy.
 */
#include "resources/options_resources.h"

#include <iterator>

#include "platform/base/resources.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_view.h"
#include "platform/controls/trackbar.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"

namespace {

// The art, drawn by bitmaps/draw_options_bitmaps.py.
#include "resources/bitmaps/preview_monday_week.xpm"
#include "resources/bitmaps/preview_rows.xpm"
#include "resources/bitmaps/preview_sunday_week.xpm"
#include "resources/bitmaps/scroll_down.xpm"
#include "resources/bitmaps/scroll_up.xpm"
#include "resources/bitmaps/time_bracket.xpm"

struct BitmapResource {
    // Needs to be unique among bitmaps only, since the resource type is registered with it: 109 is
    // both the time bracket and the Times page.
    unsigned id;
    device::XpmImage image;
};

// The time bracket and the two scroll arrows are named by templates below; a changed identifier
// has to change in both places.
const BitmapResource kBitmaps[] = {
    {IDB_TIME_BRACKET, {time_bracket_xpm}},
    {IDB_PREVIEW_ROWS, {preview_rows_xpm}},
    {IDB_PREVIEW_MONDAY_WEEK, {preview_monday_week_xpm}},
    {IDB_PREVIEW_SUNDAY_WEEK, {preview_sunday_week_xpm}},
    {IDB_SCROLL_DOWN, {scroll_down_xpm}},
    {IDB_SCROLL_UP, {scroll_up_xpm}},
};

// DS_CONTROL lets a page act as a child inside another dialog, so that tabbing can move between
// the two. WS_VISIBLE is left out, unlike in the pickers, so creating a page does not by itself
// show it.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr short kPageWidth = 162;
// In dialog units, like the width. The lowest fixed control ends at 138 + 12 = 150, on the Icons
// page. Drop-down lists may reach past the edge, as their height counts the opened list: the
// default end time runs to 120 + 111 = 231.
constexpr short kPageHeight = 178;
// The AUTO style makes the box toggle its own check mark when tapped; with plain BS_CHECKBOX the
// page would have to do it.
constexpr DWORD kCheckBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// The user can only pick an entry, not type one. The height given in an item covers the box and
// its dropped list, so a small height shortens the list rather than the box.
constexpr DWORD kDropDownList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// SS_LEFT wraps at word ends, which lets the long note on the Calendars page use its 20 units of
// height.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// Texts of different width end in one column: on the Color page, 10 + 46 and 8 + 48 both give a
// right edge of 56.
constexpr DWORD kRightLabel = WS_VISIBLE | SS_RIGHT;

// Options page: the eleven flags.
const DialogItemTemplate kOptionsPageItems[] = {
    {u"BUTTON", u"Show all dates", IDC_SHOW_DAYS, kCheckBox, 0, 6, 6, 73, 11},
    {u"BUTTON", u"ClearType text", IDC_CLEARTYPE, kCheckBox, 0, 6, 18, 73, 11},
    {u"BUTTON", u"Color expired appointments", IDC_COLOR_EXPIRED, kCheckBox, 0, 6, 30, 112, 11},
    {u"BUTTON", u"Show schedule indicator", IDC_SHOW_INDICATOR, kCheckBox, 0, 6, 42, 112, 11},
    {u"BUTTON", u"Show location in daily view", IDC_SHOW_LOCATION, kCheckBox, 0, 6, 54, 112, 11},
    {u"BUTTON", u"Show alarm icon in daily view", IDC_ALARM_FLAG, kCheckBox, 0, 6, 66, 148, 11},
    {u"BUTTON", u"Show month view icons", IDC_SHOW_HOLIDAY, kCheckBox, 0, 6, 78, 120, 11},
    {u"BUTTON", u"Show week number", IDC_SHOW_WEEK_NUMBER, kCheckBox, 0, 6, 90, 120, 11},
    {u"BUTTON", u"Wrap subject text", IDC_WRAP_SUBJECT, kCheckBox, 0, 6, 102, 120, 11},
    {u"BUTTON", u"Schedule indicator with All Day \"Free\" Appointments", IDC_SHOW_FREE,
     kCheckBox | BS_MULTILINE, 0, 6, 114, 152, 17},
    {u"BUTTON", u"Color days w/ appointments in year view", IDC_COLOR_YEAR_VIEW, kCheckBox, 0, 6,
     132, 148, 11},
};

// Times page: the indicator's four boundaries beside their bracket, then
// the default start and end of a new appointment.
const DialogItemTemplate kTimesPageItems[] = {
    {u"STATIC", u"Daily Schedule Indicator Times", IDC_UPPER_HEADING, kLabel, 0, 9, 9, 127, 11},
    {u"COMBOBOX", nullptr, IDC_TIME_A, kDropDownList, 0, 14, 22, 45, 111},
    {u"COMBOBOX", nullptr, IDC_TIME_A + 1, kDropDownList, 0, 14, 36, 45, 96},
    {u"COMBOBOX", nullptr, IDC_TIME_A + 2, kDropDownList, 0, 14, 50, 45, 81},
    {u"COMBOBOX", nullptr, IDC_TIME_A + 3, kDropDownList, 0, 14, 64, 45, 67},
    {u"STATIC", u"Morning", IDC_STATIC, kLabel, 0, 80, 31, 57, 10},
    {u"STATIC", u"Afternoon", IDC_STATIC, kLabel, 0, 80, 46, 57, 10},
    {u"STATIC", u"Evening", IDC_STATIC, kLabel, 0, 80, 60, 57, 10},
    {u"STATIC", MAKEINTRESOURCE(IDB_TIME_BRACKET), IDC_STATIC, WS_VISIBLE | SS_BITMAP, 0, 61, 28,
     15, 42},
    {u"STATIC", u"New Appointment Defaults", IDC_LOWER_HEADING, kLabel, 0, 9, 91, 127, 11},
    {u"COMBOBOX", nullptr, IDC_DEFAULT_START, kDropDownList, 0, 14, 104, 45, 111},
    {u"STATIC", u"Start Time", IDC_STATIC, kLabel, 0, 63, 106, 39, 9},
    {u"COMBOBOX", nullptr, IDC_DEFAULT_END, kDropDownList, 0, 14, 120, 45, 111},
    {u"STATIC", u"End Time", IDC_STATIC, kLabel, 0, 63, 122, 39, 9},
};

// Color page: the colouring styles and the labels of the swatches, which
// the page draws itself.
const DialogItemTemplate kColorPageItems[] = {
    {u"STATIC", u" Daily view coloring", IDC_UPPER_HEADING, kLabel, 0, 8, 6, 83, 11},
    {u"COMBOBOX", nullptr, IDC_ROW_COLOR_INDEX, kDropDownList, 0, 16, 20, 85, 68},
    {u"STATIC", u"Text color", IDC_STATIC, kRightLabel, 0, 10, 39, 46, 10},
    {u"STATIC", u"Location color", IDC_STATIC, kRightLabel, 0, 8, 52, 48, 10},
    {u"STATIC", u"Row colors", IDC_STATIC, kRightLabel, 0, 84, 39, 38, 10},
    {u"STATIC", u" Month view coloring", IDC_LOWER_HEADING, kLabel, 0, 8, 75, 83, 11},
    {u"COMBOBOX", nullptr, IDC_CALENDAR_STYLE, kDropDownList, 0, 16, 89, 70, 91},
    {u"STATIC", u"All day color", IDC_STATIC, kRightLabel, 0, 8, 110, 46, 10},
    {u"STATIC", u"Row colors", IDC_STATIC, kRightLabel, 0, 84, 110, 38, 10},
    {u"STATIC", u"Today color", IDC_STATIC, kRightLabel, 0, 8, 123, 46, 10},
    {u"STATIC", u"Text color", IDC_STATIC, kRightLabel, 0, 14, 136, 39, 10},
};

// Colour picker: the swatches and the preview are drawn above the slider.
// Sized so that the drawn swatches (157 pixels across) fit in the client area.
const DialogItemTemplate kColorPickerItems[] = {
    {u"msctls_trackbar32", nullptr, IDC_LIGHTNESS, WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS,
     0, 8, 68, 111, 15},
    {u"BUTTON", u"Ok", IDC_PICKER_OK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 9, 87, 44, 15},
    {u"BUTTON", u"Cancel", IDC_PICKER_CANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 69, 87,
     44, 15},
};

// Category page: one row per device category, its colour drawn by the page.
const DialogItemTemplate kCategoryPageItems[] = {
    {u"SysListView32", nullptr, IDC_CATEGORY_LIST,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 0, 6, 7,
     117, 142},
};

// Calendars page: one row per calendar (its Show box, colour and name drawn
// by the page), the calendar for new appointments, and what hiding means.
const DialogItemTemplate kCalendarsPageItems[] = {
    {u"STATIC", u"Show", IDC_STATIC, kLabel, 0, 5, 4, 19, 10},
    {u"STATIC", u"Calendar", IDC_STATIC, kLabel, 0, 25, 4, 60, 10},
    {u"SysListView32", nullptr, IDC_CALENDAR_LIST,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 0, 6,
     14, 148, 80},
    {u"STATIC", u"New appointments in", IDC_STATIC, kLabel, 0, 6, 98, 100, 10},
    {u"COMBOBOX", nullptr, IDC_NEW_APPOINTMENTS_IN, kDropDownList, 0, 6, 109, 100, 70},
    {u"STATIC", u"A hidden calendar's appointments show in no view; its reminders still ring.",
     IDC_STATIC, kLabel, 0, 6, 127, 148, 20},
};

// Icons page: two columns of eight slot lists beside the icon boxes the page
// draws, and the button that steps through the three pages of slots.
constexpr short kSlotRowTops[] = {17, 31, 45, 60, 74, 88, 102, 116};
// With lists 56 units wide, the left column ends at 63 and the right one at 139, which leaves 20
// and 23 units beside them for the drawn icon boxes.
constexpr short kSlotColumnLefts[] = {7, 83};

// Builds the list for one slot, counting down the left column and then the right. Slot 10 gets
// column 10 / 8 = 1 and row 10 % 8 = 2, so it sits at 83, 45 with identifier 1050 + 10 = 1060. The
// slot must be 0 to 15: 16 would index a third column, past the end of kSlotColumnLefts.
constexpr DialogItemTemplate SlotList(int slot) {
    return {u"COMBOBOX",
            nullptr,
            static_cast<WORD>(IDC_FIRST_SLOT_LIST + slot),
            kDropDownList,
            0,
            kSlotColumnLefts[slot / 8],
            kSlotRowTops[slot % 8],
            56,
            80};
}

// Place and identifier come from the slot number, so the order here decides only the tab order.
// The sixteen lists use identifiers 1050 to 1065, which the page's other controls must avoid.
const DialogItemTemplate kIconsPageItems[] = {
    {u"STATIC", u" Month view icons", IDC_ICONS_HEADING, kLabel, 0, 6, 6, 99, 10},
    SlotList(0),
    SlotList(1),
    SlotList(2),
    SlotList(3),
    SlotList(4),
    SlotList(5),
    SlotList(6),
    SlotList(7),
    SlotList(8),
    SlotList(9),
    SlotList(10),
    SlotList(11),
    SlotList(12),
    SlotList(13),
    SlotList(14),
    SlotList(15),
    {u"STATIC", u"Tap on icon to change it", IDC_STATIC, kLabel, 0, 6, 138, 87, 12},
    {u"BUTTON", u"Page 1 >>", IDC_SLOT_PAGE_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 112,
     135, 39, 13},
};

// Icon picker: the scroll buttons, placed in pixels when it opens; the
// up button shows once the grid has scrolled.
const DialogItemTemplate kIconPickerItems[] = {
    {u"BUTTON", MAKEINTRESOURCE(IDB_SCROLL_UP), IDC_SCROLL_UP, BS_PUSHBUTTON | BS_BITMAP, 0, 28,
     115, 14, 9},
    {u"BUTTON", MAKEINTRESOURCE(IDB_SCROLL_DOWN), IDC_SCROLL_DOWN,
     WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP, 0, 51, 115, 14, 9},
};

// Takes the array by reference so that its length is deduced: adding an item needs no count
// changed. The result keeps a pointer to the items, so they must outlive it, as arrays at
// namespace scope do.
template <std::size_t count>
constexpr DialogTemplate Page(const DialogItemTemplate (&items)[count]) {
    return {kPageStyle, 0, 0, 0, kPageWidth, kPageHeight, nullptr, items, count};
}

const DialogTemplate kOptionsPage = Page(kOptionsPageItems);
// The boundary lists use 1012 to 1015 and the default start follows at 1016, so a fifth boundary
// would collide with it.
const DialogTemplate kTimesPage = Page(kTimesPageItems);
// Control identifiers are unique only within a page: 1018 is the row colouring here, the default
// end on the Times page and the location flag on the Options page.
const DialogTemplate kColorPage = Page(kColorPageItems);
const DialogTemplate kCategoryPage = Page(kCategoryPageItems);
const DialogTemplate kIconsPage = Page(kIconsPageItems);
const DialogTemplate kCalendarsPage = Page(kCalendarsPageItems);
// A window of its own with a caption, so it does not go through Page(). DS_CENTER places it, which
// makes the zero position irrelevant. The slider spans 8 to 119 of the 127 units, leaving equal
// margins.
const DialogTemplate kColorPicker = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
    0,
    0,
    0,
    127,
    113,
    u"Color Picker",
    kColorPickerItems,
    std::size(kColorPickerItems),
};
// DS_ABSALIGN makes 63, 27 a position on the screen instead of one relative to the owner window.
const DialogTemplate kIconPicker = {
    WS_POPUP | WS_VISIBLE | DS_ABSALIGN, 0, 63, 27, 92, 126, nullptr, kIconPickerItems,
    std::size(kIconPickerItems),
};

// A new template must be added here too, or it is never registered. The table can be constexpr
// because the templates have static storage, so their addresses are constants.
constexpr struct {
    unsigned id;
    const DialogTemplate* dialog;
} kDialogs[] = {
    {IDD_COLOR_PAGE, &kColorPage},       {IDD_OPTIONS_PAGE, &kOptionsPage},
    {IDD_TIMES_PAGE, &kTimesPage},       {IDD_COLOR_PICKER, &kColorPicker},
    {IDD_CATEGORY_PAGE, &kCategoryPage}, {IDD_ICONS_PAGE, &kIconsPage},
    {IDD_ICON_PICKER, &kIconPicker},     {IDD_CALENDARS_PAGE, &kCalendarsPage},
};

}  // namespace

void RegisterOptionsResources() {
    // The reference matters: a copy would live only for one pass of the loop, and its address
    // would be left dangling.
    for (const BitmapResource& bitmap : kBitmaps)
        device::RegisterResource(device::ResourceType::Bitmap, bitmap.id, &bitmap.image);
    for (const auto& dialog : kDialogs)
        device::RegisterResource(device::ResourceType::Dialog, dialog.id, dialog.dialog);
}
