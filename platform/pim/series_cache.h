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

// What makes kept series valid besides their files: the calendar they are
// of, the file their OIDs come from (another one may give other OIDs) and
// the zone rules their local times were computed with (the system zone's
// name, and the version of the rules' file: an update of the rules may
// move them).
struct CacheOwner {
    std::filesystem::path root, oidFile, zoneRules;
};
// The zone rules that libical reads (the system's tz database).
constexpr const char* kSystemZoneRules = "/usr/share/zoneinfo/tzdata.zi";

// What `file` keeps of the calendar that `owner` names; nullopt when it is
// missing or cannot be trusted.
std::optional<KeptIndex> ReadSeriesCache(const std::filesystem::path& file,
                                         const CacheOwner& owner);
// Keeps the snapshot's series (a new file renamed over the old).
void WriteSeriesCache(const std::filesystem::path& file, const CacheOwner& owner,
                      const Snapshot& snapshot);

}  // namespace device::pim
