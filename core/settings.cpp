/*
 * Fills the shared Settings record from the registry, derives values from it and loads the bitmaps
 * the views draw with. Tables pair each option's registry name with its field, default and largest
 * value, and one loop reads them all; every single read or write opens the key and closes it
 * again. CreateSettingsKey has to run before the first write, because the accessors only open the
 * key and fail when it is missing. LoadSettings needs AppState.instance for the bitmaps and sets
 * the current day in AppState; DeleteSettingsBitmaps releases what it loaded.
 */
#include "core/settings.h"

#include <cstdio>
#include <string>

#include "core/app_state.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "resources/resource_ids.h"

namespace {

constexpr const WCHAR* kSettingsKey = u"Hollowmere\\Pellucan";
constexpr int kSettingTextLength = kSettingTextBytes / 2;

// The largest value an option may hold; a stored value above it (a
// hand-edited or foreign registry) reads as the default and is never
// written back.
constexpr DWORD kFlag = 1;
// A COLORREF uses its low 24 bits, so a value with the top byte set is refused.
constexpr DWORD kColour = 0x00FFFFFF;
constexpr DWORD kAnyValue = 0xFFFFFFFF;  // checked where it is used

// The pointer to member lets one loop fill any DWORD field. A new option needs a field and a table
// row, with a default that does not exceed `largest`.
struct DwordOption {
    LPCWSTR name;
    DWORD SettingsRecord::*field;
    DWORD defaultValue;
    DWORD largest;
};

// Read before the schedule boundaries are computed from the four times.
constexpr DwordOption kIndicatorOptions[] = {
    {u"cleartype", &SettingsRecord::cleartype, 0, kFlag},
    {u"showdays", &SettingsRecord::showdays, 0, kFlag},
    {u"colorexpired", &SettingsRecord::colorexpired, 0, kFlag},
    {u"showindicator", &SettingsRecord::showindicator, 0, kFlag},
    {u"showfree", &SettingsRecord::showfree, 1, kFlag},
    {u"showholiday", &SettingsRecord::showholiday, 0, kFlag},
    {u"showlocation", &SettingsRecord::showlocation, 0, kFlag},
    {u"wrapsubject", &SettingsRecord::wrapsubject, 0, kFlag},
    {u"showweeknumber", &SettingsRecord::showweeknumber, 0, kFlag},
    {u"coloryearview", &SettingsRecord::coloryearview, 0, kFlag},
    {u"timeA", &SettingsRecord::timeA, 12, kAnyValue},
    {u"timeB", &SettingsRecord::timeB, 24, kAnyValue},
    {u"timeC", &SettingsRecord::timeC, 34, kAnyValue},
    {u"timeD", &SettingsRecord::timeD, 42, kAnyValue},
};

constexpr DwordOption kColorOptions[] = {
    {u"rowcolorindex", &SettingsRecord::rowcolorindex, 0, kAnyValue},
    {u"calendarcolorstyle", &SettingsRecord::calendarcolorstyle, 0, kAnyValue},
    {u"textcolor", &SettingsRecord::textcolor, RGB(0, 0, 0), kColour},
    {u"locationcolor", &SettingsRecord::locationcolor, RGB(255, 0, 0), kColour},
    {u"row1color", &SettingsRecord::row1color, RGB(214, 222, 239), kColour},
    {u"row2color", &SettingsRecord::row2color, RGB(247, 255, 247), kColour},
    {u"month1color", &SettingsRecord::month1color, RGB(255, 255, 255), kColour},
    {u"month2color", &SettingsRecord::month2color, RGB(228, 228, 203), kColour},
    {u"todaycolor", &SettingsRecord::todaycolor, RGB(255, 232, 140), kColour},
    {u"alldaycolor", &SettingsRecord::alldaycolor, RGB(244, 122, 0), kColour},
    {u"datecolor", &SettingsRecord::datecolor, RGB(0, 0, 0), kColour},
};

// An array of one, because LoadDwordOptions takes its table by array reference.
constexpr DwordOption kAlarmOption[] = {{u"alarmflag", &SettingsRecord::alarmflag, 1, kFlag}};

// The view bitmaps, in the order they are loaded.
constexpr struct {
    // DeleteSettingsBitmaps walks this same table, so a bitmap added here is both loaded and
    // deleted.
    unsigned id;
    HBITMAP SettingsRecord::*field;
} kViewBitmaps[] = {
    {IDB_MONTH_STRIP, &SettingsRecord::monthStripBitmap},
    {IDB_NOTES_ICON, &SettingsRecord::notesIcon},
    {IDB_ALARM_ICON, &SettingsRecord::alarmIcon},
    {IDB_ICON_STRIP, &SettingsRecord::builtinIconStrip},
    {IDB_LEFT_ARROW, &SettingsRecord::leftArrow},
    {IDB_RIGHT_ARROW, &SettingsRecord::rightArrow},
    {IDB_YEAR_MARKER, &SettingsRecord::yearMarker},
};

template <std::size_t count>
void LoadDwordOptions(const DwordOption (&options)[count]) {
    for (const DwordOption& option : options) {
        // Preset with the default because a failed read leaves it alone; a missing value and one
        // out of range thus end the same way. A stored `showfree` of 7 exceeds 1 and reads as 1.
        DWORD stored = option.defaultValue;
        ReadSettingDword(option.name, stored);
        Settings.*option.field = stored <= option.largest ? stored : option.defaultValue;
    }
}

// The caller closes the key it gets; null means it could not be opened.
HKEY OpenSettingsKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

// Copies at most capacity - 1 characters and always ends the text, so `capacity` must be at least
// 1. Anything behind the terminator keeps its old content.
void CopyCut(LPWSTR destination, LPCWSTR source, int capacity) {
    int i = 0;
    for (; i < capacity - 1 && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
}

void LoadExtraIcons() {
    // GetProgramFolder fills at most kProgramFolderLength characters, terminator included; the 16
    // more hold the file name appended behind the folder.
    WCHAR path[kProgramFolderLength + 16];
    GetProgramFolder(path);
    const std::size_t length = std::char_traits<WCHAR>::length(path);
    CopyCut(path + length, u"\\icons.bmp", 16);
    Settings.extraIconStrip = FileExists(path) ? SHLoadDIBitmap(path) : nullptr;
    Settings.extraIconsLoaded = Settings.extraIconStrip != nullptr ? 1 : 0;
    Settings.availableIconCount = kBuiltinIconCount;
    BITMAP bitmap{};
    // Each whole kIconSize of width is one icon: a strip 95 pixels wide adds 95 / 9 = 10, making
    // 49 available. If the bitmap cannot be measured the count stays at the built-in 39 and
    // DrawIcon picks nothing from the extra strip.
    if (Settings.extraIconsLoaded == 1 &&
        GetObjectW(Settings.extraIconStrip, sizeof bitmap, &bitmap) != 0)
        Settings.availableIconCount += bitmap.bmWidth / kIconSize;
}

// Besides storing the date, this selects the current day and resets the view to the month.
void SetToday() {
    GetLocalTime(&AppState.today);
    AppState.year = AppState.today.wYear;
    AppState.month = AppState.today.wMonth;
    AppState.selectedDay = AppState.today.wDay;
    AppState.selectedMonth = AppState.today.wMonth;
    AppState.selectedYear = AppState.today.wYear;
    AppState.viewMode = MonthView;
}

void LoadIconSlots() {
    for (int slot = 0; slot < kIconSlotCount; ++slot) {
        WCHAR name[kSlotValueNameLength];
        FormatSlotName(name, "displayicon%d", slot);
        // A slot without a stored value shows the icon of its own number. The value is not limited
        // here; DrawIcon draws kMissingIcon for an index it cannot find, including one that turns
        // negative in the cast to LONG.
        DWORD icon = static_cast<DWORD>(slot);
        ReadSettingDword(name, icon);
        Settings.displayicon[slot] = static_cast<LONG>(icon);
        FormatSlotName(name, "displayiconstring%d", slot);
        WCHAR text[kSettingTextLength];
        ReadSettingString(name, text);
        // ReadSettingString may return up to 127 characters, while a slot keeps 29. A failed read
        // gives an empty text, so the slot's text is then empty as well.
        CopyCut(Settings.displayiconstring[slot], text, kIconSlotTextLength);
    }
}

// `index` carries the default into the read and keeps it on failure. The defaults 24 and 25 give
// an appointment from 12:00 to 12:30.
void LoadDefaultTime(LPCWSTR name, DWORD defaultIndex, WORD& hour, WORD& minute) {
    DWORD index = defaultIndex;
    ReadSettingDword(name, index);
    SetDefaultTime(static_cast<int>(index), hour, minute);
}

}  // namespace

// Opens the key if it exists and creates it otherwise, so calling it at each start does no harm to
// stored values.
void CreateSettingsKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key,
                        &disposition) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// The bitmap handles are overwritten without deleting the old ones, so a second call needs
