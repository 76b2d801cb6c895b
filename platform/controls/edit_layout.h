// The lines of an edit box's text: one line for a single-line box; for a
// multi-line box the paragraphs between line breaks, wrapped at the last
// space that fits (a word longer than the line is broken where it must be;
// spaces at a wrap hang past the edge). Positions are UTF-16 offsets into
// the text; x is measured from the start of a line in pixels.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace device {

struct EditLine {
    std::size_t begin = 0;
    std::size_t end = 0;   // before the line break, if any
    bool wrapped = false;  // the next line goes on at `end`, without a break
};

class EditLayout {
public:
    // `advances`: the width of the character that starts at each unit (0 for
    // the second unit of a surrogate pair). `wrapWidth` 0: no wrapping.
    EditLayout(std::u16string_view text, std::vector<int> advances, bool multiLine, int wrapWidth);

    const std::vector<EditLine>& lines() const { return lines_; }
    // The line a position is shown on: a position where a line wraps is the
    // start of the next line.
    std::size_t lineOf(std::size_t at) const;
    int xOf(std::size_t at) const;
    // x of a position on the given line (its end included, where a wrapped
    // line goes on).
    int xOn(std::size_t line, std::size_t at) const;
    int lineWidth(std::size_t line) const;
    // The position on the line nearest to x; never past a wrap, so that the
    // caret stays on that line.
    std::size_t positionAt(std::size_t line, int x) const;
    // The last position the caret can take on the line.
    std::size_t lineEnd(std::size_t line) const;

private:
    int width(std::size_t begin, std::size_t end) const;
    std::size_t characterEnd(std::size_t at) const;
    void wrapParagraph(std::size_t begin, std::size_t end, int wrapWidth);

    std::u16string_view text_;
    std::vector<int> advances_;
    std::vector<EditLine> lines_;
};

}  // namespace device
