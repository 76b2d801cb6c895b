// Two device processes of one user: the second finds the first's window
// through the runtime folder's socket and raises it, however each spells
// the device folder; a stale socket left by a crashed process is replaced;
// a start that cannot reach the running instance does not run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

class InstanceTest : public ::testing::Test {
protected:
    // An instance that cannot use the runtime folder makes a private folder
    // in the temporary folder: the test's own, so that nothing stays behind.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        setenv("PELLUCAN_HOME", folder_.path().c_str(), 1);
        if (const char* tmpdir = std::getenv("TMPDIR")) savedTmpdir_ = tmpdir;
        std::filesystem::create_directory(Temporary());
        setenv("TMPDIR", Temporary().c_str(), 1);
    }
    void TearDown() override {
        if (savedTmpdir_)
            setenv("TMPDIR", savedTmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string Temporary() const { return folder_.path().string() + "/tmp"; }

    // Starts the helper; with `readyPipe`, its output comes to that pipe.
    pid_t Start(std::vector<std::string> arguments, int* output = nullptr) {
        std::vector<char*> argv{const_cast<char*>(INSTANCE_HELPER)};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (output) {
            EXPECT_EQ(pipe(pipeEnds), 0);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        }
        pid_t child = -1;
        EXPECT_EQ(posix_spawn(&child, INSTANCE_HELPER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (output) {
            close(pipeEnds[1]);
            *output = pipeEnds[0];
        }
        return child;
    }

    // The exit code, or -1 when it did not end within five seconds.
    static int Finish(pid_t child) {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }

    static std::string ReadLine(int fd) {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Serves a window and checks that a second instance, started after
    // `beforeSecond`, raises it.
    void ExpectSecondInstanceRaisesTheFirst(const std::function<void()>& beforeSecond = [] {}) {
        int output;
        pid_t first = Start({"serve", "7"}, &output);
        ASSERT_EQ(ReadLine(output), "ready");
        close(output);
        beforeSecond();
        EXPECT_EQ(Finish(Start({"find"})), 16);
        EXPECT_EQ(Finish(first), 7);  // it ended because it was activated
    }

    std::string SocketPath() {
        int output;
        pid_t helper = Start({"socket"}, &output);
        const std::string path = ReadLine(output);
        close(output);
        EXPECT_EQ(Finish(helper), 0);
        EXPECT_EQ(path.rfind(folder_.path().string(), 0), 0u) << "in the runtime folder";
        return path;
    }

    testdevice::TemporaryFolder folder_{"pellucan-instance"};
    std::optional<std::string> savedTmpdir_;
};

TEST_F(InstanceTest, WithoutAnInstanceNothingIsFound) { EXPECT_EQ(Finish(Start({"find"})), 1); }

TEST_F(InstanceTest, SecondInstanceFindsAndRaisesTheFirst) { ExpectSecondInstanceRaisesTheFirst(); }

TEST_F(InstanceTest, StaleSocketOfACrashedInstanceIsReplaced) {
    // A socket file that nobody listens on, as a crashed instance leaves it.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPath();
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    EXPECT_EQ(Finish(Start({"find"})), 1);
    ExpectSecondInstanceRaisesTheFirst();
}

// Two programs started at the same moment: exactly one runs, and the other
// raises it (which ends it with its code) and ends with 16. Were both to
// run, neither would end. Tried many times, since the two race for the claim.
TEST_F(InstanceTest, OfTwoStartedAtOnceExactlyOneRuns) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        pid_t first = Start({"start", "7"});
        pid_t second = Start({"start", "7"});
        const int codes[] = {Finish(first), Finish(second)};
        EXPECT_TRUE((codes[0] == 16 && codes[1] == 7) || (codes[0] == 7 && codes[1] == 16))
            << "attempt " << attempt << ": " << codes[0] << ", " << codes[1];
    }
}

// Runtime folders that cannot hold the socket safely: the instance moves to
// a private folder of the user's in the temporary folder, and the rule
// still holds.
TEST_F(InstanceTest, AnUnusableRuntimeFolderGivesWayToAPrivateOne) {
    namespace fs = std::filesystem;
    const std::string open = folder_.path().string() + "/open";
    fs::create_directory(open);
    chmod(open.c_str(), 0755);
    const std::string deep = folder_.path().string() + "/" + std::string(100, 'd');
    fs::create_directory(deep);
    chmod(deep.c_str(), 0700);
    for (const std::string& runtime : {folder_.path().string() + "/missing", open, deep}) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        int output;
        pid_t helper = Start({"socket"}, &output);
        const std::string path = ReadLine(output);
        close(output);
        EXPECT_EQ(Finish(helper), 0);
        EXPECT_EQ(path.rfind(Temporary(), 0), 0u) << runtime << ": " << path;
        struct stat folder {};
        ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &folder), 0) << path;
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << path;
        ExpectSecondInstanceRaisesTheFirst();
    }
}

