/*
 * Interprets comma-separated category lists for colours and month icons, and reads the device's
 * own categories to pair them with stored records. Names are compared exactly, case included.
 * FirstCategory leaves leading blanks in place, which would keep CategoryColor from finding a
 * record until TrimLeadingSpaces removes them. ReadDeviceCategories yields the names that
 * MergeCategoryProps takes, and the choices keep their order, so one index serves both blocks.
 */
#include "core/category_lookup.h"

#include <algorithm>
#include <string_view>

#include "core/drawing.h"
#include "platform/base/local_memory.h"
#include "platform/base/text.h"
#include "platform/cedb/cedb.h"
#include "platform/shell/shell.h"

namespace {

// Colours of device categories that have no stored record, used in turn.
constexpr COLORREF kDefaultPalette[] = {
    RGB(119, 119, 255), RGB(159, 255, 159), RGB(255, 255, 128), RGB(255, 132, 132),
    RGB(255, 128, 255), RGB(255, 176, 98),  RGB(206, 206, 206), RGB(255, 255, 255),
};
constexpr int kPaletteSize = sizeof kDefaultPalette / sizeof kDefaultPalette[0];
constexpr std::u16string_view kDeviceCategoriesName = u"Categories Database";
constexpr int kIconsPerLine = 3;
constexpr int kIconSpacing = 10;

void ShowError(LPCWSTR text) { MessageBoxW(nullptr, text, u"Error", MB_OK); }

bool IsSeparator(WCHAR c) { return c == u',' || c == u'\n'; }

// Finds the object store's database whose name holds "Categories Database".
// Answers its identifier, or 0; `failed` tells that a database could not
// be examined.
CEOID FindDeviceCategoriesDatabase(bool& failed) {
    failed = false;
    HANDLE search = CeFindFirstDatabase(0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    CEOID found = 0;
    for (CEOID database = CeFindNextDatabase(search); database != 0 && found == 0;
         database = CeFindNextDatabase(search)) {
        CEOIDINFO info{};
        if (!CeOidGetInfo(database, &info)) {
            failed = true;
            break;
        }
        // The name only has to contain the text, so a longer name matches too; the first match
        // ends the search.
        if (std::u16string_view(info.infDatabase.szDbaseName).find(kDeviceCategoriesName) !=
            std::u16string_view::npos)
            found = database;
    }
    CloseHandle(search);
    return found;
}

// The record's last text property, or the empty text.
void CopyLastText(const CEPROPVAL* values, WORD count, CategoryName& entry) {
    entry[0] = 0;
    // A later text property overwrites an earlier one. A value flagged as not found holds no text
    // to copy, so it is passed over.
    for (WORD i = 0; i < count; ++i)
        if (TypeFromPropID(values[i].propid) == CEVT_LPWSTR &&
            !(values[i].wFlags & CEDB_PROPNOTFOUND))
            device::CopyText(values[i].val.lpwstr, entry, kCategoryNameLength);
}

}  // namespace

COLORREF CategoryColor(LPCWSTR name, const CategoryProps* records, int count) {
    // With a count of 0 `records` is not touched and may be null. Among records of the same name
    // the first decides.
    for (int i = 0; i < count; ++i)
        if (std::u16string_view(records[i].name) == std::u16string_view(name))
            return records[i].color;
    return kNoCategoryColor;
}

void FirstCategory(LPCWSTR list, LPWSTR first, int capacity) {
    const std::u16string_view text(list);
    // Without a comma, find answers npos and substr takes the whole list, so a single name needs
    // no case of its own.
    device::CopyText(text.substr(0, text.find(u',')), first, capacity);
}

void TrimLeadingSpaces(LPWSTR text) {
    std::size_t blanks = 0;
    while (text[blanks] == u' ') ++blanks;
    if (blanks == 0) return;
    std::size_t i = 0;
    // Copying forwards is right for the overlap, because the source lies ahead of the target: two
    // blanks and "ab" become "ab", with the new end at index 2.
    for (; text[blanks + i] != 0; ++i) text[i] = text[blanks + i];
    text[i] = 0;
}

int CategoryListHasName(LPCWSTR list, LPCWSTR name) {
    const std::u16string_view wanted(name);
    if (wanted.empty()) return 0;  // an empty slot stands for no category
    const std::u16string_view text(list);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::u16string_view entry = text.substr(begin, end - begin);
        // An entry of blanks alone gives npos here; the minimum cuts it to the entry's size,
        // leaving an empty entry that cannot equal the non-empty name. Trailing blanks stay, so
        // "Work ,Home" does not name "Work".
        entry.remove_prefix(std::min(entry.find_first_not_of(u' '), entry.size()));
        if (entry == wanted) return 1;
        // Steps over the separator. After the last entry this is one past the text's size, which
        // the loop's `<` test ends on: "Work, Home" gives begins of 0, 5 and 11.
        begin = end + 1;
    }
    return 0;
}

