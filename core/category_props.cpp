/*
 * Keeps the categories' names, colours and icons as records of a database inside a volume file in
 * the program's folder. Each load or save mounts the volume, opens the database through
 * OpenCreateDB, which creates it when missing, walks the records in turn and closes everything
 * again. Once OpenCategoryDatabase has answered 1, every way out must pass through
 * CloseCategoryDatabase, which also frees the buffer shared by the reads.
 */
#include "core/category_props.h"

#include <string_view>

#include "core/settings.h"
#include "platform/base/local_memory.h"
#include "platform/base/text.h"
#include "platform/shell/shell.h"

namespace {

constexpr const WCHAR* kVolumeFileName = u"\\settings.vol";
// The file's name with its backslash takes 13 characters and the closing zero one more, so 16
// leave room behind the folder.
constexpr int kVolumePathLength = kProgramFolderLength + 16;

void ShowError(LPCWSTR text, LPCWSTR title = u"Error", HWND owner = nullptr) {
    MessageBoxW(owner, text, title, MB_OK);
}

// Mounts "settings.vol" of the program's folder, creating the file when it
// is missing; answers 1 when mounted.
int MountSettingsVolume(CEGUID* volume) {
    WCHAR path[kVolumePathLength] = {};
    GetProgramFolder(path);
    const std::size_t folderLength = device::TextLength(path);
    // Writes over the folder's closing zero; the capacity passed is only what remains of the path
    // behind it.
    device::CopyText(kVolumeFileName, path + folderLength, kVolumePathLength - folderLength);
    if (CeMountDBVol(volume, path, OPEN_ALWAYS)) return 1;
    switch (GetLastError()) {
        case ERROR_DISK_FULL:
            ShowError(u"Database mount failed: Disk Full");
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
            ShowError(u"Database mount failed: Not Enough Memory");
            break;
        case ERROR_INVALID_PARAMETER:
            ShowError(u"Database mount failed: Invalid Parameter");
            break;
        default:
            break;
    }
    return 0;
}

// The mounted volume and its open "categoryprops" database, for one load or
// save; `database` is INVALID_HANDLE_VALUE when it could not be opened.
struct CategoryDatabase {
    CEGUID volume;
    HANDLE database;
    // The number of records at opening; it bounds the reading loops.
    DWORD count;
};

int OpenCategoryDatabase(CategoryDatabase& opened) {
    if (!MountSettingsVolume(&opened.volume)) return 0;
    CEOID identifier = 0;
    opened.database = OpenCreateDB(&opened.volume, &identifier, nullptr, &opened.count,
                                   kCategoryDatabaseName, kCategoryNameProp);
    if (opened.database != INVALID_HANDLE_VALUE) return 1;
    ShowError(u"Error in call to OpenCreateDB");
    // Callers close only what was opened with an answer of 1, so the mount has to be undone here.
    CeUnmountDBVol(&opened.volume);
    return 0;
}

void CloseCategoryDatabase(CategoryDatabase& opened, LPBYTE propertyBuffer) {
    if (propertyBuffer != nullptr) LocalFree(propertyBuffer);
    // The database lives in the volume, so its handle is closed before the volume is unmounted.
    CloseHandle(opened.database);
    CeUnmountDBVol(&opened.volume);
}

// Reads the next record into `record`, keeping what its properties leave
// unset; answers the record's identifier, or 0 after showing the failure.
CEOID ReadNextRecord(HANDLE database, LPBYTE* buffer, DWORD* size, CategoryProps& record) {
    WORD propertyCount = 0;
    const CEOID identifier =
        CeReadRecordProps(database, CEDB_ALLOWREALLOC, &propertyCount, nullptr, buffer, size);
    if (identifier == 0) {
        ShowError(u"Failed to read record", u"error");
        return 0;
    }
    // Taken from `*buffer` only after the read, since the read may have moved the block to enlarge
    // it.
    const CEPROPVAL* values = reinterpret_cast<const CEPROPVAL*>(*buffer);
    for (WORD i = 0; i < propertyCount; ++i) {
        const CEPROPVAL& value = values[i];
        if (value.wFlags & CEDB_PROPNOTFOUND) continue;
        // The name is copied because its pointer leads into the buffer, which the next read uses
        // again.
        if (value.propid == kCategoryNameProp)
            device::CopyText(value.val.lpwstr, record.name, kCategoryNameLength);
        else if (value.propid == kCategoryColorProp)
            record.color = static_cast<COLORREF>(value.val.lVal);
        else if (value.propid == kCategoryIconProp)
            record.icon = value.val.iVal;
    }
    return identifier;
}

// A `record` of 0 adds a new record holding this property; another identifier changes this one
// property and leaves the record's others as they are. Answers the record's identifier, or 0 on
// failure.
CEOID WriteProperty(HANDLE database, CEOID record, CEPROPVAL value) {
    return CeWriteRecordProps(database, record, 1, &value);
}

// The value points at the record's own name rather than holding a copy, so the record must outlive
// the write.
CEPROPVAL NameValue(CategoryProps& record) {
    CEPROPVAL value{kCategoryNameProp, 0, 0, {}};
    value.val.lpwstr = record.name;
    return value;
}

CEPROPVAL ColorValue(const CategoryProps& record) {
    CEPROPVAL value{kCategoryColorProp, 0, 0, {}};
    // The colour is stored as a signed 32-bit value; ReadNextRecord casts it back, so the bits
    // survive the round trip.
    value.val.lVal = static_cast<LONG>(record.color);
    return value;
}

CEPROPVAL IconValue(const CategoryProps& record) {
    CEPROPVAL value{kCategoryIconProp, 0, 0, {}};
    // The icon is stored in 16 bits, so its number must lie within -32768..32767 to be read back
    // unchanged.
    value.val.iVal = static_cast<SHORT>(record.icon);
    return value;
}

HANDLE CreateAndOpen(PCEGUID volume, PCEOID database, HWND owner, LPCWSTR name,
                     CEPROPID sortProperty) {
    CEDBASEINFO info{};
    info.dwFlags = CEDB_VALIDCREATE;
    device::CopyText(name, info.szDbaseName, CEDB_MAXDBASENAMELEN);
    info.dwDbaseType = 0;
    info.wNumSortOrder = 1;
    // The database gets its sort order at creation, and both openings ask for the order by this
    // same property.
    info.rgSortSpecs[0] = {sortProperty, 0};
    const CEOID created = CeCreateDatabaseEx(volume, &info);
    if (created == 0) {
        ShowError(u"Database creation failed", u"Error", owner);
        return INVALID_HANDLE_VALUE;
    }
    *database = created;
    CENOTIFYREQUEST notify{sizeof notify, nullptr, 0, nullptr, 0};
    // With a null name the store opens by identifier, so `*database` must already hold the new
    // one.
    return CeOpenDatabaseEx(volume, database, nullptr, sortProperty, CEDB_AUTOINCREMENT, &notify);
}

}  // namespace

