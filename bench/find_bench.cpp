// The Find screen on the 100 000-event generated calendar, in the running
// program: the time from a typed key to the device idle again with the new
// rows painted, for one letter, for the last letter of a whole word and
// for the empty text (the agenda), for the next rows at the list's end;
// and the resident memory before the screen opened and after (rss_MB
// counters).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "bench/generated_calendar.h"
#include "bench/view_setup.h"
#include "core/app_state.h"
#include "core/store_connection.h"
#include "day/find_screen.h"
#include "day/list_control.h"
#include "platform/display/display.h"
#include "platform/pim/search.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "resources/day_resources.h"
#include "resources/resource_ids.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEvents = 100000;
constexpr DWORD kIdleTimeoutMs = 60000;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmRSS:")) continue;
        std::istringstream fields(line.substr(6));
        double kilobytes = 0;
        fields >> kilobytes;
        return kilobytes / 1024;
    }
    return 0;
}

void Type(std::u16string_view text) {
    for (char16_t character : text) {
        device::InputEvent event{device::InputKind::Character};
        event.character = character;
        device::PostInput(event);
    }
}

void PressKey(UINT key) {
    device::PostInput({device::InputKind::KeyDown, 0, 0, key});
    device::PostInput({device::InputKind::KeyUp, 0, 0, key});
}

// The program on the generated calendar with the Find screen open and the
// search index filled, started once and closed at exit.
struct RunningProgram {
    std::thread thread;
    double residentBefore = 0;  // with the calendar read, before the screen

    RunningProgram() {
        bench::GeneratedCalendar(kEvents);
        bench::StartDevice("Europe/Berlin");
        const SYSTEMTIME today = {2024, 6, 0, 15, 9, 0, 0, 0};
        device::SetTestLocalTime(&today);
        AppState.renderStatus = RenderRequested;
        thread = std::thread([] {
            device::StartDisplay(true);
            WinMain(nullptr, nullptr, nullptr, SW_SHOW);
        });
        while (AppState.mainWindow == nullptr || AppState.renderStatus != RenderDone)
            std::this_thread::yield();
        // The index fills from the log-on; asking waits for the reading.
        std::vector<FoundAppointment> found;
        while (FindAppointments(StoreConnection.application, u"x", 0, 1, &found) != S_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device::WaitUntilIdle(kIdleTimeoutMs);
        residentBefore = ResidentMegabytes();
        PostMessageW(AppState.mainWindow, WM_COMMAND, IDM_FIND, 0);
        device::WaitUntilIdle(kIdleTimeoutMs);
    }
    ~RunningProgram() {
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
        thread.join();
    }
};

RunningProgram& Program() {
    static RunningProgram program;
    return program;
}

// Times `act` up to the device idle again, with `before` and `after` untimed.
template <class Before, class Act, class After>
void TimeKey(benchmark::State& state, Before before, Act act, After after) {
    RunningProgram& program = Program();
    for (auto _ : state) {
        before();
        device::WaitUntilIdle(kIdleTimeoutMs);
        const auto start = Clock::now();
        act();
        device::WaitUntilIdle(kIdleTimeoutMs);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        after();
        device::WaitUntilIdle(kIdleTimeoutMs);
    }
    state.counters["rss_before_MB"] = program.residentBefore;
    state.counters["rss_MB"] = ResidentMegabytes();
}

// Every event's location is "Room N": each letter and word below matches
// all 100 000, the most rows a search puts in order.
void BM_FindOneLetter(benchmark::State& state) {
    TimeKey(
        state, [] {}, [] { Type(u"r"); }, [] { PressKey(VK_BACK); });
}
BENCHMARK(BM_FindOneLetter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FindWholeWord(benchmark::State& state) {
    TimeKey(
        state, [] { Type(u"roo"); }, [] { Type(u"m"); },
        [] {
            for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
        });
}
BENCHMARK(BM_FindWholeWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The list dragged to its end by the scroll bar's thumb, to the next rows
// shown after the first ones of a letter.
void DragThumbToTheEnd() {
    constexpr int kThumbX = 235, kListTop = 52, kListBottom = 214;
    device::PostInput({device::InputKind::PenDown, kThumbX, kListTop + 20, 0});
    device::PostInput({device::InputKind::PenMove, kThumbX, kListBottom + 30, 0});
    device::PostInput({device::InputKind::PenUp, kThumbX, kListBottom + 30, 0});
}

void BM_FindMoreAtTheEnd(benchmark::State& state) {
    int rows = 0;  // the list's, headings included, at the end
    TimeKey(
        state, [] { Type(u"r"); }, DragThumbToTheEnd,
        [&] {
            rows = ListRowCount(GetDlgItem(GetActiveWindow(), IDC_FIND_LIST));
            PressKey(VK_BACK);
        });
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FindMoreAtTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EmptyAgenda(benchmark::State& state) {
    TimeKey(
        state, [] { Type(u"r"); }, [] { PressKey(VK_BACK); }, [] {});
}
BENCHMARK(BM_EmptyAgenda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The store's part alone: the answers for a letter and a word that every
// event matches, and the agenda.
void StoreFind(benchmark::State& state, std::u16string_view words) {
    Program();
    std::vector<FoundAppointment> found;
    const LONG today = 45458;  // 15 June 2024
    for (auto _ : state)
        FindAppointments(StoreConnection.application, words, today, kFoundRowsAtOnce, &found);
    state.counters["rows"] = static_cast<double>(found.size());
}
BENCHMARK_CAPTURE(StoreFind, letter, u"r")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StoreFind, word, u"room")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StoreFind, agenda, u"")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
