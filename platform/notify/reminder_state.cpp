#include "platform/notify/reminder_state.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/notify/bubble.h"

namespace device::notify {
namespace {

// The inserts below give their values by position, so the column order here must match them. The
// CHECK holds handled to a single row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS fired (key TEXT PRIMARY KEY, ringing INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS snoozed (key TEXT PRIMARY KEY, until INTEGER NOT NULL,"
    " ringing INTEGER, uid TEXT, original INTEGER, start INTEGER, end INTEGER, all_day INTEGER,"
    " subject BLOB, location BLOB);"
    "CREATE TABLE IF NOT EXISTS handled (id INTEGER PRIMARY KEY CHECK (id = 1), until INTEGER);";

// No snooze is longer: one due later than this from now was set before the
// clock went back, and rings at once rather than hours late.
constexpr pim::LocalSeconds kLongestSnoozeSeconds = std::ranges::max(kSnoozeMinutes) * 60;

// Fired rings older than this are forgotten: nothing looks that far back.
constexpr pim::LocalSeconds kFiredKeptSeconds = 3 * pim::kSecondsPerDay;

// Removes a state file this process made but could not fill (a full disk),
// with its log: an empty file would only be a puzzle.
void RemoveMadeFile(const std::filesystem::path& file) {
    std::error_code ignored;
    for (const char* ending : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(std::filesystem::path(file).concat(ending), ignored);
}

sqlite3* OpenStateFile(const std::filesystem::path& file) {
    std::error_code ignored;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
    sqlite3* connection = nullptr;
    // The log and index that SQLite makes beside it take the file's mode.
    CreatePrivateFile(file);
    if (sqlite3_open(file.c_str(), &connection) == SQLITE_OK) {
        sqlite3_busy_timeout(connection, 2000);
        // The write-ahead log lets the companion read while the program
        // writes, and a ring marked needs no flush to the disk.
        cedb::Execute(connection, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        if (cedb::Execute(connection, kSchema) == SQLITE_OK) return connection;
    }
    std::fprintf(stderr,
                 "pellucan: the reminders file %s cannot be used (%s); dismissed and snoozed "
                 "reminders are kept for this run only\n",
                 file.c_str(), sqlite3_errmsg(connection));
    sqlite3_close(connection);
    if (!existed) RemoveMadeFile(file);
    sqlite3_open(":memory:", &connection);
    cedb::Execute(connection, kSchema);
    return connection;
}

}  // namespace

ReminderState::ReminderState(const std::filesystem::path& file)
    : connection_(OpenStateFile(file)) {}

std::vector<bool> ReminderState::claimKeys(const std::vector<std::string>& keys,
                                           pim::LocalSeconds ringing) {
    // Starts as all false, so the early returns claim nothing.
    std::vector<bool> claimed(keys.size(), false);
    if (keys.empty()) return claimed;
    // IMMEDIATE: the write lock is taken at once, so two processes claiming
    // at the same moment take turns instead of failing.
    if (cedb::Execute(connection_.get(), "BEGIN IMMEDIATE") != SQLITE_OK) return claimed;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        cedb::Statement insert(connection_.get(), "INSERT OR IGNORE INTO fired VALUES (?, ?)");
        insert.bind(1, keys[i]).bind(2, ringing).step();
        // An ignored duplicate changes no row. The result is tested as well, because a failed
        // insert can leave the count of the statement before it. A key listed twice is claimed
        // only the first time.
        claimed[i] = insert.result() == SQLITE_DONE && sqlite3_changes(connection_.get()) == 1;
    }
    // Pruning in the same transaction keeps the table small; the three days kept exceed the one
    // day that missed reminders reach back.
    cedb::Statement prune(connection_.get(), "DELETE FROM fired WHERE ringing < ?");
    prune.bind(1, ringing - kFiredKeptSeconds).step();
    if (cedb::Execute(connection_.get(), "COMMIT") == SQLITE_OK) return claimed;
    cedb::Execute(connection_.get(), "ROLLBACK");
    return std::vector<bool>(keys.size(), false);
}

std::vector<pim::Alarm> ReminderState::claim(std::vector<pim::Alarm> alarms) {
    std::vector<std::string> keys;
    for (const pim::Alarm& alarm : alarms) keys.push_back(alarm.key());
    // The last alarm is the latest, since AlarmsBetween sorts by time. That one time is stored for
    // the whole batch and serves only the pruning; the empty case must not reach back().
    const std::vector<bool> claimed = claimKeys(keys, alarms.empty() ? 0 : alarms.back().when);
    std::vector<pim::Alarm> owned;
    for (std::size_t i = 0; i < alarms.size(); ++i)
        if (claimed[i]) owned.push_back(std::move(alarms[i]));
    return owned;
}

// Stores all that the ring shows, so it can be rebuilt without the calendar. The original ringing
// time is kept beside the new one, because key() is made from it; snoozing the same ring again
// replaces its row.
void ReminderState::snooze(const pim::Alarm& alarm, pim::LocalSeconds until) {
    cedb::Statement(connection_.get(),
                    "INSERT OR REPLACE INTO snoozed VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, alarm.key())
        .bind(2, until)
        .bind(3, alarm.when)
        .bind(4, alarm.uid)
        .bind(5, alarm.originalStart)
        .bind(6, alarm.start)
        .bind(7, alarm.end)
        .bind(8, alarm.allDay ? 1 : 0)
        .bind(9, std::u16string_view(alarm.subject))
        .bind(10, std::u16string_view(alarm.location))
        .step();
}

// Deletes only a pending snooze. A ring from the calendar is held back by its row in fired, which
// stays.
void ReminderState::dismiss(const pim::Alarm& alarm) {
    cedb::Statement(connection_.get(), "DELETE FROM snoozed WHERE key = ?")
        .bind(1, alarm.key())
        .step();
}

std::vector<pim::Alarm> ReminderState::dueSnoozes(pim::LocalSeconds now) {
    // Taken by removing the rows in one IMMEDIATE transaction: the process
    // whose removal commits owns the rings. (A claim by key and time could
    // meet a key claimed before the clock was set back, and the snooze
    // would then stay due for ever without ringing.)
    std::vector<pim::Alarm> due;
    if (cedb::Execute(connection_.get(), "BEGIN IMMEDIATE") != SQLITE_OK) return due;
    {
        cedb::Statement select(
            connection_.get(),
            "SELECT ringing, uid, original, start, end, all_day, subject, "
            "location FROM snoozed WHERE until <= ?1 OR until > ?2 ORDER BY until");
        select.bind(1, now).bind(2, now + kLongestSnoozeSeconds);
        while (select.step())
            due.push_back({select.integer(0), select.text(1), select.integer(2), select.integer(3),
                           select.integer(4), select.integer(5) != 0, select.text16(6),
                           select.text16(7)});
    }
    cedb::Statement remove(connection_.get(),
                           "DELETE FROM snoozed WHERE until <= ?1 OR until > ?2");
    remove.bind(1, now).bind(2, now + kLongestSnoozeSeconds).step();
    if (remove.result() == SQLITE_DONE && cedb::Execute(connection_.get(), "COMMIT") == SQLITE_OK)
        return due;
    cedb::Execute(connection_.get(), "ROLLBACK");
    return {};
}

std::optional<pim::LocalSeconds> ReminderState::nextSnooze() {
    cedb::Statement select(connection_.get(), "SELECT MIN(until) FROM snoozed");
    // MIN over an empty table still yields one row, holding NULL.
    if (!select.step() || select.isNull(0)) return std::nullopt;
    return select.integer(0);
}

std::optional<pim::LocalSeconds> ReminderState::handledUntil() {
    cedb::Statement select(connection_.get(), "SELECT until FROM handled WHERE id = 1");
    if (!select.step() || select.isNull(0)) return std::nullopt;
    return select.integer(0);
}

void ReminderState::setHandledUntil(pim::LocalSeconds time) {
    cedb::Statement(connection_.get(), "INSERT OR REPLACE INTO handled VALUES (1, ?)")
        .bind(1, time)
        .step();
}

}  // namespace device::notify
