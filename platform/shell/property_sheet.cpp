// PropertySheetW: a full-screen dialog that holds the pages, paints the tab
// strip and runs its own modal loop, so that Escape cancels whichever
// control of a page has the focus.
#include "platform/shell/property_sheet.h"

#include <algorithm>
#include <vector>

#include "platform/base/resources.h"
#include "platform/controls/control_classes.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

constexpr int kTabHeight = 20;
constexpr int kTabPadding = 6;  // before and after a tab's title, when the strip has room
constexpr UINT kSheetMenuBar = 32201;
// The zero size is only a start: SHInitDialog sizes the sheet in OnInit. PropertySheetW puts the
// caption into a copy, so this constant stays shared.
constexpr DialogTemplate kSheetTemplate{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0, nullptr, nullptr, 0};

const MenuBarButton kSheetButtons[] = {{IDCANCEL, u"Cancel", -1, nullptr}};
const MenuBarTemplate kSheetMenu{kSheetButtons, 1};

// State of one sheet, living on PropertySheetW's stack for the whole call while the window holds a
// plain pointer to it. pages, windows and tabs run in parallel: current indexes all three, and
// stays -1 until a first page has been shown.
struct Sheet {
    const PROPSHEETHEADERW* header;
    // Must not grow or shrink once a page exists, since that could move the elements the pages
    // point to.
    std::vector<PROPSHEETPAGEW> pages;  // the pages receive pointers into this copy
    std::vector<HWND> windows;          // null until the page is first shown
    std::vector<RECT> tabs;             // in the sheet's client coordinates
    bool tabsAtBottom = false;
    int current = -1;
    bool done = false;
    int result = 0;
    bool escapePressed = false;  // Escape went down with no stylus captured
};

// Null until OnInit has stored the pointer, so SheetProc must check it for messages that arrive
// earlier.
Sheet* SheetOf(HWND sheet) { return reinterpret_cast<Sheet*>(GetWindowLongW(sheet, DWL_USER)); }

RECT TabStrip(HWND sheet, const Sheet& state) {
    const RECT client = ClientRectOf(sheet);
    if (state.tabsAtBottom) return {0, client.bottom - kTabHeight, client.right, client.bottom};
    return {0, 0, client.right, kTabHeight};
}

// What TabStrip leaves over; the two must agree on kTabHeight. In a client of 240 by 268 with the
// tabs at the bottom, the strip is {0, 248, 240, 268} and the page gets {0, 0, 240, 248}.
RECT PageArea(HWND sheet, const Sheet& state) {
    RECT area = ClientRectOf(sheet);
    if (state.tabsAtBottom)
        area.bottom -= kTabHeight;
    else
        area.top += kTabHeight;
    return area;
}

// A title that is a resource number instead of a string cannot be read as text and gives an empty
// tab. PSP_USETITLE with a null pszTitle also gives an empty one, without falling back on the
// template's title.
std::u16string TabTitle(const PROPSHEETPAGEW& page, const DialogTemplate* dialog) {
    LPCWSTR title = (page.dwFlags & PSP_USETITLE) ? page.pszTitle
                    : dialog                      ? dialog->title
                                                  : nullptr;
    return title && !IS_INTRESOURCE(title) ? std::u16string(title) : std::u16string();
}

// pResource and pszTemplate share a union, so the flag decides which of them may be read. Callers
// must be ready for null.
const DialogTemplate* TemplateOf(const PROPSHEETPAGEW& page) {
    if (page.dwFlags & PSP_DLGINDIRECT) return page.pResource;
    return static_cast<const DialogTemplate*>(
        FindResourceData(ResourceType::Dialog, page.pszTemplate));
}

// Tabs as wide as their titles, narrower padding when the strip is full.
void LayoutTabs(HWND sheet, Sheet& state) {
    const RECT strip = TabStrip(sheet, state);
    std::vector<int> widths;
    HDC dc = GetDC(sheet);
    {
        GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
        Selection selected(dc, font.get());
        for (const PROPSHEETPAGEW& page : state.pages) {
            const std::u16string title = TabTitle(page, TemplateOf(page));
            SIZE text{};
            GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &text);
            widths.push_back(text.cx);
        }
    }
    ReleaseDC(sheet, dc);
    int total = 0;
    for (int width : widths) total += width;
    const int count = static_cast<int>(widths.size());
    // Shares the free width among the two sides of every tab. In a strip 240 wide, three titles
    // totalling 220 leave 18 pixels, so 18 / 6 = 3 on each side; titles totalling 120 would allow
    // 19, which is cut to kTabPadding.
    const int padding =
        std::clamp((strip.right - 2 - total) / std::max(1, 2 * count), 1, kTabPadding);
    int left = 1;
    state.tabs.clear();
    for (int width : widths) {
        // Neighbours overlap by one pixel, so that they share one border line. With padding 6,
        // titles 40 and 50 wide give tabs from 1 to 54 and from 53 to 116.
        state.tabs.push_back({left, strip.top, left + width + 2 * padding + 1, strip.bottom});
        left = state.tabs.back().right - 1;
    }
}

