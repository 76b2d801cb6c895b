// Database volumes and the object store of the device. A database holds
// records; a record holds properties, each named by a property identifier
// that packs the value type in its low word and a number in its high word
// (MAKELONG(CEVT_LPWSTR, 10) = 0x000A001F). Records read in the order of the
// sort property a database was opened with. A volume is a file mounted by
// its device path; the object store is the device's own volume, which the
// system GUID names and which the calls without "Ex" address.
//
// The object store holds the device's "Categories Database": one record per
// category the device knows, its name in the text property
// device::kCategoryNameProperty (0x0001001F), sorted by that name without
// regard to letter case. A new device holds "Business", "Holiday",
// "Personal" and "Seasonal". Programs find it by enumerating the object
// store's databases for the name, and add categories by writing new records.
//
// Failures answer 0, FALSE or INVALID_HANDLE_VALUE with GetLastError:
// ERROR_FILE_NOT_FOUND (a database or volume that does not exist),
// ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_PARAMETER, ERROR_DISK_FULL,
// ERROR_INVALID_DATA (a file that is not a volume: it is never changed),
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_MORE_ITEMS (past the last record or
// database). Every call may be made from any thread.
#pragma once

#include <vector>

#include "platform/base/files.h"
#include "platform/base/kernel_object.h"  // CloseHandle closes database and search handles
#include "platform/base/local_memory.h"
#include "platform/base/types.h"

struct CEGUID {
    DWORD Data1;
    DWORD Data2;
    DWORD Data3;
    DWORD Data4;
};
using PCEGUID = CEGUID*;
using PCEOID = CEOID*;

// The object store's GUID, and the GUID of no volume.
inline void CREATE_SYSTEMGUID(PCEGUID guid) {
    *guid = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
}
inline void CREATE_INVALIDGUID(PCEGUID guid) { *guid = {0, 0, 0, 0}; }
inline bool CHECK_SYSTEMGUID(const CEGUID* guid) {
    return guid->Data1 == 0xFFFFFFFF && guid->Data2 == 0xFFFFFFFF && guid->Data3 == 0xFFFFFFFF &&
           guid->Data4 == 0xFFFFFFFF;
}
inline bool CHECK_INVALIDGUID(const CEGUID* guid) {
    return guid->Data1 == 0 && guid->Data2 == 0 && guid->Data3 == 0 && guid->Data4 == 0;
}

// Value types of properties.
constexpr WORD CEVT_I2 = 2;
constexpr WORD CEVT_I4 = 3;
constexpr WORD CEVT_UI2 = 18;
constexpr WORD CEVT_UI4 = 19;
constexpr WORD CEVT_LPWSTR = 31;
constexpr WORD TypeFromPropID(CEPROPID propid) { return LOWORD(propid); }

union CEVALUNION {
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    LPWSTR lpwstr;  // in a read, points into the same buffer
};

// wFlags of a property.
constexpr WORD CEDB_PROPNOTFOUND = 0x0100;  // read: the record has no such property
constexpr WORD CEDB_PROPDELETE = 0x0200;    // write: remove the property

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// Sort flags.
constexpr DWORD CEDB_SORT_DESCENDING = 0x1;
constexpr DWORD CEDB_SORT_CASEINSENSITIVE = 0x2;  // ASCII letters compare alike
constexpr DWORD CEDB_SORT_UNKNOWNFIRST = 0x4;     // records without the property first

struct SORTORDERSPEC {
    CEPROPID propid;
    DWORD dwFlags;
};

constexpr int CEDB_MAXDBASENAMELEN = 32;
constexpr int CEDB_MAXSORTORDER = 4;

// Which fields of CEDBASEINFO are valid.
constexpr DWORD CEDB_VALIDNAME = 0x0001;
constexpr DWORD CEDB_VALIDTYPE = 0x0002;
constexpr DWORD CEDB_VALIDSORTSPEC = 0x0004;
constexpr DWORD CEDB_VALIDMODTIME = 0x0008;
constexpr DWORD CEDB_VALIDDBFLAGS = 0x0010;
constexpr DWORD CEDB_VALIDCREATE =
    CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS;

struct CEDBASEINFO {
    DWORD dwFlags;
    WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
    DWORD dwDbaseType;
    WORD wNumRecords;
    WORD wNumSortOrder;
    DWORD dwSize;  // bytes of property data
    FILETIME ftLastModified;
    SORTORDERSPEC rgSortSpecs[CEDB_MAXSORTORDER];
};

constexpr WORD OBJTYPE_INVALID = 0;
constexpr WORD OBJTYPE_DATABASE = 3;
constexpr WORD OBJTYPE_RECORD = 4;

struct CERECORDINFO {
    CEOID oidParent;  // the record's database
};

struct CEOIDINFO {
    WORD wObjType;
    WORD wPad;
    union {
        CEDBASEINFO infDatabase;
        CERECORDINFO infRecord;
    };
};

// Change notifications are not sent: the device's databases change only
// through the program's own calls.
struct CENOTIFYREQUEST {
    DWORD dwSize;
    HWND hwnd;
    DWORD dwFlags;
    HANDLE hHeap;
    DWORD dwParam;
};

constexpr DWORD CEDB_AUTOINCREMENT = 0x1;  // open: each read moves to the next record
constexpr DWORD CEDB_ALLOWREALLOC = 0x1;   // read: the call may (re)allocate the buffer

constexpr DWORD CEDB_SEEK_CEOID = 0x1;      // to the record with the identifier `value`
constexpr DWORD CEDB_SEEK_BEGINNING = 0x2;  // to the record `value` places from the first

// OPEN_ALWAYS creates the file when it is missing, OPEN_EXISTING requires
// it, CREATE_NEW requires it to be missing. Mounting a mounted volume again
// answers the same GUID; each mount wants its unmount.
BOOL CeMountDBVol(PCEGUID guid, LPWSTR path, DWORD flags);
BOOL CeUnmountDBVol(PCEGUID guid);

// Takes the name, type and sort orders (up to four) as flagged valid.
CEOID CeCreateDatabaseEx(PCEGUID guid, CEDBASEINFO* info);
// Opens by identifier when *oid is not 0, else by name (letter case does
// not matter) and answers the identifier. The sort property must be one of
// the database's sort orders, or 0 for its first (the order of creation
// when it has none). The position is the first record.
HANDLE CeOpenDatabaseEx(PCEGUID guid, PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags,
                        CENOTIFYREQUEST* notify);
HANDLE CeOpenDatabase(PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags, HWND notify);

BOOL CeOidGetInfoEx(PCEGUID guid, CEOID oid, CEOIDINFO* info);
BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info);

