// The appointment form's dialog: a full-screen window of class "Dialog"
// titled "Calendar", opening on the summary card, turning into the editor
// on the edit command, and writing what the user confirmed when it closes.
#include <string_view>

#include "platform/base/resources.h"
#include "platform/form/form.h"
#include "platform/form/form_save.h"
#include "platform/form/form_ui.h"
#include "platform/form/invitation_notice.h"
#include "platform/pim/com_objects.h"
#include "platform/pim/import_queue.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

// The form's own menu bars, registered under identifiers the program does
// not use.
constexpr UINT kCardMenuBarId = 32601;
// The numbers only have to differ from each other and from other resource identifiers, since
// CreateMenuBar both registers the bars and looks them up by number.
constexpr UINT kCancelMenuBarId = 32602;
constexpr UINT kInvitationMenuBarId = 32603;
constexpr UINT kReadOnlyMenuBarId = 32604;

constexpr MenuBarButton kCardButtons[] = {{kEditCommand, u"Edit", -1, nullptr}};
// The count beside the array is written by hand here and in the other bars and menus, so adding a
// button means changing both.
constexpr MenuBarTemplate kCardMenuBar = {kCardButtons, 1};
// These three commands share one case in FormProc, which passes the chosen one on to
// AnswerInvitation.
constexpr MenuItemTemplate kAnswerItems[] = {
    {MF_STRING, kAcceptCommand, u"Accept", nullptr},
    {MF_STRING, kTentativeCommand, u"Tentative", nullptr},
    {MF_STRING, kDeclineCommand, u"Decline", nullptr},
};
constexpr MenuTemplate kAnswerMenu = {kAnswerItems, 3};
constexpr MenuBarButton kInvitationButtons[] = {{kEditCommand, u"Edit", -1, nullptr},
                                                {kAnswerCommand, u"Answer", -1, &kAnswerMenu}};
constexpr MenuBarTemplate kInvitationMenuBar = {kInvitationButtons, 2};
constexpr MenuBarButton kCancelButtons[] = {{IDCANCEL, u"Cancel", -1, nullptr}};
constexpr MenuBarTemplate kCancelMenuBar = {kCancelButtons, 1};
// A read-only appointment's card: nothing to edit.
constexpr MenuBarTemplate kReadOnlyMenuBar = {nullptr, 0};

// The size here is only a start, because OnInitDialog fits the window to the screen. The title
// matters beyond display: OpenShownFormInEditor finds the form by it.
constexpr DialogTemplate kFormTemplate = {
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 165, kFormTitle, nullptr, 0};

// All four bars are registered on each call, before SHCreateMenuBar looks one up by its
// identifier, so no caller depends on an earlier setup step. Gives null when the shell cannot
// create the bar.
HWND CreateMenuBar(HWND owner, UINT id) {
    RegisterResource(ResourceType::MenuBar, kCardMenuBarId, &kCardMenuBar);
    RegisterResource(ResourceType::MenuBar, kCancelMenuBarId, &kCancelMenuBar);
    RegisterResource(ResourceType::MenuBar, kInvitationMenuBarId, &kInvitationMenuBar);
    RegisterResource(ResourceType::MenuBar, kReadOnlyMenuBarId, &kReadOnlyMenuBar);
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = owner;
    bar.nToolBarId = id;
    return SHCreateMenuBar(&bar) ? bar.hwndMB : nullptr;
}

// Destroys the old bar first, so the form holds one at most. form.dialog must already be set, as
// it becomes the owner. After a failed creation menuBar is null and the next call has nothing to
// destroy.
void ShowMenuBar(AppointmentForm& form, UINT id) {
    if (form.menuBar) DestroyWindow(form.menuBar);
    form.menuBar = CreateMenuBar(form.dialog, id);
}

// The screen between the bars, above the input panel while it is up.
void FitToScreen(HWND dialog) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG};
    SHInitDialog(&info);
}

// The hidden card is resized along with the editor. Either page may still be null, as the editor
// is until the edit command. Scrolling comes after the resize because the space around the focused
// field has just changed.
void FitPages(const AppointmentForm& form) {
    RECT client{};
    GetClientRect(form.dialog, &client);
    for (HWND page : {form.card, form.editor})
        if (page) MoveWindow(page, 0, 0, client.right, client.bottom, TRUE);
    if (form.editor) ScrollEditorToFocus(form.editor);
}

