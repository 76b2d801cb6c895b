// Calendar files that once crashed or exhausted Pellucan, made on the spot
// (they are megabytes): the tests of every reader and the fuzz corpora's
// generator share them.
#pragma once

#include <string>

namespace testdevice {

// An event inside `depth` events, each inside the last (300 000 deep is a
// 6 MB file that overflowed the stack of libical's recursive walk).
inline std::string NestedEvents(int depth) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    text.reserve(text.size() + static_cast<std::size_t>(depth) * 32);
    for (int i = 0; i < depth; ++i) text += "BEGIN:VEVENT\r\n";
    text += "UID:nested\r\nDTSTART:20240314T090000\r\n";
    for (int i = 0; i < depth; ++i) text += "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

}  // namespace testdevice
