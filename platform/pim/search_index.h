// The full-text index of the calendar that searches are answered from: a
// SQLite FTS5 table in the device folder, one row per appointment (its file's
// stamp and the folded words of its subject, location, notes, categories and
// attendees), its rowid the minute it starts and its OID, so that a search
// reads the matches nearest a day first and stops when it has enough; the
// repeating appointments share one minute before all others. Beside it, the
// words longer than the prefix indexes reach, so that such a word is looked
// for as the few words it begins rather than as a prefix. A thread of its own
// brings it in step with the store's snapshots: new and changed files (by
// their stamps) are read once, gone ones dropped; the index in memory holds
// no words.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pim/pim.h"
#include "platform/pim/store.h"

namespace device::pim {

class SearchIndex;

// Where a search reads the index's rows, and in which order.
enum class IndexPart {
    kRepeating,  // the repeating appointments, in no order
    kComing,     // those starting from a time on, soonest first
    kEarlier,    // those starting before it, latest first
};
// One row of the index: an appointment and the minute it starts as indexed.
struct IndexedRow {
    std::uint32_t oid;
    std::int32_t minute;
};
// The minute a row's start is indexed under (clamped to what a rowid holds).
std::int32_t IndexedMinute(LocalSeconds start);
// The store of an application's log-on and its search index (made at the
// first search when the log-on did not start it); nulls when not logged on.
std::pair<std::shared_ptr<Store>, std::shared_ptr<SearchIndex>> SearchOfApplication(
    IPOutlookApp* app);

class SearchIndex {
public:
    SearchIndex(std::shared_ptr<Store> store, const std::filesystem::path& file);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Brings the rows in step with `snapshot` once the first fill is done.
    void catchUp(const std::shared_ptr<const Snapshot>& snapshot);
    // Calls `take` with each row of `part` (around `from`) in which every
    // term occurs as the start of a word, while it answers true.
    void matching(const std::vector<std::string>& terms, IndexPart part, LocalSeconds from,
                  const std::function<bool(IndexedRow)>& take);

    // Whether every file was read once.
    bool filled() const { return filled_; }

private:
    struct Closer {
        void operator()(sqlite3* database) const { sqlite3_close(database); }
    };
    // The rows that `snapshot` needs written; writes them in batches while
    // `stop` is not requested, and answers how many. Takes lock_ per batch.
    std::size_t bringInStep(const std::shared_ptr<const Snapshot>& snapshot, std::stop_token stop);
    void loadStamps();
    // The FTS5 query for the terms; empty when a term begins no indexed word.
    std::string queryOf(const std::vector<std::string>& terms);
    void watch(std::stop_token stop);

    const std::shared_ptr<Store> store_;
    std::mutex stepLock_;  // one bringInStep at a time
    std::mutex lock_;      // guards the database, indexed_ and inStep_
    std::unique_ptr<sqlite3, Closer> database_;
    struct Indexed {
        std::uint32_t oid;
        std::int32_t minute;
        std::int64_t stamp;
    };
    std::vector<Indexed> indexed_;            // by OID
    std::shared_ptr<const Snapshot> inStep_;  // what the rows hold
    std::atomic<bool> filled_ = false;        // the first fill is done
    std::condition_variable_any wake_;
    std::jthread worker_;
};

}  // namespace device::pim
