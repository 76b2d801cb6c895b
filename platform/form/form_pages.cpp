// The small pages over the editor: the date picker with the month
// calendar, the categories check list, and the question whether a change
// is for one occurrence or for all of them.
#include <algorithm>
#include <climits>

#include "platform/controls/control_classes.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/drop_list_scroll_bar.h"  // kScrollBarWidth
#include "platform/form/control_values.h"
#include "platform/form/form_scroll.h"
#include "platform/form/form_text.h"
#include "platform/form/form_ui.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/categories.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

constexpr WCHAR kPageTitle[] = u"Calendar";
constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CAPTION | DS_CENTER;
constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// --- The occurrence question -----------------------------------------------

constexpr int IDC_SCOPE_TEXT = 1201;
constexpr DialogItemTemplate kScopeItems[] = {
    {u"STATIC", u"Change this occurrence only, or every occurrence of the series?", IDC_SCOPE_TEXT,
     WS_VISIBLE | SS_LEFT, 0, 4, 4, 142, 30},
    {u"BUTTON", u"This occurrence", kThisOccurrence, kButtonStyle, 0, 4, 38, 142, 14},
    {u"BUTTON", u"Every occurrence", kEveryOccurrence, kButtonStyle, 0, 4, 56, 142, 14},
    {u"BUTTON", u"Cancel", IDCANCEL, kButtonStyle, 0, 4, 74, 142, 14},
};
// The last number is the count of entries in the item array and has to change with it; the boxes
// below follow the same rule.
constexpr DialogTemplate kScopeBox = {kBoxStyle, 0, 0, 0, 150, 92, kPageTitle, kScopeItems, 4};

// --- The question when another program changed the same fields -----------

constexpr DialogItemTemplate kConflictItems[] = {
    {u"STATIC",
     u"This appointment was changed by another program while you edited it. Keep your version "
     u"of the fields you both changed, or the other?",
     IDC_SCOPE_TEXT, WS_VISIBLE | SS_LEFT, 0, 4, 4, 142, 48},
    {u"BUTTON", u"Keep mine", kKeepMine, kButtonStyle, 0, 4, 56, 142, 14},
    {u"BUTTON", u"Keep the other", kKeepTheirs, kButtonStyle, 0, 4, 74, 142, 14},
    {u"BUTTON", u"Cancel", IDCANCEL, kButtonStyle, 0, 4, 92, 142, 14},
};
constexpr DialogTemplate kConflictBox = {kBoxStyle,      0, 0, 0, 150, 110, kPageTitle,
                                         kConflictItems, 4};

// --- The notice that a new repetition replaces the exceptions ---------------

constexpr DialogItemTemplate kReplaceItems[] = {
    {u"STATIC",
     u"The repetition has changed: the changed and deleted occurrences of this series are "
     u"replaced by the new repetition.",
     IDC_SCOPE_TEXT, WS_VISIBLE | SS_LEFT, 0, 4, 4, 142, 48},
    {u"BUTTON", u"Replace them", kThisOccurrence, kButtonStyle, 0, 4, 56, 142, 14},
    {u"BUTTON", u"Cancel", IDCANCEL, kButtonStyle, 0, 4, 74, 142, 14},
};
constexpr DialogTemplate kReplaceBox = {kBoxStyle, 0, 0, 0, 150, 92, kPageTitle, kReplaceItems, 3};

// --- The question before an occurrence's series becomes one appointment ---

constexpr DialogItemTemplate kOnceItems[] = {
    {u"STATIC",
     u"This occurs once now: the whole series becomes this one appointment, and its other "
     u"occurrences are gone.",
     IDC_SCOPE_TEXT, WS_VISIBLE | SS_LEFT, 0, 4, 4, 142, 48},
    {u"BUTTON", u"One appointment", kThisOccurrence, kButtonStyle, 0, 4, 56, 142, 14},
    {u"BUTTON", u"Cancel", IDCANCEL, kButtonStyle, 0, 4, 74, 142, 14},
};
constexpr DialogTemplate kOnceBox = {kBoxStyle, 0, 0, 0, 150, 92, kPageTitle, kOnceItems, 3};

