/*
 * Keeps a volume in one SQLite file: a marker row, a table of object identifiers, one of databases
 * and one with a row for each property. Volume::Open hands out a Volume only after it has found
 * the marker or, in a new or empty file, written the schema and marker itself. Records are sorted
 * in memory after the query, because the sort flags act on keys built here. Record writes run
 * writeRecord and touch inside inTransaction, so that a write lands whole or not at all. No method
 * takes a lock; the service's lock must be held around them.
 */
#include "platform/cedb/volume.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/base/text.h"

namespace device::cedb {
namespace {

// Initialise writes this name and the version below into the file, and IsOurVolume demands both.
// Changing either makes existing volumes answer ERROR_INVALID_DATA.
constexpr const char* kFormat = "pellucan-cedb";
constexpr std::int64_t kFormatVersion = 1;

// Every object of a volume (database or record) takes its identifier from
// one sequence, so that an identifier names one object only.
constexpr const char* kSchema = R"(
    CREATE TABLE volume(format TEXT NOT NULL, version INTEGER NOT NULL);
    CREATE TABLE objects(oid INTEGER PRIMARY KEY AUTOINCREMENT, database INTEGER);
    CREATE INDEX objects_by_database ON objects(database);
    CREATE TABLE databases(oid INTEGER PRIMARY KEY, name TEXT NOT NULL, folded TEXT NOT NULL UNIQUE,
                           type INTEGER NOT NULL, flags INTEGER NOT NULL, sorts TEXT NOT NULL,
                           modified INTEGER NOT NULL);
    CREATE TABLE properties(record INTEGER NOT NULL, propid INTEGER NOT NULL, number INTEGER,
                            text BLOB, PRIMARY KEY(record, propid)) WITHOUT ROWID;
)";

// Folds ASCII letters only. Bytes of longer UTF-8 sequences are 0x80 or above and pass unchanged.
// The folded column is UNIQUE, so "Notes" and "NOTES" are the same database to createDatabase and
// databaseNamed alike.
std::string FoldedName(std::u16string_view name) {
    std::string folded = ToUtf8(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Sort orders as "propid:flags" pairs, comma-separated.
std::string SortsText(const std::vector<SORTORDERSPEC>& sorts) {
    // In decimal: propid 0x0001001F with flag 2, then 0x000A001F without flags, gives
    // "65567:2,655391:0". No sort orders give an empty text.
    std::string text;
    for (const SORTORDERSPEC& sort : sorts)
        text += (text.empty() ? "" : ",") + std::to_string(sort.propid) + ":" +
                std::to_string(sort.dwFlags);
    return text;
}

std::vector<SORTORDERSPEC> SortsFromText(std::string_view text) {
    std::vector<SORTORDERSPEC> sorts;
    // Each turn takes one pair off the front. A malformed pair ends the loop, and the pairs before
    // it are kept.
    while (!text.empty()) {
        SORTORDERSPEC sort{};
        // Parsing stops at the first character that is not a digit, which must be the colon. In
        // "65567:2,655391:0" the number read is 65567 and colon points at ":".
        auto [colon, e1] = std::from_chars(text.data(), text.data() + text.size(), sort.propid);
        if (e1 != std::errc() || colon == text.data() + text.size() || *colon != ':') break;
        auto [end, e2] = std::from_chars(colon + 1, text.data() + text.size(), sort.dwFlags);
        if (e2 != std::errc()) break;
        sorts.push_back(sort);
        // end points into the same text, just behind the flags. Cutting up to it leaves
        // ",655391:0", and the next step drops the comma.
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (!text.empty()) text.remove_prefix(1);
    }
    return sorts;
}

bool IsOurVolume(sqlite3* connection) {
    Statement marker(connection, "SELECT format, version FROM volume");
    // The columns are read only once a row is there; a volume table without a row is not a volume
    // of ours.
    return marker.step() && marker.text(0) == kFormat && marker.integer(1) == kFormatVersion;
}

// SQLITE_OK, or the result of the step that failed.
int Initialise(sqlite3* connection) {
    // Schema and marker are committed together, so a file cannot end up with the tables but no
    // marker, which a later Open would reject. Each step runs only while the ones before it
    // succeeded.
    int result = Execute(connection, "BEGIN");
    if (result == SQLITE_OK) result = Execute(connection, kSchema);
    if (result == SQLITE_OK) {
        Statement mark(connection, "INSERT INTO volume VALUES (?1, ?2)");
        mark.bind(1, std::string_view(kFormat)).bind(2, kFormatVersion).step();
        // A finished INSERT answers SQLITE_DONE, which is turned into SQLITE_OK so that the chain
        // can go on to COMMIT.
        result = mark.result() == SQLITE_DONE ? SQLITE_OK : mark.result();
    }
    if (result == SQLITE_OK) result = Execute(connection, "COMMIT");
    // The rollback's own result is dropped, so the caller learns which step failed first.
    if (result != SQLITE_OK) Execute(connection, "ROLLBACK");
    return result;
}

// A record's key for one sort order.
struct SortKey {
    CEOID oid;
    // False when the record lacks the sort property; number and text are then not compared.
    bool known;
    std::int64_t number;
    std::u16string text;
};

// Works on the sort key's own copy, so the stored text keeps its letter case.
std::u16string FoldedText(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Text compares by UTF-16 units, numbers by value; records without the
// property go last (first with CEDB_SORT_UNKNOWNFIRST); equal keys keep the
// order of creation.
void SortKeys(std::vector<SortKey>& keys, const SORTORDERSPEC& sort) {
    const bool text = TypeFromPropID(sort.propid) == CEVT_LPWSTR;
    const bool descending = sort.dwFlags & CEDB_SORT_DESCENDING;
    const bool unknownFirst = sort.dwFlags & CEDB_SORT_UNKNOWNFIRST;
    // Folded once for each key before sorting, rather than again in every comparison.
    if (text && (sort.dwFlags & CEDB_SORT_CASEINSENSITIVE))
        for (SortKey& key : keys) key.text = FoldedText(std::move(key.text));
    // The keys arrive in ascending identifier order, and a stable sort keeps that order among
    // equals.
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        // Decided before the direction is looked at, so a descending sort does not move the
        // records without the property. With unknownFirst false, a known and b unknown give true
        // != false, and a goes first; with it true, b does.
        if (a.known != b.known) return a.known != unknownFirst;
        if (!a.known) return false;
        // The difference of two comparisons gives -1, 0 or 1 and cannot overflow, as subtracting
        // the 64-bit numbers could.
        const int order =
            text ? a.text.compare(b.text) : (a.number > b.number) - (a.number < b.number);
        // Descending tests for greater instead of negating less: equal keys must answer false both
        // ways, or the comparison would break the sort's rules and the order of creation among
        // equals.
        return descending ? order > 0 : order < 0;
    });
}

}  // namespace

std::shared_ptr<Volume> Volume::Open(const std::filesystem::path& file, bool create, DWORD& error) {
    std::error_code ignored;
    const bool exists = std::filesystem::exists(file, ignored);
    // Without create a missing file is refused before SQLite is called.
    if (!exists && !create) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    if (!std::filesystem::is_directory(file.parent_path(), ignored)) {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    // A file of no bytes holds nothing yet and may become a volume.
    const bool fresh = !exists || std::filesystem::file_size(file, ignored) == 0;
    sqlite3* opened = nullptr;
    int result = sqlite3_open_v2(
        file.c_str(), &opened, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    // Takes ownership before the result is tested, because SQLite can hand back a connection even
    // when opening failed, and that one must be closed too.
    Connection connection(opened);
    if (result == SQLITE_OK) {
        // Lets a statement wait up to 5000 milliseconds for a lock held by another connection
        // before it fails as busy.
        sqlite3_busy_timeout(connection.get(), 5000);
        if (!fresh) {
            // Only a query runs before this verdict, so a file that is something else is turned
            // away unchanged, even when create is set.
            if (IsOurVolume(connection.get()))
                return std::make_shared<Volume>(file, std::move(connection));
            error = ERROR_INVALID_DATA;
            return nullptr;
        }
        result = Initialise(connection.get());
        if (result == SQLITE_OK) return std::make_shared<Volume>(file, std::move(connection));
    }
    error = ErrorOf(result);
    // Closes the file before it may be removed below.
    connection.reset();
    // A volume that could not be made leaves nothing behind (a full disk
    // would otherwise leave an empty file); a file that was there stays.
    if (!exists) {
        std::filesystem::remove(file, ignored);
        std::fprintf(stderr, "pellucan: the database volume %s could not be made: %s\n",
                     file.c_str(), sqlite3_errstr(result));
    }
    return nullptr;
}

Version Volume::version() {
    Statement data(connection_.get(), "PRAGMA data_version");
    // Neither number is enough alone: the total counts rows changed through this connection, while
    // data_version moves when another connection commits. Refresh compares the pair to decide
    // whether its order is still good.
    return {sqlite3_total_changes64(connection_.get()), data.step() ? data.integer(0) : 0};
}

CEOID Volume::createDatabase(const DatabaseInfo& info, DWORD& error) {
    sqlite3* db = connection_.get();
    int result = Execute(db, "BEGIN IMMEDIATE");
    CEOID oid = 0;
    if (result == SQLITE_OK) {
        // A row with a NULL database stands for a database itself. It draws the identifier from
        // the sequence that records use too, and the row in databases then takes the same one.
        Statement object(db, "INSERT INTO objects(database) VALUES (NULL)");
        object.step();
        result = object.result();
    }
    if (result == SQLITE_DONE) {
        oid = static_cast<CEOID>(sqlite3_last_insert_rowid(db));
        Statement insert(db, "INSERT INTO databases VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, std::int64_t{oid})
            .bind(2, std::string_view(ToUtf8(info.name)))
            .bind(3, std::string_view(FoldedName(info.name)))
            .bind(4, std::int64_t{info.type})
            .bind(5, std::int64_t{info.flags})
            .bind(6, std::string_view(SortsText(info.sorts)))
            .bind(7, std::int64_t{std::time(nullptr)});
        insert.step();
        result = insert.result();
    }
    // SQLITE_DONE here means that both inserts finished. Only a successful COMMIT turns the result
    // into SQLITE_OK, so the test below covers the whole chain.
    if (result == SQLITE_DONE) result = Execute(db, "COMMIT");
    if (result == SQLITE_OK) return oid;
    Execute(db, "ROLLBACK");
    // Extended result codes keep the primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT. A name that differs from an existing one
    // only in ASCII letter case ends here.
    error = (result & 0xFF) == SQLITE_CONSTRAINT ? ERROR_ALREADY_EXISTS : ErrorOf(result);
    return 0;
}

std::optional<DatabaseInfo> Volume::database(CEOID oid) {
    // The size counts 8 bytes for each property plus the bytes of its text: a number and a text of
    // four UTF-16 units make 8 + (8 + 8) = 24. The inner coalesce serves numbers, whose text is
    // NULL, the outer one a database without properties.
    Statement query(connection_.get(),
                    "SELECT name, type, flags, sorts, modified, "
                    "(SELECT count(*) FROM objects WHERE database = ?1), "
                    "(SELECT coalesce(sum(8 + coalesce(length(text), 0)), 0) FROM properties "
                    " WHERE record IN (SELECT oid FROM objects WHERE database = ?1)) "
                    "FROM databases WHERE oid = ?1");
    query.bind(1, std::int64_t{oid});
    if (!query.step()) return std::nullopt;
    DatabaseInfo info;
    info.oid = oid;
    info.name = FromUtf8(query.text(0));
    info.type = static_cast<DWORD>(query.integer(1));
    info.flags = static_cast<DWORD>(query.integer(2));
    info.sorts = SortsFromText(query.text(3));
    info.modified = query.integer(4);
    info.records = static_cast<std::size_t>(query.integer(5));
    info.bytes = static_cast<std::size_t>(query.integer(6));
    return info;
}

std::optional<CEOID> Volume::databaseNamed(std::u16string_view name) {
    Statement query(connection_.get(), "SELECT oid FROM databases WHERE folded = ?1");
    query.bind(1, std::string_view(FoldedName(name)));
    if (!query.step()) return std::nullopt;
    return static_cast<CEOID>(query.integer(0));
}

std::vector<CEOID> Volume::databases(DWORD type) {
    Statement query(connection_.get(),
                    "SELECT oid FROM databases WHERE ?1 = 0 OR type = ?1 ORDER BY oid");
    // Type 0 makes the first condition true for every row, so it selects all databases.
    query.bind(1, std::int64_t{type});
    std::vector<CEOID> oids;
    while (query.step()) oids.push_back(static_cast<CEOID>(query.integer(0)));
    return oids;
}

std::optional<CEOID> Volume::databaseOfRecord(CEOID record) {
    // The NULL test leaves out the rows of databases, so a database's identifier answers nothing,
    // just like an unknown one.
    Statement query(connection_.get(),
                    "SELECT database FROM objects WHERE oid = ?1 AND database IS NOT NULL");
    query.bind(1, std::int64_t{record});
    if (!query.step()) return std::nullopt;
    return static_cast<CEOID>(query.integer(0));
}

std::vector<CEOID> Volume::records(CEOID database, const SORTORDERSPEC* sort) {
    // The propid is tested in the join and not in WHERE, which would drop the records lacking the
    // property. At most one row per record can match, as record and propid form the primary key.
    Statement query(connection_.get(),
                    "SELECT o.oid, p.propid IS NOT NULL, p.number, p.text FROM objects o "
                    "LEFT JOIN properties p ON p.record = o.oid AND p.propid = ?2 "
                    "WHERE o.database = ?1 ORDER BY o.oid");
    // Without a sort order propid 0 is sought. Its type is not one that ChangesOf accepts, so the
    // keys carry no value and serve only for their identifiers.
    query.bind(1, std::int64_t{database}).bind(2, std::int64_t{sort ? sort->propid : 0});
    std::vector<SortKey> keys;
    while (query.step())
        keys.push_back({static_cast<CEOID>(query.integer(0)), query.integer(1) != 0,
                        query.integer(2), query.text16(3)});
    // Skipped without a sort order: identifiers only grow, so the query's order is already the
    // order of creation.
    if (sort) SortKeys(keys, *sort);
    std::vector<CEOID> oids;
    for (const SortKey& key : keys) oids.push_back(key.oid);
    return oids;
}

std::vector<Property> Volume::properties(CEOID record) {
    // Ordering by propid puts the property number first and the type second: 0x0001001F comes
    // before 0x000A0003. A read without a list answers in this order.
    Statement query(
        connection_.get(),
        "SELECT propid, number, text FROM properties WHERE record = ?1 ORDER BY propid");
    query.bind(1, std::int64_t{record});
    std::vector<Property> properties;
    while (query.step())
        properties.push_back(
            {static_cast<CEPROPID>(query.integer(0)), query.integer(1), query.text16(2)});
    return properties;
}

bool Volume::touch(CEOID database, DWORD& error) {
    Statement update(connection_.get(), "UPDATE databases SET modified = ?2 WHERE oid = ?1");
    update.bind(1, std::int64_t{database}).bind(2, std::int64_t{std::time(nullptr)});
    // An UPDATE yields no row, so success is a step that answers false with SQLITE_DONE.
    if (!update.step() && update.result() == SQLITE_DONE) return true;
    error = ERROR_ACCESS_DENIED;
    return false;
}

// Runs work between BEGIN and COMMIT. When work answers false it must have set error itself; only
// failures of BEGIN and COMMIT are filled in here. Work must not begin a transaction of its own,
// because SQLite does not nest them.
template <class Work>
bool Volume::inTransaction(DWORD& error, Work work) {
    sqlite3* db = connection_.get();
    // IMMEDIATE takes the write lock at once, so what work checks, such as the database a record
    // belongs to, cannot be changed by another connection before it writes.
    int result = Execute(db, "BEGIN IMMEDIATE");
    if (result != SQLITE_OK) {
        error = ErrorOf(result);
        return false;
    }
    if (work()) {
        result = Execute(db, "COMMIT");
        if (result == SQLITE_OK) return true;
        error = ErrorOf(result);
    }
    // Reached when work failed and also when COMMIT did, which can leave the transaction open.
    Execute(db, "ROLLBACK");
    return false;
}

// To be called inside inTransaction only: a failure halfway leaves the earlier changes in place
// for the rollback to undo.
CEOID Volume::writeRecord(CEOID database, CEOID record, const std::vector<PropertyChange>& changes,
                          DWORD& error) {
    sqlite3* db = connection_.get();
    auto fail = [&](DWORD code) {
        error = code;
        return CEOID{0};
    };
    if (record == 0) {
        Statement insert(db, "INSERT INTO objects(database) VALUES (?1)");
        insert.bind(1, std::int64_t{database}).step();
        if (insert.result() != SQLITE_DONE) return fail(ErrorOf(insert.result()));
        record = static_cast<CEOID>(sqlite3_last_insert_rowid(db));
    } else if (databaseOfRecord(record) != database) {
        // An empty optional differs from every identifier, so an unknown record and a record of
        // another database are refused by the same test.
        return fail(ERROR_INVALID_PARAMETER);
    }
    for (const PropertyChange& change : changes) {
        // Removing a property the record does not have also finishes with SQLITE_DONE and counts
        // as success. A replacement hits only the same propid; the same number with another type
        // is a separate property.
        Statement statement(db, change.remove
                                    ? "DELETE FROM properties WHERE record = ?1 AND propid = ?2"
                                    : "INSERT OR REPLACE INTO properties VALUES (?1, ?2, ?3, ?4)");
        statement.bind(1, std::int64_t{record}).bind(2, std::int64_t{change.value.propid});
        // One of the two value columns is filled and the other is NULL. The DELETE has just two
        // parameters, so nothing more is bound for a removal.
        if (!change.remove && TypeFromPropID(change.value.propid) == CEVT_LPWSTR)
            statement.bindNull(3).bind(4, std::u16string_view(change.value.text));
        else if (!change.remove)
            statement.bind(3, change.value.number).bindNull(4);
        statement.step();
        if (statement.result() != SQLITE_DONE) return fail(ErrorOf(statement.result()));
    }
    return record;
}

CEOID Volume::write(CEOID database, CEOID record, const std::vector<PropertyChange>& changes,
                    DWORD& error) {
    CEOID written = 0;
    const bool done = inTransaction(error, [&] {
        written = writeRecord(database, record, changes, error);
        // The modification time changes in the same transaction as the record, and not at all when
        // the record was refused.
        return written != 0 && touch(database, error);
    });
    // written may already hold an identifier when touch or COMMIT fails, so done decides what is
    // answered.
    return done ? written : 0;
}

bool Volume::writeNew(CEOID database, const std::vector<std::vector<PropertyChange>>& records,
                      DWORD& error) {
    return inTransaction(error, [&] {
        // The first record that fails ends the loop, and the rollback also takes back the ones
        // written before it.
        for (const std::vector<PropertyChange>& changes : records)
            if (!writeRecord(database, 0, changes, error)) return false;
        // Once for the whole batch, whatever the number of records.
        return touch(database, error);
    });
}

}  // namespace device::cedb
