/*
 * Both functions read the calendar list afresh and look up the appointment's calendar in it. An
 * appointment without a match there meets no rule: it is not refused, and its copy is left as it
 * is.
 */
#include "edit/calendar_rules.h"

#include <string>
#include <vector>

#include "core/user_calendars.h"
#include "edit/store_items.h"
#include "platform/shell/shell.h"

bool RefuseChangeOfReadOnly(HWND owner, LONG oid) {
    IAppointment* appointment = AppointmentFromOid(oid);
    // False also covers an OID without an appointment, so it does not prove that one exists.
    if (appointment == nullptr) return false;
    const std::vector<UserCalendar> calendars = ReadUserCalendars();
    const UserCalendar* calendar = UserCalendarOf(calendars, appointment);
    appointment->Release();
    if (calendar == nullptr || !calendar->readOnly) return false;
    const std::u16string message = calendar->name + u" is read-only.";
    MessageBoxW(owner, message.c_str(), u"Error", MB_OK);
    return true;
}

void KeepCopyInCalendarOf(IAppointment* original, IAppointment* copy) {
    const std::vector<UserCalendar> calendars = ReadUserCalendars();
    const UserCalendar* calendar = UserCalendarOf(calendars, original);
    if (calendar != nullptr && calendar->takesNew()) CreateInCalendar(copy, calendar->folder);
}
