/*
 * Lists, reads and writes a calendar directory that holds one .ics file per entry. Listing goes
 * from the root to its sub-directories and then to file names, and one name test decides what
 * counts as a calendar file, for the scratch files too. Reading returns the text with a stamp
 * taken through the same descriptor, so that a later StampOf can be compared with it. Both ways of
 * writing share WriteTemporary: a hidden file beside the target is written and flushed, put in
 * place by link or rename, and then the directory is flushed.
 */
#include "platform/pim/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <set>

namespace device::pim {
namespace {

namespace fs = std::filesystem;

// Owns one descriptor and closes it on every way out of a function. A negative value, as a failed
// open returns, may be held and is not closed. Copies are deleted because two owners would close
// the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The inode and change time are part of the stamp so that a file replaced under the same name
// differs even when its size and modification time agree. Times are whole nanoseconds: 2 s and 5
// ns become 2000000005.
FileStamp StampFrom(const struct stat& status) {
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
            static_cast<std::uint64_t>(status.st_ino), static_cast<std::uint64_t>(status.st_size)};
}

// Flushing a file does not cover the name that link or rename has just given it; that lives in the
// directory. A failure is ignored, since the file is already in place.
void SyncDirectory(const fs::path& directory) {
    FileDescriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) fsync(fd.get());
}

// The scratch file of a write: ".NAME.ics.N.tmp", N of at most nine digits.
constexpr std::uint64_t kScratchNumbers = 1000000000;

bool IsScratchName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
    // ".a.ics.42.tmp" becomes "a.ics.42", which splits into the file name "a.ics" and the number
    // "42". For a bare ".tmp" the count wraps to a huge value, substr takes the rest, "tmp", and
    // the missing dot refuses it.
    name = name.substr(1, name.size() - 5);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view number = name.substr(dot + 1);
    return !number.empty() && number.size() <= 9 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           IsCalendarFileName(name.substr(0, dot));
}

