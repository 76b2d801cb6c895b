// The daily view's way into the go-to-date dialog: the shown day goes in and
// the chosen day comes out as a CompactDate.
#include "day/daily_view.h"
#include "day/go_to_date_dialog.h"

namespace {

constexpr int kDialogCancelled = -1;

}  // namespace

GoToDateAnswer AskGoToDate(HWND window, CalendarDay shown, CalendarDay& chosen) {
    const CompactDate packed = shown.month == 0 ? 0 : ToCompactDate(shown);
    const int result = GoToDateDialog(window, packed);
    if (result == 0) return GoToDateAnswer::NotShown;
    if (result == kDialogCancelled || result == packed) return GoToDateAnswer::SameDay;
    chosen = FromCompactDate(result);
    return GoToDateAnswer::NewDay;
}