// Reads the record at the position: the properties named (missing ones
// flagged CEDB_PROPNOTFOUND), or all of them when `propids` is null, into
// *buffer: the CEPROPVAL array, then the texts. With CEDB_ALLOWREALLOC a
// null or small buffer is allocated or grown with LocalAlloc/LocalReAlloc
// (the caller frees it with LocalFree); without it a small buffer fails with
// ERROR_INSUFFICIENT_BUFFER and *size tells the size needed. Answers the
// record's identifier. The heap of the Ex call is the local heap.
CEOID CeReadRecordProps(HANDLE database, DWORD flags, LPWORD count, CEPROPID* propids,
                        LPBYTE* buffer, LPDWORD size);
CEOID CeReadRecordPropsEx(HANDLE database, DWORD flags, LPWORD count, CEPROPID* propids,
                          LPBYTE* buffer, LPDWORD size, HANDLE heap);
// Record 0 makes a new record; an existing record changes only the
// properties given. Answers the record's identifier.
CEOID CeWriteRecordProps(HANDLE database, CEOID record, WORD count, CEPROPVAL* values);
// Answers the identifier of the record sought and its index from the first.
CEOID CeSeekDatabase(HANDLE database, DWORD seekType, DWORD value, LPDWORD index);

// Enumerates the databases of a type (0: all) as they are at the first call;
// the search handle is closed with CloseHandle.
HANDLE CeFindFirstDatabase(DWORD type);
CEOID CeFindNextDatabase(HANDLE search);
HANDLE CeFindFirstDatabaseEx(PCEGUID guid, DWORD type);
CEOID CeFindNextDatabaseEx(HANDLE search, PCEGUID guid);

namespace device {

constexpr const WCHAR* kCategoriesDatabaseName = u"Categories Database";
constexpr CEPROPID kCategoryNameProperty = 0x0001001F;  // MAKELONG(CEVT_LPWSTR, 1)

// The device's own call for many new records at once: each list of
// properties becomes a new record as CeWriteRecordProps(database, 0, ...)
// would make it, all in one transaction of the volume, so that the volume
// is synced once rather than once a record. Every record is written, or
// none: FALSE with the error CeWriteRecordProps would set.
BOOL WriteNewRecords(HANDLE database, const std::vector<std::vector<CEPROPVAL>>& records);

}  // namespace device
