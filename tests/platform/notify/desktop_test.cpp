// The desktop notification on a real session bus (a private dbus-daemon)
// with a real notification service (dunst on a virtual X server): the
// service sees the reminder's summary and body, closing it there dismisses
// the ring here, and a ring answered here leaves the desktop.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/notify/bubble.h"
#include "platform/notify/desktop_notification.h"
#include "tests/platform/notify/reminder_fixture.h"
#include "tests/platform/notify/service_runner.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using device::notify::DesktopAction;
using device::notify::DesktopNotifier;

bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that does not exist yet reads as an empty string, which lets a test poll for text that a
// script has still to write.
std::string ReadAll(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// Polls until the condition holds, for at most five seconds.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class DesktopTest : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* program : {"dbus-daemon", "Xvfb", "dunst", "dunstctl"})
            if (!Installed(program))
                GTEST_SKIP() << program
                             << " is not installed: the desktop notification test needs "
                                "dbus-daemon, Xvfb and dunst (scripts/setup.sh --test)";
        const fs::path& home = folder_.path();
        std::ofstream(home / "record.sh") << "#!/bin/sh\nprintf '%s|%s\\n' \"$2\" \"$3\" >> '"
                                          << (home / "seen").string() << "'\n";
        fs::permissions(home / "record.sh", fs::perms::owner_all);
        std::ofstream(home / "dunstrc") << "[global]\nmarkup = " << Markup()
                                        << "\nalways_run_script = true\n[record]\nsummary = \"*\"\n"
                                           "script = "
                                        << (home / "record.sh").string() << "\n";
        std::string address;
        Start("dbus-daemon --session --nofork --print-address=1", &address);
        bus_ = "DBUS_SESSION_BUS_ADDRESS='" + address + "'";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        Start("Xvfb -displayfd 1 -nolisten tcp", &display_);
        display_ = "DISPLAY=:" + display_;
        Start(bus_ + " " + display_ + " dunst -conf '" + (home / "dunstrc").string() + "'");
        ASSERT_TRUE(Eventually([&] { return Displayed() == 0; })) << "dunst did not start";
    }
    void TearDown() override {
        for (pid_t pid : started_) kill(pid, SIGTERM);
    }
    // How dunst reads bodies: as plain text (it then announces no
    // body-markup) or as markup.
    virtual const char* Markup() const { return "no"; }

    // Starts the command in the background and keeps its process id; its
    // first word of output, when asked for, is awaited.
    void Start(const std::string& command, std::string* firstWord = nullptr) {
        const fs::path out = folder_.path() / ("out" + std::to_string(started_.size()));
        // The shell prints the background process's id and ends. The command's own output goes to
        // a file, so the pipe carries the id alone and closing it does not wait for the command.
        FILE* shell = popen(
            ("exec 2>/dev/null; " + command + " >'" + out.string() + "' & echo $!").c_str(), "r");
        int pid = 0;
        if (std::fscanf(shell, "%d", &pid) == 1) started_.push_back(pid);
        pclose(shell);
        if (!firstWord) return;
        Eventually([&] {
            std::ifstream(out) >> *firstWord;
            return !firstWord->empty();
        });
    }
    int Displayed() {
        FILE* count = popen((bus_ + " dunstctl count displayed 2>/dev/null").c_str(), "r");
        int shown = -1;
        if (std::fscanf(count, "%d", &shown) != 1) shown = -1;
        pclose(count);
        return shown;
    }
    std::string Seen() { return ReadAll(folder_.path() / "seen"); }

    // The ring is due 900 seconds before the start, at 9:45, and the end 5400 seconds after it,
    // which gives the "10:00 – 11:30" expected in the body.
    static device::pim::Alarm Review() {
        const device::pim::LocalSeconds start = device::pim::FromCivil({2026, 6, 10, 10, 0, 0});
        return {start - 900, "review",         start,    start, start + 5400,
                false,       u"Design review", u"Room 4"};
    }

    // What the service was given for a ring whose subject and location look
    // like markup.
    std::string SeenOfMarkupLookalike() {
        DesktopNotifier desktop([](const std::string&, DesktopAction) {});
        device::pim::Alarm alarm = Review();
        alarm.subject = u"Tom & Jerry <b>";
        alarm.location = u"R&D <i>lab</i>";
        desktop.show(alarm, device::pim::DayOf(alarm.start));
        EXPECT_TRUE(Eventually([&] { return !Seen().empty(); })) << "no notification arrived";
        return Seen();
    }

    testdevice::TemporaryFolder folder_{"pellucan-desktop"};
    std::vector<pid_t> started_;
    std::string bus_, display_;
};

