// The colour picker: fourteen fixed swatches and a lightness slider that
// runs the chosen swatch's hue and saturation from black to white, with a
// preview of the colour being chosen.
#pragma once

#include "options/colour_model.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

constexpr int kPickerSwatchCount = 14;
constexpr int kLightnessSteps = 240;  // the slider's range, 0 black to 240 white

// The swatch whose fill (its outline excluded) holds the client point; -1
// for none.
int PickerSwatchAt(int x, int y);
// The swatch's colour, 0 <= swatch < kPickerSwatchCount.
COLORREF PickerSwatchColor(int swatch);

// Shows the picker modally over `owner`; answers the chosen colour after
// "Ok", otherwise `initial`.
COLORREF ColorPicker(HWND owner, COLORREF initial);
INT_PTR CALLBACK ColorPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
