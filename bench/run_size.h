// The two runs of a benchmark program: the measuring run (the default, at
// the sizes the figures are quoted for) and the smoke run that ./test.sh
// makes under the sanitizers to see that every benchmark still works
// (PELLUCAN_BENCH_SMOKE=1), on small calendars with few iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool SmokeRun() {
    static const bool smoke = [] {
        const char* value = std::getenv("PELLUCAN_BENCH_SMOKE");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

// `measured` in a measuring run, `smoke` in a smoke run.
inline int Sized(int measured, int smoke) { return SmokeRun() ? smoke : measured; }

// The calendar sizes of a benchmark at scale, for Apply: 10 000 and
// 100 000 events, or the one small calendar of a smoke run.
inline void CalendarSizes(benchmark::internal::Benchmark* benchmark) {
    if (SmokeRun()) {
        benchmark->Arg(1000);  // the smoke run's generated calendar
        return;
    }
    benchmark->Arg(10000)->Arg(100000);
}

}  // namespace bench
