/*
 * Keeps the device's one screen, input queue, clipboard and optional presenter window in a single
 * state object that the functions here share. Input enters through PostInput, which queues it and
 * wakes the waiting thread, and leaves in the same order through TakeInput. PumpDisplay ties the
 * presenter to this state by carrying out stored wishes, posting its events and showing the
 * screen. StartDisplay has to come first, since it records the calling thread as the display's and
 * decides whether there is a presenter.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/text.h"
#include "platform/display/presenter.h"

namespace device {
namespace {

constexpr Pixel kWhite = 0xFFFFFF;
constexpr DWORD kPresenterPollMs = 8;

enum CursorWish : int { kNoCursorWish = -1, kArrowWish = 0, kBusyWish = 1 };

// The display's state. The screen carries its own lock. `inputLock` guards
// the input queue, the waker and the close watcher, where the posting threads meet the thread
// that runs the display. The presenter belongs to that thread alone; other
// threads leave their wishes (cursor, raise, beeps) in the atomics, which
// the next pump carries out.
struct DisplayState {
    Surface screen{kScreenWidth, kScreenHeight, kWhite};
    std::mutex inputLock;
    std::deque<InputEvent> input;
    std::function<void()> waker;
    std::function<void()> closeWatcher;
    std::unique_ptr<Presenter> presenter;
    // Until StartDisplay sets it, this holds the id of no thread, so OnDisplayThread is false for
    // every caller.
    std::atomic<std::thread::id> displayThread;
    std::atomic<bool> headless{true};
    std::atomic<int> beeps{0};
    std::atomic<int> pendingTones{0};
    std::atomic<int> cursorWish{kNoCursorWish};
    std::atomic<bool> raiseWish{false};
    std::atomic<bool> closeAsked{false};
    std::mutex clipboardLock;
    std::u16string clipboard;  // the headless device's clipboard
};

DisplayState& State() {
    static DisplayState state;
    return state;
}

bool HeadlessAsked() {
    const char* value = std::getenv("PELLUCAN_HEADLESS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool OnDisplayThread() { return State().displayThread.load() == std::this_thread::get_id(); }

void ClearScreen(Surface& screen) {
    {
        std::lock_guard hold(screen.lock());
        for (int y = 0; y < screen.height(); ++y)
            std::fill_n(screen.row(y), screen.width(), kWhite);
    }
    screen.touch();
}

// Carries out what other threads asked of the presenter.
void CarryOutWishes(Presenter& presenter) {
    DisplayState& state = State();
    // Each exchange takes a wish and clears it in one step, so one made by another thread in
    // between stays for the next call.
    int cursor = state.cursorWish.exchange(kNoCursorWish);
    if (cursor != kNoCursorWish) presenter.showBusyCursor(cursor == kBusyWish);
    if (state.raiseWish.exchange(false)) presenter.raise();
    // Three beeps since the last call sound as one tone, while BeepCount still rises by three.
    if (state.pendingTones.exchange(0) > 0) presenter.beep();
}

}  // namespace

// Resets the state of an earlier run except the waker and the close watcher, which stay
// registered.
void StartDisplay(bool headless) {
    DisplayState& state = State();
    state.presenter.reset();
    ClearScreen(state.screen);
    {
        std::lock_guard hold(state.inputLock);
        state.input.clear();
    }
    state.beeps = 0;
    state.pendingTones = 0;
    state.cursorWish = kNoCursorWish;
    state.raiseWish = false;
    state.closeAsked = false;
    {
        std::lock_guard hold(state.clipboardLock);
        state.clipboard.clear();
    }
    state.displayThread = std::this_thread::get_id();
    const bool presenterWanted = !headless && !HeadlessAsked();
    if (presenterWanted) state.presenter = Presenter::Open();
    // Presenter::Open returns null when it fails, so asking for headless and failing to open a
    // window end in the same state.
    state.headless = state.presenter == nullptr;
    // Otherwise a start without a display would look like a hang.
    if (presenterWanted && state.headless)
        std::fputs("pellucan: no display could be opened; running headless\n", stderr);
}

void StopDisplay() {
    DisplayState& state = State();
    state.presenter.reset();
    state.headless = true;
}

bool IsHeadless() { return State().headless; }

Surface& Screen() { return State().screen; }

void PostInput(InputEvent event) {
    DisplayState& state = State();
    if (event.kind == InputKind::Close) {
        // Set before the watcher runs and before the event is queued, so whoever is called or
        // woken by this Close already finds CloseAsked true.
        state.closeAsked = true;
        std::function<void()> watcher;
        {
            std::lock_guard hold(state.inputLock);
            // Copied under the lock and called after it is released: a watcher that posts input or
            // registers another one would otherwise lock the same non-recursive mutex twice.
            watcher = state.closeWatcher;
        }
        if (watcher) watcher();
    }
    std::function<void()> wake;
    {
        std::lock_guard hold(state.inputLock);
        state.input.push_back(std::move(event));
        wake = state.waker;
    }
    // Outside the lock: the waker may take locks of its own.
    if (wake) wake();
}

std::optional<InputEvent> TakeInput() {
    DisplayState& state = State();
    std::lock_guard hold(state.inputLock);
    if (state.input.empty()) return std::nullopt;
    InputEvent event = std::move(state.input.front());
    state.input.pop_front();
    return event;
}

void SetInputWaker(std::function<void()> wake) {
    DisplayState& state = State();
    std::lock_guard hold(state.inputLock);
    state.waker = std::move(wake);
}

void SetCloseWatcher(std::function<void()> watcher) {
    DisplayState& state = State();
    std::lock_guard hold(state.inputLock);
    state.closeWatcher = std::move(watcher);
}

bool CloseAsked() { return State().closeAsked; }

void PumpDisplay() {
    DisplayState& state = State();
    // The thread test comes first so that other threads do not read the presenter pointer, which
    // no lock guards.
    if (!OnDisplayThread() || !state.presenter) return;
    CarryOutWishes(*state.presenter);
    for (InputEvent& event : state.presenter->readInput()) PostInput(std::move(event));
    state.presenter->present(state.screen);
}

DWORD DisplayPollInterval() {
    DisplayState& state = State();
    if (IsHeadless()) return INFINITE;
    if (!OnDisplayThread() || !state.presenter) return kPresenterPollMs;
    // untilDue is INFINITE when no frame is held back, which leaves 8 ms; a changed screen due in
    // 3 ms shortens the wait to 3.
    return std::min(kPresenterPollMs, state.presenter->untilDue());
}

void ShowBusyCursor(bool busy) {
    DisplayState& state = State();
    state.cursorWish = busy ? kBusyWish : kArrowWish;
    // On the display's thread the wish just stored is taken back out at once, with any others
    // still pending.
    if (OnDisplayThread() && state.presenter) CarryOutWishes(*state.presenter);
}

void RaisePresenter() {
    DisplayState& state = State();
    state.raiseWish = true;
    if (OnDisplayThread() && state.presenter) CarryOutWishes(*state.presenter);
}

void Beep() {
    DisplayState& state = State();
    ++state.beeps;
    // Headless beeps are counted but leave no tone pending, since there is no presenter to take
    // it.
    if (state.headless) return;
    ++state.pendingTones;
    if (OnDisplayThread() && state.presenter) CarryOutWishes(*state.presenter);
}

int BeepCount() { return State().beeps; }

void SetTextInputPlace(const RECT& caret) {
    DisplayState& state = State();
    if (OnDisplayThread() && state.presenter) state.presenter->setTextInputPlace(caret);
}

std::u16string ClipboardText() {
    DisplayState& state = State();
    // Text set from another thread stays in the in-process string, which the display's thread does
    // not read while it has a presenter.
    if (OnDisplayThread() && state.presenter) return FromUtf8(state.presenter->clipboardText());
    std::lock_guard hold(state.clipboardLock);
    return state.clipboard;
}

void SetClipboardText(std::u16string_view text) {
    DisplayState& state = State();
    if (OnDisplayThread() && state.presenter) {
        state.presenter->setClipboardText(ToUtf8(text));
        return;
    }
    std::lock_guard hold(state.clipboardLock);
    state.clipboard = text;
}

}  // namespace device
