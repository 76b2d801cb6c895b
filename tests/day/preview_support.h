// What the user sees of an open day preview, read from any thread: its rows,
// its columns, and where the popup and its list lie on the screen; and the
// stylus on the go-to-date dialog's month calendar.
#pragma once

#include <string>
#include <vector>

#include "day/go_to_date_dialog.h"
#include "platform/base/types.h"
#include "platform/window/window.h"

namespace previewtest {

struct PopupView {
    std::vector<std::u16string> rows;  // "time|subject"
    std::vector<LONG> itemData;
    int timeWidth = 0;
    int subjectWidth = 0;
    int rowsShown = 0;  // rows that fit whole
    RECT popup{};       // on the screen
    RECT list{};
};

PopupView ReadPopup(HWND popup);

// "time|subject" of one row, as khal or a test writes it.
std::u16string Row(const std::u16string& time, const std::u16string& subject);

// The calendar's selected day.
CompactDate CalendarSelection(HWND dialog);
// Taps the day of the shown month, whose 1st is in `firstColumn` (0 for
// Sunday in an American locale).
void TapCalendarDay(HWND dialog, int day, int firstColumn);
// Taps the arrow to the next month and waits until the device is idle.
void TapNextMonth(HWND dialog);

}  // namespace previewtest
