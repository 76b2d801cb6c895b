#include "platform/pim/oid_store.h"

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

OidStore::OidStore(const std::filesystem::path& file) {
    sqlite3* database = nullptr;
    if (sqlite3_open(file.c_str(), &database) != SQLITE_OK) {
        sqlite3_close(database);
        database = nullptr;
        // Without the file OIDs still work for this run.
        sqlite3_open(":memory:", &database);
    }
    database_.reset(database);
    sqlite3_busy_timeout(database, 2000);
    sqlite3_exec(database,
                 "CREATE TABLE IF NOT EXISTS oids (uid TEXT PRIMARY KEY, oid INTEGER UNIQUE)",
                 nullptr, nullptr, nullptr);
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
    sqlite3_exec(database_.get(), "COMMIT", nullptr, nullptr, nullptr);
    return oids;
}

}  // namespace device::pim
