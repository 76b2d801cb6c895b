#include "platform/registry/registry_file.h"

#include <cstdio>

#include "platform/base/text.h"
#include "platform/registry/registry.h"

namespace device::registry {
namespace {

// Both headers are accepted when reading; this one is written.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
// Lower case, because they are compared with folded paths.
constexpr std::u16string_view kRoots[] = {u"hkey_classes_root", u"hkey_current_user",
                                          u"hkey_local_machine"};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The carriage return goes too, so files with CRLF line ends read the same.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The file's lines, with hex lists continued over several lines ("...,\")
// joined into one.
// A line as the parser reads it: its continuation lines joined to it, with
// the number of its first line in the file (from 1).
struct LogicalLine {
    int number;
    std::string text;
};

std::vector<LogicalLine> LogicalLines(std::string_view text) {
    std::vector<LogicalLine> lines;
    bool continued = false;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        const bool continues =
            line.ends_with('\\') && (continued || line.find("=hex") != std::string_view::npos);
        if (continues) line.remove_suffix(1);
        if (continued)
            lines.back().text += line;
        else
            lines.push_back({number, std::string(line)});
        continued = continues;
    }
    return lines;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<DWORD> HexNumber(std::string_view digits) {
    // Eight digits fill 32 bits; a ninth would shift the first one out.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    DWORD value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<DWORD>(digit);
    }
    return value;
}

// "aa,bb, cc" into bytes.
std::optional<std::vector<BYTE>> HexBytes(std::string_view list) {
    std::vector<BYTE> bytes;
    // An empty list is a value without data. An empty item among others is an error, so "01," is
    // refused.
    if (Trimmed(list).empty()) return bytes;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the list.
        const std::size_t length = comma == std::string_view::npos ? comma : comma - start;
        const auto byte = HexNumber(Trimmed(list.substr(start, length)));
        if (!byte || *byte > 0xFF) return std::nullopt;
        bytes.push_back(static_cast<BYTE>(*byte));
        if (comma == std::string_view::npos) return bytes;
        start = comma + 1;
    }
}

// A quoted text with \" and \\ escapes at the start of `text`; consumes it.
std::optional<std::string> QuotedText(std::string_view& text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string result;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            // The caller's view moves past the closing quote only on success; without a closing
            // quote it is left as it was.
            text.remove_prefix(i + 1);
            return result;
        }
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // text.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        result += text[i];
    }
    return std::nullopt;
}

// Low byte first, then a two-byte terminator: "A" gives 41 00 00 00.
std::vector<BYTE> TextBytes(std::u16string_view text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Takes a name, or @ for the value with the empty name, then "=" and the data in one of four
// forms: quoted text, dword:, hex: or hex(type):. Anything else gives null.
std::optional<Value> ParseValue(std::string_view line) {
    Value value;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        const auto name = QuotedText(line);
        if (!name) return std::nullopt;
        value.name = FromUtf8(*name);
    }
    line = Trimmed(line);
    if (!line.starts_with('=')) return std::nullopt;
    line = Trimmed(line.substr(1));
    if (line.starts_with('"')) {
        const auto text = QuotedText(line);
        // Text left over after the closing quote makes the line invalid.
        if (!text || !Trimmed(line).empty()) return std::nullopt;
        value.type = REG_SZ;
        value.data = TextBytes(FromUtf8(*text));
        return value;
    }
    if (line.starts_with("dword:")) {
        const auto number = HexNumber(line.substr(6));
        if (!number) return std::nullopt;
        value.type = REG_DWORD;
        // Lowest byte first: dword:00000010 is stored as 10 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            value.data.push_back(static_cast<BYTE>(*number >> shift));
        return value;
    }
    value.type = REG_BINARY;
    if (line.starts_with("hex(")) {
        // In "hex(7):00" the close is at 5, so the type is the one character at 4, and 7
        // characters are removed to reach the bytes.
        const std::size_t close = line.find("):");
        const auto type =
            close == std::string_view::npos ? std::nullopt : HexNumber(line.substr(4, close - 4));
        if (!type) return std::nullopt;
        value.type = *type;
        line.remove_prefix(close + 2);
    } else if (line.starts_with("hex:")) {
        line.remove_prefix(4);
    } else {
        return std::nullopt;
    }
    auto bytes = HexBytes(line);
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

bool HasKnownRoot(std::u16string_view folded) {
    // A path without a backslash is a root by itself: find gives npos and the whole path is
    // compared.
    const std::u16string_view root = folded.substr(0, folded.find(u'\\'));
    for (std::u16string_view known : kRoots)
        if (root == known) return true;
    return false;
}

// A REG_SZ value that reads back unchanged from a quoted text.
bool IsPlainText(const Value& value, std::u16string& text) {
    // Text needs whole 16-bit units and room for the terminator.
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
    for (std::size_t i = 0; i + 2 < value.data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
        // A line break would split the value's line, and a zero inside the text would be taken for
        // its end; such values are written as hex.
        if (c < 0x20) return false;
        text += c;
    }
    // Text that the conversion to UTF-8 and back would change is also left to the hex form, which
    // keeps its bytes.
    return value.data[value.data.size() - 2] == 0 && value.data.back() == 0 &&
           FromUtf8(ToUtf8(text)) == text;
}

// The inverse of QuotedText: what is escaped here is unescaped there.
std::string Quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') result += '\\';
        result += c;
    }
    return result + '"';
}