// DeleteSettingsBitmaps before it.
void LoadSettings() {
    LoadDwordOptions(kIndicatorOptions);
    UpdateScheduleFractions();
    LoadDwordOptions(kColorOptions);
    for (const auto& bitmap : kViewBitmaps)
        Settings.*bitmap.field = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(bitmap.id));
    LoadExtraIcons();
    SetToday();
    LoadIconSlots();
    LoadDefaultTime(u"defaultStartTimeIndex", 24, Settings.defaultStartHour,
                    Settings.defaultStartMinute);
    LoadDefaultTime(u"defaultEndTimeIndex", 25, Settings.defaultEndHour, Settings.defaultEndMinute);
    LoadDwordOptions(kAlarmOption);
}

// `pattern` must hold exactly one %d and nothing else to fill in. Names are cut to 31 characters;
// the longest in use, "displayiconstring47", has 19. The characters are widened one by one, so the
// pattern has to be ASCII.
void FormatSlotName(WCHAR name[kSlotValueNameLength], const char* pattern, int slot) {
    char narrow[kSlotValueNameLength];
    std::snprintf(narrow, sizeof narrow, pattern, slot);
    int i = 0;
    for (; narrow[i] != 0; ++i) name[i] = static_cast<WCHAR>(narrow[i]);
    name[i] = 0;
}