// Ends a question with the button chosen (the first two share the scope's numbers).
INT_PTR CALLBACK ScopeProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    // Answering TRUE to WM_INITDIALOG lets the dialog manager put the focus on the first tab stop;
    // FALSE for the other messages leaves them to its default handling.
    if (message != WM_COMMAND) return message == WM_INITDIALOG;
    const int id = LOWORD(wParam);
    // A button closes its box only if its id passes this test, so a further answer in one of the
    // four questions needs its id added here.
    if (id != kThisOccurrence && id != kEveryOccurrence && id != IDCANCEL) return FALSE;
    EndDialog(box, id);
    return TRUE;
}

// --- The date picker --------------------------------------------------------

constexpr int IDC_CALENDAR = 1211;
constexpr DialogItemTemplate kDateItems[] = {
    {u"SysMonthCal32", u"", IDC_CALENDAR, WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 146, 104},
    {u"BUTTON", u"Cancel", IDCANCEL, kButtonStyle, 0, 96, 110, 52, 14},
};
constexpr DialogTemplate kDateBox = {kBoxStyle, 0, 0, 0, 150, 128, kPageTitle, kDateItems, 2};

// Works on the LocalSeconds that PickDate passes as the dialog's parameter: WM_INITDIALOG keeps
// the pointer in DWL_USER and shows that day, and a tap on a day overwrites it and closes the page
// at once, without an OK button.
INT_PTR CALLBACK DateProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has filled the slot, so that case takes its pointer from lParam.
    auto* day = reinterpret_cast<LocalSeconds*>(GetWindowLongW(box, DWL_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongW(box, DWL_USER, lParam);
            SYSTEMTIME shown = SystemTimeOfDay(*reinterpret_cast<LocalSeconds*>(lParam));
            SendDlgItemMessageW(box, IDC_CALENDAR, MCM_SETCURSEL, 0,
                                reinterpret_cast<LPARAM>(&shown));
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // MCN_SELECT reports a choice made by the user, so setting the shown day in
            // WM_INITDIALOG does not close the page.
            if (header->idFrom != IDC_CALENDAR || header->code != MCN_SELECT) return FALSE;
            // Year, month and day are all that is taken over, so the result is midnight of the
            // chosen day, whatever time the value held before.
            SYSTEMTIME chosen{};
            SendDlgItemMessageW(box, IDC_CALENDAR, MCM_GETCURSEL, 0,
                                reinterpret_cast<LPARAM>(&chosen));
            *day = FromCivil({chosen.wYear, chosen.wMonth, chosen.wDay, 0, 0, 0});
            EndDialog(box, IDOK);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) != IDCANCEL) return FALSE;
            EndDialog(box, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

// --- The categories ---------------------------------------------------------

constexpr int IDC_NEW_CATEGORY = 1221;
constexpr int IDC_ADD_CATEGORY = 1222;
// Box i has the id 1230 + i, so names[3] belongs to box 1233. The boxes are children of the list
// window, so their notifications go there and not to the page's WM_COMMAND cases.
constexpr int IDC_FIRST_CATEGORY = 1230;
constexpr int kCategoryColumns = 2;
constexpr int kCategoryRowHeight = 18;
constexpr int kCategoryTop = 24;  // the list, below the new name and its Add
constexpr WCHAR kCategoryListClass[] = u"AppointmentCategoryList";

// The state of one open page, held by EditCategories while the dialog runs. A name's index in
// names is also the index of its box, so once the list exists names may only grow at the end.
struct CategoriesPage {
    std::vector<std::u16string> names;
    // The caller's string: read when the page opens, written on OK alone.
    std::u16string* categories;
    HWND list = nullptr;  // the check boxes, in a window of their own that scrolls
};

// The scroll state hangs on the list window under GWL_USERDATA, the slot that CategoryListProc
// gives to ControlState. Callers use the result without a null test, so the list must exist by
// then.
PageScroll* ScrollOf(HWND list) {
    return reinterpret_cast<PageScroll*>(GetWindowLongW(list, GWL_USERDATA));
}

// Null for an index past the last box, which is what ends the count in BoxCount.
HWND CategoryBox(HWND list, std::size_t index) {
    return GetDlgItem(list, IDC_FIRST_CATEGORY + static_cast<int>(index));
}

// The bar's width comes off before the split, so that the right-hand column does not lie under the
// scroll bar.
int ColumnWidth(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    return (client.right - kScrollBarWidth) / kCategoryColumns;
}

// Every box at its place in the scrolled list, two to a row.
void LayOutBoxes(HWND list, std::size_t count) {
    // Box 5 is in column 1 of row 2, at y = 2 * 18 = 36 less the offset. A box scrolled past the
    // top gets a negative y and is clipped by the list window.
    const int offset = ScrollOf(list)->offset();
    for (std::size_t i = 0; i < count; ++i) {
        const int column = static_cast<int>(i) % kCategoryColumns;
        const int row = static_cast<int>(i) / kCategoryColumns;
        MoveWindow(CategoryBox(list, i), 2 + column * ColumnWidth(list),
                   row * kCategoryRowHeight - offset, ColumnWidth(list) - 4, kCategoryRowHeight - 2,
                   TRUE);
    }
    // MoveWindow repaints the boxes, but the scroll bar is drawn in the list's own WM_PAINT, so
    // the list itself has to be invalidated too.
    InvalidateRect(list, nullptr, TRUE);
}

// The list's window procedure has no access to CategoriesPage, so it counts the windows instead;
// this relies on ids that run on without a gap.
std::size_t BoxCount(HWND list) {
    std::size_t count = 0;
    while (CategoryBox(list, count)) ++count;
    return count;
}

// The list's own stylus input can only be on its scroll bar.
LRESULT CALLBACK CategoryListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    PageScroll* scroll = ControlState<PageScroll>(list, message, GWL_USERDATA);
    if (!scroll) return DefWindowProcW(list, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(list, &paint);
            scroll->paintBar(list, dc);
            EndPaint(list, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // The boxes are laid out again only when the stylus has really changed the offset,
            // which spares moving them all on every WM_MOUSEMOVE.
            const int before = scroll->offset();
            // The casts keep the sign: a position left of or above the window is negative, and
            // LOWORD alone would make it a large positive number.
            const int x = static_cast<short>(LOWORD(lParam)),
                      y = static_cast<short>(HIWORD(lParam));
            if (message == WM_LBUTTONDOWN) scroll->penDown(list, x, y);
            if (message == WM_MOUSEMOVE) scroll->penMove(list, y);
            if (message == WM_LBUTTONUP) scroll->penUp();
            if (scroll->offset() != before) LayOutBoxes(list, BoxCount(list));
            return 0;
        }
        default:
            return DefWindowProcW(list, message, wParam, lParam);
    }
}

