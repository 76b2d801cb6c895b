// A file's text as content lines, changed in place: a write replaces only
// the lines of the properties it changes, so everything else in the file
// (unknown properties and components, attendees, alarms, time zones, the
// exact spelling of every other line, the file's line endings) stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/ical.h"
#include "platform/pim/local_time.h"

namespace device::pim {

// One series of a calendar as a file of its own.
struct SeriesText {
    std::string uid;
    std::string text;
};

// For a file that holds several series (UIDs): the text of the one of
// that UID as seriesTexts() gives it (the whole text when it holds no
// other), and the text without that series' events, every other line
// as it was.
std::string SeriesPartOf(const std::string& text, std::string_view uid);
std::string WithoutSeries(const std::string& text, std::string_view uid);

class CalendarText {
public:
    explicit CalendarText(const std::string& text);
    std::string text() const;

    // The VEVENT of the series (no RECURRENCE-ID) or of one changed
    // occurrence of it; an event is named by its index in events().
    std::optional<std::size_t> master(const std::string& uid) const;
    std::optional<std::size_t> changedOccurrence(const std::string& uid,
                                                 LocalSeconds originalStart) const;

    // Replaces every line of that property in the event by `lines`
    // (nothing: removes them); adds `lines` when the event has none.
    void setProperty(std::size_t event, std::string_view name, const std::string& lines);
    void addProperty(std::size_t event, const std::string& lines);
    // The event's first VALARM with its trigger set, or none at all.
    void setAlarm(std::size_t event, bool set, const std::string& trigger,
                  const std::string& block);
    // Moves the event's alarms' absolute triggers (VALUE=DATE-TIME) by
    // `shift` seconds of local time, each in its own form (UTC or floating)
    // with its parameters; a relative trigger follows the start by itself.
    void shiftAbsoluteTriggers(std::size_t event, LocalSeconds shift);
    void removeEvent(std::size_t event);
    // A copy of the event's lines without the named properties.
    std::string eventWithout(std::size_t event, const std::vector<std::string_view>& names) const;
    // Adds a whole VEVENT after the given event.
    void insertEventAfter(std::size_t event, const std::string& block);
    bool hasTimeZone(std::string_view tzid) const;
    void insertTimeZone(const std::string& block);

    // The text of the event's first property of that name; empty for none.
    std::u16string textOf(std::size_t event, std::string_view name) const;
    // The unfolded lines of the event's properties of these names, in order.
    std::string linesNamed(std::size_t event, const std::vector<std::string_view>& names) const;
    // The event's lines of that property as the file has them (folded, with
    // their line breaks), and each of them unfolded without its break.
    std::vector<std::string> propertyLines(std::size_t event, std::string_view name) const;
    std::vector<std::string> unfoldedLines(std::size_t event, std::string_view name) const;
    // The first value of that property, in upper case; empty for none.
    std::string upperValue(std::size_t event, std::string_view name) const;
    // The calendar's own property (METHOD), in upper case; empty for none.
    std::string calendarValue(std::string_view name) const;
    std::string uid(std::size_t event) const;
    // The local start of the occurrence a changed occurrence replaces;
    // nullopt for the series' own event.
    std::optional<LocalSeconds> recurrenceId(std::size_t event) const;
    // The calendar's VTIMEZONEs: each TZID as written, with its block.
    std::vector<std::pair<std::string, std::string>> timeZoneBlocks() const;

    std::size_t eventCount() const { return events().size(); }
    // The calendar split by UID: each series (its events in the order of
    // the text) with the calendar's properties, less METHOD (a stored
    // calendar is no message), and the VTIMEZONEs its events name.
    std::vector<SeriesText> seriesTexts() const;

private:
    struct Span {
        std::size_t begin, end;  // the BEGIN and END lines
    };
    std::vector<Span> events() const;
    std::vector<Span> children(const Span& span, std::string_view component) const;
    // Where a property joins the event: before its first sub-component.
    std::size_t propertyEnd(const Span& span) const;
    void insertLines(std::size_t at, const std::string& lines);
    std::string valueOf(std::size_t line) const;
    std::string uidOf(const Span& span) const;
    // A calendar of the file's VTIMEZONEs, to resolve the TZIDs that only
    // the file defines as reading the file does. Needs the libical lock.
    IcalComponent timeZones() const;
    std::optional<LocalSeconds> recurrenceId(const Span& span, IcalComponent& zones) const;
    std::string linesOf(const Span& span) const;

    std::vector<std::string> lines_;  // each with its folds and line break
    std::vector<std::string> names_;  // property names, upper case
    // The file ends its lines in LF only: added lines do too.
    bool lineFeedsOnly_ = false;
};

}  // namespace device::pim
