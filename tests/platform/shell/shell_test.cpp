/*
 * Drives the menu bar, popup menus, message boxes, full-screen dialogs, navigation bar and input
 * panel by simulated taps and keys, and checks them by the commands that arrive and the pixels on
 * the screen. ShellTest registers the bar, bitmap and menu templates under fixed numbers, which
 * the tests then load as a program would. A menu or dialog call blocks until it is closed, so the
 * input that closes it is queued with Later first and runs inside the call. Commands are collected
 * with TakeCommands after the input, and pixels are counted once Settle has let the drawing
 * finish.
 */
#include "platform/shell/shell.h"

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/locale/locale.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The strip along the bottom of the 240 x 320 screen, 26 pixels high. Pixel counts over it assume
// that nothing else there uses pure red or blue.
constexpr RECT kMenuBarArea{0, 294, 240, 320};

// The main window's menu bar: New, the Options drop-down, Exit.
const MenuItemTemplate kOptionsItems[] = {
    {MF_STRING, 40011, u"Settings...", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING, 40007, u"About...", nullptr},
};
// The 3 counts the separator too, and must follow the length of the array.
const MenuTemplate kOptionsMenu{kOptionsItems, 3};
const MenuBarButton kButtons[] = {
    {40001, u"New", -1, nullptr},
    {40004, u"Options", -1, &kOptionsMenu},
    {40008, u"Exit", -1, nullptr},
};
const MenuBarTemplate kMenuBar{kButtons, 3};

// Two 16 x 16 images side by side: a 12 x 12 red square, then a blue one,
// on magenta.
const char* const kViewButtonsXpm[] = {"32 16 3 1",
                                       ". c #FF00FF",
                                       "r c #FF0000",
                                       "b c #0000FF",
                                       "................................",
                                       "................................",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "..rrrrrrrrrrrr....bbbbbbbbbbbb..",
                                       "................................",
                                       "................................"};
// The header "32 16 3 1" means 32 columns, 16 rows, three colours and one character per pixel.
// Each square has 12 * 12 = 144 coloured pixels, the number ViewButtonSwitchesItsImage counts.
const device::XpmImage kViewButtons{kViewButtonsXpm};

// The daily view's popup menu: one submenu of commands.
const MenuItemTemplate kDayItems[] = {
    {MF_STRING, 40015, u"Copy", nullptr},
    {MF_STRING, 40018, u"Cut", nullptr},
    {MF_STRING | MF_GRAYED, 40020, u"Paste", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING, 40027, u"Beam...", nullptr},
};
// Positions run from 0 and include the separator: Paste is 2, the separator 3 and Beam 4.
// PopupCase rows use these positions.
const MenuTemplate kDayPopup{kDayItems, 5};
// The commands sit one level down, so tests load the outer menu and pass GetSubMenu(menu, 0) to
// TrackPopupMenuEx.
const MenuItemTemplate kDayMenuItems[] = {{MF_POPUP, 0, u"Day", &kDayPopup}};
const MenuTemplate kDayMenu{kDayMenuItems, 1};

