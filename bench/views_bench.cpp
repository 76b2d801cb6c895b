// Composing the month and year pictures on the generated calendar, with the
// schedule indicator, the month view icons and the year view's colouring on,
// into a back buffer of the program's size.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app_state.h"
#include "app/dates.h"
#include "app/month_geometry.h"
#include "app/month_paint.h"
#include "app/year_view.h"
#include "bench/generated_calendar.h"
#include "options/settings.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"
#include "store/store_connection.h"

namespace {

void SetOption(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetOptionText(const char16_t* name, const char16_t* text) {
    WCHAR data[kSettingTextBytes / 2] = {};
    std::char_traits<char16_t>::copy(data, text, std::char_traits<char16_t>::length(text));
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    RegCloseKey(key);
}

int AppointmentsIn(int month, int year) {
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
    Views() {
        bench::GeneratedCalendar();
        setenv("LC_ALL", "en_US.UTF-8", 1);
        device::ReloadLocale();
        device::ReloadRegistry();
        device::StartDisplay(true);
        RegisterProgramResources();
        SetOption(u"showindicator", 1);
        SetOption(u"showholiday", 1);
        SetOption(u"coloryearview", 1);
        SetOptionText(u"displayiconstring0", u"Work");
        SetOptionText(u"displayiconstring1", u"(None)");
        CreateSettingsKey();
        LoadSettings();
        LoadMonthNames(AppState.monthNames);
        OpenStoreConnection(nullptr);
        // The painters invalidate the main window after every appointment.
        const WNDCLASSW windowClass = {0,       DefWindowProcW, 0,       0,       nullptr,
                                       nullptr, nullptr,        nullptr, nullptr, u"ViewsBench"};
        RegisterClassW(&windowClass);
        AppState.mainWindow = CreateWindowExW(0, u"ViewsBench", u"", WS_VISIBLE, 0, 26, 240, 268,
                                              nullptr, nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 240, 268));
        for (int year = 2020; year < 2030; ++year)
            for (int month = 1; month <= 12; ++month)
                if (const int count = AppointmentsIn(month, year); count > busiestCount) {
                    busiestCount = count;
                    busiestMonth = month;
                    busiestYear = year;
                }
    }
};

Views& Setup() {
    static Views views;
    return views;
}

void BM_MonthPicture(benchmark::State& state) {
    Views& views = Setup();
    for (auto _ : state) {
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        benchmark::DoNotOptimize(PaintMonthGrid(views.dc, views.busiestMonth, views.busiestYear));
    }
    state.counters["appointments"] = views.busiestCount;
}
BENCHMARK(BM_MonthPicture)->Unit(benchmark::kMillisecond);

void BM_YearPicture(benchmark::State& state) {
    Views& views = Setup();
    for (auto _ : state) {
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        BuildYearLayout(views.busiestYear);
        benchmark::DoNotOptimize(PaintYear(views.dc, views.busiestYear));
    }
}
BENCHMARK(BM_YearPicture)->Unit(benchmark::kMillisecond);

}  // namespace
