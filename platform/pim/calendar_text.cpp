/*
 * Edits iCalendar text line by line, so that untouched lines come back byte for byte. The
 * constructor cuts the text into content lines and keeps each one's upper-case property name at
 * the same index of a second vector; lookups compare these names and unfold a line only when its
 * content is needed. Events are found afresh on each call by counting BEGIN and END, so an event's
 * index survives property edits, but not the adding or removing of an event before it. Edits
 * change both vectors together, and text() joins the lines again. libical interprets single
 * properties and the file's time zones.
 */
#include "platform/pim/calendar_text.h"

#include <algorithm>
#include <cctype>

#include "platform/base/text.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/ical.h"

namespace device::pim {
namespace {

// Drops each line break and the one blank after it, the final break included: "SUMMARY:ab\r\n
// cd\r\n" gives "SUMMARY:abcd". A second blank after a break is content and stays. Several lines
// passed at once run together with nothing between them.
std::string Unfolded(std::string_view raw) {
    std::string line;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            if (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t')) ++i;
            continue;
        }
        line += raw[i];
    }
    return line;
}

// The name ends at the first colon or semicolon, so "dtstart;TZID=X:2024" gives "DTSTART"; a line
// with neither is a name as a whole. Upper case lets callers compare with ==.
std::string NameOf(const std::string& line) {
    std::string name = line.substr(0, line.find_first_of(":;"));
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

std::string UpperValue(const std::string& line) {
    // Without a colon, npos + 1 wraps to 0 and the whole line is the value. Trailing blanks then
    // go, so that "BEGIN:vevent " still compares equal to "VEVENT".
    std::string value = line.substr(std::min(line.size(), line.find(':') + 1));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return value;
}

// Where the value of an unfolded line begins: after the first colon outside
// a quoted parameter value.
std::size_t ValueColon(const std::string& line) {
    // A quoted parameter may itself hold colons: in `TRIGGER;X="a:b":2024` the one after the
    // closing quote is meant, not the one between a and b.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string::npos;
}

// The trigger line moved by `shift`; nullopt for a relative or unreadable one.
std::optional<std::string> ShiftedTrigger(const std::string& line, LocalSeconds shift) {
    const std::size_t colon = ValueColon(line);
    if (colon == std::string::npos) return std::nullopt;
    LocalSeconds time = 0;
    TimeForm form;
    {
        // The property is declared after the lock, so it is destroyed while the lock is still
        // held; the block ends both before the new line is built.
        auto libical = LockLibical();
        IcalProperty property(icalproperty_new_from_string(line.c_str()));
        if (!property) return std::nullopt;
        const icaltriggertype trigger = icalproperty_get_trigger(property.get());
        // libical gives a relative trigger such as -PT15M as a duration with a null time, which is
        // how the two kinds are told apart.
        if (icaltime_is_null_time(trigger.time)) return std::nullopt;
        time = ToLocal(trigger.time, nullptr) + shift;
        form.utc = icaltime_is_utc(trigger.time);
    }
    // Everything before the value's colon is passed on, so the name and parameters stay as
    // written; only the time is new.
    return TimeProperty(line.substr(0, colon), time, form);
}

// Splits text into lines, each with the folded lines that continue it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = begin;
        // A break ends the line only when no blank follows it: "A:1\r\n 2\r\nB:3\r\n" gives
        // "A:1\r\n 2\r\n" and "B:3\r\n". Only LF splits. A last line without a break is kept too,
        // so joining the pieces restores the text exactly.
        for (;;) {
            end = text.find('\n', end);
            if (end == std::string::npos) {
                end = text.size();
                break;
            }
            ++end;
            if (end >= text.size() || (text[end] != ' ' && text[end] != '\t')) break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

}  // namespace

CalendarText::CalendarText(const std::string& text)
    : lines_(SplitLines(text)),
      lineFeedsOnly_(text.find('\n') != std::string::npos &&
                     text.find("\r\n") == std::string::npos) {
    // names_[i] belongs to lines_[i] from here on: whatever inserts or erases in one vector must
    // do the same in the other, or lookups would hit the wrong lines.
    for (const std::string& line : lines_) names_.push_back(NameOf(Unfolded(line)));
}

std::string CalendarText::text() const {
    std::string text;
    for (const std::string& line : lines_) text += line;
    return text;
}

std::string CalendarText::valueOf(std::size_t line) const {
    return UpperValue(Unfolded(lines_[line]));
}

// Spans hold line numbers, so any edit that changes the number of lines makes those after it
// stale; work from the back or ask again.
std::vector<CalendarText::Span> CalendarText::events() const {
    std::vector<Span> spans;
    int depth = 0;
    std::size_t begin = 0;
    int eventDepth = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (names_[i] == "BEGIN") {
            if (eventDepth < 0 && valueOf(i) == "VEVENT") {
                // The depth outside the event is remembered, and the END that returns to it closes
                // the event. In a calendar, VEVENT opens at depth 1 and makes it 2, a VALARM goes
                // to 3 and back to 2, and END:VEVENT returns to 1. A VEVENT without its END gives
                // no span.
                eventDepth = depth;
                begin = i;
            }
            ++depth;
        } else if (names_[i] == "END") {
            --depth;
            if (depth == eventDepth) {
                spans.push_back({begin, i});
                eventDepth = -1;
            }
        }
    }
    return spans;
}

// Finds direct sub-components only: whatever is nested deeper changes the count but neither moves
// `begin` nor is returned.
std::vector<CalendarText::Span> CalendarText::children(const Span& span,
                                                       std::string_view component) const {
    std::vector<Span> spans;
    int depth = 0;
    std::size_t begin = 0;
    for (std::size_t i = span.begin + 1; i < span.end; ++i) {
        if (names_[i] == "BEGIN" && depth++ == 0) begin = i;
        // At the END that closes a child, `begin` is still that child's BEGIN line, so its value
        // tells which component it was.
        if (names_[i] == "END" && --depth == 0 && valueOf(begin) == component)
            spans.push_back({begin, i});
    }
    return spans;
}

// Searches for the event's own properties stop here, which keeps an alarm's DESCRIPTION or TRIGGER
// from being taken for the event's.
std::size_t CalendarText::propertyEnd(const Span& span) const {
    for (std::size_t i = span.begin + 1; i < span.end; ++i)
        if (names_[i] == "BEGIN") return i;
    return span.end;
}

// `lines` may hold several content lines, but must end in a line break, or text() would run the
// last into the line that follows. In a file with LF endings the CRs are taken out first; a file
// that has even one CRLF gets the lines as given.
void CalendarText::insertLines(std::size_t at, const std::string& lines) {
    std::vector<std::string> added = SplitLines(lines);
    if (lineFeedsOnly_)
        for (std::string& line : added) std::erase(line, '\r');
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    std::vector<std::string> names;
    for (const std::string& line : added) names.push_back(NameOf(Unfolded(line)));
    names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), names.begin(), names.end());
}

