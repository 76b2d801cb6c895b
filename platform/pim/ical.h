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

// An unfolded content line longer than this makes a file unreadable.
constexpr std::size_t kMaxContentLine = 1 << 20;
// Outlook's busy status, beside TRANSP for the states that TRANSP cannot tell.
constexpr std::string_view kBusyStatusName = "X-MICROSOFT-CDO-BUSYSTATUS";

// The items of a list property (CATEGORIES, RRULE, RDATE, EXDATE) that one
// component gives the store; no real series lists more.
constexpr std::uint32_t kMaxListItems = 4096;
// The lines of properties that nothing reads (COMMENT, ATTENDEE, DTSTAMP…)
// that libical checks of a file; a real file has far fewer.
constexpr std::size_t kMaxUnreadLines = 4096;

// Components nested deeper than this make a file unreadable: libical walks
// its components recursively, and real calendars nest three deep.
constexpr int kMaxNesting = 32;

// Parses a calendar text: its content lines are unfolded here, in one pass,
// and handed to libical one at a time (libical's own line reader takes time
// quadratic in a line's length). Null, with the reason in `problem`, for a
// text with a content line over kMaxContentLine, components nested deeper
// than kMaxNesting or an END before any BEGIN (which libical would only
// complain about on standard error). Extension properties (X-) that the
// store does not read are left to the text, which every write keeps: a
// flood of them would cost libical hundreds of bytes a line. So are the
// repeats of standard properties past what is read (the first of a single
// property in a component, kMaxListItems of a list such as EXDATE, named
// on standard error when there are more) and the properties nothing reads
// past the first kMaxUnreadLines, which libical only checks. Needs no
// lock: libical's parser keeps its state per parser and thread, and the
// global state it reaches (the UTC zone) is built before the first parse.
IcalComponent ParseIcalText(std::string_view text, std::string* problem = nullptr);

// Says once on standard error what is wrong with a calendar file, naming it.
void ReportFileProblem(const std::string& path, const std::string& problem);
// Names the file whose series this thread reads while it lives, for what
// the reading of its zones reports.
class ReadingFile {
public:
    explicit ReadingFile(const std::string& path);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;
};
// Says once what is wrong with the file this thread reads, if it names one.
void ReportReadingProblem(const std::string& problem);

// libical keeps global state (its built-in zones, error state) that is not
// safe to touch from two threads: every call into libical holds this lock.
// What libical would build lazily is built at the first lock or parse, or
// when BuildLibicalGlobals is called (before reading threads start).
void BuildLibicalGlobals();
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
// The calendar's own VTIMEZONE of that TZID, when it can be used safely: a
// zone whose changes repeat more often than yearly (libical would expand it
// without end) gives way to a fixed zone at its latest offset. Needs the lock.
icaltimezone* FileZone(icalcomponent* calendar, const char* tzid);

// The instant of a wall-clock time of `zone` (null or UTC: the time is
// UTC's), as UTC's wall clock shows it. RFC 5545 §3.3.5: a time that the
// zone skips has the offset from before the gap (2:30 on the morning the
// clocks go from 2:00 to 3:00 is 3:30), a time it shows twice is the first
// of them. Needs the lock.
LocalSeconds InstantOfWall(LocalSeconds wall, icaltimezone* zone);
// An instant (as UTC's wall clock shows it) on `zone`'s clock. Needs the lock.
LocalSeconds WallOfInstant(LocalSeconds instant, icaltimezone* zone);

// A time of a file as local time. Dates are local midnights; floating times
// are local; UTC and zoned times convert to the system zone.
LocalSeconds ToLocal(icaltimetype time, icaltimezone* zone);
// A local time written in `zone` (null: floating; UTC zone: UTC).
icaltimetype FromLocal(LocalSeconds time, icaltimezone* zone);
icaltimetype DateFromLocal(LocalSeconds time);

}  // namespace device::pim
