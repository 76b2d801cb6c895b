// Text: DrawTextW's layout (prefixes, lines, word breaks, alignment) and
// the compositing of the font engine's glyphs.
#include "platform/base/text.h"

#include <string>
#include <vector>

#include "platform/gdi/canvas.h"

namespace device {
namespace {

// Text as it is shown: prefix marks removed, the underlined characters
// remembered by their index in the shown text.
struct ShownText {
    std::u16string text;
    std::vector<std::size_t> underlined;
};

// "&File && E&xit" is shown as "File & Exit" with indices 0 and 8 underlined. A doubled mark shows
// one '&' without underlining it. The indices come out in rising order, which DrawLine needs.
ShownText RemovePrefixes(std::u16string_view text) {
    ShownText shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            shown.text += text[i];
            continue;
        }
        if (++i == text.size()) break;  // a lone '&' at the end shows nothing
        if (text[i] != u'&') shown.underlined.push_back(shown.text.size());
        shown.text += text[i];
    }
    return shown;
}

// One character (a surrogate pair counts as one) starting at `at`.
char32_t CharacterAt(std::u16string_view text, std::size_t at, std::size_t& length) {
    const char16_t unit = text[at];
    length = 1;
    // The bounds test comes before the second unit is read. An unpaired surrogate falls through
    // and is returned as it is, with length 1.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] < 0xE000) {
        length = 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    }
    return unit;
}

// A half-open range of UTF-16 units in the shown text, with its width as the sum of glyph
// advances.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
};

// Splits text into lines for both measuring and drawing, so that DT_CALCRECT reports the same
// lines that are later drawn.
class Layout {
public:
    Layout(const FontFace& face, std::u16string_view text) : face_(face), text_(text) {}

    // `length` returns the units consumed, 1 or 2; loops must step by it so as not to land inside
    // a surrogate pair.
    int advanceAt(std::size_t at, std::size_t& length) const {
        return GlyphOf(face_, CharacterAt(text_, at, length)).advance;
    }
    int width(std::size_t begin, std::size_t end) const {
        int total = 0;
        for (std::size_t i = begin, length = 0; i < end; i += length) total += advanceAt(i, length);
        return total;
    }

    // Paragraphs end at line feeds (a carriage return before one is dropped).
    std::vector<Line> lines(bool single, bool wrap, int maxWidth) const {
        // In single-line mode line feeds do not break and `wrap` is ignored.
        if (single) return {{0, text_.size(), width(0, text_.size())}};
        std::vector<Line> result;
        std::size_t begin = 0;
        while (true) {
            std::size_t end = text_.find(u'\n', begin);
            const bool last = end == std::u16string_view::npos;
            if (last) end = text_.size();
            std::size_t stop = end;
            // "A\r\nB" gives the ranges [0, 1) and [3, 4).
            if (stop > begin && text_[stop - 1] == u'\r') --stop;
            if (wrap)
                wrapParagraph(begin, stop, maxWidth, result);
            else
                result.push_back({begin, stop, width(begin, stop)});
            // Tested after the line is added, so empty text still yields one line, and text ending
            // in a line feed yields an empty last one.
            if (last) return result;
            begin = end + 1;
        }
    }

private:
    // Breaks at the last space that fits, inside a word that is longer than
    // the line, and drops the spaces at each break.
    void wrapParagraph(std::size_t begin, std::size_t end, int maxWidth,
                       std::vector<Line>& out) const {
        std::size_t start = begin;
        // The body runs at least once, so an empty paragraph keeps its blank line.
        do {
            int used = 0;
            std::size_t i = start, length = 0;
            std::size_t lastSpace = start;  // none after the line's start
            while (i < end) {
                const int advance = advanceAt(i, length);
                // The first character is taken even if it is too wide; otherwise a narrow or
                // negative maxWidth would never advance `start`.
                if (used + advance > maxWidth && i > start) break;
                if (text_[i] == u' ') lastSpace = i;
                used += advance;
                i += length;
            }
            std::size_t lineEnd = i, next = i;
            // The overflow fell inside a word, so go back to the last space. With advances of 10
            // and maxWidth 40, "ab cd" stops at 'd' (index 4), ends the line at 2 and resumes at
            // 3.
            if (i < end && text_[i] != u' ' && lastSpace > start) lineEnd = next = lastSpace;
            while (lineEnd > start && text_[lineEnd - 1] == u' ') --lineEnd;
            while (next < end && text_[next] == u' ') ++next;
            // Measured anew, because `used` may include trailing spaces or the part of a word
            // moved to the next line.
            out.push_back({start, lineEnd, width(start, lineEnd)});
            start = next;
        } while (start < end);
    }

    // Both the face and the text are borrowed, so they must outlive the layout.
    const FontFace& face_;
    std::u16string_view text_;
};

