/*
 * Brings timer ticks, calendar changes and desktop answers together as messages to one hidden
 * window, so that their work runs on that window's thread. All three lead to reschedule, which
 * takes the due rings, shows them on the desktop and in the bubble, and sets the one timer for the
 * next look. Answers from the bus thread travel in a locked list; the posted message carries no
 * data and just says that the list has something in it.
 */
#include "platform/notify/reminder_service.h"

#include <algorithm>

#include "platform/base/paths.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/notify/bubble.h"
#include "platform/window/window.h"

namespace device::notify {
namespace {

constexpr WCHAR kServiceClass[] = u"ReminderService";
constexpr UINT kCalendarChanged = WM_USER + 1;
constexpr UINT kDesktopAnswered = WM_USER + 2;
// What "Snooze" on the desktop snoozes for: the first length of the list.
constexpr int kDesktopSnoozeMinutes = kSnoozeMinutes[0];
constexpr UINT_PTR kNextAlarmTimer = 1;

LRESULT CALLBACK ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null while CreateWindowExW runs, since the pointer is stored after it returns; messages of
    // that time take the default path.
    auto* service = reinterpret_cast<ReminderService*>(GetWindowLongW(window, GWL_USERDATA));
    if (service && (message == kCalendarChanged || message == WM_TIMER)) {
        service->reschedule();
        return 0;
    }
    if (service && message == kDesktopAnswered) {
        service->takeDesktopAnswers();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeServiceWindow(ReminderService* service) {
    WNDCLASSW serviceClass{};
    serviceClass.lpfnWndProc = ServiceProc;
    serviceClass.lpszClassName = kServiceClass;
    RegisterClassW(&serviceClass);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kServiceClass, u"", WS_POPUP,
                                  0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(service));
    return window;
}

}  // namespace

std::filesystem::path ReminderStateFile() { return DeviceFolder() / "reminders.db"; }

void InstallReminders() {
    pim::SetLogonCompanionFactory([](const std::shared_ptr<pim::Store>& store) {
        return std::make_unique<ReminderService>(store);
    });
}

ReminderService::ReminderService(std::shared_ptr<pim::Store> store) : store_(std::move(store)) {
    bubble_ = std::make_unique<Bubble>(*this);
    window_ = MakeServiceWindow(this);
    // The window handle is captured by value, so the window has to exist before the notifier and
    // the store's listener are made.
    desktop_ = std::make_unique<DesktopNotifier>(
        [this, window = window_](const std::string& key, DesktopAction action) {
            {
                std::lock_guard guard(answersLock_);
                // Added before the message is posted, so the handler finds the answer in the list.
                answers_.emplace_back(key, action);
            }
            PostMessageW(window, kDesktopAnswered, 0, 0);
        });
    store_->setChangeListener([window = window_] { PostMessageW(window, kCalendarChanged, 0, 0); });
    PostMessageW(window_, kCalendarChanged, 0, 0);
}

ReminderService::~ReminderService() {
    // A ring left unanswered rings again at the next start, this program's
    // or the companion's, as a snooze that is due at once.
    if (schedule_)
        for (const pim::Alarm& alarm : bubble_->waiting())
            schedule_->state().snooze(alarm, LocalNow());
    // Both callbacks post to the window, so the listener and the notifier go before the window is
    // destroyed.
    store_->setChangeListener({});
    desktop_.reset();
    DestroyWindow(window_);
}

void ReminderService::reschedule() {
    const std::shared_ptr<const pim::Snapshot> snapshot = store_->snapshot();
    // One reading serves both calls: takeDue covers the seconds up to and including now, and plan
    // begins at now + 1. With a second, later reading, an alarm between the two would be in
    // neither and ring late.
    const pim::LocalSeconds now = LocalNow();
    // Opened here, not at the log-on, which it would slow down.
    if (!schedule_) schedule_ = std::make_unique<ReminderSchedule>(ReminderStateFile());
    std::vector<pim::Alarm> due = schedule_->takeDue(*snapshot, now);
    if (!due.empty()) {
        Beep();
        // Shown before the bubble gets the list, which is moved away there.
        for (const pim::Alarm& alarm : due) desktop_->show(alarm, pim::DayOf(now));
        bubble_->add(std::move(due));
    }
    // Setting the same timer id replaces the timer before it, so repeated calls leave one running.
    // At 10:00:00.250 with the next alarm at 10:00:05 the wait is 5 * 1000 - 250 = 4750 ms. A wait
    // cut to an hour ends in a tick that may find nothing due and plans again.
    SetTimer(window_, kNextAlarmTimer, MillisecondsUntil(schedule_->plan(*snapshot, now)), nullptr);
}

void ReminderService::dismiss(const pim::Alarm& alarm) {
    desktop_->close(alarm.key());
    // The timer stays as it is; at worst it wakes for a snooze that is gone and plans anew.
    schedule_->state().dismiss(alarm);
}

void ReminderService::snooze(const pim::Alarm& alarm, int minutes) {
    desktop_->close(alarm.key());
    schedule_->state().snooze(alarm, LocalNow() + minutes * 60);
    // The new snooze may come before the moment the timer is set for.
    reschedule();
}

void ReminderService::takeDesktopAnswers() {
    std::vector<std::pair<std::string, DesktopAction>> answers;
    {
        std::lock_guard guard(answersLock_);
        // The list is swapped out so that the bus thread need not wait for the database work
        // below. The first message takes all answers so far; a later one may find the list empty
        // and just reschedules.
        answers.swap(answers_);
    }
    for (const auto& [key, action] : answers) {
        const std::optional<pim::Alarm> alarm = bubble_->take(key);
        // Without a ring in the bubble for this key there is nothing to answer, and the reminders
        // file is left alone.
        if (!alarm) continue;
        if (action == DesktopAction::kDismiss)
            schedule_->state().dismiss(*alarm);
        else
            schedule_->state().snooze(*alarm, LocalNow() + kDesktopSnoozeMinutes * 60);
    }
    reschedule();
}

}  // namespace device::notify
