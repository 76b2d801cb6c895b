// The plain appointments of the calendar (one event, no repeat, no changed
// occurrences, read cleanly) kept between runs in a file of the device
// folder, so that a start parses only the files that are new or changed.
// Only a cache: a kept series is used when its file's identity (inode,
// size, modification time in nanoseconds) is still the one it was read
// with, and a file that is damaged (checksum), foreign (another calendar
// or system zone) or outdated (another version) is ignored and rewritten.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pim/index.h"

namespace device::pim {

class SeriesCache {
public:
    // The series kept in `file` for the calendar at `root`; none when the
    // file is missing or cannot be trusted.
    SeriesCache(const std::filesystem::path& file, const std::filesystem::path& root);
    SeriesCache(const SeriesCache&) = delete;
    SeriesCache& operator=(const SeriesCache&) = delete;
    // Writes the plain series of the list (a new file renamed over the old).
    static void Write(const std::filesystem::path& file, const std::filesystem::path& root,
                      const Snapshot::SeriesList& series);

    // The series kept for that file while the file is as it was read;
    // each file once. Several threads may take different files at once.
    std::optional<Series> take(const std::filesystem::path& path);
    std::size_t taken() const { return taken_; }
    bool allTaken() const { return taken_ == kept_.size(); }
    // Whether the cache keeps such a series.
    static bool Keeps(const Series& series);

private:
    std::string bytes_;  // the file
    // The undecoded record of each file, by path (both views of bytes_).
    std::unordered_map<std::string_view, std::string_view> kept_;
    std::atomic<std::size_t> taken_ = 0;
};

}  // namespace device::pim
