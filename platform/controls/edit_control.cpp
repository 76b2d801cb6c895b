// The EDIT class: the window procedure, its state, and the user's input.
// Painting and the scroll bar are in edit_paint.cpp.
#include "platform/controls/edit_control.h"

#include <algorithm>

#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit_view.h"
#include "platform/display/display.h"

namespace device {
namespace {

// The one slot this class adds after the common ones; it holds the pointer to the EditState.
constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
constexpr int kSlotCount = kCommonSlotCount + 1;

DWORD StyleOf(HWND edit) { return static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)); }
bool IsMultiLine(HWND edit) { return StyleOf(edit) & ES_MULTILINE; }
bool IsReadOnly(HWND edit) { return StyleOf(edit) & ES_READONLY; }
// The mask keeps the top bit, which says that the key is down at this moment.
bool KeyIsDown(UINT key) { return GetAsyncKeyState(static_cast<int>(key)) & 0x8000; }

void Notify(HWND edit, WORD code) {
    const auto id = static_cast<WORD>(GetDlgCtrlID(edit));
    // The parent's handler runs before SendMessageW returns and may destroy the box and its state,
    // so callers notify as their last step and touch neither afterwards.
    SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(edit));
}

// After the caret moved: the view follows it and shows the change.
void ShowCaretMoved(HWND edit, EditState& state) {
    // Forgets the column kept for Up and Down, so that any other move or edit starts afresh;
    // MoveCaretByKey stores it again after this call.
    state.upDownX.reset();
    ScrollToCaret(edit, state);
    InvalidateRect(edit, nullptr, FALSE);
}

// The window's own copy of the text answers WM_GETTEXT, and other threads'
// GetWindowTextW, which read it directly.
void KeepWindowText(HWND edit, const EditState& state) {
    // Goes straight to DefWindowProcW, because a WM_SETTEXT sent to the box would arrive in
    // SetText, which clears the modified flag and the scroll position.
    DefWindowProcW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.text().c_str()));
}

// After the user changed the text (the parent may destroy the box when told).
void ShowTextChanged(HWND edit, EditState& state) {
    state.modified = true;
    // The lines of the old text must be gone before the view scrolls to the caret. The window's
    // copy is renewed before EN_CHANGE, so a parent that reads the text in its handler gets the
    // new one.
    state.layout.reset();
    KeepWindowText(edit, state);
    ShowCaretMoved(edit, state);
    Notify(edit, EN_CHANGE);
}

// Text from outside (the clipboard, EM_REPLACESEL) with the box's line
// breaks: "\r\n" in a multi-line box; a single line ends at the first break.
std::u16string AsBoxText(HWND edit, std::u16string_view text) {
    // Without a break find_first_of gives npos and the whole text is taken; "ab\r\ncd" gives "ab".
    if (!IsMultiLine(edit)) return std::u16string(text.substr(0, text.find_first_of(u"\r\n")));
    std::u16string converted;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The carriage return of a pair is passed over and its line feed writes both units, so a
        // pair stays one break, while a lone "\r" or "\n" grows into a pair.
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') continue;
        if (text[at] == u'\r' || text[at] == u'\n')
            converted += u"\r\n";
        else
            converted += text[at];
    }
    return converted;
}

// The desktop's clipboard takes line feeds alone.
std::u16string AsClipboardText(std::u16string_view text) {
    std::u16string converted;
    // Leaves out a carriage return only when a line feed follows; a lone one is copied.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n'))
            converted += text[at];
    return converted;
}

void Insert(HWND edit, EditState& state, std::u16string_view text) {
    // Nothing is repainted or reported when replaceSelection answers false. The read-only style is
    // not checked here: Paste, Clear and OnCharacter check it themselves, while EM_REPLACESEL
    // changes even a read-only box.
    if (state.text.replaceSelection(text)) ShowTextChanged(edit, state);
}

void Copy(const EditState& state) {
    // Without a selection the clipboard keeps what it had.
    if (state.text.hasSelection()) SetClipboardText(AsClipboardText(state.text.selectedText()));
}

