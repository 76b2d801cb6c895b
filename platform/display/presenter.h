// The presenter: an SDL2 window that shows the screen, reads the window's
// events and plays the beep. Lives on the thread that started the display
// and is used only there.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/input_translation.h"

namespace device {

// Owns SDL's initialisation of one subsystem.
class SdlSubsystem {
public:
    explicit SdlSubsystem(Uint32 flags) : flags_(flags) {}
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    // The last subsystem out also lets SDL release what it holds for all of
    // them (its system bus connection, hints).
    ~SdlSubsystem() {
        SDL_QuitSubSystem(flags_);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

private:
    Uint32 flags_;
};

// The beep: a short sine tone queued on an audio device.
class Tone {
public:
    // Null when no audio device can be opened.
    static std::unique_ptr<Tone> Open();
    Tone(std::unique_ptr<SdlSubsystem> audio, SDL_AudioDeviceID device, int sampleRate);
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;
    ~Tone() { SDL_CloseAudioDevice(device_); }

    void play();

private:
    std::unique_ptr<SdlSubsystem> audio_;
    SDL_AudioDeviceID device_;
    std::vector<float> samples_;
};

class Presenter {
public:
    // Opens the window; null when no display can be opened.
    static std::unique_ptr<Presenter> Open();

    // The input that the window's events since the last call make.
    std::vector<InputEvent> readInput();
    // Shows the screen when it changed or the window needs repainting; a
    // change within a frame's time of the last showing waits for a later
    // call, so that a picture drawn piece by piece is shown once a frame.
    void present(const Surface& screen);
    // How long until a change that waits is due, in milliseconds; INFINITE
    // when none waits.
    DWORD untilDue() const;
    void showBusyCursor(bool busy);
    void raise();
    // Plays the tone where audio exists (opened on the first beep).
    void beep();
    // The caret's place on the device's screen, for the input method.
    void setTextInputPlace(const RECT& caret);
    // The desktop's clipboard, as UTF-8 text.
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

    struct SdlFree {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
        void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
    };
    Presenter(std::unique_ptr<SdlSubsystem> video, std::unique_ptr<SDL_Window, SdlFree> window,
              std::unique_ptr<SDL_Renderer, SdlFree> renderer,
              std::unique_ptr<SDL_Texture, SdlFree> texture);

private:
    void noteRepaint(const SDL_Event& event);

    // Released in reverse order: the window before SDL's video subsystem.
    std::unique_ptr<SdlSubsystem> video_;
    std::unique_ptr<SDL_Window, SdlFree> window_;
    std::unique_ptr<SDL_Renderer, SdlFree> renderer_;
    std::unique_ptr<SDL_Texture, SdlFree> texture_;
    std::unique_ptr<SDL_Cursor, SdlFree> arrowCursor_;
    std::unique_ptr<SDL_Cursor, SdlFree> busyCursor_;
    std::unique_ptr<Tone> tone_;
    bool toneTried_ = false;
    InputTranslator translator_;
    bool needsRepaint_ = true;
    std::uint64_t presentedGeneration_ = 0;
    std::chrono::steady_clock::time_point presentedAt_{};
    bool waiting_ = false;  // a change waits for its frame
};

}  // namespace device
