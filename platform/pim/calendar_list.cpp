/*
 * Builds the list of calendars from the collection folders under a root, and keeps the user's
 * choices about them in the registry. ReadCalendars joins three sources for each folder: its small
 * metadata files, the stored flags and the file permissions; it then marks at most one entry as
 * the default. The setters write only to the registry, so a list already read doesn't change and
 * must be read again to show a new choice. The folder name relative to the root ties it all
 * together: it is the registry subkey, the stored default and the key for lookups.
 */
#include "platform/pim/calendar_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/base/text.h"
#include "platform/pim/vdir.h"
#include "platform/registry/registry.h"

namespace device::pim {
namespace {

namespace fs = std::filesystem;

// This key holds the default calendar's folder as a string; the show and readonly flags are DWORDs
// on a subkey for each folder.
constexpr const WCHAR* kCalendarsKey = u"Software\\Pellucan\\Calendars";
constexpr const WCHAR* kDefaultValue = u"default";
constexpr const WCHAR* kShowValue = u"show";
constexpr const WCHAR* kReadOnlyValue = u"readonly";
// Files lying directly in the root belong to a calendar whose folder is empty. An empty name can't
// be a subkey, and no real folder can be called ".", so the two never clash.
constexpr char kLooseFilesKey[] = ".";
// Longer metadata files are no name or colour.
constexpr std::size_t kMaxMetadataBytes = 1024;

// The colours of calendars without a colour file, by their place in the list.
constexpr COLORREF kPalette[] = {
    RGB(0x1F, 0x6F, 0xD0), RGB(0xD0, 0x3A, 0x2F), RGB(0x2E, 0x9E, 0x44), RGB(0xE0, 0x8A, 0x00),
    RGB(0x8A, 0x3F, 0xC0), RGB(0x00, 0x9A, 0x9A), RGB(0xC0, 0x40, 0x7F), RGB(0x7A, 0x6A, 0x3A),
};

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A collection's metadata file, trimmed; empty when there is none (or
// something else by that name, which is never waited on).
std::string MetadataFile(const fs::path& collection, const char* name) {
    const std::optional<FileContent> content = ReadCalendarFile(collection / name);
    // An empty result makes ReadCalendars fall back to the folder's name or a palette colour.
    if (!content || content->text.size() > kMaxMetadataBytes) return {};
    return std::string(Trimmed(content->text));
}

std::u16string KeyOf(std::string_view folder) {
    return std::u16string(kCalendarsKey) + u"\\" +
           FromUtf8(folder.empty() ? std::string_view(kLooseFilesKey) : folder);
}

// A missing key, a missing value, another type and data longer than a DWORD all give nullopt, so
// the caller picks the default with value_or.
std::optional<DWORD> NumberValue(const std::u16string& keyName, const WCHAR* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD number = 0, type = 0, size = sizeof number;
    const LONG result =
        RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return number;
}

std::string DefaultChoice() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCalendarsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[256] = {};
    // The last WCHAR is held back from the query, so the zeroed buffer stays terminated even if
    // the stored string isn't. A string too long for the rest makes the query fail and counts as
    // no choice.
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const LONG result =
        RegQueryValueExW(key, kDefaultValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return {};
    return ToUtf8(text);
}

bool SetValue(const std::u16string& keyName, const WCHAR* value, DWORD type, const void* data,
              DWORD size) {
    HKEY key = nullptr;
    // Creates the key if it is missing, so the first choice for a folder needs no preparation.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool SetFlag(std::string_view folder, const WCHAR* value, bool on) {
    // A backslash would make the folder's key a path of keys.
    if (folder.find('\\') != std::string_view::npos) return false;
    const DWORD number = on ? 1 : 0;
    return SetValue(KeyOf(folder), value, REG_DWORD, &number, sizeof number);
}

// The user's choices and the folder's permission.
void ApplyChoices(Calendar& calendar, const fs::path& folder) {
    // The same test as in SetFlag: such a folder has no key of its own, so its flags keep their
    // initial values.
    if (calendar.folder.find('\\') == std::string::npos) {
        const std::u16string key = KeyOf(calendar.folder);
        calendar.shown = NumberValue(key, kShowValue).value_or(1) != 0;
        calendar.readOnly = NumberValue(key, kReadOnlyValue).value_or(0) != 0;
    }
    // Permission can only take writing away: a stored readonly of 0 doesn't make a protected
    // folder writable.
    if (!MayWrite(folder)) calendar.readOnly = true;
}

bool HoldsCalendarFiles(const fs::path& folder) {
    bool found = false;
    ForEachCalendarFileName(folder, [&](std::string_view) { found = true; });
    return found;
}

}  // namespace

std::optional<COLORREF> ParseColour(std::string_view text) {
    // Trimming has to come first, as the length is compared exactly and a final newline would fail
    // it.
    text = Trimmed(text);
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
    COLORREF rgb = 0;
    for (char ch : text.substr(1, 6)) {
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
        if (digit < 0) return std::nullopt;
        rgb = rgb << 4 | static_cast<COLORREF>(digit);
    }
    // The last two digits of the long form must be hex but are then dropped: "#1F6FD0FF" gives the
    // same colour as "#1F6FD0".
    if (text.size() == 9 && !std::all_of(text.begin() + 7, text.end(), [](char ch) {
            return std::isxdigit(static_cast<unsigned char>(ch));
        }))
        return std::nullopt;
    // The digits were gathered with red on top, while a COLORREF has red in its lowest byte:
    // 0x1F6FD0 becomes 0xD06F1F.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::vector<Calendar> ReadCalendars(const fs::path& root) {
    std::vector<Calendar> calendars;
    const std::vector<fs::path> collections = Collections(root);
    // The first collection is skipped; files directly in the root get their own entry below. The
    // list must not be empty here, or std::next would step past its end.
    for (auto collection = std::next(collections.begin()); collection != collections.end();
         ++collection) {
        Calendar calendar;
        calendar.folder = collection->filename().string();
        const std::string name = MetadataFile(*collection, "displayname");
        calendar.name = FromUtf8(name.empty() ? calendar.folder : name);
        // The palette goes by position, counting calendars with their own colour too; the ninth
        // entry (index 8) starts again at the first colour.
        calendar.colour = ParseColour(MetadataFile(*collection, "color"))
                              .value_or(kPalette[calendars.size() % std::size(kPalette)]);
        ApplyChoices(calendar, *collection);
        calendars.push_back(std::move(calendar));
    }
    // With nowhere to put new events, a personal calendar is listed before its folder exists. A
    // personal folder that is already there but takes nothing new is left as it is.
    if (std::none_of(calendars.begin(), calendars.end(),
                     [](const Calendar& c) { return c.takesNew(); }) &&
        !FindCalendar(calendars, kPersonalFolder)) {
        Calendar personal{kPersonalFolder, kPersonalName,
                          kPalette[calendars.size() % std::size(kPalette)]};
        personal.exists = false;
        // The root's permission is what counts, since the folder would be created in it.
        ApplyChoices(personal, root);
        calendars.push_back(std::move(personal));
    }
    if (HoldsCalendarFiles(root)) {
        Calendar other{"", kOtherName, kPalette[calendars.size() % std::size(kPalette)]};
        ApplyChoices(other, root);
        calendars.push_back(std::move(other));
    }
    const std::string chosen = DefaultChoice();
    // The pointer and the iterator below point into the vector, so they must be taken after the
    // last push_back. A choice that names no listed calendar, or one that takes nothing new, gives
    // way to the first that does; if there is none, no entry is the default.
    const Calendar* byChoice = chosen.empty() ? nullptr : FindCalendar(calendars, chosen);
    const auto fallback = std::find_if(calendars.begin(), calendars.end(),
                                       [](const Calendar& c) { return c.takesNew(); });
    for (Calendar& calendar : calendars)
        calendar.isDefault = byChoice && byChoice->takesNew()
                                 ? &calendar == byChoice
                                 : fallback != calendars.end() && &calendar == &*fallback;
    return calendars;
}

// With root "/cal", "/cal/work/a.ics" gives "work" and "/cal/a.ics" gives the empty folder of
// loose files. The root must come without a trailing slash, and that the file lies under it is not
// checked. The result is a view into `file`.
std::string_view CalendarFolderOf(std::string_view root, std::string_view file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string_view::npos || slash <= root.size()) return {};
    const std::string_view folder = file.substr(0, slash);
    return folder.substr(std::min(folder.size(), root.size() + 1));
}

