// The resources of the day screens: the daily view with its header strip
// and its long-press menu, the notes popup, and the Find screen.
#pragma once

constexpr unsigned IDD_DAILY_VIEW = 106;
constexpr unsigned IDB_DAY_HEADER = 106;  // 232 x 18: dark strip, colour button, close cross
constexpr unsigned IDD_NOTES_POPUP = 108;
constexpr unsigned IDR_DAY_MENU = 111;
constexpr unsigned IDD_FIND = 141;
constexpr unsigned IDB_REPEAT_ICON = 141;  // 9 x 8, magenta transparent: a series' row

constexpr unsigned short IDC_DAY_LIST = 222;
constexpr unsigned short IDC_NOTES_TEXT = 1013;
constexpr unsigned short IDC_FIND_TEXT = 1051;
constexpr unsigned short IDC_FIND_LIST = 1052;

// The long-press menu of the daily view.
constexpr unsigned short IDM_DAY_COPY = 40015;
constexpr unsigned short IDM_DAY_DELETE = 40017;
constexpr unsigned short IDM_DAY_CUT = 40018;
constexpr unsigned short IDM_DAY_EDIT = 40019;
constexpr unsigned short IDM_DAY_PASTE = 40020;
constexpr unsigned short IDM_DAY_NEW = 40021;
constexpr unsigned short IDM_DAY_BEAM = 40027;

void RegisterDayResources();
