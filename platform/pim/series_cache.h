// The calendar's index kept between runs in a file of the device folder:
// the packed appointments with their OIDs, and the names of the other
// files (those that repeat or were not read cleanly), which a start parses.
// So a start shows the calendar from this file and then checks the files
// against it. Only a cache: a file that is damaged (checksum), foreign
// (another calendar, system zone or identifiers file) or outdated (another
// version) is ignored, and the calendar read from its files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pim/index.h"

namespace device::pim {

struct KeptIndex {
    std::shared_ptr<const PackedList> packed;
    std::vector<std::string> others;  // paths
};

// What `file` keeps of the calendar at `root` whose OIDs are in `oidFile`;
// nullopt when it is missing or cannot be trusted.
std::optional<KeptIndex> ReadSeriesCache(const std::filesystem::path& file,
                                         const std::filesystem::path& root,
                                         const std::filesystem::path& oidFile);
// Keeps the snapshot's series (a new file renamed over the old).
void WriteSeriesCache(const std::filesystem::path& file, const std::filesystem::path& root,
                      const std::filesystem::path& oidFile, const Snapshot& snapshot);

}  // namespace device::pim
