// A second program on the device for the single-instance tests.
//   instance_helper serve <code>: shows the window "Pellucan", prints "ready"
//     and exits with <code> once another instance activates it;
//   instance_helper find: exits 16 after raising a running instance's window
//     (the program's rule), 1 when there is none;
//   instance_helper start <code>: the program's start: raises a running
//     instance and exits 16, or else serves as `serve` does (exits 16 when
//     it may make no window);
//   instance_helper socket: prints the path of the instance socket.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"
#include "platform/window/internal.h"
#include "platform/window/window.h"

namespace {

int exitCode = 0;
bool ready = false;

// Once activated by another instance it ends, a moment later, so that the
// answer to the other instance's request still goes out.
LRESULT CALLBACK ServeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && ready)
        SetTimer(window, 1, 100, nullptr);
    if (message == WM_TIMER) PostQuitMessage(exitCode);
    return DefWindowProcW(window, message, wParam, lParam);
}

int Serve() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ServeProc;
    windowClass.lpszClassName = u"Pellucan";
    RegisterClassW(&windowClass);
    if (!CreateWindowExW(0, u"Pellucan", u"Pellucan", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr))
        return 16;             // as the program ends when it cannot make its window
    SetActiveWindow(nullptr);  // as if another program were in front
    ready = true;
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return static_cast<int>(message.wParam);
}

int Find() {
    HWND window = FindWindowW(u"Pellucan", u"Pellucan");
    if (!window) return 1;
    if (!IsWindow(window)) return 2;
    const auto withOwned = reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 0x01);
    return SetForegroundWindow(withOwned) ? 16 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    device::StartDisplay(true);
    int result = 64;
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0) {
        exitCode = std::atoi(argv[2]);
        result = Serve();
    } else if (argc == 2 && std::strcmp(argv[1], "find") == 0) {
        result = Find();
    } else if (argc == 3 && std::strcmp(argv[1], "start") == 0) {
        exitCode = std::atoi(argv[2]);
        result = Find();
        if (result == 1) result = Serve();
    } else if (argc == 2 && std::strcmp(argv[1], "socket") == 0) {
        std::puts(device::window::SocketPath().c_str());
        result = 0;
    }
    device::StopDisplay();
    return result;
}
