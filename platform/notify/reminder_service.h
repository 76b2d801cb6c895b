// The device's reminder service: started with the store's log-on inside
// the program's process, it keeps one timer for the next alarm of the
// schedule, reschedules when the calendar changes, and shows the rings
// that come due in the bubble, whichever screen is in front. Lives on the
// thread that made it (the user-interface thread).
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/notify/desktop_notification.h"
#include "platform/notify/reminder_schedule.h"
#include "platform/pim/com_objects.h"
#include "platform/pim/store.h"

namespace device::notify {

class Bubble;

class ReminderService final : public pim::LogonCompanion {
public:
    // The first schedule (and the reminders file) is made from the thread's
    // message loop, so the log-on is not kept waiting.
    explicit ReminderService(std::shared_ptr<pim::Store> store);
    ~ReminderService();
    ReminderService(const ReminderService&) = delete;
    ReminderService& operator=(const ReminderService&) = delete;

    // Shows what came due and sets the timer for the next alarm.
    void reschedule();
    // The bubble's choices for the ring it shows.
    void dismiss(const pim::Alarm& alarm);
    void snooze(const pim::Alarm& alarm, int minutes);
    // Carries out what the user answered on the desktop.
    void takeDesktopAnswers();

private:
    std::shared_ptr<pim::Store> store_;
    std::unique_ptr<ReminderSchedule> schedule_;  // from the first schedule on
    std::unique_ptr<Bubble> bubble_;
    HWND window_ = nullptr;   // hidden: the timer's and the change messages' window
    std::mutex answersLock_;  // guards answers_: the bus thread adds to it
    std::vector<std::pair<std::string, DesktopAction>> answers_;
    std::unique_ptr<DesktopNotifier> desktop_;
};

// Makes every later log-on of the program (one with a window) start a
// reminder service, ended with its log-off.
void InstallReminders();

// The reminders file of the device folder.
std::filesystem::path ReminderStateFile();

}  // namespace device::notify
