// The fixture of the tests with a real CalDAV server: a temporary folder
// with Radicale running in it, skipped where the peers or the program are
// not there; and the calendar files of a local or a server folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/sync/caldav_server.h"

namespace sync_test {

class ServerTest : public testing::Test {
protected:
    void SetUp() override {
#ifndef PELLUCAN_EXECUTABLE
        GTEST_SKIP() << "the program is not built yet";
#endif
        if (!PeersInstalled())
            GTEST_SKIP() << "radicale and vdirsyncer are not installed "
                            "(scripts/setup.sh --test installs them)";
        server_.emplace(root_.path() / "server");
        ASSERT_TRUE(server_->running())
            << "Radicale did not start; see " << root_.path() / "server" / "radicale.log";
    }

    std::filesystem::path calendar() const { return root_.path() / "calendar"; }

    testdevice::TemporaryFolder root_{"pellucan-sync"};
    std::optional<CaldavServer> server_;
};

// The .ics files of a folder and its collections (not the server's caches), by name.
inline std::vector<std::filesystem::path> IcsFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".ics" &&
            entry.path().string().find(".Radicale.cache") == std::string::npos)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace sync_test
