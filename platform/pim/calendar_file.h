// One .ics file of the calendar: reading it into a Series, and the texts of
// the properties and files that writes put into it (see calendar_text.h
// for how a file is changed in place).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/ical.h"
#include "platform/pim/series.h"

namespace device::pim {

// Every series of a file's text, one per UID in the order of the text
// (none when it holds no event). Takes the libical lock. Path, stamp and
// OID are the caller's.
std::vector<Series> ReadEverySeries(const std::string& text, std::string* problem = nullptr);
// The series of that UID (empty: the first), or nullopt.
std::optional<Series> ReadSeries(const std::string& text, std::string* problem = nullptr,
                                 std::string_view uid = {});
// The same in two steps, so that many files parse at once: libical's
// parser keeps its scratch memory and error state per thread and reaches
// only the UTC zone, built before the first parse, so ParseCalendar needs no
// lock; SeriesOf looks up zones and needs it. SeriesOf takes `root` over when a series recurs;
// otherwise the caller frees it (best outside the lock).
IcalComponent ParseCalendar(const std::string& text, std::string* problem = nullptr);
std::vector<Series> SeriesOf(IcalComponent& root);
// The number of VEVENTs of a text that is one calendar libical reads
// without errors; 0 for any other text, with the reason in `problem`.
std::size_t CleanCalendarEvents(const std::string& text, std::string* problem = nullptr);

// How a file writes the times of one event: as dates, floating, in UTC or
// with a TZID (kept as the file spells it).
struct TimeForm {
    bool date = false;
    bool utc = false;
    std::string tzid;  // empty: floating (or a date, or UTC)
    // The file's own VTIMEZONE of that TZID when no known zone has the name
    // (as invitations from Outlook carry); it keeps the file's parsed
    // calendar alive.
    std::shared_ptr<icaltimezone> fileZone;
};

// The form of an event's DTSTART in a file's text; the system zone's form
// for a text without one.
TimeForm StartFormOf(const std::string& text, const std::string& uid);
TimeForm SystemTimeForm(bool allDay);

// Content lines, folded and ending in CRLF.
std::string TextProperty(std::string_view name, std::u16string_view value);
// The names of a "A, B" categories text, without surrounding spaces.
std::vector<std::u16string_view> CategoryNames(std::u16string_view categories);
std::string CategoriesProperty(std::u16string_view categories);  // empty for none
std::string TimeProperty(std::string_view name, LocalSeconds time, const TimeForm& form);
std::string RuleProperty(const Pattern& pattern, const TimeForm& form, LocalSeconds start);
std::string AlarmBlock(int minutesBefore);
std::string TriggerProperty(int minutesBefore);
std::string TranspProperty(int busyStatus);
std::string BusyStatusProperty(int busyStatus);
std::string ClassProperty(int sensitivity);
// The VTIMEZONE of a zone (by Olson name) for a file whose events start
// from `since`, with its history before then trimmed; empty for UTC.
std::string TimeZoneBlock(const std::string& olsonName, LocalSeconds since);

// A whole new file holding `fields` (and the pattern when recurring).
std::string NewCalendarText(const std::string& uid, const Fields& fields, const Pattern* pattern);

// The present moment as a DTSTAMP writes it: "20240301T120000Z".
std::string UtcStampNow();

// A UID of the characters vdir names allow: [A-Za-z0-9_.-+].
std::string MintUid();

}  // namespace device::pim
