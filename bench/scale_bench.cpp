// Navigation at scale, in the running program (running_program.h): a tap on
// a month of the month strip, a tap on the year view's next-year arrow and a
// tap on a day of the month that opens the daily view, each timed from the
// tap put into the device's input queue to the last pixel it changed on the
// screen; today is 15 January 2020, the calendar's first month. On the generated calendars of 10
// 000 and 100 000 events in both shapes (mostly one-off events, many short series), as a second
// start finds them. The year steps also report how much the resident memory grew over their steps
// (growth_MB), every benchmark the peak (peak_MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/run_size.h"
#include "bench/running_program.h"
#include "core/dates.h"
#include "resources/resource_ids.h"

namespace {

using bench::CalendarShape;
using bench::RunningProgram;

constexpr int kTopBar = device::kNavigationBarHeight;  // the main window's top on the screen
constexpr int kStripY = kTopBar + kMonthStripBottom / 2;
constexpr int kNextYearNumberX = (kNextYearLeft + kNextYearRight) / 2;
constexpr int kNavigationBandY = kTopBar + (kNavigationBandTop + kNavigationBandBottom) / 2;
constexpr POINT kNextYearArrow = {227, kTopBar + 7};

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

int StripX(int month) { return kMonthStripSlotWidth * (month - 1) + kMonthStripSlotWidth / 2; }

void SwitchView(RunningProgram& program) {
    PostMessageW(program.window(), WM_COMMAND, IDM_VIEW_SWITCH, 0);
    bench::WaitForIdle();
}

// Taps of months whose weeks the store has not expanded yet: on the strip
// a quarter of a year apart (January, April, July, October), and after the
// last of a year the next year's number, through the calendar's ten years.
void MonthTaps(benchmark::State& state, CalendarShape shape) {
    RunningProgram::StartedOn(static_cast<int>(state.range(0)), shape);
    int step = 3;
    for (auto _ : state) {
        const int next = AppState.month + step;
        if (next < 1 || next > 12) {
            step = -step;
            state.SetIterationTime(
                bench::TimeToLastPixel([] { bench::Tap(kNextYearNumberX, kNavigationBandY); }));
        } else {
            state.SetIterationTime(
                bench::TimeToLastPixel([&] { bench::Tap(StripX(next), kStripY); }));
        }
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

// Steps forward from 2020 by the next year's arrow: through the years of
// the calendar's one-off events, then years of its endless series only.
void YearSteps(benchmark::State& state, CalendarShape shape) {
    RunningProgram& program = RunningProgram::StartedOn(static_cast<int>(state.range(0)), shape);
    SwitchView(program);
    const double before = StatusMegabytes("VmRSS");
    for (auto _ : state)
        state.SetIterationTime(
            bench::TimeToLastPixel([] { bench::Tap(kNextYearArrow.x, kNextYearArrow.y); }));
    state.counters["growth_MB"] = StatusMegabytes("VmRSS") - before;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

// The day cell's centre on the screen, in the shown month.
POINT DayCell(int day) {
    const int index = ColumnOf(AppState.month, 1, AppState.year) + day - 1;
    return {MonthCellLeft(index % kWeekColumns) + kMonthCellSize / 2,
            kTopBar + MonthCellTop(index / kWeekColumns) + kMonthCellSize / 2};
}

// Taps the days of the shown month in turn; Return closes the daily view.
void DayTaps(benchmark::State& state, CalendarShape shape) {
    RunningProgram::StartedOn(static_cast<int>(state.range(0)), shape);
    int day = 0;
    for (auto _ : state) {
        day = day % 28 + 1;
        const POINT cell = DayCell(day);
        state.SetIterationTime(bench::TimeToLastPixel([&] { bench::Tap(cell.x, cell.y); }));
        bench::PressKey(VK_RETURN);
        bench::WaitForIdle();
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

// The best of repetitions (--benchmark_repetitions) on a loaded machine.
double Least(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Each calendar's benchmarks one after another, each on a program started afresh.
const bool registered = [] {
    struct Interaction {
        const char* name;
        void (*run)(benchmark::State&, CalendarShape);
        int iterations;
    };
    const Interaction interactions[] = {{"MonthTap", MonthTaps, bench::Sized(39, 2)},
                                        {"YearStep", YearSteps, bench::Sized(20, 2)},
                                        {"DayTap", DayTaps, bench::Sized(28, 2)}};
    const int sizes[] = {10000, 100000};
    for (CalendarShape shape : {CalendarShape::OneOffs, CalendarShape::ShortSeries})
        for (int events : sizes) {
            if (bench::SmokeRun() && events != sizes[0]) continue;
            for (const Interaction& interaction : interactions)
                benchmark::RegisterBenchmark(
                    (std::string(interaction.name) + "/" + bench::ShapeName(shape)).c_str(),
                    interaction.run, shape)
                    ->Arg(bench::SmokeRun() ? bench::GeneratedEvents() : events)
                    ->Iterations(interaction.iterations)
                    ->UseManualTime()
                    ->ComputeStatistics("min", Least)
                    ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

// The year view's busy days as the store's summary gives them, for a year
// not asked before on each step.
void BM_YearBusyDays(benchmark::State& state) {
    RunningProgram::StartedOn(static_cast<int>(state.range(0)), CalendarShape::OneOffs);
    int year = 2020;
    for (auto _ : state) {
        IPOutlookItemCollection* items = nullptr;
        StoreConnection.calendarFolder->get_Items(&items);
        BYTE days[366];
        benchmark::DoNotOptimize(GetBusyDays(items, year++, days));
        items->Release();
    }
}
BENCHMARK(BM_YearBusyDays)
    ->Apply(bench::CalendarSizes)
    ->Iterations(bench::Sized(100, 2))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarksWithProgram(argc, argv); }
