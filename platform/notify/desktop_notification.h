// The desktop notification of a ring: the freedesktop notification
// service over the session bus (GDBus), with "Dismiss" and "Snooze"
// actions, so the user sees a reminder while Pellucan's window is hidden.
// The bus is served by a thread of its own; without a session bus or a
// notification service nothing is shown, and that is said once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pim/alarms.h"

namespace device::notify {

enum class DesktopAction { kDismiss, kSnooze };

class DesktopNotifier {
public:
    // `answered` hears, on the bus thread, which ring the user dismissed or
    // snoozed on the desktop (closing the notification dismisses it).
    using Answered = std::function<void(const std::string& key, DesktopAction action)>;
    explicit DesktopNotifier(Answered answered);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // The summary is the subject; the body the time span and the location.
    void show(const pim::Alarm& alarm, std::int64_t today);
    // Takes the ring's notification off the desktop (it was answered here).
    void close(const std::string& key);

    struct Bus;  // the bus thread's state

private:
    std::shared_ptr<Bus> bus_;
    std::jthread thread_;
};

}  // namespace device::notify
