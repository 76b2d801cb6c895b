// The options sheet on a headless device with a real registry file,
// settings volume and calendar: the settings are loaded as at start-up, the
// sheet runs on the test's thread while the test acts as the user from a
// helper thread, and closes with "ok" or cancelled when the user is done.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/types.h"
#include "platform/window/window.h"
#include "tests/support/test_device.h"

namespace options_test {

enum class SheetEnd { Ok, Cancel };

class SheetTest : public testdevice::ScreenTest {
protected:
    SheetTest();
    ~SheetTest() override;

    // Switches the locale (LC_ALL) before the settings are loaded.
    static void UseLocale(const char* name);
    // A DWORD value in the settings key, written before Start.
    static void StoreDword(const char16_t* name, DWORD value);
    static void StoreText(const char16_t* name, const char16_t* text);
    // The stored value, or `absent` when there is none.
    static DWORD StoredDword(const char16_t* name, DWORD absent = 0xDEADBEEF);
    static std::u16string StoredText(const char16_t* name);
    // One event in the calendar; `extra` holds further properties such as
    // "CATEGORIES:Work\r\n".
    void AddEvent(const std::string& uid, const std::string& extra);
    // Loads the settings and the category colours, and opens the store, as
    // the start-up does.
    void Start();
    std::string RegistryFile() const;

    // Shows the sheet (on page `page`, switched to as the user would) while
    // `user` acts; then ends it. Answers the sheet's result.
    INT_PTR RunSheet(int page, const std::function<void()>& user, SheetEnd end = SheetEnd::Ok);

    // Switches the sheet to page 0..5.
    static void ShowPage(int page);
    // The visible control of the sheet with the identifier, and its page.
    static HWND Control(int id);
    static HWND Page(int id) { return GetParent(Control(id)); }
    // A tap at the point of the page that holds control `id`.
    static void TapOnPage(int id, int x, int y);
    // Chooses an entry of a drop-down list as a selection by the user does.
    static void Choose(int list, int index);
    static int Selected(int list);
    static std::u16string ListText(int list, int index);
    // The top-level window with the title, null when there is none.
    static HWND TopWindow(const char16_t* title);
    static void Idle() { testdevice::WaitUntilIdle(); }
    // A tap at the middle of the window.
    static void TapWindow(HWND window);
    // The topmost window that the user works in: a popup over the sheet.
    static HWND Foreground() { return GetForegroundWindow(); }
    static std::u16string TextOf(HWND window);
    // The colour on the screen at a point of the window's client area.
    static COLORREF ColorAt(HWND window, int x, int y);

private:
    bool started_ = false;
};

}  // namespace options_test
