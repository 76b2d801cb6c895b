// Paste and delete of an occurrence on the generated calendar, from the
// daily view's command to its refilled day list: the program's main window
// and the daily view (modeless here, so that the benchmark drives it), the
// paste sent as the menu command, the delete as the view runs it once the
// user has confirmed. Each iteration takes the next occurrence of a
// twice-weekly series, as a user going through the weeks would.
#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "app/render_thread.h"
#include "bench/generated_calendar.h"
#include "bench/run_size.h"
#include "core/app_state.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "edit/clipboard.h"
#include "platform/base/resources.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "resources/day_resources.h"
#include "resources/program_resources.h"

namespace {

// "Event 50": Mondays and Thursdays 8:00 to 9:00 from Monday 1 June 2020.
constexpr int kSeriesNumber = 50;

struct Program {
    LONG series = 0;
    HWND dailyView = nullptr;
    DATE nextDay = 0;  // the next Monday or Thursday to take an occurrence from
};

LONG OidOfSeries() {
    IPOutlookItemCollection* items = nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    int count = 0;
    items->get_Count(&count);
    LONG oid = 0;
    const std::u16string wanted = u"Event " + device::FromUtf8(std::to_string(kSeriesNumber));
    for (int index = 1; index <= count && oid == 0; ++index) {
        IDispatch* item = nullptr;
        items->Item(index, &item);
        auto* appointment = static_cast<IAppointment*>(item);
        BSTR subject = nullptr;
        appointment->get_Subject(&subject);
        if (wanted == subject) appointment->get_Oid(&oid);
        SysFreeString(subject);
        appointment->Release();
    }
    items->Release();
    return oid;
}

// The program's start-up without its message loop, and the daily view open
// on Thursday 3 June 2021.
Program& Setup() {
    static Program program = [] {
        bench::GeneratedCalendar();
        device::StartDisplay(true);
        RegisterProgramResources();
        RegisterMainWindowClass(nullptr);
        HWND window = CreateWindowExW(0, kMainWindowName, kMainWindowName, WS_VISIBLE,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      nullptr, nullptr, nullptr, nullptr);
        OpenStoreConnection(window);
        AppState.mainWindow = window;
        CreateBackBuffer(240, 268);
        CreateSettingsKey();
        LoadSettings();
        Program made;
        made.series = OidOfSeries();
        AppState.year = 2021;
        AppState.month = 6;
        const auto* view = static_cast<const DialogTemplate*>(device::FindResourceData(
            device::ResourceType::Dialog, MAKEINTRESOURCE(IDD_DAILY_VIEW)));
        static DayViewState dayView;  // lives as long as the view, until the process ends
        dayView.day = 3;
        made.dailyView = CreateDialogIndirectParamW(nullptr, view, window, DailyViewProc,
                                                    reinterpret_cast<LPARAM>(&dayView));
        SYSTEMTIME thursday = {2021, 6, 4, 3, 0, 0, 0, 0};
        SystemTimeToVariantTime(&thursday, &made.nextDay);
        return made;
    }();
    return program;
}

// The day after `day` on which the series occurs again: Thursday to Monday
// is four days, Monday to Thursday three.
SYSTEMTIME TakeDay(DATE& day) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(day, &time);
    day += time.wDayOfWeek == 4 ? 4 : 3;
    return time;
}

void ShowDay(const SYSTEMTIME& day) {
    AppState.selectedYear = day.wYear;
    AppState.selectedMonth = day.wMonth;
    AppState.selectedDay = day.wDay;
}

// Cut on the occurrence's day, pasted on the next day: the paste command of
// the view on that day, up to the list refilled by the refresh.
void BM_PasteCutOccurrence(benchmark::State& state) {
    Program& program = Setup();
    const int beeps = device::BeepCount();
    for (auto _ : state) {
        const SYSTEMTIME source = TakeDay(program.nextDay);
        AppState.clipboardCut = program.series;
        AppState.clipboardYear = source.wYear;
        AppState.clipboardMonth = source.wMonth;
        AppState.clipboardDay = source.wDay;
        SYSTEMTIME target = source;
        target.wDay = static_cast<WORD>(source.wDay + 1);
        ShowDay(target);
        SendMessageW(program.dailyView, WM_COMMAND, IDM_DAY_PASTE, 0);
    }
    state.counters["missed"] = device::BeepCount() - beeps;  // occurrences not found
    state.counters["rows"] = ListRowCount(DayViewStateOf(program.dailyView)->listControl);
}
BENCHMARK(BM_PasteCutOccurrence)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(200, 3));

void BM_DeleteOccurrence(benchmark::State& state) {
    Program& program = Setup();
    const int beeps = device::BeepCount();
    for (auto _ : state) {
        ShowDay(TakeDay(program.nextDay));
        DeleteAppointment(program.series, DeleteOccurrence);
        SendMessageW(AppState.mainWindow, WM_REFRESH_APPOINTMENTS, 0, 0);
    }
    state.counters["missed"] = device::BeepCount() - beeps;
}
BENCHMARK(BM_DeleteOccurrence)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(200, 3));

}  // namespace
