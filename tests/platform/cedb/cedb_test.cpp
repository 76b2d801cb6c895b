/*
 * Exercises the Windows CE property database calls against volume files in a temporary device
 * folder, from mounting to reading back. A mount fills in a CEGUID that creating and opening
 * databases need; an opened handle has one sort order and a position, which reads advance when it
 * was opened with CEDB_AUTOINCREMENT. Handles are closed before their volume is unmounted.
 * VolumeTest keeps one volume mounted and shares one growing read buffer, while the tests on
 * DeviceFolderTest mount for themselves because the mount or the file is what they check. Failures
 * are told apart by GetLastError, read before another call can change it.
 */
#include "platform/cedb/cedb.h"

#include <sqlite3.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/platform/cedb/device_folder.h"

namespace {

// The low word is the type and the high word the property's number. The numbers rise from name to
// count, and a record read with all its properties returns them in that order.
constexpr CEPROPID kName = 0x000A001F;   // MAKELONG(CEVT_LPWSTR, 10)
constexpr CEPROPID kColor = 0x000B0003;  // MAKELONG(CEVT_I4, 11)
constexpr CEPROPID kIcon = 0x000C0002;   // MAKELONG(CEVT_I2, 12)
constexpr CEPROPID kCount = 0x000D0013;  // MAKELONG(CEVT_UI4, 13)

// Keeps only the pointer, so the text must live until the write is done. A null text serves where
// the value itself doesn't matter, as when a property is deleted.
CEPROPVAL Text(CEPROPID propid, const char16_t* text) {
    CEPROPVAL value{};
    value.propid = propid;
    value.val.lpwstr = const_cast<LPWSTR>(text);
    return value;
}
CEPROPVAL Number(CEPROPID propid, LONG number) {
    CEPROPVAL value{};
    value.propid = propid;
    value.val.lVal = number;
    // The members of val share their storage, and a CEVT_I2 property uses the 16-bit one. -1
    // becomes 0xFFFF there.
    if (TypeFromPropID(propid) == CEVT_I2) value.val.iVal = static_cast<SHORT>(number);
    return value;
}

// One record as read back: its properties by identifier.
struct Record {
    // Zero means that nothing was read: the end of the records or an error.
    CEOID oid = 0;
    // The values are copies, but their text pointers still lead into the fixture's read buffer.
    // Take the texts out before the next read, which overwrites or moves that buffer.
    std::vector<CEPROPVAL> values;
    // Gives "(none)" for a property that is absent or flagged as not found, so the test fails with
    // a readable text instead of following a bad pointer.
    std::u16string text(CEPROPID propid) const {
        for (const CEPROPVAL& v : values)
            if (v.propid == propid && !(v.wFlags & CEDB_PROPNOTFOUND)) return v.val.lpwstr;
        return u"(none)";
    }
    LONG number(CEPROPID propid) const {
        for (const CEPROPVAL& v : values)
            if (v.propid == propid)
                return TypeFromPropID(propid) == CEVT_I2 ? v.val.iVal : v.val.lVal;
        // A number that no test here stores, so a missing property cannot pass for a stored one.
        return 12345;
    }
};

// Gives a test one mounted volume, with helpers that shorten the calls. A test that unmounts
// volume_ itself has to mount it again, since TearDown unmounts it.
class VolumeTest : public DeviceFolderTest {
protected:
    void SetUp() override {
        DeviceFolderTest::SetUp();
        // OPEN_ALWAYS creates the volume, as the folder has none yet.
        ASSERT_TRUE(CeMountDBVol(&volume_, const_cast<LPWSTR>(u"\\settings.vol"), OPEN_ALWAYS));
    }
    void TearDown() override {
        // The buffer comes from the local heap through CEDB_ALLOWREALLOC and stays null in a test
        // that never reads.
        if (buffer_) LocalFree(buffer_);
        CeUnmountDBVol(&volume_);
        DeviceFolderTest::TearDown();
    }

