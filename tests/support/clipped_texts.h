// Texts cut by their control's edges, found in the screen's pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window.h"

namespace testdevice {

// The labels, push buttons, check boxes with a text and drop-down lists of
// the window and of its pages (its children's children) whose text is cut,
// as "CLASS at X,Y" (their screen place). A text cut at its control's edge
// leaves ink in the column where its room ends; a text of several lines cut
// at its bottom leaves ink in the label's last rows. Only controls above
// `bottom` are looked at: by default those above the raised input panel.
constexpr int kInputPanelTop = 212;
std::vector<std::string> ClippedTexts(HWND window, int bottom = kInputPanelTop);

}  // namespace testdevice
