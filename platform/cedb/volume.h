// One database volume: a SQLite file with the databases, records and
// properties of the device. The callers hold the service's lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cedb/cedb.h"
#include "platform/cedb/sqlite.h"

namespace device::cedb {

struct Property {
    CEPROPID propid;
    std::int64_t number;  // integer types
    std::u16string text;  // CEVT_LPWSTR
};

struct DatabaseInfo {
    CEOID oid = 0;
    std::u16string name;
    DWORD type = 0;
    DWORD flags = 0;
    std::vector<SORTORDERSPEC> sorts;
    std::int64_t modified = 0;  // seconds since 1970
    std::size_t records = 0;
    std::size_t bytes = 0;
};

// A change of one property: written, or removed when `remove` is set.
struct PropertyChange {
    Property value;
    bool remove;
};

// Which version of the volume's contents a reader saw: it changes with
// every write, by this process or another.
struct Version {
    std::int64_t ownChanges;
    std::int64_t otherChanges;
    bool operator==(const Version&) const = default;
};

class Volume {
public:
    // Opens the volume file, creating it when `create` is set and it is
    // missing. A file that is not a volume of ours is refused with
    // ERROR_INVALID_DATA and left as it is.
    static std::shared_ptr<Volume> Open(const std::filesystem::path& file, bool create,
                                        DWORD& error);

    Volume(std::filesystem::path file, Connection connection)
        : file_(std::move(file)), connection_(std::move(connection)) {}

    const std::filesystem::path& file() const { return file_; }
    Version version();

    CEOID createDatabase(const DatabaseInfo& info, DWORD& error);
    std::optional<DatabaseInfo> database(CEOID oid);
    std::optional<CEOID> databaseNamed(std::u16string_view name);
    std::vector<CEOID> databases(DWORD type);
    // The database of a record, or none when the identifier is no record.
    std::optional<CEOID> databaseOfRecord(CEOID record);

    // The records of a database in the order of a sort specification, or
    // in the order of their creation without one.
    std::vector<CEOID> records(CEOID database, const SORTORDERSPEC* sort);
    std::vector<Property> properties(CEOID record);
    // Writes to `record`, or to a new record when it is 0; answers the
    // record's identifier, or 0 with `error`.
    CEOID write(CEOID database, CEOID record, const std::vector<PropertyChange>& changes,
                DWORD& error);
    // Writes one new record for each list of properties, all in one
    // transaction: every record is written, or none with `error`.
    bool writeNew(CEOID database, const std::vector<std::vector<PropertyChange>>& records,
                  DWORD& error);

private:
    bool touch(CEOID database, DWORD& error);
    // Writes within the transaction the caller began: 0 with `error` on failure.
    CEOID writeRecord(CEOID database, CEOID record, const std::vector<PropertyChange>& changes,
                      DWORD& error);
    // Runs `work` between BEGIN IMMEDIATE and COMMIT, rolling back when it fails.
    template <class Work>
    bool inTransaction(DWORD& error, Work work);

    std::filesystem::path file_;
    Connection connection_;
};

}  // namespace device::cedb
