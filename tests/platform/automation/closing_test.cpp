// Closing the real program while a screen is open over its views: by the
// script's `quit` (the close button's route) and by a termination signal,
// each screen ends as its Cancel, the program ends, and the calendar, the
// registry and the category settings are exactly as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_process.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// An appointment on the day that the month view shows as today's, with
// another program's properties, an attendee and an alarm.
std::string TodaysAppointment() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return std::string(
               "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Elsewhere//EN\nBEGIN:VEVENT\n"
               "UID:close-1\nDTSTAMP:20261201T000000Z\nDTSTART:") +
           day + "T100000\nDTEND:" + day +
           "T110000\nSUMMARY:Review\nATTENDEE;CN=Ann:mailto:ann@example.org\n"
           "X-ELSEWHERE-TAG:kept\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nEND:VALARM\n"
           "END:VEVENT\nEND:VCALENDAR\n";
}

// Today's cell of the month view: the week row and weekday of today.
std::pair<int, int> TodaysCell() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int firstWeekday = (local.tm_wday - (local.tm_mday - 1) % 7 + 7) % 7;  // Sunday first
    const int cell = firstWeekday + local.tm_mday - 1;
    // Cells of 34 pixels from y 83 (below the strip, title and day names).
    return {34 * (cell % 7) + 17, 83 + 34 * (cell / 7) + 17};
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string TapToday() {
    const auto [x, y] = TodaysCell();
    return "tap " + std::to_string(x) + " " + std::to_string(y);
}

// What a close must leave as it was: every file of the calendar, the
// registry and the category settings (the caches and the device's
// databases of OIDs, reminders, the search and the categories, with their
// journals, may change).
std::map<std::string, std::string> KeptFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto isDatabase = [&](const char* base) { return name.starts_with(base); };
        if (!entry.is_regular_file() || name == "series.cache" || isDatabase("oids.db") ||
            isDatabase("reminders.db") || isDatabase("search.db") || isDatabase("objectstore.db") ||
            name.ends_with(".txt") || name.ends_with(".png"))
            continue;
        files[fs::relative(entry.path(), folder).string()] = ReadText(entry.path());
    }
    return files;
}

struct OpenScreen {
    const char* name;
    std::vector<std::string> steps;  // script lines that open it
    const char* shows;               // what the screen's texts hold while it is open
};

std::vector<OpenScreen> Screens() {
    const std::string today = TapToday();
    const auto [x, y] = TodaysCell();
    const std::string cell = std::to_string(x) + " " + std::to_string(y);
    const std::vector<std::string> card = {today,  "idle",        "hold 100 60 600",
                                           "idle", "tap 120 175", "idle"};
    std::vector<std::string> editor = card;
    editor.insert(editor.end(), {"tap 15 307", "idle"});
    return {
        {"daily view", {today, "idle"}, R"("id":222)"},
        {"daily view's popup menu",
         {today, "idle", "hold 100 60 600", "idle"},
         R"("class":"PopupMenu")"},
        {"delete confirmation",
         {today, "idle", "hold 100 60 600", "idle", "tap 120 157", "idle"},
         "Do you want to delete this appointment?"},
        {"appointment card", card, R"("class":"AppointmentCard")"},
        {"appointment editor and input panel", editor, R"("class":"AppointmentEditor")"},
        {"menu bar's Options menu", {"tap 40 307", "idle"}, R"("class":"PopupMenu")"},
        {"options sheet",
         {"tap 40 307", "idle", "tap 70 258", "idle"},
         R"("text":"Pellucan","rect":[0,26,240,294])"},
        {"day preview", {"down " + cell, "wait 600", "idle"}, R"("rect":[64,)"},
    };
}

class ClosingTest : public testing::Test {
protected:
    void SetUp() override {
#ifndef PELLUCAN_EXECUTABLE
        GTEST_SKIP() << "the program is not built yet";
#endif
        fs::create_directories(calendar_ / "work");
        std::ofstream(calendar_ / "work" / "close-1.ics", std::ios::binary) << TodaysAppointment();
        fs::permissions(calendar_ / "work" / "close-1.ics",
                        fs::perms::owner_read | fs::perms::owner_write);
        // A first run makes the registry and the settings the closes must keep.
        ASSERT_EQ(run({"PELLUCAN_EXIT_WHEN_IDLE=1"}).exitCode, 0);
    }

