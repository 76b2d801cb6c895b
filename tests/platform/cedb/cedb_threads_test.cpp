/*
 * Lets three writers and one reader work on the same database at once, each through its own
 * handle, and then counts the records. The volume is mounted and the database created before the
 * threads start, and all threads are joined before the count and the unmount.
 */
#include <string>
#include <thread>
#include <vector>

#include "platform/cedb/cedb.h"
#include "tests/platform/cedb/device_folder.h"

namespace {

// The render thread and the user-interface thread may use the store at once.
TEST_F(DeviceFolderTest, ThreadsWritingAndReadingAtOnceLoseNothing) {
    CEGUID guid;
    ASSERT_TRUE(CeMountDBVol(&guid, const_cast<LPWSTR>(u"\\settings.vol"), OPEN_ALWAYS));
    CEDBASEINFO info{};
    info.dwFlags = CEDB_VALIDCREATE;
    std::u16string(u"shared").copy(info.szDbaseName, 6);
    info.wNumSortOrder = 1;
    info.rgSortSpecs[0] = {0x000A001F, 0};
    CEOID oid = CeCreateDatabaseEx(&guid, &info);
    ASSERT_NE(oid, 0u);

    constexpr int kWriters = 3, kRecords = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            CEOID id = oid;
            HANDLE database = CeOpenDatabaseEx(&guid, &id, nullptr, 0x000A001F, 0, nullptr);
            for (int n = 0; n < kRecords; ++n) {
                // Names run from t0-a to t2-o, so no two records share a key.
                std::u16string name = u"t" + std::u16string(1, u'0' + t) + u"-" +
                                      std::u16string(1, static_cast<char16_t>(u'a' + n));
                CEPROPVAL value{};
                value.propid = 0x000A001F;
                value.val.lpwstr = name.data();
                EXPECT_NE(CeWriteRecordProps(database, 0, 1, &value), 0u);
            }
            CloseHandle(database);
        });
    }
    threads.emplace_back([&] {
        CEOID id = oid;
        HANDLE database =
            CeOpenDatabaseEx(&guid, &id, nullptr, 0x000A001F, CEDB_AUTOINCREMENT, nullptr);
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        // How many records a pass meets depends on timing and is not checked; each one read must
        // have exactly its one property.
        for (int pass = 0; pass < 20; ++pass) {
            CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
            WORD count = 0;
            while (CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size))
                EXPECT_EQ(count, 1);
        }
        LocalFree(buffer);
        CloseHandle(database);
    });
    for (std::thread& thread : threads) thread.join();

    CEOIDINFO result{};
    ASSERT_TRUE(CeOidGetInfoEx(&guid, oid, &result));
    // 3 writers times 15 records makes 45; a lost write would lower the count.
    EXPECT_EQ(result.infDatabase.wNumRecords, kWriters * kRecords);
    CeUnmountDBVol(&guid);
}

}  // namespace
