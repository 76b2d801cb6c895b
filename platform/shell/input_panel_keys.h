// The input panel's keyboard: a US layout in five rows of 16 pixels, with
// shift (for one character) and caps lock (letters only), Backspace, Tab,
// Enter, a space bar and the arrow keys.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace device {

constexpr int kPanelKeyHeight = 16;

enum class KeyAction {
    Type,      // types a character
    Press,     // a key without a character of its own (Backspace, Enter, arrows)
    Shift,     // the next character shifted
    CapsLock,  // letters shifted until pressed again
};

struct PanelKey {
    int left;
    int top;
    int width;
    KeyAction action;
    UINT virtualKey;
    char16_t plain;  // Type: the character, and with shift
    char16_t shifted;
    const char16_t* name;  // the label of the other keys
};

// Every key, in the panel's client coordinates.
const std::vector<PanelKey>& PanelKeys();
// The index of the key at the point; -1 for none.
int KeyAt(int x, int y);
WCHAR TypedCharacter(const PanelKey& key, bool shift, bool capsLock);
std::u16string KeyLabel(const PanelKey& key, bool shift, bool capsLock);

}  // namespace device
