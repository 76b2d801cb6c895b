/*
 * Runs a modal dialog in which a colour is taken from a fixed swatch and then made lighter or
 * darker. ColorPicker hands the starting colour to the dialog and blocks; taps and slider moves
 * change the current colour in the file-wide state and repaint the preview, and the picker's own
 * OK command copies it into the result that ColorPicker returns. Because that state is shared,
 * only one picker can be open at a time. Painting and hit testing take their geometry from the
 * same function.
 */
#include "options/colour_picker.h"

#include "core/app_state.h"
#include "platform/controls/trackbar.h"
#include "resources/options_resources.h"

namespace {

constexpr int kSwatchSize = 17;
constexpr int kSwatchPitch = 22;
constexpr int kSwatchesPerRow = 7;
constexpr int kSwatchOrigin = 8;
constexpr RECT kPreview = {40, 55, 120, 85};

constexpr COLORREF kSwatchColors[kPickerSwatchCount] = {
    RGB(255, 255, 128), RGB(128, 255, 128), RGB(128, 255, 255), RGB(0, 128, 255), RGB(255, 0, 0),
    RGB(255, 128, 64),  RGB(0, 128, 128),   RGB(128, 0, 0),     RGB(0, 0, 128),   RGB(0, 128, 192),
    RGB(128, 128, 0),   RGB(255, 0, 255),   RGB(255, 255, 255), RGB(0, 0, 0),
};

// The open picker: what "Ok" answers, what the preview shows, and the
// colour whose hue and saturation the slider keeps.
struct PickerState {
    COLORREF result;
    COLORREF current;
    // Set by the starting colour and by swatch taps, not by the slider. At either end of the
    // slider the current colour is black or white and has no hue left, so working from it would
    // lose the colour for good.
    COLORREF base;
};
PickerState picker;

RECT SwatchRect(int swatch) {
    // Swatch 9 is in column 2 of row 1, so its left is 8 + 22 * 2 = 52 and its top 8 + 22 = 30.
    const int left = kSwatchOrigin + kSwatchPitch * (swatch % kSwatchesPerRow);
    const int top = kSwatchOrigin + kSwatchPitch * (swatch / kSwatchesPerRow);
    return {left, top, left + kSwatchSize, top + kSwatchSize};
}

int SliderPositionOf(COLORREF colour) {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;
    RgbToHsl(colour, hue, saturation, lightness);
    // The product is truncated: pure red has lightness 0.5 and gives position 120.
    return static_cast<int>(lightness * kLightnessSteps);
}

// A fill framed one pixel outside it with the stock black pen and white brush.
void DrawOutlinedFill(HDC dc, const RECT& fill, COLORREF colour) {
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Rectangle excludes its right and bottom edge, so adding 1 there puts the line just outside
    // the fill on all four sides.
    Rectangle(dc, fill.left - 1, fill.top - 1, fill.right + 1, fill.bottom + 1);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
}

void RepaintPreview(HWND dialog) { InvalidateRect(dialog, &kPreview, FALSE); }

void SetSlider(HWND dialog, int position) {
    // TBM_SETPOS sends no WM_HSCROLL, so moving the slider from code does not run OnSlider and
    // replace an exact swatch colour with a recomputed one.
    SendDlgItemMessageW(dialog, IDC_LIGHTNESS, TBM_SETPOS, TRUE, position);
}

INT_PTR OnInitDialog(HWND dialog, COLORREF initial) {
    picker = {initial, initial, initial};
    // The range must come before the position: a trackbar starts with 0 to 100 and would clamp a
    // position such as 120.
    SendDlgItemMessageW(dialog, IDC_LIGHTNESS, TBM_SETRANGE, TRUE, MAKELPARAM(0, kLightnessSteps));
    SetSlider(dialog, SliderPositionOf(initial));
    return TRUE;
}

INT_PTR OnPaint(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    for (int swatch = 0; swatch < kPickerSwatchCount; ++swatch)
        DrawOutlinedFill(dc, SwatchRect(swatch), kSwatchColors[swatch]);
    DrawOutlinedFill(dc, kPreview, picker.current);
    EndPaint(dialog, &paint);
    return TRUE;
}

// A swatch becomes the colour; any tap puts the slider back on the colour's
// lightness.
INT_PTR OnPenDown(HWND dialog, LPARAM point) {
    const int swatch = PickerSwatchAt(GET_X_LPARAM(point), GET_Y_LPARAM(point));
    if (swatch >= 0) picker.base = picker.current = kSwatchColors[swatch];
    SetSlider(dialog, SliderPositionOf(picker.current));
    RepaintPreview(dialog);
    return TRUE;
}

INT_PTR OnSlider(HWND dialog) {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;
    RgbToHsl(picker.base, hue, saturation, lightness);
    const auto position = SendDlgItemMessageW(dialog, IDC_LIGHTNESS, TBM_GETPOS, 0, 0);
    // The position is converted to double before the division; as integers, every position below
    // 240 would give 0.
    picker.current = HslToRgb(hue, saturation, static_cast<double>(position) / kLightnessSteps);
    RepaintPreview(dialog);
    return TRUE;
}

INT_PTR OnCommand(HWND dialog, WORD command) {
    // The other accepted commands close the dialog with the result still at the starting colour.
    if (command == IDC_PICKER_OK) picker.result = picker.current;
    if (command != IDC_PICKER_OK && command != IDC_PICKER_CANCEL && command != IDOK &&
        command != IDCANCEL)
        return FALSE;
    EndDialog(dialog, command);
    return TRUE;
}

}  // namespace

int PickerSwatchAt(int x, int y) {
    for (int swatch = 0; swatch < kPickerSwatchCount; ++swatch) {
        const RECT fill = SwatchRect(swatch);
        // Swatch 0 covers 8 to 24 in both directions; 25 to 29 is the gap before the next one and
        // matches nothing.
        if (x >= fill.left && x < fill.right && y >= fill.top && y < fill.bottom) return swatch;
    }
    return -1;
}

COLORREF PickerSwatchColor(int swatch) { return kSwatchColors[swatch]; }

COLORREF ColorPicker(HWND owner, COLORREF initial) {
    // Set before the dialog opens, so that the caller gets its own colour back even if the dialog
    // cannot be created.
    picker.result = initial;
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_COLOR_PICKER), owner, ColorPickerProc,
                    static_cast<LPARAM>(initial));
    return picker.result;
}

INT_PTR CALLBACK ColorPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog, static_cast<COLORREF>(lParam));
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_LBUTTONDOWN:
            return OnPenDown(dialog, lParam);
        case WM_HSCROLL:
            return OnSlider(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
