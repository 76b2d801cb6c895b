// The options sheet on a headless device: from "Settings..." to the painted
// Options page, and from a tap on a tab to the painted page, both for a
// page's first showing (its creation) and for a page shown before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "core/settings.h"
#include "options/options_sheet.h"
#include "platform/locale/locale.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"
#include "tests/options/sheet_tabs.h"
#include "tests/support/test_device.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageCount = options_test::kSheetPageCount;

// A fresh device folder with the settings loaded as at start-up.
struct SheetDevice {
    SheetDevice() {
        setenv("LC_ALL", "en_US.UTF-8", 1);
        device::ReloadLocale();
        RegisterProgramResources();
        CreateSettingsKey();
        LoadSettings();
    }
    ~SheetDevice() { DeleteSettingsBitmaps(); }
    testdevice::TestDevice device;
};

HWND Sheet() { return FindWindowW(nullptr, u"Pellucan"); }

// A tap on the page's tab, handled before it returns.
void TapTab(int page) {
    const POINT tab = options_test::SheetTabCentre(Sheet(), page);
    SendMessageW(Sheet(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
    SendMessageW(Sheet(), WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
}

// Handles everything pending, painting included.
void PumpUntilQuiet() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What the timer procedures below work on: a timer of the sheet's thread
// fires once every message before it, the pages' painting included, is done.
benchmark::State* running = nullptr;
int pageToShow = 0;
Clock::time_point painted;

void CALLBACK NotePainted(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    painted = Clock::now();
    PostMessageW(Sheet(), WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK ShowPageOnce(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const Clock::time_point start = Clock::now();
    TapTab(pageToShow);
    PumpUntilQuiet();
    running->SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    PostMessageW(Sheet(), WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK CyclePages(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    for (int page = 0; page < kPageCount; ++page) {  // every page exists from here on
        TapTab(page);
        PumpUntilQuiet();
    }
    int page = 0;
    for (auto _ : *running) {
        page = (page + 1) % kPageCount;
        TapTab(page);
        PumpUntilQuiet();
    }
    PostMessageW(Sheet(), WM_COMMAND, IDCANCEL, 0);
}

void BM_SettingsToPaintedOptionsPage(benchmark::State& state) {
    SheetDevice device;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SetTimer(nullptr, 0, 0, NotePainted);
        ShowOptionsSheet(nullptr);
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
BENCHMARK(BM_SettingsToPaintedOptionsPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first showing of a page creates it: the Category page reads the
// device's categories and the stored colours, the Icons page fills 16 lists.
void BM_FirstShowingOfPage(benchmark::State& state) {
    SheetDevice device;
    running = &state;
    pageToShow = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SetTimer(nullptr, 0, 0, ShowPageOnce);
        ShowOptionsSheet(nullptr);
    }
}
BENCHMARK(BM_FirstShowingOfPage)
    ->DenseRange(1, kPageCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SwitchingBetweenShownPages(benchmark::State& state) {
    SheetDevice device;
    running = &state;
    SetTimer(nullptr, 0, 0, CyclePages);
    ShowOptionsSheet(nullptr);
}
BENCHMARK(BM_SwitchingBetweenShownPages)->Unit(benchmark::kMillisecond);

}  // namespace
