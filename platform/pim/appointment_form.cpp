// The appointment form that Display shows. The form itself (a top-level
// "Dialog" window titled "Calendar" with its "Appointment" child) is built
// on the window and control services; until then Display returns at once.
#include "platform/pim/com_objects.h"

namespace device::pim {

HRESULT ShowAppointmentForm(IAppointment*) { return S_OK; }

}  // namespace device::pim
