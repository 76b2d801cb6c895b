// The device's screen and its input. The screen is a 240 x 320 surface; the
// presenter (an SDL2 window) shows it when a display exists, and the
// headless screen keeps it in memory otherwise. Input from the presenter or
// injected by a test arrives as device input events, which the window
// service turns into window messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/gdi/surface.h"

namespace device {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kNavigationBarHeight = 26;
constexpr int kMenuBarHeight = 26;

enum class InputKind {
    PenDown,     // x, y: the stylus touches the screen (never outside it)
    PenMove,     // x, y: the stylus moves while down (clamped to the screen)
    PenUp,       // x, y (clamped); also when the presenter loses the focus
    KeyDown,     // key: a virtual-key code (VK_LEFT 37 ... VK_DOWN 40, VK_RETURN 13,
                 // 'A'-'Z', '0'-'9'); a held key repeats it
    KeyUp,       // key
    Character,   // character: typed text, one UTF-16 unit each; keys that type
                 // control characters (Return, Backspace, Tab, Escape) come
                 // only as KeyDown: TranslateMessage makes their WM_CHAR
    Close,       // the presenter's close button, or a signal to end
    Activate,    // the presenter's window gained the focus
    Deactivate,  // ... or lost it
    LowMemory,   // the system reports low memory
    DropFile,    // path: a file dropped on the presenter or handed to the program;
                 // answer, when set, is told what became of it
};

// What became of a file given to the program: whether it was imported, and
// the lines that say what it did or why not.
struct DropAnswer {
    bool imported = false;
    std::string text;
};

struct InputEvent {
    InputKind kind;
    int x = 0;
    int y = 0;
    UINT key = 0;
    WCHAR character = 0;
    std::string path{};
    std::function<void(const DropAnswer&)> answer{};
};

// Starts the device's screen: the presenter when a display can be opened
// and headless is not asked for (PELLUCAN_HEADLESS=1, or `headless`), the
// headless screen otherwise. Call on the thread that will run the
// program's message loop (SDL needs its events pumped there). Each start is
// a fresh device: a white screen, no queued input, no beeps counted.
void StartDisplay(bool headless);
void StopDisplay();
bool IsHeadless();

// The screen's pixels. Drawing goes through the GDI service, which touches
// the surface after each change; the presenter shows it when it changed.
Surface& Screen();

// Input queue: the presenter and tests post, the window service takes.
// `SetInputWaker` registers the call that wakes the thread waiting for
// messages when input arrives.
void PostInput(InputEvent event);
std::optional<InputEvent> TakeInput();
void SetInputWaker(std::function<void()> wake);
// Registers the call that a Close event makes on the posting thread before
// it is queued, while the screen still shows what the program is asked to
// close (an empty function removes it).
void SetCloseWatcher(std::function<void()> watcher);
// Whether a Close event was posted since the display started: from then on
// every modal loop of the device ends as its Cancel, so that the program
// can close whatever screen is open.
bool CloseAsked();

// Called by the window service from the message loop of the thread that
// started the display: reads the presenter's events into the input queue
// and presents the screen if it changed (at most once a frame). Does
// nothing headless.
void PumpDisplay();
// How long the message loop may block before calling PumpDisplay again, in
// milliseconds (INFINITE headless, a few milliseconds with a presenter,
// fewer when a changed screen is due to be shown sooner).
DWORD DisplayPollInterval();

// The presenter's cursor: the system's busy cursor while `busy`. This and
// the calls below may come from any thread; the presenter carries them out
// on the display's thread, at once or at its next pump.
void ShowBusyCursor(bool busy);
// Brings the presenter's window to the front (another instance asked).
void RaisePresenter();
// A short tone where audio exists; the headless device counts them.
void Beep();
int BeepCount();

// The desktop clipboard's text: SDL's clipboard while the presenter shows
// the screen and the caller is the display's thread, the device's own
// in-process clipboard otherwise (headless, or another thread).
std::u16string ClipboardText();
void SetClipboardText(std::u16string_view text);

// Where the caret of the text being typed is on the screen, so that the
// desktop's input method shows its candidates beside it. Does nothing
// headless or off the display's thread.
void SetTextInputPlace(const RECT& caret);

// Writes the screen as a PNG file; false when it cannot be written.
bool SaveScreenPng(const std::string& path);

}  // namespace device
