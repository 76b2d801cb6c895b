// Identifiers of the program's resources: bitmaps, dialog templates, the menu
// bar definition and the controls of the templates drawn here.
#pragma once

// Bitmaps.
constexpr unsigned IDB_MONTH_STRIP = 105;   // 240 x 20 background of the month-name strip
constexpr unsigned IDB_NOTES_ICON = 107;    // 8 x 8, daily view
constexpr unsigned IDB_ICON_STRIP = 117;    // 351 x 9: the 39 built-in category icons
constexpr unsigned IDB_RIGHT_ARROW = 127;   // 6 x 11, year header
constexpr unsigned IDB_LEFT_ARROW = 128;    // 6 x 11, year header
constexpr unsigned IDB_VIEW_BUTTONS = 129;  // two 16 x 16 toolbar images: month, year
constexpr unsigned IDB_YEAR_MARKER = 130;   // 5 x 5, the year view coloured its days
constexpr unsigned IDB_ALARM_ICON = 131;    // 9 x 8, magenta transparent, daily view
constexpr unsigned IDB_ABOUT_LOGO = 133;

// The About box.
constexpr unsigned IDD_ABOUT = 101;
constexpr unsigned short IDC_ABOUT_TITLE = 1001;
constexpr unsigned short IDC_ABOUT_LOGO = 1002;
constexpr unsigned short IDC_ABOUT_VERSION = 1003;
constexpr unsigned short IDC_ABOUT_CALENDAR = 1004;
constexpr unsigned short IDC_STATIC = 0xFFFF;

// The main window's menu bar and its commands.
constexpr unsigned IDR_MAIN_MENU_BAR = 103;
constexpr unsigned short IDM_NEW = 40001;
constexpr unsigned short IDM_ABOUT = 40007;
constexpr unsigned short IDM_EXIT = 40008;
constexpr unsigned short IDM_OPTIONS = 40010;  // opens the Options menu
constexpr unsigned short IDM_SETTINGS = 40011;
constexpr unsigned short IDM_VIEW_SWITCH = 40026;
constexpr unsigned short IDM_FIND = 40030;
constexpr unsigned short IDM_MENU_SEPARATOR = 1007;
