#include "platform/pim/categories.h"

namespace device::pim {

void JoinCalendarCategories(const Snapshot&) {}

}  // namespace device::pim
