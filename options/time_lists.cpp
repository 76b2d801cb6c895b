/*
 * Builds the entries of a half-hour list: FillTimeList asks the locale once for the clock form,
 * and FormatTimeEntry then writes each entry character by character.
 */
#include "options/time_lists.h"

#include "core/dates.h"
#include "platform/controls/combo_box.h"
#include "platform/locale/locale.h"

namespace {

// Midnight and the half hour after it are hour 24 in both forms, as the
// time index conversion has them; the 12-hour form shows them as 12.
int DisplayHour(int hour, int twelveHour) {
    if (twelveHour == 0) return hour;
    // 13 gives 1, while 12 and 24 give 0 and are shown as 12.
    const int hourOfHalfDay = hour % 12;
    return hourOfHalfDay == 0 ? 12 : hourOfHalfDay;
}

}  // namespace

void FormatTimeEntry(int timeIndex, int twelveHour, WCHAR text[kTimeEntryLength]) {
    int hour = 0;
    int minute = 0;
    TimeIndexToHourMinute(timeIndex, hour, minute);
    const int shown = DisplayHour(hour, twelveHour);
    int at = 0;
    text[at++] = shown < 10 ? u' ' : static_cast<WCHAR>(u'0' + shown / 10);
    text[at++] = static_cast<WCHAR>(u'0' + shown % 10);
    text[at++] = u':';
    text[at++] = static_cast<WCHAR>(u'0' + minute / 10);
    text[at++] = u'0';
    if (twelveHour == 1) {
        // Decided by the index, since midnight comes as hour 24: index 0 is AM, and index 27 gives
        // " 1:30 PM".
        const bool afternoon = timeIndex >= kTimeIndexCount / 2;
        text[at++] = u' ';
        text[at++] = afternoon ? u'P' : u'A';
        text[at++] = u'M';
    }
    text[at] = 0;
}

int UsesTwelveHourClock() {
    WCHAR clock[2] = {};
    // Room for one digit and the terminator. If the call fails, the zeroed buffer selects the
    // 24-hour form.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 2);
    return clock[0] == u'0' ? 1 : 0;
}

void FillTimeList(HWND list) {
    const int twelveHour = UsesTwelveHourClock();
    for (int timeIndex = 0; timeIndex < kTimeIndexCount; ++timeIndex) {
        WCHAR text[kTimeEntryLength];
        FormatTimeEntry(timeIndex, twelveHour, text);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}
