// khal, the terminal calendar, listing a vdir as a second program that reads
// the same files: the peer whose reading the tests compare with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace testdevice {

inline bool KhalInstalled() { return std::system("command -v khal > /dev/null 2>&1") == 0; }

struct PipeClose {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs khal on a vdir with a configuration of its own (in `home`, with no
// cache of an earlier run: every run reads the files afresh); its lines,
// without trailing blanks, empty ones left out.
inline std::vector<std::string> RunKhal(const std::filesystem::path& home,
                                        const std::filesystem::path& collection,
                                        const std::string& arguments,
                                        const std::string& zone = "UTC") {
    const std::filesystem::path config = home / "khal.conf";
    std::filesystem::remove(home / "khal.db");
    // A collection "FOLDER/*" is every collection of the folder, each a
    // calendar; a folder of collections is listed with them.
    const bool discover = collection.filename() == "*";
    bool withCollections = false;
    std::error_code error;
    if (!discover)
        for (const auto& entry : std::filesystem::directory_iterator(collection, error))
            withCollections |= entry.is_directory() && entry.path().filename().string()[0] != '.';
    std::ofstream(config) << "[calendars]\n[[test]]\npath = " << collection.string()
                          << (discover ? "\ntype = discover" : "")
                          << (withCollections
                                  ? "\n[[collections]]\npath = " + (collection / "*").string() +
                                        "/\ntype = discover"
                                  : std::string())
                          << "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                             "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                             "longdatetimeformat = %Y-%m-%d %H:%M\n"
                             "local_timezone = "
                          << zone << "\ndefault_timezone = " << zone
                          << "\n[sqlite]\npath = " << (home / "khal.db").string() << "\n";
    // Its own home and XDG folders, so that khal writes nothing elsewhere.
    const std::string command =
        "env LC_ALL=C.UTF-8 HOME=" + home.string() + " XDG_CONFIG_HOME=" + home.string() +
        " XDG_DATA_HOME=" + home.string() + " XDG_CACHE_HOME=" + home.string() + " khal -c " +
        config.string() + " " + arguments + " 2>&1";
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

// One line per occurrence of the days from `first` to `last` (YYYY-MM-DD),
// as khal lists them in UTC (or `zone`): "start|end|title|categories" unless
// another format is asked for; with a `dayFormat`, a heading line before
// each day.
inline std::vector<std::string> KhalList(
    const std::filesystem::path& home, const std::filesystem::path& collection,
    const std::string& first = "2024-03-01", const std::string& last = "2024-03-31",
    const std::string& format = "{start}|{end}|{title}|{categories}",
    const std::string& dayFormat = "", const std::string& zone = "UTC") {
    return RunKhal(
        home, collection,
        "list --day-format '" + dayFormat + "' --format '" + format + "' " + first + " " + last,
        zone);
}

// The titles of the events that `khal search` finds for a word (a series
// once: khal shows its master event).
inline std::vector<std::string> KhalSearch(const std::filesystem::path& home,
                                           const std::filesystem::path& collection,
                                           const std::string& word) {
    return RunKhal(home, collection, "search --format '{title}' '" + word + "'");
}

}  // namespace testdevice
