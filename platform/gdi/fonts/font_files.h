// Where the font engine finds its font files: Tahoma by path in the
// fonts-wine folder, every other face through fontconfig.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct _FcConfig;
struct _FcPattern;

namespace device {

// How a file's outlines must be thickened to look as bold as asked.
enum class Emboldening {
    None,
    // The file's advances are bold but its outlines are the regular ones
    // (Tahoma's bold file draws its bold from the embedded bitmaps).
    OutlinesOnly,
    // A regular file stands in for a bold one: thicker outlines, wider advances.
    Synthetic,
};

struct FontFile {
    std::filesystem::path path;
    int index = 0;  // the face within a collection
    Emboldening emboldening = Emboldening::None;
};

// $PELLUCAN_FONT_DIR, else the fonts-wine folder.
std::filesystem::path TahomaFolder();

// tahoma.ttf / tahomabd.ttf from the folder; a missing bold file is made
// up from the regular one.
std::optional<FontFile> FindTahoma(const std::filesystem::path& folder, bool bold);

// fontconfig's font choice. Not thread-safe: the engine's lock guards it.
class FontMatcher {
public:
    FontMatcher();

    // The best match for the family (a generic name such as "sans-serif"
    // works too); empty only when fontconfig knows no font at all.
    std::optional<FontFile> match(const std::string& family, bool bold, bool italic);
    // The best sans-serif font that has the character, if any has it.
    std::optional<FontFile> matchCharacter(char32_t character, bool bold);

private:
    std::optional<FontFile> bestMatch(_FcPattern* request, bool bold,
                                      std::optional<char32_t> character);

    struct ConfigDestroyer {
        void operator()(_FcConfig* config) const;
    };
    std::unique_ptr<_FcConfig, ConfigDestroyer> config_;
};

}  // namespace device
