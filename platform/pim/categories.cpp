/*
 * Brings the category names used in a calendar snapshot into the device's object-store database,
 * and lists or extends that database on request. JoinCalendarCategories gathers a snapshot's names
 * into a set, drops those its caller's `joined` set already holds, and opens the database only if
 * some remain. Each entry point opens the database for its own call and closes it on return, so no
 * handle outlives a call. To keep names from being added twice, the adding functions first read
 * the list and then write only what it lacks.
 */
#include "platform/pim/categories.h"

#include <algorithm>
#include <vector>

#include "platform/base/text.h"
#include "platform/cedb/cedb.h"
#include "platform/pim/calendar_file.h"

namespace device::pim {
namespace {

void AddNames(std::u16string_view categories, std::set<std::u16string>& names) {
    for (std::u16string_view name : CategoryNames(categories)) names.emplace(name);
}

class Database {
public:
    Database() {
        CEOID oid = 0;
        // Opens an existing database by name and creates none. CEDB_AUTOINCREMENT moves to the
        // next record after each read, which the loop in names() needs to advance.
        handle_ = CeOpenDatabase(&oid, const_cast<LPWSTR>(kCategoriesDatabaseName),
                                 kCategoryNameProperty, CEDB_AUTOINCREMENT, nullptr);
    }
    ~Database() {
        if (isOpen()) CloseHandle(handle_);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    std::vector<std::u16string> names() const {
        std::vector<std::u16string> names;
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        CEPROPID property = kCategoryNameProperty;
        WORD count = 1;
        // The buffer starts as null and the call may grow it, so a record's value must be copied
        // out before the next read overwrites it.
        while (CeReadRecordProps(handle_, CEDB_ALLOWREALLOC, &count, &property, &buffer, &size)) {
            const auto* value = reinterpret_cast<const CEPROPVAL*>(buffer);
            if (!(value->wFlags & CEDB_PROPNOTFOUND) && value->val.lpwstr)
                names.emplace_back(value->val.lpwstr);
            // The count is also an output of the call, so it is set again to the one property
            // asked for.
            count = 1;
        }
        LocalFree(buffer);
        return names;
    }
    // One record a name, all in one write: a calendar bringing thousands
    // of new names costs the database one sync, not one each.
    void add(std::vector<std::u16string> names) const {
        std::vector<std::vector<CEPROPVAL>> records;
        for (std::u16string& name : names) {
            CEPROPVAL value{};
            value.propid = kCategoryNameProperty;
            // The record only points into the string, so `names` must stay alive and unchanged
            // until WriteNewRecords returns.
            value.val.lpwstr = name.data();
            records.push_back({value});
        }
        WriteNewRecords(handle_, records);
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

void JoinCalendarCategories(const Snapshot& snapshot, std::set<std::u16string>& joined) {
    std::set<std::u16string> found;
    for (const auto& series : snapshot.wholeSeries()) {
        AddNames(series->master.categories, found);
        for (const Override& change : series->overrides) AddNames(change.fields.categories, found);
    }
    // Most packed items share a few texts: each is split once.
    std::set<std::string_view> packedTexts;
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries& item) {
        if (!item.categories().empty()) packedTexts.insert(item.categories());
    });
    for (std::string_view text : packedTexts) AddNames(FromUtf8(text), found);
    std::vector<std::u16string> fresh;
    for (const std::u16string& name : found)
        if (!joined.contains(name)) fresh.push_back(name);
    if (fresh.empty()) return;
    const Database database;
    // Returning before `joined` is touched means the same names are tried again at the next
    // refresh.
    if (!database.isOpen()) return;
    const std::vector<std::u16string> listed = database.names();
    const std::set<std::u16string> known(listed.begin(), listed.end());
    std::vector<std::u16string> missing;
    for (std::u16string& name : fresh) {
        // The name is copied here because the next statement moves it away. Names the database
        // already lists enter `joined` too: with fresh {Home, Work} and Home listed, only Work is
        // written but both are remembered.
        if (!known.contains(name)) missing.push_back(name);
        joined.insert(std::move(name));
    }
    database.add(std::move(missing));
}

std::vector<std::u16string> CategoryDatabaseNames() {
    const Database database;
    return database.isOpen() ? database.names() : std::vector<std::u16string>{};
}

void AddCategoryName(const std::u16string& name) {
    const Database database;
    if (!database.isOpen()) return;
    const std::vector<std::u16string> names = database.names();
    if (std::find(names.begin(), names.end(), name) == names.end()) database.add({name});
}

}  // namespace device::pim
