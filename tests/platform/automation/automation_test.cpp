// The real program run from a shell as people who document or test it do:
// headless, closed when idle, driven by a script, leaving screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_process.h"

namespace {

namespace fs = std::filesystem;

// The month strip: twelve slots of 20 pixels; the shown month is
// underlined in yellow at client y 16, below the navigation bar.
constexpr int kStripUnderlineY = 26 + 16;
constexpr unsigned kUnderlineYellow = 0xFFFF00;
using testdevice::Picture;
using testdevice::ReadPicture;

// The slots (0..11) of the month strip that are underlined.
std::vector<int> UnderlinedMonths(const Picture& picture) {
    std::vector<int> slots;
    for (int slot = 0; slot < 12; ++slot)
        if (picture.at(20 * slot + 10, kStripUnderlineY) == kUnderlineYellow) slots.push_back(slot);
    return slots;
}

int CurrentMonthSlot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon;
}

class AutomationTest : public testing::Test {
protected:
    void SetUp() override {
#ifndef PELLUCAN_EXECUTABLE
        GTEST_SKIP() << "the program is not built yet";
#endif
        // Private (it is the runtime folder too) and short enough for the socket's name.
        std::string pattern = (fs::temp_directory_path() / "pellucan-automation-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ / "calendar");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path writeScript(const std::vector<std::string>& lines) {
        const fs::path path = folder_ / "script.txt";
        std::ofstream file(path, std::ios::binary);
        for (const std::string& line : lines) file << line << "\n";
        return path;
    }

    // Starts the program headless on the test's device folder with the
    // automation variables given as "NAME=value"; its stderr goes to `errors`.
    // The program on the test's device folder with the automation variables
    // given as "NAME=value".
    pid_t startProgram(const std::vector<std::string>& variables, const fs::path& errors,
                       const std::vector<std::string>& arguments = {}) {
        return testdevice::StartProgram(PELLUCAN_EXECUTABLE, folder_, folder_ / "calendar",
                                        variables, errors, arguments);
    }
    testdevice::ProgramOutcome runProgram(const std::vector<std::string>& variables,
                                          const std::vector<std::string>& arguments = {}) {
        return testdevice::RunProgram(PELLUCAN_EXECUTABLE, folder_, folder_ / "calendar", variables,
                                      arguments);
    }
    static int awaitExit(pid_t child) { return testdevice::AwaitExit(child); }

    fs::path folder_;
};

TEST_F(AutomationTest, ExitWhenIdleLeavesTheCompleteMonthPicture) {
    const fs::path shot = folder_ / "month.png";
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_EXIT_WHEN_IDLE=1", "PELLUCAN_SCREENSHOT=" + shot.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, 240);
    ASSERT_EQ(picture.height, 320);
    // Only the composed picture has the shown month underlined.
    EXPECT_EQ(UnderlinedMonths(picture), std::vector<int>{CurrentMonthSlot()});
}

TEST_F(AutomationTest, ScriptTapsAMonthStepsTheYearAndTakesShots) {
    const fs::path start = folder_ / "start.png";
    const fs::path stepped = folder_ / "stepped.png";
    const fs::path script = writeScript({
        "# January, then one month back: December of the year before",
        "shot " + start.string(),
        "tap 10 36",
        "idle",
        "key Left",
        "idle",
        "shot " + stepped.string(),
        "quit",
    });
    const testdevice::ProgramOutcome run = runProgram({"PELLUCAN_SCRIPT=" + script.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const Picture first = ReadPicture(start);
    const Picture last = ReadPicture(stepped);
    ASSERT_EQ(last.width, 240);
    // The script starts on the first complete picture.
    EXPECT_EQ(UnderlinedMonths(first), std::vector<int>{CurrentMonthSlot()});
    EXPECT_EQ(UnderlinedMonths(last), std::vector<int>{11});
    // Even when this December is shown at first, last year's is another picture.
    EXPECT_NE(first, last);
}

// The script's player asks the windows of the running program what they show.
TEST_F(AutomationTest, ScriptWritesWhatTheScreenSays) {
    const fs::path texts = folder_ / "texts.jsonl";
    const fs::path script = writeScript({"idle", "texts " + texts.string(), "quit"});
    const testdevice::ProgramOutcome run = runProgram({"PELLUCAN_SCRIPT=" + script.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::ifstream file(texts);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    const auto mainWindow = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with(R"({"class":"Pellucan","id":0,"text":"Pellucan","rect":[0,26,)");
    });
    EXPECT_NE(mainWindow, lines.end()) << lines.size() << " lines";
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("{\"class\":")) << line;
        EXPECT_TRUE(line.ends_with("}")) << line;
    }
}

TEST_F(AutomationTest, MalformedLineEndsTheScriptButNotTheProgram) {
    const fs::path shot = folder_ / "closed.png";
    const fs::path script = writeScript({"tap 10 36", "idle", "tap 10 thirty-six", "key Right"});
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_SCRIPT=" + script.string(), "PELLUCAN_EXIT_WHEN_IDLE=1",
                    "PELLUCAN_SCREENSHOT=" + shot.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "pellucan: script " + script.string() +
                              ": line 3: y is not a number: tap 10 thirty-six\n");
    // January from the tap before; the key after the malformed line is not played.
    EXPECT_EQ(UnderlinedMonths(ReadPicture(shot)), std::vector<int>{0});
}

