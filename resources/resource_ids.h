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
