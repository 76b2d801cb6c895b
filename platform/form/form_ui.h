// What the windows of the appointment form share: the form's state, the
// identifiers of its commands and controls, and the pages that make it up
// (the summary card, the editor and the editor's own pages).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/form/form_model.h"
#include "platform/window/window.h"

namespace device::pim {

// The title of the form and of its boxes.
inline constexpr WCHAR kFormTitle[] = u"Calendar";

// The command that turns the summary card into the editor ("Edit" on the
// card's menu bar, and what a program sends the "Appointment" child).
constexpr UINT kEditCommand = 105;

// The answers the card's "Answer" menu gives to an invitation.
constexpr UINT kAnswerCommand = 32610;  // the menu bar's button
constexpr UINT kAcceptCommand = 32611;
constexpr UINT kTentativeCommand = 32612;
constexpr UINT kDeclineCommand = 32613;

// The form's state, kept in its dialog's DWL_USER.
struct AppointmentForm {
    FormSource source;
    FormContent content;  // as the editor has it
    HWND dialog = nullptr;
    HWND card = nullptr;
    HWND editor = nullptr;
    HWND menuBar = nullptr;
};
AppointmentForm* FormOf(HWND dialog);

// The summary card: a child of the form titled "Appointment" that shows the
// content and forwards kEditCommand to the form.
struct CardLine {
    std::u16string text;
    bool heading = false;    // the subject, in bold
    bool ruleAbove = false;  // a line between the details and the notes
};
std::vector<CardLine> CardLines(const FormSource& source, const FormContent& content);
HWND CreateSummaryCard(HWND dialog);

// The editor: every field of the content, on a page that scrolls.
HWND CreateEditor(HWND dialog);
void ShowContentInEditor(HWND editor, const FormContent& content);
// The content with what the editor's fields hold (a time typed into a time
// box takes effect in the form's content).
FormContent ContentOfEditor(HWND editor, const FormContent& content);
// A time box whose typed text is no time of day, named.
std::optional<FormProblem> TypedTimeProblem(HWND editor);
// Moves the focus to the field that a check named.
void FocusEditorField(HWND editor, int field);
// Keeps the focused field in view (after the input panel came or went).
void ScrollEditorToFocus(HWND editor);

// Drop-down list entries with a value each; -1 when none is selected.
void AddListEntry(HWND list, const std::u16string& text, LPARAM value);
void SelectListEntry(HWND list, LPARAM value);
LPARAM SelectedListEntry(HWND list);
// The number the digits of a box's text make, at most `most`.
int NumberInField(HWND field, int most);
// A child window of the class (registered on first use) covering the
// dialog's client area: the card or the editor.
HWND CreatePageWindow(HWND dialog, LPCWSTR className, LPCWSTR title, WNDPROC procedure);

// Answers the invitation the form shows (an answer command): the user's
// PARTSTAT into the appointment and a reply into the outbox, and says
// where the reply is. At the user's first answer they pick their address.
void AnswerInvitation(AppointmentForm& form, UINT command);

// A menu bar with "Cancel", which sends IDCANCEL to the page.
HWND CreateCancelMenuBar(HWND page);

// Pages over the editor; each answers whether the user confirmed it.
bool PickDate(HWND owner, LocalSeconds& day);
bool EditCategories(HWND owner, std::u16string& categories);
bool EditPattern(HWND owner, FormContent& content);
// Asks whether a change is for this occurrence only (IDYES) or every
// occurrence (IDNO); IDCANCEL goes back to the editor.
constexpr int kThisOccurrence = 6;
constexpr int kEveryOccurrence = 7;
int AskOccurrenceScope(HWND owner);
// Asks, when another program changed fields the user changed too, whose
// values are kept: the user's (kKeepMine) or the other's (kKeepTheirs);
// IDCANCEL goes back to the editor.
constexpr int kKeepMine = kThisOccurrence;
constexpr int kKeepTheirs = kEveryOccurrence;
int AskConflict(HWND owner);
// Tells that a new repetition replaces the series' changed and deleted
// occurrences; false when the user cancels.
bool ConfirmReplacingExceptions(HWND owner);
// Asks before "Once" on an occurrence turns its whole series into one
// appointment; false when the user cancels.
bool ConfirmSeriesBecomesOne(HWND owner);

}  // namespace device::pim
