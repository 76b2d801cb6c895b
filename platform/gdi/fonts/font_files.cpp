/*
 * Resolves a wanted font to a file path, a face index and the thickening its outlines still need.
 * FindTahoma probes two fixed file names; FontMatcher's two public calls each build a request
 * pattern and hand it to bestMatch, which alone reads fontconfig's answer. The patterns, char sets
 * and configuration created here belong to unique_ptrs, so the early returns release them. A font
 * that cannot be found is an empty optional.
 */
#include "platform/gdi/fonts/font_files.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace device {
namespace {

// Debian's fonts-wine installs Tahoma here, outside fontconfig's folders.
constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";
constexpr const char* kFallbackFamily = "sans-serif";

struct PatternDestroyer {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDestroyer>;

struct CharSetDestroyer {
    void operator()(FcCharSet* charSet) const { FcCharSetDestroy(charSet); }
};
using CharSet = std::unique_ptr<FcCharSet, CharSetDestroyer>;

bool IsRegularFile(const std::filesystem::path& path) {
    // The error_code overload makes a missing or unreadable folder count as "no file" instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

Pattern RequestPattern(const std::string& family, bool bold, bool italic) {
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return pattern;
}

}  // namespace

std::filesystem::path TahomaFolder() {
    const char* folder = std::getenv("PELLUCAN_FONT_DIR");
    // A variable that is set but empty counts as unset.
    return folder && *folder ? folder : kWineFontFolder;
}

std::optional<FontFile> FindTahoma(const std::filesystem::path& folder, bool bold) {
    const std::filesystem::path regular = folder / "tahoma.ttf";
    const std::filesystem::path boldFile = folder / "tahomabd.ttf";
    // The bold file is tried first, so a bold request succeeds even without tahoma.ttf; a regular
    // request never falls back to the bold file.
    if (bold && IsRegularFile(boldFile)) return FontFile{boldFile, 0, Emboldening::OutlinesOnly};
    if (!IsRegularFile(regular)) return std::nullopt;
    return FontFile{regular, 0, bold ? Emboldening::Synthetic : Emboldening::None};
}

void FontMatcher::ConfigDestroyer::operator()(FcConfig* config) const { FcConfigDestroy(config); }

FontMatcher::FontMatcher() : config_(FcInitLoadConfigAndFonts()) {}

std::optional<FontFile> FontMatcher::match(const std::string& family, bool bold, bool italic) {
    if (!config_) return std::nullopt;
    Pattern request = RequestPattern(family, bold, italic);
    return bestMatch(request.get(), bold, std::nullopt);
}

std::optional<FontFile> FontMatcher::matchCharacter(char32_t character, bool bold) {
    if (!config_) return std::nullopt;
    Pattern request = RequestPattern(kFallbackFamily, bold, false);
    CharSet wanted(FcCharSetCreate());
    FcCharSetAddChar(wanted.get(), character);
    // The pattern keeps its own reference to the set, so `wanted` may go at the return.
    FcPatternAddCharSet(request.get(), FC_CHARSET, wanted.get());
    return bestMatch(request.get(), bold, character);
}

std::optional<FontFile> FontMatcher::bestMatch(FcPattern* request, bool bold,
                                               std::optional<char32_t> character) {
    // Both substitutions must precede FcFontMatch: they apply the configuration's rules, then fill
    // in what the request left unset.
    FcConfigSubstitute(config_.get(), request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config_.get(), request, &result));
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FcCharSet* charSet = nullptr;
    // FcFontMatch returns the nearest font even when it lacks the character, so coverage is
    // checked here. The set still belongs to `found`.
    if (character && (FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &charSet) != FcResultMatch ||
                      !FcCharSetHasChar(charSet, *character)))
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found.get(), FC_WEIGHT, 0, &weight);
    // With bold asked, a medium match (100) is below demibold (180) and gets thickened; a demibold
    // one is used as it is.
    const bool synthetic = bold && weight < FC_WEIGHT_DEMIBOLD;
    // The path copies the string, which dies with `found`.
    return FontFile{reinterpret_cast<const char*>(file), index,
                    synthetic ? Emboldening::Synthetic : Emboldening::None};
}

}  // namespace device