// The pointer is into the caller's vector and lasts only until that vector changes; an empty
// folder finds the loose files.
const Calendar* FindCalendar(const std::vector<Calendar>& calendars, std::string_view folder) {
    const auto found = std::find_if(calendars.begin(), calendars.end(),
                                    [&](const Calendar& c) { return c.folder == folder; });
    return found == calendars.end() ? nullptr : &*found;
}

const Calendar& DefaultCalendar(const std::vector<Calendar>& calendars) {
    // Static, because the function returns a reference that must outlive the call when no entry is
    // marked.
    static const Calendar kNone{kPersonalFolder, kPersonalName, kPalette[0], true};
    const auto found = std::find_if(calendars.begin(), calendars.end(),
                                    [](const Calendar& c) { return c.isDefault; });
    return found == calendars.end() ? kNone : *found;
}

bool SetCalendarShown(std::string_view folder, bool shown) {
    return SetFlag(folder, kShowValue, shown);
}

bool SetCalendarReadOnly(std::string_view folder, bool readOnly) {
    return SetFlag(folder, kReadOnlyValue, readOnly);
}

bool SetDefaultCalendar(std::string_view folder) {
    const std::u16string text = FromUtf8(folder);
    // The size is in bytes and includes the terminator: "work" takes 10.
    return SetValue(kCalendarsKey, kDefaultValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

bool MayWrite(const fs::path& path) {
    struct stat status {};
    // Both tests are needed: access() lets the superuser write whatever the mode says, while the
    // owner's write bit alone doesn't show whether this process may write. A path that doesn't
    // exist is not writable.
    return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) &&
           access(path.c_str(), W_OK) == 0;
}

bool MakePersonalCollection(const fs::path& root) {
    const fs::path folder = root / kPersonalFolder;
    std::error_code error;
    fs::create_directory(folder, error);
    // Whether the folder is there decides, not whether this call created it, so calling again is
    // harmless.
    if (!fs::is_directory(folder, error)) return false;
    // An existing displayname is kept, as the user may have renamed the calendar.
    if (!fs::exists(folder / "displayname", error))
        CreateFile(folder / "displayname", ToUtf8(kPersonalName));
    return true;
}

}  // namespace device::pim
