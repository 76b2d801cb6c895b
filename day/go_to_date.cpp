// The daily view's way into the go-to-date dialog: the shown day goes in and
// the chosen day comes out packed as year * 10000 + month * 100 + day.
#include "day/daily_view.h"
#include "day/go_to_date_dialog.h"

namespace {

constexpr LONG kYearFactor = 10000;
constexpr LONG kMonthFactor = 100;
constexpr int kDialogCancelled = -1;

}  // namespace

GoToDateAnswer AskGoToDate(HWND window, LONG month, LONG day, LONG year, LONG* newMonth,
                           LONG* newDay, LONG* newYear) {
    const LONG packed = month == 0 ? 0 : year * kYearFactor + month * kMonthFactor + day;
    const int result = GoToDateDialog(window, packed);
    if (result == 0) return GoToDateAnswer::NotShown;
    if (result == kDialogCancelled || result == packed) return GoToDateAnswer::SameDay;
    *newYear = result / kYearFactor;
    *newMonth = (result - *newYear * kYearFactor) / kMonthFactor;
    *newDay = result % kMonthFactor;
    return GoToDateAnswer::NewDay;
}