// Creates the box with no size, so LayOutBoxes has to run afterwards before it can be seen. Boxes
// must be added in rising index order, because each call sets the scroll height from its own
// index.
void AddCategoryBox(HWND list, const std::u16string& name, std::size_t index, bool checked) {
    HWND box = CreateWindowExW(
        0, u"BUTTON", name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0,
        0, list, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FIRST_CATEGORY + index)), nullptr,
        nullptr);
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // Index 4 is the fifth box: 4 / 2 + 1 = 3 rows, 54 high. A row with one box counts in full.
    const int rows = static_cast<int>(index) / kCategoryColumns + 1;
    ScrollOf(list)->setHeight(rows * kCategoryRowHeight);
}

HWND CreateCategoryList(HWND page) {
    HWND list = CreatePageWindow(page, kCategoryListClass, u"", CategoryListProc);
    RECT client{};
    GetClientRect(page, &client);
    MoveWindow(list, 0, kCategoryTop, client.right, client.bottom - kCategoryTop, TRUE);
    return list;
}

// A typed name without the commas that separate names, and trimmed.
std::u16string CleanName(std::u16string name) {
    // A comma left in a name would make CheckedNames write it as two names.
    std::erase(name, u',');
    const std::size_t first = name.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    // "  a, b " has lost its comma by now and becomes "a b"; spaces inside the name stay.
    return name.substr(first, name.find_last_not_of(u' ') - first + 1);
}

