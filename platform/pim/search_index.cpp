#include "platform/pim/search_index.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/cedb/sqlite.h"
#include "platform/pim/calendar_text.h"
#include "platform/pim/search_text.h"

namespace device::pim {
namespace {

using cedb::Execute;
using cedb::Statement;

// The layout of the tables; an index file of another is made again.
constexpr int kLayout = 2;
constexpr int kLongestPrefix = 8;
constexpr const char* kCreateTables =
    "CREATE VIRTUAL TABLE IF NOT EXISTS appointments USING fts5(stamp UNINDEXED, words, "
    "tokenize = 'unicode61 remove_diacritics 0', prefix = '1 2 3 4 5 6 7 8', detail = none);"
    "CREATE TABLE IF NOT EXISTS long_words (word TEXT PRIMARY KEY) WITHOUT ROWID";
// More indexed words than this beginning with a long term: it is looked
// for as a prefix after all.
constexpr int kMostLongWords = 64;
// The minute of the repeating appointments' rows: before every start.
constexpr std::int32_t kRepeatingMinute = std::numeric_limits<std::int32_t>::min();
// Files read between two commits: a search waits for one batch at most.
constexpr std::size_t kBatch = 256;
// How often the thread looks for a new snapshot of the store.
constexpr std::chrono::milliseconds kWatchInterval{250};

// The tables, made again when the file holds another layout's.
int MakeTables(sqlite3* database) {
    Statement layout(database, "PRAGMA user_version");
    if (!layout.step() || layout.integer(0) != kLayout) {
        Execute(database, "DROP TABLE IF EXISTS appointments; DROP TABLE IF EXISTS long_words");
        Execute(database, ("PRAGMA user_version = " + std::to_string(kLayout)).c_str());
    }
    return Execute(database, kCreateTables);
}

std::int64_t RowIdOf(std::int32_t minute, std::uint32_t oid) {
    return std::int64_t{minute} * (std::int64_t{1} << 32) + oid;
}

IndexedRow RowOf(std::int64_t rowid) {
    return {static_cast<std::uint32_t>(rowid & 0xFFFFFFFF), static_cast<std::int32_t>(rowid >> 32)};
}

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
        if (MakeTables(database) == SQLITE_OK) return database;
    }
    std::fprintf(stderr,
                 "pellucan: the search index %s cannot be used (%s); it is kept in memory\n",
                 file.c_str(), sqlite3_errmsg(database));
    sqlite3_close(database);
    // The index is made from the calendar alone: without its file, it lives
    // for this run.
    sqlite3_open_v2(":memory:", &database, kFlags, nullptr);
    MakeTables(database);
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

// One for every series of a snapshot (a hundred thousand and more): kept
// to 16 bytes, the minute found from the snapshot when it is needed.
struct Wanted {
    std::uint32_t oid;
    std::uint32_t index : 31;  // in the snapshot
    // A series whose file holds others too: only its own part is searched.
    std::uint32_t sharesFile : 1;
    std::int64_t stamp;
};
static_assert(sizeof(Wanted) == 16);

// A series is found at its occurrence nearest today: its row is among the
// repeating ones, whatever its first start.
std::int32_t MinuteOf(const Series& series) {
    return series.recurrence || !series.overrides.empty() ? kRepeatingMinute
                                                          : IndexedMinute(series.master.start);
}

std::int32_t MinuteAt(const Snapshot& snapshot, std::uint32_t index) {
    if (index < snapshot.wholeBase())
        return IndexedMinute(snapshot.packed()->items()[index].start());
    return MinuteOf(*snapshot.wholeSeries()[index - snapshot.wholeBase()]);
}

std::vector<Wanted> WantedOf(const Snapshot& snapshot) {
    std::vector<Wanted> wanted;
    wanted.reserve(snapshot.wholeBase() + snapshot.wholeSeries().size());
    snapshot.forEachPacked([&](std::uint32_t index, const PackedSeries& item) {
        wanted.push_back({item.oid(), index, false, StampKey(item.stamp())});
    });
    const auto& whole = snapshot.wholeSeries();
    for (std::uint32_t at = 0; at < whole.size(); ++at)
        wanted.push_back({whole[at]->oid, snapshot.wholeBase() + at, whole[at]->sharesFile,
                          StampKey(whole[at]->stamp)});
    std::sort(wanted.begin(), wanted.end(),
              [](const Wanted& a, const Wanted& b) { return a.oid < b.oid; });
    return wanted;
}

// Keeps the words of a row's text that no prefix index reaches.
void KeepLongWords(sqlite3* database, std::string_view words) {
    for (std::string_view word : WordsOf(words)) {
        if (CharacterCount(word) <= kLongestPrefix) continue;
        Statement(database, "INSERT OR IGNORE INTO long_words (word) VALUES (?)")
            .bind(1, word)
            .step();
    }
}

}  // namespace

