// The reminders' schedule: the rings due at a moment, claimed for this
// process, and a small queue of the next alarms with the moment to look
// again, so that one timer serves them all.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/notify/reminder_state.h"
#include "platform/pim/alarms.h"

namespace device::notify {

// Reminders missed while nothing ran are shown for at most this far back.
constexpr pim::LocalSeconds kMissedSeconds = pim::kSecondsPerDay;
constexpr std::size_t kQueueLength = 8;

class ReminderSchedule {
public:
    explicit ReminderSchedule(const std::filesystem::path& stateFile) : state_(stateFile) {}

    ReminderState& state() { return state_; }

    // The rings due at `now` that this process owns, oldest first: the
    // calendar's alarms since the time handled up to (at most kMissedSeconds
    // back; a device that never handled any starts from now) and the
    // snoozed alarms that came due.
    std::vector<pim::Alarm> takeDue(const pim::Snapshot& snapshot, pim::LocalSeconds now);

    // Refills the queue with the next alarms after `now`; answers the moment
    // to look again: the first of them, a snooze, or the end of the span
    // looked at.
    pim::LocalSeconds plan(const pim::Snapshot& snapshot, pim::LocalSeconds now);
    const std::vector<pim::Alarm>& queue() const { return queue_; }

private:
    ReminderState state_;
    std::vector<pim::Alarm> queue_;
};

// The local time now, by the device's clock (the test clock when set).
pim::LocalSeconds LocalNow();
// How long to wait from the clock's present millisecond to the start of
// the second `time`: at most an hour, since the clock may jump (summer
// time, a suspended machine) while a timer counts on.
unsigned MillisecondsUntil(pim::LocalSeconds time);

}  // namespace device::notify
