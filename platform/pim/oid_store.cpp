#include "platform/pim/oid_store.h"

#include <algorithm>
#include <bit>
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

// OIDs taken within one call: open addressing in twice as many slots as
// it may hold, 0 (never an OID) marking a free one.
class OidSet {
public:
    explicit OidSet(std::size_t most)
        : slots_(std::bit_ceil(std::max<std::size_t>(2 * most, 16))) {}
    bool contains(std::uint32_t oid) const {
        for (std::size_t at = start(oid);; at = (at + 1) & mask()) {
            if (slots_[at] == oid) return true;
            if (slots_[at] == 0) return false;
        }
    }
    void insert(std::uint32_t oid) {
        std::size_t at = start(oid);
        while (slots_[at] != 0 && slots_[at] != oid) at = (at + 1) & mask();
        slots_[at] = oid;
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t start(std::uint32_t oid) const { return (oid * 2654435761u) & mask(); }
    std::vector<std::uint32_t> slots_;
};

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
    const std::vector<std::string_view> views(uids.begin(), uids.end());
    return oidsFor(views);
}

std::vector<std::uint32_t> OidStore::oidsFor(std::span<const std::string_view> uids) {
    Batch batch = BatchOf(uids);
    // One read transaction: the file is locked and checked once, not for
    // every look-up.
    Execute(database_.get(), "BEGIN");
    findStored(batch);
    const std::vector<std::uint32_t> minted = mintMissing(batch);
    Execute(database_.get(), "COMMIT");
    keep(batch, minted);
    std::vector<std::uint32_t> oids;
    oids.reserve(uids.size());
    for (const std::uint32_t slot : batch.slot) oids.push_back(batch.oid[slot]);
    return oids;
}

OidStore::Batch OidStore::BatchOf(std::span<const std::string_view> uids) {
    Batch batch{uids, {}, std::vector<std::uint32_t>(uids.size()), {}};
    std::vector<std::uint32_t> order(uids.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable: the first of equal UIDs is their first place.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return uids[a] < uids[b]; });
    for (const std::uint32_t place : order) {
        if (batch.first.empty() || batch.uid(batch.first.size() - 1) != uids[place])
            batch.first.push_back(place);
        batch.slot[place] = static_cast<std::uint32_t>(batch.first.size() - 1);
    }
    batch.oid.assign(batch.first.size(), 0);
    return batch;
}

// The OIDs the file (or this run, for unkept ones) has for the batch's
// UIDs; 0 for the others.
void OidStore::findStored(Batch& batch) {
    const std::size_t distinct = batch.first.size();
    if (distinct > kScanAbove) {
        Statement scan = Prepare(database_.get(), "SELECT uid, oid FROM oids");
        while (scan && sqlite3_step(scan.get()) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), 0));
            if (!text) continue;
            const std::string_view uid(text, sqlite3_column_bytes(scan.get(), 0));
            const auto at = std::lower_bound(
                batch.first.begin(), batch.first.end(), uid,
                [&](std::uint32_t place, std::string_view u) { return batch.uids[place] < u; });
            if (at != batch.first.end() && batch.uids[*at] == uid)
                batch.oid[static_cast<std::size_t>(at - batch.first.begin())] =
                    OidOf(scan.get(), 1);
        }
    } else {
        Statement select = Prepare(database_.get(), "SELECT oid FROM oids WHERE uid = ?");
        for (std::size_t k = 0; k < distinct && select; ++k) {
            BindUid(select.get(), batch.uid(k));
            if (sqlite3_step(select.get()) == SQLITE_ROW) batch.oid[k] = OidOf(select.get(), 0);
            sqlite3_reset(select.get());
        }
    }
    if (unstoredByUid_.empty()) return;
    for (std::size_t k = 0; k < distinct; ++k)
        if (const auto unstored = unstoredByUid_.find(batch.uid(k));
            unstored != unstoredByUid_.end())
            batch.oid[k] = unstored->second;
}

// A new OID for each UID still without one, in the order asked: its hash,
// probed past 0, -1 and the OIDs taken in the file, earlier in the batch or
// by unkept ones.
std::vector<std::uint32_t> OidStore::mintMissing(Batch& batch) {
    Statement inFile = Prepare(database_.get(), "SELECT 1 FROM oids WHERE oid = ?");
    OidSet mintedOids(static_cast<std::size_t>(std::count(batch.oid.begin(), batch.oid.end(), 0u)));
    const auto taken = [&](std::uint32_t oid) {
        if (mintedOids.contains(oid) || unstoredOids_.contains(oid)) return true;
        if (!inFile) return false;
        sqlite3_bind_int64(inFile.get(), 1, oid);
        const bool stored = sqlite3_step(inFile.get()) == SQLITE_ROW;
        sqlite3_reset(inFile.get());
        return stored;
    };
    std::vector<std::uint32_t> minted;
    for (std::size_t place = 0; place < batch.uids.size(); ++place) {
        std::uint32_t& oid = batch.oid[batch.slot[place]];
        if (oid != 0) continue;
        oid = HashOf(batch.uids[place]);
        while (oid == 0 || oid == 0xFFFFFFFFu || taken(oid)) oid = oid * 1664525u + 1013904223u;
        mintedOids.insert(oid);
        minted.push_back(batch.slot[place]);
    }
    std::sort(minted.begin(), minted.end());
    return minted;
}

// Writes the minted OIDs in one transaction; those it could not write
// hold for the run.
void OidStore::keep(const Batch& batch, const std::vector<std::uint32_t>& minted) {
    if (minted.empty()) return;
    sqlite3* database = database_.get();
    Execute(database, "BEGIN");
    Statement insert = Prepare(database, "INSERT INTO oids VALUES (?, ?)");
    std::vector<std::uint32_t> unkept;
    std::string error;
    // In UID order: the table's key, whose tree then grows at its end
    // instead of at every page.
    for (const std::uint32_t k : minted) {
        if (insert) {
            BindUid(insert.get(), batch.uid(k));
            sqlite3_bind_int64(insert.get(), 2, batch.oid[k]);
            const bool kept = sqlite3_step(insert.get()) == SQLITE_DONE;
            sqlite3_reset(insert.get());
            if (kept) continue;
        }
        if (error.empty()) error = sqlite3_errmsg(database);
        unkept.push_back(k);
    }
    if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error.empty()) error = sqlite3_errmsg(database);
        Execute(database, "ROLLBACK");
        unkept = minted;
    }
    if (unkept.empty()) return;
    std::fprintf(stderr,
                 "pellucan: new identifiers could not be kept (%s); they hold for this run\n",
                 error.c_str());
    for (const std::uint32_t k : unkept) {
        unstoredByUid_.emplace(batch.uid(k), batch.oid[k]);
        unstoredOids_.insert(batch.oid[k]);
    }
}

}  // namespace device::pim
