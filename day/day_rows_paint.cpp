// The daily view's rows: their text and background colours under the four
// colourings (by rows, by times, by category, none), and after each row the
// lines above and below an appointment, its notes and alarm icons, and the
// line through a cancelled appointment's time and subject.
#include <cmath>
#include <cstddef>
#include <string_view>

#include "core/dates.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"

namespace {

// These are the values of Settings.rowcolorindex; any other value takes the default case in
// RowBackground, which gives each row row1color.
enum RowColoring : DWORD { ByRows = 0, ByTimes = 1, ByCategory = 2 };

constexpr COLORREF kAllDayTextColor = RGB(0, 0, 255);
constexpr COLORREF kExpiredTextColor = RGB(115, 115, 115);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kAppointmentLineColor = RGB(181, 198, 222);
constexpr int kMarkLength = 7;  // "All Day" and "No Appo" are told apart by their first 7
constexpr int kTimeReadLength = 80;
constexpr int kIconReadLength = 10;
constexpr int kListFontHeight = 12;
constexpr int kIconInset = 2;
constexpr int kAlarmBesideNotes = 12;  // the alarm's left beside the notes icon

// The end's time of day, rounded through single precision as the stored
// boundaries are.
double TimeOfDay(DATE end) { return static_cast<float>(end - std::trunc(end)); }

COLORREF ByTimesColor(DATE end) {
    // Only the time of day counts, not the date. The middle band leaves out its lower bound and
    // takes in its upper one: with bounds 0.5 and 0.75, an end at 12:00 (0.5) gets row1color,
    // while one at 18:00 (0.75) still gets row2color.
    const double time = TimeOfDay(end);
    if (time <= Settings.timeBFraction || time > Settings.timeCFraction) return Settings.row1color;
    return Settings.row2color;
}

// A row without an entry (the "No Appointments" row has no colour) is white.
COLORREF RowBackground(int row) {
    switch (Settings.rowcolorindex) {
        case ByRows:
            // Only a band value of 1 gives row1color; a row past rowBandCount falls in with
            // row2color.
            return row < DayRows.rowBandCount && DayRows.rowBands[row] == 1 ? Settings.row1color
                                                                            : Settings.row2color;
        case ByTimes:
            return row < DayRows.rowEndCount ? ByTimesColor(DayRows.rowEnds[row])
                                             : Settings.row1color;
        case ByCategory:
            return row < DayRows.rowColorCount ? DayRows.rowColors[row] : kWhite;
        default:
            return Settings.row1color;
    }
}

bool Expired(int row) {
    // A row without a stored end never counts as expired, and the count check must come before
    // rowEnds is read.
    if (Settings.colorexpired != 1 || row >= DayRows.rowEndCount) return false;
    // The clock is read anew for each row painted, so a row turns grey at its first repaint after
    // its end. An end equal to the current moment is not yet expired.
    const SYSTEMTIME now = LocalNow();
    DATE nowDate = 0;
    SystemTimeToVariantTime(&now, &nowDate);
    return DayRows.rowEnds[row] < nowDate;
}

bool Cancelled(int row) {
    return static_cast<std::size_t>(row) < DayRows.rowCancelled.size() &&
           DayRows.rowCancelled[static_cast<std::size_t>(row)];
}

// Both sides are cut to kMarkLength characters, so whatever follows the mark in the cell is
// ignored.
bool StartsWith(const WCHAR* text, std::u16string_view mark) {
    return std::u16string_view(text).substr(0, kMarkLength) == mark.substr(0, kMarkLength);
}

// Settles a row's colours before the list draws it, and leaves the row's and its predecessor's
// oids in DayViewState for RowPostPaint. The text colour is chosen by overriding: each later test
// that holds replaces the earlier choice, so expired grey wins over all others.
LRESULT RowPrePaint(NMLVCUSTOMDRAW* draw) {
    HWND list = DayViewState.listControl;
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    DayViewState.previousRowOid = row == 0 ? 0 : GetRowAppointment(list, row - 1);
    DayViewState.currentRowOid = GetRowAppointment(list, row);
    COLORREF text = Settings.textcolor;
    COLORREF background = RowBackground(row);
    WCHAR time[kTimeReadLength];
    GetListCell(list, row, kTimeColumn, time, kTimeReadLength);
    if (StartsWith(time, kAllDayText)) text = kAllDayTextColor;
    if (StartsWith(time, kNoAppointmentsText)) {
        // The font that was selected is kept so that RowPostPaint can put it back and delete the
        // bold one made here.
        DayViewState.savedRowFont =
            static_cast<HFONT>(SelectObject(draw->nmcd.hdc, MakeFont(kListFontHeight, 1)));
        text = kBlack;
        background = kWhite;
    }
    WCHAR icons[kIconReadLength];
    GetListCell(list, row, kIconColumn, icons, kIconReadLength);
    // A further row of the same appointment takes over the colour of the row painted last, so an
    // all-day appointment stays blue where its time cell no longer says so.
    if (DayViewState.previousRowOid == DayViewState.currentRowOid)
        text = DayViewState.lastTextColor;
    // A single character in the icon cell marks a row to be drawn in the location colour;
    // DrawRowIcons draws nothing for it.
    if (std::u16string_view(icons).size() == 1) text = Settings.locationcolor;
    if (Expired(row)) text = kExpiredTextColor;
    DayViewState.lastTextColor = text;
    draw->clrText = text;
    draw->clrTextBk = background;
    // Without this answer the list would not report the row's post-paint stage, and RowPostPaint
    // would not run.
    return CDRF_NOTIFYPOSTPAINT;
}

// The lines above and below the first row of an appointment.
void DrawAppointmentLines(HDC dc, HWND list, int row) {
    for (int column = kTimeColumn; column <= kSubjectColumn; ++column) {
        RECT cell{};
        if (!GetListCellRect(list, row, column, cell)) return;
        // Both lines lie just outside the cell, on the pixel rows directly above and below it.
        const POINT above[] = {{cell.left - 1, cell.top - 1}, {cell.right, cell.top - 1}};
        const POINT below[] = {{cell.left - 1, cell.bottom}, {cell.right - 1, cell.bottom}};
        Polyline(dc, above, 2);
        Polyline(dc, below, 2);
    }
}

void DrawRowIcons(HDC dc, HWND list, int row) {
    WCHAR icons[kIconReadLength];
    GetListCell(list, row, kIconColumn, icons, kIconReadLength);
    RECT cell{};
    GetListCellRect(list, row, kIconColumn, cell);
    const int x = cell.left + kIconInset;
    const int y = cell.top + kIconInset;
    const std::u16string_view code(icons);
    // The cell's text is a code told apart by length and second character: four characters mean
    // both icons, a full stop in second place means notes, and two characters without it mean the
    // alarm. The four-character test must come first, or a code with a full stop would lose its
    // alarm. With the cell's left at 60, notes go to 62 and the alarm to 72.
    if (code.size() == 4) {
        DrawBitmap(dc, Settings.notesIcon, x, y);
        DrawBitmapKeyed(dc, Settings.alarmIcon, cell.left + kAlarmBesideNotes, y, kMagenta);
    } else if (code.size() >= 2 && code[1] == u'.') {
        DrawBitmap(dc, Settings.notesIcon, x, y);
    } else if (code.size() == 2) {
        DrawBitmapKeyed(dc, Settings.alarmIcon, x, y, kMagenta);
    }
}

void RowPostPaint(NMLVCUSTOMDRAW* draw) {
    HWND list = DayViewState.listControl;
    HDC dc = draw->nmcd.hdc;
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    HPEN pen = CreatePen(PS_SOLID, 1, kAppointmentLineColor);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    // previousRowOid was set by RowPrePaint for this same row; a different oid here means that the
    // row begins an appointment.
    if (DayViewState.previousRowOid != GetRowAppointment(list, row))
        DrawAppointmentLines(dc, list, row);
    DrawRowIcons(dc, list, row);
    if (Cancelled(row)) {
        StrikeListCell(list, dc, row, kTimeColumn);
        StrikeListCell(list, dc, row, kSubjectColumn);
    }
    // The old objects go back first, because GDI does not delete a pen while it is selected in a
    // device context.
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
    if (DayViewState.savedRowFont != nullptr) {
        // SelectObject hands back the bold font as it restores the old one, so the bold font is
        // deleted only once it is out of the device context. Clearing the field keeps later rows
        // from restoring it again.
        DeleteObject(SelectObject(dc, DayViewState.savedRowFont));
        DayViewState.savedRowFont = nullptr;
    }
}

}  // namespace

// Steps through the list's custom-draw stages: the answer to each stage decides whether the list
// reports the next one.
INT_PTR PaintDayRows(HWND dialog, NMLVCUSTOMDRAW* draw) {
    LRESULT answer = CDRF_DODEFAULT;
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Asks for a notification per row; without it neither row stage would arrive.
            answer = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            answer = RowPrePaint(draw);
            break;
        case CDDS_ITEMPOSTPAINT:
            RowPostPaint(draw);
            return 0;
        default:
            break;
    }
    // A dialog procedure's return value only says that the message was handled; the list reads its
    // answer from DWL_MSGRESULT.
    SetWindowLongW(dialog, DWL_MSGRESULT, answer);
    return 1;
}
