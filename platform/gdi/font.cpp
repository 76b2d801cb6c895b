// Fonts: a LOGFONTW mapped to a face of the font engine.
#include "platform/gdi/objects.h"

namespace device {
namespace {

FontRequest RequestFor(const LOGFONTW& font) {
    FontRequest request;
    std::u16string face;
    // Stops at the array's end as well, since a name that fills it may carry no terminator. An
    // empty name leaves the request's default face in place.
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face += font.lfFaceName[i];
    if (!face.empty()) request.face = std::move(face);
    request.height = font.lfHeight;
    request.weight = font.lfWeight > 0 ? font.lfWeight : FW_NORMAL;  // 0: "don't care"
    request.italic = font.lfItalic != 0;
    request.clearType =
        font.lfQuality == CLEARTYPE_QUALITY || font.lfQuality == CLEARTYPE_COMPAT_QUALITY;
    return request;
}

}  // namespace

const FontFace& FontObject::face() const {
    // The face is opened on first use and once only, even when threads race for it. The
    // description must be complete by then, as later changes to it would not reach face_.
    std::call_once(opened_, [this] { face_ = OpenFontFace(RequestFor(description)); });
    return *face_;
}

}  // namespace device

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<device::FontObject>();
    object->description = *font;
    return static_cast<HFONT>(device::RegisterObject(std::move(object)));
}