    CEOID createDatabase(const char16_t* name, std::initializer_list<SORTORDERSPEC> sorts) {
        CEDBASEINFO info{};
        // Tells the call which fields of the structure are filled in.
        info.dwFlags = CEDB_VALIDCREATE;
        // Copies at most one less than the array holds, so the zero from the initialisation always
        // ends the name.
        std::u16string(name).copy(info.szDbaseName, CEDB_MAXDBASENAMELEN - 1);
        info.wNumSortOrder = static_cast<WORD>(sorts.size());
        // The copy has no limit of its own: pass no more sort orders than rgSortSpecs holds. Four
        // is the largest number used here.
        std::copy(sorts.begin(), sorts.end(), info.rgSortSpecs);
        return CeCreateDatabaseEx(&volume_, &info);
    }
    // Works in two ways. With an identifier the name may be null; with oid at 0 the database is
    // looked up by name and oid receives its identifier. Reads through the handle step on to the
    // next record.
    HANDLE open(CEOID& oid, const char16_t* name, CEPROPID sort) {
        return CeOpenDatabaseEx(&volume_, &oid, const_cast<LPWSTR>(name), sort, CEDB_AUTOINCREMENT,
                                nullptr);
    }
    // Reads the record at the position with every property, into the buffer
    // this test keeps across reads as the program does.
    Record read(HANDLE database) {
        WORD count = 0;
        Record record;
        // The null list of properties asks for all of them, and count then returns how many there
        // are. The call may replace buffer_ and bufferSize_, so both are passed by address.
        record.oid =
            CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer_, &bufferSize_);
        if (record.oid) {
            const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer_);
            record.values.assign(values, values + count);
        }
        return record;
    }
    // Reads from the current position, not from the start, to the end and leaves the handle there.
    // To read again, seek to the beginning first.
    std::vector<std::u16string> names(HANDLE database, CEPROPID propid = kName) {
        std::vector<std::u16string> result;
        for (Record record = read(database); record.oid; record = read(database))
            result.push_back(record.text(propid));
        // Zero also comes back on failure, so this makes sure the loop ended because the records
        // ran out.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
        return result;
    }

    CEGUID volume_{};
    LPBYTE buffer_ = nullptr;
    DWORD bufferSize_ = 0;
};

// The way the category colours are kept: create on first use, then add
// records one property at a time, then read them back sorted by name.
TEST_F(VolumeTest, KeepsRecordsAndReadsThemInCaseSensitiveNameOrder) {
    // The device path \settings.vol lands directly in the test's folder.
    EXPECT_TRUE(std::filesystem::exists(folder_ / "settings.vol"));
    CEOID oid = 0;
    // A missing database is reported and not created by opening it.
    EXPECT_EQ(open(oid, u"categoryprops", kName), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    oid = createDatabase(u"categoryprops", {{kName, 0}});
    ASSERT_NE(oid, 0u);
    HANDLE database = open(oid, nullptr, kName);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);

    // Saved out of order on purpose. The expected order follows the character codes: B (0x42), Zed
    // (0x5A), a (0x61), b (0x62), then the a with dots (0xE4).
    const struct {
        const char16_t* name;
        LONG color, icon;
    } kSaved[] = {{u"b", 1, 2}, {u"B", 3, 4}, {u"a", 5, -1}, {u"Zed", 7, 8}, {u"\u00E4hm", 9, 10}};
    for (const auto& saved : kSaved) {
        CEPROPVAL name = Text(kName, saved.name), color = Number(kColor, saved.color),
                  icon = Number(kIcon, saved.icon);
        // Record 0 asks for a new record and returns its identifier; the next two writes pass that
        // identifier and so add to the same record.
        const CEOID record = CeWriteRecordProps(database, 0, 1, &name);
        ASSERT_NE(record, 0u);
        EXPECT_EQ(CeWriteRecordProps(database, record, 1, &color), record);
        EXPECT_EQ(CeWriteRecordProps(database, record, 1, &icon), record);
    }
    CloseHandle(database);
    // After the unmount and the new mount, what is read below has to come from the file.
    ASSERT_TRUE(CeUnmountDBVol(&volume_));

    ASSERT_TRUE(CeMountDBVol(&volume_, const_cast<LPWSTR>(u"\\settings.vol"), OPEN_ALWAYS));
    oid = 0;
    database = open(oid, u"CategoryProps", kName);  // names compare without letter case
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    CEOIDINFO info{};
    ASSERT_TRUE(CeOidGetInfoEx(&volume_, oid, &info));
    EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
    EXPECT_EQ(info.infDatabase.wNumRecords, 5);
    // The name keeps the letter case it was created with, although it was opened with another.
    EXPECT_EQ(std::u16string(info.infDatabase.szDbaseName), u"categoryprops");

    // This read steps past "B", which is why the list of names below starts with "Zed".
    const Record first = read(database);
    EXPECT_EQ(first.text(kName), u"B");
    // Three separate writes ended up as three properties of a single record.
    ASSERT_EQ(first.values.size(), 3u);
    EXPECT_EQ(first.number(kColor), 3);
    EXPECT_EQ(first.number(kIcon), 4);
    EXPECT_EQ(names(database), (std::vector<std::u16string>{u"Zed", u"a", u"b", u"\u00E4hm"}));
    CEOIDINFO recordInfo{};
    ASSERT_TRUE(CeOidGetInfoEx(&volume_, first.oid, &recordInfo));
    EXPECT_EQ(recordInfo.wObjType, OBJTYPE_RECORD);
    EXPECT_EQ(recordInfo.infRecord.oidParent, oid);
    CloseHandle(database);
}

