// XPM images of the program's resources, and LoadBitmapW.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/resources.h"
#include "platform/gdi/image_loaders.h"
#include "platform/gdi/objects.h"

namespace device {
namespace {

// Decodes an image given as an array of text lines into a surface: a line of sizes, then one line
// per colour, then one line per pixel row. The helpers each parse one kind of line and answer
// nothing when it is malformed, and DecodeXpm turns the first such answer into a null surface, so
// no partly drawn image gets out. LoadBitmapW finds the lines by resource name, decodes them and
// registers the result.
constexpr int kMaxSide = 4096;
constexpr int kMaxCharsPerPixel = 8;
constexpr Pixel kMagenta = 0xFF00FF;

struct Values {
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
};

std::optional<Values> ParseValues(const char* line) {
    Values values;
    std::istringstream in(line);
    // Only the first four numbers are read, so further text on the line is ignored.
    if (!(in >> values.width >> values.height >> values.colours >> values.charsPerPixel))
        return std::nullopt;
    if (values.width < 1 || values.width > kMaxSide || values.height < 1 ||
        values.height > kMaxSide || values.colours < 1 || values.charsPerPixel < 1 ||
        values.charsPerPixel > kMaxCharsPerPixel)
        return std::nullopt;
    return values;
}

std::optional<Pixel> ParseColour(const std::string& text) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string folded(text.size(), ' ');
    std::transform(text.begin(), text.end(), folded.begin(), lower);
    // A transparent pixel becomes magenta, so it cannot be told from one the image itself paints
    // as #FF00FF.
    if (folded == "none") return kMagenta;
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    Pixel value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data() + 1, end, value, 16);
    // All six characters must be hex digits: #FF8000 gives 0xFF8000, while #FF80G0 stops at the G
    // and fails.
    if (error != std::errc() || last != end) return std::nullopt;
    return value;
}

// "<code> c <colour>" (other keys, such as m or s, may come first or after).
std::optional<std::pair<std::string, Pixel>> ParseColourLine(const char* line, int charsPerPixel) {
    if (strnlen(line, charsPerPixel) < static_cast<std::size_t>(charsPerPixel)) return std::nullopt;
    // The code is cut by position before the stream starts, because it may contain spaces that >>
    // would skip.
    std::string code(line, charsPerPixel);
    std::istringstream in(line + charsPerPixel);
    std::string key, value;
    while (in >> key >> value)
        if (key == "c") {
            auto colour = ParseColour(value);
            if (!colour) return std::nullopt;
            return std::pair{std::move(code), *colour};
        }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<Surface> DecodeXpm(const char* const* lines) {
    if (!lines || !lines[0]) return nullptr;
    const std::optional<Values> values = ParseValues(lines[0]);
    if (!values) return nullptr;
    const int cpp = values->charsPerPixel;
    std::map<std::string, Pixel, std::less<>> palette;
    for (int i = 1; i <= values->colours; ++i) {
        if (!lines[i]) return nullptr;
        auto entry = ParseColourLine(lines[i], cpp);
        if (!entry) return nullptr;
        // If a code is defined twice, the later colour wins.
        palette[entry->first] = entry->second;
    }
    auto surface = std::make_shared<Surface>(values->width, values->height);
    const std::size_t rowLength = std::size_t(values->width) * cpp;
    for (int y = 0; y < values->height; ++y) {
        // Rows follow the sizes and the colours: with 4 colours, row 0 is lines[5].
        const char* row = lines[1 + values->colours + y];
        if (!row || strnlen(row, rowLength) < rowLength) return nullptr;
        for (int x = 0; x < values->width; ++x) {
            // The transparent comparator std::less<> lets the map be searched with a view, so no
            // string is built for each pixel.
            auto found = palette.find(std::string_view(row + std::size_t(x) * cpp, cpp));
            if (found == palette.end()) return nullptr;
            surface->set(x, y, found->second);
        }
    }
    return surface;
}

}  // namespace device

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name) {
    const auto* image = static_cast<const device::XpmImage*>(
        device::FindResourceData(device::ResourceType::Bitmap, name));
    std::shared_ptr<device::Surface> surface = image ? device::DecodeXpm(image->lines) : nullptr;
    // A missing resource and one that fails to decode report the same error.
    if (!surface) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return device::RegisterBitmap(std::move(surface));
}
