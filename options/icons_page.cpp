// The Icons page: the 48 month-view icon slots, sixteen at a time on three
// pages of slots, each with the category it stands for and its icon. Every
// change is stored at once.
#include <cstdio>

#include "core/category_lookup.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "options/icon_picker.h"
#include "options/option_pages.h"
#include "platform/base/local_memory.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "resources/options_resources.h"

namespace {

// Shows sixteen icon slots at a time as pairs of a list and an icon box, and stores each edit as
// it is made. Opening the page reads the device's categories, fills the lists and selects the
// texts of slot page 1. From then on iconsPage.slotPage decides which slots the controls stand
// for: painting, list changes and pen taps turn a box or a list id into a slot number with it.
// Edited values are kept in Settings and written to the registry from there. The category array is
// released on apply or destruction, the heading font on destruction.
constexpr int kSlotPageCount = 3;
constexpr int kSlotTextBuffer = 128;
constexpr int kBoxSize = 19;
constexpr int kBoxPitch = 23;
constexpr int kBoxTop = 27;
constexpr int kBoxLefts[2] = {97, 210};  // the left and the right column
constexpr COLORREF kFrameInner = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr LPCWSTR kUnusedSlot = u"---";

// Set up in WM_INITDIALOG. slotPage counts from 1 to kSlotPageCount; categories belongs to the
// page and is freed with LocalFree.
struct IconsPageState {
    int slotPage;
    CategoryName* categories;
    int categoryCount;
    HFONT headingFont;
};
IconsPageState iconsPage;

// The list ids run column by column, so the quotient is the column and the remainder the row:
// IDC_FIRST_SLOT_LIST + kSlotRows + 2 is column 1, row 2.
int SlotOfList(int list, int slotPage) {
    return SlotNumber(slotPage, (list - IDC_FIRST_SLOT_LIST) / kSlotRows,
                      (list - IDC_FIRST_SLOT_LIST) % kSlotRows);
}

// Column 1, row 2 gives left 210 and top 27 + 23 * 2 = 73, so the box ends at 229 and 92. Painting
// and hit testing share this geometry; the pitch exceeds the size by 4 pixels, so boxes never
// overlap.
RECT IconBox(int column, int row) {
    const int left = kBoxLefts[column];
    const int top = kBoxTop + kBoxPitch * row;
    return {left, top, left + kBoxSize, top + kBoxSize};
}

void AddChoice(HWND list, LPCWSTR text) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

INT_PTR OnInitDialog(HWND page) {
    iconsPage.slotPage = 1;
    iconsPage.categories = ReadDeviceCategories(&iconsPage.categoryCount);
    for (int j = 0; j < kSlotsPerPage; ++j) {
        HWND list = GetDlgItem(page, IDC_FIRST_SLOT_LIST + j);
        // Has to come first: SelectSlotTexts falls back to entry 0 when no text matches.
        AddChoice(list, kUnusedSlot);
        AddChoice(list, kNoCategorySlot);
        for (int i = 0; i < iconsPage.categoryCount; ++i) AddChoice(list, iconsPage.categories[i]);
    }
    // Needs the filled lists, because it looks for each slot's text among their entries.
    SelectSlotTexts(page, iconsPage.slotPage);
    iconsPage.headingFont = MakeHeadingFont();
    return TRUE;
}

INT_PTR OnPaint(HWND page) {
    PAINTSTRUCT paint;
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(page, &paint);
    DrawFrame(dc, 6, 5, 234, 212, 4, kFrameInner, kBlack);
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < kSlotRows; ++row) {
            const RECT box = IconBox(column, row);
            DrawBox(dc, box.left, box.top, kBoxSize, kBoxSize, kBlack);
            const int slot = SlotNumber(iconsPage.slotPage, column, row);
            DrawIcon(dc, Settings.displayicon[slot], box.left + 5, box.top + 6);
        }
    }
    EndPaint(page, &paint);
    return TRUE;
}

void ShowNextSlotPage(HWND page) {
    // Steps 1, 2, 3 and back to 1, as 3 % 3 + 1 = 1. This comes before the refresh below, which
    // takes its slots from the new page.
    iconsPage.slotPage = iconsPage.slotPage % kSlotPageCount + 1;
    SelectSlotTexts(page, iconsPage.slotPage);
    for (int column = 0; column < 2; ++column) {
        const RECT boxes = {kBoxLefts[column], kBoxTop, kBoxLefts[column] + kBoxSize, 215};
        // Erasing the background removes the old page's icons before OnPaint draws the new ones.
        InvalidateRect(page, &boxes, TRUE);
    }
    char narrow[16];
    std::snprintf(narrow, sizeof narrow, "Page %d >>", iconsPage.slotPage);
    // The zeroed buffer supplies the terminator, which the loop does not copy.
    WCHAR text[16] = {};
    for (int i = 0; narrow[i] != 0; ++i) text[i] = static_cast<WCHAR>(narrow[i]);
    SetDlgItemTextW(page, IDC_SLOT_PAGE_BUTTON, text);
}

