/*
 * Stages editing operations on a calendar directory of .ics files and plays the user who answers
 * their windows. A test writes events with AddEvent, then Start loads the settings and opens the
 * store, after which OidOf can look up appointments by subject. RunAsUser runs an operation beside
 * a loop that watches the active window, notes message boxes in boxes_ and passes other windows to
 * the test. Files, Text and Khal then read the directory itself, so results can be checked on disk
 * and not through the store. AppState, StoreConnection and the refresh count are global, so SetUp
 * and TearDown put back the parts used here.
 */
#include "tests/edit/edit_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "app/main_input.h"
#include "app/main_window.h"
#include "core/app_state.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "platform/controls/controls.h"
#include "platform/pim/pim.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"
#include "tests/edit/khal_list.h"

namespace edittest {
namespace {

namespace fs = std::filesystem;

// A window counts as a message box when it has a control with this id, so a dialog under test must
// not use the id itself.
constexpr int kMessageBoxTextId = 100;
// Kept short so that the wait for an idle device looks at `done` again after each try.
constexpr DWORD kIdlePollMs = 20;
constexpr POINT kOk{225, 13};  // the navigation bar's "ok"
constexpr const char16_t* kMainWindowClass = u"EditTestMain";

// A global because the window procedure has no pointer to the fixture; SetUp sets it back to zero
// for each test.
std::atomic<int> refreshCount{0};

// The main window as editing sees it: it counts the refresh requests and
// hands its timers to the program's timer handler (timer 5: the nudge).
LRESULT CALLBACK RecordingMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DB_CEOID_CHANGED) {
        ++refreshCount;
        return 1;
    }
    if (message == WM_TIMER) return OnTimer(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

std::u16string TextOf(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// "{uid}" in the lines stands for the event's UID (in its changed occurrences).
std::string WithUid(std::string lines, const std::string& uid) {
    // The search restarts from the front after each replacement, so the UID must not contain
    // "{uid}" itself or the loop would not end. With "meeting", "UID:{uid}" becomes "UID:meeting";
    // 5 is the placeholder's length.
    for (std::size_t at = lines.find("{uid}"); at != std::string::npos; at = lines.find("{uid}"))
        lines.replace(at, 5, uid);
    return lines;
}

bool IsMessageBox(HWND window) { return GetDlgItem(window, kMessageBoxTextId) != nullptr; }

}  // namespace

void EditTest::SetUp() {
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterProgramResources();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingMainWindow;
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassW(&windowClass);
    mainWindow_ =
        CreateWindowExW(0, kMainWindowClass, u"Pellucan", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    AppState.mainWindow = mainWindow_;
    refreshCount = 0;
}

void EditTest::TearDown() {
    // The store was opened with mainWindow_, so it is closed while that window still exists. The
    // check covers tests that never opened it.
    if (StoreConnection.isOpen) CloseStoreConnection();
    DeleteSettingsBitmaps();
    DestroyWindow(mainWindow_);
    // AppState outlives the test; a leftover handle or clipboard entry would point the next test
    // at things that are gone.
    AppState.mainWindow = nullptr;
    AppState.appointmentToEdit = 0;
    AppState.clipboardCopied = AppState.clipboardCut = 0;
    ScreenTest::TearDown();
}

// The last VEVENT is left for this method to close, so `lines` must not end with END:VEVENT. The
// SUMMARY search covers all of `lines`: one that appears only in a changed occurrence also
// suppresses the default. The stream is a temporary, so the file is complete when the statement
// ends.
void EditTest::AddEvent(const std::string& uid, const std::string& lines) {
    std::ofstream(device_.calendar() / (uid + ".ics"), std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//editing test//EN\r\nBEGIN:VEVENT\r\nUID:"
        << uid << "\r\nDTSTAMP:20240101T000000Z\r\n"
        << (lines.find("SUMMARY:") == std::string::npos ? "SUMMARY:" + uid + "\r\n" : "")
        << WithUid(lines, uid) << "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void EditTest::Start() {
    CreateSettingsKey();
    LoadSettings();
    // A failed ASSERT leaves only this method; the calling test runs on unless it checks for the
    // failure.
    ASSERT_TRUE(OpenStoreConnection(mainWindow_));
}

void EditTest::StartWithOnly(const std::string& uid, const std::string& lines) {
    // The connection is closed before its directory is removed, and Start then opens a new one.
    // OIDs fetched earlier should be looked up again.
    if (StoreConnection.isOpen) CloseStoreConnection();
    fs::remove_all(device_.calendar());
    fs::create_directories(device_.calendar());
    AddEvent(uid, lines);
    Start();
}

void EditTest::SelectDay(int year, int month, int day) {
    AppState.selectedYear = year;
    AppState.selectedMonth = month;
    AppState.selectedDay = day;
}

void EditTest::RunAsUser(const std::function<void()>& action,
                         const std::function<void(HWND)>& onWindow) {
    // Set once the action has returned, so the user loop keeps serving however many windows the
    // action opens in turn.
    std::atomic<bool> done{false};
    testdevice::RunWithUser(
        [&] {
            action();
            done = true;
            return 0;
        },
        [&] {
            // Each window is handled once, even when it becomes active again
            // (after a message box or the input panel).
            std::set<HWND> handled;
            while (!done) {
                HWND active = GetActiveWindow();
                // A window of the action is ready for the user once the device
                // is idle, unless the action has ended meanwhile.
                const auto ready = [&] {
                    while (!done)
                        if (device::WaitUntilIdle(kIdlePollMs)) return true;
                    return false;
                };
                // The order matters: ready() may block, so it comes after the quick tests, and the
                // active window is compared again afterwards. If a message box came up in front
                // during the wait, this window stays unhandled and gets its turn in a later pass.
                if (active != nullptr && !handled.contains(active) && active != mainWindow_ &&
                    ready() && GetActiveWindow() == active) {
                    handled.insert(active);
                    if (IsMessageBox(active)) {
                        // Title, text and owner are read before Return closes the box. For a
                        // top-level popup GetParent gives the owner. The list is not cleared
                        // between calls, so it adds up over one test.
                        boxes_.push_back({TextOf(active),
                                          TextOf(GetDlgItem(active, kMessageBoxTextId)),
                                          GetParent(active)});
                        testdevice::PressKey(VK_RETURN);
                    } else if (onWindow) {
                        onWindow(active);
                    } else {
                        testdevice::Tap(kOk.x, kOk.y);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
}

int EditTest::Refreshes() { return refreshCount; }

// Needs an open store. The collection counts from 1, and the first match ends the loop because oid
// is no longer 0; with duplicate subjects the later ones are not reached.
LONG EditTest::OidOf(const std::u16string& subject) {
    IPOutlookItemCollection* items = nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    int count = 0;
    items->get_Count(&count);
    LONG oid = 0;
    for (int index = 1; index <= count && oid == 0; ++index) {
        IDispatch* item = nullptr;
        items->Item(index, &item);
        auto* appointment = static_cast<IAppointment*>(item);
        BSTR text = nullptr;
        appointment->get_Subject(&text);
        if (std::u16string_view(text) == subject) appointment->get_Oid(&oid);
        // The string and each item belong to the caller, so both are given back in every pass,
        // match or not.
        SysFreeString(text);
        appointment->Release();
    }
    items->Release();
    return oid;
}

std::vector<fs::path> EditTest::Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(device_.calendar()))
        if (entry.is_regular_file() && entry.path().extension() == ".ics")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the result comparable between runs.
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps the CRLF line ends as stored; a file that cannot be opened gives an empty
// string.
std::string EditTest::Text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> EditTest::Khal(const std::string& from, const std::string& to,
                                        const fs::path& folder) const {
    return KhalList(device_.folder() / "khal", folder.empty() ? device_.calendar() : folder, from,
                    to);
}

// The window rectangle is in screen coordinates, as the tap needs. A control from 20 to 80 across
// and 100 to 120 down is tapped at (50, 110).
void EditTest::TapControl(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    testdevice::Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

}  // namespace edittest
