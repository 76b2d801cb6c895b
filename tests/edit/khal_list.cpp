#include "tests/edit/khal_list.h"

#include <cstdlib>

#include "tests/platform/pim/pim_fixture.h"

namespace edittest {

bool HaveKhal() { return std::system("command -v khal > /dev/null 2>&1") == 0; }

std::vector<std::string> KhalList(const std::filesystem::path& home,
                                  const std::filesystem::path& calendar, const std::string& from,
                                  const std::string& to) {
    std::filesystem::create_directories(home);
    return ::KhalList(home, calendar, from, to, "{start}|{end}|{title}", "Europe/Berlin");
}

}  // namespace edittest