TEST_F(VolumeTest, WritingARecordChangesOnlyThePropertiesGiven) {
    CEOID oid = createDatabase(u"categoryprops", {{kName, 0}});
    HANDLE database = open(oid, nullptr, kName);
    CEPROPVAL values[] = {Text(kName, u"Business"), Number(kColor, 0x00FF00), Number(kIcon, 3)};
    const CEOID record = CeWriteRecordProps(database, 0, 3, values);
    CEPROPVAL icon = Number(kIcon, -1);
    EXPECT_EQ(CeWriteRecordProps(database, record, 1, &icon), record);

    // The local variable hides the helper of the same name, so the helper needs this-> here and
    // below.
    const Record read = this->read(database);
    EXPECT_EQ(read.oid, record);
    ASSERT_EQ(read.values.size(), 3u);
    EXPECT_EQ(read.number(kColor), 0x00FF00);
    EXPECT_EQ(read.number(kIcon), -1);  // a 16-bit icon of 0xFFFF
    CEPROPVAL removal = Text(kColor, nullptr);
    // The flag alone marks the property for removal; the null text is only a filler, even though
    // the colour is a number.
    removal.wFlags = CEDB_PROPDELETE;
    EXPECT_EQ(CeWriteRecordProps(database, record, 1, &removal), record);
    // The read above moved past the only record, so go back before reading it again.
    CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
    EXPECT_EQ(this->read(database).values.size(), 2u);

    // Type 64 is not one the volume can store, so the write is refused as a whole.
    CEPROPVAL unknownType = Number(MAKELONG(64, 20), 1);
    EXPECT_EQ(CeWriteRecordProps(database, record, 1, &unknownType), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CeWriteRecordProps(database, 123456, 1, &icon), 0u);  // no such record
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CEOIDINFO info{};
    CeOidGetInfoEx(&volume_, oid, &info);
    // Neither refused write left a record behind.
    EXPECT_EQ(info.infDatabase.wNumRecords, 1);
    CloseHandle(database);
}