// Must run again after any of the four times changes, since the fractions are not refreshed on
// their own. The defaults 12, 24, 34 and 42 stand for 6:00, 12:00, 17:00 and 21:00, so 0.25, 0.5,
// about 0.708 and 0.875.
void UpdateScheduleFractions() {
    const auto boundaries = ComputeScheduleBoundaries(
        static_cast<int>(Settings.timeA), static_cast<int>(Settings.timeB),
        static_cast<int>(Settings.timeC), static_cast<int>(Settings.timeD));
    Settings.timeAFraction = boundaries[0];
    Settings.timeBFraction = boundaries[1];
    Settings.timeCFraction = boundaries[2];
    Settings.timeDFraction = boundaries[3];
}

// Index 0 stores hour 24, not 0, as TimeIndexToHourMinute counts midnight that way.
void SetDefaultTime(int timeIndex, WORD& hour, WORD& minute) {
    int hours = 0;
    int minutes = 0;
    TimeIndexToHourMinute(timeIndex, hours, minutes);
    hour = static_cast<WORD>(hours);
    minute = static_cast<WORD>(minutes);
}

void DeleteSettingsBitmaps() {
    for (const auto& bitmap : kViewBitmaps) {
        DeleteObject(Settings.*bitmap.field);
        // Clearing the handle keeps a later call from deleting it twice. availableIconCount keeps
        // its value, which does no harm because DrawIcon tests extraIconsLoaded first.
        Settings.*bitmap.field = nullptr;
    }
    if (Settings.extraIconsLoaded == 1) DeleteObject(Settings.extraIconStrip);
    Settings.extraIconStrip = nullptr;
    Settings.extraIconsLoaded = 0;
}

BOOL ReadSettingDword(LPCWSTR name, DWORD& field) {
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return FALSE;
    DWORD value = 0;
    // Tells the registry how much room there is: a value longer than four bytes fails to read
    // instead of overrunning `value`. Reading into a local keeps `field` untouched on failure.
    DWORD size = sizeof value;
    const bool read = RegQueryValueExW(key, name, nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS;
    if (read) field = value;
    RegCloseKey(key);
    return read ? TRUE : FALSE;
}

BOOL WriteSettingDword(LPCWSTR name, DWORD value) {
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return FALSE;
    const bool written =
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

BOOL ReadSettingString(LPCWSTR name, LPWSTR text) {
    // Emptied before anything can fail, so every FALSE comes with an empty text.
    text[0] = 0;
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return FALSE;
    // One more character than the read may fill, so an unterminated value still ends.
    WCHAR buffer[kSettingTextLength + 1] = {};
    // The size is in bytes: 256 bytes are 128 characters, and a longer stored value fails as a
    // whole. Of a full 128 characters without a terminator, CopyCut keeps 127.
    DWORD size = kSettingTextBytes;
    const bool read = RegQueryValueExW(key, name, nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read) return FALSE;
    CopyCut(text, buffer, kSettingTextLength);
    return TRUE;
}

BOOL WriteSettingString(LPCWSTR name, LPCWSTR text) {
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return FALSE;
    // The whole zero-padded block is written whatever the text's length, just the size
    // ReadSettingString accepts. Text beyond 127 characters is cut.
    WCHAR data[kSettingTextLength] = {};
    CopyCut(data, text, kSettingTextLength);
    const bool written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                        kSettingTextBytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

void GetProgramFolder(LPWSTR path) {
    WCHAR module[kProgramFolderLength] = {};
    GetModuleFileNameW(nullptr, module, kProgramFolderLength);
    int lastBackslash = -1;
    // Starting at 1 skips a leading backslash, so "\x.exe" finds none and yields the root, while
    // "\Apps\Tool\x.exe" is cut to "\Apps\Tool".
    for (int i = 1; i < kProgramFolderLength && module[i] != 0; ++i)
        if (module[i] == u'\\') lastBackslash = i;
    if (lastBackslash < 0) {
        CopyCut(path, u"\\", kProgramFolderLength);
        return;
    }
    module[lastBackslash] = 0;
    CopyCut(path, module, kProgramFolderLength);
}

// Answers whether a search finds a match, so a folder of that name counts too. The search handle
// has to be closed, or each call would leave one open.
BOOL FileExists(LPCWSTR path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    FindClose(search);
    return TRUE;
}
