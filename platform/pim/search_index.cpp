#include "platform/pim/search_index.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/cedb/sqlite.h"
#include "platform/pim/calendar_text.h"
#include "platform/pim/search_text.h"

namespace device::pim {
namespace {

using cedb::Execute;
using cedb::Statement;

constexpr const char* kCreateTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS appointments USING fts5(stamp UNINDEXED, words, "
    "tokenize = 'unicode61 remove_diacritics 0', prefix = '1 2 3 4 5 6 7 8', detail = none)";
// Files read between two commits: a search waits for one batch at most.
constexpr std::size_t kBatch = 256;
// How often the thread looks for a new snapshot of the store.
constexpr std::chrono::milliseconds kWatchInterval{250};

sqlite3* OpenIndexFile(const std::filesystem::path& file) {
    sqlite3* database = nullptr;
    // Every use holds the index's lock: SQLite's own locking of each call
    // would only add to a search that steps through many rows.
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &database, kFlags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(database, 2000);
        Execute(database, "PRAGMA synchronous = OFF");
        // The rows are read once per search: a small page cache keeps the
        // program's memory near what the calendar takes.
        Execute(database, "PRAGMA cache_size = -512");
        if (Execute(database, kCreateTable) == SQLITE_OK) return database;
    }
    std::fprintf(stderr,
                 "pellucan: the search index %s cannot be used (%s); it is kept in memory\n",
                 file.c_str(), sqlite3_errmsg(database));
    sqlite3_close(database);
    // The index is made from the calendar alone: without its file, it lives
    // for this run.
    sqlite3_open_v2(":memory:", &database, kFlags, nullptr);
    Execute(database, kCreateTable);
    return database;
}

std::int64_t StampKey(const FileStamp& stamp) {
    std::uint64_t key = static_cast<std::uint64_t>(stamp.modifiedNanoseconds);
    key = (key ^ stamp.inode) * 0x9E3779B97F4A7C15ull;
    key = (key ^ stamp.size) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::int64_t>(key);
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Wanted {
    std::uint32_t oid;
    std::int64_t stamp;
    std::uint32_t index;  // in the snapshot
    // A series whose file holds others too: only its own part is searched.
    const Series* sharing = nullptr;
};

std::vector<Wanted> WantedOf(const Snapshot& snapshot) {
    std::vector<Wanted> wanted;
    snapshot.forEachPacked([&](std::uint32_t index, const PackedSeries& item) {
        wanted.push_back({item.oid(), StampKey(item.stamp()), index});
    });
    const auto& whole = snapshot.wholeSeries();
    for (std::uint32_t at = 0; at < whole.size(); ++at)
        wanted.push_back({whole[at]->oid, StampKey(whole[at]->stamp), snapshot.wholeBase() + at,
                          whole[at]->sharesFile ? whole[at].get() : nullptr});
    std::sort(wanted.begin(), wanted.end(),
              [](const Wanted& a, const Wanted& b) { return a.oid < b.oid; });
    return wanted;
}

}  // namespace

SearchIndex::SearchIndex(std::shared_ptr<Store> store, const std::filesystem::path& file)
    : store_(std::move(store)), database_(OpenIndexFile(file)) {
    loadStamps();
    PrepareSearchFolding();
    worker_ = std::jthread([this](std::stop_token stop) { watch(stop); });
}

SearchIndex::~SearchIndex() {
    worker_.request_stop();
    wake_.notify_all();
}

void SearchIndex::loadStamps() {
    Statement rows(database_.get(), "SELECT rowid, stamp FROM appointments");
    while (rows.step())
        indexed_.emplace_back(static_cast<std::uint32_t>(rows.integer(0)), rows.integer(1));
    std::sort(indexed_.begin(), indexed_.end());
}

void SearchIndex::watch(std::stop_token stop) {
    std::mutex sleep;
    while (!stop.stop_requested()) {
        const std::shared_ptr<const Snapshot> snapshot = store_->snapshot();
        std::size_t written = 0;
        {
            std::lock_guard step(stepLock_);
            written = bringInStep(snapshot, stop);
        }
        if (stop.stop_requested()) return;
        // The first fill leaves many small segments; a search for a prefix
        // longer than the prefix indexes walks each of them.
        if (!filled_ && written > 0) {
            std::lock_guard guard(lock_);
            Execute(database_.get(), "INSERT INTO appointments (appointments) VALUES ('optimize')");
        }
        filled_ = true;
        std::unique_lock guard(sleep);
        wake_.wait_for(guard, stop, kWatchInterval, [] { return false; });
    }
}

std::size_t SearchIndex::bringInStep(const std::shared_ptr<const Snapshot>& snapshot,
                                     std::stop_token stop) {
    std::vector<Wanted> write;
    std::vector<std::uint32_t> drop;
    {
        std::lock_guard guard(lock_);
        if (snapshot == inStep_) return 0;
        const std::vector<Wanted> wanted = WantedOf(*snapshot);
        auto held = indexed_.begin();
        for (const Wanted& item : wanted) {
            for (; held != indexed_.end() && held->first < item.oid; ++held)
                drop.push_back(held->first);
            const bool same =
                held != indexed_.end() && held->first == item.oid && held->second == item.stamp;
            if (held != indexed_.end() && held->first == item.oid) ++held;
            if (!same) write.push_back(item);
        }
        for (; held != indexed_.end(); ++held) drop.push_back(held->first);
    }
    sqlite3* database = database_.get();
    const auto remove = [&](std::uint32_t oid) {
        Statement(database, "DELETE FROM appointments WHERE rowid = ?").bind(1, oid).step();
    };
    for (std::size_t first = 0; first < write.size(); first += kBatch) {
        if (stop.stop_requested()) return first;
        const std::size_t last = std::min(write.size(), first + kBatch);
        std::vector<std::string> words;
        for (std::size_t at = first; at < last; ++at) {
            const std::string text = FileText(snapshot->pathOf(write[at].index));
            const Series* sharing = write[at].sharing;
            words.push_back(SearchableTextOf(sharing ? SeriesPartOf(text, sharing->uid) : text));
        }
        std::lock_guard guard(lock_);
        Execute(database, "BEGIN");
        std::vector<std::pair<std::uint32_t, std::int64_t>> added;
        for (std::size_t at = first; at < last; ++at) {
            remove(write[at].oid);
            Statement(database, "INSERT INTO appointments (rowid, stamp, words) VALUES (?, ?, ?)")
                .bind(1, write[at].oid)
                .bind(2, write[at].stamp)
                .bind(3, std::string_view(words[at - first]))
                .step();
            added.emplace_back(write[at].oid, write[at].stamp);
        }
        Execute(database, "COMMIT");
        // `added` is in OID order: merged in, a changed file's row replaces its old one.
        std::vector<std::pair<std::uint32_t, std::int64_t>> merged;
        merged.reserve(indexed_.size() + added.size());
        std::merge(added.begin(), added.end(), indexed_.begin(), indexed_.end(),
                   std::back_inserter(merged),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     merged.end());
        indexed_ = std::move(merged);
    }
    std::lock_guard guard(lock_);
    Execute(database, "BEGIN");
    for (std::uint32_t oid : drop) remove(oid);
    Execute(database, "COMMIT");
    std::erase_if(indexed_, [&](const auto& row) {
        return std::binary_search(drop.begin(), drop.end(), row.first);
    });
    inStep_ = snapshot;
    return write.size();
}

std::vector<std::uint32_t> SearchIndex::matching(const std::vector<std::string>& terms,
                                                 const std::shared_ptr<const Snapshot>& snapshot) {
    if (filled_) {
        std::lock_guard step(stepLock_);
        bringInStep(snapshot, {});
    }
    std::string query;
    for (const std::string& term : terms) query += "\"" + term + "\"* ";
    std::lock_guard guard(lock_);
    Statement rows(database_.get(), "SELECT rowid FROM appointments WHERE appointments MATCH ?");
    rows.bind(1, std::string_view(query));
    std::vector<std::uint32_t> oids;
    while (rows.step()) oids.push_back(static_cast<std::uint32_t>(rows.integer(0)));
    return oids;
}

}  // namespace device::pim