INT_PTR OnCommand(HWND page, WORD control, WORD notifyCode, LPARAM window) {
    if (control == IDC_SLOT_PAGE_BUTTON && notifyCode == BN_CLICKED) {
        ShowNextSlotPage(page);
        return TRUE;
    }
    if (control < IDC_FIRST_SLOT_LIST || control >= IDC_FIRST_SLOT_LIST + kSlotsPerPage ||
        notifyCode != CBN_SELCHANGE)
        return FALSE;
    SaveSlotText(reinterpret_cast<HWND>(window), control, iconsPage.slotPage);
    return TRUE;
}

// A tap strictly inside an icon box opens the picker for its slot.
INT_PTR OnPenDown(HWND page, int x, int y) {
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < kSlotRows; ++row) {
            const RECT box = IconBox(column, row);
            // The edges do not count: in the left column x has to be 98 to 115.
            if (x <= box.left || x >= box.right || y <= box.top || y >= box.bottom) continue;
            // When the picker answers false, nothing is stored or redrawn.
            if (!IconPicker(page, iconsPage.slotPage, column, row)) return TRUE;
            const int slot = SlotNumber(iconsPage.slotPage, column, row);
            WCHAR name[kSlotValueNameLength];
            FormatSlotName(name, "displayicon%d", slot);
            WriteSettingDword(name, static_cast<DWORD>(Settings.displayicon[slot]));
            InvalidateRect(page, &box, TRUE);
            return TRUE;
        }
    }
    return TRUE;
}

// Runs on apply and again on destruction. Clearing the pointer makes the second call harmless, as
// LocalFree accepts null.
void ReleaseCategories() {
    LocalFree(iconsPage.categories);
    iconsPage.categories = nullptr;
    iconsPage.categoryCount = 0;
}

}  // namespace

void SelectSlotTexts(HWND page, int slotPage) {
    for (int j = 0; j < kSlotsPerPage; ++j) {
        const int list = IDC_FIRST_SLOT_LIST + j;
        const LPCWSTR text = Settings.displayiconstring[SlotOfList(list, slotPage)];
        // The -1 starts the search at the top of the list. A stored category that the list lacks
        // shows as entry 0, yet its text stays in Settings, because CB_SETCURSEL raises no
        // CBN_SELCHANGE.
        const auto found =
            SendDlgItemMessageW(page, list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(page, list, CB_SETCURSEL, found == CB_ERR ? 0 : found, 0);
    }
}

void SaveSlotText(HWND list, int control, int slotPage) {
    // Stays empty when nothing is selected or the entry has 128 characters or more; the slot is
    // then stored as an empty text. CB_GETLBTEXTLEN does not count the terminator, hence the
    // strict comparison.
    WCHAR text[kSlotTextBuffer] = {};
    const auto selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR &&
        SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < kSlotTextBuffer)
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                     reinterpret_cast<LPARAM>(text));
    const int slot = SlotOfList(control, slotPage);
    WCHAR* slotText = Settings.displayiconstring[slot];
    int i = 0;
    // Stops one short of the slot's length, so that the terminator written after the loop fits.
    for (; i < kIconSlotTextLength - 1 && text[i] != 0; ++i) slotText[i] = text[i];
    slotText[i] = 0;
    WCHAR name[kSlotValueNameLength];
    FormatSlotName(name, "displayiconstring%d", slot);
    WriteSettingString(name, slotText);
}

INT_PTR CALLBACK IconsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_PAINT:
            return OnPaint(page);
        case WM_COMMAND:
            return OnCommand(page, LOWORD(wParam), HIWORD(wParam), lParam);
        case WM_LBUTTONDOWN:
            return OnPenDown(page, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case WM_CTLCOLORSTATIC:
            return ColorHeading(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                iconsPage.headingFont, IDC_ICONS_HEADING);
        case WM_NOTIFY: {
            const PageNotice notice = ReadPageNotice(lParam);
            // List and icon changes are stored by now, so an apply has just the categories to
            // free.
            if (notice == PageNotice::Applied) ReleaseCategories();
            return AnswerPageNotice(page, notice);
        }
        case WM_DESTROY:
            ReleaseCategories();
            DeleteObject(iconsPage.headingFont);
            iconsPage.headingFont = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}