std::u16string CalendarText::textOf(std::size_t event, std::string_view name) const {
    const Span span = events()[event];
    const std::size_t end = propertyEnd(span);
    for (std::size_t i = span.begin + 1; i < end; ++i) {
        if (names_[i] != name) continue;
        // Parsing by libical resolves the escapes, so "\n" and "\," in the value come out as a
        // line break and a comma.
        IcalProperty property(icalproperty_new_from_string(Unfolded(lines_[i]).c_str()));
        const icalvalue* value = property ? icalproperty_get_value(property.get()) : nullptr;
        const char* text = value ? icalvalue_get_text(value) : nullptr;
        // The first property of that name decides, even when it has no readable text; later ones
        // are not tried.
        return text ? FromUtf8(text) : std::u16string();
    }
    return {};
}

std::string CalendarText::linesNamed(std::size_t event,
                                     const std::vector<std::string_view>& names) const {
    const Span span = events().at(event);
    std::string found;
    // The order is the file's, not that of `names`, and each line ends in a bare LF whatever the
    // file uses.
    for (std::size_t i = span.begin + 1, end = propertyEnd(span); i < end; ++i)
        if (std::find(names.begin(), names.end(), names_[i]) != names.end())
            found += Unfolded(lines_[i]) + "\n";
    return found;
}

std::optional<std::size_t> CalendarText::master(const std::string& uid) const {
    // kNoDate + 1 is a marker, not a date: changedOccurrence() takes it as the wish for the event
    // without a RECURRENCE-ID.
    return changedOccurrence(uid, kNoDate + 1);
}

