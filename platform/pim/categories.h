// The categories found in the calendar join the device's "Categories
// Database" of the object store, which the appointment form and the
// program's category pages offer.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/pim/index.h"

namespace device::pim {

// Adds every category of the snapshot's items that the database lacks, as
// the calendar spells it: the program compares category names exactly, so
// "work" and "Work" are two names. `joined` holds the names this store has
// already seen, so that a refresh looks only at new ones.
void JoinCalendarCategories(const Snapshot& snapshot, std::set<std::u16string>& joined);

// The names of the database, in its order; and a name added to it (once).
std::vector<std::u16string> CategoryDatabaseNames();
void AddCategoryName(const std::u16string& name);

}  // namespace device::pim
