// The registry calls over the hive in memory and its file.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/kernel_object.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/registry/registry_file.h"

namespace device::registry {
namespace {

// An open key: its folded path in the hive.
struct OpenKey : KernelObject {
    explicit OpenKey(std::u16string path) : path(std::move(path)) {}
    const std::u16string path;
};

// Identifies one version of the file: every write renames a new file over
// it, so a change by anyone shows in the inode, the time or the size.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = -1;
    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && size == other.size;
    }
};

FileStamp StampOf(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return {};
    return {status.st_dev, status.st_ino, status.st_mtim, status.st_size};
}

// The registry of the process: the hive as last read or written, and the
// file version it came from. One lock guards it; every call takes it.
struct RegistryState {
    std::mutex lock;
    bool loaded = false;
    Hive hive;
    FileStamp stamp;
};

// Never destroyed: a device thread (the store's watcher rereading the
// calendars' choices) may still ask while the process runs its exit.
RegistryState& State() {
    static RegistryState& state = *new RegistryState;
    return state;
}

std::filesystem::path RegistryFile() { return DeviceFolder() / "registry.reg"; }

// Bigger than any registry of settings: a file past it is not read.
constexpr off_t kRegistryFileLimit = 16 << 20;

// A name beside the file for a copy of it that is set aside, not yet taken.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path target = file;
    target += std::string(".corrupt-") + stamp;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target)); ++n) {
        target = file;
        target += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
    }
    return target;
}

// Moves an unreadable file out of the way, keeping it for the user, and
// says where it went.
void SetAside(const std::filesystem::path& file, const char* problem) {
    const std::filesystem::path target = AsideName(file);
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (error)
        std::fprintf(stderr, "pellucan: the registry %s %s and cannot be set aside (%s)\n",
                     file.c_str(), problem, error.message().c_str());
    else
        std::fprintf(stderr,
                     "pellucan: the registry %s %s; it was set aside as %s and every setting "
                     "starts from its default\n",
                     file.c_str(), problem, target.c_str());
}

// Keeps a copy of a file some of whose lines cannot be read, for the user
// (the next write leaves them out), and names the lines.
void SetAsideLines(const std::filesystem::path& file, const std::vector<int>& lines) {
    std::string numbers;
    for (const int line : lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
    const std::filesystem::path target = AsideName(file);
    std::error_code error;
    std::filesystem::copy_file(file, target, error);
    const std::string kept = error ? "" : "; the file as it was is kept as " + target.string();
    std::fprintf(stderr,
                 "pellucan: the registry %s cannot be read at line%s %s; every other value is "
                 "used%s\n",
                 file.c_str(), lines.size() > 1 ? "s" : "", numbers.c_str(), kept.c_str());
}

// The file's text, or why it cannot be read: only a regular file within the
// size limit is read, and opening never waits (a FIFO in its place).
std::optional<std::string> ReadRegistryFile(const std::filesystem::path& file,
                                            const char*& problem) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = "cannot be opened";
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> text;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "is not a regular file";
    } else if (status.st_size > kRegistryFileLimit) {
        problem = "is too large";
    } else {
        text.emplace();
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0 &&
               text->size() <= static_cast<std::size_t>(kRegistryFileLimit))
            text->append(buffer, static_cast<std::size_t>(count));
        if (count < 0 || text->size() > static_cast<std::size_t>(kRegistryFileLimit)) {
            problem = count < 0 ? "cannot be read" : "is too large";
            text.reset();
        }
    }
    ::close(fd);
    return text;
}

// Reads the file when this process has not seen its current version.
void Refresh(RegistryState& state) {
    const std::filesystem::path file = RegistryFile();
    const FileStamp stamp = StampOf(file);
    if (state.loaded && stamp == state.stamp) return;
    state.loaded = true;
    state.stamp = stamp;
    state.hive.clear();
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ignored)))
        return;  // no file yet: an empty registry
    const char* problem = "is no registry file";
    const std::optional<std::string> text = ReadRegistryFile(file, problem);
    std::vector<int> unreadLines;
    std::optional<Hive> hive = text ? ParseRegistryText(*text, &unreadLines) : std::nullopt;
    if (hive) {
        state.hive = std::move(*hive);
        if (!unreadLines.empty()) SetAsideLines(file, unreadLines);
    } else {
        SetAside(file, problem);
        state.stamp = {};
    }
}

LONG ErrorOfErrno(int error) { return error == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED; }

// The permission bits of the registry file, kept on every rewrite; a new
// registry is private.
mode_t RegistryMode(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0600;
}

// Writes the text to a new file beside the registry, flushes it and renames
// it over the registry; 0, or the errno of the step that failed (the new
// file then removed).
int WriteWhole(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(getpid());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    std::FILE* out = ::fchmod(fd, RegistryMode(file)) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out) {
        const int failure = errno;
        ::close(fd);
        std::remove(temporary.c_str());
        return failure;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    int failure = written ? 0 : errno;
    if (std::fclose(out) != 0 && !failure) failure = errno;
    if (!failure && std::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
    if (failure) std::remove(temporary.c_str());
    return failure;
}

// Saves the hive so that the file is always whole: a failed write leaves
// the previous file as it was, and says so.
LONG Save(RegistryState& state, const Hive& hive) {
    const std::filesystem::path file = RegistryFile();
    if (const int failure = WriteWhole(file, RegistryText(hive))) {
        std::fprintf(stderr,
                     "pellucan: the registry %s could not be written (%s); it keeps what it held\n",
                     file.c_str(), std::strerror(failure));
        return ErrorOfErrno(failure);
    }
    state.hive = hive;
    state.stamp = StampOf(file);
    return ERROR_SUCCESS;
}

std::optional<std::u16string> RootName(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return u"HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return u"HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return u"HKEY_LOCAL_MACHINE";
    return std::nullopt;
}

std::shared_ptr<OpenKey> Opened(HKEY key) {
    return LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(key));
}

