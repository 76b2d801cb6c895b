// The colour picker: its swatches, its slider and what it answers.
#include "options/colour_picker.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/controls/trackbar.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"

namespace {

// A fill covers 17 pixels, both ends included, and repeats every 22: swatch 0 spans 8 to 24,
// swatch 6 spans 140 to 156, and the second row 30 to 46. One pixel further is already outline.
TEST(PickerSwatchAt, FindsTheFillOfEachSwatchButNotItsOutlineOrTheGaps) {
    constexpr struct {
        int x, y, swatch;
    } kCases[] = {
        {8, 8, 0},     {24, 24, 0},   {16, 16, 0},  {7, 16, -1},   {25, 16, -1},  // outline
        {27, 16, -1},                                                             // gap
        {30, 8, 1},    {140, 8, 6},   {156, 24, 6}, {157, 24, -1}, {8, 30, 7},
        {146, 40, 13}, {146, 47, -1}, {80, 60, -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(PickerSwatchAt(c.x, c.y), c.swatch) << c.x << "," << c.y;
}

// The picker opened on its own, as the pages open it.
class ColorPickerTest : public options_test::SheetTest {
protected:
    // Shows the picker on `initial` while `user` works it; answers its colour.
    // The thread goes on answering messages after the picker until the user
    // is done, as the page under the picker would.
    COLORREF RunPicker(COLORREF initial, const std::function<void()>& user) {
        COLORREF chosen = initial;
        // Zero means that the window thread has not started yet; the user's side waits on this
        // before posting to it.
        std::atomic<DWORD> uiThread{0};
        testdevice::RunWithUser(
            [&] {
                uiThread = GetCurrentThreadId();
                // A window of the program to own it, as a page does.
                HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP | WS_VISIBLE, 0, 26,
                                             240, 268, nullptr, nullptr, nullptr, nullptr);
                // Returns only once the picker has closed, so the loop below takes over the
                // thread's messages from there.
                chosen = ColorPicker(owner, initial);
                MSG message;
                while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
                DestroyWindow(owner);
                return 0;
            },
            [&] {
                // Ends the window thread however the user's part is left, including the early
                // return when no picker appears. It cancels a picker still open, then posts
                // WM_QUIT, without which the message loop would never finish and RunPicker would
                // hang.
                struct Closing {
                    std::atomic<DWORD>& uiThread;
                    ~Closing() {
                        if (HWND picker = Picker()) PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                        // The thread's id is needed as the target of WM_QUIT, so it must be known
                        // first.
                        testdevice::WaitFor([this] { return uiThread != 0; });
                        PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
                    }
                } closing{uiThread};
                if (!testdevice::WaitFor([] { return Picker() != nullptr; })) return;
                Idle();
                user();
            });
        return chosen;
    }
    static HWND Picker() { return TopWindow(u"Color Picker"); }
    static void TapPicker(int x, int y) {
        POINT point = {x, y};
        ClientToScreen(Picker(), &point);
        testdevice::Tap(point.x, point.y);
        Idle();
    }
    // Seven swatches to a row: swatch 12 is column 5 of row 1, tapped at (126, 38).
    static void TapSwatch(int swatch) { TapPicker(16 + 22 * (swatch % 7), 16 + 22 * (swatch / 7)); }
    static int Slider() {
        return static_cast<int>(SendDlgItemMessageW(Picker(), IDC_LIGHTNESS, TBM_GETPOS, 0, 0));
    }
    // The slider moved by the user: its position, then its notification.
    static void MoveSlider(int position) {
        // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that a real
        // drag would cause is sent by hand, with the slider's handle in its last parameter.
        HWND slider = GetDlgItem(Picker(), IDC_LIGHTNESS);
        SendMessageW(slider, TBM_SETPOS, TRUE, position);
        SendMessageW(Picker(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(slider));
        Idle();
    }
    static void Press(int button) { TapWindow(GetDlgItem(Picker(), button)); }
    static COLORREF Preview() { return ColorAt(Picker(), 80, 70); }
};

// Each case opens a fresh picker, because moving the slider changes the colour it holds. Pure red
// has lightness 0.5, hence the starting position of 120.
TEST_F(ColorPickerTest, OpensOnTheColoursLightnessAndTheSliderRunsItFromBlackToWhite) {
    constexpr struct {
        int slider;
        COLORREF expected;
    } kCases[] = {{240, RGB(255, 255, 255)}, {0, RGB(0, 0, 0)}, {60, RGB(127, 0, 0)}};
    for (const auto& c : kCases) {
        const COLORREF chosen = RunPicker(RGB(255, 0, 0), [&] {
            EXPECT_EQ(Slider(), 120);
            EXPECT_EQ(Preview(), RGB(255, 0, 0));
            MoveSlider(c.slider);
            EXPECT_EQ(Preview(), c.expected);
            Press(IDC_PICKER_OK);
        });
        EXPECT_EQ(chosen, c.expected) << c.slider;
    }
}

TEST_F(ColorPickerTest, CancelAnswersTheInitialColourWhateverWasTried) {
    const COLORREF chosen = RunPicker(RGB(10, 20, 30), [] {
        TapSwatch(12);  // white
        MoveSlider(100);
        Press(IDC_PICKER_CANCEL);
    });
    EXPECT_EQ(chosen, RGB(10, 20, 30));
}

TEST_F(ColorPickerTest, ASwatchIsTheNewBaseAndATapBesideItOnlyResetsTheSlider) {
    const COLORREF chosen = RunPicker(RGB(255, 255, 255), [] {
        TapSwatch(5);
        // Lightness is (255 + 64) / 510 = 0.6255, and times 240 that is 150.1, cut to 150.
        EXPECT_EQ(Slider(), 150);
        // The swatch's exact colour is shown, not one worked out again from the slider: lightness
        // 150/240 would turn the blue of 64 into 63.
        EXPECT_EQ(Preview(), RGB(255, 128, 64));
        MoveSlider(60);
        TapPicker(27, 16);  // between swatches 0 and 1
        // At 60 the colour became (127, 42, 0), whose lightness of 127/510 gives 59.8. The miss
        // moves the thumb to 59 but leaves the colour alone, as the preview and the final answer
        // confirm.
        EXPECT_EQ(Slider(), 59) << "the lightness of the slid colour, truncated";
        EXPECT_EQ(Preview(), RGB(127, 42, 0));
        Press(IDC_PICKER_OK);
    });
    EXPECT_EQ(chosen, RGB(127, 42, 0));
}

// Grey 128 has lightness 128/255, or slider 120.5, cut to 120. Setting the slider to that same 120
// recomputes the colour from exactly 0.5, and 127.5 is cut to 127. Untouched, the colour is never
// recomputed.
TEST_F(ColorPickerTest, AGreyComesBackOneDarkerOnceTheSliderWasTouched) {
    EXPECT_EQ(RunPicker(RGB(128, 128, 128), [] { Press(IDC_PICKER_OK); }), RGB(128, 128, 128));
    const COLORREF touched = RunPicker(RGB(128, 128, 128), [] {
        EXPECT_EQ(Slider(), 120);
        MoveSlider(120);
        Press(IDC_PICKER_OK);
    });
    EXPECT_EQ(touched, RGB(127, 127, 127));
}

}  // namespace
