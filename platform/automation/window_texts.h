// What the screen says, for scripts and bug reports: every visible window
// from the top-level windows down (topmost first, each window followed by
// its children), one JSON object per line:
//
//   {"class":"COMBOBOX","id":1012,"text":"8:00 AM","rect":[21,48,88,68],
//    "enabled":true,"depth":2,"entries":["12:00 AM",...],"selection":16}
//
// "rect" is the window's rectangle on the screen (left, top, right,
// bottom), "depth" 0 for a top-level window. A list view ("SysListView32")
// adds "rows", each with its cell "texts" and its item "data", and
// "selected", the indices of its selected rows; a combo box adds its
// "entries" and its "selection" (-1: none); a menu bar ("MenuBar") adds its
// "buttons", each with its "text" (empty for an image button), "command"
// and "enabled"; an open popup menu ("PopupMenu") adds its "items", each
// with its "text", "enabled" and "checked" (separators left out). Texts are
// UTF-8 with JSON's escapes.
//
// The windows are asked with messages, so call it from a thread other than
// the user-interface thread while that thread runs its message loop, or
// from the user-interface thread itself.
#pragma once

#include <string>

namespace device {

std::string DescribeVisibleWindows();

}  // namespace device
