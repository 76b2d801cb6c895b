/*
 * Measures the box and turns the text, scroll offsets and pen points into one another. GeometryOf
 * works out the rectangles afresh on each call, while LayoutOf builds the wrapped lines once and
 * keeps them in the EditState. Scrolling, hit testing and the scroll bar all start from these two,
 * so they agree on line height and wrapping. A multi-line box scrolls by whole lines through
 * topLine, a single line by pixels through scrollX. A pen drag of the thumb is carried from press
 * to move by thumbGrab.
 */
#include "platform/controls/edit_view.h"

#include <algorithm>
#include <optional>

#include "platform/controls/control_classes.h"
#include "platform/controls/drop_list_scroll_bar.h"
#include "platform/controls/edit_control.h"

namespace device {
namespace {

constexpr int kMargin = 2;  // between the frame and the text, left and right
constexpr int kSpacesPerTab = 4;

DWORD StyleOf(HWND edit) { return static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)); }
bool IsMultiLine(HWND edit) { return StyleOf(edit) & ES_MULTILINE; }

// A DC of the box with its font selected, for measuring. The font goes
// before the DC does.
class MeasuringDC {
public:
    explicit MeasuringDC(HWND edit) : edit_(edit), dc_(GetDC(edit)) {
        font_.emplace(dc_, FontOf(edit));
    }
    ~MeasuringDC() {
        // Members are destroyed only after this body has run, so without the reset the font would
        // outlive the released DC.
        font_.reset();
        ReleaseDC(edit_, dc_);
    }
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND edit_;
    HDC dc_;
    std::optional<ControlFont> font_;
};

int LineHeight(HDC dc) {
    SIZE size{};
    GetTextExtentPoint32W(dc, u"M", 1, &size);
    // GeometryOf and PositionAt divide by this height, so it must not be 0.
    return std::max<int>(1, size.cy);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// A tab is blank, as wide as a few spaces; painting leaves it out.
std::vector<int> AdvancesOf(HDC dc, const std::u16string& text) {
    // The second unit of a surrogate pair keeps the 0 set here, so adding up units counts each
    // pair once. Every character costs a measuring call, which is why the result is worth keeping
    // in the layout.
    std::vector<int> advances(text.size(), 0);
    for (std::size_t at = 0; at < text.size();) {
        const int length = IsHighSurrogate(text[at]) && at + 1 < text.size() ? 2 : 1;
        SIZE size{};
        if (text[at] == u'\t') {
            GetTextExtentPoint32W(dc, u" ", 1, &size);
            size.cx *= kSpacesPerTab;
        } else {
            GetTextExtentPoint32W(dc, text.data() + at, length, &size);
        }
        advances[at] = size.cx;
        at += static_cast<std::size_t>(length);
    }
    return advances;
}

std::size_t LastTopLine(const EditGeometry& geometry, std::size_t lineCount) {
    const auto visible = static_cast<std::size_t>(geometry.visibleLines);
    // With 10 lines and 4 visible the last top line is 6, which puts the final line at the bottom.
    // Text that fits does not scroll.
    return lineCount > visible ? lineCount - visible : 0;
}

void ScrollTo(HWND edit, EditState& state, const EditGeometry& geometry, std::ptrdiff_t line) {
    const auto last =
        static_cast<std::ptrdiff_t>(LastTopLine(geometry, LayoutOf(edit, state).lines().size()));
    // `line` is signed so that callers may pass a target above the first line, such as top - 1 at
    // the top; it is clamped here.
    const auto top = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(line, 0, last));
    if (top == state.topLine) return;
    state.topLine = top;
    InvalidateRect(edit, nullptr, FALSE);
}

}  // namespace

EditGeometry GeometryOf(HWND edit) {
    RECT client;
    GetClientRect(edit, &client);
    int lineHeight;
    {
        MeasuringDC dc(edit);
        lineHeight = LineHeight(dc.get());
    }
    EditGeometry geometry{client, {0, 0, 0, 0}, lineHeight, 1};
    if (IsMultiLine(edit) && (StyleOf(edit) & WS_VSCROLL)) {
        geometry.bar = {std::max<LONG>(0, client.right - kScrollBarWidth), 0, client.right,
                        client.bottom};
        // The bar's width comes off before the margins: in a box 100 wide, a bar of 12 would leave
        // text from 2 to 86.
        geometry.text.right = geometry.bar.left;
    }
    geometry.text.left += kMargin;
    // At least one pixel remains even in a tiny box. A wrap width of 0 would turn wrapping off in
    // the layout, and ScrollToCaret's clamp needs a positive width.
    geometry.text.right = std::max(geometry.text.left + 1, geometry.text.right - kMargin);
    if (IsMultiLine(edit)) {
        geometry.text.top += 1;
        // Only whole lines count: a box 60 high with 14-pixel lines has (60 - 1) / 14 = 4.
        geometry.visibleLines =
            std::max(1, (geometry.text.bottom - geometry.text.top) / lineHeight);
    } else {
        // Centres the line, or starts it at the top edge when the box is lower than the line.
        geometry.text.top = std::max<LONG>(0, (client.bottom - lineHeight) / 2);
    }
    return geometry;
}

