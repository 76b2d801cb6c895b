// The calendar's alarms for the device's reminder service: each instant at
// which a displayed or audible alarm rings, per occurrence, for the whole
// calendar between two local times. Built from the index's snapshot alone:
// a series' expansion is shared by every later snapshot, so asking again
// after one file changed costs little.
#pragma once

#include <string>
#include <vector>

#include "platform/pim/index.h"

namespace device::pim {

struct Alarm {
    LocalSeconds when;
    std::string uid;
    LocalSeconds originalStart;  // the occurrence, as the series first had it
    LocalSeconds start, end;     // an all-day item's end is the midnight after
    bool allDay;
    std::u16string subject, location;
    // Stable across runs and processes: names this ring of this occurrence.
    std::string key() const;
};

// Every alarm with `from` <= when < `to`, by time (ties by UID). A deleted
// occurrence has none; a changed one rings by its own alarms at its own time.
std::vector<Alarm> AlarmsBetween(const Snapshot& snapshot, LocalSeconds from, LocalSeconds to);

}  // namespace device::pim
