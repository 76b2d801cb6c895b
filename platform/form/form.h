// The device's appointment form: the screen that an appointment's Display
// shows, a summary card first and the editor after "Edit".
#pragma once

namespace device::form {

// Makes Display of the store's appointments show this form, and imports ask
// and tell through its dialogs (once, when the program starts).
void InstallAppointmentForm();

// Turns the summary card of the form on the screen into its editor, as its
// "Edit" button does; false when no form is shown.
bool OpenShownFormInEditor();

}  // namespace device::form
