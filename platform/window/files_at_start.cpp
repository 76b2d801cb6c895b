// The files the device was started with: each goes to the import as a
// dropped file, or to the running instance when this process gives way to
// it; each answer is printed as it comes, and together they make the exit
// code of a start that named files.
#include <cstdio>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/window_device.h"

namespace device::window {
namespace {

struct GivenFile {
    std::string path;
    std::optional<bool> imported;  // once answered
};

struct FilesAtStartState {
    std::mutex lock;
    std::vector<GivenFile> files;
    bool taken = false;  // handed to the running instance
};

FilesAtStartState& FilesAtStart() {
    static FilesAtStartState state;
    return state;
}

// What was imported goes to standard output, what was not to standard
// error, a line each.
void Print(const DropAnswer& answer) {
    std::istringstream lines(answer.text);
    for (std::string line; std::getline(lines, line);) {
        if (answer.imported)
            std::printf("%s\n", line.c_str());
        else
            std::fprintf(stderr, "pellucan: %s\n", line.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

std::vector<std::string> TakeFilesOpenedAtStart() {
    std::lock_guard guard(FilesAtStart().lock);
    if (std::exchange(FilesAtStart().taken, true)) return {};
    std::vector<std::string> paths;
    for (const GivenFile& file : FilesAtStart().files) paths.push_back(file.path);
    return paths;
}

void AnswerFileGivenAtStart(std::size_t place, const DropAnswer& answer) {
    std::lock_guard guard(FilesAtStart().lock);
    std::vector<GivenFile>& files = FilesAtStart().files;
    if (place >= files.size() || files[place].imported) return;
    files[place].imported = answer.imported;
    Print(answer);
}

}  // namespace device::window

namespace device {

void OpenFilesAtStart(const std::vector<std::string>& paths) {
    std::size_t first;
    {
        std::lock_guard guard(window::FilesAtStart().lock);
        std::vector<window::GivenFile>& files = window::FilesAtStart().files;
        first = files.size();
        for (const std::string& path : paths) files.push_back({path, std::nullopt});
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        InputEvent drop{InputKind::DropFile};
        drop.path = paths[i];
        drop.answer = [place = first + i](const DropAnswer& answer) {
            window::AnswerFileGivenAtStart(place, answer);
        };
        PostInput(std::move(drop));
    }
}

std::optional<bool> FilesGivenAtStartImported() {
    std::lock_guard guard(window::FilesAtStart().lock);
    const std::vector<window::GivenFile>& files = window::FilesAtStart().files;
    if (files.empty()) return std::nullopt;
    bool all = true;
    for (const window::GivenFile& file : files) {
        if (!file.imported) return std::nullopt;
        all = all && *file.imported;
    }
    return all;
}

}  // namespace device
