/*
 * Asks the khal command-line program which days of a calendar folder have events: a configuration
 * naming that folder is written first, khal lists the range through a pipe, and the dates in its
 * day headings become the result.
 */
#include "tests/views/khal_days.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>

namespace views {
namespace {

// A stream from popen must be closed with pclose, which also waits for the child process; fclose
// would not do.
struct PipeClose {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Dates as the headings print them; floating times read as UTC, and the
// database in the data folder of `home`.
std::filesystem::path WriteConfiguration(const std::filesystem::path& home,
                                         const std::filesystem::path& calendar) {
    const std::filesystem::path config = home / "khal-days.conf";
    // The temporary stream closes at the end of this statement, so the text is on disk before khal
    // starts.
    std::ofstream(config) << "[calendars]\n[[device]]\npath = " << calendar.string()
                          << "\n[locale]\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                             "local_timezone = UTC\ndefault_timezone = UTC\n";
    return config;
}

}  // namespace

bool KhalInstalled() { return std::system("command -v khal > /dev/null 2>&1") == 0; }

std::set<std::string> KhalBusyDays(const std::filesystem::path& home,
                                   const std::filesystem::path& calendar, const std::string& first,
                                   const std::string& last) {
    const std::filesystem::path config = WriteConfiguration(home, calendar);
    // A heading per day that has events, then the events, one line each.
    const std::string folders = " HOME=" + home.string() + " XDG_CONFIG_HOME=" + home.string() +
                                " XDG_DATA_HOME=" + home.string() +
                                " XDG_CACHE_HOME=" + home.string();
    const std::string command = "env LC_ALL=C.UTF-8" + folders + " khal -c " + config.string() +
                                " list --day-format 'day {date}' --format 'event' " + first + " " +
                                last + " 2>/dev/null";
    std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
    // The trailing \s* takes the newline fgets keeps: "day 2027-03-10\n" yields 2027-03-10, while
    // an "event" line fails the full match.
    const std::regex heading("day (\\d{4}-\\d{2}-\\d{2})\\s*");
    std::set<std::string> days;
    char line[256];
    std::smatch match;
    while (pipe && std::fgets(line, sizeof line, pipe.get())) {
        // The match holds iterators into this string, so it needs a named variable that outlives
        // the insert.
        const std::string text = line;
        if (std::regex_match(text, match, heading)) days.insert(match[1]);
    }
    return days;
}

}  // namespace views