// A malformed line's control characters reach the terminal escaped, so an
// escape sequence in a script cannot drive it.
TEST_F(AutomationTest, MessagesShowControlCharactersEscaped) {
    const fs::path script = writeScript({"tap \x1b[2J\x07 1"});
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_SCRIPT=" + script.string(), "PELLUCAN_EXIT_WHEN_IDLE=1"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "pellucan: script " + script.string() +
                              ": line 1: x is not a number: tap \\x1B[2J\\x07 1\n");
}

// A FIFO in the script's place is not waited on: the program runs on.
TEST_F(AutomationTest, AScriptThatIsNoRegularFileIsNotRead) {
    const fs::path script = folder_ / "fifo";
    ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_SCRIPT=" + script.string(), "PELLUCAN_EXIT_WHEN_IDLE=1"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "pellucan: cannot read the script " + script.string() +
                              ": it is not a regular file\n");
}

// A file that the automation cannot use, given in a folder that does not exist.
struct UnusableFileCase {
    const char* script;  // the script's text, or null for a script file that is missing
    const char* screenshot;
    const char* message;  // on stderr, after "pellucan: "
};
const UnusableFileCase kUnusableFiles[] = {
    {nullptr, nullptr, "cannot read the script $SCRIPT"},
    {"shot $MISSING/a.png", nullptr, "script $SCRIPT: line 1: cannot write $MISSING/a.png"},
    {"texts $MISSING/a.jsonl", nullptr, "script $SCRIPT: line 1: cannot write $MISSING/a.jsonl"},
    {nullptr, "$MISSING/b.png",
     "cannot read the script $SCRIPT\npellucan: cannot write the screenshot $MISSING/b.png"},
};

std::string WithPaths(std::string text, const fs::path& script, const fs::path& missing) {
    for (const auto& [name, path] : {std::pair{"$SCRIPT", script}, std::pair{"$MISSING", missing}})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, std::string_view(name).size(), path.string());
    return text;
}

TEST_F(AutomationTest, UnusableFilesAreReportedAndTheProgramRunsOn) {
    const fs::path missing = folder_ / "no-such-folder";
    for (const UnusableFileCase& c : kUnusableFiles) {
        const fs::path script =
            c.script ? writeScript({WithPaths(c.script, {}, missing)}) : missing / "script.txt";
        std::vector<std::string> variables = {"PELLUCAN_SCRIPT=" + script.string(),
                                              "PELLUCAN_EXIT_WHEN_IDLE=1"};
        if (c.screenshot)
            variables.push_back("PELLUCAN_SCREENSHOT=" + WithPaths(c.screenshot, script, missing));
        const testdevice::ProgramOutcome run = runProgram(variables);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors, "pellucan: " + WithPaths(c.message, script, missing) + "\n");
    }
}

// The second instance brings the first forward and ends with the program's
// own code, though its window never showed for the automation to wait on.
TEST_F(AutomationTest, ExitCodeStaysTheProgramsWhenItNeverShowsAWindow) {
    const fs::path ready = folder_ / "ready.png";
    const fs::path script = writeScript({"shot " + ready.string()});
    const pid_t first =
        startProgram({"PELLUCAN_SCRIPT=" + script.string()}, folder_ / "first-stderr.txt");
    ASSERT_GT(first, 0);
    testdevice::AwaitFile(ready);
    const testdevice::ProgramOutcome second = runProgram({"PELLUCAN_EXIT_WHEN_IDLE=1"});
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(fs::exists(ready));
    EXPECT_EQ(second.exitCode, 16) << second.errors;
    EXPECT_EQ(second.errors, "");
}

}  // namespace

