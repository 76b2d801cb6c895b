#include "tests/edit/khal_list.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace edittest {
namespace {

namespace fs = std::filesystem;

struct PipeClose {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

}  // namespace

bool HaveKhal() { return std::system("command -v khal > /dev/null 2>&1") == 0; }

std::vector<std::string> KhalList(const fs::path& home, const fs::path& calendar,
                                  const std::string& from, const std::string& to) {
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path config = home / "khal.conf";
    std::ofstream(config) << "[calendars]\n[[test]]\npath = " << calendar.string()
                          << "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                             "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                             "longdatetimeformat = %Y-%m-%d %H:%M\n"
                             "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                             "[sqlite]\npath = "
                          << (home / "khal.db").string() << "\n";
    // Its own home and XDG folders, so that khal writes nothing elsewhere.
    const std::string command =
        "env LC_ALL=C.UTF-8 HOME=" + home.string() + " XDG_CONFIG_HOME=" + home.string() +
        " XDG_DATA_HOME=" + home.string() + " XDG_CACHE_HOME=" + home.string() + " khal -c " +
        config.string() + " list --day-format '' --format '{start}|{end}|{title}' " + from + " " +
        to + " 2>&1";
    std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
    std::vector<std::string> lines;
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe.get())) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (!text.empty()) lines.push_back(text);
    }
    return lines;
}

}  // namespace edittest
