#include "day/find_screen.h"

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/render_request.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/day_preview.h"
#include "day/list_control.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/list_view.h"
#include "platform/locale/locale.h"
#include "platform/pim/search.h"
#include "platform/shell/shell.h"
#include "resources/day_resources.h"

namespace {

constexpr int kMargin = 4;
constexpr int kEditHeight = 18;
constexpr int kFontHeight = 12;
constexpr int kTimeColumn = 0, kIconColumn = 1, kSubjectColumn = 2;
constexpr int kTimeWidth = 56, kIconWidth = 14;
constexpr int kTextLength = 300;
constexpr UINT_PTR kFillingTimer = 1;  // asks again while the index is being filled
constexpr UINT kFillingPeriodMs = 500;
// Posted to the screen when the list painted its last row and more were found.
constexpr UINT kShowMoreMessage = WM_USER + 0x100;  // clear of the dialog's own
constexpr COLORREF kHeadingBackground = RGB(0, 40, 140);
constexpr COLORREF kHeadingText = RGB(255, 255, 255);
constexpr COLORREF kRowBackground = RGB(255, 255, 255);
constexpr COLORREF kIconKey = RGB(255, 0, 255);

// What a row of the list is: a heading, or one of the found rows.
constexpr int kHeadingRow = -1;

struct FindScreenRecord {
    HWND dialog = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    WNDPROC defaultEditProc = nullptr;
    WNDPROC defaultListProc = nullptr;
    HFONT font = nullptr;
    HFONT headingFont = nullptr;
    HBITMAP repeatIcon = nullptr;
    std::vector<FoundAppointment> found;  // one more than shown when there are more
    std::size_t shown = 0;                // of `found`, in the list
    std::size_t asked = kFoundRowsAtOnce;
    std::vector<int> rowFound;  // per list row: its index in `found`, or kHeadingRow
    LONG headedDay = -1;        // of the last row's heading
    bool earlierShown = false;
    bool morePosted = false;
};
FindScreenRecord FindScreen;

// The words typed, kept for the next opening in this run.
std::u16string keptWords;

std::u16string TypedWords() {
    WCHAR text[kTextLength] = {};
    GetWindowTextW(FindScreen.edit, text, kTextLength);
    return text;
}

SYSTEMTIME TimeOf(DATE date) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(date, &time);
    return time;
}

LONG TodayNumber() {
    SYSTEMTIME today = AppState.today;
    today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
    DATE date = 0;
    SystemTimeToVariantTime(&today, &date);
    return static_cast<LONG>(date);
}

// "Today", "Tomorrow", or the locale's long date.
std::u16string DayHeading(LONG day) {
    const LONG today = TodayNumber();
    if (day == today) return u"Today";
    if (day == today + 1) return u"Tomorrow";
    const SYSTEMTIME date = TimeOf(day);
    WCHAR title[kPreviewTitleLength];
    FormatPreviewTitle(date.wMonth, date.wDay, date.wYear, title);
    return title;
}

int AddHeading(int row, const std::u16string& text) {
    SetListCell(FindScreen.list, row, kTimeColumn, u"", 0);
    SetListCell(FindScreen.list, row, kSubjectColumn, text.c_str(), 0);
    FindScreen.rowFound.push_back(kHeadingRow);
    return row + 1;
}

// The time and subject of a found row, from its appointment.
int AddFoundRow(int row, int index) {
    const FoundAppointment& found = FindScreen.found[index];
    IDispatch* item = nullptr;
    StoreConnection.application->GetItemFromOid(found.oid, &item);
    auto* appointment = static_cast<IAppointment*>(item);
    BSTR subject = nullptr;
    VARIANT_BOOL allDay = VARIANT_FALSE;
    if (appointment) {
        appointment->get_Subject(&subject);
        appointment->get_AllDayEvent(&allDay);
        appointment->Release();
    }
    WCHAR time[kTimeTextLength] = u"All Day";
    const bool startsThatDay = static_cast<LONG>(found.start) == found.day;
    if (allDay != VARIANT_TRUE && startsThatDay) FormatTimeOfDay(time, TimeOf(found.start));
    if (allDay != VARIANT_TRUE && !startsThatDay) std::char_traits<char16_t>::copy(time, u"...", 4);
    SetListCell(FindScreen.list, row, kTimeColumn, time, found.oid);
    SetListCell(FindScreen.list, row, kSubjectColumn, subject ? subject : u"", 0);
    SysFreeString(subject);
    FindScreen.rowFound.push_back(index);
    return row + 1;
}

