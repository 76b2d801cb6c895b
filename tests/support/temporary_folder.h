// A fresh folder under the system's temporary directory (TMPDIR), removed
// with everything in it when the object goes, so that a test or benchmark
// leaves nothing behind, also when it fails. Header-only: test programs and
// benchmarks without the test device use it too.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace testdevice {

class TemporaryFolder {
public:
    // The folder's name is `prefix` and a unique ending.
    explicit TemporaryFolder(const std::string& prefix = "pellucan") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error(
                "cannot make a temporary folder", pattern,
                std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testdevice
