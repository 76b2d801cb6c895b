// Hiding and showing one of five calendars: the user's choice made through
// the device's calendars interface, and the month picture composed again
// from the folder's collections, which leave the hidden calendar out.
// The generated calendar's 10 000 events lie in five collections in turn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench/view_setup.h"
#include "platform/pim/calendars.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCalendars = 5;
constexpr auto kBetweenChoices = std::chrono::milliseconds(50);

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