// A termination signal closes the program as the close button does: the
// exit code is 0, the screenshot is taken and the instance socket removed.
TEST_F(AutomationTest, TerminationSignalsCloseTheProgramAsTheCloseButtonDoes) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const fs::path shown = folder_ / "shown.png";
        const fs::path closed = folder_ / "closed.png";
        fs::remove(shown);
        fs::remove(closed);
        const fs::path script = writeScript({"shot " + shown.string(), "wait 60000"});
        const pid_t child = startProgram(
            {"PELLUCAN_SCRIPT=" + script.string(), "PELLUCAN_SCREENSHOT=" + closed.string()},
            folder_ / "stderr.txt");
        ASSERT_GT(child, 0);
        ASSERT_TRUE(testdevice::AwaitFile(shown));
        kill(child, signal);
        EXPECT_EQ(awaitExit(child), 0) << strsignal(signal);
        EXPECT_TRUE(fs::exists(closed)) << strsignal(signal);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            EXPECT_NE(entry.path().extension(), ".socket") << strsignal(signal);
    }
}

namespace {

// An invitation for 9 March 2027, as a desktop hands it to "Open with".
const char kInvitation[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
    "UID:invitation-1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20270309T100000\r\n"
    "DTEND:20270309T110000\r\nSUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

std::vector<fs::path> CalendarFiles(const fs::path& calendar) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(calendar))
        if (entry.path().extension() == ".ics") files.push_back(entry.path());
    return files;
}

}  // namespace

TEST_F(AutomationTest, AFileGivenAtStartIsImportedAndItsMonthShown) {
    const fs::path invitation = folder_ / "invitation.ics";
    std::ofstream(invitation, std::ios::binary) << kInvitation;
    const fs::path shot = folder_ / "month.png";
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_EXIT_WHEN_IDLE=1", "PELLUCAN_SCREENSHOT=" + shot.string()},
                   {invitation.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "imported 1 appointment from invitation.ics\n");
    EXPECT_EQ(CalendarFiles(folder_ / "calendar").size(), 1u);
    EXPECT_EQ(UnderlinedMonths(ReadPicture(shot)), std::vector<int>{2});
}

// "Open with" while the program runs: the second start hands the file to
// the running instance, which imports it and shows its month; the second
// start waits for the answer, prints it and ends with 0.
TEST_F(AutomationTest, AFileOpenedWhileRunningGoesToTheRunningInstance) {
    const fs::path ready = folder_ / "ready.png";
    const fs::path after = folder_ / "after.png";
    // The second start comes during the wait.
    const fs::path script = writeScript(
        {"shot " + ready.string(), "wait 2000", "idle", "shot " + after.string(), "quit"});
    const pid_t first =
        startProgram({"PELLUCAN_SCRIPT=" + script.string()}, folder_ / "first-stderr.txt");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(testdevice::AwaitFile(ready));
    const fs::path invitation = folder_ / "invitation.ics";
    std::ofstream(invitation, std::ios::binary) << kInvitation;
    const testdevice::ProgramOutcome second = runProgram({}, {invitation.string()});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(second.output, "imported 1 appointment from invitation.ics\n");
    EXPECT_EQ(second.errors, "");
    EXPECT_EQ(awaitExit(first), 0);
    EXPECT_EQ(CalendarFiles(folder_ / "calendar").size(), 1u);
    EXPECT_EQ(UnderlinedMonths(ReadPicture(after)), std::vector<int>{2});
}

