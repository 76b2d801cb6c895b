/*
 * Lets a test act as a user on the options sheet and then check what reached the registry and the
 * global Settings. The constructor sets a fixed locale, date and fresh settings; a test then
 * stores values or events, and the first RunSheet calls Start, which loads them and opens the
 * store. RunSheet shows the sheet on one thread while the test's function taps and types from
 * another, finding controls through the sheet's window. Settings, AppState and StoreConnection are
 * shared by the whole process, so the destructor clears what a test left there.
 */
#include "tests/options/sheet_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/app_state.h"
#include "core/category_props.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "options/options_sheet.h"
#include "platform/base/local_memory.h"
#include "platform/controls/combo_box.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "resources/program_resources.h"
#include "tests/options/sheet_tabs.h"

namespace options_test {

namespace {

constexpr const char16_t* kSettingsKey = u"Hollowmere\\Pellucan";
// In screen coordinates, as testdevice::Tap takes them.
constexpr POINT kOkButton = {225, 13};

// Opens the key, or creates it when it does not exist yet. The caller has to close the handle.
HKEY SettingsKey() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    return key;
}

// Null while no sheet is open, which is what RunSheet waits on at both ends.
HWND SheetWindow() { return FindWindowW(nullptr, u"Pellucan"); }

}  // namespace

SheetTest::SheetTest() {
    UseLocale("en_US.UTF-8");
    // Tuesday, 15 June 2021, 9:00; the third number is the day of the week. The events made by
    // AddEvent fall on this day.
    const SYSTEMTIME today = {2021, 6, 2, 15, 9, 0, 0, 0};
    device::SetTestLocalTime(&today);
    RegisterProgramResources();
    Settings = SettingsRecord{};
    CreateSettingsKey();
}

SheetTest::~SheetTest() {
    // Only Start opens the store and loads the category colours, so a test that never started has
    // nothing to release.
    if (started_) {
        if (StoreConnection.isOpen) CloseStoreConnection();
        DeleteSettingsBitmaps();
        LocalFree(AppState.categoryProps);
        // Cleared along with the count, so that the next test does not find a pointer to freed
        // memory.
        AppState.categoryProps = nullptr;
        AppState.categoryCount = 0;
    }
    device::SetTestLocalTime(nullptr);
    Settings = SettingsRecord{};
    unsetenv("LC_ALL");
    device::ReloadLocale();
}

void SheetTest::UseLocale(const char* name) {
    // The 1 replaces a value that is already set. The reload has to follow, as the device would
    // otherwise keep the locale it read before.
    setenv("LC_ALL", name, 1);
    device::ReloadLocale();
}

void SheetTest::StoreDword(const char16_t* name, DWORD value) {
    HKEY key = SettingsKey();
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SheetTest::StoreText(const char16_t* name, const char16_t* text) {
    WriteSettingString(name, text);
}

DWORD SheetTest::StoredDword(const char16_t* name, DWORD absent) {
    // Set beforehand, so that it is still the answer when the read finds no value to put there.
    DWORD value = absent;
    ReadSettingDword(name, value);
    return value;
}

std::u16string SheetTest::StoredText(const char16_t* name) {
    // The constant counts bytes and a WCHAR takes two. The zero fill makes a value that is absent
    // read as empty text.
    WCHAR text[kSettingTextBytes / 2] = {};
    ReadSettingString(name, text);
    return text;
}

void SheetTest::AddEvent(const std::string& uid, const std::string& extra) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Start reads the calendar. `extra` goes in right before END:VEVENT and must therefore
    // end its own last line with "\r\n".
    std::ofstream(device_.calendar() / (uid + ".ics"))
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//options test//EN\r\nBEGIN:VEVENT\r\nUID:"
        << uid << "\r\nDTSTAMP:20210101T000000Z\r\nSUMMARY:" << uid
        << "\r\nDTSTART:20210615T100000\r\nDTEND:20210615T110000\r\n"
        << extra << "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void SheetTest::Start() {
    LoadSettings();
    AppState.categoryProps = LoadCategoryProps(&AppState.categoryCount);
    OpenStoreConnection(nullptr);
    // The store reads the calendar on a thread of its own (joining its
    // categories to the device's); counting its items waits for that.
    IPOutlookItemCollection* items = nullptr;
    int count = 0;
    if (StoreConnection.calendarFolder &&
        StoreConnection.calendarFolder->get_Items(&items) == S_OK) {
        // The number itself is not used; the call is made for the wait.
        items->get_Count(&count);
        items->Release();
    }
    started_ = true;
}

