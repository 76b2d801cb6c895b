/*
 * Keeps the text with an anchor and a caret, whose order tells which way the selection was made.
 * Typing, pasting and erasing all go through replaceSelection, which applies the limit and
 * collapses the selection behind the new text. The erasing methods first select one character when
 * nothing is selected.
 */
#include "platform/controls/edit_text.h"

#include <algorithm>

namespace device {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Whether `at` falls between two units that make one character.
bool InsideCharacter(std::u16string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    return (IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at])) ||
           (text[at - 1] == u'\r' && text[at] == u'\n');
}

// The longest start of `text` that holds at most `room` units and ends
// between characters.
std::u16string_view FittingPart(std::u16string_view text, std::size_t room) {
    if (text.size() <= room) return text;
    std::size_t length = room;
    // Stepping back drops the whole character: with room for 3 units, "ab" followed by a surrogate
    // pair is cut to "ab".
    if (InsideCharacter(text, length)) --length;
    return text.substr(0, length);
}

}  // namespace

std::u16string EditText::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditText::setText(std::u16string_view text) {
    text_ = text;
    anchor_ = caret_ = 0;
}

std::size_t EditText::snapped(std::size_t at) const {
    // Clamping comes first, so a huge offset simply means the end of the text.
    at = std::min(at, text_.size());
    return InsideCharacter(text_, at) ? at - 1 : at;
}

void EditText::select(std::size_t anchor, std::size_t caret) {
    anchor_ = snapped(anchor);
    caret_ = snapped(caret);
}

void EditText::moveCaret(std::size_t caret, bool extending) {
    caret_ = snapped(caret);
    if (!extending) anchor_ = caret_;
}

bool EditText::replaceSelection(std::u16string_view inserted) {
    const std::size_t start = selectionStart();
    const std::size_t removed = selectionEnd() - start;
    const std::size_t kept = text_.size() - removed;
    // setText ignores the limit, so `kept` may exceed it; the test stops the unsigned subtraction
    // from wrapping. With limit 10, 9 units and 2 of them selected, the room is 3.
    const std::size_t room = limit_ > kept ? limit_ - kept : 0;
    const std::u16string_view fitting = FittingPart(inserted, room);
    if (removed == 0 && fitting.empty()) return false;
    text_.replace(start, removed, fitting);
    anchor_ = caret_ = start + fitting.size();
    return true;
}

bool EditText::erasePrevious() {
    if (!hasSelection()) {
        if (caret_ == 0) return false;
        // Moving the anchor, not the caret, makes the character a selection, which is then erased
        // like any other.
        anchor_ = previousStop(caret_);
    }
    return replaceSelection({});
}

bool EditText::eraseNext() {
    if (!hasSelection()) {
        if (caret_ == text_.size()) return false;
        anchor_ = nextStop(caret_);
    }
    return replaceSelection({});
}

std::size_t EditText::previousStop(std::size_t at) const {
    if (at == 0) return 0;
    // In "a\r\nb", position 3 goes back to 1, since 2 lies inside the line break.
    return InsideCharacter(text_, at - 1) ? at - 2 : at - 1;
}

std::size_t EditText::nextStop(std::size_t at) const {
    if (at >= text_.size()) return text_.size();
    return InsideCharacter(text_, at + 1) ? at + 2 : at + 1;
}

}  // namespace device
