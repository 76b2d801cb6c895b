#include "platform/pim/oid_store.h"

#include <cstdio>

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
std::uint32_t HashOf(const std::string& uid) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char ch : uid) hash = (hash ^ ch) * 16777619u;
    return hash;
}

}  // namespace

// The file's database with its table, or null (and nothing left behind
// when the file was not there before).
sqlite3* OpenOidFile(const std::filesystem::path& file) {
    std::error_code error;
    const bool existed = std::filesystem::exists(file, error);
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
        sqlite3_exec(database, "CREATE TABLE oids (uid TEXT PRIMARY KEY, oid INTEGER UNIQUE)",
                     nullptr, nullptr, nullptr);
    }
    database_.reset(database);
    Statement select = Prepare(database, "SELECT uid, oid FROM oids");
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        const auto* uid = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        const auto oid = static_cast<std::uint32_t>(sqlite3_column_int64(select.get(), 1));
        if (!uid) continue;
        byUid_.emplace(uid, oid);
        taken_.insert(oid);
    }
}

std::uint32_t OidStore::mint(const std::string& uid) {
    std::uint32_t oid = HashOf(uid);
    while (oid == 0 || oid == 0xFFFFFFFFu || taken_.contains(oid))
        oid = oid * 1664525u + 1013904223u;
    byUid_.emplace(uid, oid);
    taken_.insert(oid);
    return oid;
}

std::vector<std::uint32_t> OidStore::oidsFor(const std::vector<std::string>& uids) {
    std::vector<std::uint32_t> oids;
    std::vector<std::pair<std::string, std::uint32_t>> minted;
    for (const std::string& uid : uids) {
        if (const auto found = byUid_.find(uid); found != byUid_.end()) {
            oids.push_back(found->second);
            continue;
        }
        oids.push_back(mint(uid));
        minted.emplace_back(uid, oids.back());
    }
    if (minted.empty()) return oids;
    sqlite3_exec(database_.get(), "BEGIN", nullptr, nullptr, nullptr);
    Statement insert = Prepare(database_.get(), "INSERT OR IGNORE INTO oids VALUES (?, ?)");
    for (const auto& [uid, oid] : minted) {
        if (!insert) break;
        sqlite3_bind_text(insert.get(), 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 2, oid);
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    }
    if (sqlite3_exec(database_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(database_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        std::fprintf(stderr,
                     "pellucan: new identifiers could not be kept (%s); they hold for this run\n",
                     sqlite3_errmsg(database_.get()));
    }
    return oids;
}

}  // namespace device::pim