const EditLayout& LayoutOf(HWND edit, EditState& state) {
    // Nothing here compares the kept layout with the box, so it must be emptied whenever the text,
    // font, size or a style that affects wrapping changes. It also views the text in `state`, so
    // an edit leaves it stale at once.
    if (!state.layout) {
        MeasuringDC dc(edit);
        const EditGeometry geometry = GeometryOf(edit);
        const bool multiLine = IsMultiLine(edit);
        state.layout.emplace(state.text.text(), AdvancesOf(dc.get(), state.text.text()), multiLine,
                             multiLine ? geometry.text.right - geometry.text.left : 0);
    }
    return *state.layout;
}

void ScrollToCaret(HWND edit, EditState& state) {
    const EditGeometry geometry = GeometryOf(edit);
    const EditLayout& layout = LayoutOf(edit, state);
    if (!IsMultiLine(edit)) {
        const int width = geometry.text.right - geometry.text.left;
        const int caretX = layout.xOf(state.text.caret());
        // Moves no further than needed to show the caret's one-pixel column: with width 100 and
        // caretX 250, a scrollX of 0 becomes 151 and the caret lands on pixel 99.
        int scrollX = std::clamp(state.scrollX, caretX - width + 1, caretX);
        // Pulls the text back after erasing, so that no needless gap stays at the right; the extra
        // 1 is room for the caret at the end.
        scrollX = std::clamp(scrollX, 0, std::max(0, layout.lineWidth(0) + 1 - width));
        if (scrollX != state.scrollX) InvalidateRect(edit, nullptr, FALSE);
        state.scrollX = scrollX;
        return;
    }
    const auto line = static_cast<std::ptrdiff_t>(layout.lineOf(state.text.caret()));
    const auto top = static_cast<std::ptrdiff_t>(state.topLine);
    const std::ptrdiff_t visible = geometry.visibleLines;
    ScrollTo(edit, state, geometry, std::clamp(top, line - visible + 1, line));
}

std::size_t PositionAt(HWND edit, EditState& state, POINT point) {
    const EditGeometry geometry = GeometryOf(edit);
    const EditLayout& layout = LayoutOf(edit, state);
    const int x = point.x - geometry.text.left;
    if (!IsMultiLine(edit)) return layout.positionAt(0, x + state.scrollX);
    const int offset = point.y - geometry.text.top;
    // Division rounds toward zero, so a point just above the text would count as row 0; -1 reaches
    // the line above the first one shown instead.
    const int row = offset >= 0 ? offset / geometry.lineHeight : -1;
    const auto line =
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(state.topLine) + row, 0,
                                   static_cast<std::ptrdiff_t>(layout.lines().size()) - 1);
    return layout.positionAt(static_cast<std::size_t>(line), x);
}

DropListScrollBar ScrollBarOf(HWND edit, EditState& state, const EditGeometry& geometry) {
    // The bar is a snapshot of the current scroll position, so it is built anew for each use
    // rather than kept.
    return DropListScrollBar(geometry.bar, static_cast<int>(LayoutOf(edit, state).lines().size()),
                             geometry.visibleLines, static_cast<int>(state.topLine));
}

bool PenDownOnScrollBar(HWND edit, EditState& state, POINT point) {
    const EditGeometry geometry = GeometryOf(edit);
    // GeometryOf leaves the bar's rectangle empty when the box has none.
    if (geometry.bar.right <= geometry.bar.left) return false;
    const DropListScrollBar bar = ScrollBarOf(edit, state, geometry);
    const auto top = static_cast<std::ptrdiff_t>(state.topLine);
    const std::ptrdiff_t page = geometry.visibleLines;
    switch (bar.partAt(point.x, point.y)) {
        case DropListScrollBar::Part::None:
            return false;
        case DropListScrollBar::Part::LineUp:
            ScrollTo(edit, state, geometry, top - 1);
            break;
        case DropListScrollBar::Part::LineDown:
            ScrollTo(edit, state, geometry, top + 1);
            break;
        case DropListScrollBar::Part::PageUp:
            ScrollTo(edit, state, geometry, top - page);
            break;
        case DropListScrollBar::Part::PageDown:
            ScrollTo(edit, state, geometry, top + page);
            break;
        case DropListScrollBar::Part::Thumb:
            // Remembers where on the thumb the pen landed, so the thumb does not jump: pressed 5
            // pixels below its top, then moved to y 45, it asks for a thumb top of 40.
            state.thumbGrab = point.y - bar.thumb().top;
            break;
    }
    return true;
}

bool PenMoveOnScrollBar(HWND edit, EditState& state, POINT point) {
    // A grab of 0 is valid, so the test is whether a value is present. While one is, every move
    // belongs to the bar, even outside its rectangle; it has to be cleared when the drag ends.
    if (!state.thumbGrab) return false;
    const EditGeometry geometry = GeometryOf(edit);
    ScrollTo(edit, state, geometry,
             ScrollBarOf(edit, state, geometry).firstForThumbTop(point.y - *state.thumbGrab));
    return true;
}

}  // namespace device
