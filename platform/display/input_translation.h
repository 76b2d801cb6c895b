// Turns the presenter's SDL events into device input events: the left mouse
// button and the first finger are the stylus, keys become virtual keys,
// text input becomes UTF-16 characters. Keeps the little state this needs
// (the window's size, whether the pen is down and which finger holds it).
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/picture_geometry.h"

namespace device {

class InputTranslator {
public:
    InputTranslator(int windowWidth, int windowHeight) { setWindowSize(windowWidth, windowHeight); }

    // The window's size in the coordinates of its pointer events.
    void setWindowSize(int width, int height);
    const PictureRect& picture() const { return picture_; }

    // Window size changes update the picture and yield no input.
    std::vector<InputEvent> translate(const SDL_Event& event);

private:
    std::vector<InputEvent> penDown(int windowX, int windowY, std::optional<SDL_FingerID> finger);
    std::vector<InputEvent> penMove(int windowX, int windowY);
    std::vector<InputEvent> penUp(int windowX, int windowY);
    std::vector<InputEvent> penUpWhereItIs();
    std::vector<InputEvent> mouseButton(const SDL_MouseButtonEvent& button);
    std::vector<InputEvent> finger(const SDL_TouchFingerEvent& finger);
    std::vector<InputEvent> window(const SDL_WindowEvent& window);

    int windowWidth_ = 0;
    int windowHeight_ = 0;
    PictureRect picture_{};
    bool penIsDown_ = false;
    std::optional<SDL_FingerID> penFinger_;  // none while the mouse holds the pen
    POINT lastPen_{};
};

// The virtual key of an SDL key, or 0 for keys the device does not have.
UINT VirtualKeyOf(SDL_Keycode key);

}  // namespace device