    testdevice::ProgramOutcome run(const std::vector<std::string>& variables) {
        return testdevice::RunProgram(program(), folder(), calendar_, variables);
    }
    fs::path script(const std::vector<std::string>& lines) {
        const fs::path path = folder() / "script.txt";
        std::ofstream file(path, std::ios::binary);
        for (const std::string& line : lines) file << line << "\n";
        return path;
    }
    static std::string program() {
#ifdef PELLUCAN_EXECUTABLE
        return PELLUCAN_EXECUTABLE;
#else
        return {};
#endif
    }
    const fs::path& folder() const { return home_.path(); }
    // Plays the steps that open a screen, checks that it shows, quits, and
    // checks that the program ended well and every kept file is as it was.
    void quitWith(const char* name, std::vector<std::string> lines, const char* shows,
                  std::vector<std::string> variables = {}) {
        const std::map<std::string, std::string> before = KeptFiles(folder());
        const fs::path shown = folder() / "shown.txt";
        fs::remove(shown);
        lines.push_back("texts " + shown.string());
        lines.push_back("quit");
        variables.push_back("PELLUCAN_SCRIPT=" + script(lines).string());
        const testdevice::ProgramOutcome outcome = run(variables);
        EXPECT_EQ(outcome.exitCode, 0) << name << ": " << outcome.errors;
        EXPECT_NE(ReadText(shown).find(shows), std::string::npos) << name;
        EXPECT_EQ(KeptFiles(folder()), before) << name;
    }

    testdevice::TemporaryFolder home_{"pellucan-closing"};
    fs::path calendar_ = home_.path() / "calendar";
};

TEST_F(ClosingTest, QuitWithAScreenOpenCancelsItAndKeepsEveryFile) {
    for (const OpenScreen& screen : Screens()) quitWith(screen.name, screen.steps, screen.shows);
}

TEST_F(ClosingTest, TerminationSignalsWithAScreenOpenCloseTheProgram) {
    const std::vector<OpenScreen> screens = Screens();
    for (const OpenScreen& screen : {screens[1], screens[2], screens[4], screens[6]}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            const std::map<std::string, std::string> before = KeptFiles(folder());
            std::vector<std::string> lines = screen.steps;
            const fs::path shown = folder() / "shown.png";
            fs::remove(shown);
            lines.push_back("shot " + shown.string());
            lines.push_back("wait 60000");
            const pid_t child = testdevice::StartProgram(
                program(), folder(), calendar_, {"PELLUCAN_SCRIPT=" + script(lines).string()},
                folder() / "stderr.txt");
            ASSERT_GT(child, 0);
            ASSERT_TRUE(testdevice::AwaitFile(shown)) << screen.name;
            kill(child, signal);
            EXPECT_EQ(testdevice::AwaitExit(child), 0) << screen.name << ", " << strsignal(signal);
            EXPECT_EQ(KeptFiles(folder()), before) << screen.name;
        }
    }
}

// The screens opened from within others, on a calendar of fixed days and a
// fixed clock (Tuesday 9 March 2027): a review with notes and an audible
// alarm at 10:00, and a weekly standup.
constexpr char kTestDay[] = "2027-03-09T08:30:00";
// The review's alarm rings at 9:55; each start later than the one before,
// as a real clock goes.
constexpr char kReminderTimes[][20] = {"2027-03-09T09:55:00", "2027-03-09T09:56:00",
                                       "2027-03-09T09:57:00"};
constexpr char kReview[] =
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Elsewhere//EN\nBEGIN:VEVENT\nUID:review-1\n"
    "DTSTAMP:20261201T000000Z\nDTSTART:20270309T100000\nDTEND:20270309T110000\n"
    "SUMMARY:Review\nDESCRIPTION:Bring the slides\nATTENDEE;CN=Ann:mailto:ann@example.org\n"
    "X-ELSEWHERE-TAG:kept\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nEND:VALARM\n"
    "END:VEVENT\nEND:VCALENDAR\n";
constexpr char kStandup[] =
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Elsewhere//EN\nBEGIN:VEVENT\nUID:standup-1\n"
    "DTSTAMP:20261201T000000Z\nDTSTART:20270302T140000\nDTEND:20270302T150000\n"
    "RRULE:FREQ=WEEKLY\nSUMMARY:Standup\nEND:VEVENT\nEND:VCALENDAR\n";

struct InnerScreen {
    const char* name;
    const char* time;                // the clock at the start
    std::vector<std::string> steps;  // script lines that open it
    const char* shows;               // what the screen's texts hold while it is open
};