// Holds the templates' registration and the helpers that read the bar back from the screen. A test
// calls MakeParent before MakeMenuBar, because the bar is created for parent_.
class ShellTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The numbers 103, 129 and 111 are what MakeMenuBar and the LoadMenuW calls ask for, so
        // they have to change together.
        device::RegisterResource(device::ResourceType::MenuBar, 103, &kMenuBar);
        device::RegisterResource(device::ResourceType::Bitmap, 129, &kViewButtons);
        device::RegisterResource(device::ResourceType::Menu, 111, &kDayMenu);
    }

    // Creates the bar from template 103, then appends a separator and an image button by message,
    // so the bar ends up with both text and image buttons.
    HWND MakeMenuBar() {
        // Bitmap 129 is declared as 2 images, which splits its 32 columns into two of 16. The
        // window handle is left null here and is read back from the structure after the call.
        SHMENUBARINFO info{sizeof info, parent_, 0, 103, nullptr, 129, 2, nullptr, 0};
        EXPECT_TRUE(SHCreateMenuBar(&info));
        // The image button starts with image 1, the blue square. A string index of -1 gives it no
        // text, so it adds no black ink for ButtonColumn to find.
        const TBBUTTON added[] = {{0, 1007, TBSTATE_ENABLED, TBSTYLE_SEP, 0, -1},
                                  {1, 40026, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, -1}};
        EXPECT_TRUE(SendMessageW(info.hwndMB, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(added)));
        // ButtonColumn and CountPixels read the screen, so the bar must be painted before its
        // handle is handed out.
        EXPECT_TRUE(Settle());
        return info.hwndMB;
    }

    // The mask decides which of the values count. With TBIF_IMAGE alone the state argument is
    // ignored, so passing 0 there does not disable the button.
    static void SetButton(HWND bar, int command, DWORD mask, int image, BYTE state) {
        TBBUTTONINFO info{};
        info.cbSize = sizeof info;
        info.dwMask = mask;
        info.iImage = image;
        info.fsState = state;
        EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFO, static_cast<WPARAM>(command),
                                 reinterpret_cast<LPARAM>(&info)));
        EXPECT_TRUE(Settle());
    }

    // The middle of the index-th text button of the bar, found by its ink:
    // the letters of a button lie closer together than the buttons do.
    static int ButtonColumn(std::size_t index) {
        // Each pair holds the first and last inked column of one button's text.
        std::vector<std::pair<int, int>> clusters;
        for (int x = 0; x < 240; ++x) {
            // Looks at a strip one pixel wide, since the right edge of a rectangle is exclusive.
            // Greyed text has no black in it and is therefore not found.
            if (CountPixels({x, 298, x + 1, 316}, kBlack) == 0) continue;
            // With ink in columns 10, 11, 15 and 23, the step from 11 to 15 is 4 and stays in the
            // cluster, while the step from 15 to 23 is 8 and starts the next one.
            if (clusters.empty() || x - clusters.back().second > 6)
                clusters.push_back({x, x});
            else
                clusters.back().second = x;
        }
        // With too few clusters the result is -1, a column off the screen, so a tap there cannot
        // pass for a hit on a button.
        if (index >= clusters.size()) return -1;
        return (clusters[index].first + clusters[index].second) / 2;
    }

    // Keeps the order of arrival, so a comparison checks the sequence of commands as well as their
    // numbers.
    static std::vector<WORD> Ids(const std::vector<Command>& commands) {
        std::vector<WORD> ids;
        for (const Command& command : commands) ids.push_back(command.id);
        return ids;
    }
};

TEST_F(ShellTest, MenuBarButtonsSendTheirCommandsToTheParent) {
    MakeParent(u"Pellucan");
    HWND bar = MakeMenuBar();
    RECT place;
    GetWindowRect(bar, &place);
    EXPECT_EQ(place.top, 294);
    EXPECT_EQ(place.bottom, 320);
    EXPECT_EQ(GetParent(bar), parent_);

    // Indexes count text buttons from the left: 0 is New, 1 is Options and 2 is Exit. The height
    // 307 is the middle of the bar, (294 + 320) / 2.
    Tap(ButtonColumn(0), 307);
    Tap(ButtonColumn(2), 307);
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40001, 40008}));
    SaveScreenshot("shell_menu_bar");

    // A button acts on the release, and only if the stylus is still over it, so sliding off
    // cancels the press.
    Press(ButtonColumn(0), 307);
    Release(ButtonColumn(0), 250);  // lifted above the bar
    EXPECT_TRUE(TakeCommands().empty());

    DestroyWindow(bar);
    EXPECT_FALSE(IsWindow(bar));
    MakeMenuBar();  // and again, as after a low-memory message
    Tap(ButtonColumn(0), 307);
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40001}));
}

TEST_F(ShellTest, OptionsDropDownOpensItsMenuAndSendsTheChosenItem) {
    MakeParent(u"Pellucan");
    MakeMenuBar();
    // Queued before the tap, because the open menu runs its own message loop and the tap's effects
    // are complete only after the menu has closed.
    Later([] {
        HWND menu = FindWindowW(u"PopupMenu", nullptr);
        ASSERT_NE(menu, nullptr);
        RECT place;
        GetWindowRect(menu, &place);
        EXPECT_EQ(place.bottom, 294) << "opens above the bar";
        SaveScreenshot("shell_options_menu");
        // A row is 18 pixels high, so 10 pixels up from the bottom edge lies within the last one.
        Tap(place.left + 20, place.bottom - 10);  // "About...", the last item
    });
    Tap(ButtonColumn(1), 307);
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40007}));
    EXPECT_EQ(FindWindowW(u"PopupMenu", nullptr), nullptr);
}

