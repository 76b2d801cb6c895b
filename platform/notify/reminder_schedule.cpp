#include "platform/notify/reminder_schedule.h"

#include <algorithm>

#include "platform/locale/locale.h"

namespace device::notify {
namespace {

// How far ahead the queue looks, widened until it holds kQueueLength alarms.
constexpr pim::LocalSeconds kLookAheadDays[] = {1, 7, 31, 366};

}  // namespace

pim::LocalSeconds LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return pim::FromCivil({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

std::vector<pim::Alarm> ReminderSchedule::takeDue(const pim::Snapshot& snapshot,
                                                  pim::LocalSeconds now) {
    const std::optional<pim::LocalSeconds> handled = state_.handledUntil();
    const pim::LocalSeconds from = handled ? std::max(*handled, now - kMissedSeconds) : now;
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
    if (const auto snooze = state_.nextSnooze()) wake = std::min(wake, std::max(*snooze, now));
    return wake;
}

}  // namespace device::notify
