// OIDs of the store: 32-bit, never 0 or -1, the same for a UID in every run,
// kept in the small SQLite file oids.db of the device folder. The file is
// asked on every call: nothing of it is kept in memory.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace device::pim {

class OidStore {
public:
    // Batches of more distinct UIDs than this are answered by one scan of
    // the table, smaller ones by one look-up per UID.
    static constexpr std::size_t kScanAbove = 256;

    explicit OidStore(const std::filesystem::path& file);
    // The OID of each UID, minting and keeping new ones (in one transaction).
    std::vector<std::uint32_t> oidsFor(std::span<const std::string_view> uids);
    std::vector<std::uint32_t> oidsFor(const std::vector<std::string>& uids);
    std::uint32_t oidFor(const std::string& uid) { return oidsFor({uid}).front(); }

private:
    // The distinct UIDs of one call in UID order, as views of the caller's,
    // and their OIDs (0: none yet): a calendar's worth of them in a few
    // numbers each.
    struct Batch {
        std::span<const std::string_view> uids;  // as asked
        std::vector<std::uint32_t> first;        // per distinct UID: its first place in uids
        std::vector<std::uint32_t> slot;         // per place in uids: its distinct UID
        std::vector<std::uint32_t> oid;          // per distinct UID
        std::string_view uid(std::size_t distinct) const { return uids[first[distinct]]; }
    };
    static Batch BatchOf(std::span<const std::string_view> uids);
    void findStored(Batch& batch);
    // Answers the distinct UIDs minted, in UID order.
    std::vector<std::uint32_t> mintMissing(Batch& batch);
    void keep(const Batch& batch, const std::vector<std::uint32_t>& minted);

    struct Close {
        void operator()(sqlite3* database) const { sqlite3_close(database); }
    };
    struct UidHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view uid) const {
            return std::hash<std::string_view>{}(uid);
        }
    };
    std::unique_ptr<sqlite3, Close> database_;
    // OIDs minted in this run that the file could not keep (normally none).
    // The file answers for every other OID; these would otherwise be minted
    // anew by the next call, perhaps differently, and not count as taken.
    std::unordered_map<std::string, std::uint32_t, UidHash, std::equal_to<>> unstoredByUid_;
    std::unordered_set<std::uint32_t> unstoredOids_;
};

}  // namespace device::pim
