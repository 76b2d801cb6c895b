// The user's calendars: each collection (sub-directory) of the calendar
// folder is one, named by its vdir `displayname` file and coloured by its
// `color` file; the appointments lying loose in the folder itself are the
// calendar "Other". What the user chose for them (shown, read-only, where
// new appointments go) is kept in the registry:
//
//   [HKEY_CURRENT_USER\Software\Pellucan\Calendars]
//   "default"="work"              the folder name of the calendar for new appointments
//   [HKEY_CURRENT_USER\Software\Pellucan\Calendars\holidays]
//   "show"=dword:00000000         hidden (absent or 1: shown)
//   "readonly"=dword:00000001     never written (absent or 0: as its folder allows)
//
// one key per collection, named by its folder; the loose files' key is ".",
// which no folder can be named.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace device::pim {

// The collection made when the calendar folder holds none, for new appointments.
inline constexpr char kPersonalFolder[] = "personal";
inline constexpr char16_t kPersonalName[] = u"Personal";
inline constexpr char16_t kOtherName[] = u"Other";

struct Calendar {
    std::string folder;  // the collection's folder name; empty for the loose files
    std::u16string name;
    COLORREF colour = 0;
    bool readOnly = false;
    bool shown = true;
    bool isDefault = false;
    bool exists = true;  // false for the Personal collection not made yet

    bool isOther() const { return folder.empty(); }
    bool takesNew() const { return !isOther() && !readOnly; }
    bool operator==(const Calendar&) const = default;
};

// The calendars of the folder `root`: the collections by folder name, the
// Personal collection (not yet made) when no collection can be written,
// then Other when loose files lie in the root. Exactly one that takes new
// appointments is the default.
std::vector<Calendar> ReadCalendars(const std::filesystem::path& root);

// The calendar a file of `root` belongs to (its folder name, empty for the root).
std::string_view CalendarFolderOf(std::string_view root, std::string_view file);
const Calendar* FindCalendar(const std::vector<Calendar>& calendars, std::string_view folder);
// The calendar new appointments go into.
const Calendar& DefaultCalendar(const std::vector<Calendar>& calendars);

// A colour file's text, "#RRGGBB" (an alpha after it is ignored), with
// white space around it; nullopt for anything else.
std::optional<COLORREF> ParseColour(std::string_view text);

// The user's choices, written to the registry (false when it cannot be).
bool SetCalendarShown(std::string_view folder, bool shown);
bool SetCalendarReadOnly(std::string_view folder, bool readOnly);
bool SetDefaultCalendar(std::string_view folder);

// Whether a file or folder may be written: the user may write it, and its
// owner's write permission is set (which even the superuser takes as the
// owner's wish that it stays as it is).
bool MayWrite(const std::filesystem::path& path);

// Makes the Personal collection with its display name; false when it
// cannot be made.
bool MakePersonalCollection(const std::filesystem::path& root);

}  // namespace device::pim
