// The OIDs of oids.db: the same for a UID in every run and whatever the
// batch, distinct where UIDs' hashes collide, and stable for the run when
// the file cannot keep them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pim/oid_store.h"
#include "tests/support/temporary_folder.h"

namespace {

using device::pim::OidStore;
namespace fs = std::filesystem;

// Two pairs of UIDs whose FNV-1a hashes collide.
constexpr std::uint32_t kCollidingHash = 0x5e4daa9d;       // "costarring" and "liquid"
constexpr std::uint32_t kOtherCollidingHash = 0xe460d8b6;  // "altarage" and "zinke"

std::uint32_t NextProbe(std::uint32_t oid) { return oid * 1664525u + 1013904223u; }

// `count` UIDs, every third one repeated, with the colliding pairs among them.
std::vector<std::string> Uids(std::size_t count) {
    std::vector<std::string> uids = {"costarring", "altarage", "liquid", "zinke"};
    for (std::size_t i = uids.size(); i < count; ++i)
        uids.push_back(i % 3 == 0 ? uids[i / 2] : "event-" + std::to_string(i) + "@example.org");
    uids.resize(count);
    return uids;
}

// The same UIDs asked for in batches of at most `size`.
std::vector<std::uint32_t> InBatches(OidStore& store, const std::vector<std::string>& uids,
                                     std::size_t size) {
    std::vector<std::uint32_t> oids;
    for (std::size_t first = 0; first < uids.size(); first += size) {
        const auto last =
            uids.begin() + static_cast<std::ptrdiff_t>(std::min(first + size, uids.size()));
        const std::vector<std::uint32_t> batch = store.oidsFor(
            std::vector<std::string>(uids.begin() + static_cast<std::ptrdiff_t>(first), last));
        oids.insert(oids.end(), batch.begin(), batch.end());
    }
    return oids;
}

void Execute(const fs::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(database);
}

class OidTest : public ::testing::Test {
protected:
    testdevice::TemporaryFolder folder_{"pellucan-oids"};
    const fs::path file_ = folder_.path() / "oids.db";
};

TEST_F(OidTest, AUidsFirstChoiceIsItsFnvHash) {
    struct HashCase {
        const char* uid;
        std::uint32_t oid;
    };
    constexpr HashCase kHashes[] = {
        {"a", 0xe40c292c},
        {"foobar", 0xbf9cf968},
        {"", 0x811c9dc5},
    };
    OidStore store(file_);
    for (const HashCase& c : kHashes) EXPECT_EQ(store.oidFor(c.uid), c.oid) << c.uid;
}

TEST_F(OidTest, OidsSurviveAReopenAndDuplicatesShareOne) {
    std::vector<std::uint32_t> first;
    {
        OidStore store(file_);
        first = store.oidsFor({"b@example.org", "a@example.org", "b@example.org"});
    }
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], first[2]);
    EXPECT_NE(first[0], first[1]);
    OidStore reopened(file_);
    EXPECT_EQ(reopened.oidFor("a@example.org"), first[1]);
    EXPECT_EQ(reopened.oidsFor({"a@example.org", "b@example.org", "a@example.org"}),
              (std::vector<std::uint32_t>{first[1], first[0], first[1]}));
}

// One scan of the table for a large batch, one look-up per UID for a small
// one: either way, minting in the same order gives the same OIDs.
TEST_F(OidTest, LargeAndSmallBatchesAgreeInAFreshAndAnExistingFile) {
    const std::vector<std::string> uids = Uids(3 * OidStore::kScanAbove);
    const fs::path other = folder_.path() / "other.db";
    std::vector<std::uint32_t> whole;
    std::vector<std::uint32_t> batched;
    {
        OidStore large(file_);
        OidStore small(other);
        whole = large.oidsFor(uids);
        batched = InBatches(small, uids, OidStore::kScanAbove / 4);
    }
    EXPECT_EQ(whole, batched);
    EXPECT_EQ(whole[0], kCollidingHash);
    EXPECT_EQ(whole[2], NextProbe(kCollidingHash));
    OidStore large(other);
    OidStore small(file_);
    EXPECT_EQ(large.oidsFor(uids), whole);
    EXPECT_EQ(InBatches(small, uids, OidStore::kScanAbove), whole);
    // Known and new UIDs in one batch, large and small.
    const std::vector<std::string> more = Uids(4 * OidStore::kScanAbove);
    const std::vector<std::uint32_t> moreWhole = large.oidsFor(more);
    EXPECT_EQ(InBatches(small, more, 7), moreWhole);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), moreWhole.begin()));
}