// The pointer and form->dialog are stored before anything else: fitting the window can send
// WM_SIZE, which finds the form through FormOf and reads form->dialog in FitPages.
void OnInitDialog(HWND dialog, AppointmentForm* form) {
    SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(form));
    form->dialog = dialog;
    FitToScreen(dialog);
    form->card = CreateSummaryCard(dialog);
    // A read-only appointment is neither edited nor answered.
    const UINT bar = form->source.readOnly     ? kReadOnlyMenuBarId
                     : form->source.invitation ? kInvitationMenuBarId
                                               : kCardMenuBarId;
    ShowMenuBar(*form, bar);
    SetFocus(form->card);
}

void OpenEditor(AppointmentForm& form) {
    // A second edit command must not create another editor or refill the fields over what was
    // typed. The read-only test holds however the command arrives, not just from a button.
    if (form.editor || form.source.readOnly) return;
    form.editor = CreateEditor(form.dialog);
    // On failure the card stays visible with its own bar, and closing still takes the unchanged
    // path because form.editor is null.
    if (!form.editor) return;
    ShowWindow(form.card, SW_HIDE);
    ShowMenuBar(form, kCancelMenuBarId);
    ShowContentInEditor(form.editor, form.content);
    // Runs once form.editor is set, so a WM_SIZE that results lays out the editor too.
    FitToScreen(form.dialog);
}

// Closing without the editor's changes: only an unnamed appointment is
// written, as "No subject".
void CloseUnchanged(AppointmentForm& form) {
    SaveNoSubject(form.source);
    SipShowIM(SIPF_OFF);
    EndDialog(form.dialog, IDCANCEL);
}