int SelectedRow() {
    return static_cast<int>(
        SendMessageW(FindScreen.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SelectRow(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(FindScreen.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
    SendMessageW(FindScreen.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Asks the store for the first `asked` rows and one more; false when the
// answer is not the whole of them yet (the index is being filled).
bool AskForRows(std::size_t asked) {
    FindScreen.found.clear();
    FindScreen.asked = asked;
    HRESULT answer = E_FAIL;
    if (StoreConnection.isOpen == 1)
        answer = FindAppointments(StoreConnection.application, TypedWords(), TodayNumber(),
                                  asked + 1, &FindScreen.found);
    return answer != S_FALSE;
}

// Adds the found rows after those shown, each under its day's heading.
void AddRows() {
    const std::size_t last = std::min(FindScreen.found.size(), FindScreen.asked);
    int row = ListRowCount(FindScreen.list);
    for (std::size_t index = FindScreen.shown; index < last; ++index) {
        const FoundAppointment& found = FindScreen.found[index];
        if (found.earlier && !FindScreen.earlierShown) {
            row = AddHeading(row, u"Earlier");
            FindScreen.earlierShown = true;
            FindScreen.headedDay = -1;
        }
        if (found.day != FindScreen.headedDay) row = AddHeading(row, DayHeading(found.day));
        FindScreen.headedDay = found.day;
        row = AddFoundRow(row, static_cast<int>(index));
    }
    FindScreen.shown = last;
    FindScreen.morePosted = false;
}

// Fills the list again with the first `asked` rows; `keepPlace`: with the
// first row shown and the selection where they were.
void FillList(std::size_t asked, bool keepPlace) {
    const int top =
        keepPlace ? static_cast<int>(SendMessageW(FindScreen.list, LVM_GETTOPINDEX, 0, 0)) : 0;
    const int selected = keepPlace ? SelectedRow() : -1;
    SetListRedraw(FindScreen.list, FALSE);
    SendMessageW(FindScreen.list, LVM_DELETEALLITEMS, 0, 0);
    FindScreen.rowFound.clear();
    FindScreen.shown = 0;
    FindScreen.headedDay = -1;
    FindScreen.earlierShown = false;
    KillTimer(FindScreen.dialog, kFillingTimer);
    if (!AskForRows(asked)) SetTimer(FindScreen.dialog, kFillingTimer, kFillingPeriodMs, nullptr);
    AddRows();
    if (ListRowCount(FindScreen.list) == 0)
        AddHeading(0, TypedWords().empty() ? u"Nothing in the next 14 days" : u"No matches");
    const int rows = ListRowCount(FindScreen.list);
    if (selected >= 0 && selected < rows) SelectRow(selected);
    if (top > 0 && top < rows) {
        SendMessageW(FindScreen.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
        SendMessageW(FindScreen.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(top), FALSE);
    }
    SetListRedraw(FindScreen.list, TRUE);
    InvalidateRect(FindScreen.list, nullptr, TRUE);
}

// The list reached its last row: the next rows come after it.
void ShowMoreRows() {
    if (FindScreen.found.size() <= FindScreen.asked) return;
    if (!AskForRows(FindScreen.asked + kFoundRowsAtOnce))
        SetTimer(FindScreen.dialog, kFillingTimer, kFillingPeriodMs, nullptr);
    AddRows();
    InvalidateRect(FindScreen.list, nullptr, TRUE);
}

// Opens the found row's day in the daily view with its rows selected; the
// main window keeps the month it showed.
void OpenFoundRow(int row) {
    if (row < 0 || row >= static_cast<int>(FindScreen.rowFound.size())) return;
    if (FindScreen.rowFound[row] == kHeadingRow) return;
    const FoundAppointment& found = FindScreen.found[FindScreen.rowFound[row]];
    const SYSTEMTIME day = TimeOf(found.day);
    const LONG month = AppState.month, year = AppState.year;
    AppState.month = day.wMonth;
    AppState.year = day.wYear;
    SipShowIM(SIPF_OFF);  // the daily view is worked with the stylus and the arrows
    OpenDailyViewSelecting(FindScreen.dialog, day.wDay, found.oid);
    SipShowIM(SIPF_ON);
    AppState.month = month;
    AppState.year = year;
    RequestRepaint();
    FillList(FindScreen.asked, true);
}

// Down from the edit box goes to the first found row.
LRESULT CALLBACK FindEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_DOWN) {
        for (int row = 0; row < static_cast<int>(FindScreen.rowFound.size()); ++row) {
            if (FindScreen.rowFound[row] == kHeadingRow) continue;
            SetFocus(FindScreen.list);
            SelectRow(row);
            return 0;
        }
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) return 0;
    return CallWindowProcW(FindScreen.defaultEditProc, edit, message, wParam, lParam);
}

// A tap on a row, or Return on the selected one, opens it; Up from the
// first row goes back to the edit box.
LRESULT CALLBACK FindListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP) {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        CallWindowProcW(FindScreen.defaultListProc, list, message, wParam, lParam);
        OpenFoundRow(hit.iItem);
        return 0;
    }
    if (message == WM_KEYUP && wParam == VK_RETURN) {
        OpenFoundRow(SelectedRow());
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_UP && SelectedRow() <= 1) {
        SetFocus(FindScreen.edit);
        return 0;
    }
    return CallWindowProcW(FindScreen.defaultListProc, list, message, wParam, lParam);
}

// The dialog between the bars, above the input panel when it is up.
void FitToScreen(HWND dialog) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG};
    SHInitDialog(&info);
}

// The edit box across the top, the list below it to the bottom.
void FitControls(HWND dialog) {
    if (!FindScreen.list) return;
    RECT client{};
    GetClientRect(dialog, &client);
    const int listTop = 2 * kMargin + kEditHeight;
    MoveWindow(FindScreen.edit, kMargin, kMargin, client.right - 2 * kMargin, kEditHeight, TRUE);
    MoveWindow(FindScreen.list, 0, listTop, client.right, client.bottom - listTop, TRUE);
}

void CreateControls(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    FindScreen.font = MakeFont(kFontHeight, 0);
    FindScreen.headingFont = MakeFont(kFontHeight, 1);
    FindScreen.edit = CreateWindowExW(
        0, u"EDIT", keptWords.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, kMargin,
        kMargin, client.right - 2 * kMargin, kEditHeight, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_FIND_TEXT)), AppState.instance, nullptr);
    SendMessageW(FindScreen.edit, WM_SETFONT, reinterpret_cast<WPARAM>(FindScreen.font), TRUE);
    const int listTop = 2 * kMargin + kEditHeight;
    FindScreen.list = CreateWindowExW(
        0, WC_LISTVIEWW, u"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0,
        listTop, client.right, client.bottom - listTop, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_FIND_LIST)), AppState.instance, nullptr);
    SendMessageW(FindScreen.list, CCM_SETVERSION, COMCTL32_VERSION, 0);
    SendMessageW(FindScreen.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
    SendMessageW(FindScreen.list, WM_SETFONT, reinterpret_cast<WPARAM>(FindScreen.font), TRUE);
    InsertListColumn(FindScreen.list, LVCFMT_RIGHT, kTimeColumn, u"Time");
    InsertListColumn(FindScreen.list, LVCFMT_CENTER, kIconColumn, u"Icon");
    InsertListColumn(FindScreen.list, LVCFMT_LEFT, kSubjectColumn, u"Subject");
    SetListColumnFormat(FindScreen.list, kTimeColumn, LVCFMT_RIGHT);
    SetListColumnWidth(FindScreen.list, kTimeColumn, kTimeWidth);
    SetListColumnWidth(FindScreen.list, kIconColumn, kIconWidth);
    SetListColumnWidth(FindScreen.list, kSubjectColumn,
                       client.right - kTimeWidth - kIconWidth - 12);
    SetListColors(FindScreen.list, kRowBackground);
    FindScreen.defaultEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(FindScreen.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FindEditProc)));
    FindScreen.defaultListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(FindScreen.list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FindListProc)));
}

