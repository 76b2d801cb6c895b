// libical inside the store: ownership of its objects, the one lock that
// serialises every call into it, time zones, and conversion of its times to
// the store's local times. Nothing of libical leaves platform/pim.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/pim/local_time.h"

namespace device::pim {

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;
struct IcalPropertyFree {
    void operator()(icalproperty* property) const { icalproperty_free(property); }
};
using IcalProperty = std::unique_ptr<icalproperty, IcalPropertyFree>;

// A text from one of libical's "_r" functions, which the caller owns.
std::string TakeIcalString(char* text);

// libical keeps global state (its built-in zones, error state) that is not
// safe to touch from two threads: every call into libical holds this lock.
std::unique_lock<std::mutex> LockLibical();

// The system's zone (TZ, /etc/timezone, /etc/localtime), read once: its
// Olson name ("UTC" when unknown) and libical's zone for it.
const std::string& SystemZoneName();
icaltimezone* SystemZone();

// A zone by its TZID as files write it: an Olson name, with or without
// libical's "/freeassociation.sourceforge.net/" prefix, or a Windows zone
// name ("W. Europe Standard Time"). Null when unknown. Needs the lock.
icaltimezone* ZoneNamed(std::string_view tzid);
// The Olson name of a built-in zone (without libical's prefix).
std::string OlsonName(icaltimezone* zone);

// The zone a property's TZID names, looked up in the calendar's VTIMEZONEs
// when no known zone has that name. Null: floating (or UTC, or a date).
icaltimezone* ZoneOf(icalproperty* property, icalcomponent* calendar);

// A time of a file as local time. Dates are local midnights; floating times
// are local; UTC and zoned times convert to the system zone.
LocalSeconds ToLocal(icaltimetype time, icaltimezone* zone);
// A local time written in `zone` (null: floating; UTC zone: UTC).
icaltimetype FromLocal(LocalSeconds time, icaltimezone* zone);
icaltimetype DateFromLocal(LocalSeconds time);

}  // namespace device::pim