std::string SheetTest::RegistryFile() const {
    // Read as binary, so that two copies compare byte for byte. A file that does not exist gives
    // an empty string.
    std::ifstream file(device_.folder() / "registry.reg", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

INT_PTR SheetTest::RunSheet(int page, const std::function<void()>& user, SheetEnd end) {
    // Happens once per test: values stored after the first sheet reach the registry, but the
    // settings are not loaded again from here.
    if (!started_) Start();
    INT_PTR result = 0;
    testdevice::RunWithUser(
        [&result] {
            result = ShowOptionsSheet(nullptr);
            return 0;
        },
        [&] {
            // Whatever the user saw, the sheet ends, so that the test does too.
            struct Ending {
                SheetEnd end;
                // Done in a destructor so that it also runs on the early return below and when
                // `user` throws; otherwise the test's thread would stay inside ShowOptionsSheet.
                ~Ending() {
                    Idle();
                    HWND sheet = SheetWindow();
                    // The user may have closed the sheet already; a tap now would land on whatever
                    // lies there instead.
                    if (sheet == nullptr) return;
                    if (end == SheetEnd::Ok)
                        testdevice::Tap(kOkButton.x, kOkButton.y);
                    else
                        testdevice::PressKey(VK_ESCAPE);
                    testdevice::WaitFor([] { return SheetWindow() == nullptr; });
                }
            } ending{end};
            if (!testdevice::WaitFor([] { return SheetWindow() != nullptr; })) return;
            Idle();
            // The sheet opens on page 0, so no tab needs a tap for it.
            if (page != 0) ShowPage(page);
            user();
        });
    return result;
}

void SheetTest::ShowPage(int page) {
    POINT tab = SheetTabCentre(SheetWindow(), page);
    ClientToScreen(SheetWindow(), &tab);
    testdevice::Tap(tab.x, tab.y);
    Idle();
}

void SheetTest::TapWindow(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // GetWindowRect already answers in screen coordinates, so nothing is converted here, unlike in
    // TapOnPage.
    testdevice::Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Idle();
}

std::u16string SheetTest::TextOf(HWND window) {
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

COLORREF SheetTest::ColorAt(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    const device::Pixel pixel = testdevice::PixelAt(point.x, point.y);
    // The screen's pixel has red in its high byte and a COLORREF has it in the low one, so the
    // bytes change places: yellow 0xFFFF00 becomes 0x00FFFF.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

HWND SheetTest::Control(int id) {
    HWND sheet = SheetWindow();
    // Hidden windows are skipped together with their children, so a control on a page that is not
    // shown gives null.
    return sheet == nullptr ? nullptr : FindVisibleControl(sheet, id);
}

void SheetTest::TapOnPage(int id, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(Page(id), &point);
    testdevice::Tap(point.x, point.y);
    Idle();
}

void SheetTest::Choose(int list, int index) {
    HWND control = Control(list);
    // CB_SETCURSEL does not notify the parent, so the page would not learn of the choice without
    // the message posted next.
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Posted: the page may answer with a message box that the user closes.
    PostMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
    Idle();
}

int SheetTest::Selected(int list) {
    // CB_ERR, which is -1, when no entry is selected.
    return static_cast<int>(SendMessageW(Control(list), CB_GETCURSEL, 0, 0));
}

std::u16string SheetTest::ListText(int list, int index) {
    WCHAR text[128] = {};
    // CB_GETLBTEXT is not told the size of the buffer, so an entry has to be shorter than 128
    // characters.
    SendMessageW(Control(list), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text));
    return text;
}

HWND SheetTest::TopWindow(const char16_t* title) { return FindWindowW(nullptr, title); }

}  // namespace options_test