INT_PTR OnInitDialog(HWND dialog) {
    FindScreen.dialog = dialog;
    SipShowIM(SIPF_ON);
    FitToScreen(dialog);
    FindScreen.repeatIcon = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(IDB_REPEAT_ICON));
    CreateControls(dialog);
    FillList(kFoundRowsAtOnce, false);
    SetFocus(FindScreen.edit);
    SendMessageW(FindScreen.edit, EM_SETSEL, 0, -1);
    return FALSE;  // the edit box has the focus
}

// Headings in a dark band in bold; a series' row with its repetition icon.
INT_PTR OnCustomDraw(HWND dialog, NMLVCUSTOMDRAW* draw) {
    LRESULT answer = CDRF_DODEFAULT;
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const bool known = row >= 0 && row < static_cast<int>(FindScreen.rowFound.size());
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        answer = CDRF_NOTIFYITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && known) {
        // The last row in sight: the next ones are fetched after this paint.
        const bool more = FindScreen.found.size() > FindScreen.asked;
        if (more && row + 1 == static_cast<int>(FindScreen.rowFound.size()) &&
            !FindScreen.morePosted) {
            FindScreen.morePosted = true;
            PostMessageW(dialog, kShowMoreMessage, 0, 0);
        }
        if (FindScreen.rowFound[row] == kHeadingRow) {
            draw->clrText = kHeadingText;
            draw->clrTextBk = kHeadingBackground;
            SelectObject(draw->nmcd.hdc, FindScreen.headingFont);
            answer = CDRF_NEWFONT;
        } else if (FindScreen.found[FindScreen.rowFound[row]].recurring) {
            answer = CDRF_NOTIFYPOSTPAINT;
        }
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT && known) {
        RECT cell{};
        cell.top = kIconColumn;
        cell.left = LVIR_LABEL;
        SendMessageW(FindScreen.list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell));
        DrawBitmapKeyed(draw->nmcd.hdc, FindScreen.repeatIcon, cell.left + 2,
                        cell.top + (cell.bottom - cell.top - 8) / 2, kIconKey);
    }
    SetWindowLongW(dialog, DWL_MSGRESULT, answer);
    return TRUE;
}

