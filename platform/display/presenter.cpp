#include "platform/display/presenter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace device {
namespace {

constexpr const char* kWindowTitle = "Pellucan";
constexpr SDL_Color kLetterbox = {0x30, 0x30, 0x30, 0xFF};  // neutral dark grey
constexpr int kToneSampleRate = 44100;
constexpr double kToneHertz = 880.0;
constexpr double kToneSeconds = 0.1;
constexpr float kToneVolume = 0.25f;
// While a picture is being drawn, the window shows it at most this often:
// each showing copies and scales the whole screen.
constexpr std::chrono::milliseconds kFrameInterval{16};

// Either the X11 or the Wayland variable is enough. A variable set to an empty string counts as
// unset.
bool DisplayIsNamed() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// SDL falls back to drivers that show nothing when the named display cannot
// be opened; those are no display for the presenter.
bool ShowsAnything(const char* videoDriver) {
    return videoDriver != nullptr && std::strcmp(videoDriver, "offscreen") != 0 &&
           std::strcmp(videoDriver, "dummy") != 0;
}

// The guard is made only after SDL reports success, so each SDL_QuitSubSystem in its destructor
// answers exactly one successful start.
std::unique_ptr<SdlSubsystem> InitSubsystem(Uint32 flags) {
    if (SDL_InitSubSystem(flags) != 0) return nullptr;
    return std::make_unique<SdlSubsystem>(flags);
}

// alsa-lib reports every step of a failed search for a sound card on
// standard error, once for each attempt to open one; without a card the beep
// is silent, and so is the start. The library stays loaded for SDL, which
// finds the same one by its name.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
    using SetErrorHandler = int (*)(decltype(&IgnoreAlsaError));
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
}

int ScaleForDisplay() {
    // Preset to the unscaled screen size, which stands if SDL cannot tell the usable bounds. The
    // video subsystem must already be running for the query.
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    return InitialScale(std::getenv("PELLUCAN_SCALE"), usable.w, usable.h);
}

// A sine with a short fade at both ends, so the tone starts and stops
// without a click.
std::vector<float> ToneSamples(int sampleRate) {
    // At 44100 Hz this is 4410 samples, and the fade below is 44100 / 200 = 220 samples, about 5
    // ms at each end.
    const int count = static_cast<int>(sampleRate * kToneSeconds);
    const int fade = sampleRate / 200;
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The smallest of the three wins: the rise from the start, the fall towards the end, and
        // 1.0 between them. With a fade of 220, sample 110 has half volume, and the first and last
        // samples are zero.
        double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        double phase = 2 * std::numbers::pi * kToneHertz * i / sampleRate;
        samples[static_cast<std::size_t>(i)] =
            kToneVolume * static_cast<float>(envelope * std::sin(phase));
    }
    return samples;
}

}  // namespace

std::unique_ptr<Tone> Tone::Open() {
    SilenceAlsaErrors();
    std::unique_ptr<SdlSubsystem> audio = InitSubsystem(SDL_INIT_AUDIO);
    if (!audio) return nullptr;
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) return nullptr;
    return std::make_unique<Tone>(std::move(audio), device, kToneSampleRate);
}

// Takes over an open device. The samples are computed once here and queued again for each beep.
// The destructor closes the device before audio_ lets the subsystem go.
Tone::Tone(std::unique_ptr<SdlSubsystem> audio, SDL_AudioDeviceID device, int sampleRate)
    : audio_(std::move(audio)), device_(device), samples_(ToneSamples(sampleRate)) {}

void Tone::play() {
    // A new beep replaces one still sounding rather than queueing behind it.
    SDL_ClearQueuedAudio(device_);
    // The length is in bytes, not samples: 4410 floats make 17640.
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(float)));
    // SDL opens a device paused, so the first beep would stay silent without this. On later beeps
    // it changes nothing.
    SDL_PauseAudioDevice(device_, 0);
}

std::unique_ptr<Presenter> Presenter::Open() {
    // Tested before SDL starts, so that without a named display neither the hints nor the video
    // subsystem are touched.
    if (!DisplayIsNamed()) return nullptr;
    // The window's close button is the program's WM_CLOSE, not SDL's quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Keeps SDL from making touch events out of mouse events, so one click does not arrive in two
    // forms.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // An input method composing text (Chinese, Japanese, Korean) shows its
    // own candidates; the composed text arrives as typed text.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    std::unique_ptr<SdlSubsystem> video = InitSubsystem(SDL_INIT_VIDEO);
    if (!video || !ShowsAnything(SDL_GetCurrentVideoDriver())) return nullptr;

    int factor = ScaleForDisplay();
    // The owners are locals declared in order of dependence, so an early return below frees them
    // in reverse, ending with the video subsystem.
    std::unique_ptr<SDL_Window, SdlFree> window(
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth * factor, kScreenHeight * factor, SDL_WINDOW_RESIZABLE));
    if (!window) return nullptr;
    std::unique_ptr<SDL_Renderer, SdlFree> renderer(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) return nullptr;
    // The texture keeps the device's own resolution. Enlarging happens when present copies it to
    // the window.
    std::unique_ptr<SDL_Texture, SdlFree> texture(
        SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          kScreenWidth, kScreenHeight));
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    // Typed text of every language, composed by the desktop's input method.
    SDL_StartTextInput();
    return std::make_unique<Presenter>(std::move(video), std::move(window), std::move(renderer),
                                       std::move(texture));
}

