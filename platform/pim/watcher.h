// Watches the calendar's directories (inotify) and reports the files that
// other programs add, change, remove or rename into place, a short moment
// after the last change of a burst, and at most half a second after its
// first change however long the burst goes on. A collection created in (or
// moved into) the calendar's root is watched from then on and reported as
// its directory and its files; one removed or moved away is reported as its
// directory. A collection's metadata files (displayname, color) are
// reported as its files are. The
// root is followed by its path: when it is replaced (moved away or removed,
// and made again), the new one is watched and everything in it reported.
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
    // The root went away: its watches end, and what they held is reported.
    void loseRoot(std::vector<std::filesystem::path>& changed);
    // The root's path holds a folder again: it and its collections are watched.
    void findRoot(std::vector<std::filesystem::path>& changed);

    int inotify_;
    int wake_;  // eventfd that ends the thread's wait
    // By watch descriptor; only the watching thread changes them once it runs.
    std::vector<std::filesystem::path> directories_;
    std::vector<int> watches_;
    std::filesystem::path root_;
    int parentWatch_ = -1;  // the root's parent folder, for the root's return
    Report report_;
    std::jthread thread_;
};

}  // namespace device::pim
