/*
 * Opens an appointment in the store's form, picking the selected day's occurrence when it recurs.
 * EditAppointment turns the wait cursor on, both paths go through ShowFormWhileEditing to
 * ShowAppointmentForm, and the main window is told once the form has closed or an occurrence
 * lookup has failed.
 */
#include "edit/form_handoff.h"

#include "core/app_state.h"
#include "core/main_window_messages.h"
#include "core/wait_cursor.h"
#include "edit/store_items.h"
#include "platform/form/form.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

namespace {

void ShowEditError(LPCWSTR text) { MessageBoxW(AppState.mainWindow, text, u"Error", MB_OK); }

// The wait cursor covers the lookup and the refresh, not the user's editing.
void ShowFormWhileEditing(IAppointment* appointment) {
    // Expects the wait cursor on and leaves it on again, for EditAppointment to turn off at its
    // end.
    ShowWaitCursor(false);
    ShowAppointmentForm(appointment);
    ShowWaitCursor(true);
}

// A recurring appointment opens as its occurrence on the selected day.
void EditOccurrence(IAppointment* series) {
    // The selected day at the series' own start time: a series starting at 9:30, with the 14th
    // selected, is looked up at 9:30 on the 14th.
    const DATE lookup = SeriesTimeOnDay(series, static_cast<WORD>(AppState.selectedYear),
                                        static_cast<WORD>(AppState.selectedMonth),
                                        static_cast<WORD>(AppState.selectedDay));
    IRecurrencePattern* pattern = nullptr;
    if (series->GetRecurrencePattern(&pattern) != S_OK || pattern == nullptr) {
        ShowEditError(u"Failed to GetRecurrencePattern");
        return;
    }
    IAppointment* occurrence = nullptr;
    const HRESULT found = FindOccurrenceOnDay(series, pattern, lookup, &occurrence);
    if (found == S_OK) {
        ShowFormWhileEditing(occurrence);
        // Only S_OK hands over an occurrence, so only this branch has one to release.
        occurrence->Release();
    } else if (found == E_INVALIDARG) {
        ShowEditError(u"Failed getOccurrence: Invalid Arg");
    } else {
        ShowEditError(u"Failed to GetOccurrance");
    }
    pattern->Release();
}

}  // namespace

BOOL EditAppointment(LONG oid) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) {
        ShowEditError(u"Error in getting appointment handle");
        return FALSE;
    }
    VARIANT_BOOL recurring = VARIANT_FALSE;
    // Unknown whether it recurs: open the appointment itself.
    if (appointment->get_IsRecurring(&recurring) != S_OK) {
        ShowEditError(u"Failed to get_IsRecurring");
        recurring = VARIANT_FALSE;
    }
    ShowWaitCursor(true);
    if (recurring != VARIANT_FALSE)
        EditOccurrence(appointment);
    else
        ShowFormWhileEditing(appointment);
    appointment->Release();
    // SendMessageW returns after the window has handled the message, so the wait cursor stays on
    // until then.
    SendMessageW(AppState.mainWindow, DB_CEOID_CHANGED, 0, 0);
    ShowWaitCursor(false);
    return TRUE;
}

void ShowAppointmentForm(IAppointment* appointment) {
    // Set before Display, which holds this function until the form closes; a later timer could not
    // reach the open form.
    SetTimer(AppState.mainWindow, kNudgeFormTimer, kNudgeFormPeriodMs, nullptr);
    appointment->Display();
}

void NudgeAppointmentForm() { device::form::OpenShownFormInEditor(); }