void Clear(HWND edit, EditState& state) {
    // Deleting is inserting an empty text over the selection.
    if (!IsReadOnly(edit)) Insert(edit, state, {});
}

void Cut(HWND edit, EditState& state) {
    // Checked before Copy, so that cutting in a read-only box leaves the clipboard as it was too.
    if (IsReadOnly(edit) || !state.text.hasSelection()) return;
    Copy(state);
    Clear(edit, state);
}

void Paste(HWND edit, EditState& state) {
    if (!IsReadOnly(edit)) Insert(edit, state, AsBoxText(edit, ClipboardText()));
}

void SetReadOnly(HWND edit, bool readOnly) {
    const DWORD style = StyleOf(edit);
    // The style bit is the only record of this state; IsReadOnly reads it anew for each input.
    SetWindowLongW(edit, GWL_STYLE, readOnly ? style | ES_READONLY : style & ~ES_READONLY);
    InvalidateRect(edit, nullptr, FALSE);
}

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }
bool IsLineBreak(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// A double tap: the word at the stylus, or the one just before it, or else
// the blanks there.
void SelectWordAt(HWND edit, EditState& state, POINT point) {
    const std::u16string& text = state.text.text();
    const std::size_t at = PositionAt(edit, state, point);
    const auto isWord = [](char16_t unit) { return !IsBlank(unit) && !IsLineBreak(unit); };
    // Looking at the unit before as well catches a tap just behind a word: in "ab cd", position 2
    // is a blank but follows "b", so "ab" is selected, from 0 to 2.
    const bool word = (at < text.size() && isWord(text[at])) || (at > 0 && isWord(text[at - 1]));
    // A line break ends both kinds of run, which keeps the selection within one line; on an empty
    // line start and end stay equal and nothing is selected.
    const auto inRun = [&](char16_t unit) { return !IsLineBreak(unit) && isWord(unit) == word; };
    std::size_t start = at;
    std::size_t end = at;
    while (start > 0 && inRun(text[start - 1])) --start;
    while (end < text.size() && inRun(text[end])) ++end;
    state.text.select(start, end);
    ShowCaretMoved(edit, state);
}

// The caret's place after an arrow key, Home or End; Up and Down go to the
// given column of the line above or below.
std::size_t CaretAfterKey(HWND edit, EditState& state, UINT key, int column) {
    const EditText& text = state.text;
    // With text selected, a plain Left or Right goes to that edge of the selection instead of one
    // step on; with Shift held the caret steps and the selection changes with it.
    const bool collapsing = text.hasSelection() && !KeyIsDown(VK_SHIFT);
    // A single line has nowhere to go up or down to, so these keys act as Left and Right,
    // including the jump to the selection's edge.
    if (!IsMultiLine(edit) && key == VK_UP) key = VK_LEFT;
    if (!IsMultiLine(edit) && key == VK_DOWN) key = VK_RIGHT;
    const EditLayout& layout = LayoutOf(edit, state);
    const std::size_t line = layout.lineOf(text.caret());
    switch (key) {
        case VK_LEFT:
            return collapsing ? text.selectionStart() : text.previousStop(text.caret());
        case VK_RIGHT:
            return collapsing ? text.selectionEnd() : text.nextStop(text.caret());
        case VK_HOME:
            return KeyIsDown(VK_CONTROL) ? 0 : layout.lines()[line].begin;
        case VK_END:
            return KeyIsDown(VK_CONTROL) ? text.text().size() : layout.lineEnd(line);
        case VK_UP:
            // From the first line Up goes to the start of the text, as Down from the last line
            // goes to its end.
            return line == 0 ? 0 : layout.positionAt(line - 1, column);
        default:
            return line + 1 == layout.lines().size() ? text.text().size()
                                                     : layout.positionAt(line + 1, column);
    }
}

// Up and Down keep the column the caret had when the first of them was
// pressed.
void MoveCaretByKey(HWND edit, EditState& state, UINT key) {
    const bool upDown = key == VK_UP || key == VK_DOWN;
    // The column is a horizontal position. If the first Down starts at 80, the second asks for 80
    // again, even when a short line between them held the caret further left.
    const int column = state.upDownX.value_or(LayoutOf(edit, state).xOf(state.text.caret()));
    state.text.moveCaret(CaretAfterKey(edit, state, key, column), KeyIsDown(VK_SHIFT));
    ShowCaretMoved(edit, state);
    // Has to follow ShowCaretMoved, which clears the column.
    if (upDown) state.upDownX = column;
}

void OnControlKey(HWND edit, EditState& state, UINT key) {
    // Letter keys carry the code of their capital, so the same case serves with and without Shift.
    switch (key) {
        case 'A':
            state.text.select(0, state.text.text().size());
            ShowCaretMoved(edit, state);
            break;
        case 'C':
            Copy(state);
            break;
        case 'X':
            Cut(edit, state);
            break;
        case 'V':
            Paste(edit, state);
            break;
        default:
            break;
    }
}

void OnKeyDown(HWND edit, EditState& state, UINT key) {
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
            MoveCaretByKey(edit, state, key);
            return;
        case VK_DELETE:
            // The style is tested first because eraseNext itself changes the text; when it answers
            // false, there was no change to report.
            if (!IsReadOnly(edit) && state.text.eraseNext()) ShowTextChanged(edit, state);
            return;
        default:
            // Keys that type something are left to the WM_CHAR that follows, handled in
            // OnCharacter.
            if (KeyIsDown(VK_CONTROL)) OnControlKey(edit, state, key);
            return;
    }
}

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(WCHAR unit) { return unit >= 0xDC00 && unit < 0xE000; }

