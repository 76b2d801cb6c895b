/*
 * Feeds hand-built SDL events to InputTranslator and compares the device input that comes out,
 * then checks the key table behind VirtualKeyOf. Each sequence runs through a translator of its
 * own, so the pen, the active finger and the window size carry over from event to event but not
 * from one sequence to the next. Describe turns each resulting InputEvent into a short text, which
 * lets a whole sequence be compared as a list of strings.
 */
#include "platform/display/input_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace device {
namespace {

// Small builders of the SDL events a window delivers.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    // SDL_Event is a union whose members all begin with the type, so writing it here also sets
    // event.type.
    event.button.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}
SDL_Event Down(int x, int y) { return Button(SDL_MOUSEBUTTONDOWN, x, y); }
SDL_Event Up(int x, int y) { return Button(SDL_MOUSEBUTTONUP, x, y); }
// A which of SDL_TOUCH_MOUSEID marks a motion that SDL made up from a touch; the default 0 stands
// for a real mouse.
SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}
// SDL gives x and y as fractions of the window from 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.tfinger.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}
SDL_Event Text(const char* text) {
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the field holds, and strncpy fills the rest of that range
    // with zeros, so a short text is terminated.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}
// For a size change data1 and data2 are the new width and height; the other window events used
// here leave them at 0.
SDL_Event Window(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}
SDL_Event Plain(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}
// The event borrows the path, so the buffer has to live until the event has been translated.
SDL_Event Drop(char* path) {
    SDL_Event event{};
    event.drop.type = SDL_DROPFILE;
    event.drop.file = path;
    return event;
}

// Characters and keys are written as decimal numbers, so a UTF-16 unit that is half of a surrogate
// pair can be shown as well.
std::string Describe(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::PenDown:
            return "down " + std::to_string(event.x) + "," + std::to_string(event.y);
        case InputKind::PenMove:
            return "move " + std::to_string(event.x) + "," + std::to_string(event.y);
        case InputKind::PenUp:
            return "up " + std::to_string(event.x) + "," + std::to_string(event.y);
        case InputKind::KeyDown:
            return "keydown " + std::to_string(event.key);
        case InputKind::KeyUp:
            return "keyup " + std::to_string(event.key);
        case InputKind::Character:
            return "char " + std::to_string(event.character);
        case InputKind::Close:
            return "close";
        case InputKind::Activate:
            return "activate";
        case InputKind::Deactivate:
            return "deactivate";
        case InputKind::LowMemory:
            return "lowmemory";
        case InputKind::DropFile:
            return "drop " + event.path;
    }
    return "?";
}

// A writable array because SDL's field is a plain char pointer. It is not heap memory, so
// translating the event must not free it.
char gDroppedPath[] = "/tmp/meeting.ics";

// Window pixels become screen pixels by taking off the picture's corner and dividing by the
// factor, rounding down: (262, 83) gives 2 / 2 and 3 / 2, so 1,1. A finger at 0.5, 0.5 is first
// scaled to (500, 400), which gives 240 / 2 and 320 / 2, so 120,160. A drag to x 2000 would give
// 870 and is held at 239.
struct SequenceCase {
    const char* name;
    std::vector<SDL_Event> events;
    // The complete output in order; an empty list means that the events must produce nothing.
    std::vector<std::string> expected;
};

