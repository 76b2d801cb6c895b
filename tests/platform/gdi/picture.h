// A memory device context with its own white bitmap, for pixel tests: the
// pixels read back as text art ('.' white, '#' black, 'r' red, 'g' green,
// 'b' blue, 'm' magenta, '?' anything else) so a failing case shows the
// picture it drew.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_device.h"
#include "platform/gdi/png.h"

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

class Picture {
public:
    Picture(int width, int height, COLORREF fill = kWhite)
        : dc_(CreateCompatibleDC(nullptr)),
          bitmap_(CreateCompatibleBitmap(dc_, width, height)),
          previous_(SelectObject(dc_, bitmap_)),
          width_(width),
          height_(height) {
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    ~Picture() {
        if (::testing::Test::HasFailure()) save();
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

    std::string art() const {
        std::string text;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) text += Letter(at(x, y));
            text += '\n';
        }
        return text;
    }

    static char Letter(COLORREF colour) {
        switch (colour) {
            case kWhite:
                return '.';
            case kBlack:
                return '#';
            case kRed:
                return 'r';
            case kGreen:
                return 'g';
            case kBlue:
                return 'b';
            case kMagenta:
                return 'm';
            default:
                return '?';
        }
    }

private:
    // Next to the test log, named after the failing test.
    void save() const {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".png";
        for (char& c : name)
            if (c == '/') c = '_';
        device::SaveSurfacePng(*device::SurfaceOf(dc_), name);
    }

    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    int width_, height_;
};

// Joins rows of art, each given without its line end.
inline std::string Art(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) (text += row) += '\n';
    return text;
}
