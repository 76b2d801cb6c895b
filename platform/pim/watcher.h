// Watches the calendar's directories (inotify) and reports the files that
// other programs add, change, remove or rename into place, a short moment
// after the last change of a burst.
#pragma once

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace device::pim {

class Watcher {
public:
    using Report = std::function<void(const std::vector<std::filesystem::path>& files)>;
    Watcher(std::vector<std::filesystem::path> directories, Report report);
    ~Watcher();  // stops and joins the watching thread
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

private:
    void run(std::stop_token stop);

    int inotify_;
    int wake_;                                        // eventfd that ends the thread's wait
    std::vector<std::filesystem::path> directories_;  // by watch descriptor
    std::vector<int> watches_;
    Report report_;
    std::jthread thread_;
};

}  // namespace device::pim
