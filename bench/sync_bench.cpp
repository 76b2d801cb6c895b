// A sync of 100 changed files into the 10 000-event calendar, as vdirsyncer
// lands them (each written beside its file and renamed over it), until the
// open month view's picture shows them: from the last file landing to the
// store's notice and the composed picture of the busiest month.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "bench/run_size.h"
#include "bench/view_setup.h"

namespace {

constexpr int kChangedFiles = 100;

void LandChangedFiles(const std::filesystem::path& calendar, int round) {
    for (int i = 0; i < kChangedFiles; ++i) {
        const std::string uid = "e" + std::to_string(i * 97);
        const std::filesystem::path file = calendar / (uid + ".ics");
        const std::filesystem::path scratch = calendar / ("." + uid + ".sync");
        std::ofstream(scratch) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//sync//EN\r\n"
                               << bench::Vevent(uid,
                                                "DTSTART:20240610T090000\r\nDTEND:"
                                                "20240610T100000\r\nSUMMARY:Synced " +
                                                    std::to_string(round) + "\r\n")
                               << "END:VCALENDAR\r\n";
        std::filesystem::rename(scratch, file);
    }
}

// Waits for the store's notice of other programs' changes.
void AwaitNotice() {
    MSG message{};
    while (!PeekMessageW(&message, AppState.mainWindow, WM_DBNOTIFICATION, WM_DBNOTIFICATION,
                         PM_REMOVE))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_SyncOfHundredFilesToMonthPicture(benchmark::State& state) {
    static bench::Views views;
    int round = 0;
    for (auto _ : state) {
        LandChangedFiles(bench::GeneratedCalendar(), ++round);
        const auto landed = std::chrono::steady_clock::now();
        AwaitNotice();
        AppState.renderStatus = RenderBusy;
        PaintMonthGrid(views.dc, views.busiestMonth, views.busiestYear);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - landed).count());
    }
}
BENCHMARK(BM_SyncOfHundredFilesToMonthPicture)
    ->UseManualTime()
    ->Iterations(bench::Sized(5, 1))
    ->Unit(benchmark::kMillisecond);

}  // namespace
