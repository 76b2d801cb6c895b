// Bitmaps from .bmp files (SHLoadDIBitmap) and from XPM resources (LoadBitmapW).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/base/resources.h"
#include "tests/platform/gdi/picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture every test file holds, as palette indices, top row first.
constexpr int kWidth = 3, kHeight = 2;
// Indexed as [y][x]. All six values differ, so a flipped or shifted picture shows up at the deeper
// formats.
constexpr int kIndices[kHeight][kWidth] = {{0, 1, 2}, {3, 4, 5}};
constexpr COLORREF kColours[] = {kRed, kGreen, kBlue, kWhite, kBlack, kMagenta};

// Writes the low byte first, as BMP files store numbers. Both bytes must lie inside the vector,
// since the indexing is unchecked.
void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = value & 0xFF;
    out[at + 1] = (value >> 8) & 0xFF;
}
// Negative numbers go through as their unsigned two's complement form, which is how a top-down
// height is stored.
void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// Palettised files hold as many palette entries as their depth allows, up
// to the six colours; index i then shows colour i modulo that number.
int PaletteSize(int bits) { return bits > 8 ? 0 : std::min(1 << bits, 6); }

// At 1 bit the palette has two entries, so index 5 becomes 5 % 2 = 1, green. Above 8 bits the
// palette size is 0, so the depth has to be tested before the modulo.
COLORREF Expected(int bits, int x, int y) {
    const int index = kIndices[y][x];
    return kColours[bits > 8 ? index : index % PaletteSize(bits)];
}

// Lays out a 14-byte file header, a 40-byte info header, the palette and then the rows. The result
// is a valid file, which the malformed cases then alter.
Bytes MakeBmp(int bits, bool topDown) {
    const int entries = PaletteSize(bits);
    // Rows are padded to a multiple of four bytes: at 24 bits, (72 + 31) / 32 * 4 gives 12 bytes
    // for 9 bytes of pixels.
    const std::size_t stride = (kWidth * bits + 31) / 32 * 4;
    const std::size_t pixels = 14 + 40 + 4 * entries;
    // The zero fill matters: compression and other fields not written below stay 0, as does the
    // row padding, and the 1- and 4-bit pixels are ORed into empty bytes.
    Bytes out(pixels + stride * kHeight, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, static_cast<std::uint32_t>(pixels));
    Put32(out, 14, 40);
    Put32(out, 18, kWidth);
    // A negative height marks the rows as stored from the top down.
    Put32(out, 22, static_cast<std::uint32_t>(topDown ? -kHeight : kHeight));
    Put16(out, 26, 1);
    Put16(out, 28, bits);
    Put32(out, 46, bits == 1 ? 0 : entries);  // 0: as many as the depth holds
    for (int i = 0; i < entries; ++i) {
        const COLORREF c = kColours[i];
        // Entries are blue, green, red and a reserved byte, the reverse of COLORREF's order, which
        // has red lowest.
        out[54 + 4 * i] = GetBValue(c);
        out[55 + 4 * i] = GetGValue(c);
        out[56 + 4 * i] = GetRValue(c);
    }
    for (int y = 0; y < kHeight; ++y) {
        // Bottom-up files store the last row first, so row 0 of the two goes to stored row 1.
        std::uint8_t* row = &out[pixels + stride * (topDown ? y : kHeight - 1 - y)];
        for (int x = 0; x < kWidth; ++x) {
            const int index = bits > 8 ? kIndices[y][x] : kIndices[y][x] % entries;
            // The leftmost pixel takes the highest bits: at 1 bit, x = 1 is shifted by 6; at 4
            // bits, even x takes the upper half of the byte.
            if (bits == 1) row[x / 8] |= index << (7 - x % 8);
            if (bits == 4) row[x / 2] |= index << (x % 2 ? 0 : 4);
            if (bits == 8) row[x] = index;
            if (bits > 8) {
                // Steps 3 or 4 bytes per pixel; at 32 bits the fourth byte stays 0.
                std::uint8_t* p = row + x * (bits / 8);
                p[0] = GetBValue(kColours[index]);
                p[1] = GetGValue(kColours[index]);
                p[2] = GetRValue(kColours[index]);
            }
        }
    }
    return out;
}