// Something that is no socket at the socket's place (a folder, a link to
// nowhere) neither stops the instance nor lets a second one run.
TEST_F(InstanceTest, WhatStandsAtTheSocketsPlaceDoesNotBreakTheRule) {
    namespace fs = std::filesystem;
    const fs::path path = SocketPath();
    fs::create_directory(path);
    ExpectSecondInstanceRaisesTheFirst();
    fs::remove(path);
    fs::create_symlink(folder_.path().string() + "/nowhere", path);
    ExpectSecondInstanceRaisesTheFirst();
}

// Any line from a process of the same user gets an answer, and the instance serves on.
TEST_F(InstanceTest, MalformedRequestsAreAnsweredAndTheInstanceServesOn) {
    const std::string path = SocketPath();
    int output;
    pid_t first = Start({"serve", "7"}, &output);
    ASSERT_EQ(ReadLine(output), "ready");
    close(output);
    for (const std::string request : {"find\n", "find\t=Pellucan\n", "\n", "is\n", "raise\tzz\n",
                                      "open\n", "open\trelative.ics\n"}) {
        const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(write(connection, request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
        EXPECT_FALSE(ReadLine(connection).empty()) << request;
        close(connection);
    }
    EXPECT_EQ(Finish(Start({"find"})), 16);
    EXPECT_EQ(Finish(first), 7);
}

// The second start spells the device folder otherwise, or has another
// runtime or temporary folder: it still finds the first.
TEST_F(InstanceTest, OneInstanceRunsHoweverItsFolderIsSpelt) {
    namespace fs = std::filesystem;
    const std::string home = folder_.path().string();
    fs::create_directory_symlink(home, home + "/link");
    const std::string otherRuntime = home + "/runtime";
    fs::create_directory(otherRuntime);
    chmod(otherRuntime.c_str(), 0700);
    const std::string otherTemporary = home + "/tmp2";
    fs::create_directory(otherTemporary);
    struct Case {
        const char* what;
        const char* variable;
        std::string value;
    };
    const Case cases[] = {
        {"a trailing separator", "PELLUCAN_HOME", home + "/"},
        {"a ./", "PELLUCAN_HOME", home + "/./"},
        {"a symbolic link", "PELLUCAN_HOME", home + "/link"},
        {"a relative path", "PELLUCAN_HOME", fs::relative(home).string()},
        {"another runtime folder", "XDG_RUNTIME_DIR", otherRuntime},
        {"another temporary folder for want of a runtime folder", "TMPDIR", otherTemporary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.variable == std::string("TMPDIR"))
            setenv("XDG_RUNTIME_DIR", (home + "/missing").c_str(), 1);
        const std::string before = std::getenv(c.variable);
        ExpectSecondInstanceRaisesTheFirst([&] { setenv(c.variable, c.value.c_str(), 1); });
        setenv(c.variable, before.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    }
}

// A process holds the claim of the device folder without answering, with
// or without a socket that takes the connection: a start gives up asking
// and ends with 16 instead of running beside it.
TEST_F(InstanceTest, AStartThatCannotReachTheRunningInstanceDoesNotRun) {
    const std::string lockPath = folder_.path().string() + "/instance.lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Finish(Start({"start", "7"})), 16);

    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPath();
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    EXPECT_EQ(Finish(Start({"start", "7"})), 16);
    close(silent);
    close(lock);
}

}  // namespace
