/*
 * Runs a CalDAV server as a child process and vdirsyncer as shell commands, both configured by
 * files written into the test's folder. CaldavServer writes its files, starts the program and
 * polls the port until it accepts a connection. SyncClient puts the server's url into its own
 * configuration, so the server has to be running before a client is made. The client's commands go
 * through run, which turns a bad exit status or suspicious output into a test failure.
 */
#include "tests/sync/caldav_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace sync_test {
namespace {

constexpr auto kServerStartLimit = std::chrono::seconds(10);

// A loopback port no one listens on now.
int FreePort() {
    // address{} leaves the port 0, so bind lets the kernel choose a free one and getsockname reads
    // it back. Closing the probe releases the port for the server. If either call fails the result
    // is 0.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

bool Answers(int port) {
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // No request is sent: success shows that something listens on the port, not that a login would
    // work.
    const bool connected =
        ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(connection);
    return connected;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The command's standard output and error, and whether it exited with 0.
std::pair<std::string, bool> Capture(const std::string& command) {
    // The parentheses make the redirections cover the whole command, including both sides of a &&
    // or a pipe.
    std::FILE* pipe = ::popen(("(" + command + ") 2>&1 </dev/null").c_str(), "r");
    if (!pipe) return {"cannot run " + command, false};
    std::string output;
    char buffer[4096];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    // A command ended by a signal counts as failed; for a pipeline the status is that of its last
    // command.
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

}  // namespace

bool PeersInstalled() { return Capture("command -v radicale && command -v vdirsyncer").second; }

CaldavServer::CaldavServer(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_ / "storage");
    // The test's own user; the file lives in the test's private folder only.
    WriteFile(folder_ / "users", std::string(kUser) + ":" + "round-trip-secret\n");
    const int port = FreePort();
    WriteFile(folder_ / "radicale.conf",
              "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                  "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + (folder_ / "users").string() +
                  "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " +
                  (folder_ / "storage").string() + "\n[logging]\nlevel = warning\n");
    std::string program = "radicale";
    std::string option = "--config";
    std::string config = (folder_ / "radicale.conf").string();
    char* argv[] = {program.data(), option.data(), config.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order: standard output goes to the log, then standard error
    // becomes a copy of it. The other way round, errors would go to the test's own output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder_ / "radicale.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const bool spawned =
        posix_spawnp(&process_, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return;
    // A spawned process is not listening at once, so the port is tried about every 20 ms up to the
    // limit. If it never answers, port_ stays 0, but process_ is set and the destructor still ends
    // the child.
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    while (!Answers(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Answers(port)) port_ = port;
}

CaldavServer::~CaldavServer() {
    // kill with a pid of -1 or 0 would signal many processes, not one. Waiting after SIGTERM reaps
    // the child, so the server is gone before the caller removes the folder.
    if (process_ <= 0) return;
    ::kill(process_, SIGTERM);
    ::waitpid(process_, nullptr, 0);
}

std::string CaldavServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::filesystem::path CaldavServer::calendarStorage() const {
    return folder_ / "storage" / "collection-root" / kUser / "personal";
}

SyncClient::SyncClient(const std::filesystem::path& folder, const std::string& name,
                       const std::filesystem::path& local, const CaldavServer& server)
    : config_(folder / (name + ".conf")), name_(name) {
    std::filesystem::create_directories(folder / (name + "-status"));
    std::filesystem::create_directories(local);
    // Must match the password in the users file that CaldavServer writes; vdirsyncer gets it by
    // running cat on this file.
    WriteFile(folder / (name + ".password"), "round-trip-secret");
    WriteFile(config_, "[general]\nstatus_path = \"" + (folder / (name + "-status")).string() +
                           "/\"\n[pair " + name + "]\na = \"" + name + "_local\"\nb = \"" + name +
                           "_server\"\ncollections = [\"from a\", \"from b\"]\n"
                           "metadata = [\"color\", \"displayname\"]\n[storage " +
                           name + "_local]\ntype = \"filesystem\"\npath = \"" + local.string() +
                           "/\"\nfileext = \".ics\"\n[storage " + name +
                           "_server]\ntype = \"caldav\"\nurl = \"" + server.url() +
                           "\"\nusername = \"" + CaldavServer::kUser +
                           "\"\npassword.fetch = [\"command\", \"cat\", \"" +
                           (folder / (name + ".password")).string() + "\"]\n");
}

std::string SyncClient::run(const std::string& command) const {
    // yes answers the questions vdirsyncer asks, such as whether to create a collection. The
    // single quotes allow spaces in the path, but no single quote.
    const auto [output, succeeded] = Capture("yes | VDIRSYNCER_CONFIG='" + config_.string() +
                                             "' vdirsyncer " + command + " " + name_);
    EXPECT_TRUE(succeeded) << "vdirsyncer " << command << ":\n" << output;
    // Without its first letter, "onflict" matches both Conflict and conflict, and "rror" both
    // Error and error. The output is searched even when the exit status was 0.
    for (const char* trouble : {"onflict", "error:", "rror", "reject"})
        EXPECT_EQ(output.find(trouble), std::string::npos) << "vdirsyncer " << command << ":\n"
                                                           << output;
    return output;
}

std::string SyncClient::discover() const { return run("discover"); }
std::string SyncClient::sync() const { return run("sync"); }
std::string SyncClient::metasync() const { return run("metasync"); }

}  // namespace sync_test