// The organiser's update opened while Pellucan runs, after the invitation:
// one appointment, at the new time, and a box that says what changed; the
// start that handed it over prints the same words.
TEST_F(AutomationTest, AnUpdateOpenedWhileRunningMovesTheAppointmentAndSaysSo) {
    const fs::path ready = folder_ / "ready.png";
    const fs::path imported = folder_ / "imported.png";
    const fs::path told = folder_ / "told.txt";
    const fs::path script =
        writeScript({"shot " + ready.string(), "wait 3000", "idle", "shot " + imported.string(),
                     "wait 3000", "idle", "texts " + told.string(), "key Return", "idle", "quit"});
    // British dates and a 24-hour clock, whatever the machine's locale.
    const pid_t first = startProgram({"PELLUCAN_SCRIPT=" + script.string(), "LC_ALL=en_GB.UTF-8"},
                                     folder_ / "first-stderr.txt");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(testdevice::AwaitFile(ready));
    const fs::path invitation = folder_ / "invitation.ics";
    std::ofstream(invitation, std::ios::binary) << kInvitation;
    EXPECT_EQ(runProgram({}, {invitation.string()}).exitCode, 0);
    ASSERT_TRUE(testdevice::AwaitFile(imported));
    std::string update = kInvitation;
    update.replace(update.find("DTSTAMP:20261201"), 16, "SEQUENCE:1\r\nDTSTAMP:20261202");
    update.replace(update.find("20270309T100000"), 15, "20270310T140000");
    update.replace(update.find("20270309T110000"), 15, "20270310T150000");
    const fs::path updated = folder_ / "update.ics";
    std::ofstream(updated, std::ios::binary) << update;
    const testdevice::ProgramOutcome second = runProgram({}, {updated.string()});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(second.output, "Review moved to Wednesday, 10 March, 14:00.\n");
    EXPECT_EQ(awaitExit(first), 0);
    const std::vector<fs::path> files = CalendarFiles(folder_ / "calendar");
    ASSERT_EQ(files.size(), 1u);
    std::ifstream file(files.front(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("DTSTART:20270310T140000"), std::string::npos) << text;
    std::ifstream texts(told);
    const std::string screen{std::istreambuf_iterator<char>(texts), {}};
    EXPECT_NE(screen.find("Review moved to Wednesday, 10 March, 14:00."), std::string::npos)
        << screen;
}

namespace {

// Another appointment, and a file that is no calendar, beside the invitation.
const char kSecondInvitation[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
    "UID:invitation-2\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20270412T100000\r\n"
    "DTEND:20270412T110000\r\nSUMMARY:Planning\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:invitation-3\r\nDTSTAMP:20261201T000000Z\r\n"
    "DTSTART:20270413T100000\r\nDTEND:20270413T110000\r\nSUMMARY:Retro\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";
const char kNotACalendar[] = "shopping: milk, bread\n";

}  // namespace

// Every file named is imported, whether this start runs Pellucan or hands
// the files to the one that runs: each says what became of it, and the
// code says whether all were imported.
TEST_F(AutomationTest, EveryFileNamedIsImportedAndSaysWhatBecameOfIt) {
    std::ofstream(folder_ / "invitation.ics", std::ios::binary) << kInvitation;
    std::ofstream(folder_ / "planning.ics", std::ios::binary) << kSecondInvitation;
    std::ofstream(folder_ / "notes.ics", std::ios::binary) << kNotACalendar;
    const std::string invitation = (folder_ / "invitation.ics").string();
    const std::string planning = (folder_ / "planning.ics").string();
    const std::string notes = (folder_ / "notes.ics").string();
    std::string otherText = kInvitation;
    otherText.replace(otherText.find("invitation-1"), 12, "invitation-4");
    std::ofstream(folder_ / "other.ics", std::ios::binary) << otherText;
    const std::string other = (folder_ / "other.ics").string();
    const std::string refusal = "pellucan: notes.ics was not imported: it holds no calendar\n";
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "handed to the running Pellucan" : "imported at the start");
        for (const fs::path& file : CalendarFiles(folder_ / "calendar")) fs::remove(file);
        pid_t first = -1;
        if (running) {
            const fs::path ready = folder_ / "ready.png";
            fs::remove(ready);
            first = startProgram(
                {"PELLUCAN_SCRIPT=" +
                 writeScript({"shot " + ready.string(), "wait 3000", "idle", "quit"}).string()},
                folder_ / "first-stderr.txt");
            ASSERT_TRUE(testdevice::AwaitFile(ready));
        }
        const std::vector<std::string> idle =
            running ? std::vector<std::string>{}
                    : std::vector<std::string>{"PELLUCAN_EXIT_WHEN_IDLE=1"};
        const testdevice::ProgramOutcome both = runProgram(idle, {invitation, planning});
        EXPECT_EQ(both.exitCode, 0) << both.errors;
        EXPECT_EQ(both.output,
                  "imported 1 appointment from invitation.ics\n"
                  "imported 2 appointments from planning.ics\n");
        EXPECT_EQ(both.errors, "");
        const testdevice::ProgramOutcome refused = runProgram(idle, {notes, other});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.output, "imported 1 appointment from other.ics\n");
        EXPECT_EQ(refused.errors, refusal);
        EXPECT_EQ(CalendarFiles(folder_ / "calendar").size(), 4u);
        if (running) {
            EXPECT_EQ(awaitExit(first), 0);
            std::ifstream errors(folder_ / "first-stderr.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "")
                << "the start that gave the file says why";
        }
    }
}

