// OIDs of the store: 32-bit, never 0 or -1, the same for a UID in every run,
// kept in the small SQLite file oids.db of the device folder.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace device::pim {

class OidStore {
public:
    explicit OidStore(const std::filesystem::path& file);
    // The OID of each UID, minting and keeping new ones (in one transaction).
    std::vector<std::uint32_t> oidsFor(const std::vector<std::string>& uids);
    std::uint32_t oidFor(const std::string& uid) { return oidsFor({uid}).front(); }

private:
    std::uint32_t mint(const std::string& uid);

    struct Close {
        void operator()(sqlite3* database) const { sqlite3_close(database); }
    };
    std::unique_ptr<sqlite3, Close> database_;
    std::unordered_map<std::string, std::uint32_t> byUid_;
    std::unordered_set<std::uint32_t> taken_;
};

}  // namespace device::pim
