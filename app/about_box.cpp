#include "app/about_box.h"

#include "core/app_state.h"
#include "core/drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"

namespace {

constexpr COLORREF kTitleColor = RGB(0, 0, 153);

// The title's bold font, made when the title first asks for its colours.
HFONT aboutTitleFont = nullptr;

INT_PTR OnInitDialog(HWND dialog) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
    SetDlgItemTextW(dialog, IDC_ABOUT_TITLE, u"Pellucan");
    SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, u"2.4");
    return TRUE;
}

INT_PTR OnControlColor(HDC dc, HWND control) {
    if (GetDlgCtrlID(control) != IDC_ABOUT_TITLE) return FALSE;
    if (aboutTitleFont == nullptr) aboutTitleFont = MakeFontOfQuality(14, 1, DEFAULT_QUALITY);
    SelectObject(dc, aboutTitleFont);
    SetTextColor(dc, kTitleColor);
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

}  // namespace

void ShowAboutBox(HWND owner) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_ABOUT), owner, AboutBoxProc, 0);
}

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_CTLCOLORSTATIC:
            return OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_COMMAND:
            if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
            EndDialog(dialog, 0);
            return TRUE;
        case WM_DESTROY:
            DeleteObject(aboutTitleFont);
            aboutTitleFont = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}
