// Hiding and showing one of five calendars. In the running program: from
// the tap on the calendar's Show box on the options sheet's Calendars page,
// through "ok", to the month view composed again and shown, the device idle
// once more. Then the parts alone: the user's choice made through the
// device's calendars interface, and the month picture composed again from
// the folder's collections, which leave the hidden calendar out.
// The generated calendar's 10 000 events lie in five collections in turn.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/render_thread.h"
#include "bench/view_setup.h"
#include "platform/controls/list_view.h"
#include "platform/display/display.h"
#include "platform/pim/calendars.h"
#include "platform/window/idle.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_tabs.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCalendars = 5;
constexpr int kCalendarsPage = 5;
constexpr int kShownAndHiddenRow = 2;  // c2, in folder name order
constexpr auto kBetweenChoices = std::chrono::milliseconds(50);
constexpr POINT kOptionsMenu = {60, 307};
constexpr POINT kSettingsItem = {70, 255};
constexpr POINT kOkButton = {226, 13};

// Moves the generated files into the collections c0 .. c4, one in turn.
void SpreadOverCollections(const fs::path& calendar) {
    for (int collection = 0; collection < kCalendars; ++collection)
        fs::create_directories(calendar / ("c" + std::to_string(collection)));
    int next = 0;
    for (const auto& entry : fs::directory_iterator(calendar)) {
        if (entry.path().extension() != ".ics") continue;
        fs::rename(entry.path(), calendar / ("c" + std::to_string(next++ % kCalendars)) /
                                     entry.path().filename());
    }
}

// The store ends before the program's statics (the registry, the calendar's
// folder) do: its watcher would read the registry as the folder goes.
struct LogOffAtExit {
    ~LogOffAtExit() { StoreConnection.application->Logoff(); }
};

// The month pictures the render thread completed.
std::atomic<int> monthPictures{0};

int CountedMonthGrid(HDC dc, int month, int year) {
    const int complete = PaintMonthGrid(dc, month, year);
    if (complete == 1) ++monthPictures;
    return complete;
}

void Tap(POINT point) {
    device::PostInput({device::InputKind::PenDown, point.x, point.y});
    device::PostInput({device::InputKind::PenUp, point.x, point.y});
}

void WaitUntilIdle() { device::WaitUntilIdle(60000); }

// The main window's paints: when the last one ended, and how many month
// pictures were complete when it began (it shows the last of them).
WNDPROC mainWindowProcedure = nullptr;
std::atomic<int> picturesPainted{0};
std::atomic<Clock::rep> paintEnded{0};

LRESULT CALLBACK NotingMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int complete = monthPictures;
    const LRESULT answer = CallWindowProcW(mainWindowProcedure, window, message, wParam, lParam);
    if (message == WM_PAINT) {
        paintEnded = Clock::now().time_since_epoch().count();
        picturesPainted = complete;
    }
    return answer;
}

// Options, "Settings...", the Calendars tab; answers where the calendar's
// Show box is on the screen.
POINT OpenCalendarsPage() {
    for (POINT tap : {kOptionsMenu, kSettingsItem}) {
        Tap(tap);
        WaitUntilIdle();
    }
    HWND sheet = GetActiveWindow();
    POINT tab = options_test::SheetTabCentre(sheet, kCalendarsPage);
    ClientToScreen(sheet, &tab);
    Tap(tab);
    WaitUntilIdle();
    HWND list = options_test::FindVisibleControl(sheet, IDC_CALENDAR_LIST);
    RECT box = {};
    box.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETSUBITEMRECT, kShownAndHiddenRow, reinterpret_cast<LPARAM>(&box));
    POINT middle = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(list, &middle);
    return middle;
}

