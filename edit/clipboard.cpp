#include "edit/clipboard.h"

#include <cmath>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/store_connection.h"
#include "core/wait_cursor.h"
#include "edit/store_items.h"
#include "platform/pim/pim.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

namespace {

void ShowMissingAppointment() {
    MessageBoxW(nullptr, u"Failure to Obtain Appointment Item", u"Error", MB_OK);
}

void FillClipboard(LONG& taken, LONG& other, LONG oid) {
    taken = oid;
    other = 0;
    AppState.clipboardMonth = AppState.selectedMonth;
    AppState.clipboardDay = AppState.selectedDay;
    AppState.clipboardYear = AppState.selectedYear;
}

DATE DayDate(LONG month, LONG day, LONG year) {
    SYSTEMTIME time = MakeSystemTime(year, month, day);
    DATE date = 0;
    StoreConnection.application->SystemTimeToVariantTime(&time, &date);
    return date;
}

// The start moves to the day at its time of day; the store keeps the
// length, so a conference of 39 hours stays 39 hours and a trip of five
// days stays five days from the day on.
HRESULT MoveToDay(IAppointment* appointment, DATE day) {
    DATE start = 0;
    appointment->get_Start(&start);
    appointment->put_Start(start + day - std::trunc(start));
    return appointment->Save();
}

// Puts a copy of the appointment or occurrence on the day. With move 1 an
// appointment of its own is moved itself, keeping its identity (its UID)
// and all it holds; an occurrence is copied and deleted from its series
// once the copy is stored, so a failed write never loses it.
void CopyToDay(IAppointment* original, LONG move, DATE day, bool occurrence) {
    if (move == 1 && !occurrence) {
        MoveToDay(original, day);
        return;
    }
    IAppointment* copy = nullptr;
    if (original->Copy(&copy) != S_OK || copy == nullptr) return;
    if (MoveToDay(copy, day) == S_OK && move == 1) original->Delete();
    copy->Release();
}

bool IsRecurring(IAppointment* appointment) {
    VARIANT_BOOL recurring = VARIANT_FALSE;
    appointment->get_IsRecurring(&recurring);
    return recurring != VARIANT_FALSE;
}

// Runs `action` on the series' occurrence shown on the day; a beep when
// there is none.
template <class Action>
void WithOccurrence(IAppointment* series, LONG month, LONG day, LONG year, Action action) {
    IRecurrencePattern* pattern = nullptr;
    IAppointment* occurrence = nullptr;
    if (series->GetRecurrencePattern(&pattern) == S_OK && pattern != nullptr) {
        const DATE lookup = SeriesTimeOnDay(series, static_cast<WORD>(year),
                                            static_cast<WORD>(month), static_cast<WORD>(day));
        FindOccurrenceOnDay(series, pattern, lookup, &occurrence);
    }
    if (occurrence != nullptr) {
        action(occurrence);
        occurrence->Release();
    } else {
        MessageBeep(0);
    }
    if (pattern != nullptr) pattern->Release();
}

// Reports an appointment that a failed write found gone.
void ReportIfGone(LONG oid) {
    IAppointment* now = AppointmentFromOid(oid);
    if (now == nullptr)
        ShowMissingAppointment();
    else
        now->Release();
}

// Deletes as chosen what `appointment` holds; PIM_E_CHANGED, with nothing
// deleted, when its file was changed since it was read.
HRESULT DeleteAsChosen(LONG oid, IAppointment* appointment, DeleteChoice choice) {
    HRESULT result = E_FAIL;
    ShowWaitCursor(1);
    if (!IsRecurring(appointment) || choice == DeleteSeries)
        result = DeleteIfUnchanged(appointment);
    else
        WithOccurrence(appointment, AppState.selectedMonth, AppState.selectedDay,
                       AppState.selectedYear,
                       [&](IAppointment* occurrence) { result = occurrence->Delete(); });
    ShowWaitCursor(0);
    if (result != S_OK && result != PIM_E_CHANGED) ReportIfGone(oid);
    return result;
}

}  // namespace

void CopyAppointment(LONG oid) {
    FillClipboard(AppState.clipboardCopied, AppState.clipboardCut, oid);
}

void CutAppointment(LONG oid) {
    FillClipboard(AppState.clipboardCut, AppState.clipboardCopied, oid);
}

void PasteAppointment(LONG oid, LONG move, LONG targetMonth, LONG targetDay, LONG targetYear,
                      LONG sourceMonth, LONG sourceDay, LONG sourceYear) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) {
        ShowMissingAppointment();
        return;
    }
    const DATE target = DayDate(targetMonth, targetDay, targetYear);
    if (IsRecurring(appointment))
        WithOccurrence(
            appointment, sourceMonth, sourceDay, sourceYear,
            [&](IAppointment* occurrence) { CopyToDay(occurrence, move, target, true); });
    else
        CopyToDay(appointment, move, target, false);
    appointment->Release();
}

void DeleteAppointment(LONG oid, DeleteChoice choice) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) {
        ShowMissingAppointment();
        return;
    }
    DeleteAsChosen(oid, appointment, choice);
    appointment->Release();
}

void ConfirmAndDeleteAppointment(HWND owner, LONG oid) {
    for (;;) {
        // Read as the question shows it: the delete goes only while the
        // file still holds this.
        IAppointment* shown = AppointmentFromOid(oid);
        const DeleteChoice choice = ConfirmDeleteDialog(owner, oid);
        if (shown == nullptr) return;  // the question reported it
        const HRESULT result = choice == CancelDelete ? S_OK : DeleteAsChosen(oid, shown, choice);
        shown->Release();
        if (result != PIM_E_CHANGED) return;
        MessageBoxW(owner, u"This appointment was changed by another program. It was not deleted.",
                    u"Delete Appointment", MB_OK);
    }
}

LONG BeamAppointment(LONG oid) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) return 0;
    IFolder* infrared = nullptr;
    if (StoreConnection.application->GetDefaultFolder(olFolderInfrared, &infrared) != S_OK ||
        infrared == nullptr) {
        appointment->Release();
        return 0;
    }
    LONG started = 0;
    if (infrared->AddItemToInfraredFolder(olAppointmentItem, appointment) == S_OK) {
        infrared->SendToInfrared();
        started = 1;
    }
    infrared->Release();
    appointment->Release();
    return started;
}
