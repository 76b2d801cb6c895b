// The user's calendars as the program sees them: read from the store's
// calendars interface, with the choices made on the Calendars page (shown,
// where new appointments go) handed back to it, and the calendar an
// appointment belongs to. Each call asks the store afresh, so it answers
// from the calendars as they are now.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/pim.h"

struct UserCalendar {
    std::u16string folder;  // the collection's folder name; empty for the loose files
    std::u16string name;
    COLORREF color;
    bool readOnly;
    bool shown;
    bool isDefault;

    // Whether new appointments may go into it (the loose files are no collection).
    bool takesNew() const { return !folder.empty() && !readOnly; }
};

// Every calendar in the store's order; empty when no store is open.
std::vector<UserCalendar> ReadUserCalendars();
const UserCalendar* FindUserCalendar(const std::vector<UserCalendar>& calendars,
                                     std::u16string_view folder);

// The folder name of the appointment's calendar (a new one's: where Save
// will create it); nullopt when the store cannot say.
std::optional<std::u16string> CalendarOfAppointment(IDispatch* appointment);
// The appointment's calendar, when it is one of `calendars`.
const UserCalendar* UserCalendarOf(const std::vector<UserCalendar>& calendars,
                                   IDispatch* appointment);

// The user's choices, kept by the store for the next start; false when the
// store refuses them.
bool ShowUserCalendar(std::u16string_view folder, bool shown);
bool MakeDefaultCalendar(std::u16string_view folder);
// Has a new appointment (not saved yet) created in that calendar by its
// Save; false when that calendar takes no new appointments.
bool CreateInCalendar(IDispatch* appointment, std::u16string_view folder);
