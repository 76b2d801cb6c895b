// Mounting volumes, the object store, creating and finding databases.
#include <algorithm>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/cedb/cedb.h"
#include "platform/cedb/service.h"

namespace device::cedb {
namespace {

// Written in this order, so their records' identifiers ascend the same way.
constexpr const char16_t* kDefaultCategories[] = {u"Business", u"Holiday", u"Personal",
                                                  u"Seasonal"};

// A new device's object store: the categories database with its defaults.
void FurnishObjectStore(Volume& store) {
    // ObjectStore calls this each time it opens the store; one database of any kind is enough to
    // leave the contents alone.
    if (!store.databases(0).empty()) return;
    DatabaseInfo info;
    info.name = kCategoriesDatabaseName;
    info.sorts = {{kCategoryNameProperty, CEDB_SORT_CASEINSENSITIVE}};
    DWORD error = 0;
    const CEOID database = store.createDatabase(info, error);
    // The error is dropped: ObjectStore still hands out the store, without the categories.
    if (database == 0) return;
    for (const char16_t* name : kDefaultCategories)
        store.write(database, 0, {{{kCategoryNameProperty, 0, name}, false}}, error);
}

// CeMountDBVol hands out GUIDs of the form {id, 0, 0, 0}, so anything in the other fields cannot
// be a mount. The pointer aims into service.mounts and holds only until that vector changes, with
// the lock kept meanwhile.
Mount* MountOf(Service& service, const CEGUID* guid) {
    if (!guid || guid->Data2 != 0 || guid->Data3 != 0 || guid->Data4 != 0) return nullptr;
    auto found = std::find_if(service.mounts.begin(), service.mounts.end(),
                              [&](const Mount& mount) { return mount.id == guid->Data1; });
    return found == service.mounts.end() ? nullptr : &*found;
}

// One search of CeFindFirstDatabase: the databases found then.
struct DatabaseSearch : KernelObject {
    std::vector<CEOID> databases;
    // Index of the next answer; FindNext reads and moves it under the service's lock.
    std::size_t next = 0;
};

FILETIME FileTimeOfSeconds(std::int64_t seconds) {
    // FILETIME counts 100 ns ticks from 1601, which is 11,644,473,600 seconds before 1970. Second
    // 0 gives 116,444,736,000,000,000 ticks, split into low 0xD53E8000 and high 0x019DB1DE.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(seconds + 11'644'473'600LL) * 10'000'000ULL;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

void FillDatabaseInfo(const DatabaseInfo& info, CEDBASEINFO& out) {
    out = {};
    // These bits tell the caller which fields are filled; the flags stored with the database are
    // not passed on.
    out.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME;
    CopyText(info.name, out.szDbaseName, CEDB_MAXDBASENAMELEN);
    out.dwDbaseType = info.type;
    // Larger counts are held at 65,535; a plain cast would turn 70,000 records into 4,464.
    out.wNumRecords = static_cast<WORD>(std::min<std::size_t>(info.records, 0xFFFF));
    out.wNumSortOrder = static_cast<WORD>(info.sorts.size());
    out.dwSize = static_cast<DWORD>(info.bytes);
    out.ftLastModified = FileTimeOfSeconds(info.modified);
    std::copy(info.sorts.begin(), info.sorts.end(), out.rgSortSpecs);
}

// Databases and records share one sequence of identifiers, so at most one of the two lookups
// matches. On failure *info stays untouched.
BOOL OidInfo(Volume& volume, CEOID oid, CEOIDINFO* info) {
    if (!info) return Failed(ERROR_INVALID_PARAMETER, FALSE);
    if (const auto database = volume.database(oid)) {
        *info = {};
        info->wObjType = OBJTYPE_DATABASE;
        FillDatabaseInfo(*database, info->infDatabase);
        return TRUE;
    }
    if (const auto parent = volume.databaseOfRecord(oid)) {
        *info = {};
        info->wObjType = OBJTYPE_RECORD;
        info->infRecord.oidParent = *parent;
        return TRUE;
    }
    return Failed(ERROR_INVALID_PARAMETER, FALSE);
}

// Finding nothing is no failure here: the caller gets a valid handle, and the first FindNext
// answers ERROR_NO_MORE_ITEMS.
HANDLE FindFirst(const CEGUID* guid, DWORD type) {
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    const auto volume = VolumeOf(service, guid);
    if (!volume) return INVALID_HANDLE_VALUE;
    auto search = std::make_shared<DatabaseSearch>();
    // The list is taken once, so databases created later do not show up in this search.
    search->databases = volume->databases(type);
    return RegisterHandle(std::move(search));
}

CEOID FindNext(HANDLE handle) {
    const auto search = LookupHandleAs<DatabaseSearch>(handle);
    if (!search) return Failed(ERROR_INVALID_HANDLE, CEOID{0});
    Service& service = TheService();
    std::lock_guard guard(service.lock);  // a search may be shared by threads
    // next stays at the end, so further calls give the same answer. With two databases, calls one
    // and two return their identifiers and every later one returns 0.
    if (search->next >= search->databases.size()) return Failed(ERROR_NO_MORE_ITEMS, CEOID{0});
    return search->databases[search->next++];
}

}  // namespace

Service& TheService() {
    // Constructed on the first call, which the language makes thread-safe, and shared by all calls
    // after it.
    static Service service;
    return service;
}

// The object store lives in the device folder; a test that moves the
// folder gets the store of the new one.
std::shared_ptr<Volume> ObjectStore(Service& service) {
    const std::filesystem::path file = DeviceFolder() / "objectstore.db";
    if (service.objectStore && service.objectStore->file() == file) return service.objectStore;
    DWORD error = 0;
    // Replaces the store of an earlier folder, which lives on while someone else still holds it.
    // After a failure the pointer is null, so the next call tries again.
    service.objectStore = Volume::Open(file, true, error);
    if (!service.objectStore) return Failed(error, nullptr);
    FurnishObjectStore(*service.objectStore);
    return service.objectStore;
}

std::shared_ptr<Volume> VolumeOf(Service& service, const CEGUID* guid) {
    // The null test guards the macro; a null GUID goes on to MountOf, which answers null, and ends
    // as ERROR_INVALID_PARAMETER.
    if (guid && CHECK_SYSTEMGUID(guid)) return ObjectStore(service);
    if (Mount* mount = MountOf(service, guid)) return mount->volume;
    return Failed(ERROR_INVALID_PARAMETER, nullptr);
}

}  // namespace device::cedb

namespace cedb = device::cedb;

// Mounting a file that is already mounted shares its entry: two calls give the same GUID and a
// count of 2, and it then takes two unmounts to drop the volume.
BOOL CeMountDBVol(PCEGUID guid, LPWSTR path, DWORD flags) {
    if (!guid || !path || (flags != OPEN_ALWAYS && flags != OPEN_EXISTING && flags != CREATE_NEW))
        return cedb::Failed(ERROR_INVALID_PARAMETER, FALSE);
    const std::filesystem::path file = device::HostPath(path);
    if (file.empty()) return cedb::Failed(ERROR_INVALID_PARAMETER, FALSE);
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    auto mounted = std::find_if(service.mounts.begin(), service.mounts.end(),
                                [&](const cedb::Mount& mount) { return mount.file == file; });
    // CREATE_NEW passes by the shared entry so that the test below can refuse the existing file.
    if (mounted != service.mounts.end() && flags != CREATE_NEW) {
        ++mounted->count;
        *guid = {mounted->id, 0, 0, 0};
        return TRUE;
    }
    std::error_code ignored;
    if (flags == CREATE_NEW && std::filesystem::exists(file, ignored))
        return cedb::Failed(ERROR_FILE_EXISTS, FALSE);
    DWORD error = 0;
    // OPEN_ALWAYS and CREATE_NEW may both create the file; OPEN_EXISTING fails with
    // ERROR_FILE_NOT_FOUND when it is missing.
    auto volume = cedb::Volume::Open(file, flags != OPEN_EXISTING, error);
    if (!volume) return cedb::Failed(error, FALSE);
    // Drawn only once the volume is open, so a failed mount uses up no identifier.
    const DWORD id = service.nextMountId++;
    service.mounts.push_back({id, file, std::move(volume), 1});
    *guid = {id, 0, 0, 0};
    return TRUE;
}

BOOL CeUnmountDBVol(PCEGUID guid) {
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    // Points into service.mounts, so it must not be used after the erase. The erase compares
    // addresses and thus removes exactly this entry.
    cedb::Mount* mount = cedb::MountOf(service, guid);
    if (!mount) return cedb::Failed(ERROR_INVALID_PARAMETER, FALSE);
    // Open database handles keep the volume's connection until they close.
    if (--mount->count == 0)
        std::erase_if(service.mounts, [&](const cedb::Mount& m) { return &m == mount; });
    return TRUE;
}

CEOID CeCreateDatabaseEx(PCEGUID guid, CEDBASEINFO* info) {
    // A name must be shorter than CEDB_MAXDBASENAMELEN, which leaves room for its terminating
    // zero.
    if (!info || !(info->dwFlags & CEDB_VALIDNAME) || info->szDbaseName[0] == 0 ||
        device::TextLength(info->szDbaseName) >= CEDB_MAXDBASENAMELEN)
        return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    const bool sorted = info->dwFlags & CEDB_VALIDSORTSPEC;
    // Checked before the assign below reads that many entries from the caller's array.
    if (sorted && info->wNumSortOrder > CEDB_MAXSORTORDER)
        return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    cedb::DatabaseInfo database;
    database.name = info->szDbaseName;
    // Without CEDB_VALIDTYPE the type is 0, the wildcard of Volume::databases, so such a database
    // turns up only in a search over all types.
    database.type = info->dwFlags & CEDB_VALIDTYPE ? info->dwDbaseType : 0;
    database.flags = 0;
    if (sorted) database.sorts.assign(info->rgSortSpecs, info->rgSortSpecs + info->wNumSortOrder);
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    const auto volume = cedb::VolumeOf(service, guid);
    // VolumeOf has already set the last error.
    if (!volume) return 0;
    DWORD error = 0;
    const CEOID oid = volume->createDatabase(database, error);
    return oid ? oid : cedb::Failed(error, CEOID{0});
}

BOOL CeOidGetInfoEx(PCEGUID guid, CEOID oid, CEOIDINFO* info) {
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    const auto volume = cedb::VolumeOf(service, guid);
    return volume ? cedb::OidInfo(*volume, oid, info) : FALSE;
}

BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info) {
    CEGUID store;
    CREATE_SYSTEMGUID(&store);
    // Takes no lock of its own: CeOidGetInfoEx does, and std::mutex must not be locked twice by
    // one thread.
    return CeOidGetInfoEx(&store, oid, info);
}

HANDLE CeFindFirstDatabaseEx(PCEGUID guid, DWORD type) { return cedb::FindFirst(guid, type); }
// The GUID is ignored, since the search already carries the identifiers found in its volume.
CEOID CeFindNextDatabaseEx(HANDLE search, PCEGUID) { return cedb::FindNext(search); }

HANDLE CeFindFirstDatabase(DWORD type) {
    CEGUID store;
    CREATE_SYSTEMGUID(&store);
    return cedb::FindFirst(&store, type);
}
CEOID CeFindNextDatabase(HANDLE search) { return cedb::FindNext(search); }