std::vector<InnerScreen> InnerScreens() {
    // The 9th in the month view; the review is the daily view's first row,
    // the standup its second.
    const std::vector<std::string> day = {"tap 85 134", "idle"};
    const auto after = [](std::vector<std::string> first, std::vector<std::string> then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const std::vector<std::string> editor =
        after(day, {"tap 150 61", "tap 150 61", "idle", "tap 14 307", "idle", "wait 300", "idle"});
    const std::vector<std::string> options = {"tap 60 307", "idle",     "tap 70 255",
                                              "idle",       "wait 300", "idle"};
    // A reminder left ringing by a close rings again after the next start.
    const std::vector<std::string> bubble = {"wait 1500", "idle"};
    return {
        {"go-to-date", kTestDay, after(day, {"tap 50 40", "idle"}), R"("class":"SysMonthCal32")"},
        {"notes popup", kTestDay, after(day, {"tap 86 61", "idle"}),
         R"("id":1013,"text":"Bring the slides")"},
        {"options sheet's colour picker", kTestDay,
         after(options, {"tap 84 283", "idle", "tap 103 96", "idle"}), R"("text":"Color Picker")"},
        {"options sheet's icon picker", kTestDay,
         after(options, {"tap 166 283", "idle", "tap 106 62", "idle"}),
         R"("rect":[95,44,233,249])"},
        {"form's date picker", kTestDay, after(editor, {"tap 99 77", "idle"}), R"("id":1211)"},
        {"form's category list", kTestDay, after(editor, {"tap 143 177", "idle"}),
         R"("id":1222,"text":"Add")"},
        {"form's pattern page", kTestDay,
         after(editor, {"tap 143 138", "idle", "tap 143 238", "idle"}), R"("id":1301)"},
        {"form's occurrence question", kTestDay,
         after(day, {"tap 150 73", "tap 150 73", "idle", "tap 14 307", "idle", "wait 300", "idle",
                     "tap 200 37", "type x", "idle", "tap 225 13", "idle"}),
         "Change this occurrence only, or every occurrence of the series?"},
        {"reminder bubble", kReminderTimes[0], bubble, R"("class":"ReminderBubble")"},
        {"reminder bubble's snooze list", kReminderTimes[1], after(bubble, {"tap 57 135", "idle"}),
         R"("class":"ComboLBox")"},
        // Its focus once made the bubble the active window, which the close
        // went to and which ignores a close.
        {"reminder bubble with a snooze length chosen", kReminderTimes[2],
         after(bubble, {"tap 57 135", "idle", "tap 57 175", "idle"}),
         R"("id":3,"text":"10 minutes")"},
        {"input panel", kTestDay, {"tap 228 307", "idle"}, R"("class":"InputPanel")"},
        {"search screen with words typed",
         kTestDay,
         {"tap 60 307", "idle", "tap 60 240", "idle", "type review", "idle"},
         R"("id":1051)"},
    };
}

TEST_F(ClosingTest, QuitWithAnInnerScreenOpenCancelsItAndKeepsEveryFile) {
    fs::remove(calendar_ / "work" / "close-1.ics");
    std::ofstream(calendar_ / "work" / "review-1.ics", std::ios::binary) << kReview;
    std::ofstream(calendar_ / "work" / "standup-1.ics", std::ios::binary) << kStandup;
    for (const InnerScreen& screen : InnerScreens())
        quitWith(screen.name, screen.steps, screen.shows,
                 {std::string("PELLUCAN_TEST_TIME=") + screen.time, "TZ=Europe/Berlin",
                  "LC_ALL=en_US.UTF-8"});
}

// A calendar that cannot be opened is reported in a message box while the
// program starts; a close then still ends the program.
TEST_F(ClosingTest, AMessageBoxAtStartDoesNotKeepTheProgramFromClosing) {
    const fs::path notAFolder = folder() / "not-a-folder";
    std::ofstream(notAFolder) << "x";
    const fs::path shown = folder() / "box.png";
    const fs::path lines = script({"shot " + shown.string(), "quit"});
    const testdevice::ProgramOutcome quit = testdevice::RunProgram(
        program(), folder(), notAFolder, {"PELLUCAN_SCRIPT=" + lines.string()});
    EXPECT_EQ(quit.exitCode, 0) << quit.errors;
    EXPECT_TRUE(fs::exists(shown));

    fs::remove(shown);
    const pid_t child = testdevice::StartProgram(
        program(), folder(), notAFolder,
        {"PELLUCAN_SCRIPT=" + script({"shot " + shown.string(), "wait 60000"}).string()},
        folder() / "stderr.txt");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(testdevice::AwaitFile(shown));
    kill(child, SIGTERM);
    EXPECT_EQ(testdevice::AwaitExit(child), 0);
}

}  // namespace