// A colliding UID probes past the OIDs in the file and those minted earlier
// in its batch, and keeps what it got when asked for again in another order.
TEST_F(OidTest, CollidingUidsGetDistinctOidsThatSurviveAReopen) {
    for (const std::size_t size : {std::size_t{2}, 2 * OidStore::kScanAbove}) {
        SCOPED_TRACE(size);
        testdevice::TemporaryFolder folder("pellucan-oids");
        const fs::path file = folder.path() / "oids.db";
        Execute(file,
                "CREATE TABLE oids (uid TEXT PRIMARY KEY, oid INTEGER UNIQUE); "
                "INSERT INTO oids VALUES ('taken', " +
                    std::to_string(kOtherCollidingHash) + ")");
        const std::vector<std::string> uids = Uids(size);
        std::vector<std::uint32_t> oids;
        {
            OidStore store(file);
            oids = store.oidsFor(uids);
        }
        EXPECT_EQ(oids[0], kCollidingHash);
        EXPECT_EQ(oids[1], NextProbe(kOtherCollidingHash));
        OidStore reopened(file);
        EXPECT_EQ(reopened.oidFor("altarage"), oids[1]);
        EXPECT_EQ(reopened.oidFor("costarring"), oids[0]);
        EXPECT_EQ(reopened.oidFor("liquid"), NextProbe(kCollidingHash));
        EXPECT_EQ(reopened.oidFor("taken"), kOtherCollidingHash);
    }
}

// A directory where the file should be: the store lives in memory.
TEST_F(OidTest, WithoutItsFileOidsHoldForTheRun) {
    fs::create_directory(file_);
    OidStore store(file_);
    const std::vector<std::string> uids = Uids(2 * OidStore::kScanAbove);
    const std::vector<std::uint32_t> oids = store.oidsFor(uids);
    EXPECT_EQ(oids[2], NextProbe(kCollidingHash));
    EXPECT_EQ(InBatches(store, uids, 5), oids);
    EXPECT_EQ(store.oidsFor(uids), oids);
}

// The file opened but takes no writes (its journal cannot be made): OIDs
// minted meanwhile hold for the run, also when the file works again, and
// stay taken for UIDs that collide with them.
TEST_F(OidTest, OidsTheFileCouldNotKeepHoldForTheRun) {
    OidStore store(file_);
    store.oidFor("seed");
    fs::create_directory(folder_.path() / "oids.db-journal");
    const std::uint32_t costarring = store.oidFor("costarring");
    EXPECT_EQ(costarring, kCollidingHash);
    const std::uint32_t liquid = store.oidFor("liquid");
    EXPECT_EQ(liquid, NextProbe(kCollidingHash));
    const std::vector<std::string> uids = Uids(2 * OidStore::kScanAbove);
    const std::vector<std::uint32_t> oids = store.oidsFor(uids);
    EXPECT_EQ(oids[0], costarring);
    EXPECT_EQ(oids[2], liquid);
    fs::remove(folder_.path() / "oids.db-journal");
    EXPECT_EQ(store.oidFor("liquid"), liquid);
    EXPECT_EQ(InBatches(store, uids, 9), oids);
    EXPECT_EQ(store.oidsFor(uids), oids);
}

}  // namespace
