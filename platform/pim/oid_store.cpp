#include "platform/pim/oid_store.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/base/paths.h"

namespace device::pim {
namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement Prepare(sqlite3* database, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (database) sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    return Statement(statement);
}

// FNV-1a: a UID's first choice, so that OIDs rarely depend on the order
// in which UIDs were first seen.
std::uint32_t HashOf(std::string_view uid) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char ch : uid) hash = (hash ^ ch) * 16777619u;
    return hash;
}

void Execute(sqlite3* database, const char* sql) {
    sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

void BindUid(sqlite3_stmt* statement, std::string_view uid) {
    sqlite3_bind_text(statement, 1, uid.data(), static_cast<int>(uid.size()), SQLITE_STATIC);
}

std::uint32_t OidOf(sqlite3_stmt* statement, int column) {
    return static_cast<std::uint32_t>(sqlite3_column_int64(statement, column));
}

}  // namespace

// The file's database with its table, or null (and nothing left behind
// when the file was not there before).
sqlite3* OpenOidFile(const std::filesystem::path& file) {
    std::error_code error;
    const bool existed = std::filesystem::exists(file, error);
    // The journal that SQLite makes beside it takes the file's mode.
    if (!existed) CreatePrivateFile(file);
    sqlite3* database = nullptr;
    int result = sqlite3_open(file.c_str(), &database);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(database, 2000);
        result = sqlite3_exec(database,
                              "CREATE TABLE IF NOT EXISTS oids (uid TEXT PRIMARY KEY, oid INTEGER "
                              "UNIQUE)",
                              nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) return database;
    }
    sqlite3_close(database);
    if (!existed) std::filesystem::remove(file, error);
    std::fprintf(stderr,
                 "pellucan: the identifiers file %s cannot be used (%s); appointments keep their "
                 "identifiers for this run only\n",
                 file.c_str(), sqlite3_errstr(result));
    return nullptr;
}

OidStore::OidStore(const std::filesystem::path& file) {
    sqlite3* database = OpenOidFile(file);
    if (!database) {
        // Without the file OIDs still work for this run.
        sqlite3_open(":memory:", &database);
        Execute(database, "CREATE TABLE oids (uid TEXT PRIMARY KEY, oid INTEGER UNIQUE)");
    }
    database_.reset(database);
}

std::vector<std::uint32_t> OidStore::oidsFor(const std::vector<std::string>& uids) {
    OidsByUid found;
    found.reserve(uids.size());
    for (const std::string& uid : uids) found.emplace(uid, 0);
    Minted minted;
    // One read transaction: the file is locked and checked once, not for
    // every look-up.
    Execute(database_.get(), "BEGIN");
    findStored(found);
    mintMissing(uids, found, minted);
    Execute(database_.get(), "COMMIT");
    keep(minted);
    std::vector<std::uint32_t> oids;
    oids.reserve(uids.size());
    for (const std::string& uid : uids) oids.push_back(found.find(uid)->second);
    return oids;
}

// The OIDs the file (or this run, for unkept ones) has for the UIDs of
// `found`; 0 for the others.
void OidStore::findStored(OidsByUid& found) {
    if (found.size() > kScanAbove) {
        Statement scan = Prepare(database_.get(), "SELECT uid, oid FROM oids");
        while (scan && sqlite3_step(scan.get()) == SQLITE_ROW) {
            const auto* uid = reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), 0));
            if (!uid) continue;
            const auto entry =
                found.find(std::string_view(uid, sqlite3_column_bytes(scan.get(), 0)));
            if (entry != found.end()) entry->second = OidOf(scan.get(), 1);
        }
    } else {
        Statement select = Prepare(database_.get(), "SELECT oid FROM oids WHERE uid = ?");
        for (auto& [uid, oid] : found) {
            if (!select) break;
            BindUid(select.get(), uid);
            if (sqlite3_step(select.get()) == SQLITE_ROW) oid = OidOf(select.get(), 0);
            sqlite3_reset(select.get());
        }
    }
    if (unstoredByUid_.empty()) return;
    for (auto& [uid, oid] : found)
        if (const auto unstored = unstoredByUid_.find(uid); unstored != unstoredByUid_.end())
            oid = unstored->second;
}

// A new OID for each UID still without one, in the order asked: its hash,
// probed past 0, -1 and the OIDs taken in the file, earlier in the batch or
// by unkept ones.
void OidStore::mintMissing(const std::vector<std::string>& uids, OidsByUid& found, Minted& minted) {
    Statement inFile = Prepare(database_.get(), "SELECT 1 FROM oids WHERE oid = ?");
    std::unordered_set<std::uint32_t> mintedOids;
    const auto taken = [&](std::uint32_t oid) {
        if (mintedOids.contains(oid) || unstoredOids_.contains(oid)) return true;
        if (!inFile) return false;
        sqlite3_bind_int64(inFile.get(), 1, oid);
        const bool stored = sqlite3_step(inFile.get()) == SQLITE_ROW;
        sqlite3_reset(inFile.get());
        return stored;
    };
    for (const std::string& uid : uids) {
        std::uint32_t& oid = found.find(uid)->second;
        if (oid != 0) continue;
        oid = HashOf(uid);
        while (oid == 0 || oid == 0xFFFFFFFFu || taken(oid)) oid = oid * 1664525u + 1013904223u;
        mintedOids.insert(oid);
        minted.emplace_back(uid, oid);
    }
}

// Writes the minted OIDs in one transaction; those it could not write
// hold for the run.
void OidStore::keep(const Minted& minted) {
    if (minted.empty()) return;
    sqlite3* database = database_.get();
    Execute(database, "BEGIN");
    Statement insert = Prepare(database, "INSERT INTO oids VALUES (?, ?)");
    std::vector<std::size_t> unkept;
    std::string error;
    // In UID order: the table's key, whose tree then grows at its end
    // instead of at every page.
    std::vector<std::size_t> order(minted.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return minted[a].first < minted[b].first; });
    for (const std::size_t i : order) {
        if (insert) {
            BindUid(insert.get(), minted[i].first);
            sqlite3_bind_int64(insert.get(), 2, minted[i].second);
            const bool kept = sqlite3_step(insert.get()) == SQLITE_DONE;
            sqlite3_reset(insert.get());
            if (kept) continue;
        }
        if (error.empty()) error = sqlite3_errmsg(database);
        unkept.push_back(i);
    }
    if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error.empty()) error = sqlite3_errmsg(database);
        Execute(database, "ROLLBACK");
        unkept.resize(minted.size());
        std::iota(unkept.begin(), unkept.end(), 0);
    }
    if (unkept.empty()) return;
    std::fprintf(stderr,
                 "pellucan: new identifiers could not be kept (%s); they hold for this run\n",
                 error.c_str());
    for (const std::size_t i : unkept) {
        unstoredByUid_.emplace(minted[i].first, minted[i].second);
        unstoredOids_.insert(minted[i].second);
    }
}

}  // namespace device::pim
