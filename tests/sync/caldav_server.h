// A real CalDAV server and real sync clients for the round-trip tests:
// Radicale on a free loopback port with a storage folder and one user with
// a password, and vdirsyncer pairs between its calendar and local vdirs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace sync_test {

// Whether radicale and vdirsyncer can be run here.
bool PeersInstalled();

class CaldavServer {
public:
    // Starts the server with its storage in `folder`; `running()` tells
    // whether it answers.
    explicit CaldavServer(const std::filesystem::path& folder);
    ~CaldavServer();
    CaldavServer(const CaldavServer&) = delete;
    CaldavServer& operator=(const CaldavServer&) = delete;

    bool running() const { return port_ != 0; }
    std::string url() const;
    static constexpr const char* kUser = "pellucan";
    // The stored resources (.ics files) of the user's calendar "personal".
    std::filesystem::path calendarStorage() const;

private:
    std::filesystem::path folder_;
    pid_t process_ = -1;
    int port_ = 0;
};

// A vdirsyncer pair named `name` between the server's calendars and the
// local folder `local` (one vdir per calendar below it).
class SyncClient {
public:
    SyncClient(const std::filesystem::path& folder, const std::string& name,
               const std::filesystem::path& local, const CaldavServer& server);
    // Runs "vdirsyncer discover" (creating missing calendars on either side)
    // or "vdirsyncer sync"; the output when it succeeded without a
    // conflict or a rejected item, else a test failure and the output.
    std::string discover() const;
    std::string sync() const;
    // Runs "vdirsyncer metasync": the calendars' names and colours.
    std::string metasync() const;

private:
    std::string run(const std::string& command) const;

    std::filesystem::path config_;
    std::string name_;
};

}  // namespace sync_test
