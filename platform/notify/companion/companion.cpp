// pellucan-reminders: the companion that the desktop session starts. It
// watches the same calendar and fires the desktop notification of each ring
// while Pellucan is not running; while it runs, Pellucan alone fires. The
// two share the rings already fired (a claim only one process wins) and ask
// the single-instance socket whether Pellucan runs; the companion never
// makes a window, so it never becomes the instance itself.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/notify/bubble.h"
#include "platform/notify/desktop_notification.h"
#include "platform/notify/reminder_schedule.h"
#include "platform/notify/reminder_service.h"
#include "platform/pim/store.h"
#include "platform/window/window_device.h"

namespace {

using namespace device;

constexpr std::chrono::milliseconds kWhilePellucanRuns{1000};

// What wakes the companion: a calendar change, an answer on the desktop,
// the end of the session.
struct Wakeups {
    std::mutex lock;  // guards the fields below: the watcher and bus threads meet the main one
    std::condition_variable changed;
    bool calendarChanged = false;
    bool stop = false;
    std::vector<std::pair<std::string, notify::DesktopAction>> answers;
    std::vector<pim::Alarm> shown;  // the rings on the desktop, for their answers
};

Wakeups& State() {
    static Wakeups wakeups;
    return wakeups;
}

// SIGTERM (the session ends) and SIGINT stop the companion cleanly.
std::jthread StopOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return std::jthread([signals] {
        int received = 0;
        sigwait(&signals, &received);
        std::lock_guard guard(State().lock);
        State().stop = true;
        State().changed.notify_all();
    });
}

void Answer(notify::ReminderState& state, const std::string& key, notify::DesktopAction action) {
    std::vector<pim::Alarm>& shown = State().shown;
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const pim::Alarm& alarm) { return alarm.key() == key; });
    if (found == shown.end()) return;
    if (action == notify::DesktopAction::kDismiss)
        state.dismiss(*found);
    else
        state.snooze(*found, notify::LocalNow() + notify::kSnoozeMinutes[0] * 60);
    shown.erase(found);
}

void Fire(notify::DesktopNotifier& desktop, const pim::Alarm& alarm, pim::LocalSeconds now) {
    std::printf("Reminder: %s, %s\n", ToUtf8(alarm.subject).c_str(),
                ToUtf8(notify::TimeSpanText(alarm, pim::DayOf(now))).c_str());
    std::fflush(stdout);
    desktop.show(alarm, pim::DayOf(now));
}

int Run() {
    std::jthread signals = StopOnSignals();
    const std::shared_ptr<pim::Store> store = pim::Store::Open(nullptr);
    if (!store) {
        std::fprintf(stderr, "pellucan-reminders: the calendar folder cannot be used\n");
        return 1;
    }
    store->setChangeListener([] {
        std::lock_guard guard(State().lock);
        State().calendarChanged = true;
        State().changed.notify_all();
    });
    notify::ReminderSchedule schedule(notify::ReminderStateFile());
    notify::DesktopNotifier desktop([](const std::string& key, notify::DesktopAction action) {
        std::lock_guard guard(State().lock);
        State().answers.emplace_back(key, action);
        State().changed.notify_all();
    });
    std::unique_lock guard(State().lock);
    while (!State().stop) {
        for (const auto& [key, action] : std::exchange(State().answers, {}))
            Answer(schedule.state(), key, action);
        State().calendarChanged = false;
        const std::shared_ptr<const pim::Snapshot> snapshot = store->snapshot();
        const pim::LocalSeconds now = notify::LocalNow();
        const bool pellucanRuns = InstanceIsRunning();
        if (!pellucanRuns)
            for (pim::Alarm& alarm : schedule.takeDue(*snapshot, now)) {
                Fire(desktop, alarm, now);
                State().shown.push_back(std::move(alarm));
            }
        auto wait =
            std::chrono::milliseconds(notify::MillisecondsUntil(schedule.plan(*snapshot, now)));
        // What is due now is Pellucan's to fire: look again a little later.
        if (pellucanRuns) wait = std::max(wait, kWhilePellucanRuns);
        State().changed.wait_for(guard, wait, [] {
            return State().stop || State().calendarChanged || !State().answers.empty();
        });
    }
    store->setChangeListener({});
    return 0;
}

}  // namespace

int main() { return Run(); }