TEST_F(DesktopTest, TheDesktopShowsTheRingAndClosingItThereDismissesIt) {
    // Declared before the notifier so that it outlives the callback that fills it. A promise takes
    // one value, so a second answer would throw.
    std::promise<std::pair<std::string, DesktopAction>> answered;
    DesktopNotifier desktop([&](const std::string& key, DesktopAction action) {
        answered.set_value({key, action});
    });
    const device::pim::Alarm alarm = Review();
    desktop.show(alarm, device::pim::DayOf(alarm.start));
    ASSERT_TRUE(Eventually([&] { return !Seen().empty(); })) << "no notification arrived";
    EXPECT_EQ(Seen(), "Design review|10:00 – 11:30\nRoom 4\n");
    ASSERT_TRUE(Eventually([&] { return Displayed() == 1; }));
    std::system((bus_ + " dunstctl close").c_str());
    auto answer = answered.get_future();
    // The wait is bounded so that a missing answer fails the test instead of hanging it.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), std::make_pair(alarm.key(), DesktopAction::kDismiss));
}

// The subject and location are the user's text, never markup: a service
// that reads bodies as markup (and announces body-markup) gets the body
// escaped, one that reads plain text gets it as it is; the summary is plain
// text on every notification server (only bodies may carry markup).
class DesktopMarkupTest : public DesktopTest {
    const char* Markup() const override { return "full"; }
};

TEST_F(DesktopTest, APlainTextServiceGetsTheUsersTextAsItIs) {
    EXPECT_EQ(SeenOfMarkupLookalike(), "Tom & Jerry <b>|10:00 – 11:30\nR&D <i>lab</i>\n");
}

TEST_F(DesktopMarkupTest, AMarkupServiceGetsTheUsersTextEscaped) {
    EXPECT_EQ(SeenOfMarkupLookalike(),
              "Tom & Jerry <b>|10:00 – 11:30\nR&amp;D &lt;i&gt;lab&lt;/i&gt;\n");
}

TEST_F(DesktopTest, ARingAnsweredOnTheDeviceLeavesTheDesktopWithoutAnAnswerBack) {
    int answers = 0;
    DesktopNotifier desktop([&](const std::string&, DesktopAction) { ++answers; });
    const device::pim::Alarm alarm = Review();
    desktop.show(alarm, device::pim::DayOf(alarm.start));
    ASSERT_TRUE(Eventually([&] { return Displayed() == 1; }));
    desktop.close(alarm.key());
    EXPECT_TRUE(Eventually([&] { return Displayed() == 0; }));
    // Closing from this side must not come back as a dismissal; the count is read once the
    // notification has left the desktop.
    EXPECT_EQ(answers, 0);
}

// The service shows each ring in the bubble and on the desktop; answering
// either one answers both.
TEST_F(DesktopTest, DismissingEitherTheBubbleOrTheDesktopNotificationDismissesBoth) {
    testdevice::TestDevice device;
    for (const char* uid : {"Early", "Late"})
        std::ofstream(device.calendar() / (std::string(uid) + ".ics"))
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
            << Vevent(uid,
                      "DTSTART;TZID=Europe/Berlin:20260610T100000\r\n"
                      "DTEND;TZID=Europe/Berlin:20260610T110000\r\nSUMMARY:" +
                          std::string(uid) + "\r\n",
                      Valarm(uid == std::string("Early") ? "TRIGGER:-PT15M" : "TRIGGER:-PT14M59S"))
            << "END:VCALENDAR\r\n";
    const SYSTEMTIME clock{2026, 6, 0, 10, 9, 45, 0, 0};
    device::SetTestLocalTime(&clock);
    const auto bubbleTitle = [] {
        HWND bubble = FindWindowW(device::notify::kBubbleClass, nullptr);
        WCHAR title[32] = {};
        if (bubble && IsWindowVisible(bubble)) GetWindowTextW(bubble, title, 32);
        return std::u16string(title);
    };
    RunReminderService([&] {
        ASSERT_TRUE(Eventually([&] { return Displayed() == 2; }));
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(bubbleTitle(), u"Reminder (2)");
        // The newest ring, in front in the bubble, is the desktop's latest.
        std::system((bus_ + " dunstctl close").c_str());
        EXPECT_TRUE(Eventually([&] { return bubbleTitle() == u"Reminder"; }));
        EXPECT_EQ(Displayed(), 1);
        testdevice::Tap(198, 137);  // the bubble's "Dismiss"
        EXPECT_TRUE(Eventually([&] { return Displayed() == 0; }));
        EXPECT_EQ(bubbleTitle(), u"");
    });
    device::SetTestLocalTime(nullptr);
}

}  // namespace
