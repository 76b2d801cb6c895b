// Identifiers of the options sheet's resources: the six pages, the colour
// picker and the icon picker, their controls and their bitmaps.
#pragma once

// Dialog templates.
constexpr unsigned IDD_COLOR_PAGE = 105;
constexpr unsigned IDD_OPTIONS_PAGE = 107;
constexpr unsigned IDD_TIMES_PAGE = 109;
constexpr unsigned IDD_COLOR_PICKER = 115;
constexpr unsigned IDD_CATEGORY_PAGE = 119;
constexpr unsigned IDD_ICONS_PAGE = 121;
constexpr unsigned IDD_ICON_PICKER = 126;
constexpr unsigned IDD_CALENDARS_PAGE = 127;

// Bitmaps.
constexpr unsigned IDB_TIME_BRACKET = 109;         // 23 x 69, beside the four indicator times
constexpr unsigned IDB_PREVIEW_ROWS = 112;         // 71 x 40: month view in alternate rows
constexpr unsigned IDB_PREVIEW_MONDAY_WEEK = 113;  // weekend days, week from Monday
constexpr unsigned IDB_PREVIEW_SUNDAY_WEEK = 114;  // weekend days, week from Sunday
constexpr unsigned IDB_SCROLL_DOWN = 137;          // 21 x 14, icon picker
constexpr unsigned IDB_SCROLL_UP = 138;            // 21 x 14, icon picker

// Options page: one check box per flag.
constexpr unsigned short IDC_SHOW_DAYS = 1009;
constexpr unsigned short IDC_CLEARTYPE = 1010;
constexpr unsigned short IDC_COLOR_EXPIRED = 1011;
constexpr unsigned short IDC_SHOW_INDICATOR = 1016;
constexpr unsigned short IDC_SHOW_FREE = 1017;
constexpr unsigned short IDC_SHOW_LOCATION = 1018;
constexpr unsigned short IDC_SHOW_HOLIDAY = 1019;
constexpr unsigned short IDC_SHOW_WEEK_NUMBER = 1020;
constexpr unsigned short IDC_WRAP_SUBJECT = 1021;
constexpr unsigned short IDC_COLOR_YEAR_VIEW = 1022;
constexpr unsigned short IDC_ALARM_FLAG = 1023;

// The headings of the Times and Color pages, in blue bold.
constexpr unsigned short IDC_UPPER_HEADING = 1072;
constexpr unsigned short IDC_LOWER_HEADING = 1073;

// Times page.
constexpr unsigned short IDC_TIME_A = 1012;  // ... to IDC_TIME_A + 3 for timeD
constexpr unsigned short IDC_DEFAULT_START = 1016;
constexpr unsigned short IDC_DEFAULT_END = 1018;

// Color page.
constexpr unsigned short IDC_ROW_COLOR_INDEX = 1018;
constexpr unsigned short IDC_CALENDAR_STYLE = 1019;

// Colour picker.
constexpr unsigned short IDC_PICKER_OK = 1000;
constexpr unsigned short IDC_LIGHTNESS = 1027;
constexpr unsigned short IDC_PICKER_CANCEL = 1029;

// Category page.
constexpr unsigned short IDC_CATEGORY_LIST = 1022;

// Icons page: sixteen slot lists, left column first, and the page button.
constexpr unsigned short IDC_ICONS_HEADING = 1001;
constexpr unsigned short IDC_SLOT_PAGE_BUTTON = 1042;
constexpr unsigned short IDC_FIRST_SLOT_LIST = 1050;

// Calendars page: the calendars with their Show boxes, and where new
// appointments go.
constexpr unsigned short IDC_CALENDAR_LIST = 1079;
constexpr unsigned short IDC_NEW_APPOINTMENTS_IN = 1080;

// Icon picker.
constexpr unsigned short IDC_SCROLL_UP = 1077;
constexpr unsigned short IDC_SCROLL_DOWN = 1078;

// Registers the templates and bitmaps above with the device.
void RegisterOptionsResources();
