// The month picture of the generated calendar's busiest month with hostile
// series beside the 10 000 events: one repeating every second, one of 200
// rules, and one in a zone repeating every minute (all running through that
// month). Its budget is the month picture's: 2 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/view_setup.h"

namespace {

void AddHostileSeries(const std::filesystem::path& calendar) {
    std::string rules;
    for (int i = 0; i < 200; ++i)
        rules += "RRULE:FREQ=DAILY;BYHOUR=" + std::to_string(i % 24) +
                 ";BYMINUTE=" + std::to_string(i % 60) + "\r\n";
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    std::ofstream(calendar / "hostile-secondly.ics")
        << head
        << bench::Vevent("secondly",
                         "DTSTART:20200101T000000\r\nDURATION:PT1S\r\n"
                         "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\n")
        << "END:VCALENDAR\r\n";
    std::ofstream(calendar / "hostile-rules.ics")
        << head
        << bench::Vevent("rules", "DTSTART:20200101T000000\r\nDURATION:PT1M\r\n" + rules +
                                      "SUMMARY:Rules\r\n")
        << "END:VCALENDAR\r\n";
    std::ofstream(calendar / "hostile-zone.ics")
        << head
        << "BEGIN:VTIMEZONE\r\nTZID:Every Minute Time\r\nBEGIN:STANDARD\r\n"
           "DTSTART:16010101T000000\r\nRRULE:FREQ=MINUTELY\r\nTZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        << bench::Vevent("zoned",
                         "DTSTART;TZID=Every Minute Time:20200101T100000\r\n"
                         "DURATION:PT1H\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Zoned\r\n")
        << "END:VCALENDAR\r\n";
}

void BM_MonthPictureWithHostileSeries(benchmark::State& state) {
    static bench::Views views(AddHostileSeries);
    for (auto _ : state) {
        AppState.renderStatus = RenderBusy;
        PatBlt(views.dc, 0, 0, 240, 268, WHITENESS);
        benchmark::DoNotOptimize(PaintMonthGrid(views.dc, views.busiestMonth, views.busiestYear));
    }
    state.counters["appointments"] = views.busiestCount;
}
BENCHMARK(BM_MonthPictureWithHostileSeries)->Unit(benchmark::kMillisecond);

}  // namespace