Presenter::Presenter(std::unique_ptr<SdlSubsystem> video,
                     std::unique_ptr<SDL_Window, SdlFree> window,
                     std::unique_ptr<SDL_Renderer, SdlFree> renderer,
                     std::unique_ptr<SDL_Texture, SdlFree> texture)
    : video_(std::move(video)),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      texture_(std::move(texture)),
      arrowCursor_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
      busyCursor_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT)),
      translator_(0, 0) {
    // The desktop may grant another size than the one asked for, so the translator gets the real
    // one before any size event arrives.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    translator_.setWindowSize(width, height);
}

std::vector<InputEvent> Presenter::readInput() {
    std::vector<InputEvent> input;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        noteRepaint(event);
        for (InputEvent& translated : translator_.translate(event))
            input.push_back(std::move(translated));
        // SDL leaves the string of a drop event to the receiver to free. This comes after the
        // translation, which is still handed the event.
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
    }
    return input;
}

void Presenter::noteRepaint(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        // After these the window's contents may be lost or the picture may have moved, so present
        // must draw even if the screen's generation is unchanged.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            needsRepaint_ = true;
            break;
        default:
            break;
    }
}

void Presenter::present(const Surface& screen) {
    // Read the generation before copying: a change made during the copy
    // shows at the next pump.
    std::uint64_t generation = screen.generation();
    if (!needsRepaint_ && generation == presentedGeneration_) return;
    const auto now = std::chrono::steady_clock::now();
    waiting_ = !needsRepaint_ && now - presentedAt_ < kFrameInterval;
    if (waiting_) return;
    {
        std::lock_guard hold(screen.lock());
        SDL_UpdateTexture(texture_.get(), nullptr, screen.row(0),
                          kScreenWidth * static_cast<int>(sizeof(Pixel)));
    }
    const PictureRect& picture = translator_.picture();
    SDL_Rect destination{picture.x, picture.y, kScreenWidth * picture.factor,
                         kScreenHeight * picture.factor};
    SDL_SetRenderDrawColor(renderer_.get(), kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &destination);
    SDL_RenderPresent(renderer_.get());
    presentedGeneration_ = generation;
    presentedAt_ = now;
    needsRepaint_ = false;
}

DWORD Presenter::untilDue() const {
    if (!waiting_) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        presentedAt_ + kFrameInterval - std::chrono::steady_clock::now());
    return static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0));
}

void Presenter::showBusyCursor(bool busy) {
    SDL_Cursor* cursor = busy ? busyCursor_.get() : arrowCursor_.get();
    // A cursor the system could not supply is null, and the current one then stays.
    if (cursor != nullptr) SDL_SetCursor(cursor);
}

void Presenter::raise() {
    if (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_.get());
    SDL_RaiseWindow(window_.get());
}

void Presenter::setTextInputPlace(const RECT& caret) {
    const PictureRect& picture = translator_.picture();
    // Maps screen pixels to window pixels. With the picture at (10, 20) and factor 2, a caret from
    // (5, 8) to (6, 20) becomes a place at (20, 36), 2 wide and 24 high.
    SDL_Rect place{picture.x + caret.left * picture.factor, picture.y + caret.top * picture.factor,
                   (caret.right - caret.left) * picture.factor,
                   (caret.bottom - caret.top) * picture.factor};
    SDL_SetTextInputRect(&place);
}

std::string Presenter::clipboardText() const {
    // SDL hands over a string that the caller must free, so it is copied first. Null reads as
    // empty text.
    char* text = SDL_GetClipboardText();
    std::string copied = text ? text : "";
    SDL_free(text);
    return copied;
}

void Presenter::setClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void Presenter::beep() {
    if (!toneTried_) {
        // Set before the attempt, so a failed opening is not repeated and later beeps stay silent.
        toneTried_ = true;
        tone_ = Tone::Open();
    }
    if (tone_) tone_->play();
}

}  // namespace device
