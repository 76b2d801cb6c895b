// The companion program against the same device folder: it fires a ring
// while Pellucan is not running, and stays silent while Pellucan runs and
// fires it, so that a ring never fires twice.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/locale/locale.h"
#include "platform/notify/bubble.h"
#include "tests/platform/notify/reminder_fixture.h"
#include "tests/platform/notify/service_runner.h"
#include "tests/support/hostile_calendars.h"

namespace {

namespace fs = std::filesystem;

// The companion, started in the background with this process's
// environment and the test clock at `clock`; stopped at the end.
class Companion {
public:
    Companion(const fs::path& folder, const std::string& clock) : out_(folder / "companion.out") {
        FILE* shell = popen(("PELLUCAN_TEST_TIME=" + clock + " '" COMPANION "' >'" + out_.string() +
                             "' 2>/dev/null & echo $!")
                                .c_str(),
                            "r");
        if (std::fscanf(shell, "%d", &pid_) != 1) pid_ = 0;
        pclose(shell);
    }
    // Stopped and gone before the test's folder is removed: not this
    // process's child, so it is watched until it no longer exists.
    ~Companion() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 500 && kill(pid_, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string said() const {
        std::stringstream text;
        text << std::ifstream(out_).rdbuf();
        return text.str();
    }

private:
    fs::path out_;
    int pid_ = 0;
};

std::string Calendar(const std::string& uid) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" +
           Vevent(uid,
                  "DTSTART;TZID=Europe/Berlin:20260610T100000\r\n"
                  "DTEND;TZID=Europe/Berlin:20260610T110000\r\nSUMMARY:" +
                      uid + "\r\n",
                  Valarm("TRIGGER:-PT15M")) +
           "END:VCALENDAR\r\n";
}

// The rows of a table of the reminders file: "fired" or "snoozed".
int Rows(const fs::path& folder, const std::string& table) {
    FILE* count = popen(("sqlite3 '" + (folder / "reminders.db").string() +
                         "' 'SELECT COUNT(*) FROM " + table + "'")
                            .c_str(),
                        "r");
    int rings = -1;
    if (std::fscanf(count, "%d", &rings) != 1) rings = -1;
    pclose(count);
    return rings;
}

// Also beside a file that it cannot read.
TEST_F(ReminderTest, TheCompanionFiresWhilePellucanIsNotRunning) {
    std::ofstream(calendar_ / "review.ics") << Calendar("Review");
    std::ofstream(calendar_ / "nested.ics") << testdevice::NestedEvents(300'000);
    Companion companion(folder_.path(), "2026-06-10T09:44:59");
    EXPECT_TRUE(testdevice::WaitFor(
        [&] { return companion.said() == "Reminder: Review, 10:00 – 11:00\n"; }, 5000))
        << companion.said();
}

// A snooze for a time that rang before the clock was set back.
TEST_F(ReminderTest, TheCompanionRingsASnoozeForATimeThatRangBefore) {
    std::ofstream(calendar_ / "review.ics") << Calendar("Review");
    SnoozeTwiceForTheSameTime(StateFile(), At(2026, 6, 10, 9, 50));
    Companion companion(folder_.path(), "2026-06-10T09:49:58");
    EXPECT_TRUE(testdevice::WaitFor(
        [&] { return companion.said() == "Reminder: Review, 10:00 – 11:00\n"; }, 5000))
        << companion.said();
    EXPECT_EQ(Rows(folder_.path(), "snoozed"), 0);
}

TEST(CompanionWithPellucan, OnlyPellucanFiresWhileItRuns) {
    testdevice::TestDevice device;
    std::ofstream(device.calendar() / "review.ics") << Calendar("Review");
    const SYSTEMTIME clock{2026, 6, 0, 10, 9, 44, 58, 0};
    device::SetTestLocalTime(&clock);
    RunReminderService([&] {
        Companion companion(device.folder(), "2026-06-10T09:44:58");
        EXPECT_TRUE(testdevice::WaitFor(
            [] { return FindWindowW(device::notify::kBubbleClass, nullptr) != nullptr; }));
        // The companion looks again within a second of the ring.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(companion.said(), "");
        EXPECT_EQ(Rows(device.folder(), "fired"), 1);
    });
    device::SetTestLocalTime(nullptr);
}

}  // namespace
