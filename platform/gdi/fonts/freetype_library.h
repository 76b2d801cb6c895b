// The one FreeType library of the font engine. FreeType lets several
// threads use one library only when opening and closing faces is
// serialised; each face is then used by one thread at a time (its
// FontFace's lock).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <mutex>

namespace device {

class FreeTypeLibrary;

struct FreeTypeFaceCloser {
    std::shared_ptr<FreeTypeLibrary> library;
    void operator()(FT_Face face) const;
};
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FreeTypeFaceCloser>;

class FreeTypeLibrary : public std::enable_shared_from_this<FreeTypeLibrary> {
public:
    // Null when FreeType cannot start.
    static std::shared_ptr<FreeTypeLibrary> Create();
    explicit FreeTypeLibrary(FT_Library library) : library_(library) {}
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Null when the file is missing or not a font.
    FreeTypeFace open(const std::filesystem::path& file, int index);

private:
    friend struct FreeTypeFaceCloser;

    FT_Library library_;
    std::mutex lock_;  // guards opening and closing faces
};

}  // namespace device
