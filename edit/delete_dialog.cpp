#include "edit/delete_dialog.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/store_connection.h"
#include "edit/store_items.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "resources/edit_resources.h"

namespace {

constexpr int kSubjectLength = 110;  // with its terminator: 109 characters at most
constexpr int kBandHeight = 15;
constexpr COLORREF kBandColor = RGB(0, 0, 150);
constexpr COLORREF kTitleColor = RGB(255, 255, 255);
constexpr COLORREF kSubjectColor = RGB(150, 0, 0);
constexpr int kTitleFontHeight = 13;
constexpr int kSubjectFontHeight = 13;

// What the open dialog holds, made when it opens and deleted with it.
struct DeleteDialogState {
    HBITMAP warning;
    HBRUSH band;
    HFONT subjectFont;
};
DeleteDialogState deleteDialog;

// A subject as long as the buffer holds may have been cut: it ends in "...".
void MarkCutSubject(WCHAR* subject) {
    // The dots overwrite the last three characters: at 109 characters they take places 106 to 108,
    // and the terminator stays at 109. A subject of exactly 109 characters gets them too, as the
    // buffer can't tell it from a cut one.
    const std::size_t length = std::u16string_view(subject).size();
    if (length == kSubjectLength - 1) std::fill_n(subject + length - 3, 3, u'.');
}

// Shows one layout and hides the other's buttons. The layout's Cancel, its
// default button, has the focus, so that Return never deletes.
void ShowLayout(HWND dialog, LONG recurring) {
    static constexpr int kOneOffButtons[] = {IDC_DELETE_OK, IDC_DELETE_CANCEL};
    static constexpr int kSeriesButtons[] = {IDC_DELETE_OCCURRENCE, IDC_DELETE_SERIES,
                                             IDC_DELETE_SERIES_CANCEL};
    const bool series = recurring == 1;
    SetDlgItemTextW(dialog, IDC_DELETE_QUESTION,
                    series ? u"Do you want to delete this recurring appointment?"
                           : u"Do you want to delete this appointment?");
    // The wanted buttons are not shown here, only left alone, so they have to be visible already.
    // The spans give the arrays of two and three ids one common type.
    for (int id :
         series ? std::span<const int>(kOneOffButtons) : std::span<const int>(kSeriesButtons))
        ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    SetFocus(GetDlgItem(dialog, series ? IDC_DELETE_SERIES_CANCEL : IDC_DELETE_CANCEL));
}

// The dialog ends with its choice above the platform's own results, so that
// an end the dialog did not choose (IDCANCEL = 2 when the program closes,
// -1 on failure) is never read as a choice: DeleteOccurrence is 2 as well.
constexpr int kChoiceResultBase = 0x100;

void EndWithChoice(HWND dialog, DeleteChoice choice) {
    EndDialog(dialog, kChoiceResultBase + choice);
}

INT_PTR OnInitDialog(HWND dialog, LONG oid) {
    WCHAR subject[kSubjectLength] = {};
    LONG recurring = 0;
    if (!GetAppointmentSummary(oid, subject, kSubjectLength, &recurring)) {
        MessageBoxW(dialog, u"Error in getting appointment info", u"Error", MB_OK);
        EndWithChoice(dialog, CancelDelete);
        return FALSE;
    }
    deleteDialog.warning = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(IDB_DELETE_WARNING));
    MarkCutSubject(subject);
    SetDlgItemTextW(dialog, IDC_DELETE_SUBJECT, subject);
    ShowLayout(dialog, recurring);
    deleteDialog.band = CreateSolidBrush(kBandColor);
    deleteDialog.subjectFont = MakeFontOfQuality(kSubjectFontHeight, 0, DEFAULT_QUALITY);
    return FALSE;
}

