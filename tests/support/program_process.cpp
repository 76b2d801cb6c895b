/*
 * Runs a program in a child process with a controlled environment and collects what it leaves
 * behind. RunProgram chains the steps: StartProgram spawns the child with its output sent to
 * files, AwaitExit polls until it ends or the time limit passes, and the files are read
 * afterwards. AwaitFile and ReadPicture serve tests that look at files the program makes.
 */
#include "tests/support/program_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testdevice {

pid_t StartProgram(const std::string& program, const std::filesystem::path& folder,
                   const std::filesystem::path& calendar, const std::vector<std::string>& variables,
                   const std::filesystem::path& errors, const std::vector<std::string>& arguments,
                   const std::filesystem::path& output) {
    std::vector<std::string> environment = {
        "PELLUCAN_HOME=" + folder.string(),
        "PELLUCAN_CALENDAR=" + calendar.string(),
        "XDG_RUNTIME_DIR=" + folder.string(),
        "PELLUCAN_HEADLESS=1",
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        // Inherited settings of the program would make a run depend on the tester's shell, and a
        // second XDG_RUNTIME_DIR would compete with the one above.
        if (!entry.starts_with("PELLUCAN_") && !entry.starts_with("XDG_RUNTIME_DIR="))
            environment.push_back(entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    // The pointers refer into the strings of `environment`, so they are gathered only after its
    // last insertion; a later one could move the strings.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string path = program;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Without an output file the child shares the test's own standard output.
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // The path is used as given, with no search through PATH. The result is an error number, not
    // -1 with errno.
    const int spawned =
        posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) ADD_FAILURE() << "cannot start " << program;
    return spawned == 0 ? child : -1;
}

int AwaitExit(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Waiting again after the kill reaps the child, so that no zombie stays behind.
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program did not end by itself";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal also gives -1, but without a recorded test failure, unlike a
    // timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramOutcome RunProgram(const std::string& program, const std::filesystem::path& folder,
                          const std::filesystem::path& calendar,
                          const std::vector<std::string>& variables,
                          const std::vector<std::string>& arguments) {
    ProgramOutcome result;
    const std::filesystem::path errorFile = folder / "stderr.txt";
    const std::filesystem::path outputFile = folder / "stdout.txt";
    const pid_t child =
        StartProgram(program, folder, calendar, variables, errorFile, arguments, outputFile);
    // The failure is already recorded. Going on with -1 would make waitpid and kill act on other
    // processes than this child.
    if (child < 0) return result;
    result.exitCode = AwaitExit(child);
    const auto text = [](const std::filesystem::path& file) {
        std::ostringstream content;
        content << std::ifstream(file).rdbuf();
        return content.str();
    };
    // Read only after the child has ended, so the text is complete; a file that cannot be opened
    // gives an empty string.
    result.errors = text(errorFile);
    result.output = text(outputFile);
    return result;
}

bool AwaitFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Picture ReadPicture(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, and three
    // bytes per pixel is what Picture::at expects. A 100 by 50 picture takes 15000 bytes.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 packs the rows without gaps. The size is set only on success, so a failed
    // decode leaves width and height at 0.
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        picture.width = static_cast<int>(image.width);
        picture.height = static_cast<int>(image.height);
    }
    png_image_free(&image);
    return picture;
}

}  // namespace testdevice