void DrawCategoryIcons(HDC dc, LPCWSTR categories, LPCWSTR slotText, int* cellIconCount, int cell,
                       int row, int column, BYTE* slotPlaced, int icon, int limit) {
    // The cheap tests first: most slots are empty, placed or over the limit.
    if (slotText[0] == 0 || slotPlaced[cell] != 0 || cellIconCount[cell] >= limit) return;
    // The slot "(None)" stands for appointments whose category text is empty; a text of blanks
    // does not count as empty.
    const bool belongs = CategoryListHasName(categories, slotText) == 1 ||
                         (categories[0] == 0 && std::u16string_view(slotText) == kNoCategorySlot);
    if (!belongs) return;
    const int k = cellIconCount[cell];
    // The cell's icon count picks the place: in column 2 the fifth icon (k = 4) lands at 68 + 4 +
    // 10 * 1 = 82.
    const int x = 34 * column + 4 + kIconSpacing * (k % kIconsPerLine);
    int y = 34 * row + 72;  // one line above the schedule indicator
    // Two lines fill from the bottom: in row 1 icons 0 to 2 stand at y = 115 and icons 3 to 5 at y
    // = 105.
    if (limit == kIconsAlone) y = k < kIconsPerLine ? 34 * row + 81 : 34 * row + 71;
    DrawIcon(dc, icon, x, y);
    // The count is shared by the slots, so the next slot's icon goes beside this one; the flag
    // belongs to this slot alone and stops a second appointment from repeating its icon.
    ++cellIconCount[cell];
    slotPlaced[cell] = 1;
}

CategoryName* ReadDeviceCategories(int* count) {
    *count = 0;
    bool failed = false;
    CEOID database = FindDeviceCategoriesDatabase(failed);
    if (failed) return nullptr;
    if (database == 0) {
        ShowError(u"The database doesn't exist");
        return nullptr;
    }
    // Auto-increment moves on one record after each read, which is what lets the loop below read
    // without seeking.
    HANDLE handle = CeOpenDatabase(&database, nullptr, 0, CEDB_AUTOINCREMENT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ShowError(GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? u"Not enough memory"
                                                            : u"The database doesn't exist");
        return nullptr;
    }
    CEOIDINFO info{};
    // Failing to get the information counts as no records, and then takes the same exit as an
    // empty database or a failed allocation.
    const int records = CeOidGetInfo(database, &info) ? info.infDatabase.wNumRecords : 0;
    auto* names = records > 0
                      ? static_cast<CategoryName*>(LocalAlloc(LPTR, records * sizeof(CategoryName)))
                      : nullptr;
    if (names == nullptr) {
        CloseHandle(handle);
        return nullptr;
    }
    DWORD index = 0;
    CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index);
    // The reads allocate this block and enlarge it when needed, reusing it from record to record,
    // so it is freed once, after the last read or on failure.
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    for (int i = 0; i < records; ++i) {
        WORD properties = 0;
        if (CeReadRecordPropsEx(handle, CEDB_ALLOWREALLOC, &properties, nullptr, &buffer, &size,
                                nullptr) == 0) {
            // One unreadable record discards all the names, so the caller gets the full list or
            // none.
            ShowError(u"Handle Read Failure");
            if (buffer != nullptr) LocalFree(buffer);
            CloseHandle(handle);
            LocalFree(names);
            return nullptr;
        }
        // The text values point into the buffer that the next read overwrites, so the name has to
        // be copied out now.
        CopyLastText(reinterpret_cast<const CEPROPVAL*>(buffer), properties, names[i]);
    }
    if (buffer != nullptr) LocalFree(buffer);
    CloseHandle(handle);
    *count = records;
    return names;
}

CategoryChoice* MergeCategoryProps(const CategoryName* categories, int categoryCount,
                                   const CategoryProps* records, int recordCount) {
    if (categoryCount < 1) return nullptr;
    auto* choices =
        static_cast<CategoryChoice*>(LocalAlloc(LPTR, categoryCount * sizeof(CategoryChoice)));
    if (choices == nullptr) return nullptr;
    // Advances only for categories without a stored record, so stored ones use up no default
    // colour. With eight colours, the ninth such category starts again at the first.
    int palette = 0;
    for (int i = 0; i < categoryCount; ++i) {
        const CategoryProps* stored = nullptr;
        for (int j = 0; j < recordCount && stored == nullptr; ++j)
            if (std::u16string_view(records[j].name) == std::u16string_view(categories[i]))
                stored = &records[j];
        if (stored != nullptr) {
            choices[i] = {stored->color, stored->icon};
        } else {
            choices[i] = {kDefaultPalette[palette], 0};
            palette = (palette + 1) % kPaletteSize;
        }
    }
    return choices;
}
