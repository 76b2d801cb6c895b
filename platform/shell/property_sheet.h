// Property sheets: PropertySheetW shows pages made from dialog templates in
// a modal sheet that fills the screen between the navigation bar and the
// menu bar, with the sheet's caption in the navigation bar, its "ok" there,
// and "Cancel" on the sheet's own menu bar (Escape cancels too).
//
// When the sheet's callback answers PSCB_GETVERSION with COMCTL32_VERSION
// or later, the page tabs run along the bottom above the menu bar, as on
// the handheld; otherwise along the top. A page is created from its
// template when it is first shown and then lives until the sheet closes.
//
// The pages hear the sheet through WM_NOTIFY with a PSHNOTIFY whose
// hdr.hwndFrom is the sheet: PSN_SETACTIVE when shown; PSN_KILLACTIVE
// before another tab or "ok" takes it away (an answer of TRUE, through
// DWL_MSGRESULT, keeps it); on "ok" PSN_APPLY to every page that exists,
// in page order (PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open,
// PSNRET_INVALID also shows that page); on cancel PSN_RESET to every page
// that exists, and nothing is applied.
#pragma once

#include "platform/base/types.h"
#include "platform/controls/controls.h"  // COMCTL32_VERSION
#include "platform/window/window.h"

// The sheet's callback: (null, PSCB_GETVERSION, 0) before the sheet is
// made, answered with the version of sheet the program wants;
// (sheet, PSCB_INITIALIZED, 0) once the sheet exists.
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND, UINT, LPARAM);
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_GETVERSION = 0x80000001;

// PROPSHEETPAGEW.dwFlags
constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;  // pResource is the template
constexpr DWORD PSP_USETITLE = 0x0008;     // pszTitle names the tab, not the template's title

struct PROPSHEETPAGEW {
    DWORD dwSize;  // sizeof(PROPSHEETPAGEW)
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;  // MAKEINTRESOURCE(id) of a registered dialog template
        const DialogTemplate* pResource;
    };
    union {
        HICON hIcon;  // not shown by the device
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;  // gets WM_INITDIALOG with this structure (the sheet's copy) as lParam
    LPARAM lParam;
    void* pfnCallback;  // not called by the device
    UINT* pcRefParent;  // not used by the device
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

// PROPSHEETHEADERW.dwFlags
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;  // ppsp is an array of nPages pages (required)
constexpr DWORD PSH_USECALLBACK = 0x0100;    // pfnCallback is called
constexpr DWORD PSH_MAXIMIZE = 0x2000;       // full screen; the device's sheets always are

struct PROPSHEETHEADERW {
    DWORD dwSize;  // sizeof(PROPSHEETHEADERW)
    DWORD dwFlags;
    HWND hwndParent;  // the owner, disabled while the sheet is shown
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;  // the sheet's title
    UINT nPages;
    UINT nStartPage;  // the page shown first
    LPCPROPSHEETPAGEW ppsp;
    PFNPROPSHEETCALLBACK pfnCallback;
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

// Shows the sheet until "ok" or cancel: 1 after "ok", 0 after cancel, -1
// when the sheet cannot be made (no pages, no PSH_PROPSHEETPAGE, a bad
// header, the first page's template missing or failing).
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
inline INT_PTR PropertySheet(LPCPROPSHEETHEADERW header) { return PropertySheetW(header); }
using PROPSHEETPAGE = PROPSHEETPAGEW;
using PROPSHEETHEADER = PROPSHEETHEADERW;

// Notifications of the sheet to its pages.
constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;  // lParam: TRUE
constexpr UINT PSN_RESET = PSN_FIRST - 3;

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;
