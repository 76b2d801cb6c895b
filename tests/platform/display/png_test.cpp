/*
 * Saves the headless screen as a PNG and reads the file back with libpng to compare every pixel.
 * The fixture gives each test a started display and a temporary folder, and removes both
 * afterwards.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/display/display.h"

namespace device {
namespace {

class ScreenPng : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pellucan-display-png-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        StartDisplay(true);
    }
    void TearDown() override {
        StopDisplay();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

// Every pixel differs from its neighbours in each channel.
Pixel PatternAt(int x, int y) {
    // Red wraps at 256: x 37 gives 259, stored as 3. Pixel (10, 20) has red 70, green 60 and blue
    // 30.
    return static_cast<Pixel>((x * 7) & 0xFF) << 16 | static_cast<Pixel>((y * 3) & 0xFF) << 8 |
           static_cast<Pixel>((x + y) & 0xFF);
}

TEST_F(ScreenPng, WritesTheScreensPixels) {
    Surface& screen = Screen();
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) screen.set(x, y, PatternAt(x, y));
    std::string path = (folder_ / "screen.png").string();
    ASSERT_TRUE(SaveScreenPng(path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    ASSERT_EQ(image.width, 240u);
    ASSERT_EQ(image.height, 320u);
    // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer size from
    // it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const png_byte* p = &rgb[(static_cast<std::size_t>(y) * 240 + x) * 3];
            Pixel read = static_cast<Pixel>(p[0]) << 16 | static_cast<Pixel>(p[1]) << 8 | p[2];
            ASSERT_EQ(read, PatternAt(x, y)) << x << "," << y;
        }
}

TEST_F(ScreenPng, FailsWhereTheFileCannotBeWritten) {
    // The parent folder does not exist, and saving must not create it.
    EXPECT_FALSE(SaveScreenPng((folder_ / "missing" / "screen.png").string()));
    EXPECT_FALSE(SaveScreenPng(""));
}

}  // namespace
}  // namespace device
