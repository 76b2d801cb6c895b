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

// Start and end move to the day each on its own account, keeping their times
// of day, so a multi-day appointment lands within the day. One that ran past
// midnight keeps its length: its end moves on to the next day.
HRESULT MoveToDay(IAppointment* copy, DATE day) {
    DATE start = 0;
    DATE end = 0;
    copy->get_Start(&start);
    copy->get_End(&end);
    start += day - std::trunc(start);
    end += day - std::trunc(end);
    if (end < start) end += 1.0;
    copy->put_Start(start);
    copy->put_End(end);
    return copy->Save();
}

// Puts a copy of the appointment or occurrence on the day; with move 1
// deletes the original, once the copy is stored, so a failed write never
// loses the appointment.
void CopyToDay(IAppointment* original, LONG move, DATE day) {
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
        WithOccurrence(appointment, sourceMonth, sourceDay, sourceYear,
                       [&](IAppointment* occurrence) { CopyToDay(occurrence, move, target); });
    else
        CopyToDay(appointment, move, target);
    appointment->Release();
}

void DeleteAppointment(LONG oid, DeleteChoice choice) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) {
        ShowMissingAppointment();
        return;
    }
    const bool recurring = IsRecurring(appointment);
    ShowWaitCursor(1);
    if (!recurring || choice == DeleteSeries)
        appointment->Delete();
    else
        WithOccurrence(appointment, AppState.selectedMonth, AppState.selectedDay,
                       AppState.selectedYear,
                       [](IAppointment* occurrence) { occurrence->Delete(); });
    appointment->Release();
    ShowWaitCursor(0);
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