// Many new records in one write: each as CeWriteRecordProps would make it,
// and a value the volume cannot keep in any of them writes none.
TEST_F(VolumeTest, WritesManyNewRecordsWholeOrNotAtAll) {
    CEOID oid = createDatabase(u"many", {{kName, CEDB_SORT_CASEINSENSITIVE}});
    HANDLE database = open(oid, nullptr, kName);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    // An existing record shows that the refused writes neither add to the database nor disturb
    // what is there.
    CEPROPVAL before = Text(kName, u"m");
    ASSERT_NE(CeWriteRecordProps(database, 0, 1, &before), 0u);
    // The first record is good and the fault is in the second. If records were kept one by one,
    // "a" would turn up in the names below.
    const std::vector<std::vector<CEPROPVAL>> refused = {
        {Text(kName, u"a")}, {Text(kName, u"b"), Number(MAKELONG(64, 20), 1)}};
    EXPECT_FALSE(device::WriteNewRecords(database, refused));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A record without properties is refused as well, and it takes the good one before it down
    // with it.
    EXPECT_FALSE(device::WriteNewRecords(database, {{Text(kName, u"a")}, {}}));
    EXPECT_EQ(names(database), std::vector<std::u16string>{u"m"});

    ASSERT_TRUE(device::WriteNewRecords(
        database,
        {{Text(kName, u"Zed"), Number(kColor, 7)}, {Text(kName, u"b")}, {Text(kName, u"A")}}));
    // names() has run to the end, so the position must go back first.
    CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
    EXPECT_EQ(names(database), (std::vector<std::u16string>{u"A", u"b", u"m", u"Zed"}));
    // Positions start at 0, so 3 is "Zed", the last of four. Its colour shows that the values
    // stayed with their own record.
    CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 3, nullptr);
    EXPECT_EQ(read(database).number(kColor), 7);
    // Nothing to write counts as success.
    EXPECT_TRUE(device::WriteNewRecords(database, {}));
    CloseHandle(database);
    EXPECT_FALSE(device::WriteNewRecords(database, {{Text(kName, u"x")}}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(VolumeTest, HonoursEverySortOrder) {
    // Four orders on one database, each with a different flag; opening a handle picks one by its
    // property.
    const CEOID oid = createDatabase(u"sorted", {{kName, CEDB_SORT_CASEINSENSITIVE},
                                                 {kColor, CEDB_SORT_DESCENDING},
                                                 {kCount, CEDB_SORT_UNKNOWNFIRST},
                                                 {kIcon, 0}});
    // open() takes the identifier by reference, and the constant cannot be passed.
    CEOID dummy = oid;
    HANDLE writer = open(dummy, nullptr, kName);
    const struct {
        const char16_t* name;
        LONG color;
        ULONG count;  // 0: none
        bool hasIcon;
    } kRecords[] = {{u"b", -5, 7, true},
                    {u"A", 100, 0, false},
                    {u"a", 0, 0xFFFFFFF0, true},
                    {u"C", 100, 2, true}};
    for (const auto& r : kRecords) {
        std::vector<CEPROPVAL> values = {Text(kName, r.name), Number(kColor, r.color)};
        // A count of 0 or a missing icon leaves the property out altogether, which makes it
        // "unknown" to the sort; it is not stored as 0.
        if (r.count) values.push_back(Number(kCount, static_cast<LONG>(r.count)));
        if (r.hasIcon) values.push_back(Number(kIcon, 1));
        ASSERT_NE(CeWriteRecordProps(writer, 0, static_cast<WORD>(values.size()), values.data()),
                  0u);
    }
    CloseHandle(writer);

    // Equal keys keep the order of creation, b, A, a, C. By colour A and C tie at 100 and A was
    // made first, then come 0 and -5. By count A has none, then 2, 7 and 0xFFFFFFF0, which would
    // come before 2 if it were read as -16. By icon the three with value 1 tie and A, without one,
    // is last.
    const struct {
        CEPROPID sort;
        std::vector<std::u16string> expected;
    } kOrders[] = {
        {kName, {u"A", u"a", u"b", u"C"}},   // without letter case; equal keys by creation
        {kColor, {u"A", u"C", u"a", u"b"}},  // descending, numbers signed
        {kCount, {u"A", u"C", u"b", u"a"}},  // unknown first, unsigned
        {kIcon, {u"b", u"a", u"C", u"A"}},   // unknown last
        {0, {u"A", u"a", u"b", u"C"}},       // the first sort order
    };
    for (const auto& order : kOrders) {
        CEOID id = oid;
        HANDLE database = open(id, nullptr, order.sort);
        ASSERT_NE(database, INVALID_HANDLE_VALUE) << order.sort;
        EXPECT_EQ(names(database), order.expected) << std::hex << order.sort;
        CloseHandle(database);
    }
    CEOID id = oid;
    // The type is text like that of kName, but no sort order uses this property.
    EXPECT_EQ(open(id, nullptr, 0x00FF001F), INVALID_HANDLE_VALUE);  // not a sort order
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(VolumeTest, ReadsIntoBuffersAsTheFlagsAllow) {
    // Without a sort order the records are read as they were created, so the long name comes
    // first.
    CEOID oid = createDatabase(u"db", {});
    HANDLE database = open(oid, nullptr, 0);
    CEPROPVAL values[] = {Text(kName, u"a rather long category name"), Number(kColor, 42)};
    CeWriteRecordProps(database, 0, 2, values);
    CEPROPVAL second = Text(kName, u"x");
    CeWriteRecordProps(database, 0, 1, &second);

    // Without reallocation a small buffer is refused and the position stays.
    BYTE small[16];
    LPBYTE buffer = small;
    DWORD size = sizeof small;
    WORD count = 0;
    EXPECT_EQ(CeReadRecordProps(database, 0, &count, nullptr, &buffer, &size), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size needed is reported back: two values, then the 27 letters of the name and its ending
    // zero.
    EXPECT_EQ(size, 2 * sizeof(CEPROPVAL) + 28 * sizeof(WCHAR));

    // With it the buffer grows, and its texts point inside it.
    buffer = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, 8));
    size = 8;
    // Success with two properties also shows that the refused read did not skip the record.
    ASSERT_NE(CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), 0u);
    ASSERT_EQ(count, 2);
    // Taken anew after the call, and again after the next one, because growing may move the
    // buffer.
    const auto* read = reinterpret_cast<const CEPROPVAL*>(buffer);
    ASSERT_EQ(read[0].propid, kName);  // in the order of their identifiers
    EXPECT_EQ(std::u16string(read[0].val.lpwstr), u"a rather long category name");
    // Texts lie in the same block as the values, so freeing the buffer frees them too.
    EXPECT_GE(reinterpret_cast<LPBYTE>(read[0].val.lpwstr), buffer);
    EXPECT_LT(reinterpret_cast<LPBYTE>(read[0].val.lpwstr), buffer + size);
    EXPECT_EQ(read[1].propid, kColor);
    EXPECT_EQ(read[1].val.lVal, 42);

    // Named properties, one of them missing from the record.
    CEPROPID wanted[] = {kIcon, kName};
    // With a list, count goes in as its length.
    count = 2;
    ASSERT_NE(CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, wanted, &buffer, &size), 0u);
    read = reinterpret_cast<const CEPROPVAL*>(buffer);
    // A missing property still takes its place in the answer, marked by the flag, so the result
    // lines up with the list.
    EXPECT_EQ(read[0].wFlags, CEDB_PROPNOTFOUND);
    EXPECT_EQ(read[0].propid, kIcon);
    EXPECT_EQ(std::u16string(read[1].val.lpwstr), u"x");

    EXPECT_EQ(CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    // LocalFree returns null when it succeeds.
    EXPECT_EQ(LocalFree(buffer), nullptr);
    CloseHandle(database);
}

TEST_F(VolumeTest, SeeksByIndexAndByIdentifier) {
    CEOID oid = createDatabase(u"db", {{kName, 0}});
    HANDLE database = open(oid, nullptr, kName);
    std::vector<CEOID> records;
    // Created as c, a, b but sorted as a, b, c, so a record's place in this vector differs from
    // its index in the database.
    for (const char16_t* name : {u"c", u"a", u"b"}) {
        CEPROPVAL value = Text(kName, name);
        records.push_back(CeWriteRecordProps(database, 0, 1, &value));
    }
    // Starts with a value no seek here gives, so the checks show that the call filled it in.
    DWORD index = 99;
    EXPECT_EQ(CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 2, &index), records[0]);  // "c"
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(read(database).text(kName), u"c");
    // The index returned is the place in the sort order: "a" was created second but stands at 0.
    EXPECT_EQ(CeSeekDatabase(database, CEDB_SEEK_CEOID, records[1], &index), records[1]);
    EXPECT_EQ(index, 0u);
    // Reading on from "a" lists the three records, so the seek moved the position.
    EXPECT_EQ(names(database), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The last index is 2, so 3 is just past the end and finds no record.
    EXPECT_EQ(CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 3, &index), 0u);
    EXPECT_EQ(CeSeekDatabase(database, CEDB_SEEK_CEOID, 424242, &index), 0u);
    CloseHandle(database);
    EXPECT_EQ(CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, &index), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(VolumeTest, RecordsWrittenSurviveACrash) {
    // The child shares the folder on disk but has its own memory, so what it leaves unsaved is
    // lost with it.
    const pid_t child = fork();
    if (child == 0) {
        CEGUID guid;
        CEOID oid = 0;
        HANDLE database = MountWithNewDatabase(guid, u"\\crash.vol", u"db", oid);
        CEPROPVAL value = Text(kName, u"kept");
        CeWriteRecordProps(database, 0, 1, &value);
        // Ends the process at once, without destructors or exit handlers that could still save
        // something.
        _exit(0);  // no close, no unmount
    }
    int status = 0;
    // Wait until the child is gone before opening its file.
    waitpid(child, &status, 0);
    CEGUID guid;
    // OPEN_EXISTING, so that a missing file fails here and is not replaced by an empty volume.
    ASSERT_TRUE(CeMountDBVol(&guid, const_cast<LPWSTR>(u"\\crash.vol"), OPEN_EXISTING));
    CEOID oid = 0;
    HANDLE database = CeOpenDatabaseEx(&guid, &oid, const_cast<LPWSTR>(u"db"), 0, 0, nullptr);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    EXPECT_EQ(read(database).text(kName), u"kept");
    CloseHandle(database);
    CeUnmountDBVol(&guid);
}

TEST_F(DeviceFolderTest, MountsAsTheFlagsSay) {
    // The rows run in order in one folder and build on each other: the file is missing, is
    // created, stops a second CREATE_NEW, and then opens. An error is compared only for rows that
    // must fail.
    const struct {
        const char16_t* path;
        DWORD flags;
        bool mounts;
        DWORD error;
    } kMounts[] = {
        {u"\\new.vol", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"\\new.vol", CREATE_NEW, true, 0},
        {u"\\new.vol", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {u"\\new.vol", OPEN_EXISTING, true, 0},
        {u"\\new.vol", CREATE_ALWAYS, false, ERROR_INVALID_PARAMETER},
        {u"\\..\\outside.vol", OPEN_ALWAYS, false, ERROR_INVALID_PARAMETER},
        {u"\\missing\\x.vol", OPEN_ALWAYS, false, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& mount : kMounts) {
        CEGUID guid{};
        // Clears the error of the row before, so that it cannot satisfy this one.
        SetLastError(0);
        EXPECT_EQ(CeMountDBVol(&guid, const_cast<LPWSTR>(mount.path), mount.flags), mount.mounts)
            << std::string(mount.path, mount.path + 3) << mount.flags;
        if (mount.mounts)
            EXPECT_TRUE(CeUnmountDBVol(&guid));
        else
            EXPECT_EQ(GetLastError(), mount.error) << mount.flags;
    }
    // An identifier that no mount has returned here.
    CEGUID stranger{77, 0, 0, 0};
    EXPECT_FALSE(CeUnmountDBVol(&stranger));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Writes a SQLite file that is not one of our volumes.
void WriteForeignDatabase(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Closed before the caller reads the file's bytes, so that the file is complete.
    sqlite3_close(db);
}

TEST_F(DeviceFolderTest, RefusesAFileThatIsNoVolumeAndLeavesItAlone) {
    const std::filesystem::path file = folder_ / "settings.vol";
    // Three databases that SQLite can open but that are no volumes: one with some other table, one
    // with the right format name but version 99, and one whose volume table has no row.
    const char* kForeign[] = {
        "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('mine');",
        "CREATE TABLE volume(format TEXT, version INTEGER); INSERT INTO volume VALUES "
        "('pellucan-cedb', 99);",
        "CREATE TABLE volume(format TEXT, version INTEGER);",
    };
    // Two files that are not databases at all. The second starts with a zero byte, so its length
    // of 10 must be given.
    std::vector<std::string> contents = {"just some text\n", std::string("\0\1\2\3SQLite", 10)};
    for (const char* sql : kForeign) {
        std::filesystem::remove(file);
        WriteForeignDatabase(file, sql);
        // Only the bytes are kept; the loop below writes each file anew.
        contents.push_back(fileBytes(file));
    }
    for (const std::string& content : contents) {
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << content;
        CEGUID guid{};
        // OPEN_ALWAYS may create a missing file, but it must not replace one that is there.
        EXPECT_FALSE(CeMountDBVol(&guid, const_cast<LPWSTR>(u"\\settings.vol"), OPEN_ALWAYS));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        EXPECT_EQ(fileBytes(file), content);
        // Lists the folder to show that the refused mount left no extra file, such as a journal,
        // beside the original.
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            files.push_back(entry.path().filename());
        EXPECT_EQ(files, std::vector<std::filesystem::path>{"settings.vol"});
    }
}

// A volume damaged after it was written (a bad disk, a partial copy): it
// mounts or not, but reading it ends with an error and the file stays as
// it was.
TEST_F(DeviceFolderTest, ADamagedVolumeReadsToAnErrorAndIsKept) {
    const std::filesystem::path file = folder_ / "damaged.vol";
    CEGUID guid{};
    CEOID oid = 0;
    HANDLE database = MountWithNewDatabase(guid, u"\\damaged.vol", u"db", oid);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    // Forty texts of 1000 characters make the file far larger than 8192 bytes, which the second
    // kind of damage below needs for its sizes to work out.
    const std::u16string text(1000, u'x');
    for (int i = 0; i < 40; ++i) {
        CEPROPVAL value = Text(kName, text.c_str());
        ASSERT_NE(CeWriteRecordProps(database, 0, 1, &value), 0u);
    }
    CloseHandle(database);
    CeUnmountDBVol(&guid);
    const std::string whole = fileBytes(file);
    // The first copy is cut off at half its length. The second keeps its length and its first 8192
    // bytes, but the rest is overwritten with 0xFF.
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2),
          whole.substr(0, 8192) + std::string(whole.size() - 8192, '\xFF')}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        // Refusing the mount or the database is also accepted; the checks inside apply only when
        // both open.
        if (CeMountDBVol(&guid, const_cast<LPWSTR>(u"\\damaged.vol"), OPEN_EXISTING)) {
            oid = 0;
            database = CeOpenDatabaseEx(&guid, &oid, const_cast<LPWSTR>(u"db"), 0, 0, nullptr);
            if (database != INVALID_HANDLE_VALUE) {
                WORD count = 0;
                // Starting from null with size 0 leaves the allocation to the read call.
                LPBYTE buffer = nullptr;
                DWORD size = 0;
                int records = 0;
                while (
                    CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size))
                    ++records;
                // Damage must end the reading as an error. The ordinary end of the records would
                // pass a partial list off as complete.
                EXPECT_NE(GetLastError(), ERROR_NO_MORE_ITEMS) << records;
                if (buffer) LocalFree(buffer);
                CloseHandle(database);
            }
            CeUnmountDBVol(&guid);
        }
        // Checked whether or not the mount succeeded, and only after the unmount, so a repair or a
        // late write would show.
        EXPECT_EQ(fileBytes(file), damaged);
    }
}

}  // namespace