TEST_F(ShellTest, GreyedMenuBarButtonsShowGreyAndSendNothing) {
    MakeParent(u"Pellucan");
    HWND bar = MakeMenuBar();
    // Measured while the text is still black. After greying, ButtonColumn would no longer find
    // this button and index 0 would mean the next one.
    const int newColumn = ButtonColumn(0);
    const RECT newArea{newColumn - 6, 296, newColumn + 20, 318};
    // Only TBIF_STATE is set, so the image argument of 0 has no effect.
    SetButton(bar, 40001, TBIF_STATE, 0, TBSTATE_INDETERMINATE);
    EXPECT_EQ(CountPixels(newArea, kBlack), 0);
    Tap(newColumn, 307);
    EXPECT_TRUE(TakeCommands().empty());

    // Enabling must bring back both the black text and the command, which shows that greying lost
    // nothing.
    SetButton(bar, 40001, TBIF_STATE, 0, TBSTATE_ENABLED);
    EXPECT_GT(CountPixels(newArea, kBlack), 0);
    Tap(newColumn, 307);
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40001}));

    // While a modal dialog is over the bar's window, the bar does nothing.
    EnableWindow(parent_, FALSE);
    Tap(newColumn, 307);
    EXPECT_TRUE(TakeCommands().empty());
    EnableWindow(parent_, TRUE);
}

TEST_F(ShellTest, ViewButtonSwitchesItsImage) {
    MakeParent(u"Pellucan");
    HWND bar = MakeMenuBar();
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // The blue square of image 1 is 12 x 12, hence 144. No red means that the other half of the
    // bitmap is not drawn along with it.
    EXPECT_EQ(CountPixels(kMenuBarArea, blue), 144);
    EXPECT_EQ(CountPixels(kMenuBarArea, red), 0);
    SetButton(bar, 40026, TBIF_IMAGE, 0, 0);
    EXPECT_EQ(CountPixels(kMenuBarArea, red), 144);
    EXPECT_EQ(CountPixels(kMenuBarArea, blue), 0);
    // The image button has no text for ButtonColumn to find, so its place comes from the leftmost
    // red column. One pixel further right is inside the square.
    const int left = ColumnsWith(kMenuBarArea, red).first;
    Tap(left + 1, 307);
    // The command still arrives, so changing the image left the enabled state alone.
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40026}));

    SetButton(bar, 40026, TBIF_STATE, 0, TBSTATE_INDETERMINATE);
    EXPECT_EQ(CountPixels(kMenuBarArea, red), 72) << "greyed: every other pixel";
    Tap(left + 1, 307);
    EXPECT_TRUE(TakeCommands().empty());
}

// Where to tap in an open popup menu, and what should come of it.
struct PopupCase {
    int row;  // the item's index; -1: outside the menu
    // 0 means that no command may arrive.
    UINT expected;
    const char* name;
};