// A character typed: the two halves of a surrogate pair arrive one after
// the other and go in together; a half without the other is dropped.
void OnCharacter(HWND edit, EditState& state, WCHAR unit) {
    // The stored half is taken out before any test, so whatever arrives next either completes it
    // or drops it, even a unit that is refused. For U+1F600, 0xD83D is only stored, and 0xDE00
    // then inserts both with a single EN_CHANGE.
    const WCHAR high = state.pendingHigh;
    state.pendingHigh = 0;
    // Ctrl with a letter is a command (Ctrl+C), even where the desktop
    // types the letter too.
    if (IsReadOnly(edit) || (KeyIsDown(VK_CONTROL) && unit >= 0x20 && unit < 0x7F)) return;
    if (IsHighSurrogate(unit)) {
        state.pendingHigh = unit;
    } else if (IsLowSurrogate(unit)) {
        if (high) Insert(edit, state, std::u16string{high, unit});
    } else if (unit == u'\b') {
        if (state.text.erasePrevious()) ShowTextChanged(edit, state);
    } else if (unit == u'\r') {
        // Return writes the same two-unit break that AsBoxText produces; a single-line box ignores
        // it.
        if (IsMultiLine(edit)) Insert(edit, state, u"\r\n");
    } else if (unit >= 0x20 && unit != 0x7F) {
        // Other control codes do not get here, among them tab and the 0x03 that Ctrl+C types,
        // which OnControlKey has already served as a command.
        Insert(edit, state, std::u16string_view(&unit, 1));
    }
}

// The stylus places the caret and starts a selection; a double tap selects
// a word. On the scroll bar both scroll.
void OnPenDown(HWND edit, EditState& state, POINT point, bool doubleTap) {
    SetFocus(edit);
    if (!IsWindow(edit)) return;  // the parent closed it when told of the focus
    // With the capture the moves keep coming when the stylus leaves the box, so a selection can be
    // drawn past its edge; WM_LBUTTONUP gives it back.
    SetCapture(edit);
    // The scroll bar is asked first, so a tap it takes leaves the caret and the selection alone.
    if (PenDownOnScrollBar(edit, state, point)) return;
    // Dragging stays off after a double tap; otherwise the next move, or the lift itself, would
    // change the word just selected.
    if (doubleTap) {
        SelectWordAt(edit, state, point);
        return;
    }
    state.dragging = true;
    state.text.moveCaret(PositionAt(edit, state, point), KeyIsDown(VK_SHIFT));
    ShowCaretMoved(edit, state);
}

