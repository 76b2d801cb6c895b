// What the appointment form shows and edits of one appointment, read from
// the store's appointment object, and the checks it makes before writing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pim/calendar_list.h"
#include "platform/pim/invitation.h"
#include "platform/pim/pim.h"
#include "platform/pim/series.h"

namespace device::pim {

class Store;

// The editable content. Times are local; an all-day item's end is the
// midnight after its last day, as the store keeps it.
struct FormContent {
    Fields fields;
    bool recurring = false;
    Pattern pattern;       // meaningful when recurring
    std::string calendar;  // the folder name of its calendar
};

// An appointment someone else organised, with attendees: the user answers it.
struct InvitationSource {
    Answer organizer;                        // its PARTSTAT empty
    std::optional<Answer> own;               // the user's attendee, when their address is known
    std::vector<Answer> attendees;           // to pick the user's from at their first answer
    std::optional<LocalSeconds> occurrence;  // the changed occurrence it is, if any
};

// The appointment the form was opened on, and what it shows beside the
// editable content.
struct FormSource {
    IAppointment* item = nullptr;  // borrowed from Display's caller
    std::shared_ptr<Store> store;
    std::uint32_t oid = 0;  // 0: never saved
    bool created = false;   // a new appointment, saved only by its creator so far
    bool occurrence = false;
    bool changedOccurrence = false;  // one the series already holds changed
    LocalSeconds originalStart = 0;
    Fields series;                            // the series' own fields (for an occurrence)
    std::size_t exceptions = 0;               // the series' changed and deleted occurrences
    std::string timeZone;                     // the event's zone when it is not the system's
    LocalSeconds zoneStart = 0, zoneEnd = 0;  // the times on that zone's clock
    std::vector<std::u16string> attendees;
    std::shared_ptr<const Series> read;  // the series as the form opened it
    std::optional<InvitationSource> invitation;
    std::vector<Calendar> calendars;  // as they were when the form opened
    bool readOnly = false;            // its calendar or file is never written: no editor
    FormContent content;
};
// The calendar of that folder name among the source's; null when there is none.
const Calendar* CalendarNamed(const FormSource& source, const std::string& folder);

FormSource ReadFormSource(IAppointment* item);

// The repetitions the Occurs list offers besides its own pattern page,
// each made from the start.
enum class Occurs { Once, Weekly, Monthly, Yearly, Weekdays, Custom };
Occurs OccursOf(const FormContent& content);
// The content with that preset applied to its start (Custom keeps it).
FormContent WithOccurs(FormContent content, Occurs occurs);
// The content moved to a new start, keeping its length. With
// `followPreset`, a preset repetition follows the start (Every Tuesday
// becomes Every Wednesday); an occurrence moved on its own keeps its
// series' repetition.
FormContent WithStart(FormContent content, LocalSeconds start, bool followPreset);

constexpr int kWeekdaysMask = olMonday | olTuesday | olWednesday | olThursday | olFriday;

// A check that refuses the content: the field it names and the text to show.
struct FormProblem {
    int field;  // FieldMask bit, or 0 for the repetition
    std::u16string message;
};
std::optional<FormProblem> CheckForm(const FormContent& content);

// The subject that an appointment closed without one is saved under.
inline constexpr char16_t kNoSubject[] = u"No subject";

}  // namespace device::pim
