/*
 * Gives each view test a fixed date and locale, its own settings and calendar events, and an
 * off-screen picture to paint into and read back pixel by pixel. Options and events are written
 * first; Start then loads the settings and opens the store, after which a test paints into the
 * fixture's device context. Expected text is drawn separately and compared with the picture as a
 * string of marks. The destructor undoes the process-wide state apart from the locale, which the
 * next constructor sets again.
 */
#include "tests/month/view_fixture.h"

#include <cstdlib>
#include <fstream>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

namespace views {

namespace {

constexpr const char16_t* kSettingsKey = u"Hollowmere\\Pellucan";

// Opens the key, or creates it if absent, so options can be written before Start. The caller
// closes the handle.
HKEY SettingsKey() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    return key;
}

}  // namespace

ViewTest::ViewTest() {
    UseLocale("en_US.UTF-8");
    // The third field is the weekday, so this reads Tuesday (2), 15 June 2021, 09:00.
    const SYSTEMTIME today = {2021, 6, 2, 15, 9, 0, 0, 0};
    device::SetTestLocalTime(&today);
    RegisterProgramResources();
    dc_ = CreateCompatibleDC(nullptr);
    picture_ = CreateCompatibleBitmap(dc_, kPictureWidth, kPictureHeight);
    previous_ = SelectObject(dc_, picture_);
    PatBlt(dc_, 0, 0, kPictureWidth, kPictureHeight, WHITENESS);
}

ViewTest::~ViewTest() {
    if (started_) {
        if (StoreConnection.isOpen) CloseStoreConnection();
        DeleteSettingsBitmaps();
    }
    // A bitmap can't be deleted while selected into a device context, so the previous one goes
    // back first.
    SelectObject(dc_, previous_);
    DeleteObject(picture_);
    DeleteDC(dc_);
    device::SetTestLocalTime(nullptr);
    Settings = SettingsRecord{};
}

void ViewTest::TearDown() {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    if (test.result()->Failed()) SavePicture(testdevice::ScreenPictureName(test));
}

void ViewTest::SetOption(const char16_t* name, DWORD value) {
    HKEY key = SettingsKey();
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// Writes the whole zero-filled buffer, not just the text. The text must be shorter than the
// buffer, since its length isn't checked here.
void ViewTest::SetOptionText(const char16_t* name, const char16_t* text) {
    WCHAR data[kSettingTextBytes / 2] = {};
    std::char_traits<char16_t>::copy(data, text, std::char_traits<char16_t>::length(text));
    HKEY key = SettingsKey();
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    RegCloseKey(key);
}

// `when` holds property lines joined by CRLF, without a final one. The uid also names the file, so
// repeating it replaces the earlier event.
void ViewTest::AddEvent(const std::string& uid, const std::string& when) {
    std::ofstream(device_.calendar() / (uid + ".ics"))
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//views test//EN\r\nBEGIN:VEVENT\r\nUID:"
        << uid << "\r\nDTSTAMP:20210101T000000Z\r\nSUMMARY:" << uid << "\r\n"
        << when << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

void ViewTest::Start() {
    CreateSettingsKey();
    LoadSettings();
    LoadMonthNames(AppState.monthNames);
    AppState.mainWindow = nullptr;
    AppState.renderStatus = RenderBusy;
    // Set before the assertion, so the bitmaps are released even if the store fails to open.
    started_ = true;
    ASSERT_EQ(OpenStoreConnection(nullptr), 1);
}

COLORREF ViewTest::Pixel(int x, int y) const { return GetPixel(dc_, x, y); }

namespace {

// Rows follow one another without separators: in an area 15 wide, the pixel at column 2 of row 1
// is character 17. Only masks of equally sized areas compare meaningfully.
std::string MaskOf(HDC dc, RECT area, COLORREF colour) {
    std::string mask;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            mask += GetPixel(dc, x, y) == colour ? '#' : '.';
    return mask;
}

}  // namespace

std::string ViewTest::Mask(RECT area, COLORREF colour) const { return MaskOf(dc_, area, colour); }

std::string ViewTest::TextMask(const std::u16string& text, int height, int bold, RECT area,
                               UINT format, COLORREF colour) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kPictureWidth, kPictureHeight);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kPictureWidth, kPictureHeight, WHITENESS);
    HFONT font = MakeFont(height, bold);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DrawTextW may change its rectangle, and the mask needs the original area.
    RECT place = area;
    DrawTextW(dc, text.c_str(), -1, &place, format);
    const std::string mask = MaskOf(dc, area, colour);
    SelectObject(dc, previousFont);
    DeleteObject(font);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return mask;
}

void ViewTest::UseLocale(const char* name) {
    setenv("LC_ALL", name, 1);
    device::ReloadLocale();
}

void ViewTest::SavePicture(const std::string& path) const {
    HDC screen = GetDC(nullptr);
    BitBlt(screen, 0, device::kNavigationBarHeight, kPictureWidth, kPictureHeight, dc_, 0, 0,
           SRCCOPY);
    ReleaseDC(nullptr, screen);
    device::SaveScreenPng(path);
}

}  // namespace views
