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
    for (const std::filesystem::path& directory : directories) {
        const int watch = inotify_add_watch(inotify_, directory.c_str(), kEvents);
        if (watch < 0) continue;
        watches_.push_back(watch);
        directories_.push_back(directory);
    }
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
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
            const auto watch = std::find(watches_.begin(), watches_.end(), event->wd);
            if (watch == watches_.end() || event->len == 0) continue;
            const std::filesystem::path file =
                directories_[static_cast<std::size_t>(watch - watches_.begin())] / event->name;
            if (IsCalendarFile(file) &&
                std::find(changed.begin(), changed.end(), file) == changed.end())
                changed.push_back(file);
        }
    }
}

}  // namespace device::pim
