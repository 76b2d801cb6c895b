// The font engine's public calls over its caches of faces.
#include "platform/gdi/font_engine.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/base/text.h"
#include "platform/gdi/fonts/face_info.h"
#include "platform/gdi/fonts/font_face.h"

namespace device {
namespace {

constexpr int kDefaultHeight = 12;
// Beyond any size the screen can show; keeps a bad height from asking for
// enormous glyph images.
constexpr int kLargestHeight = 256;
constexpr const char* kFallbackFamily = "sans-serif";
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct FaceKey {
    std::filesystem::path tahomaFolder;
    std::u16string face;
    int height;
    bool bold;
    bool italic;
    bool clearType;
    auto operator<=>(const FaceKey&) const = default;
};

struct FallbackKey {
    std::filesystem::path file;
    int index;
    int pixelSize;
    bool bold;
    bool clearType;
    auto operator<=>(const FallbackKey&) const = default;
};

// The engine's state. `lock` guards all of it; each face guards its own
// FreeType face and glyphs, so drawing with a face needs only that face's lock.
struct FontEngine {
    std::mutex lock;
    std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::Create();
    FontMatcher matcher;
    std::map<FaceKey, std::shared_ptr<const FontFace>> faces;
    // The font that has a character the requested faces lack, by character and boldness.
    std::map<std::pair<char32_t, bool>, std::optional<FontFile>> fallbackFiles;
    std::map<FallbackKey, std::shared_ptr<const FontFace>> fallbackFaces;
};

FontEngine& Engine() {
    static FontEngine engine;
    return engine;
}

bool IsTahoma(std::u16string_view face) {
    constexpr std::u16string_view kTahoma = u"tahoma";
    return std::ranges::equal(face, kTahoma, [](char16_t a, char16_t b) {
        return (a >= u'A' && a <= u'Z' ? a - u'A' + u'a' : a) == b;
    });
}

int ClampedHeight(int height) {
    if (height == 0) return kDefaultHeight;
    return std::clamp(height, -kLargestHeight, kLargestHeight);
}

struct OpenedFile {
    FreeTypeFace face;
    Emboldening emboldening = Emboldening::None;
};

OpenedFile OpenFile(FontEngine& engine, const std::optional<FontFile>& file) {
    if (!file || !engine.library) return {};
    return {engine.library->open(file->path, file->index), file->emboldening};
}

// Tahoma from its folder, any other face through fontconfig; a file that
// cannot be opened gives way to fontconfig's sans-serif.
OpenedFile OpenRequestedFile(FontEngine& engine, const FaceKey& key) {
    OpenedFile opened;
    if (IsTahoma(key.face))
        opened = OpenFile(engine, FindTahoma(key.tahomaFolder, key.bold));
    else if (!key.face.empty())
        opened = OpenFile(engine, engine.matcher.match(ToUtf8(key.face), key.bold, key.italic));
    if (!opened.face)
        opened = OpenFile(engine, engine.matcher.match(kFallbackFamily, key.bold, key.italic));
    return opened;
}

std::shared_ptr<const FontFace> OpenFace(FontEngine& engine, const FaceKey& key) {
    OpenedFile opened = OpenRequestedFile(engine, key);
    FaceSize size;
    if (opened.face) {
        size = SizeForHeight(opened.face.get(), key.height);
    } else {
        size.pixelSize = std::abs(key.height);
        size.metrics = {size.pixelSize, 0, size.pixelSize, size.pixelSize / 2};
    }
    return std::make_shared<const FontFace>(std::move(opened.face), opened.emboldening, size,
                                            FaceStyle{key.bold, key.clearType});
}

// The face, at the same size and quality, of a font that has the character.
std::shared_ptr<const FontFace> FallbackFace(const FontFace& face, char32_t character) {
    FontEngine& engine = Engine();
    std::lock_guard guard(engine.lock);
    const FaceStyle& style = face.style();
    auto [file, unknown] = engine.fallbackFiles.try_emplace({character, style.bold});
    if (unknown) file->second = engine.matcher.matchCharacter(character, style.bold);
    if (!file->second) return nullptr;
    const FallbackKey key{file->second->path, file->second->index, face.pixelSize(), style.bold,
                          style.clearType};
    auto [fallback, added] = engine.fallbackFaces.try_emplace(key);
    if (added) {
        OpenedFile opened = OpenFile(engine, file->second);
        const FaceSize size{face.pixelSize(), {}};
        fallback->second = std::make_shared<const FontFace>(std::move(opened.face),
                                                            opened.emboldening, size, style);
    }
    return fallback->second;
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Surrogates on their own and values beyond Unicode are no characters.
char32_t DrawnCharacter(char32_t character) {
    const bool valid =
        character <= 0x10FFFF && !IsHighSurrogate(character) && !IsLowSurrogate(character);
    return valid ? character : kReplacementCharacter;
}

}  // namespace

std::shared_ptr<const FontFace> OpenFontFace(const FontRequest& request) {
    const FaceKey key{TahomaFolder(),        request.face,   ClampedHeight(request.height),
                      request.weight >= 600, request.italic, request.clearType};
    FontEngine& engine = Engine();
    std::lock_guard guard(engine.lock);
    auto [entry, added] = engine.faces.try_emplace(key);
    if (added) entry->second = OpenFace(engine, key);
    return entry->second;
}

FontMetrics MetricsOf(const FontFace& face) { return face.metrics(); }

int PixelSizeOf(const FontFace& face) { return face.pixelSize(); }

// A character the face lacks is drawn by a font that has it, else as the
// face's .notdef box; a lone surrogate as the replacement character.
const GlyphImage& GlyphOf(const FontFace& face, char32_t character) {
    character = DrawnCharacter(character);
    if (const GlyphImage* own = face.findGlyph(character)) return *own;
    const std::shared_ptr<const FontFace> fallback = FallbackFace(face, character);
    const GlyphImage* borrowed = fallback ? fallback->findGlyph(character) : nullptr;
    return face.keep(character, borrowed ? *borrowed : face.missingGlyph());
}

int TextAdvance(const FontFace& face, std::u16string_view text) {
    int advance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (IsHighSurrogate(character) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        advance += GlyphOf(face, character).advance;
    }
    return advance;
}

}  // namespace device
