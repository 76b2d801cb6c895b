// What the user's calendars allow the daily view's operations: the
// appointments of a read-only calendar are neither deleted nor cut (the
// user is told which calendar refuses), and a pasted copy goes into the
// calendar of its original when that one takes new appointments, else into
// the default calendar.
#pragma once

#include "platform/pim/pim.h"

// Whether the appointment's calendar is read-only; when it is, a message
// box owned by `owner` says so by the calendar's name ("Holidays is
// read-only.").
bool RefuseChangeOfReadOnly(HWND owner, LONG oid);

// Has the copy (not saved yet) created in the calendar of `original` when
// that calendar takes new appointments; otherwise the copy stays for the
// default calendar.
void KeepCopyInCalendarOf(IAppointment* original, IAppointment* copy);
