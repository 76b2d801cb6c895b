// Composing the month and year pictures on the generated calendar, with the
// schedule indicator, the month view icons and the year view's colouring on,
// into a back buffer of the program's size.
#include <benchmark/benchmark.h>

#include "bench/view_setup.h"

namespace {

using bench::Views;

Views& Setup() {
    static Views views;
    return views;
}

void BM_MonthPicture(benchmark::State& state) {
    Views& views = Setup();
    for (auto _ : state) bench::PaintMonth(views, views.busiestMonth, views.busiestYear);
    state.counters["appointments"] = views.busiestCount;
}
BENCHMARK(BM_MonthPicture)->Unit(benchmark::kMillisecond);

void BM_MonthStep(benchmark::State& state) {
    Views& views = Setup();
    int step = 0;
    for (auto _ : state) bench::PaintMonthStep(views, step++);
}
BENCHMARK(BM_MonthStep)->Unit(benchmark::kMillisecond);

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
