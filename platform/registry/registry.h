// The device's registry: keys and values under the platform's root keys,
// kept in "registry.reg" in the device folder, a text file in the platform's
// export format that a user may read and edit. Every change is written to
// the file at once; a change made by another process is read before the next
// access. Key and value names compare without regard to ASCII letter case.
#pragma once

#include "platform/base/types.h"

using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights are accepted and not enforced: the device has one user.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// Dispositions of RegCreateKeyExW.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The calls answer ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND for
// a missing key or value, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER,
// ERROR_MORE_DATA, ERROR_KEY_DELETED when another process removed an open
// key from the file, ERROR_DISK_FULL or ERROR_ACCESS_DENIED when the file
// cannot be written, which also undoes the change).
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result,
                     LPDWORD disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// With null data the size of the value is answered; a buffer smaller than
// the value fails with ERROR_MORE_DATA and answers the size needed. Sizes
// are in bytes; a REG_SZ value's size includes its terminator.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// A REG_SZ value is kept up to its first terminator, which is what every
// reader of the text sees: a 256-byte write of a short text reads back with
// the size of that text.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegCloseKey(HKEY key);

namespace device {

// Forgets what the process knows of the registry, as a restart would; the
// file is read again at the next access.
void ReloadRegistry();

}  // namespace device
