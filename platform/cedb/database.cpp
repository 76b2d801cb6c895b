// Open databases: the sorted walk over their records, reading and writing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "platform/base/text.h"
#include "platform/cedb/cedb.h"
#include "platform/cedb/service.h"

namespace device::cedb {
namespace {

// An open database: its records in the order of the sort property, as of
// the volume version they were read at, and the position in them.
struct OpenDatabase : KernelObject {
    // Shared ownership keeps the Volume, and with it the SQLite connection, alive for as long as
    // this handle exists, whatever becomes of the mount list.
    std::shared_ptr<Volume> volume;
    CEOID database = 0;
    // Empty when the database has no sort orders; Refresh then asks for the records in the order
    // of creation.
    std::optional<SORTORDERSPEC> sort;
    bool autoIncrement = false;
    // Identifiers only. The properties are fetched from the volume at each read, so a cached order
    // never serves old values.
    std::vector<CEOID> order;
    // Empty until the first Refresh. An empty optional equals no version, so the first read or
    // seek loads the order and Open need not.
    std::optional<Version> orderVersion;
    // An index into order. A value equal to order.size() means past the last record, where a read
    // answers ERROR_NO_MORE_ITEMS.
    std::size_t position = 0;
};

// Brings the order up to date after any write, keeping the position on the
// record it was on.
void Refresh(OpenDatabase& open) {
    // Taken before the records are read: if another connection commits in between, the older
    // version is the one remembered and the next call reads the order again.
    const Version version = open.volume->version();
    if (open.orderVersion == version) return;
    // The identifier has to be saved before the order is replaced, because the same index may name
    // another record afterwards. Past the end there is none to save.
    const std::optional<CEOID> current =
        open.position < open.order.size() ? std::optional(open.order[open.position]) : std::nullopt;
    open.order = open.volume->records(open.database, open.sort ? &*open.sort : nullptr);
    open.orderVersion = version;
    const auto found =
        current ? std::find(open.order.begin(), open.order.end(), *current) : open.order.end();
    // A record whose sort key changed is followed to its new index. If it is gone, or the position
    // was past the end, the index stays, cut to the new size: after three records were read to the
    // end (position 3), a fourth one written leaves the position at 3, so the next read answers
    // the record now sorted last.
    open.position = found != open.order.end() ? static_cast<std::size_t>(found - open.order.begin())
                                              : std::min(open.position, open.order.size());
}

// Looks at the low word only, so a property number in the high word is never refused. ChangesOf
// relies on this check before it calls NumberOf.
bool IsKnownType(CEPROPID propid) {
    switch (TypeFromPropID(propid)) {
        case CEVT_I2:
        case CEVT_UI2:
        case CEVT_I4:
        case CEVT_UI4:
        case CEVT_LPWSTR:
            return true;
        default:
            return false;
    }
}

// Widens by the union member the type names, so that stored numbers sort by value: the bits 0xFFFF
// become -1 as CEVT_I2 but 65535 as CEVT_UI2. The default branch serves CEVT_UI4, since ChangesOf
// has turned away unknown types by then.
std::int64_t NumberOf(const CEPROPVAL& value) {
    switch (TypeFromPropID(value.propid)) {
        case CEVT_I2:
            return value.val.iVal;
        case CEVT_UI2:
            return value.val.uiVal;
        case CEVT_I4:
            return value.val.lVal;
        default:
            return value.val.ulVal;
    }
}

// The inverse of NumberOf. Both must pair each type with the same union member, or a value would
// come back different from the one written.
void SetNumber(CEPROPVAL& value, std::int64_t number) {
    switch (TypeFromPropID(value.propid)) {
        case CEVT_I2:
            value.val.iVal = static_cast<SHORT>(number);
            break;
        case CEVT_UI2:
            value.val.uiVal = static_cast<USHORT>(number);
            break;
        case CEVT_I4:
            value.val.lVal = static_cast<LONG>(number);
            break;
        default:
            value.val.ulVal = static_cast<ULONG>(number);
            break;
    }
}

// The properties a read answers, in the order asked for.
std::vector<std::optional<Property>> Selected(std::vector<Property> all, const CEPROPID* propids,
                                              WORD count) {
    std::vector<std::optional<Property>> selected;
    // Without a list every stored property is answered, in the ascending propid order in which the
    // volume returns them, and no entry is empty.
    if (!propids) {
        for (Property& property : all) selected.emplace_back(std::move(property));
        return selected;
    }
    for (WORD i = 0; i < count; ++i) {
        // The match is copied rather than moved, so a propid listed twice gets its value both
        // times.
        auto found = std::find_if(all.begin(), all.end(),
                                  [&](const Property& p) { return p.propid == propids[i]; });
        selected.push_back(found == all.end() ? std::nullopt : std::optional(*found));
    }
    return selected;
}

// Must count exactly what FillBuffer writes. A number and the text "Home" need two CEPROPVALs and
// (4 + 1) * 2 = 10 bytes, the extra unit being the terminating zero. A property that was not found
// still takes its place in the array.
std::size_t BufferSize(const std::vector<std::optional<Property>>& properties) {
    std::size_t bytes = properties.size() * sizeof(CEPROPVAL);
    for (const auto& property : properties)
        if (property && TypeFromPropID(property->propid) == CEVT_LPWSTR)
            bytes += (property->text.size() + 1) * sizeof(WCHAR);
    return bytes;
}

// The CEPROPVAL array first, the texts after it.
void FillBuffer(const std::vector<std::optional<Property>>& properties, const CEPROPID* propids,
                BYTE* buffer) {
    auto* values = reinterpret_cast<CEPROPVAL*>(buffer);
    auto* texts = reinterpret_cast<WCHAR*>(buffer + properties.size() * sizeof(CEPROPVAL));
    for (std::size_t i = 0; i < properties.size(); ++i) {
        CEPROPVAL& value = values[i];
        value = {};
        if (!properties[i]) {
            // An empty entry arises only when Selected was given a list, so propids is not null
            // here, and the index is the same in both.
            value.propid = propids[i];
            value.wFlags = CEDB_PROPNOTFOUND;
            continue;
        }
        value.propid = properties[i]->propid;
        if (TypeFromPropID(value.propid) == CEVT_LPWSTR) {
            const std::u16string& text = properties[i]->text;
            std::memcpy(texts, text.data(), text.size() * sizeof(WCHAR));
            texts[text.size()] = 0;
            // An absolute address inside this buffer: if the caller copies the bytes elsewhere,
            // the pointers still lead to the old place.
            value.val.lpwstr = texts;
            texts += text.size() + 1;
        } else {
            SetNumber(value, properties[i]->number);
        }
    }
}

// Makes the caller's buffer hold `needed` bytes, as the flags allow.
bool ProvideBuffer(DWORD flags, LPBYTE* buffer, LPDWORD size, std::size_t needed) {
    // A null buffer counts as no room, whatever *size says.
    if (*buffer && *size >= needed) return true;
    if (!(flags & CEDB_ALLOWREALLOC)) {
        *size = static_cast<DWORD>(needed);
        return Failed(ERROR_INSUFFICIENT_BUFFER, false);
    }
    const UINT bytes = static_cast<UINT>(needed);
    // The caller's pointer and size are replaced only after the allocation succeeded, so a failure
    // leaves both as they were.
    HLOCAL grown =
        *buffer ? LocalReAlloc(*buffer, bytes, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, bytes);
    if (!grown) return Failed(ERROR_NOT_ENOUGH_MEMORY, false);
    *buffer = static_cast<LPBYTE>(grown);
    *size = bytes;
    return true;
}

// The changes a write asks for, or none when a value is not one the
// volume can keep.
std::optional<std::vector<PropertyChange>> ChangesOf(std::span<const CEPROPVAL> values) {
    // One unacceptable value refuses the whole write, before a transaction is begun.
    std::vector<PropertyChange> changes;
    for (const CEPROPVAL& value : values) {
        const bool remove = value.wFlags & CEDB_PROPDELETE;
        const bool text = TypeFromPropID(value.propid) == CEVT_LPWSTR;
        // A removal needs no value, so its text may be null, but its propid must still carry a
        // known type.
        if (!IsKnownType(value.propid) || (!remove && text && !value.val.lpwstr))
            return std::nullopt;
        // The half that does not apply is neutral: text carries the number 0, a number carries an
        // empty text, and a removal carries both.
        changes.push_back({{value.propid, remove || text ? 0 : NumberOf(value),
                            remove || !text ? std::u16string() : std::u16string(value.val.lpwstr)},
                           remove});
    }
    return changes;
}

// Both opening calls end here. *oid is written only once nothing can be refused any more, so a
// failed open leaves the caller's identifier as it was.
HANDLE Open(const CEGUID* guid, PCEOID oid, LPCWSTR name, CEPROPID sortProperty, DWORD flags) {
    if (!oid || (*oid == 0 && (!name || !*name)))
        return Failed(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    Service& service = TheService();
    std::lock_guard guard(service.lock);
    auto volume = VolumeOf(service, guid);
    // VolumeOf has already set the last error.
    if (!volume) return INVALID_HANDLE_VALUE;
    // An identifier wins over a name, which may then be null.
    const std::optional<CEOID> database = *oid ? std::optional(*oid) : volume->databaseNamed(name);
    // Also proves that the identifier belongs to a database: a record's identifier finds no row
    // and ends as ERROR_FILE_NOT_FOUND.
    const auto info = database ? volume->database(*database) : std::nullopt;
    if (!info) return Failed(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    auto open = std::make_shared<OpenDatabase>();
    if (sortProperty != 0) {
        auto sort = std::find_if(info->sorts.begin(), info->sorts.end(),
                                 [&](const SORTORDERSPEC& s) { return s.propid == sortProperty; });
        if (sort == info->sorts.end()) return Failed(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
        // The flags come from the sort order stored with the database. The caller picks a
        // property, not a direction.
        open->sort = *sort;
    } else if (!info->sorts.empty()) {
        open->sort = info->sorts.front();
    }
    open->volume = std::move(volume);
    open->database = *database;
    open->autoIncrement = flags & CEDB_AUTOINCREMENT;
    *oid = *database;
    return RegisterHandle(std::move(open));
}

}  // namespace
}  // namespace device::cedb

namespace cedb = device::cedb;

HANDLE CeOpenDatabaseEx(PCEGUID guid, PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags,
                        CENOTIFYREQUEST*) {
    return cedb::Open(guid, oid, name, sortProperty, flags);
}

HANDLE CeOpenDatabase(PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags, HWND) {
    CEGUID store;
    CREATE_SYSTEMGUID(&store);
    // The system GUID makes VolumeOf choose the object store, which the call without "Ex" has no
    // parameter to name.
    return cedb::Open(&store, oid, name, sortProperty, flags);
}

CEOID CeReadRecordPropsEx(HANDLE database, DWORD flags, LPWORD count, CEPROPID* propids,
                          LPBYTE* buffer, LPDWORD size, HANDLE) {
    const auto open = device::LookupHandleAs<cedb::OpenDatabase>(database);
    if (!open) return cedb::Failed(ERROR_INVALID_HANDLE, CEOID{0});
    // *count is an input only when a list is given. With a null list it may hold anything on entry
    // and is just filled in.
    if (!count || !buffer || !size || (propids && *count == 0))
        return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    // Must come before the position is tested, since a write may have added, removed or moved
    // records since the last call.
    cedb::Refresh(*open);
    if (open->position >= open->order.size()) return cedb::Failed(ERROR_NO_MORE_ITEMS, CEOID{0});
    const CEOID record = open->order[open->position];
    const auto properties = cedb::Selected(open->volume->properties(record), propids, *count);
    if (!cedb::ProvideBuffer(flags, buffer, size, cedb::BufferSize(properties))) return 0;
    // ProvideBuffer has succeeded, so *buffer is not null and holds at least the size BufferSize
    // computed from the same properties.
    cedb::FillBuffer(properties, propids, *buffer);
    *count = static_cast<WORD>(properties.size());
    // Moves on only after a complete read. A call that failed with ERROR_INSUFFICIENT_BUFFER stays
    // on its record, and the caller can repeat it with a larger buffer.
    if (open->autoIncrement) ++open->position;
    return record;
}

CEOID CeReadRecordProps(HANDLE database, DWORD flags, LPWORD count, CEPROPID* propids,
                        LPBYTE* buffer, LPDWORD size) {
    return CeReadRecordPropsEx(database, flags, count, propids, buffer, size, nullptr);
}

CEOID CeWriteRecordProps(HANDLE database, CEOID record, WORD count, CEPROPVAL* values) {
    const auto open = device::LookupHandleAs<cedb::OpenDatabase>(database);
    if (!open) return cedb::Failed(ERROR_INVALID_HANDLE, CEOID{0});
    if (count == 0 || !values) return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    // Checked and converted before the lock is taken, so bad values never reach the volume.
    const auto changes = cedb::ChangesOf(std::span(values, count));
    if (!changes) return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    DWORD error = 0;
    const CEOID written = open->volume->write(open->database, record, *changes, error);
    // 0 is no object's identifier and can mark failure. The volume reports its reason through
    // error, which becomes the thread's last error here.
    return written ? written : cedb::Failed(error, CEOID{0});
}

BOOL device::WriteNewRecords(HANDLE database, const std::vector<std::vector<CEPROPVAL>>& records) {
    const auto open = device::LookupHandleAs<cedb::OpenDatabase>(database);
    if (!open) return cedb::Failed(ERROR_INVALID_HANDLE, FALSE);
    std::vector<std::vector<cedb::PropertyChange>> all;
    for (const std::vector<CEPROPVAL>& values : records) {
        // A record without properties is refused, as CeWriteRecordProps refuses a count of 0. With
        // three lists of which the second is empty, nothing is written.
        auto changes = values.empty() ? std::nullopt : cedb::ChangesOf(values);
        if (!changes) return cedb::Failed(ERROR_INVALID_PARAMETER, FALSE);
        all.push_back(std::move(*changes));
    }
    // No records at all is a success that leaves the volume, and the database's modification time,
    // untouched.
    if (all.empty()) return TRUE;
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    DWORD error = 0;
    return open->volume->writeNew(open->database, all, error) ? TRUE : cedb::Failed(error, FALSE);
}

CEOID CeSeekDatabase(HANDLE database, DWORD seekType, DWORD value, LPDWORD index) {
    const auto open = device::LookupHandleAs<cedb::OpenDatabase>(database);
    if (!open) return cedb::Failed(ERROR_INVALID_HANDLE, CEOID{0});
    cedb::Service& service = cedb::TheService();
    std::lock_guard guard(service.lock);
    // Indexes refer to the current order, so it is brought up to date before one is looked up or
    // answered.
    cedb::Refresh(*open);
    std::size_t position = 0;
    if (seekType == CEDB_SEEK_BEGINNING) {
        position = value;
    } else if (seekType == CEDB_SEEK_CEOID) {
        // An identifier that is not in this database gives order.size(), which the range test
        // below turns into ERROR_NO_MORE_ITEMS.
        position = static_cast<std::size_t>(
            std::find(open->order.begin(), open->order.end(), value) - open->order.begin());
    } else {
        return cedb::Failed(ERROR_INVALID_PARAMETER, CEOID{0});
    }
    if (position >= open->order.size()) return cedb::Failed(ERROR_NO_MORE_ITEMS, CEOID{0});
    // Set only after the range test: a failed seek leaves the position where Refresh put it.
    open->position = position;
    if (index) *index = static_cast<DWORD>(position);
    return open->order[position];
}
