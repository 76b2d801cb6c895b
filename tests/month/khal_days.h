// The days on which khal, the peer that reads the same calendar directory,
// lists an event: what the views must mark.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace views {

bool KhalInstalled();

// The days from `first` to `last` (both "YYYY-MM-DD") on which khal lists
// at least one event of the calendar, as "YYYY-MM-DD". khal keeps its
// configuration and database in `home` and reads floating times as UTC.
std::set<std::string> KhalBusyDays(const std::filesystem::path& home,
                                   const std::filesystem::path& calendar, const std::string& first,
                                   const std::string& last);

}  // namespace views
