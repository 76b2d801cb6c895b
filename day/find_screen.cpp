#include "day/find_screen.h"

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/render_request.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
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

// The open screen's state: made by OpenFindScreen for one opening and kept
// in the dialog's DWL_USER from WM_INITDIALOG on. What outlives the opening
// (the words typed, the open screen's handle) is the main window's.
struct FindScreenState {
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

FindScreenState* StateOf(HWND dialog) {
    return reinterpret_cast<FindScreenState*>(GetWindowLongW(dialog, DWL_USER));
}

std::u16string TypedWords(const FindScreenState& state) {
    WCHAR text[kTextLength] = {};
    GetWindowTextW(state.edit, text, kTextLength);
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

// "Today", "Tomorrow", or the locale's long date as its people write it
// ("May 3, 2004", "3 May 2004", "3. Mai 2004"); the weekday would not fit.
std::u16string DayHeading(LONG day) {
    const LONG today = TodayNumber();
    if (day == today) return u"Today";
    if (day == today + 1) return u"Tomorrow";
    return device::FormatDayInText(TimeOf(day));
}

int AddHeading(FindScreenState& state, int row, const std::u16string& text) {
    SetListCell(state.list, row, kTimeColumn, u"", 0);
    SetListCell(state.list, row, kSubjectColumn, text.c_str(), 0);
    state.rowFound.push_back(kHeadingRow);
    return row + 1;
}

// The time and subject of a found row, from its appointment.
int AddFoundRow(FindScreenState& state, int row, int index) {
    const FoundAppointment& found = state.found[index];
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
    SetListCell(state.list, row, kTimeColumn, time, found.oid);
    SetListCell(state.list, row, kSubjectColumn, subject ? subject : u"", 0);
    SysFreeString(subject);
    state.rowFound.push_back(index);
    return row + 1;
}

int SelectedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SelectRow(HWND list, int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Asks the store for the first `asked` rows and one more; false when the
// answer is not the whole of them yet (the index is being filled).
bool AskForRows(FindScreenState& state, std::size_t asked) {
    state.found.clear();
    state.asked = asked;
    HRESULT answer = E_FAIL;
    if (StoreConnection.isOpen == 1)
        answer = FindAppointments(StoreConnection.application, TypedWords(state), TodayNumber(),
                                  asked + 1, &state.found);
    return answer != S_FALSE;
}

// Adds the found rows after those shown, each under its day's heading.
void AddRows(FindScreenState& state) {
    const std::size_t last = std::min(state.found.size(), state.asked);
    int row = ListRowCount(state.list);
    for (std::size_t index = state.shown; index < last; ++index) {
        const FoundAppointment& found = state.found[index];
        if (found.earlier && !state.earlierShown) {
            row = AddHeading(state, row, u"Earlier");
            state.earlierShown = true;
            state.headedDay = -1;
        }
        if (found.day != state.headedDay) row = AddHeading(state, row, DayHeading(found.day));
        state.headedDay = found.day;
        row = AddFoundRow(state, row, static_cast<int>(index));
    }
    state.shown = last;
    state.morePosted = false;
}

// Fills the list again with the first `asked` rows; `keepPlace`: with the
// first row shown and the selection where they were.
void FillList(FindScreenState& state, std::size_t asked, bool keepPlace) {
    const int top =
        keepPlace ? static_cast<int>(SendMessageW(state.list, LVM_GETTOPINDEX, 0, 0)) : 0;
    const int selected = keepPlace ? SelectedRow(state.list) : -1;
    SetListRedraw(state.list, FALSE);
    SendMessageW(state.list, LVM_DELETEALLITEMS, 0, 0);
    state.rowFound.clear();
    state.shown = 0;
    state.headedDay = -1;
    state.earlierShown = false;
    KillTimer(state.dialog, kFillingTimer);
    if (!AskForRows(state, asked)) SetTimer(state.dialog, kFillingTimer, kFillingPeriodMs, nullptr);
    AddRows(state);
    if (ListRowCount(state.list) == 0)
        AddHeading(state, 0,
                   TypedWords(state).empty() ? u"Nothing in the next 14 days" : u"No matches");
    const int rows = ListRowCount(state.list);
    if (selected >= 0 && selected < rows) SelectRow(state.list, selected);
    if (top > 0 && top < rows) {
        SendMessageW(state.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
        SendMessageW(state.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(top), FALSE);
    }
    SetListRedraw(state.list, TRUE);
    InvalidateRect(state.list, nullptr, TRUE);
}

// The list reached its last row: the next rows come after it.
void ShowMoreRows(FindScreenState& state) {
    if (state.found.size() <= state.asked) return;
    if (!AskForRows(state, state.asked + kFoundRowsAtOnce))
        SetTimer(state.dialog, kFillingTimer, kFillingPeriodMs, nullptr);
    AddRows(state);
    InvalidateRect(state.list, nullptr, TRUE);
}

// Opens the found row's day in the daily view with its rows selected; the
// main window keeps the month it showed.
void OpenFoundRow(FindScreenState& state, int row) {
    if (row < 0 || row >= static_cast<int>(state.rowFound.size())) return;
    if (state.rowFound[row] == kHeadingRow) return;
    const FoundAppointment& found = state.found[state.rowFound[row]];
    const SYSTEMTIME day = TimeOf(found.day);
    const LONG month = AppState.month, year = AppState.year;
    AppState.month = day.wMonth;
    AppState.year = day.wYear;
    SipShowIM(SIPF_OFF);  // the daily view is worked with the stylus and the arrows
    OpenDailyViewSelecting(state.dialog, day.wDay, found.oid);
    SipShowIM(SIPF_ON);
    AppState.month = month;
    AppState.year = year;
    RequestRepaint();
    FillList(state, state.asked, true);
}

// Down from the edit box goes to the first found row.
LRESULT CALLBACK FindEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const FindScreenState& state = *StateOf(GetParent(edit));
    if (message == WM_KEYDOWN && wParam == VK_DOWN) {
        for (int row = 0; row < static_cast<int>(state.rowFound.size()); ++row) {
            if (state.rowFound[row] == kHeadingRow) continue;
            SetFocus(state.list);
            SelectRow(state.list, row);
            return 0;
        }
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) return 0;
    return CallWindowProcW(state.defaultEditProc, edit, message, wParam, lParam);
}

// A tap on a row, or Return on the selected one, opens it; Up from the
// first row goes back to the edit box.
LRESULT CALLBACK FindListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    FindScreenState& state = *StateOf(GetParent(list));
    if (message == WM_LBUTTONUP) {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        CallWindowProcW(state.defaultListProc, list, message, wParam, lParam);
        OpenFoundRow(state, hit.iItem);
        return 0;
    }
    if (message == WM_KEYUP && wParam == VK_RETURN) {
        OpenFoundRow(state, SelectedRow(list));
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_UP && SelectedRow(list) <= 1) {
        SetFocus(state.edit);
        return 0;
    }
    return CallWindowProcW(state.defaultListProc, list, message, wParam, lParam);
}

// The dialog between the bars, above the input panel when it is up.
void FitToScreen(HWND dialog) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG};
    SHInitDialog(&info);
}

