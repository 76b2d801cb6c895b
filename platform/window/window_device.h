// What the window service offers the device's other services (controls,
// shell), beyond the program's calls in window.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/window/window.h"

namespace device {

// Asks the control's parent for the control's colours with a WM_CTLCOLOR*
// message (the parent sets text colour, background mode and font into `dc`)
// and returns the brush to fill the background with; when the parent leaves
// it to the default, the default procedure's answer: black text on white,
// the white stock brush.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);

// Adds a function that registers a service's window classes (BUTTON,
// STATIC, ...). The window service calls each one once, before the first
// class lookup of the process, on the thread that looks up.
void AddClassRegistrar(void (*registerClasses)());

// Called after the active window changes or the text of a top-level window
// changes (the navigation bar shows the active window's title); runs on the
// thread that made the change, with no lock of the window service held.
void SetShellObserver(std::function<void()> changed);

// The device's input (stylus, keys, the presenter's events) is taken from the
// display's queue by the first thread that creates a window: the thread
// that started the display and runs the program's message loop.

// Sets the call that imports a file dropped on the presenter or handed to
// the program (its path, and whom to tell what became of it: called once,
// from any thread, or never for a plain drop); it runs on the input thread
// when that thread retrieves the drop. An empty function refuses such files.
using DropFileHandler =
    std::function<void(const std::string&, std::function<void(const DropAnswer&)>)>;
void SetDropFileHandler(DropFileHandler handler);

// The files the device was started with (the desktop's "Open with", the
// command line): each is imported as a dropped file is, once the program's
// message loop runs; when the program gives way to a running instance
// (SetForegroundWindow on that instance's window), the running instance
// imports them instead. What became of each is printed: on standard output
// when it was imported, on standard error when it was not.
void OpenFilesAtStart(const std::vector<std::string>& paths);
// Once every file given at start has its answer: whether all were imported.
// Nothing while one is unanswered, or when none was given.
std::optional<bool> FilesGivenAtStartImported();

// Whether the program's instance of this device folder serves its windows
// on the single-instance socket; asks without claiming the instance (for
// the companion program, which must never become the instance).
bool InstanceIsRunning();

// Dialog units to pixels, as dialogs and MapDialogRect convert them.
SIZE DialogUnitsToPixels(int cx, int cy);

}  // namespace device
