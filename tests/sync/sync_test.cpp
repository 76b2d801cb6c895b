// Pellucan's calendar kept in step with a CalDAV server: a real Radicale
// server, real vdirsyncer clients (Pellucan's calendar folder and a second
// client's), and the real program on a headless device showing the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/khal.h"
#include "tests/support/program_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/sync/caldav_server.h"
#include "tests/sync/server_test.h"

namespace {

namespace fs = std::filesystem;
using sync_test::IcsFiles;
using testdevice::Picture;

// The program starts on 1 March 2027 in a Sunday-first locale; 10 March is
// the Wednesday of the grid's second row: screen pixels (103, 117) to
// (137, 151).
constexpr const char* kTestTime = "PELLUCAN_TEST_TIME=2027-03-01T09:00:00";
constexpr const char* kLocale = "LC_ALL=en_US.UTF-8";
struct Area {
    int left, top, right, bottom;
};
constexpr Area kTenthOfMarch = {104, 118, 137, 151};

// Screenshots a script takes every kShotIntervalMs while a sync runs.
constexpr int kShots = 24;
constexpr int kShotIntervalMs = 250;
// Within a second of the file landing, with the screenshots' cadence twice
// over as their measuring error.
constexpr auto kLongestDelay = std::chrono::milliseconds(1000 + 2 * kShotIntervalMs);

bool SameArea(const Picture& a, const Picture& b, const Area& area) {
    if (a.width != 240 || b.width != 240) return false;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

std::chrono::system_clock::time_point ModifiedAt(const fs::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(status.st_mtim.tv_sec) +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

const char kVisit[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VEVENT\r\n"
    "UID:visit-2027\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270310T100000\r\n"
    "DTEND:20270310T140000\r\nSUMMARY:Visit\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

class CaldavRoundTrip : public sync_test::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::create_directories(calendar() / "personal");
        std::ofstream(root_.path() / "registry.reg")
            << "REGEDIT4\n[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n"
               "\"showindicator\"=dword:00000001\n";
        pellucan_.emplace(root_.path(), "pellucan", calendar(), *server_);
        other_.emplace(root_.path(), "other", root_.path() / "other", *server_);
        pellucan_->discover();
        other_->discover();
    }

    fs::path shot(int index) const {
        return root_.path() / ("shot" + std::to_string(index) + ".png");
    }

    // Starts the program with a script that takes kShots screenshots, one
    // every kShotIntervalMs, after the first picture.
    pid_t StartWatchingProgram() {
        std::ofstream script(root_.path() / "watch.txt");
        for (int i = 0; i < kShots; ++i)
            script << "shot " << shot(i).string() << "\nwait " << kShotIntervalMs << "\n";
        script << "quit\n";
        script.close();
        return testdevice::StartProgram(
            PELLUCAN_EXECUTABLE, root_.path(), calendar(),
            {kTestTime, kLocale, "PELLUCAN_SCRIPT=" + (root_.path() / "watch.txt").string()},
            root_.path() / "stderr.txt");
    }

    // Runs the program with a script (ended by quit) to its end.
    void RunScript(const std::vector<std::string>& lines) {
        std::ofstream script(root_.path() / "steps.txt");
        for (const std::string& line : lines) script << line << "\n";
        script << "quit\n";
        script.close();
        const testdevice::ProgramOutcome run = testdevice::RunProgram(
            PELLUCAN_EXECUTABLE, root_.path(), calendar(),
            {kTestTime, kLocale, "PELLUCAN_SCRIPT=" + (root_.path() / "steps.txt").string()});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
    std::string ServerText(const std::string& resource) const {
        std::ifstream in(server_->calendarStorage() / resource, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the program with a script that opens the day of the cell at
    // (x, y) and then writes the screen's texts kShots times, one every
    // kShotIntervalMs.
    pid_t StartReadingProgram(int x, int y) {
        std::ofstream script(root_.path() / "read.txt");
        script << "tap " << x << " " << y << "\nidle\nwait 400\nidle\n";
        for (int i = 0; i < kShots; ++i)
            script << "texts " << texts(i).string() << "\nwait " << kShotIntervalMs << "\n";
        script << "quit\n";
        script.close();
        return testdevice::StartProgram(
            PELLUCAN_EXECUTABLE, root_.path(), calendar(),
            {kTestTime, kLocale, "PELLUCAN_SCRIPT=" + (root_.path() / "read.txt").string()},
            root_.path() / "stderr.txt");
    }
    fs::path texts(int index) const {
        return root_.path() / ("texts" + std::to_string(index) + ".json");
    }
    // The first of the texts files that holds `text`.
    std::optional<int> FirstTextsWith(const std::string& text) const {
        for (int i = 0; i < kShots; ++i) {
            std::ifstream in(texts(i));
            std::stringstream lines;
            lines << in.rdbuf();
            if (lines.str().find(text) != std::string::npos) return i;
        }
        return std::nullopt;
    }

    // The other client puts a visit on 10 March on the server, and a sync
    // brings it to Pellucan's folder: the file that landed.
    fs::path SyncAVisitFromTheOtherClient() {
        std::ofstream(root_.path() / "other" / "personal" / "visit-2027.ics", std::ios::binary)
            << kVisit;
        other_->sync();
        pellucan_->sync();
        const std::vector<fs::path> landed = IcsFiles(calendar());
        EXPECT_EQ(landed.size(), 1u);
        return landed.empty() ? fs::path() : landed.front();
    }

    // The first screenshot whose area differs from the first one's.
    std::optional<int> FirstChangedShot(const Area& area) const {
        const Picture first = testdevice::ReadPicture(shot(0));
        for (int i = 1; i < kShots; ++i)
            if (!SameArea(first, testdevice::ReadPicture(shot(i)), area)) return i;
        return std::nullopt;
    }

    std::optional<sync_test::SyncClient> pellucan_;
    std::optional<sync_test::SyncClient> other_;
};

// An appointment another client puts on the server reaches the open month
// view within a second of the sync that brings its file, without a restart.
TEST_F(CaldavRoundTrip, AChangeOnTheServerShowsInTheOpenMonthView) {
    const pid_t program = StartWatchingProgram();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(testdevice::AwaitFile(shot(1)));
    const fs::path landed = SyncAVisitFromTheOtherClient();
    EXPECT_EQ(testdevice::AwaitExit(program), 0);
    const std::optional<int> changed = FirstChangedShot(kTenthOfMarch);
    ASSERT_TRUE(changed) << "the month view never showed the synced appointment";
    EXPECT_LT(ModifiedAt(shot(*changed)) - ModifiedAt(landed), kLongestDelay);
}

// ... and within a second in the open daily view of its day.
TEST_F(CaldavRoundTrip, AChangeOnTheServerShowsInTheOpenDailyView) {
    const pid_t program = StartReadingProgram(120, 134);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(testdevice::AwaitFile(texts(1)));
    const fs::path landed = SyncAVisitFromTheOtherClient();
    EXPECT_EQ(testdevice::AwaitExit(program), 0);
    const std::optional<int> shown = FirstTextsWith("Visit");
    ASSERT_TRUE(shown) << "the daily view never listed the synced appointment";
    EXPECT_GT(*shown, 0) << "the day listed it before the sync";
    EXPECT_LT(ModifiedAt(texts(*shown)) - ModifiedAt(landed), kLongestDelay);
}

// Screen places of the steps below (the program opens on 1 March 2027).
const std::vector<std::string> kNewAppointment = {
    "tap 15 307",
    "idle",
    "wait 300",
    "idle",  // "New" opens the appointment's card
    "tap 15 307",
    "idle",  // "Edit"
    "type Review with Anna",
    "tap 226 13",
    "idle",
    "wait 300",
    "idle",  // "ok"
};
// Opens the day of the month view's cell at (x, y), and its first row's menu.
std::vector<std::string> DayMenu(int x, int y) {
    return {"tap " + std::to_string(x) + " " + std::to_string(y),
            "idle",
            "wait 400",
            "idle",
            "hold 60 60 700",
            "idle"};
}
const std::vector<std::string> kCloseDay = {"tap 224 40", "idle", "wait 300", "idle"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Made in Pellucan, the appointment reaches the server and the other
// client; deleted in Pellucan, it goes from both.
TEST_F(CaldavRoundTrip, AppointmentsMadeAndDeletedInPellucanReachTheServer) {
    // Another appointment stays: vdirsyncer never empties a whole calendar.
    std::ofstream(root_.path() / "other" / "personal" / "visit-2027.ics", std::ios::binary)
        << kVisit;
    other_->sync();
    pellucan_->sync();
    RunScript(kNewAppointment);
    const std::vector<fs::path> made = IcsFiles(calendar());
    ASSERT_EQ(made.size(), 2u);
    pellucan_->sync();
    ASSERT_EQ(IcsFiles(server_->calendarStorage()).size(), 2u);
    const fs::path resource =
        made[0].filename() == "visit-2027.ics" ? made[1].filename() : made[0].filename();
    EXPECT_NE(ServerText(resource).find("SUMMARY:Review with Anna"), std::string::npos);
    other_->sync();
    EXPECT_EQ(IcsFiles(root_.path() / "other").size(), 2u);

    // The 1st's menu: Delete, and OK in the question.
    RunScript(Joined({DayMenu(52, 100), {"tap 80 157", "idle", "tap 77 222", "idle"}, kCloseDay}));
    EXPECT_EQ(IcsFiles(calendar()).size(), 1u);
    pellucan_->sync();
    EXPECT_FALSE(fs::exists(server_->calendarStorage() / resource));
    other_->sync();
    EXPECT_EQ(IcsFiles(root_.path() / "other").size(), 1u);
}

const char kStandup[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VEVENT\r\n"
    "UID:standup-2027\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270301T090000Z\r\n"
    "DTEND:20270301T093000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Standup\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

// One occurrence of a weekly series deleted and another changed in
// Pellucan reach the server as the same series (one resource with its
// EXDATE and RECURRENCE-ID), and the other client sees the same occurrences.
TEST_F(CaldavRoundTrip, OccurrencesChangedInPellucanReachTheServerAsOneSeries) {
    std::ofstream(root_.path() / "other" / "personal" / "standup-2027.ics", std::ios::binary)
        << kStandup;
    other_->sync();
    pellucan_->sync();
    ASSERT_EQ(IcsFiles(calendar()).size(), 1u);
    RunScript(Joined({
        // Monday 8 March: Delete, the single occurrence.
        DayMenu(52, 134),
        {"tap 80 157", "idle", "tap 52 221", "idle", "wait 200", "idle"},
        kCloseDay,
        // Monday 15 March: a double tap opens the occurrence; Edit, a new
        // subject, ok, and "This occurrence".
        {"tap 52 168", "idle", "wait 400",    "idle", "tap 60 60",  "tap 60 60", "idle",
         "wait 300",   "idle", "tap 15 307",  "idle", "tap 140 35", "key End",   "type moved",
         "tap 226 13", "idle", "tap 120 185", "idle", "wait 300",   "idle"},
        kCloseDay,
    }));
    pellucan_->sync();
    const std::vector<fs::path> stored = IcsFiles(server_->calendarStorage());
    ASSERT_EQ(stored.size(), 1u);
    const std::string text = ServerText(stored[0].filename());
    EXPECT_NE(text.find("EXDATE:20270308T090000Z"), std::string::npos) << text;
    EXPECT_NE(text.find("RECURRENCE-ID:20270315T090000Z"), std::string::npos) << text;
    other_->sync();
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is not installed";
    const std::vector<std::string> expected = {
        "2027-03-01 09:00|Standup", "2027-03-15 09:00|Standupmoved", "2027-03-22 09:00|Standup",
        "2027-03-29 09:00|Standup"};
    EXPECT_EQ(testdevice::KhalList(root_.path(), root_.path() / "other" / "personal", "2027-03-01",
                                   "2027-03-31", "{start}|{title}"),
              expected);
}

}  // namespace

namespace {

const char kPlanning[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VEVENT\r\n"
    "UID:planning-2027\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270301T080000\r\n"
    "DTEND:20270301T083000\r\nSUMMARY:Planning\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

}  // namespace

// An appointment cut on its day and pasted on another is moved: the server
// keeps one resource with the same UID, the new times and a higher SEQUENCE.
TEST_F(CaldavRoundTrip, AMovedAppointmentStaysOneResourceWithANewerVersion) {
    std::ofstream(root_.path() / "other" / "personal" / "visit-2027.ics", std::ios::binary)
        << kVisit;
    std::ofstream(root_.path() / "other" / "personal" / "planning-2027.ics", std::ios::binary)
        << kPlanning;
    other_->sync();
    pellucan_->sync();
    ASSERT_EQ(IcsFiles(calendar()).size(), 2u);
    // 10 March's menu: Cut; the 1st's menu: Paste.
    RunScript(Joined({DayMenu(120, 134),
                      {"tap 80 89", "idle"},
                      kCloseDay,
                      DayMenu(52, 100),
                      {"tap 80 107", "idle"},
                      kCloseDay}));
    pellucan_->sync();
    const std::vector<fs::path> stored = IcsFiles(server_->calendarStorage());
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_TRUE(fs::exists(server_->calendarStorage() / "visit-2027.ics"));
    const std::string text = ServerText("visit-2027.ics");
    EXPECT_NE(text.find("UID:visit-2027"), std::string::npos) << text;
    EXPECT_NE(text.find("DTSTART:20270301T100000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND:20270301T140000"), std::string::npos) << text;
    EXPECT_NE(text.find("SEQUENCE:1"), std::string::npos) << text;
}