// The path of a key as its owner spelled it ("HKEY_CLASSES_ROOT\A\B"), or
// none for a handle that is not a key. An open key removed from the file by
// another process has no path either.
std::optional<std::u16string> PathOf(const RegistryState& state, HKEY key, LONG& error) {
    if (auto root = RootName(key)) return root;
    const auto open = Opened(key);
    if (!open) {
        error = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    const auto found = state.hive.find(open->path);
    if (found == state.hive.end()) {
        error = ERROR_KEY_DELETED;
        return std::nullopt;
    }
    return found->second.path;
}

// The paths of a subkey and each of its parents below `base`, shortest first.
std::vector<std::u16string> SubkeyPaths(std::u16string base, LPCWSTR subKey) {
    std::vector<std::u16string> paths;
    std::u16string_view rest = subKey ? subKey : u"";
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(u'\\'), rest.size());
        if (end > 0) {
            base += u'\\';
            base += rest.substr(0, end);
            paths.push_back(base);
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (paths.empty()) paths.push_back(base);
    return paths;
}

// A root key opened again is the root key itself.
HKEY HandleFor(HKEY key, const std::u16string& base, const std::u16string& path) {
    if (path == base && RootName(key)) return key;
    return reinterpret_cast<HKEY>(RegisterHandle(std::make_shared<OpenKey>(Folded(path))));
}

// The file keeps each key and value name on one line: a name with a
// control character would make the whole file unreadable.
bool IsStorableName(LPCWSTR name) {
    for (const char16_t* c = name; c && *c; ++c)
        if (*c < 0x20) return false;
    return true;
}

// A text is kept up to its terminator: what lies after it is no part of it.
std::vector<BYTE> StoredData(DWORD type, const BYTE* data, DWORD size) {
    std::vector<BYTE> bytes(data, data + size);
    if (type != REG_SZ) return bytes;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            bytes.resize(i + 2);
            break;
        }
    }
    return bytes;
}

}  // namespace
}  // namespace device::registry

namespace reg = device::registry;

void device::ReloadRegistry() {
    reg::RegistryState& state = reg::State();
    std::lock_guard guard(state.lock);
    state.loaded = false;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     HKEY* result, LPDWORD disposition) {
    if (!result || !reg::IsStorableName(subKey)) return ERROR_INVALID_PARAMETER;
    reg::RegistryState& state = reg::State();
    std::lock_guard guard(state.lock);
    reg::Refresh(state);
    LONG error = ERROR_SUCCESS;
    const auto base = reg::PathOf(state, key, error);
    if (!base) return error;
    const std::vector<std::u16string> paths = reg::SubkeyPaths(*base, subKey);
    // A key the file holds is opened without writing; its parents are
    // implied by it even when the file does not list them.
    const bool created = !state.hive.contains(reg::Folded(paths.back())) &&
                         !(paths.back() == *base && reg::RootName(key));
    if (created) {
        reg::Hive changed = state.hive;
        for (const std::u16string& path : paths)
            changed.try_emplace(reg::Folded(path), reg::Key{path, {}, {}});
        if ((error = reg::Save(state, changed)) != ERROR_SUCCESS) return error;
    }
    *result = reg::HandleFor(key, *base, paths.back());
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    reg::RegistryState& state = reg::State();
    std::lock_guard guard(state.lock);
    reg::Refresh(state);
    LONG error = ERROR_SUCCESS;
    const auto base = reg::PathOf(state, key, error);
    if (!base) return error;
    const std::u16string path = reg::SubkeyPaths(*base, subKey).back();
    if (path != *base && !state.hive.contains(reg::Folded(path))) return ERROR_FILE_NOT_FOUND;
    *result = reg::HandleFor(key, *base, path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    reg::RegistryState& state = reg::State();
    std::lock_guard guard(state.lock);
    reg::Refresh(state);
    LONG error = ERROR_SUCCESS;
    const auto path = reg::PathOf(state, key, error);
    if (!path) return error;
    const auto found = state.hive.find(reg::Folded(*path));
    const reg::Value* value =
        found == state.hive.end() ? nullptr : reg::FindValue(found->second, name ? name : u"");
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    const DWORD needed = static_cast<DWORD>(value->data.size());
    if (data && *size < needed) error = ERROR_MORE_DATA;
    if (data && !error) std::copy(value->data.begin(), value->data.end(), data);
    if (size) *size = needed;
    return error;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if ((!data && size > 0) || !reg::IsStorableName(name)) return ERROR_INVALID_PARAMETER;
    reg::RegistryState& state = reg::State();
    std::lock_guard guard(state.lock);
    reg::Refresh(state);
    LONG error = ERROR_SUCCESS;
    const auto path = reg::PathOf(state, key, error);
    if (!path) return error;
    // The file is written only when the value really changes.
    reg::Hive changed = state.hive;
    reg::Key& target =
        changed.try_emplace(reg::Folded(*path), reg::Key{*path, {}, {}}).first->second;
    if (!reg::SetValue(target, {name ? name : u"", type, reg::StoredData(type, data, size)}))
        return ERROR_SUCCESS;
    return reg::Save(state, changed);
}

LONG RegCloseKey(HKEY key) {
    if (reg::RootName(key)) return ERROR_SUCCESS;
    if (!reg::Opened(key)) return ERROR_INVALID_HANDLE;
    CloseHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}
