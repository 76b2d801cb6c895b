// The categories found in the calendar join the device's "Categories
// Database" of the object store, which the appointment form offers.
#pragma once

#include "platform/pim/index.h"

namespace device::pim {

void JoinCalendarCategories(const Snapshot& snapshot);

}  // namespace device::pim