// Writes and flushes a temporary file of that mode beside `target`; empty on failure.
fs::path WriteTemporary(const fs::path& target, const std::string& text, mode_t mode) {
    // One generator per thread, so concurrent writers share no state here.
    thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." +
                                std::to_string(random() % kScratchNumbers) + ".tmp");
    // O_EXCL makes a clash of scratch names fail instead of writing into another write's file.
    // Until fchmod sets the final mode, only the owner can open it.
    FileDescriptor fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return {};
    // The mode exactly, whatever the umask takes away.
    if (fchmod(fd.get(), mode) != 0) {
        unlink(temporary.c_str());
        return {};
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked, so it goes on from where it stopped.
    while (written < text.size()) {
        const ssize_t result = write(fd.get(), text.data() + written, text.size() - written);
        if (result <= 0) break;
        written += static_cast<std::size_t>(result);
    }
    // The flush must come before the caller gives the file its final name; otherwise a crash could
    // leave that name on incomplete content.
    if (written != text.size() || fsync(fd.get()) != 0) {
        unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

}  // namespace

bool IsVisibleName(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() != '.';
}

// The root comes first, even when it does not exist; the others follow by name. Of two links to
// one folder, the first by name is kept.
std::vector<fs::path> Collections(const fs::path& root) {
    std::vector<std::string> names;
    if (DIR* directory = opendir(root.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            if (entry->d_name[0] == '.') continue;
            // A link or an entry of unknown type is what it leads to.
            const bool maybeDirectory =
                entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            if (maybeDirectory) names.emplace_back(entry->d_name);
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    // Each real folder once: a link back to the root, or two links to one
    // folder, would show its appointments twice.
    std::set<std::pair<dev_t, ino_t>> seen;
    struct stat status {};
    if (stat(root.c_str(), &status) == 0) seen.emplace(status.st_dev, status.st_ino);
    std::vector<fs::path> collections{root};
    for (const std::string& name : names) {
        const fs::path folder = root / name;
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
            seen.emplace(status.st_dev, status.st_ino).second)
            collections.push_back(folder);
    }
    return collections;
}

void RemoveStaleScratchFiles(const fs::path& collection) {
    DIR* directory = opendir(collection.c_str());
    if (!directory) return;
    const std::time_t minuteAgo = std::time(nullptr) - 60;
    while (const dirent* entry = readdir(directory)) {
        struct stat status {};
        // The entry itself is examined, not what a link leads to, and only a regular file is
        // removed. The age check spares the scratch file of a write still under way.
        if (IsScratchName(entry->d_name) &&
            fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtime < minuteAgo)
            unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

bool IsCollectionMetadata(const fs::path& path) {
    const std::string name = path.filename().string();
    return name == "displayname" || name == "color";
}

bool IsCalendarFileName(std::string_view name) {
    // The length check asks for something before the extension: "a.ics" has five characters and
    // passes. The comparison is case-sensitive, so "a.ICS" does not.
    return name.size() > 4 && name.front() != '.' && name.ends_with(".ics");
}

bool IsCalendarFile(const fs::path& path) { return IsCalendarFileName(path.filename().native()); }

// The view passed to `visit` points into the directory entry and holds only during that call, so a
// visitor that keeps the name must copy it. A directory that cannot be opened gives no names.
void ForEachCalendarFileName(const fs::path& collection,
                             const std::function<void(std::string_view)>& visit) {
    if (DIR* directory = opendir(collection.c_str())) {
        // Whatever else has a calendar file's name (a FIFO, a link to a
        // device) is listed too, so that reading it says why it is not shown.
        while (const dirent* entry = readdir(directory))
            if (IsCalendarFileName(entry->d_name)) visit(entry->d_name);
        closedir(directory);
    }
}

std::vector<std::string> CalendarFileNames(const fs::path& collection) {
    std::vector<std::string> names;
    ForEachCalendarFileName(collection, [&](std::string_view name) { names.emplace_back(name); });
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<fs::path> CalendarFiles(const fs::path& collection) {
    std::vector<fs::path> files;
    for (const std::string& name : CalendarFileNames(collection))
        files.push_back(collection / name);
    return files;
}

// With no slash allowed and no leading dot, the name can neither lead to another directory nor be
// hidden. The longest scratch name still fits too: a dot, 200 bytes, ".ics", a dot, nine digits
// and ".tmp" make 219.
bool IsSafeFileName(const std::string& name) {
    constexpr std::size_t kMaxNameBytes = 200;  // with ".ics", below every file system's 255
    const auto allowed = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '.' || ch == '-' || ch == '+';
    };
    return !name.empty() && name.size() <= kMaxNameBytes && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), allowed);
}

std::optional<FileContent> ReadCalendarFile(const fs::path& path, std::string* problem) {
    const auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // Not blocking, so a pipe named like a calendar file is refused at once.
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || fstat(fd.get(), &status) != 0)
        return fail(std::string("it cannot be opened: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return fail("it is not a regular file");
    if (static_cast<std::uint64_t>(status.st_size) > kMaxCalendarFileBytes)
        return fail("it is larger than 16 MiB");
    // The stamp dates from before the reading, so a change made while reading shows as a
    // difference against a later stamp.
    FileContent content{std::string(static_cast<std::size_t>(status.st_size), '\0'),
                        StampFrom(status)};
    std::size_t done = 0;
    while (done < content.text.size()) {
        const ssize_t result =
            read(fd.get(), content.text.data() + done, content.text.size() - done);
        if (result <= 0) break;
        done += static_cast<std::size_t>(result);
    }
    // A file that shrank after fstat ends the loop early; the unread zero bytes are cut off.
    content.text.resize(done);
    return content;
}

std::optional<FileStamp> StampOf(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return StampFrom(status);
}

std::optional<FileStamp> CreateFile(const fs::path& path, const std::string& text) {
    // Appointments are private: only their owner reads them.
    const fs::path temporary = WriteTemporary(path, text, 0600);
    if (temporary.empty()) return std::nullopt;
    // link fails when the name exists, where rename would replace the file; that is what keeps an
    // existing file untouched.
    const bool linked = link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    if (!linked) return std::nullopt;
    SyncDirectory(path.parent_path());
    // Stamped last, because adding and removing a name both alter the change time that the stamp
    // contains.
    return StampOf(path);
}

std::optional<FileStamp> ReplaceFile(const fs::path& path, const std::string& text) {
    // The new content keeps the mode the file has (a private file stays private).
    struct stat status {};
    // 07777 keeps the permission bits and drops the file type. A file that is missing gets 0600
    // and is created by the rename.
    const mode_t mode = stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0600;
    const fs::path temporary = WriteTemporary(path, text, mode);
    if (temporary.empty()) return std::nullopt;
    // The name passes from old to new content in one step; a reader that has the old file open
    // goes on reading the old content. The file gets a new inode, so its stamp changes.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return std::nullopt;
    }
    SyncDirectory(path.parent_path());
    return StampOf(path);
}

}  // namespace device::pim
