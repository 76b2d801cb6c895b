// Watches the calendar's directories (inotify) and reports the files that
// other programs add, change, remove or rename into place, a short moment
// after the last change of a burst. A collection created in (or moved
// into) the calendar's root is watched from then on and its files are
// reported; one removed or moved away is reported as its directory.
#pragma once

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

struct inotify_event;

namespace device::pim {

class Watcher {
public:
    using Report = std::function<void(const std::vector<std::filesystem::path>& files)>;
    // The first directory is the root whose sub-directories are collections.
    Watcher(std::vector<std::filesystem::path> directories, Report report);
    ~Watcher();  // stops and joins the watching thread
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

private:
    void run(std::stop_token stop);
    bool watch(const std::filesystem::path& directory);
    // Adds what one event means to the files to report.
    void take(const inotify_event& event, std::vector<std::filesystem::path>& changed);

    int inotify_;
    int wake_;  // eventfd that ends the thread's wait
    // By watch descriptor; only the watching thread changes them once it runs.
    std::vector<std::filesystem::path> directories_;
    std::vector<int> watches_;
    Report report_;
    std::jthread thread_;
};

}  // namespace device::pim
