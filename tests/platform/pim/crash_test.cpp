// The calendar survives a writer killed at any moment: a program that
// writes the calendar through the store without end is killed (SIGKILL) at
// random moments, a hundred times. Afterwards every calendar file is a
// whole calendar, no half-written file has a name a sync tool would take,
// the identifiers file opens, and a new start shows every appointment.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/pim/calendar_file.h"
#include "tests/platform/pim/pim_fixture.h"

extern char** environ;

namespace {

constexpr int kKills = 100;

class CrashTest : public PimTest {
protected:
    // Starts the writer, lets it write for a while, and kills it.
    void WriteAndKill(std::chrono::microseconds lifetime) {
        char* argv[] = {const_cast<char*>(CRASH_WRITER), nullptr};
        pid_t writer = 0;
        ASSERT_EQ(posix_spawn(&writer, CRASH_WRITER, nullptr, nullptr, argv, environ), 0);
        std::this_thread::sleep_for(lifetime);
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    }
};

TEST_F(CrashTest, AWriterKilledAtAnyMomentLeavesWholeFiles) {
    for (int i = 0; i < 10; ++i)
        Write("seed" + std::to_string(i) + ".ics",
              Event("seed" + std::to_string(i),
                    "DTSTART:202405" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) +
                        "T090000\r\nDTEND:202405" + std::string(i < 9 ? "0" : "") +
                        std::to_string(i + 1) + "T100000\r\nSUMMARY:Seed\r\n"));
    std::mt19937 random(20261218);
    // Long enough, also under the sanitizers, for the writer to start writing.
    std::uniform_int_distribution<int> lifetime(5000, 150000);
    for (int kill = 0; kill < kKills; ++kill) {
        WriteAndKill(std::chrono::microseconds(lifetime(random)));
        if (HasFatalFailure()) return;
    }
    std::size_t files = 0, written = 0;
    // The writer's new appointments go into the Personal collection it makes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(calendar_)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) continue;  // the store's own scratch, which no sync tool takes
        if (entry.is_directory() || name == "displayname") continue;
        ASSERT_EQ(entry.path().extension(), ".ics") << name;
        const std::string text = Read(entry.path());
        EXPECT_EQ(device::pim::CleanCalendarEvents(text), 1u) << name << ":\n" << text;
        ++files;
        if (text.find("SUMMARY:Seed") == std::string::npos) ++written;
    }
    EXPECT_GT(written, 0u) << "the writer never got to write";
    sqlite3* oids = nullptr;
    ASSERT_EQ(sqlite3_open_v2((home_ / "oids.db").c_str(), &oids, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(oids, "SELECT count(*) FROM oids", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(oids);
    LogOn();
    EXPECT_EQ(Query(Between(2024, 5, 1, 2024, 5, 31)).size(), files);
}

}  // namespace
