// Where the presenter puts the screen in its window: scaled by a whole
// factor (crisp pixels) and centred, with a letterbox around it. Pure
// arithmetic, so that the presenter and the pointer mapping agree.
#pragma once

#include <optional>

#include "platform/base/types.h"

namespace device {

struct PictureRect {
    int x;
    int y;
    int factor;  // window pixels per screen pixel, at least 1
};

// The factor to open the window with: PELLUCAN_SCALE when it holds a whole
// number 1 to 16 (`scaleSetting` may be null), else the largest factor whose
// scaled screen fits the display's usable size, at least 1.
int InitialScale(const char* scaleSetting, int usableWidth, int usableHeight);

// The picture in a window of the given size: the largest whole factor that
// fits, at least 1 (a window smaller than the screen crops it), centred.
PictureRect FitPicture(int windowWidth, int windowHeight);

// The screen pixel under a window pixel, or nothing outside the picture.
std::optional<POINT> ScreenPointAt(const PictureRect& picture, int windowX, int windowY);
// The screen pixel under a window pixel, clamped to the screen's edges:
// the stylus keeps reporting while it is down, even outside the picture.
POINT ClampedScreenPointAt(const PictureRect& picture, int windowX, int windowY);

}  // namespace device
