/*
 * Checks the test support from the outside in: temporary folders, the device's environment and its
 * restoration, the events that the input helpers post, and the saved screen picture. The input
 * test has no window and takes the events straight from the device's queue. The last test runs a
 * real window with a message loop on the test's thread while a helper thread acts as the user; the
 * window procedure records what arrives in `received`, which is checked once both have finished.
 */
#include "tests/support/test_device.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/temporary_folder.h"

namespace testdevice {
namespace {

namespace fs = std::filesystem;

// Empties the queue, so each input case starts with none of the previous case's events. It suits
// tests without a message loop, which would take events from the same queue.
std::vector<device::InputEvent> TakeAll() {
    std::vector<device::InputEvent> events;
    while (std::optional<device::InputEvent> event = device::TakeInput()) events.push_back(*event);
    return events;
}

// A folder of TMPDIR, gone with what was written into it; TMPDIR is restored
// even when a check fails.
TEST(TemporaryFolder, LivesInTmpdirAndGoesWithItsContents) {
    // Made before TMPDIR changes, so it lies in the usual temporary directory and then serves as
    // TMPDIR for the inner folder.
    TemporaryFolder tmpdir("outer");
    const char* saved = std::getenv("TMPDIR");
    // A copy, because setenv may invalidate what getenv returned; afterwards `saved` only tells
    // whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", tmpdir.path().c_str(), 1);
    fs::path inner;
    {
        TemporaryFolder folder("inner");
        inner = folder.path();
        fs::create_directories(inner / "calendar");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the folder goes. A file in a subfolder makes the removal prove itself
        // recursive.
        std::ofstream(inner / "calendar" / "a.ics") << "BEGIN:VCALENDAR";
    }
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(inner.parent_path(), tmpdir.path());
    // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the name begins with the prefix.
    EXPECT_EQ(inner.filename().string().rfind("inner-", 0), 0u) << inner;
    EXPECT_FALSE(fs::exists(inner));
    EXPECT_TRUE(fs::is_empty(tmpdir.path()));
}

TEST(TestDevice, GivesEachTestItsOwnDeviceFolderAndCleansUp) {
    fs::path first;
    {
        TestDevice device;
        first = device.folder();
        EXPECT_TRUE(fs::is_directory(device.calendar()));
        EXPECT_EQ(device::DeviceFolder(), device.folder());
        EXPECT_EQ(device::CalendarFolder(), device.calendar());
        EXPECT_EQ(device::RuntimeFolder(), device.folder());
        EXPECT_TRUE(device::IsHeadless());
        // Made while the first device lives and destroyed before it, so it puts back the first
        // one's variables, and the first then puts back those of the test program.
        TestDevice second;
        EXPECT_NE(second.folder(), first);
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_NE(device::DeviceFolder(), first) << "the environment was not restored";
}

// `act` is a plain function pointer, so the lambdas in the table cannot capture anything.
struct InputCase {
    const char* name;
    void (*act)();
    std::vector<device::InputEvent> expected;
};

// Builds the expected event without the helpers under test; fields that are not set keep their
// initial values.
device::InputEvent Pen(device::InputKind kind, int x, int y) {
    device::InputEvent event{kind};
    event.x = x;
    event.y = y;
    return event;
}
device::InputEvent Key(device::InputKind kind, UINT key) {
    device::InputEvent event{kind};
    event.key = key;
    return event;
}
device::InputEvent Character(WCHAR character) {
    device::InputEvent event{device::InputKind::Character};
    event.character = character;
    return event;
}

// The typing row covers one, two and four UTF-8 bytes. The last character is U+1F600: less 0x10000
// that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00,
// hence two events.
const InputCase kInput[] = {
    {"tap",
     [] { Tap(30, 40); },
     {Pen(device::InputKind::PenDown, 30, 40), Pen(device::InputKind::PenUp, 30, 40)}},
    {"drag",
     [] {
         PenDown(1, 2);
         PenMove(3, 4);
         PenUp(5, 6);
     },
     {Pen(device::InputKind::PenDown, 1, 2), Pen(device::InputKind::PenMove, 3, 4),
      Pen(device::InputKind::PenUp, 5, 6)}},
    {"key",
     [] { PressKey(VK_RETURN); },
     {Key(device::InputKind::KeyDown, VK_RETURN), Key(device::InputKind::KeyUp, VK_RETURN)}},
    {"typing",
     [] { Type("a\xC3\xA9\xF0\x9F\x98\x80"); },
     {Character(u'a'), Character(0xE9), Character(0xD83D), Character(0xDE00)}},
};

TEST(TestDevice, GivesInputAsThePresenterWould) {
    TestDevice device;
    for (const InputCase& c : kInput) {
        c.act();
        std::vector<device::InputEvent> taken = TakeAll();
        // Stops the test on a different count, because the loop uses the same index for both
        // lists.
        ASSERT_EQ(taken.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            // All fields are compared for each kind, so a pen event with a stray key or character
            // fails too.
            EXPECT_EQ(taken[i].kind, c.expected[i].kind) << c.name << " #" << i;
            EXPECT_EQ(taken[i].x, c.expected[i].x) << c.name << " #" << i;
            EXPECT_EQ(taken[i].y, c.expected[i].y) << c.name << " #" << i;
            EXPECT_EQ(taken[i].key, c.expected[i].key) << c.name << " #" << i;
            EXPECT_EQ(taken[i].character, c.expected[i].character) << c.name << " #" << i;
        }
    }
}

TEST(ScreenPictureName, NamesTheFileAfterTheTest) {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    EXPECT_EQ(ScreenPictureName(test), "ScreenPictureName.NamesTheFileAfterTheTest.png");
}

TEST(SaveScreenPicture, WritesAPngInTheWorkingDirectory) {
    TestDevice device;
    fs::path saved = SaveScreenPicture(*testing::UnitTest::GetInstance()->current_test_info());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.parent_path(), fs::current_path());
    std::ifstream file(saved, std::ios::binary);
    std::string signature(8, '\0');
    file.read(signature.data(), 8);
    // The literal has no zero byte inside, so the comparison covers all eight bytes.
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    file.close();
    // The picture lies in the working directory, not in the device's folder, so the device's
    // destructor does not remove it.
    fs::remove(saved);
}

// What the window of the user-interface test received.
struct Received {
    // Written by the window procedure on the test's own thread and read there after the loop has
    // ended, so it needs no lock.
    std::vector<POINT> downs;
    std::vector<WCHAR> characters;
    std::vector<UINT> keys;
} received;

POINT PointOf(LPARAM lParam) {
    // The casts to SHORT keep the sign: a word of 0xFFFF becomes -1, not 65535.
    return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            received.downs.push_back(PointOf(lParam));
            return 0;
        case WM_CHAR:
            received.characters.push_back(static_cast<WCHAR>(wParam));
            return 0;
        case WM_KEYDOWN:
            received.keys.push_back(static_cast<UINT>(wParam));
            return 0;
        case WM_DESTROY:
            // The 7 becomes the quit message's wParam, which the message loop returns through
            // RunWithUser to the test.
            PostQuitMessage(7);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

class UserInterface : public ScreenTest {};

TEST_F(UserInterface, TheUserThreadTapsTypesAndReadsTheScreen) {
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    HBRUSH background = CreateSolidBrush(kBlue);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = u"TestDeviceRecorder";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    // A global keeps its contents when the test is repeated in one process, so it is cleared
    // first.
    received = {};
    // Atomic, because the user-interface thread stores the handle while the helper thread polls
    // it.
    std::atomic<HWND> window = nullptr;

    int result = RunWithUser(
        [&] {
            // Created inside `ui`, because a window's messages go to the thread that made it. A
            // borderless popup at 0, 0 makes client and screen coordinates equal, so the tap
            // arrives as 30, 100.
            window = CreateWindowExW(0, u"TestDeviceRecorder", u"Recorder", WS_POPUP | WS_VISIBLE,
                                     0, 0, device::kScreenWidth, device::kScreenHeight, nullptr,
                                     nullptr, nullptr, nullptr);
            // GetMessageW returns 0 for the quit message and ends the loop. No TranslateMessage is
            // called: the typed "x" arrives as a character of its own, and VK_DOWN adds none.
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            return static_cast<int>(message.wParam);
        },
        [&] {
            if (!WaitFor([&] { return window != nullptr; }) || !WaitUntilIdle()) return;
            Tap(30, 100);
            Type("x");
            PressKey(VK_DOWN);
            // Lets the window handle the input and finish painting before the pixel is read.
            WaitUntilIdle();
            EXPECT_EQ(PixelAt(120, 200), device::PixelFromColor(kBlue));
            // Only the thread that owns a window may destroy it, so the helper posts WM_CLOSE;
            // DefWindowProcW then destroys the window, and WM_DESTROY ends the loop.
            PostMessageW(window, WM_CLOSE, 0, 0);
        });

    EXPECT_EQ(result, 7);
    ASSERT_EQ(received.downs.size(), 1u);
    EXPECT_EQ(received.downs[0].x, 30);
    EXPECT_EQ(received.downs[0].y, 100);
    EXPECT_EQ(received.characters, std::vector<WCHAR>{u'x'});
    EXPECT_EQ(received.keys, std::vector<UINT>{VK_DOWN});
    UnregisterClassW(u"TestDeviceRecorder", nullptr);
    DeleteObject(background);
}

}  // namespace
}  // namespace testdevice
