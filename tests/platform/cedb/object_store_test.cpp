/*
 * Checks the object store through the Windows CE database calls: a new device's category names,
 * names added to them, and the search for databases by type. Categories() finds the database,
 * opens it and reads its records into strings, so the tests can compare plain lists. The store in
 * use follows the PELLUCAN_HOME variable, which one test switches between two folders.
 */
#include <string>
#include <vector>

#include "platform/cedb/cedb.h"
#include "tests/platform/cedb/device_folder.h"

namespace {

// Finds the categories database as the program does: the first database of
// the object store whose name contains "Categories Database".
CEOID FindCategoriesDatabase() {
    HANDLE search = CeFindFirstDatabase(0);
    EXPECT_NE(search, INVALID_HANDLE_VALUE);
    CEOID found = 0;
    // A match ends the loop through its condition, after one further step of the search whose
    // result is dropped.
    for (CEOID oid = CeFindNextDatabase(search); oid && !found; oid = CeFindNextDatabase(search)) {
        CEOIDINFO info{};
        EXPECT_TRUE(CeOidGetInfo(oid, &info));
        if (std::u16string_view(info.infDatabase.szDbaseName).find(u"Categories Database") !=
            std::u16string_view::npos)
            found = oid;
    }
    CloseHandle(search);
    return found;
}

std::vector<std::u16string> Categories() {
    CEOID oid = FindCategoriesDatabase();
    // CEDB_AUTOINCREMENT moves on to the next record after a read, so the loop below needs no seek
    // of its own.
    HANDLE database = CeOpenDatabase(&oid, nullptr, 0, CEDB_AUTOINCREMENT, nullptr);
    EXPECT_NE(database, INVALID_HANDLE_VALUE);
    CEOIDINFO info{};
    CeOidGetInfo(oid, &info);
    CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
    std::vector<std::u16string> names;
    // Null and 0 to begin with: CEDB_ALLOWREALLOC lets the read allocate and grow this one buffer,
    // which LocalFree releases at the end.
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    for (int i = 0; i < info.infDatabase.wNumRecords; ++i) {
        WORD count = 0;
        EXPECT_NE(CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size,
                                      nullptr),
                  0u);
        const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
        // Copies the text out, since lpwstr points into the buffer that the next read reuses.
        for (WORD k = 0; k < count; ++k)
            if (TypeFromPropID(values[k].propid) == CEVT_LPWSTR)
                names.push_back(values[k].val.lpwstr);
    }
    LocalFree(buffer);
    CloseHandle(database);
    return names;
}

TEST_F(DeviceFolderTest, ANewDeviceKnowsFourCategories) {
    EXPECT_EQ(Categories(),
              (std::vector<std::u16string>{u"Business", u"Holiday", u"Personal", u"Seasonal"}));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "objectstore.db"));
}

TEST_F(DeviceFolderTest, CategoriesAddedStaySortedAndOnTheDevice) {
    CEOID oid = FindCategoriesDatabase();
    HANDLE database = CeOpenDatabase(&oid, nullptr, 0, 0, nullptr);
    // The mixed case matters: by character code "Zoo" would come before "anniversary", but the
    // order expected below ignores case.
    for (const char16_t* name : {u"anniversary", u"Zoo"}) {
        CEPROPVAL value{};
        value.propid = device::kCategoryNameProperty;
        value.val.lpwstr = const_cast<LPWSTR>(name);
        EXPECT_NE(CeWriteRecordProps(database, 0, 1, &value), 0u);
    }
    CloseHandle(database);
    EXPECT_EQ(Categories(), (std::vector<std::u16string>{u"anniversary", u"Business", u"Holiday",
                                                         u"Personal", u"Seasonal", u"Zoo"}));

    // Another device folder is another device.
    const std::filesystem::path other = folder_ / "other";
    std::filesystem::create_directories(other);
    // Categories() looks the database up afresh on each call, so it follows the variable: four
    // names here, six again once the first folder is back.
    setenv("PELLUCAN_HOME", other.c_str(), 1);
    EXPECT_EQ(Categories().size(), 4u);
    setenv("PELLUCAN_HOME", folder_.c_str(), 1);
    EXPECT_EQ(Categories().size(), 6u);
}

TEST_F(DeviceFolderTest, EnumeratesDatabasesOfAType) {
    CEGUID store;
    CREATE_SYSTEMGUID(&store);
    CEDBASEINFO info{};
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE;
    // copy() writes no terminator; the zeroed info supplies it after the five characters.
    std::u16string(u"typed").copy(info.szDbaseName, 5);
    info.dwDbaseType = 7;
    const CEOID typed = CeCreateDatabaseEx(&store, &info);
    ASSERT_NE(typed, 0u);
    EXPECT_EQ(CeCreateDatabaseEx(&store, &info), 0u);  // the name is taken
    HANDLE search = CeFindFirstDatabaseEx(&store, 7);
    EXPECT_EQ(CeFindNextDatabaseEx(search, &store), typed);
    EXPECT_EQ(CeFindNextDatabaseEx(search, &store), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    CloseHandle(search);
    CEOIDINFO unknown{};
    EXPECT_FALSE(CeOidGetInfo(999999, &unknown));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
