// The hand-off of appointments to the store's own appointment form: the
// program has no editor of its own, the form stores what the user changes.
#pragma once

#include "platform/pim/pim.h"

constexpr UINT_PTR kNudgeFormTimer = 5;
constexpr UINT kNudgeFormPeriodMs = 500;

// Opens the appointment with this OID in the form; a recurring one as its
// occurrence on AppState's selected day. FALSE only when the store has no
// appointment with that OID; every other failure is shown and still TRUE.
// The main window refreshes its view afterwards.
BOOL EditAppointment(LONG oid);

// Arms the main window's form nudge (timer 5), then shows the form and
// returns when the user has closed it.
void ShowAppointmentForm(IAppointment* appointment);

// Timer 5: sends command 105 to the "Appointment" child of the open form (a
// "Dialog" window titled "Calendar"); nothing when there is none.
void NudgeAppointmentForm();
