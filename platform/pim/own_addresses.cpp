/*
 * Reads and extends a comma-separated list of addresses held in one registry value. OwnAddresses
 * splits the stored text and passes each piece through AddressKey. AddOwnAddress compares its
 * address in that same form and rewrites the whole value when the address is new, so spelling and
 * scheme make no duplicates. Nothing is cached: each call reads the registry again.
 */
#include "platform/pim/own_addresses.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/pim/invitation.h"
#include "platform/registry/registry.h"

namespace device::pim {
namespace {

constexpr const char16_t* kSettingsKey = u"Hollowmere\\Pellucan";
constexpr const char16_t* kAddressesValue = u"myaddresses";

std::u16string StoredText() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD size = 0;
    std::u16string text;
    // The first query asks only for the size in bytes; a value too short for one character counts
    // as empty.
    if (RegQueryValueExW(key, kAddressesValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size >= sizeof(char16_t)) {
        text.resize(size / sizeof(char16_t));
        if (RegQueryValueExW(key, kAddressesValue, nullptr, nullptr,
                             reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
            text.clear();
        // The size includes the stored terminator, which would otherwise become part of the last
        // address.
        text.resize(text.find(u'\0') == std::u16string::npos ? text.size() : text.find(u'\0'));
    }
    RegCloseKey(key);
    return text;
}

}  // namespace

std::vector<std::string> OwnAddresses() {
    std::vector<std::string> addresses;
    const std::string text = ToUtf8(StoredText());
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        // Pieces that AddressKey leaves empty are dropped.
        if (std::string address = AddressKey(text.substr(begin, end - begin)); !address.empty())
            addresses.push_back(std::move(address));
        begin = end + 1;
    }
    return addresses;
}

bool AddOwnAddress(const std::string& address) {
    const std::string added = AddressKey(address);
    std::vector<std::string> addresses = OwnAddresses();
    // An empty or already listed address needs no write and counts as success.
    if (added.empty() || std::find(addresses.begin(), addresses.end(), added) != addresses.end())
        return true;
    addresses.push_back(added);
    std::string text;
    for (const std::string& one : addresses) text += (text.empty() ? "" : ", ") + one;
    const std::u16string value = FromUtf8(text);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminator: three characters take (3 + 1) * 2 = 8 bytes.
    const bool written =
        RegSetValueExW(key, kAddressesValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

}  // namespace device::pim