std::optional<std::size_t> CalendarText::changedOccurrence(const std::string& uid,
                                                           LocalSeconds originalStart) const {
    const bool wantMaster = originalStart == kNoDate + 1;
    const std::vector<Span> spans = events();
    // Shared by the whole loop, so the file's zones need not be parsed again for each changed
    // occurrence, and not at all when no event examined has a RECURRENCE-ID.
    IcalComponent zones;  // the file's own, read at the first RECURRENCE-ID
    for (std::size_t event = 0; event < spans.size(); ++event) {
        if (uidOf(spans[event]) != uid) continue;
        const std::optional<LocalSeconds> id = recurrenceId(spans[event], zones);
        // The first match in file order wins. An occurrence is recognised by its original start in
        // local time, so the file may spell that start in UTC or in a zone.
        if (wantMaster ? !id : (id && *id == originalStart)) return event;
    }
    return std::nullopt;
}

std::optional<LocalSeconds> CalendarText::recurrenceId(const Span& span,
                                                       IcalComponent& zones) const {
    std::optional<LocalSeconds> id;
    const std::size_t end = propertyEnd(span);
    for (std::size_t i = span.begin + 1; i < end; ++i) {
        if (names_[i] != "RECURRENCE-ID") continue;
        auto libical = LockLibical();
        // timeZones() relies on the lock taken just above. The result stays in the caller's
        // `zones` for the next event.
        if (!zones) zones = timeZones();
        IcalProperty property(icalproperty_new_from_string(Unfolded(lines_[i]).c_str()));
        if (property)
            id = ToLocal(icalproperty_get_recurrenceid(property.get()),
                         ZoneOf(property.get(), zones.get()));
    }
    return id;
}

std::optional<LocalSeconds> CalendarText::recurrenceId(std::size_t event) const {
    IcalComponent zones;
    return recurrenceId(events().at(event), zones);
}

std::string CalendarText::uid(std::size_t event) const { return uidOf(events().at(event)); }

std::vector<std::string> CalendarText::propertyLines(std::size_t event,
                                                     std::string_view name) const {
    const Span span = events().at(event);
    std::vector<std::string> lines;
    for (std::size_t i = span.begin + 1, end = propertyEnd(span); i < end; ++i)
        if (names_[i] == name) lines.push_back(lines_[i]);
    return lines;
}

std::vector<std::string> CalendarText::unfoldedLines(std::size_t event,
                                                     std::string_view name) const {
    const Span span = events().at(event);
    std::vector<std::string> lines;
    for (std::size_t i = span.begin + 1, end = propertyEnd(span); i < end; ++i)
        if (names_[i] == name) lines.push_back(Unfolded(lines_[i]));
    return lines;
}

std::string CalendarText::upperValue(std::size_t event, std::string_view name) const {
    const Span span = events().at(event);
    for (std::size_t i = span.begin + 1, end = propertyEnd(span); i < end; ++i)
        if (names_[i] == name) return valueOf(i);
    return {};
}

// Depth 1 is directly inside the calendar, so a property of the same name within an event or a
// time zone is passed over.
std::string CalendarText::calendarValue(std::string_view name) const {
    int depth = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (names_[i] == "BEGIN")
            ++depth;
        else if (names_[i] == "END")
            --depth;
        else if (depth == 1 && names_[i] == name)
            return valueOf(i);
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> CalendarText::timeZoneBlocks() const {
    std::vector<std::pair<std::string, std::string>> zones;
    int depth = 0;
    std::size_t child = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // `child` is the BEGIN of the latest component directly inside the calendar; the depth
        // returns to 1 at its END, and only then is its kind looked at.
        if (names_[i] == "BEGIN" && depth++ == 1) child = i;
        if (names_[i] != "END" || --depth != 1 || valueOf(child) != "VTIMEZONE") continue;
        // The search ends at the first sub-component, so only the zone's own properties are read,
        // not those of its STANDARD and DAYLIGHT parts.
        for (std::size_t j = child + 1, end = propertyEnd({child, i}); j < end; ++j) {
            if (names_[j] != "TZID") continue;
            const std::string line = Unfolded(lines_[j]);
            zones.emplace_back(line.substr(line.find(':') + 1), linesOf({child, i}));
        }
    }
    return zones;
}

