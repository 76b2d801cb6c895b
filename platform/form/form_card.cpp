// The summary card: what Display opens with. It shows the appointment as
// text that scrolls with the stylus or the Up and Down keys, and passes the
// edit command on to the form.
#include <algorithm>

#include "platform/base/text.h"
#include "platform/controls/control_classes.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/drop_list_scroll_bar.h"  // kScrollBarWidth
#include "platform/form/form_scroll.h"
#include "platform/form/form_text.h"
#include "platform/form/form_ui.h"
#include "platform/form/invitation_notice.h"

namespace device::pim {
namespace {

constexpr WCHAR kCardClass[] = u"AppointmentCard";
constexpr WCHAR kCardTitle[] = u"Appointment";
constexpr int kMargin = 4;
constexpr int kLineGap = 3;
constexpr int kKeyScroll = 16;
constexpr LONG kHeadingHeight = 14;

// One per card window. The offset in scroll is how many pixels of the page lie above the window's
// top, so page position y is drawn at y minus the offset.
struct CardState {
    PageScroll scroll;
    int dragFrom = -1;  // the stylus's y when a drag of the text began
    int dragScroll = 0;
};

CardState* StateOf(HWND card) {
    return reinterpret_cast<CardState*>(GetWindowLongW(card, GWL_USERDATA));
}

void AddLabelled(std::vector<CardLine>& lines, std::u16string_view label,
                 const std::u16string& value) {
    lines.push_back({std::u16string(label) + u": " + value});
}

void ScrollTo(HWND card, CardState& state, int offset) {
    if (state.scroll.scrollTo(card, offset)) InvalidateRect(card, nullptr, TRUE);
}

// Draws the lines from the top (moved up by the scroll); answers their height.
int PaintLines(HWND card, HDC dc, int scroll) {
    // The lines are rebuilt from the form at each paint, so a change in its content needs only an
    // InvalidateRect of the card, as after an answer to an invitation.
    const AppointmentForm* form = FormOf(GetParent(card));
    if (!form) return 0;
    RECT client{};
    GetClientRect(card, &client);
    const GdiObject normal(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    const GdiObject bold(CreateTahomaFont(kHeadingHeight, FW_BOLD));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    int y = kMargin;
    for (const CardLine& line : CardLines(form->source, form->content)) {
        // Selected before the text is measured, so that the height and the drawing come from the
        // same font.
        const Selection font(dc, line.heading ? bold.get() : normal.get());
        if (line.ruleAbove) {
            // A rule adds 7 pixels: with y at 103 it is drawn at 106, one pixel high, and the text
            // below starts at 110.
            y += kLineGap;
            FillSolid(dc, {kMargin, y - scroll, client.right - kMargin, y - scroll + 1},
                      kGreyedInk);
            y += kLineGap + 1;
        }
        // The bar's width is taken off whether or not the page scrolls, so the wrapping, and with
        // it the height, does not depend on the bar.
        const int width = client.right - 2 * kMargin - kScrollBarWidth;
        const int height = WrappedTextHeight(dc, line.text, width, DT_NOPREFIX);
        RECT box{kMargin, y - scroll, kMargin + width, y - scroll + height};
        DrawTextW(dc, line.text.c_str(), static_cast<int>(line.text.size()), &box,
                  DT_WORDBREAK | DT_NOPREFIX);
        y += height + kLineGap;
    }
    // y ran without the scroll, so this is the height of the whole page, whatever part of it is in
    // view.
    return y + kMargin;
}

void OnPaint(HWND card) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(card, &paint);
    if (CardState* state = StateOf(card)) {
        // The height is known only once the text has been laid out, so the bar is painted after
        // it.
        state->scroll.setHeight(PaintLines(card, dc, state->scroll.offset()));
        state->scroll.paintBar(card, dc);
        // The text may have become shorter than what was scrolled away.
        ScrollTo(card, *state, state->scroll.offset());
    }
    EndPaint(card, &paint);
}

// The stylus drags the text, or works the scroll bar.
void OnPen(HWND card, CardState& state, UINT message, LPARAM lParam) {
    // Read as signed: a captured stylus can leave the window and give negative coordinates, which
    // the bare words would turn into large positive ones.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const int before = state.scroll.offset();
    if (message == WM_LBUTTONDOWN) {
        SetFocus(card);
        // The scroll bar is asked first; only a press it does not take starts a drag of the text.
        // The capture keeps the moves coming when the stylus leaves the card.
        if (!state.scroll.penDown(card, x, y)) {
            SetCapture(card);
            state.dragFrom = y;
            state.dragScroll = before;
        }
    } else if (message == WM_MOUSEMOVE) {
        // A drag counts from the press, not from the last move: pressed at y 200 with the offset
        // at 30 and moved to 150, it asks for 30 + 200 - 150 = 80, so the text follows the stylus
        // up.
        if (!state.scroll.penMove(card, y) && state.dragFrom >= 0)
            state.scroll.scrollTo(card, state.dragScroll + state.dragFrom - y);
    } else {
        state.scroll.penUp();
        // Only a drag of the text took the capture here. The -1 that follows keeps later moves
        // without a press from scrolling the text.
        if (state.dragFrom >= 0) ReleaseCapture();
        state.dragFrom = -1;
    }
    if (state.scroll.offset() != before) InvalidateRect(card, nullptr, TRUE);
}

LRESULT CALLBACK CardProc(HWND card, UINT message, WPARAM wParam, LPARAM lParam) {
    CardState* state = ControlState<CardState>(card, message, GWL_USERDATA);
    if (!state) return DefWindowProcW(card, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            OnPaint(card);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) != kEditCommand) break;
            // Sent on with the notification code and lParam zeroed, so the form gets the same
            // message however the command reached the card.
            return SendMessageW(GetParent(card), WM_COMMAND, MAKEWPARAM(kEditCommand, 0), 0);
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            OnPen(card, *state, message, lParam);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                const int step = wParam == VK_UP ? -kKeyScroll : kKeyScroll;
                ScrollTo(card, *state, state->scroll.offset() + step);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(card, message, wParam, lParam);
}

}  // namespace

// Subject, time, reminder, status and sensitivity always have a line; the others appear only when
// the appointment has something to put there.
std::vector<CardLine> CardLines(const FormSource& source, const FormContent& content) {
    const Fields& f = content.fields;
    std::vector<CardLine> lines;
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
    if (const Calendar* calendar = CalendarNamed(source, content.calendar))
        AddLabelled(lines, u"Calendar", calendar->name);
    if (!source.attendees.empty()) {
        std::u16string names;
        for (const std::u16string& name : source.attendees)
            names += (names.empty() ? u"" : u", ") + name;
        AddLabelled(lines, u"Attendees", names);
    }
    if (const std::optional<InvitationSource>& invitation = source.invitation) {
        AddLabelled(lines, u"Organiser", invitation->organizer.name);
        // While it is not known which attendee the user is, own is empty and the status is worded
        // from an empty answer.
        AddLabelled(lines, u"Your answer",
                    AnswerStatus(invitation->own ? invitation->own->partstat : std::string()));
    }
    if (!f.body.empty()) lines.push_back({f.body, false, true});
    return lines;
}

HWND CreateSummaryCard(HWND dialog) {
    return CreatePageWindow(dialog, kCardClass, kCardTitle, CardProc);
}

}  // namespace device::pim