HANDLE OpenCreateDB(PCEGUID volume, PCEOID database, HWND owner, DWORD* count, LPCWSTR name,
                    CEPROPID sortProperty) {
    *database = 0;
    *count = 0;
    CENOTIFYREQUEST notify{sizeof notify, nullptr, 0, nullptr, 0};
    // An identifier of 0 makes the store search by name and put the one it finds into `*database`,
    // which the information call below needs.
    HANDLE handle = CeOpenDatabaseEx(volume, database, const_cast<LPWSTR>(name), sortProperty,
                                     CEDB_AUTOINCREMENT, &notify);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before the message box, whose own calls could replace the error code.
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_ENOUGH_MEMORY) ShowError(u"Not enough memory!", u"Error", owner);
        // Only a missing database is created; after another error it may well exist, so the
        // opening is given up.
        if (error != ERROR_FILE_NOT_FOUND) return INVALID_HANDLE_VALUE;
        handle = CreateAndOpen(volume, database, owner, name, sortProperty);
        if (handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    }
    CEOIDINFO info{};
    if (CeOidGetInfoEx(volume, *database, &info)) *count = info.infDatabase.wNumRecords;
    return handle;
}

// Null with a count of 0 stands both for an empty database and for a failure. The count is set
// only after the last record is read, so a partly filled block never reaches the caller. The block
// comes from LocalAlloc and is to be freed with LocalFree.
CategoryProps* LoadCategoryProps(int* count) {
    *count = 0;
    CategoryDatabase opened{};
    if (!OpenCategoryDatabase(opened)) return nullptr;
    if (opened.count == 0) {
        CloseCategoryDatabase(opened, nullptr);
        return nullptr;
    }
    // The block starts zeroed, and ReadNextRecord leaves missing properties alone, so they come
    // out as an empty name, colour 0 or icon 0.
    auto* records =
        static_cast<CategoryProps*>(LocalAlloc(LPTR, opened.count * sizeof(CategoryProps)));
    if (records == nullptr) {
        CloseCategoryDatabase(opened, nullptr);
        return nullptr;
    }
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    for (DWORD i = 0; i < opened.count; ++i) {
        if (!ReadNextRecord(opened.database, &buffer, &size, records[i])) {
            CloseCategoryDatabase(opened, buffer);
            LocalFree(records);
            return nullptr;
        }
    }
    CloseCategoryDatabase(opened, buffer);
    *count = static_cast<int>(opened.count);
    return records;
}

// Looks through the records for the first of the same name and updates it, or adds a record when
// there is none. The record is taken by value, so cutting its name does not touch the caller's
// copy.
int SaveCategoryProp(CategoryProps record) {
    record.name[kCategoryNameLength - 1] = 0;  // a name that fills the field is read back cut so
    CategoryDatabase opened{};
    if (!OpenCategoryDatabase(opened)) return 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    CEOID found = 0;
    for (DWORD i = 0; i < opened.count && found == 0; ++i) {
        // Cleared for each record; otherwise one without a name would keep the name of the record
        // before it and could match wrongly.
        CategoryProps stored{};
        const CEOID identifier = ReadNextRecord(opened.database, &buffer, &size, stored);
        if (identifier == 0) {
            CloseCategoryDatabase(opened, buffer);
            return 0;
        }
        if (std::u16string_view(stored.name) == std::u16string_view(record.name))
            found = identifier;
    }
    if (found != 0) {
        // The name is what matched, so only the icon and the colour need writing.
        WriteProperty(opened.database, found, IconValue(record));
        WriteProperty(opened.database, found, ColorValue(record));
    } else {
        // The first write creates the record, and its identifier goes to the next two so that the
        // colour and icon join the same record.
        const CEOID created = WriteProperty(opened.database, 0, NameValue(record));
        CheckRecordWrite(created);
        CheckRecordWrite(WriteProperty(opened.database, created, ColorValue(record)));
        CheckRecordWrite(WriteProperty(opened.database, created, IconValue(record)));
    }
    CloseCategoryDatabase(opened, buffer);
    return 1;
}

// Call it straight after the write: it reads the thread's last error, which another call in
// between could replace.
void CheckRecordWrite(CEOID record) {
    if (record != 0) return;
    switch (GetLastError()) {
        case ERROR_NOT_ENOUGH_MEMORY:
            ShowError(u"Not enough memory");
            break;
        case ERROR_INVALID_PARAMETER:
            ShowError(u"Invalid Parameter");
            break;
        default:
            ShowError(u"Unknown Error");
            break;
    }
}
