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

#include "platform/notify/desktop_notification.h"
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

// Gives each test its own bus, virtual display and notification service, with their files in a
// temporary folder. Tests see the service from two sides: the text it received, through a script
// it runs for each notification, and the number it is showing, through its control program.
class DesktopTest : public ::testing::Test {
public:
    void SetUp() override {
        // A skip leaves SetUp at once and the test body does not run; no process has been started
        // by then, so TearDown finds an empty list.
        for (const char* program : {"dbus-daemon", "Xvfb", "dunst", "dunstctl"})
            if (!Installed(program))
                GTEST_SKIP() << program
                             << " is not installed: the desktop notification test needs "
                                "dbus-daemon, Xvfb and dunst (scripts/setup.sh --test)";
        const fs::path& home = folder_.path();
        // The service passes the summary as the second argument and the body as the third, so a
        // notification is recorded as "summary|body".
        std::ofstream(home / "record.sh") << "#!/bin/sh\nprintf '%s|%s\\n' \"$2\" \"$3\" >> '"
                                          << (home / "seen").string() << "'\n";
        fs::permissions(home / "record.sh", fs::perms::owner_all);
        std::ofstream(home / "dunstrc")
            << "[global]\nmarkup = no\nalways_run_script = true\n[record]\nsummary = \"*\"\n"
               "script = "
            << (home / "record.sh").string() << "\n";
        std::string address;
        // The bus comes first because the others need its address. It is kept as a prefix for
        // shell commands and also set in this process, where the notifier under test must find it.
        Start("dbus-daemon --session --nofork --print-address=1", &address);
        bus_ = "DBUS_SESSION_BUS_ADDRESS='" + address + "'";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        Start("Xvfb -displayfd 1 -nolisten tcp", &display_);
        display_ = "DISPLAY=:" + display_;
        Start(bus_ + " " + display_ + " dunst -conf '" + (home / "dunstrc").string() + "'");
        // The count is -1 until the service answers, so 0 means it is running and showing nothing.
        ASSERT_TRUE(Eventually([&] { return Displayed() == 0; })) << "dunst did not start";
    }
    void TearDown() override {
        for (pid_t pid : started_) kill(pid, SIGTERM);
    }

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

}  // namespace