// Gives each test its own device folder, named after the process and the test so that parallel
// runs don't share files.
class BitmapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("pellucan-gdi-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        setenv("PELLUCAN_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PELLUCAN_HOME");
        std::filesystem::remove_all(folder_);
    }
    // Overwrites the same file on each call. The temporary stream is destroyed at the end of its
    // statement, which flushes and closes the file before it is loaded. The caller deletes the
    // returned bitmap.
    HBITMAP Load(const Bytes& bytes) {
        std::ofstream(folder_ / "icons.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return SHLoadDIBitmap(u"\\icons.bmp");
    }

    std::filesystem::path folder_;
};

// Reads a bitmap's pixel through a memory context.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF colour = GetPixel(dc, x, y);
    // The bitmap has to be out of the context before the caller can delete it, so the old one is
    // selected back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return colour;
}

TEST_F(BitmapFiles, EveryDepthLoadsBottomUpAndTopDown) {
    for (int bits : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true}) {
            HBITMAP bitmap = Load(MakeBmp(bits, topDown));
            // ASSERT leaves the test here, so the calls below don't run on a null handle.
            ASSERT_NE(bitmap, nullptr) << bits << " bits, top-down " << topDown;
            BITMAP info{};
            GetObjectW(bitmap, sizeof info, &info);
            EXPECT_EQ(info.bmWidth, kWidth);
            // The height is expected to be positive for top-down files too, although theirs is
            // stored as negative.
            EXPECT_EQ(info.bmHeight, kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    EXPECT_EQ(PixelOf(bitmap, x, y), Expected(bits, x, y))
                        << bits << " bits, top-down " << topDown << " at " << x << "," << y;
            DeleteObject(bitmap);
        }
}

// The depth picks the sound file to start from, and apply then spoils its bytes in place.
struct Damage {
    const char* name;
    int bits;
    std::function<void(Bytes&)> apply;
};

// Offsets used: 10 pixel start, 14 header size, 18 width, 22 height, 26 planes, 28 depth, 30
// compression, 46 colour count. The 8-bit file holds 6 palette entries and its pixels start at 54
// + 24 = 78. A count of 200 would need 54 + 800 bytes before them, and 0 implies 256 entries, or
// 54 + 1024.
const Damage kDamages[] = {
    {"truncated pixels", 24, [](Bytes& b) { b.pop_back(); }},
    {"only the headers' start", 24, [](Bytes& b) { b.resize(30); }},
    {"not a bitmap", 24, [](Bytes& b) { b[0] = 'X'; }},
    {"pixel offset past the end", 24,
     [](Bytes& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size() + 10)); }},
    {"pixel offset inside the headers", 24, [](Bytes& b) { Put32(b, 10, 20); }},
    {"header size past the end", 24, [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); }},
    {"huge dimensions", 24,
     [](Bytes& b) {
         // At 24 bits a single row would need about 3 GB, far more than the file holds.
         Put32(b, 18, 1u << 30);
         Put32(b, 22, 1u << 30);
     }},
    {"dimensions that overflow", 32,
     [](Bytes& b) {
         // Width times 32 exceeds 32 bits, and the height reads as -2147483648, whose positive
         // counterpart doesn't fit in a signed 32-bit number.
         Put32(b, 18, 0x7FFFFFFF);
         Put32(b, 22, 0x80000000u);
     }},
    {"zero width", 24, [](Bytes& b) { Put32(b, 18, 0); }},
    {"16 bits per pixel", 24, [](Bytes& b) { Put16(b, 28, 16); }},
    {"7 bits per pixel", 8, [](Bytes& b) { Put16(b, 28, 7); }},
    {"run-length compressed", 8, [](Bytes& b) { Put32(b, 30, 1); }},
    {"more colours than the depth holds", 8, [](Bytes& b) { Put32(b, 46, 257); }},
    {"two colours too many for one bit", 1, [](Bytes& b) { Put32(b, 46, 4); }},
    {"palette running into the pixels", 8, [](Bytes& b) { Put32(b, 46, 200); }},
    {"full palette implied but not stored", 8, [](Bytes& b) { Put32(b, 46, 0); }},
    {"no bits per pixel", 24, [](Bytes& b) { Put16(b, 28, 0); }},
    {"core header size", 24, [](Bytes& b) { Put32(b, 14, 12); }},
    {"negative width", 24, [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-kWidth)); }},
    {"most negative height", 24, [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
    {"four-bit run-length compressed", 4, [](Bytes& b) { Put32(b, 30, 2); }},
    {"bit fields", 32, [](Bytes& b) { Put32(b, 30, 3); }},
    {"two planes", 24, [](Bytes& b) { Put16(b, 26, 2); }},
};

TEST_F(BitmapFiles, MalformedFilesAreRefused) {
    for (const Damage& damage : kDamages) {
        // Built afresh for each case, so one damage does not carry over to the next.
        Bytes bytes = MakeBmp(damage.bits, false);
        damage.apply(bytes);
        EXPECT_EQ(Load(bytes), nullptr) << damage.name;
    }
}

// Load only asks for its one fixed name, so these paths go straight to SHLoadDIBitmap. A null path
// is expected to give a null handle as well.
TEST_F(BitmapFiles, MissingFilesAndPathsOutsideTheDeviceAreRefused) {
    EXPECT_EQ(SHLoadDIBitmap(u"\\nothing.bmp"), nullptr);
    EXPECT_EQ(SHLoadDIBitmap(u"\\..\\icons.bmp"), nullptr);
    EXPECT_EQ(SHLoadDIBitmap(nullptr), nullptr);
}

// Resource images as an .xpm file's C source declares them.
const char* const kTwoCharacterXpm[] = {
    "3 2 3 2", "aa c #FF0000", "bb c None", "cc m white c #0000ff", "aabbcc", "ccaabb",
};
// The header gives width, height, colours and characters per pixel; the optional last two numbers
// are the hotspot.
const char* const kOneCharacterXpm[] = {"2 1 2 1 0 0", "# c #000000", ". c #FFFFFF", "#."};
// Resources are registered by address, so the images live at namespace scope and outlast the test.
const device::XpmImage kTwoCharacterImage{kTwoCharacterXpm};
const device::XpmImage kOneCharacterImage{kOneCharacterXpm};

TEST(Resources, XpmImagesLoadWithNoneAsMagenta) {
    device::RegisterResource(device::ResourceType::Bitmap, 9001, &kTwoCharacterImage);
    device::RegisterResource(device::ResourceType::Bitmap, 9002, &kOneCharacterImage);
    HBITMAP two = LoadBitmapW(nullptr, MAKEINTRESOURCE(9001));
    ASSERT_NE(two, nullptr);
    // "aabbcc" splits into aa, bb, cc: red, None shown as magenta, and blue. For cc the colour
    // after "c" counts, not the "m white" before it, and its hex digits are lower case.
    const COLORREF expected[2][3] = {{kRed, kMagenta, kBlue}, {kBlue, kRed, kMagenta}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(two, x, y), expected[y][x]) << x << "," << y;
    HBITMAP one = LoadBitmapW(nullptr, MAKEINTRESOURCE(9002));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(PixelOf(one, 0, 0), kBlack);
    EXPECT_EQ(PixelOf(one, 1, 0), kWhite);
    DeleteObject(two);
    DeleteObject(one);
    // An id that was not registered gives a null handle.
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCE(9999)), nullptr);
}