void OnPenMove(HWND edit, EditState& state, POINT point) {
    if (PenMoveOnScrollBar(edit, state, point) || !state.dragging) return;
    // Passing true keeps the other end of the selection where the stylus went down.
    state.text.moveCaret(PositionAt(edit, state, point), true);
    ShowCaretMoved(edit, state);
}

void EndPen(EditState& state) {
    state.dragging = false;
    EndScrollBarDrag(state);
}

LRESULT GetSelection(const EditState& state, WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<DWORD>(state.text.selectionStart());
    const auto end = static_cast<DWORD>(state.text.selectionEnd());
    if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
    if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
    // The result has only 16 bits for each end, so larger positions are capped: 70000 reads as
    // 65535. The pointers, either of which may be null, receive the full values.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                         static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
}

void SetSelection(HWND edit, EditState& state, WPARAM wParam, LPARAM lParam) {
    // Read as signed numbers: -1 as the start drops the selection and leaves the caret in place,
    // and a negative end stands for the end of the text, so 0 and -1 select everything.
    const auto anchor = static_cast<INT_PTR>(wParam);
    const auto caret = static_cast<INT_PTR>(lParam);
    const std::size_t length = state.text.text().size();
    if (anchor == -1)
        state.text.moveCaret(state.text.caret(), false);
    else
        state.text.select(static_cast<std::size_t>(std::max<INT_PTR>(anchor, 0)),
                          caret < 0 ? length : static_cast<std::size_t>(caret));
    ShowCaretMoved(edit, state);
}

LRESULT SetText(HWND edit, EditState& state, LPCWSTR text) {
    // A null pointer counts as an empty text.
    state.text.setText(text ? std::u16string_view(text) : std::u16string_view());
    KeepWindowText(edit, state);
    // Text set by the program counts as unmodified, unlike the user's changes, which go through
    // ShowTextChanged.
    state.modified = false;
    state.layout.reset();
    // The offsets belong to the old text, so they return to the start before ShowCaretMoved
    // scrolls to the new caret.
    state.scrollX = 0;
    state.topLine = 0;
    ShowCaretMoved(edit, state);
    // A multi-line box does not report text set this way. The notification is last because the
    // parent may react by destroying the box.
    if (!IsMultiLine(edit)) Notify(edit, EN_CHANGE);
    return TRUE;
}

void OnFocus(HWND edit, WORD code) {
    InvalidateRect(edit, nullptr, FALSE);
    Notify(edit, code);
}

