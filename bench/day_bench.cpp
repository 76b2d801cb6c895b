// The day screens on the generated calendar (generated_calendar.h): filling
// the day list of its busiest day with wrapped subjects and location rows,
// and, in the running program, the time from the end of the zoom on that
// day's cell to the painted daily view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/main_input.h"
#include "app/render_thread.h"
#include "bench/busiest_day.h"
#include "bench/generated_calendar.h"
#include "bench/view_setup.h"
#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "month/month_paint.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCellSize = 34;
constexpr int kGridTopOnScreen = 26 + 57;
constexpr POINT kListRowZero = {4 + 4 + 1 + 2, 26 + 5 + 22 + 1 + 6};  // inside row 0
constexpr device::Pixel kListBackground = 0xD6DEEF;                   // RGB(214, 222, 239)

// The device, the options and the store, once; the busiest day is found
// with the store the first benchmark opens.
const bench::BusiestDay& Prepare() {
    static const bench::BusiestDay busiest = [] {
        bench::GeneratedCalendar();
        bench::StartDevice("Europe/Berlin");
        bench::SetOption(u"wrapsubject", 1);
        bench::SetOption(u"showlocation", 1);
        OpenStoreConnection(nullptr);
        const bench::BusiestDay day = bench::FindBusiestDay();
        CloseStoreConnection();
        return day;
    }();
    return busiest;
}

// The device's idle wait cannot serve here: the list benchmark's thread
// has a message queue and spins in this one.
void WaitForMonthPicture() {
    while (AppState.mainWindow == nullptr || AppState.renderStatus != RenderDone)
        std::this_thread::yield();
}

device::Pixel ScreenPixel(int x, int y) {
    const device::Surface& screen = device::Screen();
    std::lock_guard hold(screen.lock());
    return screen.at(x, y);
}

// The program on the busiest day's month, started once: a second start on
// another thread would not get the device's input. It is closed at exit.
struct RunningProgram {
    std::thread thread;
    POINT cell{};  // the busiest day's cell on the screen

    RunningProgram() {
        const bench::BusiestDay& busiest = Prepare();
        const SYSTEMTIME today = {static_cast<WORD>(busiest.year),
                                  static_cast<WORD>(busiest.month),
                                  0,
                                  static_cast<WORD>(busiest.day),
                                  9,
                                  0,
                                  0,
                                  0};
        device::SetTestLocalTime(&today);
        AppState.renderStatus = RenderRequested;
        // The device's input goes to the thread that started the display.
        thread = std::thread([] {
            device::StartDisplay(true);
            WinMain(nullptr, nullptr, nullptr, SW_SHOW);
        });
        WaitForMonthPicture();
        const int index = ColumnOf(busiest.month, 1, busiest.year) + busiest.day - 1;
        cell = {kCellSize * (index % 7) + 1 + kCellSize / 2,
                kGridTopOnScreen + kCellSize * (index / 7) + kCellSize / 2};
    }
    ~RunningProgram() {
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
        thread.join();
    }
};

void BM_TapToPaintedDay(benchmark::State& state) {
    static RunningProgram program;
    const auto [x, y] = program.cell;
    for (auto _ : state) {
        device::PostInput({device::InputKind::PenDown, x, y});
        device::PostInput({device::InputKind::PenUp, x, y});
        // The zoom plays, and ends where the daily view is opened.
        while (AppState.zoomStep == 0) std::this_thread::yield();
        while (AppState.zoomStep != 0) std::this_thread::yield();
        const auto zoomEnded = Clock::now().time_since_epoch().count();
        // The zoom's last frame left the place white; the list paints it.
        while (ScreenPixel(kListRowZero.x, kListRowZero.y) != kListBackground)
            std::this_thread::yield();
        const auto painted = Clock::now().time_since_epoch().count();
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::duration(painted - zoomEnded)).count());
        device::PostInput({device::InputKind::KeyDown, 0, 0, VK_RETURN});
        device::PostInput({device::InputKind::KeyUp, 0, 0, VK_RETURN});
        while (AppState.viewMode != MonthView) std::this_thread::yield();
        WaitForMonthPicture();
    }
    state.counters["rows"] = static_cast<double>(DayRows.rowEndCount);
}
BENCHMARK(BM_TapToPaintedDay)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs after the program's benchmark, beside the program left running: a
// thread with windows of its own would otherwise take the program's input.
void BM_FillBusiestDay(benchmark::State& state) {
    const bench::BusiestDay& busiest = Prepare();
    CreateSettingsKey();
    LoadSettings();
    const bool programOpen = StoreConnection.isOpen;
    OpenStoreConnection(nullptr);
    const WNDCLASSW windowClass = {0,       DefWindowProcW, 0,       0,       nullptr,
                                   nullptr, nullptr,        nullptr, nullptr, u"DayBench"};
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"DayBench", u"", WS_POPUP | WS_VISIBLE, 4, 31, 233, 264,
                                  nullptr, nullptr, nullptr, nullptr);
    DayViewState view;
    CreateDayList(window, view);
    for (auto _ : state) FillDayList(view.listControl, busiest.month, busiest.day, busiest.year);
    state.counters["appointments"] = busiest.count;
    state.counters["rows"] = static_cast<double>(DayRows.rowEndCount);
    DestroyWindow(window);
    UnregisterClassW(u"DayBench", nullptr);
    DeleteObject(view.listFont);
    FreeDayRows();
    DeleteSettingsBitmaps();
    if (!programOpen) CloseStoreConnection();
}
BENCHMARK(BM_FillBusiestDay)->Unit(benchmark::kMillisecond);

}  // namespace
