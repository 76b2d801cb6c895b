/*
 * Gets an appointment's calendar colour through the store and keeps it in a table by OID, so that
 * painting can search the table without asking the store; white stands for an unknown calendar or
 * OID.
 */
#include "day/calendar_colors.h"

#include <algorithm>

namespace {

constexpr COLORREF kNoCalendarColor = RGB(255, 255, 255);

}  // namespace

COLORREF CalendarColorOfItem(const std::vector<UserCalendar>& calendars, IDispatch* appointment) {
    const UserCalendar* calendar = UserCalendarOf(calendars, appointment);
    return calendar != nullptr ? calendar->color : kNoCalendarColor;
}

void NoteCalendarColor(CalendarColorTable& table, LONG oid, COLORREF color) {
    const auto noted = std::find_if(table.byOid.begin(), table.byOid.end(),
                                    [oid](const auto& entry) { return entry.first == oid; });
    // The first colour noted for an OID stays; noting it again changes nothing.
    if (noted == table.byOid.end()) table.byOid.emplace_back(oid, color);
}

COLORREF NotedCalendarColor(const CalendarColorTable& table, LONG oid) {
    const auto noted = std::find_if(table.byOid.begin(), table.byOid.end(),
                                    [oid](const auto& entry) { return entry.first == oid; });
    return noted != table.byOid.end() ? noted->second : kNoCalendarColor;
}
