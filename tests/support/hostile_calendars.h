// Calendar files that once crashed or exhausted Pellucan, made on the spot
// (they are megabytes): the tests and benchmarks of every reader share them.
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

// An event followed by `line` (one-character unknown properties, X-A:1,
// unless told) repeated up to about `bytes`: 15 MiB of them once cost a
// start 957 MB.
inline std::string FloodedEvent(const std::string& uid, std::size_t bytes,
                                const std::string& line = "X-A:1") {
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
        "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240314T090000\r\nSUMMARY:Flooded\r\n";
    text.reserve(bytes + 64);
    while (text.size() < bytes) text += line + "\r\n";
    return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// An event of `count` category names of its own ("Tag-<first>" and on, one
// CATEGORIES line each): 4 096 new names once cost a start 27 s, a sync of
// the categories database each.
inline std::string EventOfCategoryNames(const std::string& uid, int count, int first = 0) {
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
        "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240314T090000\r\nSUMMARY:Tagged\r\n";
    for (int i = first; i < first + count; ++i)
        text += "CATEGORIES:Tag-" + std::to_string(i) + "\r\n";
    return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The lines that flood a file in FloodedEvent: unknown properties, and
// standard ones that nothing reads, a list the store reads, one it reads
// the first of.
inline const char* const kFloodLines[] = {"X-A:1", "COMMENT:1", "ATTENDEE:mailto:a@b.c",
                                          "CATEGORIES:A", "DESCRIPTION:x"};

}  // namespace testdevice