// Relies on PaintSheet having selected the font and set the transparent background.
void PaintTab(HDC dc, const Sheet& state, std::size_t index) {
    const RECT tab = state.tabs[index];
    const bool selected = static_cast<int>(index) == state.current;
    // The tab's face, and its outer edge away from the pages.
    const RECT face = state.tabsAtBottom ? RECT{tab.left, tab.top + 1, tab.right, tab.bottom - 2}
                                         : RECT{tab.left, tab.top + 2, tab.right, tab.bottom - 1};
    // The face stops short of the line that PaintSheet draws along the pages. For a strip from 0
    // to 20 at the top, the face is rows 2 to 18, the edge row 1 and the line row 19; for one from
    // 248 to 268 at the bottom, the face is rows 249 to 265, the edge row 266 and the line row
    // 248.
    const int edge = state.tabsAtBottom ? face.bottom : face.top - 1;
    FillSolid(dc, face, selected ? kPaper : kBarFace);
    // The edge lies above the face or below it, depending on the strip's side; min and max make
    // the side borders cover both cases.
    const int top = std::min<int>(face.top, edge);
    const int bottom = std::max<int>(face.bottom, edge + 1);
    FillSolid(dc, {tab.left, top, tab.left + 1, bottom}, kInk);
    FillSolid(dc, {tab.right - 1, top, tab.right, bottom}, kInk);
    FillSolid(dc, {tab.left, edge, tab.right, edge + 1}, kInk);
    const PROPSHEETPAGEW& page = state.pages[index];
    const std::u16string title = TabTitle(page, TemplateOf(page));
    RECT text = face;
    SetTextColor(dc, kInk);
    // DT_NOPREFIX draws an ampersand as it is, which matches the width LayoutTabs measured for the
    // whole string.
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintSheet(HWND sheet, const Sheet& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(sheet, &paint);
    const RECT strip = TabStrip(sheet, state);
    FillSolid(dc, strip, kPaper);
    // The line between the pages and the tabs, open under the selected tab.
    const int line = state.tabsAtBottom ? strip.top : strip.bottom - 1;
    FillSolid(dc, {strip.left, line, strip.right, line + 1}, kInk);
    {
        GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
        Selection selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t index = 0; index < state.tabs.size(); ++index) PaintTab(dc, state, index);
    }
    if (state.current >= 0) {
        // Drawn last, over the line, and one pixel in from each side so that the tab's borders
        // still meet the line: a tab from 53 to 116 is opened from 54 to 115.
        const RECT tab = state.tabs[static_cast<std::size_t>(state.current)];
        FillSolid(dc, {tab.left + 1, line, tab.right - 1, line + 1}, kPaper);
    }
    EndPaint(sheet, &paint);
}

// Sent, not posted: the page answers before this returns, which is why the structure can live on
// the stack and the answer can steer the sheet.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code) {
    PSHNOTIFY notification{{sheet, 0, code}, code == PSN_APPLY ? TRUE : 0};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
}

// The page's template as a child of the sheet, without a frame of its own.
HWND CreatePage(HWND sheet, Sheet& state, std::size_t index) {
    PROPSHEETPAGEW& page = state.pages[index];
    const DialogTemplate* dialog = TemplateOf(page);
    if (!dialog) return nullptr;
    // The change is made in a copy because the template belongs to the program and may serve other
    // dialogs.
    DialogTemplate child = *dialog;
    constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_VISIBLE |
                             DS_CENTER | DS_ABSALIGN | DS_MODALFRAME;
    // Without WS_VISIBLE the page stays hidden until ShowPage, after it has been moved into its
    // area.
    child.style = (child.style & ~kFrame) | WS_CHILD | DS_CONTROL;
    child.x = child.y = 0;
    child.title = nullptr;
    HWND window = CreateDialogIndirectParamW(page.hInstance, &child, sheet, page.pfnDlgProc,
                                             reinterpret_cast<LPARAM>(&page));
    if (!window) return nullptr;
    const RECT area = PageArea(sheet, state);
    MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    return window;
}