// A 1000 x 800 window shows the screen at factor 2 from (260, 80).
const SequenceCase kSequences[] = {
    {"a tap", {Down(262, 83), Up(262, 83)}, {"down 1,1", "up 1,1"}},
    {"a drag is clamped to the screen while down",
     {Down(270, 90), Motion(2000, 90), Up(-50, -50)},
     {"down 5,5", "move 239,5", "up 0,0"}},
    {"moves report only new screen pixels",
     {Down(262, 82), Motion(263, 83), Motion(264, 83)},
     {"down 1,1", "move 2,1"}},
    {"a down outside the picture is ignored, and so is what follows",
     {Down(100, 100), Motion(300, 300), Up(300, 300)},
     {}},
    {"moves without the pen down are not reported", {Motion(300, 300)}, {}},
    {"other buttons and SDL's mouse copies of touches are not the stylus",
     {Button(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_RIGHT),
      Button(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
      Motion(310, 310, SDL_TOUCH_MOUSEID)},
     {}},
    {"a finger's position is a fraction of the window",
     {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 7, 0.26f, 0.1f),
      Finger(SDL_FINGERUP, 7, 0.26f, 0.1f)},
     {"down 120,160", "move 0,0", "up 0,0"}},
    {"only the first finger is the stylus",
     {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 2, 0.3f, 0.3f),
      Finger(SDL_FINGERMOTION, 2, 0.4f, 0.4f), Finger(SDL_FINGERUP, 2, 0.4f, 0.4f),
      Motion(300, 300), Up(300, 300), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
     {"down 120,160", "up 120,160"}},
    {"losing the focus lifts the pen",
     {Down(262, 83), Window(SDL_WINDOWEVENT_FOCUS_LOST), Up(262, 83),
      Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
     {"down 1,1", "up 1,1", "deactivate", "activate"}},
    {"a resized window maps through its new picture",
     {Window(SDL_WINDOWEVENT_SIZE_CHANGED, 240, 320), Down(10, 20)},
     {"down 10,20"}},
    {"a held key repeats its KeyDown",
     {Key(SDL_KEYDOWN, SDLK_DOWN), Key(SDL_KEYDOWN, SDLK_DOWN, 1), Key(SDL_KEYUP, SDLK_DOWN)},
     {"keydown 40", "keydown 40", "keyup 40"}},
    {"keys the device lacks are dropped", {Key(SDL_KEYDOWN, SDLK_F1), Key(SDL_KEYUP, SDLK_F1)}, {}},
    {"typed text becomes UTF-16 units",
     {Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")},
     {"char 97", "char 233", "char 8364", "char 55357", "char 56832"}},
    {"the window's close button and a quit signal close",
     {Window(SDL_WINDOWEVENT_CLOSE), Plain(SDL_QUIT)},
     {"close", "close"}},
    {"system events",
     {Plain(SDL_APP_LOWMEMORY), Drop(gDroppedPath), Window(SDL_WINDOWEVENT_EXPOSED)},
     {"lowmemory", "drop /tmp/meeting.ics"}},
};

TEST(InputTranslator, TurnsWindowEventsIntoDeviceInput) {
    for (const SequenceCase& c : kSequences) {
        // Each row assumes this window size until it sends a size change of its own. At 240 x 320
        // the factor is 1 and the corner is (0, 0), so window and screen positions agree.
        InputTranslator translator(1000, 800);
        std::vector<std::string> described;
        // One SDL event can give no input, one or several: losing the focus with the pen down
        // gives "up" and then "deactivate", and the later mouse release gives nothing.
        for (const SDL_Event& event : c.events)
            for (const InputEvent& input : translator.translate(event))
                described.push_back(Describe(input));
        EXPECT_EQ(described, c.expected) << c.name;
    }
}

// A virtualKey of 0 means the device has no such key; the translator sends nothing for F1, which
// is one of these.
struct KeyCase {
    SDL_Keycode sdl;
    UINT virtualKey;
};
// Letters map from SDL's lower-case code to the upper-case one, both Enter keys share 13, and a
// left or right modifier gives the common code.
constexpr KeyCase kKeys[] = {
    {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40}, {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},   {SDLK_SPACE, 32},
    {SDLK_DELETE, 46},   {SDLK_LSHIFT, 16}, {SDLK_RCTRL, 17},    {SDLK_a, 'A'},   {SDLK_z, 'Z'},
    {SDLK_0, '0'},       {SDLK_9, '9'},     {SDLK_HOME, 36},     {SDLK_END, 35},  {SDLK_F1, 0},
    {SDLK_KP_1, 0},
};

TEST(VirtualKeyOf, GivesThePlatformsCodes) {
    for (const KeyCase& c : kKeys)
        EXPECT_EQ(VirtualKeyOf(c.sdl), c.virtualKey) << "SDL key " << c.sdl;
}

}  // namespace
}  // namespace device
