/*
 * Holds the program's one state record and reads or sets its selected date as a single value.
 */
#include "core/app_state.h"

AppStateRecord AppState;

CalendarDay SelectedDay() {
    return {AppState.selectedYear, AppState.selectedMonth, AppState.selectedDay};
}

void SelectDay(CalendarDay day) {
    AppState.selectedYear = day.year;
    AppState.selectedMonth = day.month;
    AppState.selectedDay = day.day;
}
