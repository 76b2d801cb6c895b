// The handheld's notification bubble: a topmost window at the top of the
// screen, over whatever is shown, with the ring's subject, time span and
// location, "Dismiss", and "Snooze" with its length chosen from a list.
// Several rings are shown one after the other, newest first, with their
// count in the title band (the window's text).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/pim/alarms.h"

namespace device::notify {

class ReminderService;

constexpr WCHAR kBubbleClass[] = u"ReminderBubble";
constexpr int IDC_BUBBLE_DISMISS = 1;
constexpr int IDC_BUBBLE_SNOOZE = 2;
constexpr int IDC_BUBBLE_SNOOZE_LENGTH = 3;
constexpr int IDC_BUBBLE_SUBJECT = 4;  // then the time span and the location
constexpr int IDC_BUBBLE_TIME = 5;
constexpr int IDC_BUBBLE_LOCATION = 6;
// The snooze lengths of the list, in minutes; the first is chosen.
constexpr int kSnoozeMinutes[] = {5, 10, 15, 30, 60};

class Bubble {
public:
    explicit Bubble(ReminderService& service) : service_(service) {}
    ~Bubble();
    Bubble(const Bubble&) = delete;
    Bubble& operator=(const Bubble&) = delete;

    // Adds rings to those waiting; the newest is shown first.
    void add(std::vector<pim::Alarm> alarms);
    // Takes away a ring answered elsewhere (on the desktop); nothing when
    // the bubble no longer holds it.
    std::optional<pim::Alarm> take(const std::string& key);
    // The rings not answered yet.
    const std::vector<pim::Alarm>& waiting() const { return waiting_; }
    // The bubble's window procedure's work.
    void paint(HWND window);
    void command(int id);

private:
    void show();
    void next();

    ReminderService& service_;
    std::vector<pim::Alarm> waiting_;  // newest first
    HWND window_ = nullptr;
    HFONT bold_ = nullptr;  // the title band's and the subject's
};

// "10:00 – 11:30" by the locale's clock, with the day when not `today`;
// the days alone for an all-day item.
std::u16string TimeSpanText(const pim::Alarm& alarm, std::int64_t today);

}  // namespace device::notify
