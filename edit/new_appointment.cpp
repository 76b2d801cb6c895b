#include "edit/new_appointment.h"

#include <string_view>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/main_window_messages.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "edit/form_handoff.h"
#include "platform/pim/pim.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

namespace {

// What the form saves an appointment under that the user gave no subject.
constexpr std::u16string_view kNoSubject = u"No subject";

struct Times {
    DATE start;
    DATE end;
};

Times TimesOf(IAppointment* appointment) {
    Times times{};
    appointment->get_Start(&times.start);
    appointment->get_End(&times.end);
    return times;
}

// The selected day at that time. A month-view tap on an empty cell leaves
// no day selected (0): the appointment then goes on today rather than on
// no date at all.
DATE SelectedDayAt(WORD hour, WORD minute) {
    SYSTEMTIME time = MakeSystemTime(AppState.selectedYear, AppState.selectedMonth,
                                     AppState.selectedDay, hour, minute);
    DATE date = 0;
    if (StoreConnection.application->SystemTimeToVariantTime(&time, &date) == S_OK) return date;
    time.wYear = AppState.today.wYear;
    time.wMonth = AppState.today.wMonth;
    time.wDay = AppState.today.wDay;
    StoreConnection.application->SystemTimeToVariantTime(&time, &date);
    return date;
}

// The user closed the form on the new appointment without naming or moving it.
bool LeftUntouched(IAppointment* appointment, const Times& before) {
    BSTR subject = nullptr;
    appointment->get_Subject(&subject);
    const Times after = TimesOf(appointment);
    const std::u16string_view text = subject ? std::u16string_view(subject) : u"";
    // Only the first ten characters are compared. A subject that is null or still empty does not
    // match, and the appointment is kept.
    const bool unnamed = text.substr(0, kNoSubject.size()) == kNoSubject;
    // Freed only now, since `text` points into this string.
    StoreConnection.application->SysFreeString(subject);
    return unnamed && after.start == before.start && after.end == before.end;
}

}  // namespace

LRESULT NewAppointmentCommand(HWND window) {
    if (AppState.appointmentToEdit != 0) {
        if (!EditAppointment(static_cast<LONG>(AppState.appointmentToEdit)))
            MessageBoxW(window, u"Error in editing appointment!", u"Error", MB_OK);
    } else if (!CreateAppointment()) {
        MessageBoxW(window, u"Error in creating appointment!", u"Error", MB_OK);
    }
    // Cleared after failures too, so that the next New command creates an appointment instead of
    // retrying this one.
    AppState.appointmentToEdit = 0;
    SipShowIM(SIPF_OFF);
    return 0;
}

BOOL CreateAppointment() {
    IDispatch* item = nullptr;
    if (!StoreConnection.isOpen ||
        StoreConnection.application->CreateItem(olAppointmentItem, &item) != S_OK ||
        item == nullptr)
        return FALSE;
    auto* appointment = static_cast<IAppointment*>(item);
    BSTR empty = SysAllocString(u"");
    appointment->put_Subject(empty);
    SysFreeString(empty);
    // The settings keep midnight as hour 24: a start then begins the shown
    // day, and an end at midnight after the start ends it.
    const DATE start = SelectedDayAt(Settings.defaultStartHour % 24, Settings.defaultStartMinute);
    DATE end = SelectedDayAt(Settings.defaultEndHour % 24, Settings.defaultEndMinute);
    if (Settings.defaultEndHour == 24 && end <= start) end += 1;
    appointment->put_Start(start);
    appointment->put_End(end);
    appointment->Save();
    const Times before = TimesOf(appointment);
    ShowAppointmentForm(appointment);
    if (LeftUntouched(appointment, before)) appointment->Delete();
    appointment->Release();
    SendMessageW(AppState.mainWindow, DB_CEOID_CHANGED, 0, 0);
    return TRUE;
}
