// Navigation at scale: the month and year pictures of calendars of 10 000
// and 100 000 events (generated_calendar.h), each on a store opened afresh,
// so that every step reaches months the store has not expanded yet. A tap
// on another month composes the next month's picture; a year step the next
// year's. The year steps also report how much the resident memory grew
// over their 100 steps (growth_MB).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/run_size.h"
#include "bench/view_setup.h"

namespace {

// A line "NAME: N kB" of /proc/self/status, in megabytes.
double StatusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(name + ":")) continue;
        std::istringstream fields(line.substr(name.size() + 1));
        double kilobytes = 0;
        fields >> kilobytes;
        return kilobytes / 1024;
    }
    return 0;
}

// The views on a store just opened on the calendar of that many events,
// as a second start finds it (the first one's cache written), with its
// files read: a query of a year without appointments waits for them.
bench::Views& ViewsOn(int events) {
    static bench::Views views;
    for (int start = 0; start < 2; ++start) {
        CloseStoreConnection();
        bench::GeneratedCalendar(events);
        OpenStoreConnection(nullptr);
        bench::AppointmentsIn(1, 1990);
    }
    return views;
}

void BM_MonthTap(benchmark::State& state) {
    bench::Views& views = ViewsOn(static_cast<int>(state.range(0)));
    int month = 0;  // months since January 2024
    for (auto _ : state) {
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        benchmark::DoNotOptimize(PaintMonthGrid(views.dc, 1 + month % 12, 2024 + month / 12));
        ++month;
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}
BENCHMARK(BM_MonthTap)
    ->Apply(bench::CalendarSizes)
    ->Iterations(bench::Sized(48, 2))
    ->Unit(benchmark::kMillisecond);

void PaintYearStep(bench::Views& views, int year) {
    AppState.renderStatus = RenderBusy;
    PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
    BuildYearLayout(year);
    benchmark::DoNotOptimize(PaintYear(views.dc, year));
}

void BM_YearStep(benchmark::State& state) {
    bench::Views& views = ViewsOn(static_cast<int>(state.range(0)));
    // Steps of another century first: the start's check of the files runs
    // meanwhile, and its memory is not the steps'.
    for (int year = 1900; year < 1900 + bench::Sized(50, 2); ++year) PaintYearStep(views, year);
    int year = 2020;
    const double before = StatusMegabytes("VmRSS");
    for (auto _ : state) PaintYearStep(views, year++);
    state.counters["growth_MB"] = StatusMegabytes("VmRSS") - before;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}
BENCHMARK(BM_YearStep)
    ->Apply(bench::CalendarSizes)
    ->Iterations(bench::Sized(100, 2))
    ->Unit(benchmark::kMillisecond);

// The year view's busy days as the store's summary gives them, for a year
// not asked before on each step.
void BM_YearBusyDays(benchmark::State& state) {
    ViewsOn(static_cast<int>(state.range(0)));
    int year = 2020;
    for (auto _ : state) {
        IPOutlookItemCollection* items = nullptr;
        StoreConnection.calendarFolder->get_Items(&items);
        BYTE days[366];
        benchmark::DoNotOptimize(GetBusyDays(items, year++, days));
        items->Release();
    }
}
BENCHMARK(BM_YearBusyDays)->Arg(10000)->Arg(100000)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