// Tries quoted text, then dword, then hex bytes. A REG_DWORD that does not hold exactly four bytes
// falls through to "hex(4):", so its odd length survives. The longest prefix, "hex(ffffffff):",
// takes 15 of the buffer's 16 bytes with its terminator.
std::string DataText(const Value& value) {
    std::u16string text;
    if (IsPlainText(value, text)) return Quoted(ToUtf8(text));
    char buffer[16];
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                             static_cast<DWORD>(value.data[3]) << 24;
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
    std::string result = value.type == REG_BINARY ? "hex:" : buffer;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", value.data[i]);
        // A line breaks after each 25 bytes. LogicalLines drops the backslash and trims the indent
        // when it joins them again.
        if (i > 0) result += i % 25 == 0 ? ",\\\n  " : ",";
        result += buffer;
    }
    return result;
}

}  // namespace

// Other letters keep their case, so names that differ in the case of a non-ASCII letter are
// different names.
std::u16string Folded(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

// The pointer leads into key.values and is good until a value is added.
Value* FindValue(Key& key, std::u16string_view name) {
    const auto found = key.byName.find(Folded(name));
    return found == key.byName.end() ? nullptr : &key.values[found->second];
}

// Answers whether anything changed, which lets RegSetValueExW skip the write. An existing value
// keeps its place and the spelling of its name.
bool SetValue(Key& key, Value value) {
    if (Value* existing = FindValue(key, value.name)) {
        if (existing->type == value.type && existing->data == value.data) return false;
        existing->type = value.type;
        existing->data = std::move(value.data);
        return true;
    }
    // The size before the push is the index the new value will get.
    key.byName.emplace(Folded(value.name), key.values.size());
    key.values.push_back(std::move(value));
    return true;
}

std::optional<Hive> ParseRegistryText(std::string_view text, std::vector<int>* unreadLines) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Hive hive;
    Key* current = nullptr;
    bool headerSeen = false;
    for (const auto& [number, line] : LogicalLines(text)) {
        if (line.empty() || line.starts_with(';')) continue;
        bool read = true;
        if (!headerSeen) {
            if (line != kHeader && line != kOldHeader) return std::nullopt;
            headerSeen = true;
        } else if (line.starts_with('[')) {
            // The values of a key that cannot be read belong to no key.
            current = nullptr;
            read = line.ends_with(']') && line.size() >= 3;
            const std::u16string path =
                read ? FromUtf8(std::string_view(line).substr(1, line.size() - 2)) : u"";
            const std::u16string folded = Folded(path);
            read = read && HasKnownRoot(folded);
            if (read) current = &hive.try_emplace(folded, Key{path, {}, {}}).first->second;
        } else {
            auto value = current ? ParseValue(line) : std::nullopt;
            read = value.has_value();
            if (read) SetValue(*current, std::move(*value));
        }
        if (!read && unreadLines) unreadLines->push_back(number);
    }
    if (!headerSeen) return std::nullopt;
    return hive;
}

std::string RegistryText(const Hive& hive) {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [folded, key] : hive) {
        text += "\n[" + ToUtf8(key.path) + "]\n";
        for (const Value& value : key.values) {
            text += value.name.empty() ? std::string("@") : Quoted(ToUtf8(value.name));
            text += "=" + DataText(value) + "\n";
        }
    }
    return text;
}

}  // namespace device::registry
