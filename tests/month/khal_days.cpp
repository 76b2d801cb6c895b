#include "tests/month/khal_days.h"

#include <regex>

#include "tests/support/khal.h"

namespace views {

bool KhalInstalled() { return testdevice::KhalInstalled(); }

std::set<std::string> KhalBusyDays(const std::filesystem::path& home,
                                   const std::filesystem::path& calendar, const std::string& first,
                                   const std::string& last) {
    // A heading per day that has events, then the events, one line each.
    const std::regex heading("day (\\d{4}-\\d{2}-\\d{2})");
    std::set<std::string> days;
    std::smatch match;
    for (const std::string& line :
         testdevice::KhalList(home, calendar, first, last, "event", "day {date}"))
        if (std::regex_match(line, match, heading)) days.insert(match[1]);
    return days;
}

}  // namespace views
