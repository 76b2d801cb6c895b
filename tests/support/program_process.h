// The real program as a user starts it: a process of its own on a headless
// device folder, with the automation variables and arguments a test gives,
// its standard error kept in a file; and the PNG pictures it saves.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testdevice {

// A run that has not ended by then hangs.
constexpr auto kLongestRun = std::chrono::seconds(20);

struct ProgramOutcome {
    int exitCode = -1;
    std::string errors;  // what the program wrote on standard error
    std::string output;  // ... and on standard output
};

// Starts `program` headless with PELLUCAN_HOME and XDG_RUNTIME_DIR at
// `folder` and PELLUCAN_CALENDAR at `calendar`, the test's own variables
// ("NAME=value") after the inherited ones (none of the inherited PELLUCAN_
// ones), and its standard error into `errors` (its standard output into
// `output`, when given). -1 when it cannot start.
pid_t StartProgram(const std::string& program, const std::filesystem::path& folder,
                   const std::filesystem::path& calendar, const std::vector<std::string>& variables,
                   const std::filesystem::path& errors,
                   const std::vector<std::string>& arguments = {},
                   const std::filesystem::path& output = {});
// The exit code once the process ended; -1, after killing it, when it did
// not end within kLongestRun.
int AwaitExit(pid_t child);
// Starts the program and waits for its end.
ProgramOutcome RunProgram(const std::string& program, const std::filesystem::path& folder,
                          const std::filesystem::path& calendar,
                          const std::vector<std::string>& variables,
                          const std::vector<std::string>& arguments = {});
// Waits until the file exists (a script's shot); false after kLongestRun.
bool AwaitFile(const std::filesystem::path& file);

// A PNG file's pixels as 0xRRGGBB; empty when it cannot be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    unsigned at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return unsigned{p[0]} << 16 | unsigned{p[1]} << 8 | p[2];
    }
    bool operator==(const Picture&) const = default;
};
Picture ReadPicture(const std::filesystem::path& path);

}  // namespace testdevice
