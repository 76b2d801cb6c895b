/*
 * Checks the file search calls against a folder of small files: which names a pattern finds, what
 * is reported about a match, and which error explains an empty result. A helper runs each search
 * to its end and sorts the names, so the tests do not depend on the order of the directory.
 */
#include "platform/base/files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/cedb/device_folder.h"

namespace {

// Returns an empty list when nothing matches.
std::vector<std::u16string> Found(const char16_t* pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // The first call has already delivered a match, so its name is stored before asking for the
    // next.
    do names.push_back(data.cFileName);
    while (FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // Sorting goes by character code, which puts B.ICS before a.ics.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DeviceFolderTest, FindsFilesByNameAndWildcard) {
    std::filesystem::create_directories(folder_ / "calendar");
    // The five characters written are the file size checked below.
    for (const char* name :
         {"icons.bmp", "settings.vol", "calendar/a.ics", "calendar/B.ICS", "calendar/notes.txt"})
        std::ofstream(folder_ / name) << "12345";
    // Matching ignores letter case, and `?.*` takes one-letter names, so notes.txt drops out.
    const struct {
        const char16_t* pattern;
        std::vector<std::u16string> expected;
    } kSearches[] = {
        {u"\\icons.bmp", {u"icons.bmp"}},
        {u"\\\\icons.bmp", {u"icons.bmp"}},  // the program's root folder is "\"
        {u"\\ICONS.BMP", {u"icons.bmp"}},
        {u"\\calendar\\*.ics", {u"B.ICS", u"a.ics"}},
        {u"\\calendar\\?.*", {u"B.ICS", u"a.ics"}},
        {u"\\calendar\\*.*", {u"B.ICS", u"a.ics", u"notes.txt"}},
        {u"\\*", {u"calendar", u"icons.bmp", u"settings.vol"}},
        {u"\\missing.bmp", {}},
        {u"\\..\\icons.bmp", {}},
    };
    for (const auto& search : kSearches)
        EXPECT_EQ(Found(search.pattern), search.expected) << search.expected.size();

    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(u"\\icons.bmp", &data);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(search);
    search = FindFirstFileW(u"\\cal*", &data);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);
}

// A missing file in an existing folder and a missing folder give different errors.
TEST_F(DeviceFolderTest, ReportsWhyNothingWasFound) {
    WIN32_FIND_DATAW data{};
    EXPECT_EQ(FindFirstFileW(u"\\nothing.bmp", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(u"\\nowhere\\x.bmp", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FindNextFileW(nullptr, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
