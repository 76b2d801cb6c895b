// The "by calendar" colouring of the daily view and the day preview: each
// appointment's rows in the colour of its calendar. A list notes the colour
// of every appointment it lists, by OID, as it is filled (the rows of one
// appointment share it), and its painting looks the row's OID up.
#pragma once

#include <utility>
#include <vector>

#include "core/user_calendars.h"
#include "platform/base/types.h"

// The value of `rowcolorindex` that colours by calendar, after the four
// colourings by rows, by times, by category and none.
constexpr DWORD kRowColoringByCalendar = 4;

struct CalendarColorTable {
    std::vector<std::pair<LONG, COLORREF>> byOid;
};

// The colour of the appointment's calendar; white when the store does not say.
COLORREF CalendarColorOfItem(const std::vector<UserCalendar>& calendars, IDispatch* appointment);
// Notes an appointment's colour once.
void NoteCalendarColor(CalendarColorTable& table, LONG oid, COLORREF color);
// The noted colour of the appointment; white for one not listed.
COLORREF NotedCalendarColor(const CalendarColorTable& table, LONG oid);
