// The whole program (app/winmain.cpp linked into the benchmark) on a
// generated calendar, driven as a user drives it: taps and keys go into the
// device's input queue, and an interaction is timed from its input to the
// last pixel it changed on the device's screen (headless), once the main
// window's procedure, the render thread and the painting are idle again.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "bench/generated_calendar.h"
#include "bench/view_setup.h"
#include "core/app_state.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace bench {

using Clock = std::chrono::steady_clock;

inline void Tap(int x, int y) {
    device::PostInput({device::InputKind::PenDown, x, y});
    device::PostInput({device::InputKind::PenUp, x, y});
}

inline void PressKey(UINT key) {
    device::PostInput({device::InputKind::KeyDown, 0, 0, key});
    device::PostInput({device::InputKind::KeyUp, 0, 0, key});
}

// Waits until the device is idle: every thread of the program waits with
// nothing to do, no paint is pending. The calling thread must have no
// message queue: the device would count it as a thread that is not waiting.
inline void WaitForIdle() {
    while (!device::IsIdle()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Seconds from `input` to the last pixel it changed on the screen, as the
// thread that drew it stamped it (zero when it changed none).
template <class Input>
double TimeToLastPixel(Input input) {
    device::Surface& screen = device::Screen();
    screen.keepTouchTime();
    const std::uint64_t before = screen.generation();
    const Clock::time_point posted = Clock::now();
    input();
    WaitForIdle();
    if (screen.generation() == before) return 0;
    return std::chrono::duration<double>(screen.touchedAt() - posted).count();
}

// The program, started on one thread for the whole benchmark: the device's
// input goes to the thread that started the display, so every start of the
// program runs there. The benchmark's main ends it (End,
// RunBenchmarksWithProgram) before the exit handlers run, which remove the
// device's own records made while the program ran.
class RunningProgram {
public:
    // The program started afresh on that calendar, as a start after the
    // first finds it (the first one's cache written): nothing of an
    // earlier benchmark kept in its store.
    static RunningProgram& StartedOn(int events, CalendarShape shape) {
        RunningProgram& program = Instance();
        program.restart(events, shape);
        return program;
    }
    // Closes the program, its store and threads, and ends its thread.
    static void End() { Instance().end(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() { end(); }

    HWND window() const { return AppState.mainWindow; }

private:
    RunningProgram() : thread_([this] { serve(); }) {
        setenv("PELLUCAN_HOME", BenchDeviceFolder().c_str(), 1);  // the options' registry
        StartDevice("Europe/Berlin");
        SetOption(u"showindicator", 1);
        SetOption(u"showholiday", 1);
        SetOption(u"coloryearview", 1);
        SetOptionText(u"displayiconstring0", u"Work");
        SetOptionText(u"displayiconstring1", u"(None)");
        const SYSTEMTIME today = {2020, 1, 0, 15, 9, 0, 0, 0};
        device::SetTestLocalTime(&today);
    }

    // Runs the program whenever a start is asked for, until quitting.
    void serve() {
        for (;;) {
            {
                std::unique_lock hold(lock_);
                changed_.wait(hold, [this] { return startAsked_ || quitting_; });
                if (quitting_) return;
                startAsked_ = false;
            }
            device::StartDisplay(true);
            WinMain(nullptr, nullptr, nullptr, SW_SHOW);
            AppState.mainWindow = nullptr;
            {
                std::lock_guard hold(lock_);
                running_ = false;
            }
            changed_.notify_all();
        }
    }

    // Starts the program and waits for its first picture on the screen and
    // for the store's files read (a query of a year without appointments
    // waits for them).
    void start() {
        AppState.renderStatus = RenderRequested;
        {
            std::lock_guard hold(lock_);
            startAsked_ = running_ = true;
        }
        changed_.notify_all();
        while (AppState.mainWindow == nullptr || AppState.renderStatus != RenderDone)
            std::this_thread::yield();
        AppointmentsIn(1, 1990);
        WaitForIdle();
    }

    static RunningProgram& Instance() {
        BenchDeviceFolder();  // made first, so removed last
        static RunningProgram program;
        return program;
    }

    void end() {
        if (!thread_.joinable()) return;
        close();
        {
            std::lock_guard hold(lock_);
            quitting_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool isRunning() {
        std::lock_guard hold(lock_);
        return running_;
    }

    void close() {
        if (!isRunning()) return;
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return !running_; });
    }

    void restart(int events, CalendarShape shape) {
        close();
        GeneratedCalendar(events, shape);
        if (started_.insert({events, shape}).second) {
            start();
            close();
        }
        start();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool startAsked_ = false;
    bool running_ = false;
    bool quitting_ = false;
    std::set<std::pair<int, CalendarShape>> started_;
    std::thread thread_;  // last: it starts serving at once
};

// A main for a benchmark that runs the program: the program ends before
// the process's exit handlers run.
inline int RunBenchmarksWithProgram(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    RunningProgram::End();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
