// The day preview on the generated calendar: from the main window's
// long-press timer, with the stylus held on the busiest day of the ten
// years, to the popup and its list painted on the screen.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/main_input.h"
#include "bench/busiest_day.h"
#include "bench/generated_calendar.h"
#include "bench/view_setup.h"
#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "month/month_geometry.h"
#include "platform/controls/controls.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

namespace {

// Shows the day's month and puts the tap on its cell.
void AimAt(const bench::BusiestDay& day) {
    AppState.year = day.year;
    AppState.month = day.month;
    for (int row = 0; row < kMonthGridRows; ++row)
        for (int column = 0; column < kWeekColumns; ++column) {
            const int x = MonthCellLeft(column) + kMonthCellSize / 2;
            const int y = MonthCellTop(row) + kMonthCellSize / 2;
            if (MonthHitTest(x, y) == 1 && AppState.selectedDay == day.day) {
                AppState.tapX = x;
                AppState.tapY = y;
                return;
            }
        }
}

// The stylus goes down on the tapped cell and stays there.
void HoldStylus() {
    device::InputEvent down{device::InputKind::PenDown};
    down.x = AppState.tapX;
    down.y = AppState.tapY + device::kNavigationBarHeight;
    device::PostInput(down);
    MSG message;
    while (static_cast<WORD>(GetAsyncKeyState(VK_LBUTTON)) <= 1)
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The device, the settings, the store and a main window, with the stylus
// held on the busiest day.
struct Preview {
    bench::BusiestDay busiest;
    Preview() {
        bench::GeneratedCalendar();
        bench::StartDevice("Europe/Berlin");
        const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);
        CreateSettingsKey();
        LoadSettings();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"PreviewBench";
        RegisterClassW(&windowClass);
        AppState.mainWindow = CreateWindowExW(0, u"PreviewBench", u"", WS_VISIBLE, 0, 26, 240, 270,
                                              nullptr, nullptr, nullptr, nullptr);
        OpenStoreConnection(AppState.mainWindow);
        busiest = bench::FindBusiestDay();
        AimAt(busiest);
        HoldStylus();
    }
};

Preview& Setup() {
    static Preview preview;
    return preview;
}

int previewsPainted = 0;

// Timers come after every paint: this one ends the preview once it is painted.
void CALLBACK EndPaintedPreview(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND preview = GetCapture();  // the preview keeps the stylus
    if (preview == nullptr) return;
    ++previewsPainted;
    EndDialog(preview, 0);
}

void BM_LongPressToPaintedPreview(benchmark::State& state) {
    Preview& preview = Setup();
    previewsPainted = 0;
    for (auto _ : state) {
        SetTimer(nullptr, 0, 0, EndPaintedPreview);
        OnTimer(AppState.mainWindow, WM_TIMER, kLongPressTimer, 0);
    }
    state.counters["painted"] = previewsPainted / static_cast<double>(state.iterations());
    state.counters["appointments"] = preview.busiest.count;
    state.counters["day"] =
        preview.busiest.year * 10000 + preview.busiest.month * 100 + preview.busiest.day;
}
BENCHMARK(BM_LongPressToPaintedPreview)->Unit(benchmark::kMillisecond);

}  // namespace
