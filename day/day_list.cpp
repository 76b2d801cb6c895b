/*
 * Turns one day of the calendar store into rows of the three-column list, and keeps the arrays in
 * DayRows parallel to those rows. FillDayList drives it: it searches the calendar folder, passes
 * the found items through ListItem to AddAppointmentRows, sizes the columns, optionally splits
 * wide subjects and last computes the shading bands. That order matters, since wrapping reads the
 * finished column widths and adds rows, and the bands need the final row count. The appending
 * helpers grow DayRows by one entry per call, so a step that adds a row must also append that
 * row's entries. StoreConnection.application must be usable whenever items are listed, because
 * date conversion and string freeing go through it.
 */
#include "day/day_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/category_lookup.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "day/list_control.h"
#include "platform/base/text.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"
#include "platform/window/window.h"

// Static storage starts with null pointers and zero counts, which realloc and free both accept, so
// neither a fill nor FreeDayRows depends on SetUpDayRows having run.
DayRowsRecord DayRows;

namespace {

constexpr DATE kStoreNoDate = 949998.0;  // 1 January 4501: the store's "no date"
constexpr const WCHAR* kMultidayText = u"multiday";
// Subjects are measured in a font of this height, so the wrap points hold only while the list
// draws in the same font.
constexpr int kListFontHeight = 12;
constexpr int kNoAppointmentsTimeWidth = 140;
// Icon column widths: notes and alarms, one of the two, neither.
constexpr int kIconColumnBoth = 20;
constexpr int kIconColumnOne = 10;
constexpr int kIconColumnNone = 1;
// A location of this many characters or more is cut to its first 26 and "...".
constexpr std::size_t kLongLocation = 30;
constexpr std::size_t kLocationKept = 26;
// Room left beside the Subject column, with and without a scroll bar.
constexpr int kWrapMarginWithScrollBar = 27;
constexpr int kWrapMarginWithoutScrollBar = 14;
constexpr int kWrapColumnSlack = 12;
constexpr int kScrollBarMeasureMargin = 10;
// The list is taken to show 18 lines: a total of 18 needs no scroll bar, 19 does.
constexpr int kLinesWithoutScrollBar = 18;
constexpr int kTimeColumnReadLength = 30;
// MeasureTextWidth's and FindWrapPoint's starting rectangles.
constexpr RECT kMeasureRect = {0, 0, 10, 14};
constexpr int kWrapMeasureHeight = 12;

// What the fill noticed of the day's appointments, for the icon column.
struct DayMarks {
    bool anyListed = false;
    bool showsNotes = false;
    bool showsAlarms = false;
};

// A null pointer makes realloc allocate afresh, which the wrap pass relies on after it has taken
// the old arrays away. The count must be above zero.
void GrowTo(DATE*& entries, int count) {
    entries =
        static_cast<DATE*>(std::realloc(entries, sizeof(DATE) * static_cast<std::size_t>(count)));
}

void GrowTo(COLORREF*& entries, int count) {
    entries = static_cast<COLORREF*>(
        std::realloc(entries, sizeof(COLORREF) * static_cast<std::size_t>(count)));
}

void AppendRowEnd(DATE end) {
    GrowTo(DayRows.rowEnds, DayRows.rowEndCount + 1);
    DayRows.rowEnds[DayRows.rowEndCount++] = end;
}

void AppendRowColor(COLORREF color) {
    GrowTo(DayRows.rowColors, DayRows.rowColorCount + 1);
    DayRows.rowColors[DayRows.rowColorCount++] = color;
}

// An overlap test: the appointment ends on or after the day and starts on or before it, so one
// that spans several days is found on its middle days too. ListItem checks again by whole day
// numbers, which drops an appointment that ended at the midnight opening the day.
std::u16string DayRestriction(const SYSTEMTIME& day) {
    WCHAR date[kShortDateLength];
    FormatRestrictionDate(day, date);
    return std::u16string(u"[End] >= ") + date + u" AND [Start] <= " + date;
}

// A null string must not reach the std::u16string constructor, so it becomes an empty text here.
std::u16string Text(BSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// The values of one item that the fill reads. A read that fails leaves a
// text empty and a number or date at the previous item's value.
struct ItemFields {
    BSTR subject = nullptr;
    BSTR body = nullptr;
    BSTR categories = nullptr;
    BSTR location = nullptr;
    DATE start = 0;
    DATE end = 0;
    LONG oid = 0;
    VARIANT_BOOL allDay = VARIANT_FALSE;
    VARIANT_BOOL reminderSet = VARIANT_FALSE;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
};

void ReadItem(IAppointment* item, ItemFields& fields) {
    // The previous item's strings are already freed, so the pointers are cleared first; otherwise
    // a failed read would leave an old pointer to be freed a second time.
    fields.subject = fields.body = fields.categories = fields.location = nullptr;
    item->get_Subject(&fields.subject);
    item->get_Start(&fields.start);
    item->get_End(&fields.end);
    item->get_Oid(&fields.oid);
    item->get_AllDayEvent(&fields.allDay);
    item->get_Body(&fields.body);
    item->get_Categories(&fields.categories);
    item->get_Location(&fields.location);
    item->get_ReminderSet(&fields.reminderSet);
    item->get_Cancelled(&fields.cancelled);
}

// Strings handed out by the store go back through the application object, unlike the search
// strings of FillDayList, which SysAllocString made and SysFreeString frees.
void FreeItemTexts(ItemFields& fields) {
    IPOutlookApp* application = StoreConnection.application;
    application->SysFreeString(fields.subject);
    application->SysFreeString(fields.body);
    application->SysFreeString(fields.categories);
    application->SysFreeString(fields.location);
}

// Adds the item's rows when it touches the day; answers the last row.
int ListItem(HWND list, ItemFields& fields, LONG dayNumber, int lastRow, DayMarks& marks) {
    const bool showsAlarm = fields.reminderSet != 0 && Settings.alarmflag == 1;
    if (showsAlarm) marks.showsAlarms = true;
    const bool allDay = fields.allDay != 0;
    WCHAR startPart[kTimeTextLength] = u"---";  // also for the store's "no date"
    WCHAR endPart[kTimeTextLength] = u"---";
    DATE end = fields.end;
    // Both the day test below and the stored row end use this adjusted end, so an all-day row ends
    // at 23:59 of its end date.
    if (allDay) {
        end = EndOfDay(fields.end);
    } else if (fields.start != kStoreNoDate) {
        SYSTEMTIME start{};
        SYSTEMTIME finish{};
        StoreConnection.application->VariantTimeToSystemTime(fields.start, &start);
        StoreConnection.application->VariantTimeToSystemTime(fields.end, &finish);
        FormatTimeOfDay(startPart, start);
        FormatTimeOfDay(endPart, finish);
    }
    const LONG startDay = static_cast<LONG>(fields.start);
    // An end at midnight is the day before's last moment.
    const LONG endDay = AppointmentLastDay(fields.start, end);
    if (startDay > dayNumber || dayNumber > endDay) return lastRow;
    marks.anyListed = true;
    const std::u16string body = Text(fields.body);
    if (!body.empty()) marks.showsNotes = true;
    // Comparing the first and last day with the shown one tells which side of the text becomes
    // "multiday".
    const std::u16string time =
        AppointmentTimeText(allDay, startPart, endPart, startDay<dayNumber, endDay> dayNumber);
    WCHAR firstCategory[kCategoryNameLength];
    FirstCategory(Text(fields.categories).c_str(), firstCategory, kCategoryNameLength);
    return AddAppointmentRows(
        list, lastRow + 1, fields.oid, time.c_str(), Text(fields.subject).c_str(), end,
        firstCategory, !body.empty(), Text(fields.location).c_str(),
        static_cast<int>(Settings.showlocation), showsAlarm, fields.cancelled != VARIANT_FALSE);
}

// Lists every item of the search; answers what was seen.
DayMarks ListItems(HWND list, IPOutlookItemCollection* items, IDispatch* first, LONG dayNumber) {
    DayMarks marks;
    // Declared outside the loop, so a number or date whose read fails keeps the value of the item
    // before.
    ItemFields fields;
    // The next row is lastRow + 1, so -1 puts the first listed item in row 0.
    int lastRow = -1;
    for (IDispatch* next = first; next != nullptr;) {
        auto* item = static_cast<IAppointment*>(next);
        ReadItem(item, fields);
        lastRow = ListItem(list, fields, dayNumber, lastRow, marks);
        item->Release();
        FreeItemTexts(fields);
        // Cleared before the call, so a search that finds nothing more, or fails without setting
        // it, ends the loop.
        next = nullptr;
        items->FindNext(&next);
    }
    return marks;
}

// Expects an empty list. It appends no colour and no cancelled mark, so code walking the arrays
// has to check each count separately.
void AddNoAppointmentsRow(HWND list, DATE day) {
    SetListCell(list, 0, kTimeColumn, kNoAppointmentsText, kNoAppointmentsOid);
    SetListCell(list, 0, kIconColumn, u"", 0);
    SetListCell(list, 0, kSubjectColumn, u"", 0);
    SetListColumnWidth(list, kTimeColumn, kNoAppointmentsTimeWidth);
    SetListColumnWidth(list, kIconColumn, LVSCW_AUTOSIZE_USEHEADER);
    SetListColumnWidth(list, kSubjectColumn, LVSCW_AUTOSIZE_USEHEADER);
    // The row ends at the following midnight, after every moment of the day.
    DayRows.rowEndCount = 0;
    AppendRowEnd(day + 1.0);
}

// Runs after all rows are in, because the automatic widths are taken from the cell texts. The wrap
// pass later reads the time and icon widths set here and replaces the subject width.
void SizeColumns(HWND list, const DayMarks& marks) {
    SetListColumnWidth(list, kTimeColumn, LVSCW_AUTOSIZE_USEHEADER);
    SetListColumnWidth(list, kSubjectColumn, LVSCW_AUTOSIZE_USEHEADER);
    int iconWidth = kIconColumnNone;
    if (marks.showsNotes && marks.showsAlarms)
        iconWidth = kIconColumnBoth;
    else if (marks.showsNotes || marks.showsAlarms)
        iconWidth = kIconColumnOne;
    SetListColumnWidth(list, kIconColumn, iconWidth);
}

// A location of 29 characters stays whole and one of 30 becomes 26 plus three dots, so the text is
// at most 31 characters with its brackets.
std::u16string LocationRowText(std::u16string location) {
    if (location.size() >= kLongLocation) location = location.substr(0, kLocationKept) + u"...";
    return u"[" + location + u"]";
}

LPCWSTR IconCode(int hasNotes, int showsAlarm) {
    if (hasNotes && showsAlarm) return kNotesAndAlarmCode;
    if (hasNotes) return kNotesCode;
    if (showsAlarm) return kAlarmCode;
    return u"";
}

// Measures `count` characters on one line in a context with the list font.
class TextMeasure {
public:
    explicit TextMeasure(HWND window)
        : window_(window), dc_(GetDC(window)), font_(MakeFont(kListFontHeight, 0)) {
        previous_ = SelectObject(dc_, font_);
    }
    ~TextMeasure() {
        // The earlier font is selected back first, because GDI does not delete a font properly
        // while it is selected into a context.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        ReleaseDC(window_, dc_);
    }
    // A copy would release the same context and font twice.
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // DT_CALCRECT draws nothing and only adjusts the rectangle, which is a by-value copy.
    // DT_NOPREFIX counts an ampersand as the ordinary character it is in a subject.
    int Width(LPCWSTR text, int count, RECT start) const {
        DrawTextW(dc_, text, count, &start, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return start.right - start.left;
    }

private:
    HWND window_;
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
};

int WidthOnOneLine(const TextMeasure& measure, LPCWSTR text) {
    return measure.Width(text, -1, kMeasureRect);
}

// FindWrapPoint with the pass's own measure.
int WrapPoint(const TextMeasure& measure, LPCWSTR text, int width) {
    const int last = static_cast<int>(device::TextLength(text)) - 1;
    // Only a character followed by a space can end a piece, so only those
    // prefixes are measured.
    for (int i = last - 1; i >= 1; --i) {
        if (text[i] == u' ' || text[i + 1] != u' ') continue;
        if (measure.Width(text, i + 1, {0, 0, width, kWrapMeasureHeight}) <= width) return i;
    }
    return last;
}

// Whether the subjects take more lines than the list shows.
bool NeedsScrollBar(HWND list, const TextMeasure& measure) {
    const int rows = ListRowCount(list);
    if (rows == 0) return false;
    RECT frame{};
    GetWindowRect(list, &frame);
    const int width = frame.right - frame.left - ListColumnWidth(list, kIconColumn) -
                      ListColumnWidth(list, kTimeColumn) - kScrollBarMeasureMargin;
    // With no room left for subjects the division below would be by zero or a negative number.
    if (width <= 0) return true;
    WCHAR subject[kSubjectReadLength];
    int lines = 0;
    for (int row = 0; row < rows; ++row) {
        GetListCell(list, row, kSubjectColumn, subject, kSubjectReadLength);
        const int textWidth = WidthOnOneLine(measure, subject);
        // Rounds up: at a width of 100, a text of 250 gives (250 + 99) / 100 = 3 lines. An empty
        // subject still counts as one line.
        lines += textWidth <= width ? 1 : (textWidth + width - 1) / width;
    }
    return lines > kLinesWithoutScrollBar;
}

// The width available to subjects: the list less the time and icon
// columns and the margin, wider when no scroll bar takes its room.
int AvailableSubjectWidth(HWND list, const TextMeasure& measure) {
    RECT frame{};
    GetWindowRect(list, &frame);
    const int margin =
        NeedsScrollBar(list, measure) ? kWrapMarginWithScrollBar : kWrapMarginWithoutScrollBar;
    return frame.right - frame.left - ListColumnWidth(list, kIconColumn) -
           ListColumnWidth(list, kTimeColumn) - margin;
}

// The ends and colours as they were before the wrap pass.
struct SavedRows {
    DATE* ends;
    int endCount;
    COLORREF* colors;
    int colorCount;
    std::vector<bool> cancelled;
};

// Appends the saved entries of the row that stood at `original` before the
// pass; a row without a saved colour gets none.
void AppendSaved(const SavedRows& saved, int original) {
    if (original < saved.endCount) AppendRowEnd(saved.ends[original]);
    if (original < saved.colorCount) AppendRowColor(saved.colors[original]);
    if (static_cast<std::size_t>(original) < saved.cancelled.size())
        DayRows.rowCancelled.push_back(saved.cancelled[static_cast<std::size_t>(original)]);
}

// A continuation row below `row`: no time, no icon, the same item data.
void InsertContinuationRow(HWND list, int row, LONG oid, LPCWSTR text) {
    SetListCell(list, row, kTimeColumn, u"", oid);
    SetListCell(list, row, kIconColumn, u"", 0);
    SetListCell(list, row, kSubjectColumn, text, 0);
}

// Spreads the row's subject over it and the rows inserted below it;
// answers the last of them.
int WrapRow(HWND list, const TextMeasure& measure, int row, LPCWSTR subject, int width,
            const SavedRows& saved, int original) {
    // Read before rows are inserted and `row` moves on.
    const LONG oid = GetRowAppointment(list, row);
    std::u16string rest = subject;
    // Each round cuts one piece off the front. "Meet Bob at noon" with room for "Meet Bob" gives a
    // piece of 8 characters; the space at index 8 is skipped and "at noon" goes on. The first
    // piece overwrites the subject in place, and later ones get rows of their own.
    for (bool first = true;; first = false) {
        const int last = WrapPoint(measure, rest.c_str(), width);
        const std::u16string piece = rest.substr(0, static_cast<std::size_t>(last) + 1);
        if (first)
            SetListCell(list, row, kSubjectColumn, piece.c_str(), 0);
        else
            InsertContinuationRow(list, ++row, oid, piece.c_str());
        AppendSaved(saved, original);
        std::size_t next = piece.size();
        // The piece was all that remained, as with a single word too wide for the column, which
        // stays in one row.
        if (next >= rest.size()) return row;
        if (rest[next] == u' ') ++next;
        rest = rest.substr(next);
        if (rest.empty()) return row;
        // A rest that is still too wide goes round again; one that fits becomes the last row
        // below.
        if (WidthOnOneLine(measure, rest.c_str()) > width) continue;
        InsertContinuationRow(list, ++row, oid, rest.c_str());
        AppendSaved(saved, original);
        return row;
    }
}

}  // namespace

void SetUpDayRows() {
    GrowTo(DayRows.rowEnds, 1);
    GrowTo(DayRows.rowColors, 1);
    DayRows.rowEndCount = 0;
    DayRows.rowColorCount = 0;
}

// Assigning a fresh record also nulls the pointers and zeroes the counts, so no freed array stays
// reachable through DayRows.
void FreeDayRows() {
    std::free(DayRows.rowEnds);
    std::free(DayRows.rowColors);
    std::free(DayRows.rowBands);
    DayRows = DayRowsRecord{};
}

void FillDayList(HWND list, int month, int day, int year) {
    // Only the counts are reset; the buffers stay and are resized by the next append.
    DayRows.rowColorCount = 0;
    DayRows.rowEndCount = 0;
    DayRows.rowCancelled.clear();
    // Drawing stays off while rows come and go, and both ways out of the function turn it on
    // again.
    SetListRedraw(list, FALSE);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // The fields follow SYSTEMTIME's order, so the zero after the month is the day of the week.
    // The time is midnight, which makes the resulting DATE a whole number.
    const SYSTEMTIME shown = {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&shown, &date);
    const LONG dayNumber = static_cast<LONG>(date);

    IPOutlookItemCollection* items = nullptr;
    IDispatch* first = nullptr;
    // With the store closed both pointers stay null, and the day shows the "No Appointments" row.
    if (StoreConnection.isOpen == 1) {
        StoreConnection.calendarFolder->get_Items(&items);
        BSTR restriction = SysAllocString(DayRestriction(shown).c_str());
        BSTR sortKey = SysAllocString(u"[Start]");
        items->put_IncludeRecurrences(1);
        // Sorting comes before the search, since the items are listed in the order Find and
        // FindNext return them.
        items->Sort(sortKey, VARIANT_FALSE);
        items->Find(restriction, &first);
        SysFreeString(sortKey);
        SysFreeString(restriction);
    }
    if (first == nullptr) {
        if (items != nullptr) items->Release();
        AddNoAppointmentsRow(list, date);
        ComputeRowBands(list);
        SetListRedraw(list, TRUE);
        return;
    }
    const DayMarks marks = ListItems(list, items, first, dayNumber);
    items->Release();
    // The search may return only items that ListItem rejects, so an empty day can be discovered
    // here as well.
    if (marks.anyListed)
        SizeColumns(list, marks);
    else
        AddNoAppointmentsRow(list, date);
    if (Settings.wrapsubject == 1) WrapSubjects(list);
    ComputeRowBands(list);
    SetListRedraw(list, TRUE);
}

void FormatTimeOfDay(LPWSTR text, const SYSTEMTIME& time) {
    // Starts as the 24-hour setting, which therefore applies if the locale read fails. Two
    // characters hold the digit and its terminator.
    WCHAR clock[2] = u"1";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 2);
    char formatted[kTimeTextLength];
    if (clock[0] == u'0') {
        // Hours 0 and 12 both leave remainder 0 and are written as 12: 12:05 becomes "12:05p" and
        // 13:05 becomes "1:05p".
        const int hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
        std::snprintf(formatted, sizeof formatted, "%d:%.2d%c", hour, time.wMinute,
                      time.wHour < 12 ? 'a' : 'p');
    } else {
        std::snprintf(formatted, sizeof formatted, "%d:%.2d", time.wHour, time.wMinute);
    }
    device::CopyText(device::FromUtf8(formatted), text, kTimeTextLength);
}

int AddAppointmentRows(HWND list, int row, LONG oid, LPCWSTR timeText, LPCWSTR subject, DATE end,
                       LPCWSTR firstCategory, int hasNotes, LPCWSTR location, int showLocation,
                       int showsAlarm, bool cancelled) {
    SetListCell(list, row, kTimeColumn, timeText, oid);
    SetListCell(list, row, kIconColumn, IconCode(hasNotes, showsAlarm), 0);
    SetListCell(list, row, kSubjectColumn, subject, 0);
    const COLORREF color =
        CategoryColor(firstCategory, AppState.categoryProps, AppState.categoryCount);
    // These appends must match the rows one for one; the location row below repeats the same three
    // values for that reason.
    AppendRowEnd(end);
    AppendRowColor(color);
    DayRows.rowCancelled.push_back(cancelled);
    // Only the exact setting 1 shows locations, and an empty location adds no row.
    if (showLocation != 1 || location == nullptr || location[0] == 0) return row;
    SetListCell(list, row + 1, kTimeColumn, u"", oid);
    SetListCell(list, row + 1, kIconColumn, kLocationRowCode, 0);
    SetListCell(list, row + 1, kSubjectColumn, LocationRowText(location).c_str(), 0);
    AppendRowEnd(end);
    AppendRowColor(color);
    DayRows.rowCancelled.push_back(cancelled);
    return row + 1;
}

// Moves the arrays aside and rebuilds them while walking the list, because splitting shifts every
// later row. Location rows are measured and split like subjects.
void WrapSubjects(HWND list) {
    const SavedRows saved = {DayRows.rowEnds, DayRows.rowEndCount, DayRows.rowColors,
                             DayRows.rowColorCount, std::move(DayRows.rowCancelled)};
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before entries
    // are appended.
    DayRows.rowCancelled.clear();
    DayRows.rowEnds = nullptr;
    DayRows.rowColors = nullptr;
    DayRows.rowEndCount = 0;
    DayRows.rowColorCount = 0;
    const TextMeasure measure(GetParent(list));
    const int width = AvailableSubjectWidth(list, measure);
    WCHAR subject[kSubjectReadLength];
    // `row` follows the growing list and `original` the rows as they were. If row 0 is split into
    // three, the next round has row 3 and original 1. The row count is read again each time
    // because of the inserted rows.
    for (int row = 0, original = 0; row < ListRowCount(list); ++row, ++original) {
        GetListCell(list, row, kSubjectColumn, subject, kSubjectReadLength);
        if (WidthOnOneLine(measure, subject) <= width)
            AppendSaved(saved, original);
        else
            row = WrapRow(list, measure, row, subject, width, saved, original);
    }
    std::free(saved.ends);
    std::free(saved.colors);
    // The column is set a little wider than the measured limit, so a piece that just fits keeps 12
    // pixels to spare.
    SetListColumnWidth(list, kSubjectColumn, width + kWrapColumnSlack);
}

// A row with a time text starts an appointment; location and continuation rows have none and keep
// the band. An appointment on two rows followed by another on one gives 1, 1, 0.
void ComputeRowBands(HWND list) {
    const int rows = ListRowCount(list);
    // At least one entry is requested, because realloc with size zero may free the block.
    DayRows.rowBands = static_cast<LONG*>(std::realloc(
        DayRows.rowBands, sizeof(LONG) * static_cast<std::size_t>(rows > 0 ? rows : 1)));
    DayRows.rowBandCount = rows;
    LONG band = 0;
    WCHAR time[kTimeColumnReadLength];
    for (int row = 0; row < rows; ++row) {
        GetListCell(list, row, kTimeColumn, time, kTimeColumnReadLength);
        if (time[0] != 0) band = 1 - band;
        DayRows.rowBands[row] = band;
    }
}

// Builds its own font and context for the one call; the temporary lives until the measuring is
// done.
int MeasureTextWidth(LPCWSTR text, HWND window) {
    return WidthOnOneLine(TextMeasure(window), text);
}

int FindWrapPoint(HWND window, LPCWSTR text, int width) {
    return WrapPoint(TextMeasure(window), text, width);
}

int ListNeedsScrollBar(HWND list) {
    return NeedsScrollBar(list, TextMeasure(GetParent(list))) ? 1 : 0;
}

// Staying a minute short of midnight keeps the end on its own date, where the following midnight
// would already carry the next day's number.
DATE EndOfDay(DATE end) {
    SYSTEMTIME time{};
    StoreConnection.application->VariantTimeToSystemTime(end, &time);
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 0;
    StoreConnection.application->SystemTimeToVariantTime(&time, &end);
    return end;
}

// An appointment from an earlier day ending at 11:00 gives "multiday-11:00", one starting at 9:00
// and running on gives "9:00-multiday", and a day in the middle gives just "multiday". The text is
// never empty, which ComputeRowBands needs to recognise an appointment's first row.
std::u16string AppointmentTimeText(bool allDay, LPCWSTR startPart, LPCWSTR endPart,
                                   bool startsEarlier, bool endsLater) {
    if (allDay) return kAllDayText;
    const std::u16string start = startsEarlier ? kMultidayText : startPart;
    if (startsEarlier && endsLater) return kMultidayText;
    return start + u"-" + (endsLater ? kMultidayText : endPart);
}
