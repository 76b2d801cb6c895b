// The text of an edit box and its selection, with the edits the user makes:
// whole characters only (a surrogate pair or a "\r\n" line break is one
// step), and never more text than the limit allows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace device {

class EditText {
public:
    static constexpr std::size_t kDefaultLimit = 30000;
    static constexpr std::size_t kNoLimit = 0x7FFFFFFE;

    const std::u16string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    std::u16string selectedText() const;

    std::size_t limit() const { return limit_; }
    void setLimit(std::size_t limit) { limit_ = limit == 0 ? kNoLimit : limit; }

    // Replaces the whole text (whatever the limit); the caret goes to the start.
    void setText(std::u16string_view text);
    // Clamps both ends to the text and moves them off the inside of a
    // character.
    void select(std::size_t anchor, std::size_t caret);
    // The caret alone, or (extending) the caret's end of the selection.
    void moveCaret(std::size_t caret, bool extending);

    // Replaces the selection with as much of `inserted` as the limit lets
    // in (whole characters); false when nothing changed.
    bool replaceSelection(std::u16string_view inserted);
    // Backspace and Delete: the selection, else the character before or
    // after the caret.
    bool erasePrevious();
    bool eraseNext();

    // The start of the character before `at`, and the end of the one at it.
    std::size_t previousStop(std::size_t at) const;
    std::size_t nextStop(std::size_t at) const;

private:
    std::size_t snapped(std::size_t at) const;

    std::u16string text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    std::size_t limit_ = kDefaultLimit;
};

}  // namespace device
