/*
 * Opens property sheets of three pages that share one dialog template and works them by taps and
 * keys, as a user would. PropertySheetW blocks until the sheet closes, so a test first queues its
 * actions with Steps and then calls Show, whose result tells how the sheet ended: 1 for ok, 0 for
 * cancel, -1 if it could not be made. PageProc logs what the pages are told in the global list
 * heard, and the tests count its entries.
 */
#include "platform/shell/property_sheet.h"

#include <utility>
#include <vector>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/shell/shell.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kCheckId = 1009;
constexpr POINT kOkButton{222, 13};      // in the navigation bar
constexpr POINT kCancelButton{20, 307};  // the first button of the menu bar
constexpr int kTabOuterRow = 291;        // the last row of the tabs' faces, above their edge

// What the pages heard, in order: (page number, notification or WM_INITDIALOG).
std::vector<std::pair<int, UINT>> heard;
// A page whose check box is ticked refuses to be left.
bool refuseWhenChecked = false;

// Works only after PageProc has stored the page's structure in DWL_USER. The number is the index
// that Show put into lParam.
int PageNumber(HWND page) {
    return static_cast<int>(
        reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongW(page, DWL_USER))->lParam);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Has to come before the PageNumber call on the next line, which reads this slot.
        SetWindowLongW(page, DWL_USER, lParam);
        heard.emplace_back(PageNumber(page), WM_INITDIALOG);
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    heard.emplace_back(PageNumber(page), code);
    // A dialog procedure returns only whether it handled the message, so the answer itself goes
    // into DWL_MSGRESULT. A ticked box gives 1, which refuses to leave the page; an unticked one
    // gives 0.
    if (code == PSN_KILLACTIVE && refuseWhenChecked)
        SetWindowLongW(page, DWL_MSGRESULT,
                       SendDlgItemMessageW(page, kCheckId, BM_GETCHECK, 0, 0) == BST_CHECKED);
    return TRUE;
}

// Answering the version question with COMCTL32_VERSION is what moves the tabs to the bottom.
int CALLBACK HandheldStyle(HWND, UINT message, LPARAM) {
    return message == PSCB_GETVERSION ? static_cast<int>(COMCTL32_VERSION) : 0;
}
// Answers 0 to the version question too, which leaves the tabs at the top.
int CALLBACK DesktopStyle(HWND, UINT, LPARAM) { return 0; }

const DialogItemTemplate kPageItems[] = {
    {u"BUTTON", u"Show all dates", kCheckId, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 6, 73,
     11},
};
// WS_CHILD lets the page live inside the sheet's window instead of as a window of its own.
const DialogTemplate kPage{DS_CONTROL | WS_CHILD, 0, 0, 0, 162, 178, nullptr, kPageItems, 1};
constexpr UINT kFirstTemplate = 9107;

class PropertySheetTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        heard.clear();
        refuseWhenChecked = false;
        // Registers 9107, 9108 and 9109 with the same template. The pages differ only in title and
        // number.
        for (UINT id = kFirstTemplate; id < kFirstTemplate + 3; ++id)
            device::RegisterResource(device::ResourceType::Dialog, id, &kPage);
        MakeParent(u"Main");
    }

    // The options sheet's header over three pages, the third template
    // given as `lastTemplate`.
    INT_PTR Show(PFNPROPSHEETCALLBACK callback = HandheldStyle,
                 UINT lastTemplate = kFirstTemplate + 2) {
        static const char16_t* const titles[] = {u"Options", u"Times", u"Color"};
        // The pages and the header can live on the stack, because PropertySheetW returns only when
        // the sheet is finished.
        PROPSHEETPAGEW pages[3] = {};
        for (int i = 0; i < 3; ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].dwFlags = PSP_USETITLE;
            // The first two pages use 9107 and 9108. The third may be given an unregistered id to
            // test a missing template.
            pages[i].pszTemplate = MAKEINTRESOURCE(i < 2 ? kFirstTemplate + i : lastTemplate);
            pages[i].pszTitle = titles[i];
            pages[i].pfnDlgProc = PageProc;
            pages[i].lParam = i;
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // PSH_PROPSHEETPAGE says that ppsp points to an array of page structures, and
        // PSH_USECALLBACK makes pfnCallback count.
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
        header.hwndParent = parent_;
        header.pszCaption = u"Pellucan";
        header.nPages = 3;
        header.ppsp = pages;
        header.pfnCallback = callback;
        return PropertySheetW(&header);
    }

    // Runs the steps one after another from inside the sheet's loop, each
    // once the device has settled after the one before.
    static void Steps(std::vector<std::function<void()>> steps) {
        if (steps.empty()) return;
        // Takes the first step off the list, runs it and only then queues the rest. With three
        // steps, the second waits until the first is done and the device has settled again.
        Later([steps]() mutable {
            std::function<void()> step = std::move(steps.front());
            steps.erase(steps.begin());
            step();
            Steps(std::move(steps));
        });
    }

    static void TapAt(POINT point) { Tap(point.x, point.y); }

    // The middle of each tab, found by the black sides between the tabs.
    static std::vector<int> TabCentres() {
        std::vector<int> sides;
        // Walks one row across the 240-pixel screen. A black pixel right beside the last side
        // found is skipped, so a line two pixels wide at 79 and 80 counts once, as 79.
        for (int x = 0; x < 240; ++x)
            if (ScreenPixel(x, kTabOuterRow) == kBlack && (sides.empty() || x > sides.back() + 1))
                sides.push_back(x);
        std::vector<int> centres;
        // Each pair of neighbouring sides encloses one tab: sides at 0 and 80 give 40. With fewer
        // than two sides the loop does not run and the list is empty.
        for (std::size_t i = 1; i < sides.size(); ++i)
            centres.push_back((sides[i - 1] + sides[i]) / 2);
        return centres;
    }

    static void TapTab(int index) {
        const std::vector<int> centres = TabCentres();
        // Leaves the function without a tap if there are too few tabs, rather than reading past
        // the end of the list.
        ASSERT_GT(centres.size(), static_cast<std::size_t>(index));
        // Row 283 lies within the tab's face, clear of its edge.
        Tap(centres[static_cast<std::size_t>(index)], kTabOuterRow - 8);
    }

    static int Count(int page, UINT code) {
        int count = 0;
        // Each comparison adds 1 or 0.
        for (const auto& [who, what] : heard) count += who == page && what == code;
        return count;
    }
};

TEST_F(PropertySheetTest, FillsTheScreenWithItsTabsAtTheBottomAndTheCaptionAbove) {
    Steps({[] {
        HWND sheet = GetActiveWindow();
        WCHAR title[16] = {};
        GetWindowTextW(sheet, title, 16);
        EXPECT_EQ(std::u16string(title), u"Pellucan");
        RECT rect;
        GetWindowRect(sheet, &rect);
        EXPECT_EQ(rect.top, 26);
        EXPECT_EQ(rect.bottom, 294);
        // The first visible child is taken as the open page, so hidden children are passed over.
        HWND page = GetWindow(sheet, GW_CHILD);
        while (page && !IsWindowVisible(page)) page = GetWindow(page, GW_HWNDNEXT);
        ASSERT_NE(page, nullptr);
        GetWindowRect(page, &rect);
        EXPECT_EQ(rect.top, 26);
        // 294 less the 20 rows of tabs is 274.
        EXPECT_EQ(rect.bottom, 274) << "the tabs take the 20 rows above the menu bar";
        EXPECT_EQ(rect.right, 240);
        EXPECT_EQ(TabCentres().size(), 3u);
        // The step has to close the sheet, or Show would never return.
        TapAt(kCancelButton);
    }});
    EXPECT_EQ(Show(), 0);
    EXPECT_TRUE(IsWindowEnabled(parent_)) << "the owner is enabled again";
}

TEST_F(PropertySheetTest, WithoutTheHandheldVersionTheTabsRunAlongTheTop) {
    Steps({[] {
        HWND sheet = GetActiveWindow();
        HWND page = GetWindow(sheet, GW_CHILD);
        while (page && !IsWindowVisible(page)) page = GetWindow(page, GW_HWNDNEXT);
        ASSERT_NE(page, nullptr);
        RECT rect;
        GetWindowRect(page, &rect);
        // The same 20 rows now lie above the page: 26 + 20 = 46. The page reaches down to the menu
        // bar.
        EXPECT_EQ(rect.top, 46);
        EXPECT_EQ(rect.bottom, 294);
        TapAt(kCancelButton);
    }});
    EXPECT_EQ(Show(DesktopStyle), 0);
}

