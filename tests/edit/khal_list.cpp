/*
 * Lists a calendar through the shared khal helper, fixing the line format and the Berlin time zone
 * for the editing tests and creating khal's home folder beforehand.
 */
#include "tests/edit/khal_list.h"

#include "tests/support/khal.h"

namespace edittest {

bool HaveKhal() { return testdevice::KhalInstalled(); }

std::vector<std::string> KhalList(const std::filesystem::path& home,
                                  const std::filesystem::path& calendar, const std::string& from,
                                  const std::string& to) {
    std::filesystem::create_directories(home);
    return testdevice::KhalList(home, calendar, from, to, "{start}|{end}|{title}", "",
                                "Europe/Berlin");
}

}  // namespace edittest