void CreateControls(FindScreenState& state) {
    HWND dialog = state.dialog;
    RECT client{};
    GetClientRect(dialog, &client);
    state.font = MakeFont(kFontHeight, 0);
    state.headingFont = MakeFont(kFontHeight, 1);
    state.edit = CreateWindowExW(
        0, u"EDIT", AppState.findWords.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
        kMargin, kMargin, client.right - 2 * kMargin, kEditHeight, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_FIND_TEXT)), AppState.instance, nullptr);
    SendMessageW(state.edit, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    const int listTop = 2 * kMargin + kEditHeight;
    state.list = CreateWindowExW(
        0, WC_LISTVIEWW, u"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0,
        listTop, client.right, client.bottom - listTop, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_FIND_LIST)), AppState.instance, nullptr);
    SendMessageW(state.list, CCM_SETVERSION, COMCTL32_VERSION, 0);
    SendMessageW(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
    SendMessageW(state.list, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    InsertListColumn(state.list, LVCFMT_RIGHT, kTimeColumn, u"Time");
    InsertListColumn(state.list, LVCFMT_CENTER, kIconColumn, u"Icon");
    InsertListColumn(state.list, LVCFMT_LEFT, kSubjectColumn, u"Subject");
    SetListColumnFormat(state.list, kTimeColumn, LVCFMT_RIGHT);
    SetListColumnWidth(state.list, kTimeColumn, kTimeWidth);
    SetListColumnWidth(state.list, kIconColumn, kIconWidth);
    SetListColumnWidth(state.list, kSubjectColumn, client.right - kTimeWidth - kIconWidth - 12);
    SetListColors(state.list, kRowBackground);
    state.defaultEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(state.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FindEditProc)));
    state.defaultListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(state.list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FindListProc)));
}

INT_PTR OnInitDialog(HWND dialog, FindScreenState& state, WPARAM, LPARAM) {
    state.dialog = dialog;
    AppState.findScreen = dialog;
    SipShowIM(SIPF_ON);
    FitToScreen(dialog);
    state.repeatIcon = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(IDB_REPEAT_ICON));
    CreateControls(state);
    FillList(state, kFoundRowsAtOnce, false);
    SetFocus(state.edit);
    SendMessageW(state.edit, EM_SETSEL, 0, -1);
    return FALSE;  // the edit box has the focus
}

