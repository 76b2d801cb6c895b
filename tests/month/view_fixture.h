// A headless device with a real calendar directory and registry file for
// the month and year painters: options are written to the registry and
// loaded as at start-up, the store connection is opened on the calendar,
// and the painters draw into a 240 x 268 picture like the back buffer. A
// failing test leaves the picture as "<Suite>.<Test>.png".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/types.h"
#include "tests/support/test_device.h"

namespace views {

constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 268;

class ViewTest : public ::testing::Test {
protected:
    ViewTest();
    ~ViewTest() override;
    void TearDown() override;

    // A DWORD option in "Hollowmere\Pellucan", as the options pages write it.
    void SetOption(const char16_t* name, DWORD value);
    void SetOptionText(const char16_t* name, const char16_t* text);
    // One event file; `when` holds its DTSTART and DTEND lines (and any
    // further properties), e.g. "DTSTART:20210610T100000\r\nDTEND:...".
    void AddEvent(const std::string& uid, const std::string& when);
    // Loads the options and opens the store, as the start-up does.
    void Start();

    // The picture's pixel at (x, y).
    COLORREF Pixel(int x, int y) const;
    // The pixels of the area that have the colour, '#', and the others, '.'.
    std::string Mask(RECT area, COLORREF colour) const;
    // The same mask of a text drawn alone on white in the area, in the
    // colour, with the views' font of that height and weight and the
    // DrawTextW format: what the picture shows there if it drew that text.
    static std::string TextMask(const std::u16string& text, int height, int bold, RECT area,
                                UINT format, COLORREF colour);
    // Takes the locale from LC_ALL, as the device reads it at start.
    static void UseLocale(const char* name);
    // Copies the picture to the screen below the navigation bar and saves
    // the screen as a PNG file.
    void SavePicture(const std::string& path) const;

    testdevice::TestDevice device_;
    HDC dc_ = nullptr;

private:
    HBITMAP picture_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    bool started_ = false;
};

}  // namespace views
