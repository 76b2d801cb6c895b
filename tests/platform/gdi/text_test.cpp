// Text: measurement, alignment, line breaking, prefixes, background and
// compositing, all measured with the font engine's own glyphs.
#include <algorithm>
#include <string>

#include "tests/platform/gdi/picture.h"

namespace {

// Text is drawn or measured through TextPicture, which keeps a font selected, and the results are
// compared with each other instead of with stored pictures. Expected positions come from extent(),
// calc() gives the rectangle DrawTextW would need, and ink() or InkWhere() finds where matching
// pixels landed. The tests therefore hold whatever the exact glyph shapes are, as long as
// measuring and drawing agree. Fonts from MakeFont belong to the picture they are passed to.
HFONT MakeFont(int height, BYTE quality = DEFAULT_QUALITY, LONG weight = FW_NORMAL) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = 255;
    font.lfQuality = quality;
    font.lfPitchAndFamily = 0x10;
    // Seven units are the six letters and the terminating zero.
    std::char_traits<WCHAR>::copy(font.lfFaceName, u"Tahoma", 7);
    return CreateFontIndirectW(&font);
}

// A picture with a font selected for the test's length.
class TextPicture : public Picture {
public:
    // The base class is built first, so dc() is ready when the font is selected. The default
    // argument runs for each construction, which gives every picture a font of its own to delete.
    TextPicture(int width, int height, HFONT font = MakeFont(12))
        : Picture(width, height), font_(font), previous_(SelectObject(dc(), font)) {}
    ~TextPicture() {
        // Runs before the base destructor deletes the context; the font must be out of the context
        // before it can be deleted.
        SelectObject(dc(), previous_);
        DeleteObject(font_);
    }

    // Measures the text literally, so an '&' counts as a character here, unlike in DrawTextW
    // without DT_NOPREFIX.
    SIZE extent(std::u16string_view text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc(), text.data(), static_cast<int>(text.size()), &size);
        return size;
    }
    // DT_CALCRECT adjusts the rectangle and draws nothing. The rectangle is passed by value, so
    // the caller's own stays as it was.
    RECT calc(const std::u16string& text, RECT rect, UINT format) const {
        DrawTextW(dc(), text.c_str(), -1, &rect, format | DT_CALCRECT);
        return rect;
    }
    // Answers the height of the text, as DrawTextW reports it.
    int draw(const std::u16string& text, RECT rect, UINT format) const {
        return DrawTextW(dc(), text.c_str(), -1, &rect, format);
    }
    // The bounds of every pixel that is not white (right and bottom exclusive).
    RECT ink() const {
        return InkWhere([](COLORREF c) { return c != kWhite; });
    }
    // The bounds of the pixels whose colour passes the test. If none does, the starting box comes
    // back unchanged, so right == -1 means "no such pixel"; several tests rely on that.
    template <class Test>
    RECT InkWhere(Test test) const {
        RECT box{1 << 20, 1 << 20, -1, -1};
        BITMAP info{};
        // The size is read from the bitmap because Picture keeps its own width and height private.
        GetObjectW(bitmap(), sizeof info, &info);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x)
                if (test(at(x, y)))
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
        return box;
    }

private:
    HFONT font_;
    HGDIOBJ previous_;
};

TEST(Text, APositiveHeightIsTheCellHeight) {
    for (int height : {11, 12, 13, 14}) {
        TextPicture picture(10, 10, MakeFont(height));
        EXPECT_EQ(picture.extent(u"28").cy, height) << height;
        // The width of 10 sets no limit without DT_WORDBREAK; right becomes the left edge, 0, plus
        // the text's extent.
        const RECT rect = picture.calc(u"28", {0, 0, 10, 14}, 0);
        EXPECT_EQ(rect.bottom, height) << height;
        EXPECT_EQ(rect.right, picture.extent(u"28").cx) << height;
    }
}

// A format and the shifts it must cause compared with left and top alignment; a false flag means
// no movement on that axis.
struct AlignCase {
    UINT format;
    bool centreX, right, centreY;
};

