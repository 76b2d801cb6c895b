/*
 * Builds the world a day screen test runs in and puts the program's globals back when it ends. A
 * list test writes its events and options, calls OpenList, then alternates Fill and Rows on its
 * own thread. A screen test hands RunProgram a callback that plays the user while WinMain runs,
 * and RunProgram closes the program after it. Both kinds work on the globals AppState,
 * DayViewState and Settings, which outlive a single test, so the destructor resets what a test may
 * have changed there.
 */
#include "tests/day/day_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/main_window.h"
#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_view.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace daytest {

namespace {

constexpr const char16_t* kWindowClass = u"DayTestView";
constexpr int kMonthCellSize = 34;
constexpr int kGridTopOnScreen = 26 + 57;

}  // namespace

DayTest::DayTest() {
    // The last argument makes this replace a zone already set on the machine running the tests, so
    // local times come out the same everywhere.
    setenv("TZ", "Europe/Berlin", 1);
    SetLocale("en_US.UTF-8");
    device::ReloadRegistry();
    SetNow(2004, 5, 17, 9, 30);
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterProgramResources();
}

DayTest::~DayTest() {
    // Only OpenList sets window_, so screen tests skip this block. The window goes before its
    // class, because a class can't be unregistered while a window of it exists.
    if (window_ != nullptr) {
        DestroyWindow(window_);
        UnregisterClassW(kWindowClass, nullptr);
        DeleteSettingsBitmaps();
        FreeDayRows();
        if (StoreConnection.isOpen == 1) CloseStoreConnection();
    }
    // These globals would otherwise carry over to the next test in the same process. categoryProps
    // may point to an array local to the test body, which is gone by now.
    DayViewState = DayViewStateRecord{};
    AppState.clipboardCopied = AppState.clipboardCut = 0;
    AppState.categoryProps = nullptr;
    AppState.categoryCount = 0;
    AppState.findWords.clear();  // a run of the program ends with the test
    Settings = SettingsRecord{};
    device::SetTestLocalTime(nullptr);
}

void DayTest::TearDown() {
    // After a failure that RunProgram has already pictured, the program is closed and the screen
    // no longer shows what went wrong.
    if (!screenSaved_) ScreenTest::TearDown();
}

void DayTest::AddEvent(const std::string& uid, const std::string& lines,
                       const std::string& more) const {
    // The temporary stream closes at the end of the statement, so the event is on disk when the
    // call returns. Binary mode keeps the CRLFs as written. The uid is also the file name: a
    // second call with the same uid replaces the first event.
    std::ofstream(device_.calendar() / (uid + ".ics"), std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//day test//EN\r\nBEGIN:VEVENT\r\nUID:" << uid
        << "\r\nDTSTAMP:20040101T000000Z\r\n"
        << lines << "END:VEVENT\r\n"
        << more << "END:VCALENDAR\r\n";
}

// This writes the registry and leaves Settings alone. Call it before OpenList, which loads the
// settings; afterwards a test has to assign to Settings itself.
void DayTest::SetOption(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void DayTest::SetLocale(const char* locale) {
    // The variable must be set before the reload, which is what makes a running program follow the
    // new locale.
    setenv("LC_ALL", locale, 1);
    device::ReloadLocale();
}

void DayTest::SetNow(int year, int month, int day, int hour, int minute) {
    // The third field is the day of the week, left at 0, so the day of the month comes fourth.
    const SYSTEMTIME now = {
        static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
        static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
    device::SetTestLocalTime(&now);
}

void DayTest::OpenList() {
    CreateSettingsKey();
    LoadSettings();
    // On failure the ASSERT leaves this function before window_ is set, and the destructor then
    // has no window to clean up.
    ASSERT_EQ(OpenStoreConnection(nullptr), 1);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kWindowClass, u"", WS_POPUP | WS_VISIBLE, 4, 31, 233, 264, nullptr,
                              nullptr, nullptr, nullptr);
    CreateDayList(window_);
    list_ = DayViewState.listControl;
}

// The order of the arguments changes here: year, month, day become month, day, year.
void DayTest::Fill(int year, int month, int day) const { FillDayList(list_, month, day, year); }

// Reads the control from DayViewState rather than list_, so it needs no fixture object. Cell texts
// are cut to kSubjectReadLength.
std::vector<Row> DayTest::Rows() {
    HWND list = DayViewState.listControl;
    std::vector<Row> rows;
    for (int row = 0; row < ListRowCount(list); ++row) {
        WCHAR cells[3][kSubjectReadLength];
        for (int column = 0; column < 3; ++column)
            GetListCell(list, row, column, cells[column], kSubjectReadLength);
        rows.push_back({cells[0], cells[1], cells[2], GetRowAppointment(list, row)});
    }
    return rows;
}

int DayTest::ColumnWidth(int column) { return ListColumnWidth(DayViewState.listControl, column); }

void DayTest::RunProgram(const std::function<void()>& user) {
    testdevice::RunWithUser(
        [] { return WinMain(nullptr, nullptr, nullptr, SW_SHOW); },
        [&] {
            ASSERT_TRUE(testdevice::WaitFor([] {
                // The window is looked up: AppState is the program thread's.
                return FindWindowW(kMainWindowName, kMainWindowName) != nullptr &&
                       AppState.renderStatus == RenderDone;
            }));
            testdevice::WaitUntilIdle();
            user();
            // The screen as the failure left it, not the closed program's.
            if (HasFailure()) {
                std::cerr << "The screen is in "
                          << testdevice::SaveScreenPicture(
                                 *testing::UnitTest::GetInstance()->current_test_info())
                          << "\n";
                screenSaved_ = true;
            }
            // If the callback ended in the daily view, Return leaves it first, so that WM_CLOSE
            // finds the program back in its main window.
            if (AppState.viewMode == DayList) {
                testdevice::PressKey(VK_RETURN);
                testdevice::WaitUntilIdle();
            }
            // Posted, so this thread doesn't wait for the program's thread to handle it.
            PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
        });
    // The window is gone once WinMain returns, and the destructor doesn't reset this handle.
    AppState.mainWindow = nullptr;
}

// Aims at the middle of the cell. Row 2, column 1 gives x = 34 + 1 + 17 = 52 and y = 83 + 68 + 17
// = 168.
void DayTest::TapDayCell(int row, int column) {
    testdevice::Tap(kMonthCellSize * column + 1 + kMonthCellSize / 2,
                    kGridTopOnScreen + kMonthCellSize * row + kMonthCellSize / 2);
    testdevice::WaitFor([] { return AppState.viewMode == DayList; });
    testdevice::WaitUntilIdle();
}

}  // namespace daytest
