// The colour and icon the program gives each category, kept as one record
// per category in the database "categoryprops" of the volume "settings.vol"
// in the program's folder, sorted by name. Each load or save mounts the
// volume, does its work and unmounts it again.
#pragma once

#include "platform/base/types.h"
#include "platform/cedb/cedb.h"

constexpr int kCategoryNameLength = 30;  // 29 characters and the terminator

struct CategoryProps {
    WCHAR name[kCategoryNameLength];  // compared exactly, letter case included
    COLORREF color;
    LONG icon;  // stored in 16 bits, sign-extended when loaded
};

constexpr const WCHAR* kCategoryDatabaseName = u"categoryprops";
constexpr CEPROPID kCategoryNameProp = 0x000A001F;   // CEVT_LPWSTR, 10
constexpr CEPROPID kCategoryColorProp = 0x000B0003;  // CEVT_I4, 11
constexpr CEPROPID kCategoryIconProp = 0x000C0002;   // CEVT_I2, 12

// Opens the named database of the volume, creating it (sorted on
// `sortProperty`, ascending and case-sensitive) when it does not exist.
// Writes the database's identifier and record count; answers the handle, or
// INVALID_HANDLE_VALUE after showing what failed.
HANDLE OpenCreateDB(PCEGUID volume, PCEOID database, HWND owner, DWORD* count, LPCWSTR name,
                    CEPROPID sortProperty);

// Every stored record in name order, in a block the caller frees with
// LocalFree; null with a count of 0 when there are none or the load failed.
CategoryProps* LoadCategoryProps(int* count);

// Updates the record stored under the same name, or adds one; answers 1, or
// 0 when the volume or database could not be opened or a record not read.
int SaveCategoryProp(CategoryProps record);

// Shows the last error's message when a record write answered 0.
void CheckRecordWrite(CEOID record);
