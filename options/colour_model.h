// The HSL colour model of the colour picker's lightness slider, in doubles.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// Hue, saturation and lightness from 0 to 1.
void RgbToHsl(COLORREF colour, double& hue, double& saturation, double& lightness);
// Each channel is truncated to a byte, not rounded.
COLORREF HslToRgb(double hue, double saturation, double lightness);
// One channel from 0 to 1 for the hue offset `t`.
double HueToChannel(double p, double q, double t);