// glyph.top counts rows up from the baseline: with baseline 20 and top 9, the first row lands on y
// = 11.
void DrawGlyph(const Canvas& canvas, const GlyphImage& glyph, int penX, int baseline,
               Pixel colour) {
    for (int gy = 0; gy < glyph.height; ++gy) {
        const int y = baseline - glyph.top + gy;
        for (int gx = 0; gx < glyph.width; ++gx) {
            const int x = penX + glyph.left + gx;
            const std::size_t at = std::size_t(gy) * glyph.width + gx;
            // LCD glyphs have three coverage bytes per pixel, one per colour channel, hence the
            // index times 3. Others have one byte, used for all channels; full coverage is written
            // without blending and zero is skipped.
            if (glyph.lcd) {
                const std::uint8_t* rgb = &glyph.coverage[at * 3];
                canvas.blend(x, y, colour, rgb[0], rgb[1], rgb[2]);
            } else if (const std::uint8_t c = glyph.coverage[at]; c == 255) {
                canvas.put(x, y, colour);
            } else if (c != 0) {
                canvas.blend(x, y, colour, c, c, c);
            }
        }
    }
}

struct TextStyle {
    Pixel colour;
    bool opaque;
    Pixel background;
    FontMetrics metrics;
};

void DrawLine(const Canvas& canvas, const FontFace& face, const ShownText& shown, const Line& line,
              int x, int top, const TextStyle& style) {
    if (style.opaque)
        canvas.fill({x, top, x + line.width, top + style.metrics.height}, style.background);
    const int baseline = top + style.metrics.ascent;
    // The underline goes one row below the baseline if the descent leaves room, else on the
    // baseline row itself.
    const int underline = baseline + (style.metrics.descent > 1 ? 1 : 0);
    // Marks index the whole text, so each line starts from the first mark and skips those before
    // its own characters.
    std::size_t nextMark = 0;
    for (std::size_t i = line.begin, length = 0; i < line.end; i += length) {
        const GlyphImage& glyph = GlyphOf(face, CharacterAt(shown.text, i, length));
        DrawGlyph(canvas, glyph, x, baseline, style.colour);
        while (nextMark < shown.underlined.size() && shown.underlined[nextMark] < i) ++nextMark;
        if (nextMark < shown.underlined.size() && shown.underlined[nextMark] == i)
            canvas.fill({x, underline, x + glyph.advance, underline + 1}, style.colour);
        x += glyph.advance;
    }
}

int LineLeft(const RECT& rect, int lineWidth, UINT format) {
    if (format & DT_RIGHT) return rect.right - lineWidth;
    if (format & DT_CENTER) return rect.left + (rect.right - rect.left - lineWidth) / 2;
    return rect.left;
}

}  // namespace
}  // namespace device

using namespace device;

int DrawTextW(HDC handle, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto dc = LookupDC(handle);
    if (!dc || !text || !rect) return 0;
    // A negative count means the text is null-terminated.
    const std::u16string_view raw(text, count < 0 ? TextLength(text) : std::size_t(count));
    const ShownText shown =
        (format & DT_NOPREFIX) ? ShownText{std::u16string(raw), {}} : RemovePrefixes(raw);
    const FontFace& face = dc->font().face();
    const FontMetrics metrics = MetricsOf(face);
    const Layout layout(face, shown.text);
    const std::vector<Line> lines =
        layout.lines(format & DT_SINGLELINE, format & DT_WORDBREAK, rect->right - rect->left);
    const int height = static_cast<int>(lines.size()) * metrics.height;
    // Measuring changes only the right and bottom edges and draws nothing.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Vertical centring applies to single-line text only. Text taller than the rectangle gets a
    // negative offset and sticks out at both ends.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top += (rect->bottom - rect->top - height) / 2;
    Region box(*rect);
    // The rectangle is in logical coordinates and dc->clip in surface ones, so it must be shifted
    // before the two are intersected.
    box.offset(dc->origin.x, dc->origin.y);
    const Region clip = (format & DT_NOCLIP) ? dc->clip : dc->clip.intersected(box);
    const Canvas canvas(*dc->surface, dc->origin, clip);
    DrawingLock lock(canvas.surface());
    const TextStyle style{dc->textColour, dc->backgroundMode == OPAQUE, dc->backgroundColour,
                          metrics};
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawLine(canvas, face, shown, lines[i], LineLeft(*rect, lines[i].width, format),
                 top + static_cast<int>(i) * metrics.height, style);
    // Includes the centring offset: text 20 high in a rectangle 100 high starts 40 down and
    // returns 60.
    return top - rect->top + height;
}

// Measures the characters as given: '&' is not treated as a prefix and lines are not split, unlike
// in DrawTextW. Null text is accepted with a count of 0.
BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
    auto dc = LookupDC(handle);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    const FontFace& face = dc->font().face();
    size->cx = TextAdvance(face, std::u16string_view(text ? text : u"", std::size_t(count)));
    size->cy = MetricsOf(face).height;
    return TRUE;
}
