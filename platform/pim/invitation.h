// Scheduling messages (iTIP, RFC 5546) as mail programs hand them to a
// calendar: what a message asks, whether it is newer than what the calendar
// holds, and the calendar file after it. The organiser owns an event's
// times, repetition, texts and attendees; the user owns the alarms, the
// categories, their own attendance answer and the calendar it is in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pim/calendar_text.h"

namespace device::pim {

// kPublish also stands for no METHOD at all; kOrganizerOnly for what
// attendees send the organiser's program (COUNTER, REFRESH) and its answer
// to them (DECLINECOUNTER), which a calendar does not take in.
enum class ItipMethod { kPublish, kRequest, kReply, kCancel, kOrganizerOnly };
ItipMethod MethodOf(const CalendarText& calendar);

// An event's version: its SEQUENCE, then its DTSTAMP (UTC, so that the
// texts order as the times do).
struct EventVersion {
    int sequence = 0;
    std::string stamp;
};
EventVersion VersionOf(const CalendarText& calendar, std::size_t event);
bool IsNewer(const EventVersion& incoming, const EventVersion& stored);

// The event of `file` that an incoming event of that UID speaks of: the
// changed occurrence of its RECURRENCE-ID, else the series' own event.
std::optional<std::size_t> EventFor(const CalendarText& file, const std::string& uid,
                                    std::optional<LocalSeconds> occurrence);

// An address as attendees and organisers write it ("mailto:Ana@X.org"),
// compared without the scheme and without regard to case.
std::string AddressKey(std::string_view address);

// The stored file after the organiser's update `incoming` (one series):
// each incoming event replaces the organiser's properties of its event, a
// changed occurrence the file lacks is added (with the user's alarms and
// categories of the series), the zones the update names are added, and the
// PARTSTAT of the user's own addresses stays as it was.
std::string UpdatedText(const std::string& stored, const std::string& uid,
                        const std::string& incoming, const std::vector<std::string>& ownAddresses);

// One attendee's answer: the address as written, its PARTSTAT, its name.
struct Answer {
    std::string address;
    std::string partstat;  // ACCEPTED, TENTATIVE, DECLINED, …
    std::u16string name;   // CN, else the address without its scheme
};
std::vector<Answer> AnswersOf(const CalendarText& calendar, std::size_t event);
// The event's ORGANIZER (its PARTSTAT empty); none when it has none.
std::optional<Answer> OrganizerOf(const CalendarText& calendar, std::size_t event);
// Whether someone else organises the event: it has attendees and an
// ORGANIZER that is none of the user's addresses. Only the organiser gives
// an event a new SEQUENCE (RFC 5546 section 2.1.4).
bool OrganisedByOther(const CalendarText& calendar, std::size_t event,
                      const std::vector<std::string>& ownAddresses);
// The attendee of the event's ATTENDEE lines whose address is one of these.
std::optional<Answer> OwnAnswer(const CalendarText& calendar, std::size_t event,
                                const std::vector<std::string>& ownAddresses);
// The file with these attendees' PARTSTAT set in that event; nullopt when
// none of them is an attendee of it.
std::optional<std::string> WithAnswers(const std::string& stored, std::size_t event,
                                       const std::vector<Answer>& answers);

// The METHOD:REPLY the user sends the organiser (RFC 5546 §3.2.3): the
// event's ORGANIZER, UID, SEQUENCE, RECURRENCE-ID, times and SUMMARY, this
// attendee alone, and a DTSTAMP of `nowUtc` ("20240301T120000Z").
std::string ReplyText(const std::string& stored, std::size_t event, const Answer& answer,
                      const std::string& nowUtc);

}  // namespace device::pim