// Serves both the Add button and OK, so an empty or blank field has to be harmless: it returns
// before anything changes.
void OnAddCategory(HWND page, CategoriesPage& state) {
    const std::u16string name = CleanName(WindowText(GetDlgItem(page, IDC_NEW_CATEGORY)));
    if (name.empty()) return;
    SetDlgItemTextW(page, IDC_NEW_CATEGORY, u"");
    // The comparison is exact, including case. A name already listed gets its box ticked instead
    // of a second box.
    const auto known = std::find(state.names.begin(), state.names.end(), name);
    if (known != state.names.end()) {
        SendMessageW(CategoryBox(state.list, known - state.names.begin()), BM_SETCHECK, BST_CHECKED,
                     0);
        return;
    }
    // This happens at once, not on OK; cancelling the page does nothing to take the name back.
    AddCategoryName(name);
    state.names.push_back(name);
    AddCategoryBox(state.list, name, state.names.size() - 1, true);
    ScrollOf(state.list)->scrollTo(state.list, INT_MAX);  // the new name shows
    // Needed even if the list did not scroll, since the new box still has no size.
    LayOutBoxes(state.list, state.names.size());
}

// Joins the ticked names in the order of the list, not the order they had in the string: with A
// and C ticked out of A, B, C the result is "A, C". With none ticked it is empty.
std::u16string CheckedNames(const CategoriesPage& state) {
    std::u16string joined;
    for (std::size_t i = 0; i < state.names.size(); ++i)
        if (SendMessageW(CategoryBox(state.list, i), BM_GETCHECK, 0, 0) == BST_CHECKED)
            joined += (joined.empty() ? u"" : u", ") + state.names[i];
    return joined;
}

// The page keeps clear of the input panel; the list takes what is left.
void FitCategoriesPage(HWND page, const CategoriesPage& state) {
    // Runs when the page opens and again whenever the input panel changes; SHInitDialog sizes the
    // page, and the list is then fitted to the client area that results.
    SHINITDLGINFO info{SHIDIM_FLAGS, page, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG};
    SHInitDialog(&info);
    // The first call comes from OnInitCategories, before the list is created.
    if (!state.list) return;
    RECT client{};
    GetClientRect(page, &client);
    MoveWindow(state.list, 0, kCategoryTop, client.right, client.bottom - kCategoryTop, TRUE);
    // Goes to the offset it already has, now that the list's height is new; LayOutBoxes reads the
    // offset afterwards, so it comes last.
    ScrollOf(state.list)->scrollTo(state.list, ScrollOf(state.list)->offset());
    LayOutBoxes(state.list, state.names.size());
}

// The page is sized first because CreateCategoryList measures its client area, and names is
// complete before the boxes are made from it.
void OnInitCategories(HWND page, CategoriesPage& state) {
    FitCategoriesPage(page, state);
    CreateCancelMenuBar(page);
    std::vector<std::u16string> chosen;
    for (std::u16string_view name : CategoryNames(*state.categories)) chosen.emplace_back(name);
    state.names = CategoryDatabaseNames();
    // Names the appointment carries but the database lacks get a box as well; otherwise OK would
    // drop them, as CheckedNames sees nothing but the boxes.
    for (const std::u16string& name : chosen)
        if (std::find(state.names.begin(), state.names.end(), name) == state.names.end())
            state.names.push_back(name);
    state.list = CreateCategoryList(page);
    for (std::size_t i = 0; i < state.names.size(); ++i)
        AddCategoryBox(state.list, state.names[i], i,
                       std::find(chosen.begin(), chosen.end(), state.names[i]) != chosen.end());
    LayOutBoxes(state.list, state.names.size());
}

