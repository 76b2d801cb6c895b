// A fresh device folder per test, so each test sees its own registry file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"

// SetUp must set PELLUCAN_HOME before it calls ReloadRegistry, so that the registry looks for its
// file in the new folder and not in that of the test before.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the same test at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pellucan-registry-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("PELLUCAN_HOME", folder_.c_str(), 1);
        device::ReloadRegistry();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path file() const { return folder_ / "registry.reg"; }
    // A missing file reads as an empty string.
    std::string fileText() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeFile(const std::string& text) const {
        // The unnamed stream closes at the end of the statement, so the text is in the file on
        // return.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    }

    // The program's key, created as the program creates it.
    static HKEY OpenProgramKey() {
        // Stays null if creation fails. The caller closes the key.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    std::filesystem::path folder_;
};
