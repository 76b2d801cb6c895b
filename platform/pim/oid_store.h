// OIDs of the store: 32-bit, never 0 or -1, the same for a UID in every run,
// kept in the small SQLite file oids.db of the device folder. The file is
// asked on every call: nothing of it is kept in memory.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    std::vector<std::uint32_t> oidsFor(const std::vector<std::string>& uids);
    std::uint32_t oidFor(const std::string& uid) { return oidsFor({uid}).front(); }

private:
    // Views of the caller's UIDs, for one call only.
    using OidsByUid = std::unordered_map<std::string_view, std::uint32_t>;
    using Minted = std::vector<std::pair<std::string_view, std::uint32_t>>;
    void findStored(OidsByUid& found);
    void mintMissing(const std::vector<std::string>& uids, OidsByUid& found, Minted& minted);
    void keep(const Minted& minted);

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
