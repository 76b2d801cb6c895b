// The calendar directory as vdir keeps it: collections (the directory itself
// and its sub-directories), one NAME.ics file per series, written so that a
// crash or a concurrent reader never sees a partial file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/series.h"

namespace device::pim {

// The calendar directory itself and each of its visible sub-directories,
// in name order, each real folder once.
std::vector<std::filesystem::path> Collections(const std::filesystem::path& root);
// Removes the scratch files of writes that were killed midway, once they
// are a minute old (no write takes that long).
void RemoveStaleScratchFiles(const std::filesystem::path& collection);
// Not hidden: the name does not start with a dot.
bool IsVisibleName(const std::filesystem::path& path);
// *.ics files only: no hidden, temporary or extension-less files.
bool IsCalendarFile(const std::filesystem::path& path);
bool IsCalendarFileName(std::string_view name);
// A collection's vdir metadata: its `displayname` or `color` file.
bool IsCollectionMetadata(const std::filesystem::path& path);
std::vector<std::filesystem::path> CalendarFiles(const std::filesystem::path& collection);
// The same as names, in name order: far cheaper to list than paths.
std::vector<std::string> CalendarFileNames(const std::filesystem::path& collection);
// The same names as the directory lists them, unsorted and not kept.
void ForEachCalendarFileName(const std::filesystem::path& collection,
                             const std::function<void(std::string_view)>& visit);
// Whether `name` + ".ics" is a vdir file name: not hidden, of the characters
// [A-Za-z0-9_.-+] only, and not too long for any file system.
bool IsSafeFileName(const std::string& name);

// Larger files are no calendar of a person: they are refused unread.
constexpr std::size_t kMaxCalendarFileBytes = 16 << 20;

struct FileContent {
    std::string text;
    FileStamp stamp;
};
// Null, with the reason in `problem` when given, for what cannot be read.
std::optional<FileContent> ReadCalendarFile(const std::filesystem::path& path,
                                            std::string* problem = nullptr);
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// Creates the file (mode 0600) without ever replacing one (false when it exists).
std::optional<FileStamp> CreateFile(const std::filesystem::path& path, const std::string& text);
// Replaces the file's content at once, keeping its mode.
std::optional<FileStamp> ReplaceFile(const std::filesystem::path& path, const std::string& text);

}  // namespace device::pim