// What the command line asks of the program itself, answered before any
// screen or calendar is touched.
TEST_F(AutomationTest, TheCommandLineAnswersItsOptions) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string outputStart;
        std::string errorsStart;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: pellucan [--help | --version] [--] [FILE.ics...]\n", ""},
        {{"a.ics", "--help"}, 0, "Usage: pellucan", ""},
        {{"--version"}, 0, "pellucan " PELLUCAN_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "pellucan: unknown option --frobnicate\nUsage: pellucan"},
        {{"-x", "a.ics"}, 2, "", "pellucan: unknown option -x\nUsage: pellucan"},
    };
    fs::remove(folder_ / "calendar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const testdevice::ProgramOutcome run = runProgram({}, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.output.starts_with(c.outputStart)) << run.output;
        EXPECT_TRUE(run.errors.starts_with(c.errorsStart)) << run.errors;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.errors, "");
        }
        EXPECT_FALSE(fs::exists(folder_ / "calendar")) << "no calendar was made";
    }
    // After "--" a name that looks like an option is a file (named
    // relative to the folder the program starts in).
    fs::create_directory(folder_ / "calendar");
    std::ofstream(folder_ / "--help", std::ios::binary) << kInvitation;
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_EXIT_WHEN_IDLE=1"}, {"--", "--help"});
    fs::current_path(before);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "imported 1 appointment from --help\n");
    EXPECT_EQ(CalendarFiles(folder_ / "calendar").size(), 1u);
}

TEST_F(AutomationTest, AFileThatIsNoCalendarIsNotImported) {
    const fs::path notes = folder_ / "notes.ics";
    std::ofstream(notes, std::ios::binary) << kNotACalendar;
    const testdevice::ProgramOutcome run =
        runProgram({"PELLUCAN_EXIT_WHEN_IDLE=1"}, {notes.string()});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.errors, "pellucan: notes.ics was not imported: it holds no calendar\n");
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(CalendarFiles(folder_ / "calendar").empty());
}

// Closing Pellucan while screens are open over the month view (the form on
// a new appointment; a day with the form on one of its appointments)
// closes them first as their Cancel does: nothing is written or left behind.
TEST_F(AutomationTest, ClosingWithScreensOpenCancelsThemFirst) {
    const std::string appointment =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:held\r\n"
        "DTSTART:20270310T100000\r\nDTEND:20270310T110000\r\nSUMMARY:Held\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    std::ofstream(folder_ / "calendar" / "held.ics", std::ios::binary) << appointment;
    const std::vector<std::vector<std::string>> scripts = {
        {"tap 15 307", "idle", "quit"},  // New: the form on the new appointment
        // 10 March: its daily view, the form on its appointment, its editor.
        {"tap 120 134", "idle", "wait 400", "idle", "tap 60 60", "tap 60 60", "idle", "wait 300",
         "idle", "tap 15 307", "idle", "type Changed", "quit"},
    };
    for (const std::vector<std::string>& lines : scripts) {
        const testdevice::ProgramOutcome run =
            runProgram({"PELLUCAN_SCRIPT=" + writeScript(lines).string(),
                        "PELLUCAN_TEST_TIME=2027-03-01T09:00:00"});
        EXPECT_EQ(run.exitCode, 0) << lines.front() << run.errors;
        // The calendar files wherever they lie (New makes the first collection).
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_ / "calendar"))
            if (entry.path().extension() == ".ics") files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u) << lines.front();
        std::ifstream in(files[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), appointment)
            << lines.front();
    }
}
