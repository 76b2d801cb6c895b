/*
 * Turns each SDL event into none, one or several device input events, with one pen shared by the
 * mouse and the fingers. translate dispatches by event type; mouse and finger events meet in
 * penDown, penMove and penUp, which map window points through the current picture. A PenUp comes
 * only after an accepted PenDown. The window's size has to be kept current, because finger
 * positions and the picture are both computed from it.
 */
#include "platform/display/input_translation.h"

#include <cmath>

#include "platform/base/keys.h"
#include "platform/base/text.h"

namespace device {
namespace {

struct KeyMapping {
    SDL_Keycode sdl;
    UINT virtualKey;
};
constexpr KeyMapping kKeys[] = {
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},          {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},     {SDLK_RETURN, VK_RETURN},  {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},   {SDLK_DELETE, VK_DELETE},  {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},  {SDLK_LCTRL, VK_CONTROL},  {SDLK_RCTRL, VK_CONTROL},
    {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},
};

// A finger's position is a fraction of the window's size.
int WindowCoordinate(float fraction, int windowSize) {
    // Rounds down, not toward zero: -0.001 of a 480-pixel window is -0.48 and gives -1, outside
    // the window, where a plain cast would give 0.
    return static_cast<int>(std::floor(fraction * static_cast<float>(windowSize)));
}

InputEvent Event(InputKind kind) { return InputEvent{kind}; }

InputEvent PenEvent(InputKind kind, POINT point) {
    InputEvent event{kind};
    event.x = point.x;
    event.y = point.y;
    return event;
}

InputEvent KeyEvent(InputKind kind, UINT key) {
    InputEvent event{kind};
    event.key = key;
    return event;
}

std::vector<InputEvent> KeyEvents(const SDL_KeyboardEvent& key) {
    UINT virtualKey = VirtualKeyOf(key.keysym.sym);
    if (virtualKey == 0) return {};
    // A held key repeats its SDL_KEYDOWN, which repeats KeyDown as the
    // platform repeats WM_KEYDOWN.
    return {KeyEvent(key.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp, virtualKey)};
}

std::vector<InputEvent> CharacterEvents(const char* text) {
    std::vector<InputEvent> events;
    // A character beyond U+FFFF becomes two events, its high surrogate before its low one: U+1F600
    // arrives as 0xD83D, then 0xDE00.
    for (char16_t unit : FromUtf8(text)) {
        InputEvent event{InputKind::Character};
        event.character = unit;
        events.push_back(event);
    }
    return events;
}

std::vector<InputEvent> DropEvent(const char* path) {
    if (path == nullptr) return {};
    InputEvent event{InputKind::DropFile};
    // Copies the path, since the presenter frees SDL's string once translate has returned.
    event.path = path;
    return {event};
}

}  // namespace

UINT VirtualKeyOf(SDL_Keycode key) {
    // SDL's letter keycodes are the lower-case characters, virtual keys the upper-case ones:
    // SDLK_c is 2 past SDLK_a, giving 'A' + 2 = 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<UINT>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<UINT>(key - SDLK_0);
    for (const KeyMapping& mapping : kKeys)
        if (mapping.sdl == key) return mapping.virtualKey;
    return 0;
}

void InputTranslator::setWindowSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
    picture_ = FitPicture(width, height);
}

std::vector<InputEvent> InputTranslator::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return mouseButton(event.button);
        // While a finger holds the pen, a real mouse is ignored too, or its motion would pull the
        // pen away from the finger.
        case SDL_MOUSEMOTION:
            // Touch arrives as finger events; SDL's mouse copies of them
            // would move the pen twice.
            if (event.motion.which == SDL_TOUCH_MOUSEID || penFinger_) return {};
            return penMove(event.motion.x, event.motion.y);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return finger(event.tfinger);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return KeyEvents(event.key);
        case SDL_TEXTINPUT:
            return CharacterEvents(event.text.text);
        case SDL_WINDOWEVENT:
            return window(event.window);
        case SDL_QUIT:
            return {Event(InputKind::Close)};  // a signal asked the program to end
        case SDL_APP_LOWMEMORY:
            return {Event(InputKind::LowMemory)};
        case SDL_DROPFILE:
            return DropEvent(event.drop.file);
        default:
            return {};
    }
}

std::vector<InputEvent> InputTranslator::mouseButton(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) return {};
    if (button.type == SDL_MOUSEBUTTONDOWN) return penDown(button.x, button.y, std::nullopt);
    // penUp does not ask who holds the pen, so a mouse release during a finger's stroke has to
    // stop here. A press needs no such test, as penDown refuses it.
    if (penFinger_) return {};
    return penUp(button.x, button.y);
}

// A second finger changes nothing: penDown refuses it, penFinger_ keeps the first id, and its
// later motion and lift fail the test below.
std::vector<InputEvent> InputTranslator::finger(const SDL_TouchFingerEvent& finger) {
    int x = WindowCoordinate(finger.x, windowWidth_);
    int y = WindowCoordinate(finger.y, windowHeight_);
    if (finger.type == SDL_FINGERDOWN) return penDown(x, y, finger.fingerId);
    // Only the finger that put the pen down moves and lifts it.
    if (!penFinger_ || *penFinger_ != finger.fingerId) return {};
    return finger.type == SDL_FINGERMOTION ? penMove(x, y) : penUp(x, y);
}

std::vector<InputEvent> InputTranslator::window(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            setWindowSize(window.data1, window.data2);
            return {};
        case SDL_WINDOWEVENT_CLOSE:
            return {Event(InputKind::Close)};
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return {Event(InputKind::Activate)};
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // The button's release may go to another window: lift the pen
            // here so that it is not held down for ever.
            std::vector<InputEvent> events = penUpWhereItIs();
            // Comes after the PenUp, so that the stroke ends before the program hears of the lost
            // focus; with the pen already up, this is the sole event.
            events.push_back(Event(InputKind::Deactivate));
            return events;
        }
        default:
            return {};
    }
}

std::vector<InputEvent> InputTranslator::penDown(int windowX, int windowY,
                                                 std::optional<SDL_FingerID> finger) {
    if (penIsDown_) return {};
    std::optional<POINT> point = ScreenPointAt(picture_, windowX, windowY);
    // No state has changed yet, so a press on the letterbox leaves the pen up, and dragging from
    // there into the picture starts no stroke.
    if (!point) return {};
    penIsDown_ = true;
    penFinger_ = finger;
    lastPen_ = *point;
    return {PenEvent(InputKind::PenDown, *point)};
}

std::vector<InputEvent> InputTranslator::penMove(int windowX, int windowY) {
    if (!penIsDown_) return {};
    // With factor 2 and the picture at x 0, window x 10 and 11 both give 5, while x 500 gives 250,
    // clamped to 239.
    POINT point = ClampedScreenPointAt(picture_, windowX, windowY);
    // Several window pixels make one screen pixel: report changes only.
    if (point.x == lastPen_.x && point.y == lastPen_.y) return {};
    lastPen_ = point;
    return {PenEvent(InputKind::PenMove, point)};
}

std::vector<InputEvent> InputTranslator::penUp(int windowX, int windowY) {
    if (!penIsDown_) return {};
    lastPen_ = ClampedScreenPointAt(picture_, windowX, windowY);
    return penUpWhereItIs();
}

std::vector<InputEvent> InputTranslator::penUpWhereItIs() {
    // After a lost focus has lifted the pen, the late button release finds it up and yields no
    // second PenUp.
    if (!penIsDown_) return {};
    penIsDown_ = false;
    penFinger_.reset();
    return {PenEvent(InputKind::PenUp, lastPen_)};
}

}  // namespace device