std::int32_t IndexedMinute(LocalSeconds start) {
    const std::int64_t minute = start >= 0 ? start / 60 : -((-start + 59) / 60);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        minute, std::int64_t{kRepeatingMinute} + 1, std::numeric_limits<std::int32_t>::max()));
}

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
    while (rows.step()) {
        const IndexedRow row = RowOf(rows.integer(0));
        indexed_.push_back({row.oid, row.minute, rows.integer(1)});
    }
    std::sort(indexed_.begin(), indexed_.end(),
              [](const Indexed& a, const Indexed& b) { return a.oid < b.oid; });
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
    std::vector<Wanted> write;  // what is wanted, less what the rows hold
    std::vector<Indexed> drop;  // rows gone or to be written again, by OID
    {
        std::lock_guard guard(lock_);
        if (snapshot == inStep_) return 0;
        write = WantedOf(*snapshot);
        auto held = indexed_.begin();
        std::size_t kept = 0;
        for (const Wanted& item : write) {
            for (; held != indexed_.end() && held->oid < item.oid; ++held) drop.push_back(*held);
            if (held != indexed_.end() && held->oid == item.oid) {
                // A start moved with the same stamp: the time zone's rules changed.
                if (held->stamp == item.stamp && held->minute == MinuteAt(*snapshot, item.index)) {
                    ++held;
                    continue;
                }
                drop.push_back(*held++);
            }
            write[kept++] = item;
        }
        write.resize(kept);
        for (; held != indexed_.end(); ++held) drop.push_back(*held);
    }
    sqlite3* database = database_.get();
    {
        // The rows of changed files go with the gone ones: the new ones may
        // have another rowid.
        std::lock_guard guard(lock_);
        Execute(database, "BEGIN");
        for (const Indexed& row : drop)
            Statement(database, "DELETE FROM appointments WHERE rowid = ?")
                .bind(1, RowIdOf(row.minute, row.oid))
                .step();
        Execute(database, "COMMIT");
        std::erase_if(indexed_, [&](const Indexed& row) {
            return std::binary_search(
                drop.begin(), drop.end(), row,
                [](const Indexed& a, const Indexed& b) { return a.oid < b.oid; });
        });
    }
    for (std::size_t first = 0; first < write.size(); first += kBatch) {
        if (stop.stop_requested()) return first;
        const std::size_t last = std::min(write.size(), first + kBatch);
        std::vector<std::string> words;
        for (std::size_t at = first; at < last; ++at) {
            const std::string text = FileText(snapshot->pathOf(write[at].index));
            const Wanted& item = write[at];
            words.push_back(SearchableTextOf(
                item.sharesFile
                    ? SeriesPartOf(text,
                                   snapshot->wholeSeries()[item.index - snapshot->wholeBase()]->uid)
                    : text));
        }
        std::lock_guard guard(lock_);
        Execute(database, "BEGIN");
        std::vector<Indexed> added;
        for (std::size_t at = first; at < last; ++at) {
            const Wanted& item = write[at];
            const std::int32_t minute = MinuteAt(*snapshot, item.index);
            const std::string_view text = words[at - first];
            Statement(database, "INSERT INTO appointments (rowid, stamp, words) VALUES (?, ?, ?)")
                .bind(1, RowIdOf(minute, item.oid))
                .bind(2, item.stamp)
                .bind(3, text)
                .step();
            KeepLongWords(database, text);
            added.push_back({item.oid, minute, item.stamp});
        }
        Execute(database, "COMMIT");
        // `added` is in OID order, and none of its OIDs is indexed any more.
        std::vector<Indexed> merged;
        merged.reserve(indexed_.size() + added.size());
        std::merge(added.begin(), added.end(), indexed_.begin(), indexed_.end(),
                   std::back_inserter(merged),
                   [](const Indexed& a, const Indexed& b) { return a.oid < b.oid; });
        indexed_ = std::move(merged);
    }
    std::lock_guard guard(lock_);
    inStep_ = snapshot;
    return write.size();
}

