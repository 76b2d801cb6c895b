// A fresh device folder per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cedb/cedb.h"

// Mounts the volume at a device path (made when missing) and opens a new
// database of that name in it, without sort orders; `oid` is the database's.
inline HANDLE MountWithNewDatabase(CEGUID& guid, const char16_t* volume, const char16_t* name,
                                   CEOID& oid) {
    if (!CeMountDBVol(&guid, const_cast<LPWSTR>(volume), OPEN_ALWAYS)) return INVALID_HANDLE_VALUE;
    CEDBASEINFO info{};
    info.dwFlags = CEDB_VALIDNAME;
    std::u16string(name).copy(info.szDbaseName, CEDB_MAXDBASENAMELEN - 1);
    oid = CeCreateDatabaseEx(&guid, &info);
    return oid ? CeOpenDatabaseEx(&guid, &oid, nullptr, 0, 0, nullptr) : INVALID_HANDLE_VALUE;
}

// Gives each test an empty folder and points PELLUCAN_HOME at it. The process number and test name
// keep test processes running side by side apart.
class DeviceFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("pellucan-cedb-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("PELLUCAN_HOME", folder_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Reads in binary; a file that cannot be opened gives an empty string.
    std::string fileBytes(const std::filesystem::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::filesystem::path folder_;
};
