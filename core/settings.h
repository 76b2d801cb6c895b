// The user's options: one program-wide record, filled from the registry key
// "Hollowmere\Pellucan" at start-up and written back by the options pages
// through the accessors below. Each option field bears its registry value's
// name; flags are 0 or 1, colours COLORREF, times half-hour indices 0..47.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

constexpr int kIconSlotCount = 48;
constexpr int kIconSlotTextLength = 30;  // 29 characters and the terminator
constexpr int kBuiltinIconCount = 39;
constexpr int kIconSize = 9;
constexpr int kMissingIcon = 2;  // drawn in place of an icon that does not exist
constexpr int kSettingTextBytes = 256;
constexpr int kProgramFolderLength = 99;
constexpr int kSlotValueNameLength = 32;

struct SettingsRecord {
    // Options page.
    DWORD cleartype;
    DWORD showdays;
    DWORD colorexpired;
    DWORD showindicator;
    DWORD showfree;
    DWORD showholiday;
    DWORD showlocation;
    DWORD wrapsubject;
    DWORD showweeknumber;
    DWORD coloryearview;
    DWORD alarmflag;
    // Times page: the schedule indicator's boundaries.
    DWORD timeA;
    DWORD timeB;
    DWORD timeC;
    DWORD timeD;
    // Color page.
    DWORD rowcolorindex;
    DWORD calendarcolorstyle;
    COLORREF textcolor;
    COLORREF locationcolor;
    COLORREF row1color;
    COLORREF row2color;
    COLORREF month1color;
    COLORREF month2color;
    COLORREF todaycolor;
    COLORREF alldaycolor;
    COLORREF datecolor;

    // Derived at load time.
    double timeAFraction;
    double timeBFraction;
    double timeCFraction;
    double timeDFraction;
    WORD defaultStartHour;
    WORD defaultStartMinute;
    WORD defaultEndHour;
    WORD defaultEndMinute;

    // Icons page: the month view's icon slots.
    LONG displayicon[kIconSlotCount];
    WCHAR displayiconstring[kIconSlotCount][kIconSlotTextLength];

    // The icon set and the views' bitmaps, loaded once and deleted at exit.
    HBITMAP builtinIconStrip;  // 117: the 39 built-in icons
    HBITMAP extraIconStrip;    // "icons.bmp" beside the program
    int extraIconsLoaded;
    int availableIconCount;
    HBITMAP monthStripBitmap;  // 105
    HBITMAP notesIcon;         // 107
    HBITMAP alarmIcon;         // 131
    HBITMAP rightArrow;        // 127
    HBITMAP leftArrow;         // 128
    HBITMAP yearMarker;        // 130
};

extern SettingsRecord Settings;

void CreateSettingsKey();
// Fills Settings in the documented order; also puts today into AppState and
// loads the view bitmaps and icon strips.
void LoadSettings();
// Deletes the bitmaps LoadSettings loaded.
void DeleteSettingsBitmaps();
// The registry value of an icon slot: "displayicon%d" or
// "displayiconstring%d" formatted with the slot number.
void FormatSlotName(WCHAR name[kSlotValueNameLength], const char* pattern, int slot);
// The day fractions of the schedule boundaries timeA to timeD.
void UpdateScheduleFractions();
// The hour and minute of a default appointment time from its time index.
void SetDefaultTime(int timeIndex, WORD& hour, WORD& minute);

// Each opens the key for the one access and closes it again. A failed read
// leaves the field as it was (the text: empty).
BOOL ReadSettingDword(LPCWSTR name, DWORD& field);
BOOL WriteSettingDword(LPCWSTR name, DWORD value);
// `text` holds kSettingTextBytes / 2 characters.
BOOL ReadSettingString(LPCWSTR name, LPWSTR text);
BOOL WriteSettingString(LPCWSTR name, LPCWSTR text);

// The folder of the program's executable, without a trailing backslash ("\"
// for the root); `path` holds kProgramFolderLength characters.
void GetProgramFolder(LPWSTR path);
BOOL FileExists(LPCWSTR path);
