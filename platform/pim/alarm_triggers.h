// Reading the alarms of one event of a calendar file (see alarms.h for
// their instants).
#pragma once

#include <vector>

#include "platform/pim/ical.h"
#include "platform/pim/series.h"

namespace device::pim {

// The triggers of the event's VALARMs with ACTION DISPLAY or AUDIO, in the
// file's order; other actions and alarms without a trigger are left out.
std::vector<AlarmTrigger> AlarmTriggersOf(icalcomponent* event);

}  // namespace device::pim