TEST(Text, AlignmentMovesTheTextByWhatItsExtentLeaves) {
    const RECT box{5, 3, 75, 37};
    const std::u16string text = u"Wg 28";
    TextPicture reference(80, 40);
    // This drawing is the yardstick: the other alignments must show the same ink, only displaced.
    reference.draw(text, box, DT_LEFT | DT_TOP);
    const RECT left = reference.ink();
    const SIZE size = reference.extent(text);
    ASSERT_GT(size.cx, 10);
    const AlignCase kCases[] = {
        {DT_CENTER, true, false, false},
        {DT_RIGHT, false, true, false},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, true, false, true},
        {DT_VCENTER, false, false, false},  // vertical centring needs a single line
    };
    for (const AlignCase& c : kCases) {
        TextPicture picture(80, 40);
        picture.draw(text, box, c.format);
        const int width = box.right - box.left, height = box.bottom - box.top;
        // The box is 70 wide, so a text 30 wide would move by 40 when aligned right and by 20 when
        // centred.
        const int dx = c.right ? width - size.cx : c.centreX ? (width - size.cx) / 2 : 0;
        const int dy = c.centreY ? (height - size.cy) / 2 : 0;
        const RECT ink = picture.ink();
        EXPECT_EQ(ink.left, left.left + dx) << c.format;
        EXPECT_EQ(ink.right, left.right + dx) << c.format;
        EXPECT_EQ(ink.top, left.top + dy) << c.format;
    }
}

TEST(Text, WordBreakWrapsAtSpacesAndInsideTooLongWords) {
    TextPicture picture(10, 10);
    const int cell = picture.extent(u"x").cy;
    const int twoWords = picture.extent(u"aa bb").cx;
    // There is room for "aa bb" but not for the next word, so the text takes two lines. The space
    // at the break does not count towards the width.
    RECT wrapped = picture.calc(u"aa bb cc", {0, 0, twoWords + 1, 10}, DT_WORDBREAK);
    EXPECT_EQ(wrapped.bottom, 2 * cell);
    EXPECT_EQ(wrapped.right, twoWords);

    const int third = picture.extent(u"abc").cx;
    // With no space to break at, the word is cut wherever the width is used up: three letters on
    // each of three lines.
    RECT word = picture.calc(u"abcabcabc", {0, 0, third, 10}, DT_WORDBREAK);
    EXPECT_EQ(word.bottom, 3 * cell);
    EXPECT_EQ(word.right, third);

    // Without DT_WORDBREAK a line is as wide as its text; line feeds still break.
    RECT unbroken = picture.calc(u"aa bb cc", {0, 0, 10, 14}, 0);
    EXPECT_EQ(unbroken.right, picture.extent(u"aa bb cc").cx);
    // The "\r\n" pair makes one break, not two, and the width is that of the longer line.
    RECT lines = picture.calc(u"aa\r\nbb cc", {0, 0, 10, 14}, 0);
    EXPECT_EQ(lines.bottom, 2 * cell);
    EXPECT_EQ(lines.right, picture.extent(u"bb cc").cx);
    // The full height of both lines is answered, though the rectangle is only 10 high.
    EXPECT_EQ(picture.draw(u"aa bb cc", {0, 0, twoWords + 1, 10}, DT_WORDBREAK), 2 * cell);
}