TEST_F(ShellTest, PopupMenuPostsTheChoiceAndRefusesGreyedItems) {
    const PopupCase cases[] = {
        {0, 40015, "enabled item"},
        {4, 40027, "after a separator"},
        {2, 0, "greyed item, then a tap outside"},
        {-1, 0, "tap outside"},
    };
    MakeParent(u"Pellucan");
    for (const PopupCase& c : cases) {
        // Loaded anew for each case and destroyed at its end, so no case depends on what an
        // earlier one did to the menu.
        HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(111));
        ASSERT_NE(menu, nullptr);
        HMENU popup = GetSubMenu(menu, 0);
        ASSERT_NE(popup, nullptr);
        // Capturing by reference works because the lambda runs while TrackPopupMenuEx below is
        // still blocking, when c and dismiss's surroundings are alive.
        Later([&] {
            HWND window = FindWindowW(u"PopupMenu", nullptr);
            ASSERT_NE(window, nullptr);
            RECT place;
            GetWindowRect(window, &place);
            // The stylus comes up only once the menu has seen it go down outside.
            const auto dismiss = [] {
                // The menu opens at (100, 100), so (10, 40) lies outside it. The release is queued
                // separately to give the menu a turn between the two.
                Press(10, 40);
                Later([] { Release(10, 40); });
            };
            if (c.row < 0) {
                dismiss();
                return;
            }
            // Rows of 18 pixels from the frame, the separator 7.
            const int y = place.top + 2 + 18 * std::min(c.row, 3) + (c.row > 3 ? 7 : 0) + 9;
            // Row 2 is tapped at 2 + 36 + 9 = 47 pixels below the top. Row 4 comes after three
            // full rows and the separator, so it is 2 + 54 + 7 + 9 = 72.
            Tap(place.left + 20, y);
            // A tap on a greyed item leaves the menu open. Without the second tap outside,
            // TrackPopupMenuEx would not return.
            if (c.expected == 0) dismiss();
        });
        // Without TPM_RETURNCMD the choice is reported as a command to parent_, which is where the
        // test looks for it.
        TrackPopupMenuEx(popup, TPM_LEFTALIGN, 100, 100, parent_, nullptr);
        const std::vector<Command> got = TakeCommands();
        if (c.expected)
            EXPECT_EQ(Ids(got), (std::vector<WORD>{static_cast<WORD>(c.expected)})) << c.name;
        else
            EXPECT_TRUE(got.empty()) << c.name;
        EXPECT_EQ(TakePenUps(), 0u) << c.name << ": the dismissing tap stays with the menu";
        DestroyMenu(menu);
    }
}

// The daily view's long press: the menu opens under the stylus, whose
// release must not choose the item it happens to be over.
TEST_F(ShellTest, PopupMenuOpenedUnderTheStylusIgnoresItsRelease) {
    MakeParent(u"Pellucan");
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(111));
    // The stylus goes down before the menu exists and stays down, and Settle lets that press be
    // handled before the menu's loop starts.
    Press(100, 100);
    ASSERT_TRUE(Settle());
    Later([] {
        // The first row covers 102 to 120 and the second 120 to 138, so 110 is over Copy and 129 =
        // 100 + 2 + 18 + 9 is the middle of Cut.
        Release(110, 110);             // over "Copy"
        Later([] { Tap(110, 129); });  // "Cut", the second row
    });
    // A result of 40015 here would mean that the release of the opening press had chosen Copy.
    EXPECT_EQ(TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_RETURNCMD, 100, 100, parent_, nullptr),
              40018)
        << "only the next tap chooses";
    DestroyMenu(menu);
}

TEST_F(ShellTest, PopupMenuStaysOnTheScreenAndCanReturnTheChoice) {
    MakeParent(u"Pellucan");
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(111));
    HMENU popup = GetSubMenu(menu, 0);
    // EnableMenuItem returns the state before the change, so the expected value is the opposite of
    // the one being set.
    EXPECT_EQ(EnableMenuItem(popup, 40020, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 40015, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED)
        << "found in the submenu";
    // The popup has five items, so position 9 does not exist. The answer is all ones, because 0
    // would read as MF_ENABLED.
    EXPECT_EQ(EnableMenuItem(popup, 9, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFF);
    Later([] {
        HWND window = FindWindowW(u"PopupMenu", nullptr);
        ASSERT_NE(window, nullptr);
        RECT place;
        GetWindowRect(window, &place);
        // The menu is asked for at (230, 300), close to the bottom right corner, so it must move
        // both left and up to fit.
        EXPECT_LE(place.right, 240);
        EXPECT_LE(place.bottom, 320);
        EXPECT_LT(place.left, 230) << "flipped to the left of the point";
        SaveScreenshot("shell_popup_menu");
        Tap(place.left + 20, place.top + 2 + 18 * 2 + 9);  // Paste, enabled again
    });
    // TPM_NONOTIFY keeps the command from the parent, so the return value is the one report of the
    // choice.
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 230, 300,
                               parent_, nullptr),
              40020);
    EXPECT_TRUE(TakeCommands().empty()) << "TPM_NONOTIFY";
    EXPECT_TRUE(DestroyMenu(menu));
    // A destroyed handle must be recognised as such: destroying it again fails and it has no
    // submenus.
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(4242)), nullptr);

    // A template that claims items it does not have gives an empty menu, which shows nothing.
    const MenuTemplate malformed{nullptr, 3};
    device::RegisterResource(device::ResourceType::Menu, 112, &malformed);
    HMENU empty = LoadMenuW(nullptr, MAKEINTRESOURCE(112));
    ASSERT_NE(empty, nullptr);
    // Nothing is queued to close this menu, so the call has to return by itself instead of waiting
    // for input.
    EXPECT_FALSE(TrackPopupMenuEx(empty, TPM_RETURNCMD, 10, 10, parent_, nullptr));
    EXPECT_TRUE(DestroyMenu(empty));
}

