// The month and year painters set up as the program sets them up, on the
// generated calendar: the schedule indicator, the month view icons and the
// year view's colouring on, the store open, a back buffer of the program's
// size, and the generated calendar's busiest month found.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "bench/generated_calendar.h"
#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "month/month_geometry.h"
#include "month/month_paint.h"
#include "month/year_view.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

namespace bench {

// The device as the benchmarks run it: US English, the time zone when one
// is given, the display without a screen and the program's resources.
inline void StartDevice(const char* zone = nullptr) {
    if (zone) setenv("TZ", zone, 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    device::ReloadLocale();
    device::ReloadRegistry();
    device::StartDisplay(true);
    RegisterProgramResources();
}

inline void SetOption(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

inline void SetOptionText(const char16_t* name, const char16_t* text) {
    WCHAR data[kSettingTextBytes / 2] = {};
    std::char_traits<char16_t>::copy(data, text, std::char_traits<char16_t>::length(text));
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    RegCloseKey(key);
}

inline int AppointmentsIn(int month, int year) {
    IPOutlookItemCollection* items = nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    items->put_IncludeRecurrences(VARIANT_TRUE);
    SYSTEMTIME first = {static_cast<WORD>(year), static_cast<WORD>(month), 0, 1, 0, 0, 0, 0};
    SYSTEMTIME last = first;
    last.wDay = static_cast<WORD>(DaysInMonth(month, IsLeapYear(year)));
    WCHAR from[kShortDateLength], to[kShortDateLength];
    FormatRestrictionDate(first, from);
    FormatRestrictionDate(last, to);
    BSTR restriction =
        SysAllocString((std::u16string(u"[End] >= ") + from + u" AND [Start] <= " + to).c_str());
    IPOutlookItemCollection* month_items = nullptr;
    items->Restrict(restriction, &month_items);
    int count = 0;
    month_items->get_Count(&count);
    month_items->Release();
    items->Release();
    SysFreeString(restriction);
    return count;
}

// The device, the options, the store and a back buffer, set up once.
struct Views {
    HDC dc;
    int busiestMonth = 1, busiestYear = 2020, busiestCount = 0;
    // `addFiles` may add files to the calendar before the store opens.
    explicit Views(
        const std::function<void(const std::filesystem::path& calendar)>& addFiles = {}) {
        const std::filesystem::path& calendar = GeneratedCalendar();
        if (addFiles) addFiles(calendar);
        StartDevice();
        SetOption(u"showindicator", 1);
        SetOption(u"showholiday", 1);
        SetOption(u"coloryearview", 1);
        SetOptionText(u"displayiconstring0", u"Work");
        SetOptionText(u"displayiconstring1", u"(None)");
        CreateSettingsKey();
        LoadSettings();
        LoadMonthNames(AppState.monthNames);
        // The painters invalidate the main window after every appointment;
        // the store tells it of other programs' changes.
        const WNDCLASSW windowClass = {0,       DefWindowProcW, 0,       0,       nullptr,
                                       nullptr, nullptr,        nullptr, nullptr, u"ViewsBench"};
        RegisterClassW(&windowClass);
        AppState.mainWindow = CreateWindowExW(0, u"ViewsBench", u"", WS_VISIBLE, 0, 26, 240, 268,
                                              nullptr, nullptr, nullptr, nullptr);
        OpenStoreConnection(AppState.mainWindow);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 240, 268));
        // A smoke run looks at the first year only.
        for (int year = 2020; year < 2020 + Sized(10, 1); ++year)
            for (int month = 1; month <= 12; ++month)
                if (const int count = AppointmentsIn(month, year); count > busiestCount) {
                    busiestCount = count;
                    busiestMonth = month;
                    busiestYear = year;
                }
    }
    // The store's watcher stops before the calendar's folder is removed.
    ~Views() {
        if (StoreConnection.isOpen) CloseStoreConnection();
    }
};

inline void PaintMonth(Views& views, int month, int year) {
    AppState.renderStatus = RenderBusy;
    PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
    PaintMonthGrid(views.dc, month, year);
}

// The `step`th of the months that follow one another through the ten
// generated years: more than the store keeps, so each is read afresh, as a
// month step of the user reads a month not seen for long.
inline void PaintMonthStep(Views& views, int step) {
    const int month = step % 120;
    PaintMonth(views, month % 12 + 1, 2020 + month / 12);
}

}  // namespace bench