constexpr DialogItemTemplate kCategoryItems[] = {
    {u"EDIT", u"", IDC_NEW_CATEGORY, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 2, 2,
     112, 11},
    {u"BUTTON", u"Add", IDC_ADD_CATEGORY, kButtonStyle, 0, 118, 2, 38, 11},
};
constexpr DialogTemplate kCategoriesPage = {WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 165, kPageTitle,
                                            kCategoryItems,        2};

INT_PTR CALLBACK CategoriesProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<CategoriesPage*>(GetWindowLongW(page, DWL_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongW(page, DWL_USER, lParam);
            OnInitCategories(page, *reinterpret_cast<CategoriesPage*>(lParam));
            // The names first: the input panel comes with the new name's box.
            SetFocus(reinterpret_cast<CategoriesPage*>(lParam)->list);
            // FALSE keeps the focus just set; TRUE would let the dialog manager move it to the
            // first tab stop, the edit box.
            return FALSE;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETSIPINFO) FitCategoriesPage(page, *state);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_ADD_CATEGORY:
                    OnAddCategory(page, *state);
                    return TRUE;
                case IDC_NEW_CATEGORY:
                    if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)
                        SipShowIM(HIWORD(wParam) == EN_SETFOCUS ? SIPF_ON : SIPF_OFF);
                    return TRUE;
                case IDOK:
                    OnAddCategory(page, *state);  // a name typed and not yet added counts
                    *state->categories = CheckedNames(*state);
                    // The page can close while the edit box still has the focus, so the panel is
                    // lowered here and not left to EN_KILLFOCUS alone.
                    SipShowIM(SIPF_OFF);
                    EndDialog(page, IDOK);
                    return TRUE;
                case IDCANCEL:
                    SipShowIM(SIPF_OFF);
                    EndDialog(page, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

// Cancel and a box that could not be shown both count as no.
bool ConfirmReplacingExceptions(HWND owner) {
    return DialogBoxIndirectParamW(nullptr, &kReplaceBox, owner, ScopeProc, 0) == kThisOccurrence;
}

bool ConfirmSeriesBecomesOne(HWND owner) {
    return DialogBoxIndirectParamW(nullptr, &kOnceBox, owner, ScopeProc, 0) == kThisOccurrence;
}

// A failed dialog call returns -1, which is passed on as Cancel, so that nothing is decided
// without the user.
int AskConflict(HWND owner) {
    const int answer = DialogBoxIndirectParamW(nullptr, &kConflictBox, owner, ScopeProc, 0);
    return answer < 0 ? IDCANCEL : answer;
}

int AskOccurrenceScope(HWND owner) {
    const int answer = DialogBoxIndirectParamW(nullptr, &kScopeBox, owner, ScopeProc, 0);
    return answer < 0 ? IDCANCEL : answer;
}

// The dialog writes to a copy, so day keeps its value, time included, unless a day was chosen.
bool PickDate(HWND owner, LocalSeconds& day) {
    LocalSeconds chosen = day;
    if (DialogBoxIndirectParamW(nullptr, &kDateBox, owner, DateProc,
                                reinterpret_cast<LPARAM>(&chosen)) != IDOK)
        return false;
    day = chosen;
    return true;
}

// True after OK, when categories holds the ticked names; otherwise the string is unchanged.
bool EditCategories(HWND owner, std::u16string& categories) {
    CategoriesPage state{{}, &categories, nullptr};
    return DialogBoxIndirectParamW(nullptr, &kCategoriesPage, owner, CategoriesProc,
                                   reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace device::pim