TEST_F(PropertySheetTest, OkAppliesExactlyThePagesThatWereOpened) {
    // Goes from page 0 to page 1 and back, then taps ok. Page 2 is never opened, so it is neither
    // created nor told to apply.
    Steps({[] { TapTab(1); },
           [] {
               EXPECT_EQ(Count(1, WM_INITDIALOG), 1) << "a page is made when first shown";
               EXPECT_EQ(Count(2, WM_INITDIALOG), 0);
               TapTab(0);
           },
           [] {
               EXPECT_EQ(Count(0, WM_INITDIALOG), 1) << "and only then";
               TapAt(kOkButton);
           }});
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(Count(0, PSN_APPLY), 1);
    EXPECT_EQ(Count(1, PSN_APPLY), 1);
    EXPECT_EQ(Count(2, PSN_APPLY), 0);
    EXPECT_EQ(Count(2, WM_INITDIALOG), 0);
    // Once when the sheet opens and once on the return from page 1.
    EXPECT_EQ(Count(0, PSN_SETACTIVE), 2);
    EXPECT_EQ(Count(0, PSN_KILLACTIVE), 2) << "left for page 1, and for ok";
    EXPECT_TRUE(IsWindowEnabled(parent_));
}

TEST_F(PropertySheetTest, CancelAndEscapeApplyNothing) {
    const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
        {"Cancel", [] { TapAt(kCancelButton); }},
        {"Escape", [] { Key(VK_ESCAPE); }},
    };
    for (const auto& [name, cancel] : cancels) {
        // Both ways of closing run in one test, so the log of the first must not count towards the
        // second.
        heard.clear();
        // Opening page 2 first leaves two pages in existence, and both must be told to reset.
        Steps({[] { TapTab(2); }, cancel});
        EXPECT_EQ(Show(), 0) << name;
        EXPECT_EQ(Count(0, PSN_APPLY) + Count(2, PSN_APPLY), 0) << name;
        EXPECT_EQ(Count(0, PSN_RESET), 1) << name;
        EXPECT_EQ(Count(2, PSN_RESET), 1) << name;
    }
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftKeepsItsTabAndHoldsOffOk) {
    refuseWhenChecked = true;
    Steps({[] {
               HWND box = GetFocus();
               ASSERT_EQ(GetDlgCtrlID(box), kCheckId) << "the page's first tab stop has the focus";
               RECT rect;
               GetWindowRect(box, &rect);
               // Ticks the box, five pixels in from its left edge. From here on PageProc refuses
               // to let the page go.
               Tap(rect.left + 5, (rect.top + rect.bottom) / 2);
           },
           [] { TapTab(1); },
           [] {
               EXPECT_EQ(Count(1, WM_INITDIALOG), 0) << "the first page was not left";
               TapAt(kOkButton);
           },
           [] {
               // The refused ok applied nothing and left the sheet open. With the flag cleared,
               // the box stays ticked but the same tap now succeeds.
               EXPECT_EQ(Count(0, PSN_APPLY), 0);
               refuseWhenChecked = false;
               TapAt(kOkButton);
           }});
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(Count(0, PSN_APPLY), 1);
}

TEST_F(PropertySheetTest, CannotBeMadeWithoutPagesOrWithAMissingFirstTemplate) {
    PROPSHEETHEADERW empty{};
    empty.dwSize = sizeof empty;
    empty.dwFlags = PSH_PROPSHEETPAGE;
    // nPages is 0 here. Having no pages and having no header both give -1.
    EXPECT_EQ(PropertySheetW(&empty), -1);
    EXPECT_EQ(PropertySheetW(nullptr), -1);

    PROPSHEETPAGEW missing{};
    missing.dwSize = sizeof missing;
    // No template is registered under 9999, so the first page cannot be made and the sheet fails
    // as a whole.
    missing.pszTemplate = MAKEINTRESOURCE(9999);
    missing.pfnDlgProc = PageProc;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hwndParent = parent_;
    header.nPages = 1;
    header.ppsp = &missing;
    EXPECT_EQ(PropertySheetW(&header), -1);
    // The failure must not leave the owner disabled, since no sheet is there to enable it again.
    EXPECT_TRUE(IsWindowEnabled(parent_));

    // A later page whose template is missing: its tab beeps and the sheet goes on.
    const int beeps = device::BeepCount();
    Steps({[] { TapTab(2); }, [] { TapAt(kOkButton); }});
    EXPECT_EQ(Show(HandheldStyle, 9999), 1);
    EXPECT_EQ(device::BeepCount(), beeps + 1);
    // Page 0 stayed open after the failed switch, so ok still applies it.
    EXPECT_EQ(Count(0, PSN_APPLY), 1);
}

}  // namespace
}  // namespace control_test
