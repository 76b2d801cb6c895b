// Painting of the edit box: the lines with the selection highlighted while
// the box has the focus, the caret, and the scroll bar.
#include <algorithm>

#include "platform/controls/control_classes.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/edit_view.h"
#include "platform/display/display.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

constexpr COLORREF kSelection = kShellBlue;
constexpr int kBreakWidth = 4;

// Draws the text of [begin, end) on a line, whose left edge is at `left`,
// leaving out tabs (blank space of their own width in the layout).
void DrawPart(HDC dc, const std::u16string& text, const EditLayout& layout, std::size_t line,
              std::size_t begin, std::size_t end, int left, int top) {
    while (begin < end) {
        const std::size_t tab = std::min(text.find(u'\t', begin), end);
        if (tab > begin) {
            RECT box{left + layout.xOn(line, begin), top, left + layout.xOn(line, tab), top};
            DrawTextW(dc, text.data() + begin, static_cast<int>(tab - begin), &box,
                      DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_LEFT | DT_TOP);
        }
        begin = tab + 1;
    }
}

// The line's text in three runs: before the selection, selected (white on
// the selection's colour), after it.
void DrawLine(HDC dc, const EditState& state, const EditLayout& layout, std::size_t line, int left,
              int top, int height, bool showSelection) {
    const EditLine& shown = layout.lines()[line];
    const std::size_t start =
        showSelection ? std::clamp(state.text.selectionStart(), shown.begin, shown.end) : shown.end;
    const std::size_t end =
        showSelection ? std::clamp(state.text.selectionEnd(), shown.begin, shown.end) : shown.end;
    const std::u16string& text = state.text.text();
    const int startX = left + layout.xOn(line, start);
    const int endX = left + layout.xOn(line, end);
    const int lineRight = left + layout.lineWidth(line);
    DrawPart(dc, text, layout, line, shown.begin, start, left, top);
    DrawPart(dc, text, layout, line, end, shown.end, left, top);
    if (start < end) {
        FillSolid(dc, {startX, top, endX, top + height}, kSelection);
        const COLORREF ink = SetTextColor(dc, kPaper);
        DrawPart(dc, text, layout, line, start, end, left, top);
        SetTextColor(dc, ink);
    }
    // A selected line break shows as a sliver after the line.
    if (showSelection && !shown.wrapped && state.text.selectionStart() <= shown.end &&
        state.text.selectionEnd() > shown.end)
        FillSolid(dc, {lineRight, top, lineRight + kBreakWidth, top + height}, kSelection);
}

// An input method composing text shows its candidates beside the caret.
void TellInputMethod(HWND edit, RECT caret) {
    MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&caret), 2);
    SetTextInputPlace(caret);
}

void PaintText(HWND edit, HDC dc, EditState& state, const EditGeometry& geometry) {
    const EditLayout& layout = LayoutOf(edit, state);
    const bool focused = GetFocus() == edit;
    const RECT& area = geometry.text;
    const bool multiLine = GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE;
    // Text scrolled sideways or wrapped past the edge stays off the margins
    // and the scroll bar.
    HRGN clip = CreateRectRgn(area.left, 0, area.right, area.bottom + area.top);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    SetBkMode(dc, TRANSPARENT);
    const int left = area.left - (multiLine ? 0 : state.scrollX);
    const std::size_t lineCount = layout.lines().size();
    const auto shown = static_cast<std::size_t>(geometry.visibleLines + 1);  // a part line too
    for (std::size_t line = state.topLine; line < lineCount && line < state.topLine + shown;
         ++line) {
        const int top = area.top + static_cast<int>(line - state.topLine) * geometry.lineHeight;
        DrawLine(dc, state, layout, line, left, top, geometry.lineHeight, focused);
    }
    const std::size_t caretLine = layout.lineOf(state.text.caret());
    if (focused && caretLine >= state.topLine && caretLine < state.topLine + shown) {
        const int x = left + layout.xOf(state.text.caret());
        const int top =
            area.top + static_cast<int>(caretLine - state.topLine) * geometry.lineHeight;
        FillSolid(dc, {x, top, x + 1, top + geometry.lineHeight}, kInk);
        TellInputMethod(edit, {x, top, x + 1, top + geometry.lineHeight});
    }
    SelectClipRgn(dc, nullptr);
}

}  // namespace

void PaintEdit(HWND edit, EditState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(edit, &paint);
    RECT client;
    GetClientRect(edit, &client);
    {
        ControlFont font(dc, FontOf(edit));
        const DWORD style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
        const bool quiet = (style & ES_READONLY) || !IsWindowEnabled(edit);
        FillRect(dc, &client, ControlColors(edit, dc, quiet ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
        if (!IsWindowEnabled(edit)) SetTextColor(dc, kGreyedInk);
        const EditGeometry geometry = GeometryOf(edit);
        PaintText(edit, dc, state, geometry);
        if (geometry.bar.right > geometry.bar.left) ScrollBarOf(edit, state, geometry).paint(dc);
    }
    EndPaint(edit, &paint);
}

}  // namespace device
