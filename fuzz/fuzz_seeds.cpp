// Writes the seeds too large to keep in the repository into the folder
// given, one folder per fuzz target: calendar files of events nested
// 300 000 deep and of 15 MiB of unknown properties, which once crashed or
// exhausted the store.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/hostile_calendars.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path calendar = std::filesystem::path(argv[1]) / "calendar";
    std::filesystem::create_directories(calendar);
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(calendar / name, std::ios::binary) << text;
    };
    write("nested-300000.ics", testdevice::NestedEvents(300'000));
    write("flood-15MiB.ics", testdevice::FloodedEvent("flood", 15 << 20));
    return 0;
}