INT_PTR OnNotify(HWND dialog, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom != IDC_FIND_LIST || header->code != NM_CUSTOMDRAW) return FALSE;
    return OnCustomDraw(dialog, reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == IDC_FIND_TEXT && HIWORD(wParam) == EN_CHANGE) {
        FillList(kFoundRowsAtOnce, false);
        return TRUE;
    }
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void OnDestroy() {
    keptWords = TypedWords();
    // The controls go after the dialog: with their own procedures again.
    SetWindowLongW(FindScreen.edit, GWL_WNDPROC,
                   reinterpret_cast<LONG_PTR>(FindScreen.defaultEditProc));
    SetWindowLongW(FindScreen.list, GWL_WNDPROC,
                   reinterpret_cast<LONG_PTR>(FindScreen.defaultListProc));
    SipShowIM(SIPF_OFF);
    DeleteObject(FindScreen.font);
    DeleteObject(FindScreen.headingFont);
    DeleteObject(FindScreen.repeatIcon);
    FindScreen = {};
}

}  // namespace

void OpenFindScreen(HWND parent) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_FIND), parent, FindScreenProc, 0);
}

INT_PTR CALLBACK FindScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_NOTIFY:
            return OnNotify(dialog, lParam);
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        case WM_TIMER:
            if (wParam == kFillingTimer) FillList(FindScreen.asked, true);
            return TRUE;
        case kShowMoreMessage:
            ShowMoreRows();
            return TRUE;
        case WM_SIZE:
            FitControls(dialog);
            return FALSE;
        case WM_SETTINGCHANGE:
            // The input panel came or went: the list keeps clear of it.
            if (wParam == SPI_SETSIPINFO) FitToScreen(dialog);
            return FALSE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

void RefreshFindScreen() {
    if (FindScreen.dialog != nullptr) FillList(FindScreen.asked, true);
}
