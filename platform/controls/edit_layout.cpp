/*
 * Breaks the text into display lines once, on construction, then converts between text positions
 * and pixels in both directions. The pixel answers add up advances from the start of a line, so a
 * lookup needs the line first. The text is held as a view, not a copy: the string must stay alive
 * and unchanged while the layout is in use. Even empty text yields one line, which the lookups
 * rely on.
 */
#include "platform/controls/edit_layout.h"

#include <algorithm>

namespace device {
namespace {

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

EditLayout::EditLayout(std::u16string_view text, std::vector<int> advances, bool multiLine,
                       int wrapWidth)
    : text_(text), advances_(std::move(advances)) {
    if (!multiLine) {
        lines_.push_back({0, text.size(), false});
        return;
    }
    std::size_t begin = 0;
    // What follows the last break is a line too, even when empty: "a\r\n" gives {0, 1} and {3, 3},
    // so the caret has a place after the break.
    while (true) {
        std::size_t end = text.find(u'\n', begin);
        const bool last = end == std::u16string_view::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        if (stop > begin && text[stop - 1] == u'\r') --stop;
        if (wrapWidth > 0)
            wrapParagraph(begin, stop, wrapWidth);
        else
            lines_.push_back({begin, stop, false});
        if (last) return;
        begin = end + 1;
    }
}

std::size_t EditLayout::characterEnd(std::size_t at) const {
    return at + 1 < text_.size() && IsLowSurrogate(text_[at + 1]) ? at + 2 : at + 1;
}

void EditLayout::wrapParagraph(std::size_t begin, std::size_t end, int wrapWidth) {
    std::size_t start = begin;
    do {
        int used = 0;
        std::size_t at = start;
        std::size_t afterSpace = start;  // none after the line's start
        while (at < end) {
            const int advance = advances_[at];
            // With 10-pixel characters and a width of 35, "ab cde" stops at "c" (40 > 35) with
            // afterSpace 3, giving {0, 3} and {3, 6}. Without `at > start`, a character wider than
            // the line would stop the loop from advancing.
            if (used + advance > wrapWidth && at > start && text_[at] != u' ') break;
            if (text_[at] == u' ') afterSpace = at + 1;
            used += advance;
            at = characterEnd(at);
        }
        if (at >= end) {
            lines_.push_back({start, end, false});
            return;
        }
        const std::size_t lineEnd = afterSpace > start ? afterSpace : at;
        lines_.push_back({start, lineEnd, true});
        start = lineEnd;
    } while (true);
}

int EditLayout::width(std::size_t begin, std::size_t end) const {
    int total = 0;
    for (std::size_t at = begin; at < end && at < advances_.size(); ++at) total += advances_[at];
    return total;
}

std::size_t EditLayout::lineOf(std::size_t at) const {
    // Steps back from the first line that starts after `at`; a position inside a line break thus
    // falls to the line before it.
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), at,
                         [](std::size_t p, const EditLine& l) { return p < l.begin; });
    return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin()) - 1;
}

int EditLayout::xOf(std::size_t at) const { return xOn(lineOf(at), at); }

int EditLayout::xOn(std::size_t line, std::size_t at) const {
    return width(lines_[line].begin, at);
}

int EditLayout::lineWidth(std::size_t line) const {
    return width(lines_[line].begin, lines_[line].end);
}

std::size_t EditLayout::lineEnd(std::size_t line) const {
    const EditLine& shown = lines_[line];
    if (!shown.wrapped || shown.end == shown.begin) return shown.end;
    // `end` is already the next line's start, so the caret stops one character earlier: 2 on a
    // wrapped {0, 3}.
    std::size_t last = shown.end - 1;
    if (last > shown.begin && IsLowSurrogate(text_[last])) --last;
    return last;
}

std::size_t EditLayout::positionAt(std::size_t line, int x) const {
    const EditLine& shown = lines_[std::min(line, lines_.size() - 1)];
    const std::size_t last = lineEnd(static_cast<std::size_t>(&shown - lines_.data()));
    int used = 0;
    for (std::size_t at = shown.begin; at < last; at = characterEnd(at)) {
        const int advance = advances_[at];
        // The middle of a character decides: at 10 pixels wide, x 4 stays before it and x 5 goes
        // past it.
        if (x < used + (advance + 1) / 2) return at;
        used += advance;
    }
    return last;
}

}  // namespace device