// Checks and writes the editor's changes (none: as closing without them);
// keeps the editor open when they are refused or cannot be written.
void CloseWithChanges(AppointmentForm& form) {
    // Typed times are checked before the fields are read as content. A refused time puts the focus
    // on its field and nothing is written.
    if (const std::optional<FormProblem> problem = TypedTimeProblem(form.editor)) {
        MessageBoxW(form.dialog, problem->message.c_str(), kFormTitle, MB_OK);
        FocusEditorField(form.editor, problem->field);
        return;
    }
    const FormContent edited = ContentOfEditor(form.editor, form.content);
    // Compared before SavedContent and CheckForm, so adjustments made for saving do not count as
    // edits, and an untouched appointment can be closed even if CheckForm would refuse it.
    if (!ContentChanged(form.source, edited)) return CloseUnchanged(form);
    const FormContent content = SavedContent(edited);
    if (const std::optional<FormProblem> problem = CheckForm(content)) {
        MessageBoxW(form.dialog, problem->message.c_str(), kFormTitle, MB_OK);
        FocusEditorField(form.editor, problem->field);
        return;
    }
    if (form.source.occurrence && form.source.content.recurring && !content.recurring &&
        !ConfirmSeriesBecomesOne(form.dialog))
        return;
    bool wholeSeries = false;
    // The scope is asked only when fields changed but the repetition did not. Otherwise
    // wholeSeries stays false, and RepetitionChanged has to be weighed from the content itself.
    if (form.source.occurrence && FieldsChanged(form.source, content) &&
        !RepetitionChanged(form.source, content)) {
        const int scope = AskOccurrenceScope(form.dialog);
        if (scope == IDCANCEL) return;
        wholeSeries = scope == kEveryOccurrence;
    }
    // Has to follow the scope question, because the answer depends on wholeSeries.
    if (DropsExceptions(form.source, content, wholeSeries) &&
        !ConfirmReplacingExceptions(form.dialog))
        return;
    // This is a notice, not a question: the save goes on after OK.
    if (MovesSeries(form.source, content)) {
        const Calendar* target = CalendarNamed(form.source, content.calendar);
        const std::u16string text = u"Every occurrence of this series moves to " +
                                    (target ? target->name : std::u16string()) + u".";
        MessageBoxW(form.dialog, text.c_str(), kFormTitle, MB_OK);
    }
    std::uint32_t conflicts = 0;
    // The first attempt only reports conflicts. If it fails with a nonzero count, the user chooses
    // a side and the save is repeated with that choice, without a count, so the question comes
    // once at most. A failure with no conflicts goes straight to the message below.
    bool saved = SaveForm(form.source, content, wholeSeries, OnConflict::kAsk, &conflicts);
    if (!saved && conflicts) {
        const int answer = AskConflict(form.dialog);
        if (answer == IDCANCEL) return;
        saved = SaveForm(form.source, content, wholeSeries,
                         answer == kKeepMine ? OnConflict::kKeepMine : OnConflict::kKeepTheirs);
    }
    // Also reached when the second attempt fails. The editor stays open with the typed text.
    if (!saved) {
        MessageBoxW(form.dialog, u"The appointment could not be saved: it may be gone.", kFormTitle,
                    MB_OK);
        return;
    }
    SipShowIM(SIPF_OFF);
    EndDialog(form.dialog, IDOK);
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the tests
    // of form below.
    AppointmentForm* form = FormOf(dialog);
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog, reinterpret_cast<AppointmentForm*>(lParam));
            return FALSE;  // the card has the focus
        case WM_COMMAND:
            if (!form) return FALSE;
            switch (LOWORD(wParam)) {
                case kEditCommand:
                    OpenEditor(*form);
                    return TRUE;
                case IDOK:
                    if (form->editor)
                        CloseWithChanges(*form);
                    else
                        CloseUnchanged(*form);
                    return TRUE;
                // With the editor open this drops the edits without asking.
                case IDCANCEL:
                    CloseUnchanged(*form);
                    return TRUE;
                case kAcceptCommand:
                case kTentativeCommand:
                case kDeclineCommand:
                    // Answers count only while the card is showing. Once the editor is open the
                    // command is swallowed.
                    if (form->source.invitation && !form->editor)
                        AnswerInvitation(*form, LOWORD(wParam));
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_SIZE:
            if (form) FitPages(*form);
            return FALSE;
        case WM_SETTINGCHANGE:
            // The input panel came or went: the form keeps clear of it.
            if (form && wParam == SPI_SETSIPINFO) FitToScreen(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

HRESULT ShowAppointmentForm(IAppointment* appointment) {
    if (!appointment) return E_POINTER;
    AppointmentForm form;
    form.source = ReadFormSource(appointment);
    if (!form.source.store) return E_FAIL;
    form.content = form.source.content;
    // The form lives on this stack frame, which is enough because the call returns only after the
    // dialog has ended. IDOK and IDCANCEL both become S_OK, so the caller cannot tell a save from
    // a cancel.
    const int result = DialogBoxIndirectParamW(nullptr, &kFormTemplate, GetActiveWindow(), FormProc,
                                               reinterpret_cast<LPARAM>(&form));
    return result < 0 ? E_FAIL : S_OK;
}

}  // namespace

// The bar is not recorded in a form, so ShowMenuBar will not destroy it.
HWND CreateCancelMenuBar(HWND page) { return CreateMenuBar(page, kCancelMenuBarId); }

AppointmentForm* FormOf(HWND dialog) {
    return reinterpret_cast<AppointmentForm*>(GetWindowLongW(dialog, DWL_USER));
}

}  // namespace device::pim

namespace device::form {

void InstallAppointmentForm() {
    pim::SetAppointmentFormPresenter(pim::ShowAppointmentForm);
    // The functions are given by position: the question, the text of the notice, then the box that
    // shows it.
    pim::SetImportDialogs({pim::AskCancellation, pim::ImportNotice, pim::TellImport});
}

// Sends the edit command to the first direct child titled "Appointment" and waits for it to be
// handled. True means the command was delivered, not that an editor opened.
bool OpenShownFormInEditor() {
    HWND form = FindWindowW(u"Dialog", pim::kFormTitle);
    if (form == nullptr) return false;
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // Holds 15 characters and the terminator. A longer title is cut to 15, which still cannot
        // equal the 11 of "Appointment".
        WCHAR title[16] = {};
        GetWindowTextW(child, title, 16);
        if (std::u16string_view(title) != u"Appointment") continue;
        SendMessageW(child, WM_COMMAND, pim::kEditCommand, 0);
        return true;
    }
    return false;
}

}  // namespace device::form
