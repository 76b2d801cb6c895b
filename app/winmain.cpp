// The program's entry: its resources, the window class, the start-up
// sequence and the message loop.
#include "app/main_window.h"
#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/category_props.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "core/wait_cursor.h"
#include "day/day_list.h"
#include "platform/form/form.h"
#include "platform/notify/reminder_service.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

namespace {

constexpr int kExitNoWindowClass = 1;
constexpr int kExitNotStarted = 16;  // another instance runs, or no window
constexpr int kMenuBarAllowance = 24;
constexpr UINT kRollOverPeriodMs = 60000;
constexpr UINT_PTR kBringOwnedWindows = 0x01;

// Only one instance runs: the first one is brought forward instead.
bool AnotherInstanceRuns() {
    HWND running = FindWindowW(kMainWindowName, kMainWindowName);
    if (running == nullptr) return false;
    SetForegroundWindow(
        reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(running) | kBringOwnedWindows));
    return true;
}

// Leaves the menu bar its room below the window; the back buffer has the
// size of what remains.
void FitWindowAndBackBuffer(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int usableHeight = frame.bottom - frame.top - kMenuBarAllowance;
    if (AppState.menuBar != nullptr)
        MoveWindow(window, frame.left, frame.top, width, usableHeight, FALSE);
    CreateBackBuffer(width, usableHeight);
}

bool StartUp(HINSTANCE instance, int showCommand) {
    AppState.instance = instance;
    if (AnotherInstanceRuns()) return false;
    HWND window = CreateWindowExW(0, kMainWindowName, kMainWindowName, WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return false;
    ShowWaitCursor(true);
    // The device's form and reminders live above its store: the program
    // wires them in before its log-on.
    device::form::InstallAppointmentForm();
    device::notify::InstallReminders();
    OpenStoreConnection(window);
    AppState.mainWindow = window;
    FitWindowAndBackBuffer(window);
    CreateSettingsKey();
    LoadSettings();
    SetUpDayRows();
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    LoadMonthNames(AppState.monthNames);
    RequestRepaint();
    AppState.clipboardCopied = 0;
    AppState.clipboardCut = 0;
    AppState.appointmentToEdit = 0;
    AppState.categoryProps = LoadCategoryProps(&AppState.categoryCount);
    AppState.arrowKeyArmed = true;
    ShowWaitCursor(false);
    SetTimer(window, kRollOverTimer, kRollOverPeriodMs, nullptr);
    return true;
}

}  // namespace

// Registering the resources stands for the resource section of a handheld
// executable, present before the program runs.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    RegisterProgramResources();
    if (!RegisterMainWindowClass(instance)) return kExitNoWindowClass;
    int exitCode = kExitNotStarted;
    if (StartUp(instance, showCommand)) {
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        exitCode = static_cast<int>(message.wParam);
    }
    // The class goes with the process on a handheld; here a later start in
    // the same process (a test) registers it again.
    UnregisterClassW(kMainWindowName, instance);
    return exitCode;
}
