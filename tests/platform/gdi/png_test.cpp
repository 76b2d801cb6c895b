// Pictures of surfaces as PNG files, read back with libpng.
#include "platform/gdi/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

// Pixels set on a device::Surface are written with SaveSurfacePng and decoded again by libpng, so
// the writer is checked against an independent reader. Surface pixels are 0xRRGGBB, and the
// comparison rebuilds that form from the three bytes read. The second test covers a path that
// cannot be opened.
TEST(Png, ASavedSurfaceReadsBackPixelForPixel) {
    device::Surface surface(3, 2, 0xFFFFFF);
    surface.set(0, 0, 0xFF0000);
    surface.set(2, 1, 0x0000FF);
    // Three different channel values reveal swapped channels.
    surface.set(1, 1, 0x123456);
    // The process id keeps test processes running side by side from sharing a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("pellucan-gdi-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(device::SaveSurfacePng(surface, path.string()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::filesystem::remove(path);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows are packed without padding: pixel (1, 1) starts at byte (1 * 3 + 1) * 3 = 12.
            const png_byte* p = &rgb[(y * 3 + x) * 3];
            EXPECT_EQ((device::Pixel(p[0]) << 16) | (p[1] << 8) | p[2], surface.at(x, y))
                << x << "," << y;
        }
}

TEST(Png, AnUnwritablePathIsReported) {
    device::Surface surface(1, 1);
    EXPECT_FALSE(device::SaveSurfacePng(surface, "/nonexistent-folder/picture.png"));
}

}  // namespace
