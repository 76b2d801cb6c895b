/*
 * Paints the month view: the navigation band and weekday header, the day cells, then the marks or
 * icons of the appointments in the visible weeks, each step drawing over the one before.
 * PaintMonthGrid works out the month's shape once and passes it on to the cells and the
 * appointment pass. That pass carries a MonthMarks through its store queries, so that a day's
 * track is laid down once and a timed appointment can be compared with the one marked before it.
 * AppState.renderStatus is polled along the way, and the answer 0 means the picture was given up
 * for a newer one.
 */
#include "month/month_paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/app_state.h"
#include "core/category_lookup.h"
#include "core/dates.h"
#include "core/drawing.h"
#include "core/render_request.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "month/month_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"
#include "platform/window/window.h"

namespace {

constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kRightTop = DT_RIGHT | DT_TOP;
constexpr int kTitleLength = 64;
constexpr int kTrackPixels = 27;  // three segments of 9: morning, afternoon, evening
constexpr int kSegmentPixels = 9;
constexpr int kSecondsPerDay = 86400;
constexpr int kSunday = 0;
constexpr int kSaturday = 6;

constexpr COLORREF kYearNumberColor = RGB(0, 65, 132);
constexpr COLORREF kTitleColor = RGB(99, 150, 107);
constexpr COLORREF kCellFrame = RGB(198, 190, 181);
constexpr COLORREF kHeaderFill = RGB(217, 197, 176);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreyedDay = RGB(128, 128, 128);
constexpr COLORREF kWeekNumberColor = RGB(255, 0, 0);
constexpr COLORREF kTrackFrame = RGB(173, 163, 173);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBusy = RGB(90, 131, 181);
constexpr COLORREF kOverlap = RGB(255, 0, 0);

struct CalendarDate {
    int month, day, year;
};

// The shown month and its neighbours as the grid places them.
struct MonthShape {
    int month, year;
    int length;
    int firstColumn;        // of the 1st
    CalendarDate previous;  // the previous month's last day
    CalendarDate next;      // the next month's 1st
};

// The neighbours carry their own year, so January 2024 gets 31 December 2023 as its previous date
// and December gets 1 January of the next year.
MonthShape ShapeOf(int month, int year) {
    MonthShape shape{month, year, DaysInMonth(month, IsLeapYear(year)), ColumnOf(month, 1, year),
                     {},    {}};
    const int previousMonth = month == 1 ? 12 : month - 1;
    const int previousYear = month == 1 ? year - 1 : year;
    shape.previous = {previousMonth, DaysInMonth(previousMonth, IsLeapYear(previousYear)),
                      previousYear};
    shape.next = {month == 12 ? 1 : month + 1, 1, month == 12 ? year + 1 : year};
    return shape;
}

SYSTEMTIME ToSystemTime(const CalendarDate& date) {
    return MakeSystemTime(date.year, date.month, date.day);
}

bool IsToday(const CalendarDate& date, const SYSTEMTIME& today) {
    return date.month == today.wMonth && date.day == today.wDay && date.year == today.wYear;
}

// Copies char by char without decoding, so it suits ASCII only; here it gets the digits of a year.
std::u16string Widen(const std::string& text) { return {text.begin(), text.end()}; }

// The rectangle is taken by value because DrawTextW wants a pointer it may write through; the
// caller's copy stays as it was.
void DrawText16(HDC dc, const std::u16string& text, RECT rect, UINT format) {
    DrawTextW(dc, text.c_str(), -1, &rect, format);
}

// Selects a font made for one part of the picture and deletes it afterwards.
class PictureFont {
public:
    PictureFont(HDC dc, int height, int bold)
        : dc_(dc), font_(MakeFont(height, bold)), previous_(SelectObject(dc, font_)) {}
    ~PictureFont() {
        // The former font goes back first, since a GDI object must not be deleted while it is
        // selected into a DC.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }
    // A copy would select the old font back and delete the same font a second time.
    PictureFont(const PictureFont&) = delete;
    PictureFont& operator=(const PictureFont&) = delete;

private:
    HDC dc_;
    // Must stay declared before previous_: members are initialised in this order, and previous_
    // comes from selecting font_.
    HFONT font_;
    HGDIOBJ previous_;
};

// The previous and next year, the title and the weekday header.
void DrawNavigationBand(HDC dc, int month, int year) {
    SetBkMode(dc, TRANSPARENT);
    {
        PictureFont font(dc, 12, 0);
        SetTextColor(dc, kYearNumberColor);
        DrawNumber(dc, year - 1, {4, 26, 30, 36}, kCentredLine);
        DrawNumber(dc, year + 1, {207, 26, 233, 36}, kCentredLine);
    }
    {
        PictureFont font(dc, 14, 1);
        SetTextColor(dc, kTitleColor);
        // The clamp keeps the index within the twelve names, so a month of 0 would show the first
        // name instead of reading outside the array.
        const std::u16string title =
            std::u16string(AppState.monthNames[std::clamp(month, 1, 12) - 1]) + u" " +
            Widen(std::to_string(year));
        DrawText16(dc, title.substr(0, kTitleLength), {61, 23, 171, 38}, kCentredLine);
    }
    PictureFont font(dc, 12, 0);
    SetTextColor(dc, kBlack);
    for (int c = 0; c < kWeekColumns; ++c) {
        const int left = MonthCellLeft(c);
        FillFramedRect(dc, left, kWeekdayHeaderTop, kMonthCellSize, kWeekdayHeaderHeight,
                       kCellFrame, kHeaderFill);
        WCHAR name[kWeekdayNameLength] = {};
        WeekdayName(c, name, 1);
        RECT cell = {left, kWeekdayHeaderTop, left + 36, 58};
        DrawTextW(dc, name, -1, &cell, kCentredLine);
    }
}

// Saturday and Sunday, wherever the locale's week puts them.
bool IsWeekendColumn(int column) {
    const int weekday = WeekdayOfColumn(column);
    return weekday == kSaturday || weekday == kSunday;
}

void DrawCellBackground(HDC dc, int row, int column) {
    COLORREF fill;
    switch (Settings.calendarcolorstyle) {
        case 0:  // alternate rows
            fill = row % 2 == 0 ? Settings.month1color : Settings.month2color;
            break;
        case 1:  // weekend days
            fill = IsWeekendColumn(column) ? Settings.month2color : Settings.month1color;
            break;
        // With another style neither fill nor frame is drawn, and whatever the DC already holds
        // shows through.
        default:
            return;
    }
    FillFramedRect(dc, MonthCellLeft(column), MonthCellTop(row), kMonthCellSize, kMonthCellSize,
                   kCellFrame, fill);
}

// The week of a date of the row, with weeks that start as the row does.
void DrawWeekNumber(HDC dc, int top, const CalendarDate& date) {
    // Called while DrawDayCells has its bold font selected; this object's destructor puts that
    // font back for the day numbers that follow.
    PictureFont font(dc, 11, 0);
    SetTextColor(dc, kWeekNumberColor);
    DrawNumber(dc, WeekNumber(date.month, date.day, date.year, FirstWeekday()),
               {2, top, 17, top + 15}, DT_LEFT | DT_TOP);
}

// The 6 x 7 day cells: backgrounds, today, the day numbers (greyed for the
// neighbouring months with "Show all dates") and the week numbers.
void DrawDayCells(HDC dc, const MonthShape& shape) {
    const SYSTEMTIME today = LocalNow();
    const bool showdays = Settings.showdays == 1;
    PictureFont font(dc, 12, 1);
    // `d` is the next day of the shown month and stops at length + 1, which is how the cells after
    // the month are recognised; `n` is the next day of the following month.
    int d = 1, n = 1;
    bool started = false;
    for (int r = 0; r < kMonthGridRows; ++r) {
        const int y0 = MonthCellTop(r);
        // Taken before the row moves `d` on, so the row that holds the last day still counts as
        // visible, while a row wholly after the month does so only when all dates are shown.
        const bool visible = d <= shape.length || showdays;
        bool weekNumbered = false;
        for (int c = 0; c < kWeekColumns; ++c) {
            const int x0 = MonthCellLeft(c);
            DrawCellBackground(dc, r, c);
            if (c == shape.firstColumn) started = true;
            CalendarDate date{};
            COLORREF colour = kGreyedDay;
            if (!started) {
                // With the 1st in column 3 after a month of 31 days, column 0 gives 31 + 0 - 3 + 1
                // = 29.
                date = {shape.previous.month, shape.previous.day + c - shape.firstColumn + 1,
                        shape.previous.year};
            } else if (d > shape.length) {
                date = {shape.next.month, n, shape.next.year};
            } else {
                date = {shape.month, d, shape.year};
                colour = Settings.datecolor;
            }
            const bool ofThisMonth = started && d <= shape.length;
            if (ofThisMonth || showdays) {
                // Today's fill replaces the cell's background, so it has to come before the number
                // is drawn.
                if (IsToday(date, today))
                    FillFramedRect(dc, x0, y0, kMonthCellSize, kMonthCellSize, kCellFrame,
                                   Settings.todaycolor);
                SetTextColor(dc, colour);
                DrawNumber(dc, date.day, {x0, y0, x0 + 33, y0 + 35}, kRightTop);
            }
            // Must come before `d` moves on: otherwise the month's last day would already advance
            // `n`, and the next month would begin with 2.
            if (started && d > shape.length && showdays) ++n;
            if (ofThisMonth) ++d;
            // Waits for `started`, so the first row is numbered by the week of the 1st and not by
            // a leading day; later rows use their first column.
            if (visible && started && !weekNumbered && Settings.showweeknumber == 1) {
                weekNumbered = true;
                DrawWeekNumber(dc, y0, date);
            }
        }
    }
}

bool NewerPictureRequested() { return AppState.renderStatus == RenderRequested; }

int WholeDay(DATE date) { return static_cast<int>(date); }

// The time of day in whole seconds. Times and boundaries are compared in
// seconds so that a time on a boundary maps to the boundary's own pixel.
int SecondsOfDay(DATE date) {
    // The fraction of a DATE counts forward from midnight even when the date is negative, hence
    // the absolute value.
    const double fraction = std::fabs(date - WholeDay(date));
    // Rounding can reach 86400 for a time within half a second of midnight; the minimum keeps the
    // result inside the day, at 86399.
    return std::min(static_cast<int>(std::lround(fraction * kSecondsPerDay)), kSecondsPerDay - 1);
}

int BoundarySeconds(DWORD timeIndex) {
    int hour = 0, minute = 0;
    TimeIndexToHourMinute(static_cast<int>(timeIndex), hour, minute);
    return (hour % 24) * 3600 + minute * 60;  // hour 24 is midnight at the start of the day
}

// The schedule boundaries A..D in seconds of the day.
struct Boundaries {
    // The track's first 9 pixels run from a to b, the next 9 from b to c and the last 9 from c to
    // d, whatever the real length of those spans.
    int a, b, c, d;
};

int SegmentOffset(int seconds, int from, int to) {
    // Equal or reversed boundaries would divide by zero or run backwards; such a segment collapses
    // to its left edge.
    if (to <= from) return 0;
    // Between 8:00 and 12:00, 10:00 gives 9 * 7200 / 14400 = 4.5 and so pixel 4. A time before
    // `from` comes out at or below 0, which ClampedPart deals with.
    return static_cast<int>(kSegmentPixels * static_cast<double>(seconds - from) / (to - from));
}

// A time's pixel offset on the 27-pixel track, truncated toward zero.
int TrackOffset(int seconds, const Boundaries& b) {
    // With boundaries at 8:00, 12:00, 18:00 and 22:00, 12:00 gives 9 and 15:00 gives 4 + 9 = 13. A
    // time outside a..d can land off the track, so callers go through ClampedPart.
    if (seconds <= b.b) return SegmentOffset(seconds, b.a, b.b);
    if (seconds <= b.c) return SegmentOffset(seconds, b.b, b.c) + kSegmentPixels;
    return SegmentOffset(seconds, b.c, b.d) + 2 * kSegmentPixels;
}

// The part of the track from `start` to `end`, clamped to the track.
struct TrackPart {
    int offset, width;
};

// With boundaries at 8:00, 12:00, 18:00 and 22:00, 10:00 to 15:00 gives offset 4 and width 9. An
// appointment wholly before a keeps one pixel at the left edge (0 to 1), and one wholly after d
// keeps one at the right edge (26 to 27).
TrackPart ClampedPart(int start, int end, const Boundaries& b, bool laterDay, bool endsLater) {
    int ps = TrackOffset(start, b);
    int pe = TrackOffset(end, b);
    if (end >= b.d) pe = kTrackPixels;
    if (start >= b.d) ps = kTrackPixels - 1;
    if (end < b.a) pe = 1;
    if (start < b.a) ps = 0;
    // These two come after the time checks because they override them: on a middle day of a long
    // appointment the start and end times belong to other days, and the whole track is filled.
    if (laterDay) ps = 0;
    if (endsLater) pe = kTrackPixels;
    // Boundaries chosen out of order on the Times page still keep the part on the track.
    ps = std::clamp(ps, 0, kTrackPixels - 1);
    pe = std::clamp(pe, 0, kTrackPixels);
    // A short appointment whose ends fall on the same pixel still shows one pixel. The offset is
    // at most 26, so that pixel stays on the track.
    return {ps, std::max(pe - ps, 1)};
}

// One appointment as the passes read it.
struct Appointment {
    DATE start = 0;
    DATE end = 0;
    int lastDay = 0;  // the whole day of its last moment
    VARIANT_BOOL allDay = VARIANT_FALSE;
    LONG busyStatus = olBusy;
    VARIANT_BOOL cancelled = VARIANT_FALSE;  // the organiser called it off: not busy
    // Owned by this plain struct's user: MarkRestriction frees it after marking. It stays null
    // when the pass draws no icons.
    BSTR categories = nullptr;
};

// A brush made for one picture's appointment pass: marks of one colour are
// filled with it, without a pen and brush made and selected for each mark.
class PassBrush {
public:
    explicit PassBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    ~PassBrush() { DeleteObject(brush_); }
    PassBrush(const PassBrush&) = delete;
    PassBrush& operator=(const PassBrush&) = delete;
    HBRUSH get() const { return brush_; }

private:
    HBRUSH brush_;
};

// What one picture's appointment pass has placed so far.
struct MonthMarks {
    HDC dc;
    // Borrowed handles: the PassBrush objects in MarkAppointments own them and must outlive this
    // struct.
    HBRUSH busy, overlap, allDay;  // the pass's brushes of the marks
    bool indicator;                // else the icon pass
    int firstColumn;
    int length;
    // The whole-day number of cell 0; subtracting it from an appointment's day gives the cell
    // index.
    int gridStartDay;
    Boundaries boundaries;
    // Set once the day's track is on the picture; DrawTickMarks later uses it to find the cells
    // that need ticks.
    BYTE trackDrawn[kMonthCellCount];
    int cellIconCount[kMonthCellCount];
    BYTE slotPlaced[kIconSlotCount][kMonthCellCount];
    // The cell and end of timed marks made earlier, for finding overlaps; all-day appointments
    // leave both alone.
    int previousCell;
    int previousEnd;  // seconds of the day
};

void DrawIcons(MonthMarks& marks, const Appointment& appointment, int cell, int limit) {
    // The string is null when it was not read or the item gave none; the icons are then looked up
    // against an empty list.
    LPCWSTR categories = appointment.categories != nullptr ? appointment.categories : u"";
    for (int slot = 0; slot < kIconSlotCount; ++slot)
        DrawCategoryIcons(marks.dc, categories, Settings.displayiconstring[slot],
                          marks.cellIconCount, cell, cell / kWeekColumns, cell % kWeekColumns,
                          marks.slotPlaced[slot], Settings.displayicon[slot], limit);
}

void DrawTrackOnce(MonthMarks& marks, int cell) {
    // Drawing the track again would paint its white fill over the marks of appointments already
    // placed on that day.
    if (marks.trackDrawn[cell]) return;
    const int r = cell / kWeekColumns, c = cell % kWeekColumns;
    FillFramedRect(marks.dc, kMonthCellPitch * c + 5, kMonthCellPitch * r + 84, 28, 6, kTrackFrame,
                   kWhite);
    marks.trackDrawn[cell] = 1;
}

// A mark framed in its own colour: the rectangle filled.
void FillMark(HDC dc, int x, int y, int width, int height, HBRUSH brush) {
    const RECT mark = {x, y, x + width, y + height};
    FillRect(dc, &mark, brush);
}

void DrawTrackPart(HDC dc, int cell, TrackPart part, HBRUSH brush) {
    const int r = cell / kWeekColumns, c = cell % kWeekColumns;
    // The track's frame starts at +5 across and +84 down, so offset 0 lies one pixel inside its
    // left and top edges; the last of the 27 pixels is at +32.
    FillMark(dc, kMonthCellPitch * c + 6 + part.offset, kMonthCellPitch * r + 85, part.width, 5,
             brush);
}

// The end's time of day; an end at midnight after the last day is the end
// of that day.
int EndSeconds(const Appointment& appointment) {
    // An appointment from 22:00 to midnight ends on the day after its last day, so it yields
    // 86400; its own time of day, 0, would put the end before the start.
    return WholeDay(appointment.end) > appointment.lastDay ? kSecondsPerDay
                                                           : SecondsOfDay(appointment.end);
}

void MarkTimedDay(MonthMarks& marks, const Appointment& appointment, int cell, bool laterDay,
                  bool endsLater) {
    const Boundaries& b = marks.boundaries;
    const int s = SecondsOfDay(appointment.start);
    const int e = EndSeconds(appointment);
    DrawTrackOnce(marks, cell);
    DrawTrackPart(marks.dc, cell, ClampedPart(s, e, b, laterDay, endsLater), marks.busy);
    // Appointments come in start order, so an earlier end beyond this start on the same day means
    // both run at once. After 9:00 to 11:00, a start at 10:00 compares 39600 with 36000, and the
    // track from 10:00 to 11:00 is painted over in the overlap colour.
    const bool overlaps = marks.previousEnd > s && marks.previousCell == cell;
    if (overlaps)
        DrawTrackPart(marks.dc, cell, ClampedPart(s, marks.previousEnd, b, false, false),
                      marks.overlap);
    marks.previousCell = cell;
    if (!overlaps) marks.previousEnd = e;
    if (Settings.showholiday == 1) DrawIcons(marks, appointment, cell, kIconsBesideIndicator);
}

void MarkAllDayDay(MonthMarks& marks, const Appointment& appointment, int cell) {
    // An appointment marked free loses its bar and track when free time is hidden, but its icons
    // are still drawn below.
    const bool counts = !(Settings.showfree == 0 && appointment.busyStatus == olFree);
    if (counts) {
        const int r = cell / kWeekColumns, c = cell % kWeekColumns;
        FillMark(marks.dc, kMonthCellPitch * c + 5, kMonthCellPitch * r + 82, 28, 2, marks.allDay);
        DrawTrackOnce(marks, cell);
    }
    if (Settings.showholiday == 1) DrawIcons(marks, appointment, cell, kIconsBesideIndicator);
}

bool IsDrawnCell(const MonthMarks& marks, int cell) {
    if (cell < 0 || cell >= kMonthCellCount) return false;
    if (Settings.showdays == 1) return true;
    // With the 1st in column 3 and 30 days, cells 3 to 32 are drawn; the neighbouring months'
    // cells stay empty.
    return cell >= marks.firstColumn && cell <= marks.firstColumn + marks.length - 1;
}

// Marks every visible day from the appointment's start day to its last day.
void MarkAppointment(MonthMarks& marks, const Appointment& appointment) {
    // May be negative for an appointment that began before the grid. The loop starts at 0, but
    // `first` is kept unclamped so that cell 0 counts as a later day and its mark begins at the
    // left edge.
    const int first = WholeDay(appointment.start) - marks.gridStartDay;
    const int last = appointment.lastDay - marks.gridStartDay;
    for (int cell = std::max(first, 0); cell <= std::min(last, kMonthCellCount - 1); ++cell) {
        if (!IsDrawnCell(marks, cell)) continue;
        if (!marks.indicator)
            DrawIcons(marks, appointment, cell, kIconsAlone);
        else if (appointment.cancelled)
            continue;
        else if (appointment.allDay)
            MarkAllDayDay(marks, appointment, cell);
        else
            MarkTimedDay(marks, appointment, cell, cell > first, cell < last);
    }
}

// Asks the store only for what the pass will use. In the icon pass the all-day, busy and cancelled
// fields keep their defaults, and MarkAppointment does not look at them there.
Appointment ReadAppointment(IAppointment* item, bool indicator) {
    Appointment appointment;
    item->get_Start(&appointment.start);
    item->get_End(&appointment.end);
    appointment.lastDay = AppointmentLastDay(appointment.start, appointment.end);
    if (indicator) {
        item->get_AllDayEvent(&appointment.allDay);
        item->get_BusyStatus(&appointment.busyStatus);
        item->get_Cancelled(&appointment.cancelled);
    }
    if (!indicator || Settings.showholiday == 1) item->get_Categories(&appointment.categories);
    return appointment;
}

// Walks the appointments of one restriction in start order; answers 0 when
// a newer picture was requested.
int MarkRestriction(MonthMarks& marks, const std::u16string& restriction) {
    IPOutlookItemCollection* items = SortedCalendarItems();
    // No collection means nothing to mark, which counts as complete; 0 is kept for a picture that
    // was given up.
    if (items == nullptr) return 1;
    BSTR text = SysAllocString(restriction.c_str());
    IDispatch* item = nullptr;
    HRESULT found = items->Find(text, &item);
    SysFreeString(text);
    int complete = 1;
    while (SUCCEEDED(found) && item != nullptr) {
        // Checked before the item is read, so leaving early has only the item itself to release;
        // the collection is released after the loop on both paths.
        if (NewerPictureRequested()) {
            item->Release();
            complete = 0;
            break;
        }
        const Appointment appointment =
            ReadAppointment(static_cast<IAppointment*>(item), marks.indicator);
        MarkAppointment(marks, appointment);
        SysFreeString(appointment.categories);
        item->Release();
        ShowPictureProgress();
        // The pointer has just been released. Clearing it ends the loop if FindNext succeeds
        // without writing an item, instead of using the old one again.
        item = nullptr;
        found = items->FindNext(&item);
    }
    items->Release();
    return complete;
}

std::u16string ShortDate(const CalendarDate& date) {
    WCHAR text[kShortDateLength] = {};
    FormatRestrictionDate(ToSystemTime(date), text);
    return text;
}

std::u16string Restriction(std::u16string text, const CalendarDate& a, const CalendarDate& b) {
    // The text must contain both %1 and %2: for a missing one find gives npos, and replace then
    // throws std::out_of_range.
    text.replace(text.find(u"%1"), 2, ShortDate(a));
    text.replace(text.find(u"%2"), 2, ShortDate(b));
    return text;
}

int VisibleWeeks(const MonthShape& shape) {
    if (Settings.showdays == 1) return kMonthGridRows;
    // The cells used, divided by seven and rounded up, with at least 4 as the answer: 0 + 28 gives
    // 4, 4 + 31 gives 5, and 5 + 31 = 36 cells gives 6.
    const float q = static_cast<float>(shape.firstColumn + shape.length) * 0.14285715f;
    if (q <= 4) return 4;
    return q <= 5 ? 5 : 6;
}

// Runs after all the queries, because a mark filled later would cover the ticks.
void DrawTickMarks(const MonthMarks& marks) {
    for (int cell = 0; cell < kMonthCellCount; ++cell) {
        if (!marks.trackDrawn[cell]) continue;
        const int x = kMonthCellPitch * (cell % kWeekColumns),
                  y = kMonthCellPitch * (cell / kWeekColumns);
        for (int tick : {13, 23}) {
            DrawColorLine(marks.dc, x + tick, y + 84, x + tick, y + 86, kTrackFrame);
            DrawColorLine(marks.dc, x + tick, y + 89, x + tick, y + 87, kTrackFrame);
        }
    }
}

// The appointments of the visible weeks, in three queries: the leading
// days, the month, the trailing days. Answers 0 when a newer picture was
// requested.
int MarkAppointments(HDC dc, const MonthShape& shape, bool indicator) {
    if (NewerPictureRequested()) return 0;
    // Without an open store the grid alone is the finished picture, so this is not reported as an
    // interruption.
    if (StoreConnection.isOpen != 1 || StoreConnection.calendarFolder == nullptr) return 1;
    CalendarDate gridStart = {shape.month, 1, shape.year};
    // With the 1st in column 3 after a month of 31 days the grid starts on 31 - 3 + 1 = 29. In
    // column 0 the formula would give a day past that month's end, so the 1st itself is kept.
    if (shape.firstColumn != 0)
        gridStart = {shape.previous.month, shape.previous.day - shape.firstColumn + 1,
                     shape.previous.year};
    CalendarDate gridEnd = gridStart;
    // The end day is included, hence the minus 1: five visible weeks end 34 days after the grid's
    // start.
    AddDays(gridEnd.month, gridEnd.day, gridEnd.year, kWeekColumns * VisibleWeeks(shape) - 1);
    const CalendarDate first = {shape.month, 1, shape.year};
    const CalendarDate last = {shape.month, shape.length, shape.year};

    const PassBrush busy(kBusy), overlap(kOverlap), allDay(Settings.alldaycolor);
    // Value-initialised, so no track is drawn, no slot is placed and the icon counts are 0 before
    // the first query.
    MonthMarks marks{};
    marks.dc = dc;
    marks.busy = busy.get();
    marks.overlap = overlap.get();
    marks.allDay = allDay.get();
    marks.indicator = indicator;
    marks.firstColumn = shape.firstColumn;
    marks.length = shape.length;
    const SYSTEMTIME start = ToSystemTime(gridStart);
    DATE startDate = 0;
    SystemTimeToVariantTime(&start, &startDate);
    marks.gridStartDay = WholeDay(startDate);
    marks.boundaries = {BoundarySeconds(Settings.timeA), BoundarySeconds(Settings.timeB),
                        BoundarySeconds(Settings.timeC), BoundarySeconds(Settings.timeD)};
    // Matches no cell, so the first timed appointment cannot be taken for an overlap.
    marks.previousCell = -1;

    const std::u16string restrictions[] = {
        Restriction(u"[End] >= %1 AND [Start] <  %2", gridStart, first),
        Restriction(u"[End] >= %1 AND [Start] <= %2", first, last),
        Restriction(u"[End] >  %1 AND [Start] <= %2", last, gridEnd),
    };
    // The queries share `marks`, so a track drawn by one is not wiped by the next. They run from
    // the leading days to the trailing ones, and an interrupted one skips the rest and the ticks.
    for (const std::u16string& restriction : restrictions)
        if (!MarkRestriction(marks, restriction)) return 0;
    if (indicator) DrawTickMarks(marks);
    return 1;
}

}  // namespace

int PaintMonthGrid(HDC dc, int month, int year) {
    const MonthShape shape = ShapeOf(month, year);
    DrawNavigationBand(dc, month, year);
    DrawDayCells(dc, shape);
    // The grid is done at this point; checking here avoids starting on the store when the picture
    // is already out of date.
    if (NewerPictureRequested()) return 0;
    // The indicator pass draws the category icons itself when showholiday is 1, so the pass for
    // icons alone runs only when the indicator is off. With both off the bare grid is complete.
    if (Settings.showindicator == 1) return MarkAppointments(dc, shape, true);
    if (Settings.showholiday == 1) return MarkAppointments(dc, shape, false);
    return 1;
}
