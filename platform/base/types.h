// The device's basic types, handles, structures and result codes, with the
// platform's names, sizes and values. Every other device header builds on this.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling conventions of the platform have no meaning here.
#define WINAPI
#define CALLBACK
#define APIENTRY

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using WCHAR = char16_t;  // text is UTF-16 throughout
using TCHAR = WCHAR;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPTSTR = LPWSTR;
using LPCTSTR = LPCWSTR;
using LPSTR = char*;
using LPCSTR = const char*;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPWORD = WORD*;
using PBYTE = BYTE*;
using PDWORD = DWORD*;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using COLORREF = DWORD;  // 0x00BBGGRR
using HRESULT = std::int32_t;
using LCID = DWORD;
using LCTYPE = DWORD;
using CEOID = DWORD;
using CEPROPID = DWORD;

// Handles are opaque pointers of distinct types; GDI objects and kernel
// objects also travel as the untyped HGDIOBJ and HANDLE.
#define PELLUCAN_DECLARE_HANDLE(name) \
    struct name##__;                  \
    using name = name##__*
// Each handle points to its own struct, which is declared here without a body. Passing an HPEN
// where an HDC is wanted therefore fails to compile, though either still converts to the untyped
// HANDLE.
PELLUCAN_DECLARE_HANDLE(HWND);
PELLUCAN_DECLARE_HANDLE(HDC);
PELLUCAN_DECLARE_HANDLE(HBITMAP);
PELLUCAN_DECLARE_HANDLE(HBRUSH);
PELLUCAN_DECLARE_HANDLE(HPEN);
PELLUCAN_DECLARE_HANDLE(HFONT);
PELLUCAN_DECLARE_HANDLE(HRGN);
PELLUCAN_DECLARE_HANDLE(HMENU);
PELLUCAN_DECLARE_HANDLE(HINSTANCE);
PELLUCAN_DECLARE_HANDLE(HCURSOR);
PELLUCAN_DECLARE_HANDLE(HICON);
PELLUCAN_DECLARE_HANDLE(HKEY);
PELLUCAN_DECLARE_HANDLE(HIMAGELIST);
PELLUCAN_DECLARE_HANDLE(HPROPSHEETPAGE);
#undef PELLUCAN_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using HANDLE = void*;
using HLOCAL = void*;
using LPHANDLE = HANDLE*;

// A macro because a reinterpret_cast cannot initialise a constexpr. It is not null, so a null test
// does not catch a call that fails with this value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#ifndef TRUE
// BOOL is a plain int in which every nonzero value is true; comparing a result with TRUE would
// miss a 2.
#define TRUE 1
#define FALSE 0
#endif

// Counts the terminating zero, so a buffer of this size holds 259 characters of text.
constexpr DWORD MAX_PATH = 260;
constexpr DWORD INFINITE = 0xFFFFFFFF;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

// Covers left <= x < right and top <= y < bottom.
struct RECT {
    // With the far edges excluded, the width is right - left without adding 1: from 10 to 30 is 20
    // wide, and equal edges cover nothing.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct SYSTEMTIME {
    WORD wYear;
    // Counts from 1 for January, unlike the day of the week, which counts from 0.
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// The two halves of one 64-bit time. The struct is aligned only as a DWORD, so join the halves by
// shifting rather than reading it through a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// OLE automation types.
using DATE = double;  // days since 30 December 1899, time of day as the fraction
using VARIANT_BOOL = short;
// All bits are set, so this differs from TRUE, which is 1; convert a BOOL instead of assigning it.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
// Compares contents, not addresses, so two separately defined copies of an identifier are equal
// when passed as REFIID or REFCLSID.
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// Word packing.
constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
// Bits above the low 32 are dropped where DWORD_PTR is wider. For 0x000A001F this gives 0x000A,
// and LOWORD gives 0x001F.
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR value) { return static_cast<BYTE>(value & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR value) { return static_cast<BYTE>((value >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD low, WORD high) {
    // The high word is widened to an unsigned DWORD before the shift; as a promoted int, 0x8000
    // would be shifted into the sign bit.
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    // The step through DWORD prevents sign extension: MAKELONG(0, 0x8000) is negative, and widened
    // directly to 64 bits it would fill the upper half with ones.
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
// Signed coordinates packed in an LPARAM, as the stylus messages carry them.
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(value)); }
// The cast to SHORT brings back the sign: 0xFFFB reads as -5, not 65531.
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(value)); }

// Colours.
constexpr COLORREF RGB(int red, int green, int blue) {
    // Each part is masked to eight bits so that it cannot spill into its neighbour: 256 becomes 0.
    // RGB(255, 128, 0) is 0x000080FF.
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }
// RGB leaves the top byte zero, so no colour it makes can equal this value.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Resource identifiers travel as small integers in a text pointer.
inline LPCWSTR MAKEINTRESOURCE(UINT_PTR id) { return reinterpret_cast<LPCWSTR>(id); }
#define MAKEINTRESOURCEW MAKEINTRESOURCE
// True for values up to 0xFFFF, null included, which counts as number 0. Such a pointer is a
// number and must not be dereferenced.
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0; }

// Results of the system's calls (GetLastError, registry results).
constexpr LONG ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
// Marks the end of a walk rather than a fault: reading or seeking past the last record of a
// database leaves it.
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// COM results.
constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it; code that must tell it from S_OK has to compare the value
// itself.
constexpr HRESULT S_FALSE = 1;
// The literal is too large for a signed 32-bit integer; the cast turns it into the negative number
// that FAILED looks for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
// The low word of this and the next two is a system error: 5 is ERROR_ACCESS_DENIED, 0x0E is
// ERROR_OUTOFMEMORY and 0x57 is ERROR_INVALID_PARAMETER.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

// The calling thread's last error, as the system's calls leave it.
DWORD GetLastError();
// Calls such as LocalAlloc set the error only when they fail, so read it only after a result that
// reports failure.
void SetLastError(DWORD error);
