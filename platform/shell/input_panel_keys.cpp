/*
 * Builds the on-screen keyboard once as a flat list of key rectangles, then answers which key lies
 * at a point, what character a key types and what its face shows. Keys are placed left to right,
 * row by row, and the widths in each row add up to 240 pixels. Callers refer to a key by its index
 * in the list, which stays the same once the list is built. Shift and caps lock aren't kept here;
 * callers pass them in.
 */
#include "platform/shell/input_panel_keys.h"

#include <string_view>

#include "platform/window/window.h"

namespace device {
namespace {

constexpr int kKeyWidth = 16;

bool IsLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

// The virtual key of a US keyboard that types the character.
UINT VirtualKeyOf(char16_t c) {
    // Letter keys are numbered by their capitals: 'c' gives 'A' + 2, which is 'C'.
    if (IsLetter(c)) return u'A' + (c - u'a');
    if ((c >= u'0' && c <= u'9') || c == u' ') return c;
    constexpr struct {
        char16_t character;
        UINT key;
    } kPunctuation[] = {
        {u'`', VK_OEM_3},     {u'-', VK_OEM_MINUS},  {u'=', VK_OEM_PLUS}, {u'[', VK_OEM_4},
        {u']', VK_OEM_6},     {u'\\', VK_OEM_5},     {u';', VK_OEM_1},    {u'\'', VK_OEM_7},
        {u',', VK_OEM_COMMA}, {u'.', VK_OEM_PERIOD}, {u'/', VK_OEM_2},
    };
    for (const auto& entry : kPunctuation)
        if (entry.character == c) return entry.key;
    // The layout's characters are all covered above; a new one without an entry would be posted as
    // key 0.
    return 0;
}

// Keeps a running position: a key starts where the one before it ended, and row() goes back to the
// left edge.
class Builder {
public:
    explicit Builder(std::vector<PanelKey>& keys) : keys_(keys) {}

    Builder& row(int index) {
        top_ = index * kPanelKeyHeight;
        left_ = 0;
        return *this;
    }
    // Character keys of kKeyWidth, each with its shifted character.
    Builder& characters(std::u16string_view plain, std::u16string_view shifted) {
        // The two strings are read in step, so shifted must be at least as long as plain.
        for (std::size_t i = 0; i < plain.size(); ++i)
            add({left_, top_, kKeyWidth, KeyAction::Type, VirtualKeyOf(plain[i]), plain[i],
                 shifted[i], nullptr});
        return *this;
    }
    Builder& character(int width, char16_t plain, char16_t shifted, const char16_t* name) {
        return add(
            {left_, top_, width, KeyAction::Type, VirtualKeyOf(plain), plain, shifted, name});
    }
    // Shift and caps lock pass virtual key 0, since pressing them posts no key.
    Builder& key(int width, KeyAction action, UINT virtualKey, const char16_t* name) {
        return add({left_, top_, width, action, virtualKey, 0, 0, name});
    }

private:
    Builder& add(const PanelKey& key) {
        keys_.push_back(key);
        left_ += key.width;
        return *this;
    }

    std::vector<PanelKey>& keys_;
    int top_ = 0;
    int left_ = 0;
};

std::vector<PanelKey> MakeKeys() {
    std::vector<PanelKey> keys;
    Builder(keys)
        .row(0)
        .characters(u"`1234567890-=", u"~!@#$%^&*()_+")
        .key(32, KeyAction::Press, VK_BACK, u"Back")
        .row(1)
        .key(24, KeyAction::Press, VK_TAB, u"Tab")
        .characters(u"qwertyuiop[]", u"QWERTYUIOP{}")
        .character(24, u'\\', u'|', nullptr)
        .row(2)
        .key(28, KeyAction::CapsLock, 0, u"CAP")
        .characters(u"asdfghjkl;'", u"ASDFGHJKL:\"")
        .key(36, KeyAction::Press, VK_RETURN, u"Enter")
        .row(3)
        .key(40, KeyAction::Shift, 0, u"Shift")
        .characters(u"zxcvbnm,./", u"ZXCVBNM<>?")
        .key(40, KeyAction::Shift, 0, u"Shift")
        .row(4)
        .character(176, u' ', u' ', u"")
        .key(kKeyWidth, KeyAction::Press, VK_LEFT, u"\u2190")
        .key(kKeyWidth, KeyAction::Press, VK_UP, u"\u2191")
        .key(kKeyWidth, KeyAction::Press, VK_DOWN, u"\u2193")
        .key(kKeyWidth, KeyAction::Press, VK_RIGHT, u"\u2192");
    return keys;
}

}  // namespace

const std::vector<PanelKey>& PanelKeys() {
    static const std::vector<PanelKey> keys = MakeKeys();
    return keys;
}

// Right and bottom edges belong to the next key: x = 32 in the top row gives index 2, not 1.
int KeyAt(int x, int y) {
    const std::vector<PanelKey>& keys = PanelKeys();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const PanelKey& key = keys[index];
        if (x >= key.left && x < key.left + key.width && y >= key.top &&
            y < key.top + kPanelKeyHeight)
            return static_cast<int>(index);
    }
    return -1;
}

WCHAR TypedCharacter(const PanelKey& key, bool shift, bool capsLock) {
    // Caps lock and shift cancel out on letters, so both together type 'a'; caps lock alone leaves
    // '1' as it is.
    const bool shifted = IsLetter(key.plain) ? shift != capsLock : shift;
    return shifted ? key.shifted : key.plain;
}

std::u16string KeyLabel(const PanelKey& key, bool shift, bool capsLock) {
    // The space bar's name is empty rather than null, so its face stays blank.
    if (key.name) return key.name;
    return std::u16string(1, TypedCharacter(key, shift, capsLock));
}

}  // namespace device
