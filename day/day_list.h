// The day list: one day's appointments as rows of the daily view's
// three-column list (time text, icon code, subject; the OID as item data),
// with, beside the list, each row's end, category colour and shading band in
// the program-wide arrays of DayRows. The list is rebuilt as a whole on
// every fill; only the fill and its wrap pass change the arrays.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

// Columns of the list.
constexpr int kTimeColumn = 0;
constexpr int kIconColumn = 1;
constexpr int kSubjectColumn = 2;

constexpr LONG kNoAppointmentsOid = -1;  // item data of the "No Appointments" row
constexpr const WCHAR* kNoAppointmentsText = u"No Appointments";
constexpr const WCHAR* kAllDayText = u"All Day";

// Icon column codes: what the row's icon column shows.
constexpr const WCHAR* kNotesAndAlarmCode = u"    ";
constexpr const WCHAR* kNotesCode = u" .";
constexpr const WCHAR* kAlarmCode = u"  ";
constexpr const WCHAR* kLocationRowCode = u" ";

constexpr int kTimeTextLength = 32;      // FormatTimeOfDay's buffer, terminator included
constexpr int kSubjectReadLength = 300;  // characters of column 2 read by the wrap pass

// Beside the list: one entry per row, in row order. The "No Appointments"
// row has an end and a band but no colour (it is always painted white).
struct DayRowsRecord {
    DATE* rowEnds;
    int rowEndCount;
    COLORREF* rowColors;
    int rowColorCount;
    LONG* rowBands;  // absent until the first fill
    int rowBandCount;
    std::vector<bool> rowCancelled;  // struck through; none for the "No Appointments" row
};
extern DayRowsRecord DayRows;

// The settings load's set-up: room for one end and one colour, no entries.
void SetUpDayRows();
// Frees the three arrays (at the main window's end).
void FreeDayRows();

// Rebuilds the list for the day from the calendar folder.
void FillDayList(HWND list, int month, int day, int year);
// The time of day as the user's clock writes it: "9:05a", "12:15a", "1:30p"
// with the 12-hour clock, "9:05", "0:15", "13:30" with the 24-hour one.
// `text` holds kTimeTextLength characters.
void FormatTimeOfDay(LPWSTR text, const SYSTEMTIME& time);
// The same date at 23:59, where an all-day appointment's row ends.
DATE EndOfDay(DATE end);
// A row's time text from the times of its start and end: "All Day", or
// "start-end" with "multiday" for the part that lies on another day.
std::u16string AppointmentTimeText(bool allDay, LPCWSTR startPart, LPCWSTR endPart,
                                   bool startsEarlier, bool endsLater);
// Adds the rows of one appointment from `row` on: its row and, when shown,
// its location row; answers the index of the last row added.
int AddAppointmentRows(HWND list, int row, LONG oid, LPCWSTR timeText, LPCWSTR subject, DATE end,
                       LPCWSTR firstCategory, int hasNotes, LPCWSTR location, int showLocation,
                       int showsAlarm, bool cancelled);
// Splits subjects wider than the Subject column over several rows.
void WrapSubjects(HWND list);
// Band 0 or 1 per row, flipping at each appointment's first row.
void ComputeRowBands(HWND list);

// The width of the text on one line in the list's font, measured in a
// context of `window` (the daily view).
int MeasureTextWidth(LPCWSTR text, HWND window);
// The index of the last character of the longest prefix that is at most
// `width` wide and followed by a space; the last character's index when
// there is none (a single long word is not split).
int FindWrapPoint(HWND window, LPCWSTR text, int width);
// Whether the subjects, wrapped to the Subject column, take more than 18 lines.
int ListNeedsScrollBar(HWND list);