// The title band, its text and the warning picture.
void OnPaint(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    RECT band;
    GetClientRect(dialog, &band);
    band.bottom = band.top + kBandHeight;
    FillRect(dc, &band, deleteDialog.band);
    // Made and deleted within each paint, unlike the objects in deleteDialog. The previous font
    // goes back first, because a font still selected into a context can't be deleted.
    HFONT font = MakeFont(kTitleFontHeight, 1);
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, kTitleColor);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, u"Delete Appointment", -1, &band, DT_CENTER | DT_TOP);
    SelectObject(dc, previous);
    DeleteObject(font);
    DrawBitmap(dc, deleteDialog.warning, 12, 28);  // beside the question
    EndPaint(dialog, &paint);
}

// The subject in dark red on white; the question as the dialog draws it.
INT_PTR OnControlColor(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto control = reinterpret_cast<HWND>(lParam);
    if (GetDlgCtrlID(control) != IDC_DELETE_SUBJECT)
        return static_cast<INT_PTR>(DefWindowProcW(dialog, message, wParam, lParam));
    const auto dc = reinterpret_cast<HDC>(wParam);
    SelectObject(dc, deleteDialog.subjectFont);
    SetTextColor(dc, kSubjectColor);
    SetBkMode(dc, TRANSPARENT);
    // The returned brush paints the subject's background. As a stock object it needs no deleting,
    // so OnDestroy has no part in it.
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

INT_PTR OnCommand(HWND dialog, WORD command) {
    struct ButtonChoice {
        WORD button;
        DeleteChoice choice;
    };
    static constexpr ButtonChoice kChoices[] = {
        {IDC_DELETE_OK, DeleteItem},
        {IDC_DELETE_CANCEL, CancelDelete},
        {IDC_DELETE_SERIES_CANCEL, CancelDelete},
        {IDC_DELETE_OCCURRENCE, DeleteOccurrence},
        {IDC_DELETE_SERIES, DeleteSeries},
        {IDCANCEL, CancelDelete},  // a close of the dialog or the program
    };
    for (const ButtonChoice& entry : kChoices) {
        if (entry.button != command) continue;
        EndWithChoice(dialog, entry.choice);
        return TRUE;
    }
    return FALSE;
}

void OnDestroy() {
    DeleteObject(deleteDialog.subjectFont);
    DeleteObject(deleteDialog.warning);
    DeleteObject(deleteDialog.band);
    deleteDialog = {};
}

}  // namespace

DeleteChoice ConfirmDeleteDialog(HWND owner, LONG oid) {
    const int choice = DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_DELETE_CONFIRM),
                                       owner, ConfirmDeleteDialogProc, oid) -
                       kChoiceResultBase;
    return choice == DeleteItem || choice == DeleteOccurrence || choice == DeleteSeries
               ? static_cast<DeleteChoice>(choice)
               : CancelDelete;
}

INT_PTR CALLBACK ConfirmDeleteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog, static_cast<LONG>(lParam));
        case WM_PAINT:
            OnPaint(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return OnControlColor(dialog, message, wParam, lParam);
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

// Copies at most `length - 1` characters and fills the rest with zeros, so the text is terminated:
// with a length of 110, a subject of 200 characters keeps 109. `length` must be at least 1. On
// FALSE neither output is written.
BOOL GetAppointmentSummary(LONG oid, WCHAR* text, int length, LONG* recurring) {
    IAppointment* appointment = AppointmentFromOid(oid);
    if (appointment == nullptr) return FALSE;
    BSTR subject = nullptr;
    appointment->get_Subject(&subject);
    const std::u16string_view whole = subject ? std::u16string_view(subject) : u"";
    const std::size_t kept = std::min(whole.size(), static_cast<std::size_t>(length - 1));
    std::copy_n(whole.begin(), kept, text);
    std::fill(text + kept, text + length, u'\0');
    // `whole` looks into this string, so it is freed only after the copy.
    StoreConnection.application->SysFreeString(subject);
    VARIANT_BOOL recurs = VARIANT_FALSE;
    appointment->get_IsRecurring(&recurs);
    *recurring = recurs != VARIANT_FALSE ? 1 : 0;
    appointment->Release();
    return TRUE;
}