// Shows the page, creating it the first time; false when it cannot be made.
bool ShowPage(HWND sheet, Sheet& state, int index) {
    const auto at = static_cast<std::size_t>(index);
    // A failed creation leaves null here, so the next attempt to show this page tries again.
    if (!state.windows[at]) state.windows[at] = CreatePage(sheet, state, at);
    HWND page = state.windows[at];
    // Leaves before anything has changed: the former page is still visible and still current.
    if (!page) return false;
    // A page hands the focus on as a dialog does when it is deactivated and
    // activated: it keeps the control that had it, else its first tab stop.
    if (state.current >= 0 && state.current != index) {
        HWND previous = state.windows[static_cast<std::size_t>(state.current)];
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
        ShowWindow(previous, SW_HIDE);
    }
    // Set before the page is activated and notified, so that code running in those calls already
    // finds the new page as the current one.
    state.current = index;
    ShowWindow(page, SW_SHOW);
    SendMessageW(page, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    InvalidateRect(sheet, nullptr, FALSE);
    NotifyPage(sheet, page, PSN_SETACTIVE);
    return true;
}

HWND CurrentPage(const Sheet& state) {
    return state.current >= 0 ? state.windows[static_cast<std::size_t>(state.current)] : nullptr;
}

// Whether the current page lets itself be left.
bool LeaveCurrentPage(HWND sheet, const Sheet& state) {
    HWND page = CurrentPage(state);
    return !page || NotifyPage(sheet, page, PSN_KILLACTIVE) == FALSE;
}

void SwitchTo(HWND sheet, Sheet& state, int index) {
    // The index is compared first, so a tap on the selected tab sends the page no PSN_KILLACTIVE.
    if (index == state.current || !LeaveCurrentPage(sheet, state)) return;
    const int previous = state.current;
    if (ShowPage(sheet, state, index)) return;
    MessageBeep(0);
    // The former page has already agreed to PSN_KILLACTIVE, so showing it again activates it and
    // sends the matching PSN_SETACTIVE.
    if (previous >= 0) ShowPage(sheet, state, previous);
}

// Only marks the end. RunSheet sees it once the current message has been handled, and
// PropertySheetW destroys the window.
void Finish(Sheet& state, int result) {
    state.done = true;
    state.result = result;
}

void ApplyAll(HWND sheet, Sheet& state) {
    // Only the current page is asked, since the others agreed when they were left.
    if (!LeaveCurrentPage(sheet, state)) return;
    for (std::size_t index = 0; index < state.windows.size(); ++index) {
        if (!state.windows[index]) continue;
        const LRESULT answer = NotifyPage(sheet, state.windows[index], PSN_APPLY);
        // With pages 0, 1 and 2 created and page 1 answering PSNRET_INVALID, page 0 has been
        // applied, page 2 hears nothing and page 1 is shown. The next "ok" starts again at page 0,
        // so a page can get PSN_APPLY more than once.
        if (answer == PSNRET_INVALID) ShowPage(sheet, state, static_cast<int>(index));
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) return;
    }
    Finish(state, 1);
}

// The pages' answers are ignored: a cancel cannot be refused.
void CancelAll(HWND sheet, Sheet& state) {
    for (HWND page : state.windows)
        if (page) NotifyPage(sheet, page, PSN_RESET);
    Finish(state, 0);
}

// Where neighbouring tabs both contain the point, the left one wins.
int TabAt(const Sheet& state, int x, int y) {
    for (std::size_t index = 0; index < state.tabs.size(); ++index)
        if (Contains(state.tabs[index], x, y)) return static_cast<int>(index);
    return -1;
}