TEST_F(ShellTest, PopupMenuKeysMoveOverGreyedItemsChooseAndCancel) {
    MakeParent(u"Pellucan");
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(111));
    HMENU popup = GetSubMenu(menu, 0);
    // Down to Copy, Cut, then past the greyed Paste and the separator to Beam.
    Later([] {
        // Nothing is highlighted at first, so the first Down lands on Copy and the third on Beam.
        for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(key);
        Key(VK_RETURN);
    });
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 60, parent_, nullptr), 40027);
    Later([] { Key(VK_ESCAPE); });
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 60, parent_, nullptr), 0);
    // TPM_RETURNCMD on its own still sends the command to the parent as well. The cancelled menu
    // adds none, which leaves a single 40027.
    EXPECT_EQ(Ids(TakeCommands()), (std::vector<WORD>{40027}));
    DestroyMenu(menu);
}

TEST_F(ShellTest, MessageBoxIsModalAndAnswersOk) {
    MakeParent(u"Pellucan");
    Later([this] {
        // The box is the active window while MessageBoxW waits, so the lambda needs no handle from
        // outside.
        HWND box = GetActiveWindow();
        EXPECT_FALSE(IsWindowEnabled(parent_)) << "modal";
        RECT ok;
        ASSERT_TRUE(GetWindowRect(GetDlgItem(box, IDOK), &ok));
        SaveScreenshot("shell_message_box");
        Tap(ok.left + 5, ok.top + 5);
    });
    EXPECT_EQ(MessageBoxW(parent_,
                          u"Default End time must be greater than Start time! The text wraps "
                          u"onto further lines when it is long.",
                          u"Error", MB_OK | MB_ICONERROR),
              IDOK);
    // The owner was disabled while the box was up and must accept input again afterwards.
    EXPECT_TRUE(IsWindowEnabled(parent_));
}

TEST_F(ShellTest, MessageBoxWithoutOwnerClosesWithReturn) {
    // With no owner given, Return alone has to reach the box and press its OK button.
    Later([] { Key(VK_RETURN); });
    EXPECT_EQ(MessageBoxW(nullptr, u"error in PropertySheet()", u"error", MB_OK), IDOK);
}

// Calls SHInitDialog with the flags it is given; IDOK ends it with 7.
INT_PTR CALLBACK ShellDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The flags come from the last argument of DialogBoxIndirectParamW, which WM_INITDIALOG
        // delivers in lParam. One procedure thus serves differently sized dialogs.
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, static_cast<DWORD>(lParam)};
        EXPECT_TRUE(SHInitDialog(&info));
        return TRUE;
    }
    // The navigation bar's "ok" arrives as an IDOK command. The result 7 differs from IDOK itself,
    // which shows that the dialog was closed here.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 7);
    return FALSE;
}

// The 100 x 100 size is only a starting value, since the sizing flags passed to SHInitDialog
// replace it.
const DialogTemplate kAbout{WS_POPUP | WS_VISIBLE, 0, 10, 10, 100, 100, u"About", nullptr, 0};

TEST_F(ShellTest, FullScreenDialogFillsTheScreenBetweenTheBarsAndClosesWithOk) {
    MakeParent(u"Pellucan");
    const RECT okFrame{210, 4, 211, 22};  // the left edge of the "ok" button
    ASSERT_TRUE(Settle());
    // The button's edge would fill the column from 4 to 22 with 18 white pixels. Fewer are
    // allowed, because the clock is drawn in white in this part of the bar too.
    EXPECT_LT(CountPixels(okFrame, kWhite), 18) << "no ok before the dialog";
    Later([&] {
        HWND dialog = GetActiveWindow();
        RECT place;
        GetWindowRect(dialog, &place);
        // The dialog starts below the 26-pixel navigation bar and ends at 294, leaving the menu
        // bar's strip free although this test creates no bar.
        EXPECT_EQ(place.top, 26);
        EXPECT_EQ(place.bottom, 294);
        EXPECT_EQ(place.right - place.left, 240);
        EXPECT_EQ(CountPixels(okFrame, kWhite), 18);
        SaveScreenshot("shell_full_screen_dialog");
        Tap(222, 13);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kAbout, parent_, ShellDialog,
                                      SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN),
              7);
    ASSERT_TRUE(Settle());
    EXPECT_LT(CountPixels(okFrame, kWhite), 18) << "the ok went with the dialog";
}