TEST(Text, PrefixesUnderlineTheNextCharacterUnlessSwitchedOff) {
    TextPicture picture(40, 20);
    // A single '&' takes no room, "&&" measures as one '&', and DT_NOPREFIX keeps the character as
    // it stands.
    EXPECT_EQ(picture.calc(u"&Save", {0, 0, 0, 0}, 0).right, picture.extent(u"Save").cx);
    EXPECT_EQ(picture.calc(u"a&&b", {0, 0, 0, 0}, 0).right, picture.extent(u"a&b").cx);
    EXPECT_EQ(picture.calc(u"&Save", {0, 0, 0, 0}, DT_NOPREFIX).right, picture.extent(u"&Save").cx);

    TextPicture plain(40, 20), underlined(40, 20);
    plain.draw(u"ii", {0, 0, 40, 20}, 0);
    // The second 'i' must stay without a line, which is why the text has two letters.
    underlined.draw(u"&ii", {0, 0, 40, 20}, 0);
    // The two pictures differ in one row under the first character only.
    RECT differs{40, 20, -1, -1};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (plain.at(x, y) != underlined.at(x, y))
                differs = {std::min<LONG>(differs.left, x), std::min<LONG>(differs.top, y),
                           std::max<LONG>(differs.right, x + 1),
                           std::max<LONG>(differs.bottom, y + 1)};
    // The underline is one pixel high and exactly as wide as the first letter's extent.
    EXPECT_EQ(differs.bottom - differs.top, 1);
    EXPECT_EQ(differs.left, 0);
    EXPECT_EQ(differs.right, plain.extent(u"i").cx);
}

TEST(Text, OpaqueModeFillsTheTextsCellAndTransparentModeDoesNot) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        TextPicture picture(40, 20);
        SetBkColor(picture.dc(), kRed);
        SetBkMode(picture.dc(), mode);
        picture.draw(u"12", {2, 1, 40, 20}, 0);
        // Just the pure background colour is matched; pixels where a glyph blends with it are not.
        const RECT red = picture.InkWhere([](COLORREF c) { return c == kRed; });
        if (mode == TRANSPARENT) {
            EXPECT_EQ(red.right, -1);
            continue;
        }
        const SIZE size = picture.extent(u"12");
        EXPECT_EQ(red.left, 2);
        EXPECT_EQ(red.top, 1);
        // The filled cell begins at the text's position, (2, 1), and has the size that extent()
        // measures.
        EXPECT_EQ(red.right, 2 + size.cx);
        EXPECT_EQ(red.bottom, 1 + size.cy);
    }
}

TEST(Text, TextIsClippedToItsRectangleUnlessNoClip) {
    TextPicture clipped(60, 20), free(60, 20);
    clipped.draw(u"WWWW", {0, 0, 8, 20}, 0);
    free.draw(u"WWWW", {0, 0, 8, 20}, DT_NOCLIP);
    // At most 8, not exactly 8, because the last column inside the clip need not hold ink.
    EXPECT_LE(clipped.ink().right, 8);
    EXPECT_GT(free.ink().right, 8);
}

TEST(Text, GlyphsTakeTheTextColourAndClearTypeBlendsPerChannel) {
    struct QualityCase {
        BYTE quality;
        bool fringes;  // pixels whose channels differ
    };
    for (const QualityCase& c :
         {QualityCase{DEFAULT_QUALITY, false}, QualityCase{CLEARTYPE_QUALITY, true}}) {
        TextPicture picture(60, 20, MakeFont(12, c.quality));
        SetTextColor(picture.dc(), kBlack);
        picture.draw(u"Wednesday", {0, 0, 60, 20}, 0);
        // Black on white blended equally in all channels gives greys, so a pixel with unequal
        // channels shows that the channels were blended separately.
        const RECT coloured = picture.InkWhere([](COLORREF p) {
            return !(GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p));
        });
        EXPECT_EQ(coloured.right != -1, c.fringes) << int(c.quality);
    }
    TextPicture blue(30, 20);
    SetTextColor(blue.dc(), kBlue);
    blue.draw(u"1", {0, 0, 30, 20}, 0);
    // Every pixel lies between the white background and the blue text.
    EXPECT_GT(blue.InkWhere([](COLORREF p) { return p == kBlue; }).right, 0);
    // White and blue both have a blue channel of 255, so a blend keeps it there while red and
    // green fall together. The search is for a pixel that breaks this, and -1 means there is none.
    EXPECT_EQ(blue.InkWhere([](COLORREF p) {
                      return GetRValue(p) != GetGValue(p) || GetBValue(p) != 255;
                  })
                  .right,
              -1);
}

}  // namespace
