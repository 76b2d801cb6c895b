// What the reminder service keeps between runs and shares with the
// companion program, in the small SQLite file reminders.db of the device
// folder: the rings already fired (claimed by one process only), the
// snoozed ones with what they show, and the time up to which alarms were
// handled (for the reminders that fell due while nothing ran).
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cedb/sqlite.h"
#include "platform/pim/alarms.h"

namespace device::notify {

class ReminderState {
public:
    explicit ReminderState(const std::filesystem::path& file);

    // Of these alarms, the ones this process now owns: each is marked fired
    // in one transaction, and one marked before (by this or another
    // process) is left out, so no ring is ever shown twice.
    std::vector<pim::Alarm> claim(std::vector<pim::Alarm> alarms);

    // A snoozed alarm rings again at `until`; a dismissed one never again.
    void snooze(const pim::Alarm& alarm, pim::LocalSeconds until);
    void dismiss(const pim::Alarm& alarm);
    // The snoozed alarms due at `now`, each taken by one process only; one
    // snoozed before the clock was set back, for longer than any snooze
    // lasts, is due at once. The earliest snooze still to come.
    std::vector<pim::Alarm> dueSnoozes(pim::LocalSeconds now);
    std::optional<pim::LocalSeconds> nextSnooze();

    // The time up to which alarms were handled; none on a new device.
    std::optional<pim::LocalSeconds> handledUntil();
    void setHandledUntil(pim::LocalSeconds time);

private:
    // Marks each key fired, in one transaction; true for those not fired before.
    std::vector<bool> claimKeys(const std::vector<std::string>& keys, pim::LocalSeconds ringing);

    cedb::Connection connection_;
};

}  // namespace device::notify
