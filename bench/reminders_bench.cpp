// The reminders' schedule on the generated calendar (generated_calendar.h)
// with 2 000 alarms added in this program's copy: every series has one, and
// 1 800 single events one each, before the start, after the end or at a
// fixed time. Measures the first schedule of a freshly opened store and the
// new schedule once the store has reread a file another program changed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/generated_calendar.h"
#include "bench/run_size.h"
#include "platform/notify/reminder_schedule.h"
#include "platform/pim/store.h"

namespace {

namespace fs = std::filesystem;
using device::pim::LocalSeconds;

constexpr const char* kTriggers[] = {"TRIGGER:-PT15M", "TRIGGER;RELATED=END:-PT5M",
                                     "TRIGGER;VALUE=DATE-TIME:20250615T080000Z"};

std::string Alarm(const std::string& trigger) {
    return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n" + trigger +
           "\r\nEND:VALARM\r\n";
}

std::string Read(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// Written beside the file and renamed over it, as sync programs do, so the
// store's watcher never reads half a file.
void WriteWithAlarm(const fs::path& file, std::string text, const std::string& trigger) {
    text.insert(text.find("END:VEVENT"), Alarm(trigger));
    const fs::path scratch = file.parent_path() / ".scratch";
    std::ofstream(scratch, std::ios::binary) << text;
    fs::rename(scratch, file);
}

void AddAlarm(const fs::path& file, const std::string& trigger) {
    WriteWithAlarm(file, Read(file), trigger);
}

const fs::path& CalendarWithAlarms() {
    static const fs::path calendar = [] {
        const fs::path& folder = bench::GeneratedCalendar();
        int singles = 0;
        for (int i = 0; i < bench::GeneratedEvents(); ++i) {
            const fs::path file = folder / ("e" + std::to_string(i) + ".ics");
            if (i % 50 == 0)
                AddAlarm(file, "TRIGGER:-PT10M");
            else if (i % 5 == 1 && singles < 1800)
                AddAlarm(file, kTriggers[singles++ % 3]);
        }
        return folder;
    }();
    return calendar;
}

// A Saturday noon in the calendar's sixth year (computed when first asked:
// the conversion's tables are set up by other files' initialisers).
LocalSeconds Now() { return device::pim::FromCivil({2025, 6, 14, 12, 0, 0}); }

fs::path StateFile() { return fs::path(getenv("PELLUCAN_HOME")) / "reminders.db"; }

// Opening the reminders file is part of the start; each round starts
// without one, as the first run after the calendar filled up.
void BM_FirstScheduleOfAFreshStore(benchmark::State& state) {
    CalendarWithAlarms();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = device::pim::Store::Open(nullptr);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(StateFile().string() + suffix);
        state.ResumeTiming();
        auto schedule = std::make_unique<device::notify::ReminderSchedule>(StateFile());
        benchmark::DoNotOptimize(schedule->takeDue(*store->snapshot(), Now()));
        benchmark::DoNotOptimize(schedule->plan(*store->snapshot(), Now()));
        state.PauseTiming();
        // Closing the file (its last checkpoint) belongs to the end of a run.
        schedule.reset();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstScheduleOfAFreshStore)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Sized(5, 1));

void BM_ScheduleAfterOneFileChanged(benchmark::State& state) {
    const fs::path file = CalendarWithAlarms() / "e50.ics";
    const std::string text = Read(file);
    auto store = device::pim::Store::Open(nullptr);
    device::notify::ReminderSchedule schedule(StateFile());
    schedule.plan(*store->snapshot(), Now());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteWithAlarm(file, text, "TRIGGER:-PT" + std::to_string(++round % 50 + 1) + "M");
        // The store's reread of the file is the store's benchmark's to measure.
        store->refresh({file});
        state.ResumeTiming();
        benchmark::DoNotOptimize(schedule.takeDue(*store->snapshot(), Now()));
        benchmark::DoNotOptimize(schedule.plan(*store->snapshot(), Now()));
    }
}
BENCHMARK(BM_ScheduleAfterOneFileChanged)->Unit(benchmark::kMillisecond);

}  // namespace