IcalComponent CalendarText::timeZones() const {
    std::string calendar = "BEGIN:VCALENDAR\r\n";
    int depth = 0;
    // lines_.size() stands for "no zone open": no line number exceeds it, so `zone < i` fails at
    // the END of an event or another component.
    std::size_t zone = lines_.size();  // the BEGIN of the zone being read, if any
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (names_[i] == "BEGIN" && depth++ == 1 && valueOf(i) == "VTIMEZONE") zone = i;
        if (names_[i] == "END" && --depth == 1 && zone < i) {
            calendar += linesOf({zone, i});
            zone = lines_.size();
        }
    }
    // The zones' lines are wrapped in a calendar of their own, so the parser never sees the
    // events. Without zones it gets an empty calendar.
    return ParseIcalText(calendar + "END:VCALENDAR\r\n");
}

std::string CalendarText::uidOf(const Span& span) const {
    const std::size_t end = propertyEnd(span);
    for (std::size_t i = span.begin + 1; i < end; ++i) {
        if (names_[i] != "UID") continue;
        auto libical = LockLibical();
        IcalProperty property(icalproperty_new_from_string(Unfolded(lines_[i]).c_str()));
        const char* value = property ? icalproperty_get_uid(property.get()) : nullptr;
        // The pointer refers to memory of the property; the returned string is made from it before
        // the property and then the lock go.
        return value ? value : "";
    }
    return {};
}

std::string CalendarText::linesOf(const Span& span) const {
    std::string block;
    for (std::size_t i = span.begin; i <= span.end; ++i) block += lines_[i];
    return block;
}

std::string SeriesPartOf(const std::string& text, std::string_view uid) {
    const std::vector<SeriesText> every = CalendarText(text).seriesTexts();
    // With one series or none the text comes back untouched, METHOD and unused zones included, and
    // `uid` is not compared. With several, a UID that is not among them gives an empty string.
    if (every.size() < 2) return text;
    const auto own = std::find_if(every.begin(), every.end(),
                                  [&](const SeriesText& series) { return series.uid == uid; });
    return own == every.end() ? std::string() : own->text;
}

std::string WithoutSeries(const std::string& text, std::string_view uid) {
    CalendarText file(text);
    // Backwards, because a removal renumbers the events after it: with matches at 0 and 2, event 2
    // goes first and 0 is still 0.
    for (std::size_t event = file.eventCount(); event-- > 0;)
        if (file.uid(event) == uid) file.removeEvent(event);
    return file.text();
}

// Each result is put together as calendar properties, needed zones, events, END. A changed
// occurrence lands with its master because both carry the same UID, wherever they stand in the
// file.
std::vector<SeriesText> CalendarText::seriesTexts() const {
    // The calendar's own lines (BEGIN, its properties, END) and its zones.
    std::string head, tail;
    int depth = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (names_[i] == "BEGIN") {
            if (depth++ == 0) head += lines_[i];
        } else if (names_[i] == "END") {
            if (--depth == 0) tail = lines_[i];
        } else if (depth == 1 && names_[i] != "METHOD") {
            head += lines_[i];
        }
    }
    // Both sides of the later search are put in upper case, so a zone is found even when event and
    // VTIMEZONE spell its TZID in different case.
    std::vector<std::pair<std::string, std::string>> zones;  // TZID in upper case, block
    for (auto& [tzid, block] : timeZoneBlocks()) {
        std::string upper = tzid;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        zones.emplace_back(std::move(upper), std::move(block));
    }
    std::vector<SeriesText> series;
    for (const Span& event : events()) {
        const std::string uid = uidOf(event);
        auto same = std::find_if(series.begin(), series.end(),
                                 [&](const SeriesText& one) { return one.uid == uid; });
        if (same == series.end()) same = series.insert(series.end(), {uid, {}});
        same->text += linesOf(event);
    }
    for (SeriesText& one : series) {
        // Unfolding comes first, since a fold may cut a TZID in two and the plain search would
        // miss it. Only the events' lines are searched here; head and zones are added afterwards.
        std::string named = Unfolded(one.text);
        for (char& ch : named) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::string used;
        for (const auto& [tzid, block] : zones)
            if (named.find(";TZID=" + tzid) != std::string::npos ||
                named.find(";TZID=\"" + tzid + "\"") != std::string::npos)
                used += block;
        one.text = head + used + one.text + tail;
    }
    return series;
}