void SearchIndex::catchUp(const std::shared_ptr<const Snapshot>& snapshot) {
    if (!filled_) return;
    std::lock_guard step(stepLock_);
    bringInStep(snapshot, {});
}

std::string SearchIndex::queryOf(const std::vector<std::string>& terms) {
    std::string query;
    for (const std::string& term : terms) {
        if (CharacterCount(term) <= kLongestPrefix) {
            query += "\"" + term + "\"* ";
            continue;
        }
        // Past the prefix indexes, a prefix would be looked for in every
        // word of the index; the words it begins are few.
        std::string next = term;
        next.back() = static_cast<char>(next.back() + 1);
        Statement words(database_.get(),
                        "SELECT word FROM long_words WHERE word >= ? AND word < ? LIMIT ?");
        words.bind(1, std::string_view(term)).bind(2, std::string_view(next));
        words.bind(3, kMostLongWords + 1);
        std::vector<std::string> begun;
        while (words.step()) begun.push_back(words.text(0));
        if (begun.empty()) return {};
        if (begun.size() > static_cast<std::size_t>(kMostLongWords)) {
            query += "\"" + term + "\"* ";
            continue;
        }
        query += "(";
        for (std::size_t at = 0; at < begun.size(); ++at)
            query += (at ? " OR \"" : "\"") + begun[at] + "\"";
        query += ") ";
    }
    return query;
}

void SearchIndex::matching(const std::vector<std::string>& terms, IndexPart part, LocalSeconds from,
                           const std::function<bool(IndexedRow)>& take) {
    std::lock_guard guard(lock_);
    const std::string query = queryOf(terms);
    if (query.empty()) return;
    const std::int64_t repeatingEnd = RowIdOf(kRepeatingMinute + 1, 0);
    const std::int64_t fromRow = RowIdOf(IndexedMinute(from), 0);
    const char* sql = nullptr;
    std::int64_t low = 0, high = 0;  // the rowids [low, high)
    switch (part) {
        case IndexPart::kRepeating:
            sql =
                "SELECT rowid FROM appointments WHERE appointments MATCH ? AND rowid >= ? AND "
                "rowid < ?";
            low = std::numeric_limits<std::int64_t>::min(), high = repeatingEnd;
            break;
        case IndexPart::kComing:
            sql =
                "SELECT rowid FROM appointments WHERE appointments MATCH ? AND rowid >= ? AND "
                "rowid < ? ORDER BY rowid";
            low = fromRow, high = std::numeric_limits<std::int64_t>::max();
            break;
        case IndexPart::kEarlier:
            sql =
                "SELECT rowid FROM appointments WHERE appointments MATCH ? AND rowid >= ? AND "
                "rowid < ? ORDER BY rowid DESC";
            low = repeatingEnd, high = fromRow;
            break;
    }
    Statement rows(database_.get(), sql);
    rows.bind(1, std::string_view(query)).bind(2, low).bind(3, high);
    while (rows.step())
        if (!take(RowOf(rows.integer(0)))) return;
}

}  // namespace device::pim
