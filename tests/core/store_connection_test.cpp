#include "core/store_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/text.h"
#include "platform/controls/controls.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "tests/support/test_device.h"

namespace {

class StoreConnectionTest : public testdevice::ScreenTest {
protected:
    // The message boxes are made of the device's controls.
    void SetUp() override {
        const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);
    }
    void TearDown() override {
        if (StoreConnection.isOpen) CloseStoreConnection();
        ScreenTest::TearDown();
    }
};

std::u16string TextOf(HWND window) {
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

TEST_F(StoreConnectionTest, OpensOnceAndCloses) {
    ASSERT_TRUE(OpenStoreConnection(nullptr));
    EXPECT_TRUE(StoreConnection.isOpen);
    IPOutlookApp* application = StoreConnection.application;
    IFolder* folder = StoreConnection.calendarFolder;
    ASSERT_NE(application, nullptr);
    ASSERT_NE(folder, nullptr);
    IPOutlookItemCollection* items = nullptr;
    EXPECT_TRUE(SUCCEEDED(folder->get_Items(&items)));
    ASSERT_NE(items, nullptr);
    items->Release();

    // A second call keeps the connection that is open.
    EXPECT_TRUE(OpenStoreConnection(nullptr));
    EXPECT_EQ(StoreConnection.application, application);
    EXPECT_EQ(StoreConnection.calendarFolder, folder);

    CloseStoreConnection();
    EXPECT_FALSE(StoreConnection.isOpen);
    EXPECT_EQ(StoreConnection.application, nullptr);
    EXPECT_EQ(StoreConnection.calendarFolder, nullptr);
}

// The calendar lies below a regular file, so no directory can be opened
// there: the log-on fails, the user is told, and the program goes on
// without a store.
TEST_F(StoreConnectionTest, ACalendarThatCannotBeOpenedIsReportedOnce) {
    const std::string blocker = (device_.folder() / "not-a-directory").string();
    std::ofstream(blocker) << "a file";
    setenv("PELLUCAN_CALENDAR", (blocker + "/calendar").c_str(), 1);

    std::atomic<bool> done{false};
    int boxes = 0;
    std::u16string title;
    std::u16string message;
    const int opened = testdevice::RunWithUser(
        [&] {
            const bool result = OpenStoreConnection(nullptr);
            done = true;
            return static_cast<int>(result);
        },
        [&] {
            // Every box is answered and counted until the attempt ends.
            HWND answered = nullptr;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done && std::chrono::steady_clock::now() < deadline) {
                HWND box = GetActiveWindow();
                if (box != nullptr && box != answered) {
                    ++boxes;
                    title = TextOf(box);
                    message = TextOf(GetWindow(box, GW_CHILD));
                    testdevice::PressKey(VK_RETURN);
                    answered = box;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, u"Error");
    // The folder that could not be made is named, with the reason.
    EXPECT_EQ(message.substr(0, 32), u"Failure to logon to app object.\n");
    EXPECT_NE(message.find(device::FromUtf8(blocker + "/calendar cannot be made: ")),
              std::u16string::npos)
        << device::ToUtf8(message);
    EXPECT_FALSE(StoreConnection.isOpen);
    EXPECT_EQ(StoreConnection.application, nullptr);
    EXPECT_EQ(StoreConnection.calendarFolder, nullptr);
}

}  // namespace
