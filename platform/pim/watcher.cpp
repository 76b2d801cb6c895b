/*
 * Follows a calendar directory and its collections through inotify and hands the changed paths to
 * a callback in batches. The constructor sets up the watches before it starts the thread that
 * reads the events; from then on that thread alone changes the lists. run decides when a batch is
 * due, take turns each event into paths, and loseRoot and findRoot deal with the root going away
 * and coming back. watches_ and directories_ run in parallel, the same index meaning the same
 * folder, with the root first while it is watched.
 */
#include "platform/pim/watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

using Clock = std::chrono::steady_clock;

// IN_CLOSE_WRITE reports a file once its writer has finished, and IN_MOVED_TO one renamed into
// place. IN_CREATE is needed for new sub-directories and for files that appear by link, as
// CreateFile makes them.
constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
// Only the root needs the events about itself; a sub-directory that goes is reported by the root's
// watch.
constexpr std::uint32_t kRootEvents = kEvents | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
// A burst of changes (a sync run) is reported once it has been quiet this
// long, or once this long has passed since its first change.
constexpr auto kSettle = std::chrono::milliseconds(60);
constexpr auto kLongestDelay = std::chrono::milliseconds(500);

}  // namespace

Watcher::Watcher(std::vector<std::filesystem::path> directories, Report report)
    : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      report_(std::move(report)) {
    if (!directories.empty()) {
        // The root is followed by its name in its parent folder.
        if (directories.front().filename().empty())
            directories.front() = directories.front().parent_path();
        root_ = directories.front();
        parentWatch_ = inotify_add_watch(inotify_, root_.parent_path().c_str(), kParentEvents);
    }
    for (const std::filesystem::path& directory : directories) watch(directory);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

bool Watcher::watch(const std::filesystem::path& directory) {
    const int watch =
        inotify_add_watch(inotify_, directory.c_str(), directory == root_ ? kRootEvents : kEvents);
    if (watch < 0) return false;
    // inotify gives a folder that is already watched the same number again. That counts as
    // success, but a second entry would leave one behind when the folder is removed.
    if (std::find(watches_.begin(), watches_.end(), watch) != watches_.end()) return true;
    watches_.push_back(watch);
    directories_.push_back(directory);
    return true;
}

Watcher::~Watcher() {
    // A stop request alone does not end a poll that waits without limit; the write to wake_ does.
    // The descriptors are closed only after the join, as the thread uses them until then.
    thread_.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    thread_.join();
    close(inotify_);
    close(wake_);
}

void Watcher::run(std::stop_token stop) {
    std::vector<std::filesystem::path> changed;
    Clock::time_point firstChange{};
    alignas(inotify_event) char buffer[16384];
    while (!stop.stop_requested()) {
        pollfd fds[] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const auto untilDeadline = std::chrono::ceil<std::chrono::milliseconds>(
            firstChange + kLongestDelay - Clock::now());
        // With nothing gathered it waits for as long as it takes. Otherwise it waits for the quiet
        // period or what is left of the longest delay: 470 ms after the first change that is 30
        // ms, not 60.
        const int timeout =
            changed.empty()
                ? -1
                : static_cast<int>(
                      std::clamp(untilDeadline, std::chrono::milliseconds(0), kSettle).count());
        const int ready = poll(fds, 2, timeout);
        if (stop.stop_requested()) return;
        // Either it has been quiet long enough, or events keep coming and the longest delay is
        // over. In the second case the events now waiting are read below and begin a new batch.
        if (ready == 0 || (!changed.empty() && Clock::now() >= firstChange + kLongestDelay)) {
            report_(changed);
            changed.clear();
            if (ready == 0) continue;
        }
        if (changed.empty()) firstChange = Clock::now();
        const ssize_t length = read(inotify_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in size: `len` counts the name with its padding, and is 0 without a
            // name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            take(*event, changed);
        }
    }
}

void Watcher::take(const inotify_event& event, std::vector<std::filesystem::path>& changed) {
    if (event.wd == parentWatch_) {
        if (event.len > 0 && root_.filename() == event.name && (event.mask & IN_ISDIR))
            findRoot(changed);
        return;
    }
    if (!watches_.empty() && event.wd == watches_.front() && directories_.front() == root_ &&
        (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
        loseRoot(changed);
        return;
    }
    const auto found = std::find(watches_.begin(), watches_.end(), event.wd);
    // Events queued before a watch was removed can still arrive; their number is no longer listed
    // and they are dropped. An event without a name concerns the folder itself.
    if (found == watches_.end() || event.len == 0) return;
    const std::size_t index = static_cast<std::size_t>(found - watches_.begin());
    const std::filesystem::path path = directories_[index] / event.name;
    const auto report = [&](const std::filesystem::path& file) {
        if (std::find(changed.begin(), changed.end(), file) == changed.end())
            changed.push_back(file);
    };
    if (!(event.mask & IN_ISDIR)) {
        // A collection's name and colour come with its metadata files.
        if (IsCalendarFile(path) || (directories_[index] != root_ && IsCollectionMetadata(path)))
            report(path);
        return;
    }
    // Only the root's sub-directories are collections.
    if (directories_[index] != root_ || !IsVisibleName(path)) return;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        // Files may have arrived before the watch did; an empty collection
        // is a new calendar too.
        if (watch(path)) {
            report(path);
            for (const std::filesystem::path& file : CalendarFiles(path)) report(file);
        }
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        const auto gone = std::find(directories_.begin(), directories_.end(), path);
        if (gone != directories_.end()) {
            const std::size_t at = static_cast<std::size_t>(gone - directories_.begin());
            // A watch stays with a folder that is moved away, and would go on reporting its files
            // under the old path. Both lists lose the same index, which keeps them parallel.
            inotify_rm_watch(inotify_, watches_[at]);
            watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(at));
            directories_.erase(gone);
        }
        report(path);
    }
}

}  // namespace device::pim

namespace device::pim {

// Drops every watch and reports each folder that had one, so that what was known of its files is
// checked again. Both lists end empty, which lets findRoot put the root first.
void Watcher::loseRoot(std::vector<std::filesystem::path>& changed) {
    for (std::size_t i = 0; i < watches_.size(); ++i) {
        inotify_rm_watch(inotify_, watches_[i]);
        if (std::find(changed.begin(), changed.end(), directories_[i]) == changed.end())
            changed.push_back(directories_[i]);
    }
    watches_.clear();
    directories_.clear();
}

void Watcher::findRoot(std::vector<std::filesystem::path>& changed) {
    // A root that is still watched needs nothing. Otherwise the remaining collections are dropped
    // first, so that the root becomes the first entry again.
    if (!watches_.empty() && directories_.front() == root_) return;
    loseRoot(changed);
    if (!watch(root_)) return;
    std::vector<std::filesystem::path> found = CalendarFiles(root_);
    for (const std::filesystem::path& collection : Collections(root_)) {
        // Each folder is watched before it is listed, so a file that arrives in between is not
        // missed; if it is seen both ways, the check below keeps it once.
        if (collection == root_ || !watch(collection)) continue;
        const std::vector<std::filesystem::path> files = CalendarFiles(collection);
        found.insert(found.end(), files.begin(), files.end());
    }
    for (const std::filesystem::path& file : found)
        if (std::find(changed.begin(), changed.end(), file) == changed.end())
            changed.push_back(file);
}

}  // namespace device::pim