// `name` must be in upper case, as names_ is. The new lines take the place of the first old one,
// which keeps the property where the file had it.
void CalendarText::setProperty(std::size_t event, std::string_view name, const std::string& lines) {
    const Span span = events().at(event);
    const std::size_t end = propertyEnd(span);
    std::optional<std::size_t> first;
    for (std::size_t i = end; i-- > span.begin + 1;) {
        if (names_[i] != name) continue;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
        first = i;
    }
    if (!lines.empty()) insertLines(first.value_or(end), lines);
}

// Existing lines of the same name stay; the new ones follow the event's last own property.
void CalendarText::addProperty(std::size_t event, const std::string& lines) {
    insertLines(propertyEnd(events().at(event)), lines);
}

// `block` is a whole VALARM and used only when the event has none; otherwise just `trigger` goes
// into the first alarm, whose other lines and whose fellow alarms stay.
void CalendarText::setAlarm(std::size_t event, bool set, const std::string& trigger,
                            const std::string& block) {
    const Span span = events().at(event);
    const std::vector<Span> alarms = children(span, "VALARM");
    if (!set) {
        // Last alarm first, so the spans of the earlier ones still hold. `end + 1` takes the END
        // line along.
        for (auto alarm = alarms.rbegin(); alarm != alarms.rend(); ++alarm) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(alarm->begin),
                         lines_.begin() + static_cast<std::ptrdiff_t>(alarm->end + 1));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(alarm->begin),
                         names_.begin() + static_cast<std::ptrdiff_t>(alarm->end + 1));
        }
        return;
    }
    if (alarms.empty()) return insertLines(span.end, block);
    for (std::size_t i = alarms.front().begin + 1; i < alarms.front().end; ++i) {
        if (names_[i] != "TRIGGER") continue;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
        return insertLines(i, trigger);
    }
    // An alarm without a TRIGGER gets one just before its END line.
    insertLines(alarms.front().end, trigger);
}

void CalendarText::shiftAbsoluteTriggers(std::size_t event, LocalSeconds shift) {
    if (shift == 0) return;
    for (const Span& alarm : children(events().at(event), "VALARM"))
        for (std::size_t i = alarm.begin + 1; i < alarm.end; ++i) {
            if (names_[i] != "TRIGGER") continue;
            const std::optional<std::string> moved = ShiftedTrigger(Unfolded(lines_[i]), shift);
            // A relative trigger is left exactly as written, folds included.
            if (!moved) continue;
            // One line for one: the alarm's span stays as it was.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            insertLines(i, *moved);
        }
}

// The events after this one move down by one index.
void CalendarText::removeEvent(std::size_t event) {
    const Span span = events().at(event);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span.begin),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span.end + 1));
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(span.begin),
                 names_.begin() + static_cast<std::ptrdiff_t>(span.end + 1));
}

// Names are compared on each line of the span, so lines inside the event's alarms are left out by
// the same names. BEGIN and END are copied, so the result is a whole VEVENT.
std::string CalendarText::eventWithout(std::size_t event,
                                       const std::vector<std::string_view>& names) const {
    const Span span = events().at(event);
    std::string block;
    for (std::size_t i = span.begin; i <= span.end; ++i)
        if (std::find(names.begin(), names.end(), names_[i]) == names.end()) block += lines_[i];
    return block;
}

// A single inserted event gets the index event + 1, and those after it move up by one.
void CalendarText::insertEventAfter(std::size_t event, const std::string& block) {
    insertLines(events().at(event).end + 1, block);
}

// Only a TZID property counts; a line such as "DTSTART;TZID=X:" has the name DTSTART. The
// comparison minds case, unlike the one in seriesTexts().
bool CalendarText::hasTimeZone(std::string_view tzid) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (names_[i] != "TZID") continue;
        const std::string line = Unfolded(lines_[i]);
        if (line.substr(line.find(':') + 1) == tzid) return true;
    }
    return false;
}

void CalendarText::insertTimeZone(const std::string& block) {
    const std::vector<Span> spans = events();
    // Ahead of the first event, so a zone is defined before the events that name it; event indices
    // do not change.
    insertLines(spans.empty() ? lines_.size() : spans.front().begin, block);
}

}  // namespace device::pim
