/*
 * Answers the platform's file searches from the host file system. FindFirstFileW splits the
 * pattern into a folder and a name part, collects the matching entries in a FileSearch and
 * registers that as a handle; FindNextFileW then steps through the stored list without touching
 * the folder again. A search that found something has to be closed, or its list stays in memory.
 */
#include "platform/base/files.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/base/kernel_object.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace device {
namespace {

// The matches of one search, handed out one by one.
struct FileSearch : KernelObject {
    std::vector<WIN32_FIND_DATAW> matches;
    // Index of the match to hand out next; equal to matches.size() once the search is used up.
    std::size_t next = 0;
};

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool Matches(std::u16string_view pattern, std::u16string_view name) {
    // The last star seen and the name position it stands at, for backtracking.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            // The star first takes no characters. On a later mismatch it takes one more and
            // matching resumes behind it: with "*.ics" and "a.b.ics" the first dot leads to a
            // mismatch at "b", so the star grows to "a.b" and the rest fits.
            starName = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// 100-nanosecond intervals since 1 January 1601.
FILETIME FileTimeOf(std::filesystem::file_time_type time) {
    using namespace std::chrono;
    const auto sinceUnix = duration_cast<nanoseconds>(file_clock::to_sys(time).time_since_epoch());
    // Moves the origin from 1970 back to 1601, 11,644,473,600 seconds at 10,000,000 ticks each;
    // one second into 1970 gives 116,444,736,010,000,000.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(sinceUnix.count() / 100) + 11'644'473'600ULL * 10'000'000ULL;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

WIN32_FIND_DATAW FindDataOf(const std::filesystem::directory_entry& entry,
                            std::u16string_view name) {
    // Starts zeroed, so a size or time that cannot be read stays 0 and the entry is still
    // reported.
    WIN32_FIND_DATAW data{};
    std::error_code error;
    const bool directory = entry.is_directory(error);
    data.dwFileAttributes = directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const std::uintmax_t size = directory ? 0 : entry.file_size(error);
    if (!error) {
        data.nFileSizeLow = static_cast<DWORD>(size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    const auto modified = entry.last_write_time(error);
    if (!error)
        data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime = FileTimeOf(modified);
    CopyText(name, data.cFileName, MAX_PATH);
    return data;
}

}  // namespace
}  // namespace device

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    const std::u16string_view path = pattern ? pattern : u"";
    const std::size_t split = path.find_last_of(u"\\/");
    const std::u16string folderPath(path.substr(0, split == path.npos ? 0 : split));
    std::u16string_view namePattern = path.substr(split == path.npos ? 0 : split + 1);
    // Taken literally, "*.*" would demand a dot and miss names that have none.
    if (namePattern == u"*.*") namePattern = u"*";
    const std::filesystem::path folder = device::HostPath(folderPath.c_str());
    std::error_code error;
    if (!data || namePattern.empty() || folder.empty() ||
        !std::filesystem::is_directory(folder, error)) {
        SetLastError(data && !namePattern.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<device::FileSearch>();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::u16string name = device::FromUtf8(entry.path().filename().string());
        if (device::Matches(namePattern, name))
            search->matches.push_back(device::FindDataOf(entry, name));
    }
    if (search->matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->matches[search->next++];
    // The first match is already handed out and next is 1, so FindNextFileW goes on with the
    // second.
    return device::RegisterHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
    const auto search = device::LookupHandleAs<device::FileSearch>(handle);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->matches[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // CloseHandle accepts a handle of any kind, so the kind is checked here to refuse one that is
    // not a search.
    if (!device::LookupHandleAs<device::FileSearch>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