// The order matters: the state is stored before calls that may send the sheet messages, and the
// sheet gets its full size before LayoutTabs and ShowPage measure its client area.
bool OnInit(HWND sheet, Sheet& state) {
    SetWindowLongW(sheet, DWL_USER, reinterpret_cast<LONG_PTR>(&state));
    SHINITDLGINFO fullScreen{SHIDIM_FLAGS, sheet, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
    SHInitDialog(&fullScreen);
    SHMENUBARINFO bar{sizeof bar, sheet, 0, kSheetMenuBar, nullptr, 0, 0, nullptr, 0};
    SHCreateMenuBar(&bar);
    LayoutTabs(sheet, state);
    // A start page out of range falls back to the first page.
    const UINT start = state.header->nStartPage < state.pages.size() ? state.header->nStartPage : 0;
    return ShowPage(sheet, state, static_cast<int>(start));
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto& state = *reinterpret_cast<Sheet*>(lParam);
        // This runs inside CreateDialogIndirectParamW, so PropertySheetW finds the -1 as soon as
        // that call returns and never enters the loop.
        if (!OnInit(sheet, state)) Finish(state, -1);
        return FALSE;  // the page has the focus
    }
    Sheet* state = SheetOf(sheet);
    if (!state) return FALSE;
    switch (message) {
        case WM_PAINT:
            PaintSheet(sheet, *state);
            return TRUE;
        case WM_LBUTTONDOWN: {
            const int tab = TabAt(*state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (tab >= 0) SwitchTo(sheet, *state, tab);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) ApplyAll(sheet, *state);
            if (LOWORD(wParam) == IDCANCEL) CancelAll(sheet, *state);
            return TRUE;
    }
    return FALSE;
}

// Escape cancels the sheet, unless something holds the stylus (an open
// drop-down list or menu, which Escape closes). It acts on the release, so
// that the release does not reach the window below the sheet.
bool TakesEscape(Sheet& state, const MSG& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_KEYUP) ||
        message.wParam != VK_ESCAPE)
        return false;
    if (message.message == WM_KEYDOWN) {
        // The press decides for the release too. If Escape closes an open list on its press, the
        // capture may be gone by the release, but escapePressed is still false and the sheet stays
        // open.
        if (GetCapture()) return false;
        state.escapePressed = true;
        return true;
    }
    if (!state.escapePressed) return false;
    state.escapePressed = false;
    return true;
}

void RunSheet(HWND sheet, Sheet& state) {
    // The window may also be destroyed from elsewhere during dispatch; the result then stays at
    // its initial 0 unless Finish has set it.
    while (!state.done && IsWindow(sheet)) {
        // The program is closing: the sheet ends as its Cancel.
        if (CloseAsked()) {
            CancelAll(sheet, state);
            break;
        }
        MSG message;
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the program's own loop
            Finish(state, 0);
            break;
        }
        if (TakesEscape(state, message)) {
            if (message.message == WM_KEYUP) CancelAll(sheet, state);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool IsUsable(const PROPSHEETHEADERW* header) {
    return header && header->dwSize >= sizeof(PROPSHEETHEADERW) &&
           (header->dwFlags & PSH_PROPSHEETPAGE) && header->nPages > 0 && header->ppsp;
}

}  // namespace
}  // namespace device

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    using namespace device;
    EnsureShellClasses();
    if (!IsUsable(header)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The static's initialiser runs once per process, on the first usable call, and before OnInit
    // asks for this menu bar. The comma expression only gives it a value to hold.
    static const bool menuRegistered =
        (RegisterResource(ResourceType::MenuBar, kSheetMenuBar, &kSheetMenu), true);
    (void)menuRegistered;
    Sheet state;
    state.header = header;
    state.pages.assign(header->ppsp, header->ppsp + header->nPages);
    state.windows.assign(state.pages.size(), nullptr);
    const bool callback = (header->dwFlags & PSH_USECALLBACK) && header->pfnCallback;
    // Asked before the window exists, because OnInit already lays out the tabs. Without a callback
    // they stay at the top.
    state.tabsAtBottom = callback && static_cast<UINT>(header->pfnCallback(nullptr, PSCB_GETVERSION,
                                                                           0)) >= COMCTL32_VERSION;

    HWND owner = TopLevelOf(header->hwndParent);
    // EnableWindow answers whether the window was disabled before, so this is true only when this
    // call disabled it. An owner that was already disabled is left that way at the end.
    const bool disabledOwner = owner && !EnableWindow(owner, FALSE);
    DialogTemplate sheetTemplate = kSheetTemplate;
    sheetTemplate.title = header->pszCaption;
    HWND sheet = CreateDialogIndirectParamW(header->hInstance, &sheetTemplate, owner, SheetProc,
                                            reinterpret_cast<LPARAM>(&state));
    if (sheet && state.result != -1) {
        // By now the start page has been created and shown, so it gets WM_INITDIALOG and
        // PSN_SETACTIVE before the callback hears this.
        if (callback) header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
        RunSheet(sheet, state);
    } else {
        state.result = -1;
    }
    // The owner is enabled before the sheet goes, so that it gets the activation back.
    if (disabledOwner) EnableWindow(owner, TRUE);
    // Must happen before this function returns, since the window and its pages point into state.
    if (sheet && IsWindow(sheet)) DestroyWindow(sheet);
    return state.result;
}