struct BadXpm {
    const char* name;
    std::vector<const char*> lines;
};

// Each entry breaks one rule of the format. "1 1 1 2" asks for two characters per pixel, but the
// colour line has one; "3 1 1 1" needs three characters in a row that has two. The null pointer
// stands where the second row belongs.
const BadXpm kBadXpms[] = {
    {"values missing", {"3 2 1"}},
    {"zero width", {"0 1 1 1", "a c #000000", ""}},
    {"no colours", {"1 1 0 1", "a"}},
    {"colour that is no hex", {"1 1 1 1", "a c #00GG00", "a"}},
    {"named colour", {"1 1 1 1", "a c white", "a"}},
    {"colour line without c", {"1 1 1 1", "a m #000000", "a"}},
    {"short colour code", {"1 1 1 2", "a", "aa"}},
    {"short pixel row", {"3 1 1 1", "a c #000000", "aa"}},
    {"unknown pixel", {"2 1 1 1", "a c #000000", "ab"}},
    {"missing row", {"1 2 1 1", "a c #000000", "a", nullptr}},
};

TEST(Resources, MalformedXpmImagesAreRefused) {
    static std::vector<device::XpmImage> images;  // registered resources must stay
    // Reserving room for all entries keeps push_back from moving the images, whose addresses have
    // already been registered.
    images.reserve(std::size(kBadXpms));
    for (const BadXpm& bad : kBadXpms) {
        images.push_back({bad.lines.data()});
        // The size is read after the push, so ids start at 9101, clear of the ones the test above
        // registers.
        const UINT id = 9100 + static_cast<UINT>(images.size());
        device::RegisterResource(device::ResourceType::Bitmap, id, &images.back());
        EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCE(id)), nullptr) << bad.name;
    }
}

}  // namespace
