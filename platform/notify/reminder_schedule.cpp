#include "platform/notify/reminder_schedule.h"

#include <algorithm>

#include "platform/locale/locale.h"

namespace device::notify {
namespace {

constexpr pim::LocalSeconds kLongestWaitSeconds = 3600;

// How far ahead the queue looks, widened until it holds kQueueLength alarms.
constexpr pim::LocalSeconds kLookAheadDays[] = {1, 7, 31, 366};

pim::LocalSeconds SecondOf(const SYSTEMTIME& time) {
    return pim::FromCivil(
        {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
}

}  // namespace

pim::LocalSeconds LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return SecondOf(now);
}

unsigned MillisecondsUntil(pim::LocalSeconds time) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const pim::LocalSeconds second = SecondOf(now);
    // At 10:00:00.250 a wait for 10:00:05 gives 4750 ms; a time already past gives 0.
    return static_cast<unsigned>(std::clamp<pim::LocalSeconds>(
        (time - second) * 1000 - now.wMilliseconds, 0, kLongestWaitSeconds * 1000));
}

std::vector<pim::Alarm> ReminderSchedule::takeDue(const pim::Snapshot& snapshot,
                                                  pim::LocalSeconds now) {
    const std::optional<pim::LocalSeconds> handled = state_.handledUntil();
    // A clock set back (handled after now) looks at now only: the alarms up
    // to the time handled were handled, and those after now ring in turn,
    // but for the ones already fired, which their claim leaves out.
    const pim::LocalSeconds from = handled ? std::max(*handled, now - kMissedSeconds) : now;
    // The min keeps the range valid when the clock was set back behind the handled time.
    std::vector<pim::Alarm> due =
        state_.claim(pim::AlarmsBetween(snapshot, std::min(from, now), now + 1));
    state_.setHandledUntil(now);
    for (pim::Alarm& alarm : state_.dueSnoozes(now)) due.push_back(std::move(alarm));
    return due;
}

pim::LocalSeconds ReminderSchedule::plan(const pim::Snapshot& snapshot, pim::LocalSeconds now) {
    pim::LocalSeconds until = now;
    for (pim::LocalSeconds days : kLookAheadDays) {
        until = now + days * pim::kSecondsPerDay;
        queue_ = pim::AlarmsBetween(snapshot, now + 1, until);
        if (queue_.size() >= kQueueLength) break;
    }
    if (queue_.size() > kQueueLength) queue_.resize(kQueueLength);
    pim::LocalSeconds wake = queue_.empty() ? until : queue_.front().when;
    // An overdue snooze counts as now, so the wake time never lies in the past.
    if (const auto snooze = state_.nextSnooze()) wake = std::min(wake, std::max(*snooze, now));
    return wake;
}

}  // namespace device::notify
