// A fresh device folder and calendar per test, the store opened on it, and
// calendar files with alarms.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/notify/reminder_schedule.h"
#include "platform/pim/store.h"
#include "tests/support/temporary_folder.h"

// Points the store at a fresh folder through environment variables, so SetUp must run before Open,
// and Open before Rings, which reads the store's snapshot. Calendar text is built inside out:
// Valarm goes into Vevent, and Write wraps the events as one calendar file. The store is declared
// after the folder and so destroyed before it, because releasing the store writes a cache there.
class ReminderTest : public ::testing::Test {
public:
    void SetUp() override {
        calendar_ = folder_.path() / "calendar";
        std::filesystem::create_directories(calendar_);
        setenv("PELLUCAN_HOME", folder_.path().c_str(), 1);
        setenv("PELLUCAN_CALENDAR", calendar_.c_str(), 1);
    }

    // Replaces a file of the same name. The temporary stream closes before the return, so a
    // following Open reads the whole text.
    void Write(const std::string& name, const std::string& events) {
        std::ofstream(calendar_ / name, std::ios::binary)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
            << events << "END:VCALENDAR\r\n";
    }
    // The new store opens while store_ still holds the previous one; reset store_ first to imitate
    // a restart.
    std::shared_ptr<device::pim::Store> Open() {
        store_ = device::pim::Store::Open(nullptr);
        return store_;
    }
    std::filesystem::path StateFile() const { return folder_.path() / "reminders.db"; }

    static device::pim::LocalSeconds At(int year, int month, int day, int hour, int minute = 0) {
        return device::pim::FromCivil({year, month, day, hour, minute, 0});
    }
    // The local times at which the calendar's alarms ring from `from` to `to`.
    std::vector<device::pim::LocalSeconds> Rings(device::pim::LocalSeconds from,
                                                 device::pim::LocalSeconds to) {
        std::vector<device::pim::LocalSeconds> rings;
        for (const auto& alarm : device::pim::AlarmsBetween(*store_->snapshot(), from, to))
            rings.push_back(alarm.when);
        return rings;
    }

    testdevice::TemporaryFolder folder_{"pellucan-notify"};
    std::filesystem::path calendar_;
    std::shared_ptr<device::pim::Store> store_;
};

// Both body and alarms must end in CRLF.
inline std::string Vevent(const std::string& uid, const std::string& body,
                          const std::string& alarms = "") {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n" + body + alarms +
           "END:VEVENT\r\n";
}

// The trigger is a whole property without its CRLF, so it can carry parameters such as
// RELATED=END.
inline std::string Valarm(const std::string& trigger, const std::string& action = "DISPLAY") {
    return "BEGIN:VALARM\r\nACTION:" + action + "\r\nDESCRIPTION:Reminder\r\n" + trigger +
           "\r\nEND:VALARM\r\n";
}

// The reminders file after a snooze of the calendar's one alarm to `until`
// rang at `until` and, the clock set back, the alarm was snoozed to `until`
// again.
inline void SnoozeTwiceForTheSameTime(const std::filesystem::path& stateFile,
                                      device::pim::LocalSeconds until) {
    const std::shared_ptr<device::pim::Store> store = device::pim::Store::Open(nullptr);
    const std::vector<device::pim::Alarm> alarms =
        device::pim::AlarmsBetween(*store->snapshot(), until - device::pim::kSecondsPerDay, until);
    ASSERT_EQ(alarms.size(), 1u);
    device::notify::ReminderState state(stateFile);
    state.setHandledUntil(until);
    state.snooze(alarms[0], until);
    ASSERT_EQ(state.dueSnoozes(until).size(), 1u);
    state.snooze(alarms[0], until);
}
