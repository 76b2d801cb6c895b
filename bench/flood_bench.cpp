// A cold start of the store on eight files of 15 MiB, each one event with a
// flood of one kind of line (unknown properties, X-A:1; standard ones:
// COMMENT, ATTENDEE, CATEGORIES, DESCRIPTION repeated): reading a file costs
// memory for what the store keeps, not many times its size. Budget: 100 MB
// peak for the process that reads them. Each start runs in a process of its
// own, so that its peak is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pim/store.h"
#include "tests/support/hostile_calendars.h"
#include "tests/support/temporary_folder.h"

namespace {

// The peak resident memory, in kB, of a child process that opens the store
// and waits until it has read the calendar.
long PeakOfColdStart(const std::filesystem::path& home, std::size_t items = 8) {
    std::filesystem::remove(home / "series.cache");
    std::filesystem::remove(home / "oids.db");
    std::filesystem::remove(home / "objectstore.db");
    const pid_t child = fork();
    if (child == 0) {
        setenv("PELLUCAN_HOME", home.c_str(), 1);
        setenv("PELLUCAN_CALENDAR", (home / "calendar").c_str(), 1);
        const auto store = device::pim::Store::Open(nullptr);
        if (!store) _exit(1);
        const bool read = store->snapshot()->seriesItems().size() == items;
        store->close();
        _exit(read ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) return -1;
    return usage.ru_maxrss;
}

// Eight files flooded with the lines of kFloodLines[argument].
void BM_ColdStartOfFloodedFiles(benchmark::State& state) {
    const std::string line = testdevice::kFloodLines[state.range(0)];
    state.SetLabel(line.substr(0, line.find(':')));
    testdevice::TemporaryFolder home("pellucan-flood");
    std::filesystem::create_directories(home.path() / "calendar");
    for (int i = 0; i < 8; ++i)
        std::ofstream(home.path() / "calendar" / ("flood-" + std::to_string(i) + ".ics"),
                      std::ios::binary)
            << testdevice::FloodedEvent("flood-" + std::to_string(i), 15 << 20, line);
    long peak = 0;
    for (auto _ : state) {
        peak = PeakOfColdStart(home.path());
        if (peak < 0) state.SkipWithError("the store did not read the eight files");
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_ColdStartOfFloodedFiles)
    ->DenseRange(0, std::size(testdevice::kFloodLines) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A cold start on a fresh device whose calendar brings 4 096 category names
// of its own: in one file (argument 0), or one name in each of 1 024 files
// (argument 1). Every name joins the device's categories database, in one
// write of it: a write a name took 27 s for the one file.
void BM_ColdStartJoiningNewCategoryNames(benchmark::State& state) {
    const bool oneFile = state.range(0) == 0;
    state.SetLabel(oneFile ? "4096 names in one file" : "1024 files, a name each");
    testdevice::TemporaryFolder home("pellucan-flood");
    const std::filesystem::path calendar = home.path() / "calendar";
    std::filesystem::create_directories(calendar);
    const int files = oneFile ? 1 : 1024;
    for (int i = 0; i < files; ++i)
        std::ofstream(calendar / ("tagged-" + std::to_string(i) + ".ics"), std::ios::binary)
            << testdevice::EventOfCategoryNames("tagged-" + std::to_string(i), oneFile ? 4096 : 1,
                                                i);
    for (auto _ : state)
        if (PeakOfColdStart(home.path(), static_cast<std::size_t>(files)) < 0)
            state.SkipWithError("the store did not read the calendar");
}
BENCHMARK(BM_ColdStartJoiningNewCategoryNames)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