// Headings in a dark band in bold; a series' row with its repetition icon.
INT_PTR OnCustomDraw(HWND dialog, FindScreenState& state, NMLVCUSTOMDRAW* draw) {
    LRESULT answer = CDRF_DODEFAULT;
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const bool known = row >= 0 && row < static_cast<int>(state.rowFound.size());
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        answer = CDRF_NOTIFYITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && known) {
        // The last row in sight: the next ones are fetched after this paint.
        const bool more = state.found.size() > state.asked;
        if (more && row + 1 == static_cast<int>(state.rowFound.size()) && !state.morePosted) {
            state.morePosted = true;
            PostMessageW(dialog, kShowMoreMessage, 0, 0);
        }
        if (state.rowFound[row] == kHeadingRow) {
            draw->clrText = kHeadingText;
            draw->clrTextBk = kHeadingBackground;
            SelectObject(draw->nmcd.hdc, state.headingFont);
            answer = CDRF_NEWFONT;
        } else if (state.found[state.rowFound[row]].recurring) {
            answer = CDRF_NOTIFYPOSTPAINT;
        }
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT && known) {
        RECT cell{};
        cell.top = kIconColumn;
        cell.left = LVIR_LABEL;
        SendMessageW(state.list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell));
        DrawBitmapKeyed(draw->nmcd.hdc, state.repeatIcon, cell.left + 2,
                        cell.top + (cell.bottom - cell.top - 8) / 2, kIconKey);
    }
    SetWindowLongW(dialog, DWL_MSGRESULT, answer);
    return TRUE;
}

INT_PTR OnNotify(HWND dialog, FindScreenState& state, WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom != IDC_FIND_LIST || header->code != NM_CUSTOMDRAW) return FALSE;
    return OnCustomDraw(dialog, state, reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
}

INT_PTR OnCommand(HWND dialog, FindScreenState& state, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == IDC_FIND_TEXT && HIWORD(wParam) == EN_CHANGE) {
        FillList(state, kFoundRowsAtOnce, false);
        return TRUE;
    }
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR OnTimer(HWND, FindScreenState& state, WPARAM wParam, LPARAM) {
    if (wParam == kFillingTimer) FillList(state, state.asked, true);
    return TRUE;
}

INT_PTR OnShowMore(HWND, FindScreenState& state, WPARAM, LPARAM) {
    ShowMoreRows(state);
    return TRUE;
}

// The edit box across the top, the list below it to the bottom.
INT_PTR OnSize(HWND dialog, FindScreenState& state, WPARAM, LPARAM) {
    if (!state.list) return FALSE;
    RECT client{};
    GetClientRect(dialog, &client);
    const int listTop = 2 * kMargin + kEditHeight;
    MoveWindow(state.edit, kMargin, kMargin, client.right - 2 * kMargin, kEditHeight, TRUE);
    MoveWindow(state.list, 0, listTop, client.right, client.bottom - listTop, TRUE);
    return FALSE;
}

// The input panel came or went: the list keeps clear of it.
INT_PTR OnSettingChange(HWND dialog, FindScreenState&, WPARAM wParam, LPARAM) {
    if (wParam == SPI_SETSIPINFO) FitToScreen(dialog);
    return FALSE;
}

INT_PTR OnDestroy(HWND, FindScreenState& state, WPARAM, LPARAM) {
    AppState.findWords = TypedWords(state);
    AppState.findScreen = nullptr;
    // The controls go after the dialog: with their own procedures again.
    SetWindowLongW(state.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(state.defaultEditProc));
    SetWindowLongW(state.list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(state.defaultListProc));
    SipShowIM(SIPF_OFF);
    DeleteObject(state.font);
    DeleteObject(state.headingFont);
    DeleteObject(state.repeatIcon);
    return TRUE;
}

struct FindMessage {
    UINT message;
    INT_PTR (*handler)(HWND dialog, FindScreenState& state, WPARAM wParam, LPARAM lParam);
};

constexpr FindMessage kFindMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_NOTIFY, OnNotify},
    {WM_COMMAND, OnCommand},
    {WM_TIMER, OnTimer},
    {kShowMoreMessage, OnShowMore},
    {WM_SIZE, OnSize},
    {WM_SETTINGCHANGE, OnSettingChange},
    {WM_DESTROY, OnDestroy},
};

}  // namespace

void OpenFindScreen(HWND parent) {
    FindScreenState state;
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_FIND), parent, FindScreenProc,
                    reinterpret_cast<LPARAM>(&state));
}

INT_PTR CALLBACK FindScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongW(dialog, DWL_USER, lParam);
    FindScreenState* state = StateOf(dialog);
    if (state == nullptr) return FALSE;  // before WM_INITDIALOG
    for (const FindMessage& entry : kFindMessages)
        if (entry.message == message) return entry.handler(dialog, *state, wParam, lParam);
    return FALSE;
}

void RefreshFindScreen() {
    if (AppState.findScreen == nullptr) return;
    FindScreenState* state = StateOf(AppState.findScreen);
    if (state != nullptr) FillList(*state, state->asked, true);
}
