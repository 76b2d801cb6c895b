/*
 * Converts between RGB bytes and hue, saturation and lightness. RgbToHsl scales the channels to 0
 * to 1 and works from the largest and smallest; HslToRgb reverses this by calling HueToChannel for
 * red, green and blue, a third of the colour circle apart.
 */
#include "options/colour_model.h"

#include <algorithm>

namespace {

BYTE ChannelByte(double channel) { return static_cast<BYTE>(channel * 255); }

}  // namespace

void RgbToHsl(COLORREF colour, double& hue, double& saturation, double& lightness) {
    const double r = GetRValue(colour) * (1.0 / 255);
    const double g = GetGValue(colour) * (1.0 / 255);
    const double b = GetBValue(colour) * (1.0 / 255);
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    lightness = (max + min) * 0.5;
    hue = saturation = 0;
    // Greys have no hue, and going on would divide by zero.
    if (max == min) return;
    const double d = max - min;
    saturation = lightness < 0.5 ? d / (max + min) : d / (2 - max - min);
    if (r == max)
        hue = (g - b) / d;
    else if (g == max)
        hue = 2 + (b - r) / d;
    else
        hue = 4 + (r - g) / d;
    hue *= 1.0 / 6;
    // Reds with more blue than green come out negative: RGB(255, 0, 255) gives -1/6, which becomes
    // 5/6.
    if (hue < 0) hue += 1;
}

COLORREF HslToRgb(double hue, double saturation, double lightness) {
    if (saturation == 0) {
        const BYTE grey = ChannelByte(lightness);
        return RGB(grey, grey, grey);
    }
    const double q = lightness <= 0.5 ? lightness * (1 + saturation)
                                      : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    return RGB(ChannelByte(HueToChannel(p, q, hue + 1.0 / 3)), ChannelByte(HueToChannel(p, q, hue)),
               ChannelByte(HueToChannel(p, q, hue - 1.0 / 3)));
}

double HueToChannel(double p, double q, double t) {
    // The offsets are at most a third, so one turn brings `t` back into 0 to 1.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
