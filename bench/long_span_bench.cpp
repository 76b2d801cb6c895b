// The month picture and a month step of the generated calendar with three
// appointments that last from the 17th century to the 41st beside the
// 10 000 events: one single appointment, a daily series of them and an
// all-day one repeating every second. Their budget: within 2 ms of the
// same calendar without them (views_bench's month picture and step).
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/view_setup.h"

namespace {

void AddLongSpans(const std::filesystem::path& calendar) {
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const std::pair<const char*, const char*> files[] = {
        {"long-span", "DTSTART:16010101T000000\r\nDTEND:40520101T000000\r\nSUMMARY:Ages\r\n"},
        {"long-daily",
         "DTSTART:16010101T090000\r\nDTEND:40520101T100000\r\n"
         "RRULE:FREQ=DAILY;UNTIL=40520101T000000\r\nSUMMARY:Ages daily\r\n"},
        {"long-secondly",
         "DTSTART;VALUE=DATE:20060101\r\nDTEND;VALUE=DATE:40520101\r\nRRULE:FREQ=SECONDLY\r\n"
         "SUMMARY:Ages every second\r\n"},
    };
    for (const auto& [name, event] : files)
        std::ofstream(calendar / (std::string(name) + ".ics"))
            << head << bench::Vevent(name, event) << "END:VCALENDAR\r\n";
}

bench::Views& Setup() {
    static bench::Views views(AddLongSpans);
    return views;
}

void BM_MonthPictureWithLongSpans(benchmark::State& state) {
    bench::Views& views = Setup();
    for (auto _ : state) bench::PaintMonth(views, views.busiestMonth, views.busiestYear);
    state.counters["appointments"] = views.busiestCount;
}
BENCHMARK(BM_MonthPictureWithLongSpans)->Unit(benchmark::kMillisecond);

void BM_MonthStepWithLongSpans(benchmark::State& state) {
    bench::Views& views = Setup();
    int step = 0;
    for (auto _ : state) bench::PaintMonthStep(views, step++);
}
BENCHMARK(BM_MonthStepWithLongSpans)->Unit(benchmark::kMillisecond);

}  // namespace
