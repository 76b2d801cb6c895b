// Pellucan's calendar kept in step with a CalDAV server: a real Radicale
// server, real vdirsyncer clients (Pellucan's calendar folder and a second
// client's), and the real program on a headless device showing the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/sync/caldav_server.h"

namespace {

namespace fs = std::filesystem;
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

std::vector<fs::path> IcsFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".ics" &&
            entry.path().string().find(".Radicale.cache") == std::string::npos)
            files.push_back(entry.path());
    return files;
}

class CaldavRoundTrip : public testing::Test {
protected:
    void SetUp() override {
#ifndef PELLUCAN_EXECUTABLE
        GTEST_SKIP() << "the program is not built yet";
#endif
        if (!sync_test::PeersInstalled())
            GTEST_SKIP() << "radicale and vdirsyncer are not installed "
                            "(scripts/setup.sh --test installs them)";
        server_.emplace(root_.path() / "server");
        ASSERT_TRUE(server_->running())
            << "Radicale did not start; see " << root_.path() / "server" / "radicale.log";
        fs::create_directories(calendar() / "personal");
        std::ofstream(root_.path() / "registry.reg")
            << "REGEDIT4\n[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n"
               "\"showindicator\"=dword:00000001\n";
        pellucan_.emplace(root_.path(), "pellucan", calendar(), *server_);
        other_.emplace(root_.path(), "other", root_.path() / "other", *server_);
        pellucan_->discover();
        other_->discover();
    }

    fs::path calendar() const { return root_.path() / "calendar"; }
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

    // The first screenshot whose area differs from the first one's.
    std::optional<int> FirstChangedShot(const Area& area) const {
        const Picture first = testdevice::ReadPicture(shot(0));
        for (int i = 1; i < kShots; ++i)
            if (!SameArea(first, testdevice::ReadPicture(shot(i)), area)) return i;
        return std::nullopt;
    }

    testdevice::TemporaryFolder root_{"pellucan-sync"};
    std::optional<sync_test::CaldavServer> server_;
    std::optional<sync_test::SyncClient> pellucan_;
    std::optional<sync_test::SyncClient> other_;
};

const char kVisit[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VEVENT\r\n"
    "UID:visit-2027\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270310T100000\r\n"
    "DTEND:20270310T140000\r\nSUMMARY:Visit\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// An appointment another client puts on the server reaches the open month
// view within a second of the sync that brings its file, without a restart.
TEST_F(CaldavRoundTrip, AChangeOnTheServerShowsInTheOpenMonthView) {
    const pid_t program = StartWatchingProgram();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(testdevice::AwaitFile(shot(1)));
    std::ofstream(root_.path() / "other" / "personal" / "visit-2027.ics", std::ios::binary)
        << kVisit;
    other_->sync();
    pellucan_->sync();
    const std::vector<fs::path> landed = IcsFiles(calendar());
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(testdevice::AwaitExit(program), 0);

    const std::optional<int> changed = FirstChangedShot(kTenthOfMarch);
    ASSERT_TRUE(changed) << "the month view never showed the synced appointment";
    const auto shown = ModifiedAt(shot(*changed));
    EXPECT_LT(shown - ModifiedAt(landed[0]), std::chrono::milliseconds(1000 + kShotIntervalMs));
}

}  // namespace
