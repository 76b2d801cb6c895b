// "New" (command 40001), the one entry for creating and editing: the
// appointment in AppState's appointmentToEdit is opened in the store's form,
// or, when that is 0, a new one is made on the selected day at the default
// times and shown there.
#pragma once

#include "platform/base/types.h"

// The main window's handler of command 40001; `window` owns its message
// boxes. Clears appointmentToEdit and lowers the input panel. Answers 0.
LRESULT NewAppointmentCommand(HWND window);

// Puts a new appointment on the selected day, shows it in the form and takes
// it out again when the user left it as it was ("No subject", times
// unchanged). FALSE when the store cannot make an appointment.
BOOL CreateAppointment();
