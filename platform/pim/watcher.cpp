#include "platform/pim/watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
// A burst of changes (a sync run) is reported once it has been quiet this long.
constexpr int kSettleMilliseconds = 60;

}  // namespace

Watcher::Watcher(std::vector<std::filesystem::path> directories, Report report)
    : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      report_(std::move(report)) {
    for (const std::filesystem::path& directory : directories) watch(directory);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

bool Watcher::watch(const std::filesystem::path& directory) {
    const int watch = inotify_add_watch(inotify_, directory.c_str(), kEvents);
    if (watch < 0) return false;
    if (std::find(watches_.begin(), watches_.end(), watch) != watches_.end()) return true;
    watches_.push_back(watch);
    directories_.push_back(directory);
    return true;
}

Watcher::~Watcher() {
    thread_.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    thread_.join();
    close(inotify_);
    close(wake_);
}

void Watcher::run(std::stop_token stop) {
    std::vector<std::filesystem::path> changed;
    alignas(inotify_event) char buffer[16384];
    while (!stop.stop_requested()) {
        pollfd fds[] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int ready = poll(fds, 2, changed.empty() ? -1 : kSettleMilliseconds);
        if (stop.stop_requested()) return;
        if (ready == 0) {
            report_(changed);
            changed.clear();
            continue;
        }
        const ssize_t length = read(inotify_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            take(*event, changed);
        }
    }
}

void Watcher::take(const inotify_event& event, std::vector<std::filesystem::path>& changed) {
    const auto found = std::find(watches_.begin(), watches_.end(), event.wd);
    if (found == watches_.end() || event.len == 0) return;
    const std::size_t index = static_cast<std::size_t>(found - watches_.begin());
    const std::filesystem::path path = directories_[index] / event.name;
    const auto report = [&](const std::filesystem::path& file) {
        if (std::find(changed.begin(), changed.end(), file) == changed.end())
            changed.push_back(file);
    };
    if (!(event.mask & IN_ISDIR)) {
        if (IsCalendarFile(path)) report(path);
        return;
    }
    // Only the root's sub-directories are collections.
    if (index != 0 || !IsVisibleName(path)) return;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        // Files may have arrived before the watch did.
        if (watch(path))
            for (const std::filesystem::path& file : CalendarFiles(path)) report(file);
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        const auto gone = std::find(directories_.begin(), directories_.end(), path);
        if (gone != directories_.end()) {
            const std::size_t at = static_cast<std::size_t>(gone - directories_.begin());
            inotify_rm_watch(inotify_, watches_[at]);
            watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(at));
            directories_.erase(gone);
        }
        report(path);
    }
}

}  // namespace device::pim
