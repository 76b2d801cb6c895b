// The full-text index of the calendar that searches are answered from: a
// SQLite FTS5 table in the device folder, one row per appointment (its OID,
// its file's stamp and the folded words of its subject, location, notes,
// categories and attendees). A thread of its own brings it in step with the
// store's snapshots: new and changed files (by their stamps) are read once,
// gone ones dropped; the index in memory holds no words.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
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

    // The OIDs of the appointments in which every term occurs as
    // the start of a word, as of `snapshot` once the first fill is done.
    std::vector<std::uint32_t> matching(const std::vector<std::string>& terms,
                                        const std::shared_ptr<const Snapshot>& snapshot);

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
    void watch(std::stop_token stop);

    const std::shared_ptr<Store> store_;
    std::mutex stepLock_;  // one bringInStep at a time
    std::mutex lock_;      // guards the database, indexed_ and inStep_
    std::unique_ptr<sqlite3, Closer> database_;
    std::vector<std::pair<std::uint32_t, std::int64_t>> indexed_;  // (OID, stamp), by OID
    std::shared_ptr<const Snapshot> inStep_;                       // what the rows hold
    std::atomic<bool> filled_ = false;                             // the first fill is done
    std::condition_variable_any wake_;
    std::jthread worker_;
};

}  // namespace device::pim
