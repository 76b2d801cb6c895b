// UTF-16 text of the device and UTF-8 text of the host.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace device {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Whether the text is well-formed UTF-8 (no stray, overlong or surrogate bytes).
bool IsValidUtf8(std::string_view text);

// Length of a zero-terminated device text (0 for null).
std::size_t TextLength(LPCWSTR text);

// Copies text into a buffer of `capacity` characters, truncating so that the
// terminating zero always fits; returns the characters copied without it.
std::size_t CopyText(std::u16string_view text, LPWSTR buffer, std::size_t capacity);

}  // namespace device
