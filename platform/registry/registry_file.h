// The registry's contents and their text form, the platform's export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\Hollowmere\Pellucan]
//   "showdays"=dword:00000001
//   "displayiconstring3"="Holiday \"abroad\""
//   "blob"=hex:01,02,ff
//   "other"=hex(7):41,00,00,00
//
// in UTF-8. "REGEDIT4" is accepted as the first line too.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/types.h"

namespace device::registry {

struct Value {
    std::u16string name;  // empty for the key's default value, written "@"
    DWORD type;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string path;        // "HKEY_CLASSES_ROOT\Hollowmere\Pellucan", as first spelled
    std::vector<Value> values;  // in the file's order
    std::unordered_map<std::u16string, std::size_t> byName;  // folded name -> index
};

// Keys by their path in lower case (ASCII), so that names compare as the
// platform compares them.
using Hive = std::map<std::u16string, Key>;

std::u16string Folded(std::u16string_view name);

// The key's value of that name (compared as the platform compares names).
Value* FindValue(Key& key, std::u16string_view name);
// Sets a value, replacing the one of the same name; false when it was
// already there with the same type and data.
bool SetValue(Key& key, Value value);

// Null when the text is not a registry file (it lacks the first line). A
// line that cannot be read is skipped, its number (from 1) added to
// `unreadLines`; so are the values under a key line that cannot be read.
std::optional<Hive> ParseRegistryText(std::string_view text,
                                      std::vector<int>* unreadLines = nullptr);
std::string RegistryText(const Hive& hive);

}  // namespace device::registry
