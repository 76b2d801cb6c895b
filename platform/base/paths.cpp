/*
 * Works out where the device's files lie on the host and maps device paths into that place.
 * DeviceFolder is the root: the outbox lies in it, the calendar and runtime folders fall back to
 * it, and HostPath builds on it. The environment is read anew at each call, and a missing device
 * folder is made on the way.
 */
#include "platform/base/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/base/text.h"

namespace device {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so callers need to test only for an empty path.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// Made when missing; the device folder holds the user's settings and
// reminders, so a new one is private.
std::filesystem::path Created(std::filesystem::path folder) {
    std::error_code ignored;
    // create_directories answers true only when it made the folder, so the permissions of an
    // existing one stay as the user set them. Errors are dropped, and a failure shows when the
    // folder is used.
    if (std::filesystem::create_directories(folder, ignored))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    return folder;
}

}  // namespace

std::filesystem::path DeviceFolder() {
    std::filesystem::path folder = FromEnvironment("PELLUCAN_HOME");
    if (folder.empty()) {
        std::filesystem::path data = FromEnvironment("XDG_DATA_HOME");
        if (data.empty()) data = FromEnvironment("HOME") / ".local" / "share";
        folder = data / "pellucan";
    }
    return Created(folder);
}

std::filesystem::path CalendarFolder() {
    std::filesystem::path folder = FromEnvironment("PELLUCAN_CALENDAR");
    // Neither a named calendar folder nor the fallback's "calendar" part is created here.
    return folder.empty() ? DeviceFolder() / "calendar" : folder;
}

bool CalendarFolderNamed() { return !FromEnvironment("PELLUCAN_CALENDAR").empty(); }

std::filesystem::path OutboxFolder() { return DeviceFolder() / "outbox"; }

std::filesystem::path RuntimeFolder() {
    std::filesystem::path folder = FromEnvironment("XDG_RUNTIME_DIR");
    return folder.empty() ? DeviceFolder() : folder;
}

std::filesystem::path HostPath(LPCWSTR devicePath) {
    std::string text = ToUtf8(std::u16string_view(devicePath ? devicePath : u""));
    std::filesystem::path result = DeviceFolder();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        // An empty path is the refusal, so callers must test for it.
        if (part == "..") return {};
        // A part holds no slash, so appending cannot replace the path so far.
        if (!part.empty() && part != ".") result /= part;
        start = end + 1;
    }
    return result;
}

void CreatePrivateFile(const std::filesystem::path& file) {
    // O_EXCL leaves an existing file alone, its contents and mode included.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

}  // namespace device

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    const std::u16string_view path = device::kProgramPath;
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::size_t copied = device::CopyText(path, buffer, size);
    // A cut path answers the buffer size instead of the count copied.
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(copied);
}