// The whole program on the generated calendar's busiest month, with the
// schedule indicator on; closed again when the benchmark ends. It runs once,
// for a fixed number of iterations: a second start of the program on another
// thread would not get the device's input.
void BM_ShowBoxAndOkToRepaintedMonth(benchmark::State& state) {
    const fs::path& calendar = bench::GeneratedCalendar();
    SpreadOverCollections(calendar);
    bench::StartDevice();
    bench::SetOption(u"showindicator", 1);
    int busiestMonth = 1, busiestYear = 2020, busiestCount = 0;
    OpenStoreConnection(nullptr);
    for (int year = 2020; year < 2020 + bench::Sized(10, 1); ++year)
        for (int month = 1; month <= 12; ++month)
            if (const int count = bench::AppointmentsIn(month, year); count > busiestCount) {
                busiestCount = count;
                busiestMonth = month;
                busiestYear = year;
            }
    CloseStoreConnection();
    const SYSTEMTIME today = {
        static_cast<WORD>(busiestYear), static_cast<WORD>(busiestMonth), 0, 15, 9, 0, 0, 0};
    device::SetTestLocalTime(&today);
    renderPainters.monthGrid = CountedMonthGrid;
    AppState.renderStatus = RenderRequested;
    // The device's input goes to the thread that started the display.
    std::thread program([] {
        device::StartDisplay(true);
        WinMain(nullptr, nullptr, nullptr, SW_SHOW);
    });
    while (AppState.mainWindow == nullptr || AppState.renderStatus != RenderDone)
        std::this_thread::yield();
    WaitUntilIdle();
    mainWindowProcedure = reinterpret_cast<WNDPROC>(SetWindowLongW(
        AppState.mainWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NotingMainWindowProc)));
    bool hidden = false;
    for (auto _ : state) {
        const POINT box = OpenCalendarsPage();
        const int before = monthPictures;
        const Clock::time_point tapped = Clock::now();
        Tap(box);
        Tap(kOkButton);
        while (picturesPainted <= before) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(paintEnded.load()) -
                                                             tapped.time_since_epoch())
                                   .count());
        hidden = !hidden;
        WaitUntilIdle();
    }
    if (hidden) {  // shown again for the next benchmarks
        Tap(OpenCalendarsPage());
        Tap(kOkButton);
        WaitUntilIdle();
    }
    SetWindowLongW(AppState.mainWindow, GWL_WNDPROC,
                   reinterpret_cast<LONG_PTR>(mainWindowProcedure));
    PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    program.join();
    renderPainters.monthGrid = PaintMonthGrid;
    device::SetTestLocalTime(nullptr);
    state.counters["appointments"] = busiestCount;
}
BENCHMARK(BM_ShowBoxAndOkToRepaintedMonth)
    ->Iterations(bench::Sized(40, 2))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bench::Views& Setup() {
    static bench::Views views(SpreadOverCollections);
    static const LogOffAtExit logOff;
    return views;
}

void BM_HidingOrShowingACalendarRepaintsTheMonth(benchmark::State& state) {
    bench::Views& views = Setup();
    ICalendars* calendars = nullptr;
    StoreConnection.application->QueryInterface(IID_ICalendars,
                                                reinterpret_cast<void**>(&calendars));
    BSTR folder = SysAllocString(u"c2");
    bool shown = true;
    for (auto _ : state) {
        // At a user's pace: the registry has kept the last choice before the next.
        state.PauseTiming();
        std::this_thread::sleep_for(kBetweenChoices);
        state.ResumeTiming();
        shown = !shown;
        calendars->SetShown(folder, shown ? VARIANT_TRUE : VARIANT_FALSE);
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        benchmark::DoNotOptimize(PaintMonthGrid(views.dc, views.busiestMonth, views.busiestYear));
    }
    calendars->SetShown(folder, VARIANT_TRUE);
    SysFreeString(folder);
    calendars->Release();
    state.counters["appointments"] = views.busiestCount;
}
BENCHMARK(BM_HidingOrShowingACalendarRepaintsTheMonth)->Unit(benchmark::kMillisecond);

// The same picture with every calendar shown, for comparison.
void BM_MonthPictureOfFiveCalendars(benchmark::State& state) {
    bench::Views& views = Setup();
    for (auto _ : state) {
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        benchmark::DoNotOptimize(PaintMonthGrid(views.dc, views.busiestMonth, views.busiestYear));
    }
}
BENCHMARK(BM_MonthPictureOfFiveCalendars)->Unit(benchmark::kMillisecond);

}  // namespace