// The input panel takes 80 pixels above the menu bar's strip: 294 - 80 = 214. The full-screen flag
// ignores the panel and keeps 294.
struct SizingCase {
    DWORD flags;
    bool inputPanel;
    int expectedBottom;
};

TEST_F(ShellTest, SizedDialogsKeepClearOfTheInputPanelWhenAsked) {
    const SizingCase cases[] = {
        {SHIDIF_SIZEDLG, false, 294},
        {SHIDIF_SIZEDLG, true, 214},
        {SHIDIF_SIZEDLGFULLSCREEN, true, 294},
    };
    MakeParent(u"Pellucan");
    for (const SizingCase& c : cases) {
        // Set before the dialog opens, because ShellDialog asks for its size while handling
        // WM_INITDIALOG.
        SipShowIM(c.inputPanel ? SIPF_ON : SIPF_OFF);
        Later([&] {
            HWND dialog = GetActiveWindow();
            RECT place;
            GetWindowRect(dialog, &place);
            EXPECT_EQ(place.top, 26) << c.flags << " " << c.inputPanel;
            EXPECT_EQ(place.bottom, c.expectedBottom) << c.flags << " " << c.inputPanel;
            // kAbout has no controls, so the dialog is ended from here to let the modal call
            // return.
            EndDialog(dialog, 0);
        });
        DialogBoxIndirectParamW(nullptr, &kAbout, parent_, ShellDialog, c.flags);
    }
    // The panel's state outlives the test, so it is put back to hidden for the ones that follow.
    SipShowIM(SIPF_OFF);
}

TEST_F(ShellTest, NavigationBarShowsTheActiveTitleAndTheClock) {
    SYSTEMTIME nine{2004, 3, 0, 14, 9, 5, 0, 0};
    // Set before the window is made, so that the first drawing of the clock already shows 9:05.
    device::SetTestLocalTime(&nine);
    MakeParent(u"Pellucan");
    ASSERT_TRUE(Settle());
    const RECT title{0, 0, 120, 26};
    const RECT clock{150, 0, 240, 26};
    EXPECT_EQ(ScreenPixel(1, 1), RGB(16, 40, 112)) << "dark blue";
    EXPECT_GT(CountPixels(title, kWhite), 20);
    const int clockInk = CountPixels(clock, kWhite);
    EXPECT_GT(clockInk, 10);

    SetWindowTextW(parent_, u"");
    ASSERT_TRUE(Settle());
    // The old title must be erased, not just left undrawn.
    EXPECT_EQ(CountPixels(title, kWhite), 0);
    SYSTEMTIME later = nine;
    later.wHour = 11;
    later.wMinute = 48;
    device::SetTestLocalTime(&later);
    // Restoring the title also makes the bar draw again, which is when the clock picks up 11:48.
    SetWindowTextW(parent_, u"Pellucan");
    ASSERT_TRUE(Settle());
    // Compares amounts of ink, so the two times must be ones whose digits differ in their number
    // of white pixels.
    EXPECT_NE(CountPixels(clock, kWhite), clockInk) << "the clock moved on";
    // Drops the test time, so that later tests do not inherit it.
    device::SetTestLocalTime(nullptr);
}

TEST(InputPanel, KeepsTheStateItWasLastGiven) {
    EXPECT_TRUE(SipShowIM(SIPF_ON));
    EXPECT_TRUE(device::InputPanelShown());
    EXPECT_TRUE(SipShowIM(SIPF_OFF));
    EXPECT_FALSE(device::InputPanelShown());
    // 7 is neither SIPF_ON nor SIPF_OFF. The call fails and leaves the panel hidden as it was.
    EXPECT_FALSE(SipShowIM(7));
    EXPECT_FALSE(device::InputPanelShown());
}

}  // namespace
}  // namespace control_test
