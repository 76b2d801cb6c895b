// The user's own addresses: which attendee of an invitation is the user. A
// registry value of the calendar's settings, "a@example.org, b@example.org",
// set when the user first answers an invitation.
#pragma once

#include <string>
#include <vector>

namespace device::pim {

std::vector<std::string> OwnAddresses();
// Adds an address (without its scheme) unless it is there; false when the
// registry could not be written.
bool AddOwnAddress(const std::string& address);

}  // namespace device::pim
