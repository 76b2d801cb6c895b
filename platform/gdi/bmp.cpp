// .bmp files, and SHLoadDIBitmap. Every size and offset in the file is
// checked against the file's length before anything is read.
#include <fstream>
#include <optional>
#include <vector>

#include "platform/base/paths.h"
#include "platform/gdi/image_loaders.h"
#include "platform/gdi/objects.h"

namespace device {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;  // the smallest header with these fields
constexpr std::uint32_t kUncompressed = 0;
constexpr long long kMaxSide = 16384;
constexpr long long kMaxPixels = 16LL << 20;
constexpr std::uintmax_t kMaxFileSize = 256u << 20;

// Fields are little-endian and put together byte by byte, so neither alignment nor the host's byte
// order matters. Nothing here checks bounds: ReadLayout first requires 54 bytes, and the last
// field it reads, at offset 46, ends at byte 49.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t u16(std::size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    std::span<const std::uint8_t> bytes_;
};

struct Layout {
    int width = 0;
    int height = 0;  // rows, positive
    bool topDown = false;
    int bits = 0;
    std::size_t stride = 0;
    std::size_t pixels = 0;  // offset of the first stored row
    std::vector<Pixel> palette;
};

// The table has 256 entries whatever the file supplies, so PixelAt can index it with any stored
// byte. The limit is the offset of the pixels, which ReadLayout has already found to lie within
// the file, so a palette that ends before it is readable.
std::optional<std::vector<Pixel>> ReadPalette(std::span<const std::uint8_t> file, std::size_t at,
                                              std::uint32_t used, int bits, std::size_t limit) {
    std::vector<Pixel> palette(256, 0);  // indices past the palette's end read black
    if (bits > 8) return palette;
    const std::uint32_t capacity = 1u << bits;
    const std::uint32_t count = used == 0 ? capacity : used;
    // With 4 bits and a used count of 0, count is 16, and a palette at offset 54 needs a limit of
    // at least 118.
    if (count > capacity || at + 4ull * count > limit) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = file.data() + at + 4 * i;  // blue, green, red, unused
        palette[i] = (Pixel(entry[2]) << 16) | (Pixel(entry[1]) << 8) | entry[0];
    }
    return palette;
}

std::optional<Layout> ReadLayout(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const Reader in(file);
    const std::uint32_t pixelOffset = in.u32(10);
    const std::uint32_t headerSize = in.u32(14);
    // Widened before the sign is dropped, because negating the lowest 32-bit height would overflow
    // an int.
    const long long width = in.i32(18), height = in.i32(22);
    const std::uint32_t planes = in.u16(26), bits = in.u16(28), compression = in.u32(30);
    const std::uint32_t coloursUsed = in.u32(46);
    if (headerSize < kInfoHeaderSize || headerSize > file.size() - kFileHeaderSize)
        return std::nullopt;
    if (planes != 1 || compression != kUncompressed) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    const long long rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1 || width > kMaxSide || rows > kMaxSide || width * rows > kMaxPixels)
        return std::nullopt;
    Layout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(rows);
    layout.topDown = height < 0;
    layout.bits = static_cast<int>(bits);
    // Stored rows are padded to whole 32-bit words: 3 pixels of 24 bits make 72 bits, which round
    // up to 3 words, or 12 bytes.
    layout.stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
    layout.pixels = pixelOffset;
    const std::size_t headersEnd = kFileHeaderSize + headerSize;
    // The offset is compared with the file's size before the subtraction, which would otherwise
    // wrap round to a huge unsigned value and let the rows pass.
    if (pixelOffset < headersEnd || pixelOffset > file.size() ||
        layout.stride * layout.height > file.size() - pixelOffset)
        return std::nullopt;
    auto palette = ReadPalette(file, headersEnd, coloursUsed, layout.bits, pixelOffset);
    if (!palette) return std::nullopt;
    layout.palette = std::move(*palette);
    return layout;
}

// The leftmost pixel sits in a byte's highest bits. At 1 bit, x = 10 reads byte 1 shifted right by
// 5; at 4 bits, x = 3 reads the low half of byte 1. The fourth byte of a 32-bit pixel is ignored.
Pixel PixelAt(const std::uint8_t* row, int x, const Layout& layout) {
    switch (layout.bits) {
        case 1:
            return layout.palette[(row[x / 8] >> (7 - x % 8)) & 1];
        case 4:
            return layout.palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
        case 8:
            return layout.palette[row[x]];
        default: {
            const std::uint8_t* p = row + std::size_t(x) * (layout.bits / 8);  // blue, green, red
            return (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
        }
    }
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    // A read that stops short of the size, as when the file shrank after being measured, fails as
    // a whole.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

}  // namespace

std::shared_ptr<Surface> DecodeBmp(std::span<const std::uint8_t> file) {
    const std::optional<Layout> layout = ReadLayout(file);
    if (!layout) return nullptr;
    auto surface = std::make_shared<Surface>(layout->width, layout->height);
    for (int y = 0; y < layout->height; ++y) {
        // Bottom-up files store the last row first: with height 4, y = 0 takes stored row 3.
        const int stored = layout->topDown ? y : layout->height - 1 - y;
        const std::uint8_t* row = file.data() + layout->pixels + layout->stride * stored;
        for (int x = 0; x < layout->width; ++x) surface->set(x, y, PixelAt(row, x, *layout));
    }
    return surface;
}

}  // namespace device

HBITMAP SHLoadDIBitmap(LPCWSTR path) {
    const std::filesystem::path host = path ? device::HostPath(path) : std::filesystem::path();
    auto bytes = host.empty() ? std::nullopt : device::ReadFile(host);
    std::shared_ptr<device::Surface> surface = bytes ? device::DecodeBmp(*bytes) : nullptr;
    if (!surface) {
        // A null path, an empty host path and a file that is unreadable or over the size limit all
        // report not found; only bytes that were read but then rejected count as invalid data.
        SetLastError(bytes ? ERROR_INVALID_DATA : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return device::RegisterBitmap(std::move(surface));
}