// The messages of a box whose state exists; false for the others.
bool HandleEditMessage(HWND edit, EditState& state, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
    result = 0;
    // Unpacked for every message, though it only means a point in the stylus messages.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_CREATE: {
            const auto& creation = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The name can be a resource number, which must not be read as a pointer. The text
            // goes in directly instead of through SetText, so the parent gets no EN_CHANGE while
            // the box is being created.
            state.text.setText(creation.lpszName && !IS_INTRESOURCE(creation.lpszName)
                                   ? std::u16string_view(creation.lpszName)
                                   : std::u16string_view());
            return true;
        }
        case WM_SETTEXT:
            result = SetText(edit, state, reinterpret_cast<LPCWSTR>(lParam));
            return true;
        case WM_SETFONT:
            // The common handler only stores the font and repaints if asked; the fall through is
            // needed because a new font moves the line breaks just as a new size does.
            HandleCommonMessage(edit, message, wParam, lParam, 0, 0, result);  // keeps the font
            [[fallthrough]];
        case WM_SIZE:
            state.layout.reset();
            ScrollToCaret(edit, state);
            return true;
        case WM_PAINT:
            PaintEdit(edit, state);
            return true;
        case WM_ERASEBKGND:
            result = 1;  // painting fills the whole box
            return true;
        case WM_SETFOCUS:
            OnFocus(edit, EN_SETFOCUS);
            return true;
        case WM_KILLFOCUS:
            // The first half of a pair must not wait here and join a character typed after the
            // focus returns.
            state.pendingHigh = 0;
            OnFocus(edit, EN_KILLFOCUS);
            return true;
        case WM_ENABLE:
            InvalidateRect(edit, nullptr, FALSE);
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnPenDown(edit, state, point, message == WM_LBUTTONDBLCLK);
            return true;
        case WM_MOUSEMOVE:
            OnPenMove(edit, state, point);
            return true;
        case WM_LBUTTONUP:
            OnPenMove(edit, state, point);  // the stylus may lift elsewhere than it last moved
            // The drag is ended before the capture is released, so the WM_CAPTURECHANGED that
            // follows finds nothing left to end.
            EndPen(state);
            if (GetCapture() == edit) ReleaseCapture();
            return true;
        case WM_CAPTURECHANGED:
            // When another window takes the capture, the lift may never arrive here, so the drag
            // ends now. The box capturing again by itself does not count.
            if (reinterpret_cast<HWND>(lParam) != edit) EndPen(state);
            return true;
        case WM_KEYDOWN:
            OnKeyDown(edit, state, static_cast<UINT>(wParam));
            return true;
        case WM_CHAR:
            OnCharacter(edit, state, static_cast<WCHAR>(wParam));
            return true;
        case EM_GETSEL:
            result = GetSelection(state, wParam, lParam);
            return true;
        case EM_SETSEL:
            SetSelection(edit, state, wParam, lParam);
            return true;
        case EM_REPLACESEL:
            Insert(edit, state,
                   AsBoxText(edit, reinterpret_cast<LPCWSTR>(lParam)
                                       ? reinterpret_cast<LPCWSTR>(lParam)
                                       : u""));
            return true;
        case WM_COPY:
            Copy(state);
            return true;
        case WM_CUT:
            Cut(edit, state);
            return true;
        case WM_PASTE:
            Paste(edit, state);
            return true;
        case WM_CLEAR:
            Clear(edit, state);
            return true;
        case EM_SETREADONLY:
            SetReadOnly(edit, wParam != 0);
            result = TRUE;
            return true;
        case EM_LIMITTEXT:
            state.text.setLimit(static_cast<std::size_t>(wParam));
            return true;
        case EM_GETLIMITTEXT:
            result = static_cast<LRESULT>(state.text.limit());
            return true;
        case EM_GETLINECOUNT:
            // Asks LayoutOf because state.layout is empty after a change of text, font or size.
            result = static_cast<LRESULT>(LayoutOf(edit, state).lines().size());
            return true;
        case EM_GETFIRSTVISIBLELINE:
            result = static_cast<LRESULT>(state.topLine);
            return true;
        case EM_GETMODIFY:
            result = state.modified;
            return true;
        case EM_SETMODIFY:
            state.modified = wParam != 0;
            return true;
    }
    return false;
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fetched before anything else, since this call makes the state at WM_NCCREATE and deletes it
    // at WM_NCDESTROY. It is null before the one and from the other on, and such messages skip
    // HandleEditMessage.
    EditState* state = ControlState<EditState>(edit, message, kStateSlot);
    LRESULT result = 0;
    if (state && HandleEditMessage(edit, *state, message, wParam, lParam, result)) return result;
    // Gets only what the edit's own handler left, such as WM_GETFONT and WM_NCDESTROY; WM_SETTEXT
    // has been taken by then.
    if (HandleCommonMessage(edit, message, wParam, lParam, 0, 0, result)) return result;
    return DefWindowProcW(edit, message, wParam, lParam);
}

}  // namespace

// Double taps select words.
void RegisterEditClass() { RegisterControlClass(u"EDIT", EditProc, kSlotCount, CS_DBLCLKS); }

}  // namespace device
