// The summary card: what Display opens with. It shows the appointment as
// text that scrolls with the stylus or the Up and Down keys, and passes the
// edit command on to the form.
#include <algorithm>

#include "platform/base/text.h"
#include "platform/controls/control_paint.h"
#include "platform/pim/form/form_text.h"
#include "platform/pim/form/form_ui.h"

namespace device::pim {
namespace {

constexpr WCHAR kCardClass[] = u"AppointmentCard";
constexpr WCHAR kCardTitle[] = u"Appointment";
constexpr int kMargin = 4;
constexpr int kLineGap = 3;
constexpr int kKeyScroll = 16;
constexpr LONG kHeadingHeight = 14;

// One of these belongs to each card window: it is allocated in WM_CREATE, kept in the window's
// user data and deleted in WM_NCDESTROY.
struct CardState {
    int scroll = 0;     // pixels scrolled down
    int height = 0;     // of all the lines, as last painted
    int dragFrom = -1;  // the stylus's y when a drag began
    int dragScroll = 0;
};

// Null before WM_CREATE has stored the state and again after WM_NCDESTROY.
CardState* StateOf(HWND card) {
    return reinterpret_cast<CardState*>(GetWindowLongW(card, GWL_USERDATA));
}

void AddLabelled(std::vector<CardLine>& lines, std::u16string_view label,
                 const std::u16string& value) {
    lines.push_back({std::u16string(label) + u": " + value});
}

int ClientHeight(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

// Keeps the scroll between 0 and the part of the text that does not fit: 300 pixels of text in a
// window of 200 allow at most 100, so a request for 116 gives 100. Before the first paint the
// height is 0 and the card cannot scroll.
void ScrollTo(HWND card, CardState& state, int scroll) {
    const int most = std::max(0, state.height - ClientHeight(card));
    scroll = std::clamp(scroll, 0, most);
    // No change means no repaint, as when a key is pressed at either end of the text.
    if (scroll == state.scroll) return;
    state.scroll = scroll;
    InvalidateRect(card, nullptr, TRUE);
}

// Draws the lines from the top (moved up by the scroll); answers their height.
int PaintLines(HWND card, HDC dc, int scroll) {
    const AppointmentForm* form = FormOf(GetParent(card));
    if (!form) return 0;
    RECT client{};
    GetClientRect(card, &client);
    const GdiObject normal(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    const GdiObject bold(CreateTahomaFont(kHeadingHeight, FW_BOLD));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    // y counts from the top of the whole text, and the scroll is subtracted only where something
    // is drawn. The height returned is therefore the same at every scroll position.
    int y = kMargin;
    for (const CardLine& line : CardLines(form->source, form->content)) {
        // The font has to be selected before the text is measured, as the wrapped height depends
        // on it.
        const Selection font(dc, line.heading ? bold.get() : normal.get());
        if (line.ruleAbove) {
            y += kLineGap;
            FillSolid(dc, {kMargin, y - scroll, client.right - kMargin, y - scroll + 1},
                      kGreyedInk);
            y += kLineGap + 1;
        }
        const int width = client.right - 2 * kMargin;
        // Measured with the width and the DT_NOPREFIX that the drawing uses, so the box fits the
        // text and an ampersand is shown as itself.
        const int height = WrappedTextHeight(dc, line.text, width, DT_NOPREFIX);
        RECT box{kMargin, y - scroll, kMargin + width, y - scroll + height};
        DrawTextW(dc, line.text.c_str(), static_cast<int>(line.text.size()), &box,
                  DT_WORDBREAK | DT_NOPREFIX);
        y += height + kLineGap;
    }
    return y + kMargin;
}

void OnPaint(HWND card) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(card, &paint);
    if (CardState* state = StateOf(card)) {
        state->height = PaintLines(card, dc, state->scroll);
        // The text may have become shorter than what was scrolled away.
        const int most = std::max(0, state->height - ClientHeight(card));
        // BeginPaint has already validated the window, so the invalidation in ScrollTo brings
        // another WM_PAINT. That one finds the scroll within its limit and the repainting ends.
        if (state->scroll > most) ScrollTo(card, *state, most);
    }
    EndPaint(card, &paint);
}

LRESULT CALLBACK CardProc(HWND card, UINT message, WPARAM wParam, LPARAM lParam) {
    CardState* state = StateOf(card);
    switch (message) {
        case WM_CREATE:
            SetWindowLongW(card, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new CardState));
            return 0;
        case WM_NCDESTROY:
            delete state;
            SetWindowLongW(card, GWL_USERDATA, 0);
            return 0;
        case WM_PAINT:
            OnPaint(card);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) != kEditCommand) break;
            // Passed on with a notification code of 0 and no control handle, so the form gets it
            // as a plain menu command.
            return SendMessageW(GetParent(card), WM_COMMAND, MAKEWPARAM(kEditCommand, 0), 0);
        case WM_LBUTTONDOWN:
            SetFocus(card);
            // With the capture, moves and the release still arrive when the stylus leaves the card
            // during a drag.
            SetCapture(card);
            // The cast to short keeps the sign, since a captured stylus above the card reports a
            // negative y.
            state->dragFrom = static_cast<short>(HIWORD(lParam));
            state->dragScroll = state->scroll;
            return 0;
        case WM_MOUSEMOVE:
            // Each move is reckoned from where the drag began, not from the previous move. Pressed
            // at y 100 with a scroll of 20 and moved to y 70, the card scrolls to 20 + 100 - 70 =
            // 50, so the text follows the stylus.
            if (state->dragFrom >= 0)
                ScrollTo(card, *state,
                         state->dragScroll + state->dragFrom - static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONUP:
            // Back to -1, the mark of no drag, so later moves do not scroll.
            state->dragFrom = -1;
            ReleaseCapture();
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                ScrollTo(card, *state,
                         state->scroll + (wParam == VK_UP ? -kKeyScroll : kKeyScroll));
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(card, message, wParam, lParam);
}

}  // namespace

// Builds the text afresh from the form, and painting calls it each time, so an edit shows at the
// next repaint. Empty location, categories, attendees and body leave no line, while reminder,
// status and sensitivity are listed in every case.
std::vector<CardLine> CardLines(const FormSource& source, const FormContent& content) {
    const Fields& f = content.fields;
    std::vector<CardLine> lines;
    // The substitute for an empty subject is for display only; the content is not changed.
    lines.push_back({f.subject.empty() ? std::u16string(kNoSubject) : f.subject, true});
    if (!f.location.empty()) lines.push_back({f.location});
    lines.push_back({SpanText(f)});
    // A timed event of another zone shows its times on that zone's clock too.
    if (!source.timeZone.empty() && !f.allDay)
        lines.push_back({FromUtf8(source.timeZone) + u": " + TimeText(source.zoneStart) + u" - " +
                         TimeText(source.zoneEnd)});
    if (content.recurring) AddLabelled(lines, u"Occurs", RepetitionText(content));
    AddLabelled(lines, u"Reminder", ReminderText(f));
    if (!f.categories.empty()) AddLabelled(lines, u"Categories", f.categories);
    AddLabelled(lines, u"Status", BusyStatusText(f.busyStatus));
    AddLabelled(lines, u"Sensitivity", SensitivityText(f.sensitivity));
    if (!source.attendees.empty()) {
        std::u16string names;
        for (const std::u16string& name : source.attendees)
            names += (names.empty() ? u"" : u", ") + name;
        AddLabelled(lines, u"Attendees", names);
    }
    // The flags make the body ordinary text with a rule above it, which sets it apart from the
    // details.
    if (!f.body.empty()) lines.push_back({f.body, false, true});
    return lines;
}

HWND CreateSummaryCard(HWND dialog) {
    return CreatePageWindow(dialog, kCardClass, kCardTitle, CardProc);
}

}  // namespace device::pim
