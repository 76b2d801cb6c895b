#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/locale/locale.h"

namespace {

// The render thread formats dates while the user-interface thread does too;
// a locale reload in between must leave every answer whole.
TEST(Locale, ThreadsFormatDatesWhileTheLocaleReloads) {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    device::ReloadLocale();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([] {
            const SYSTEMTIME date{2026, 12, 5, 18, 0, 0, 0, 0};
            for (int i = 0; i < 200; ++i) {
                WCHAR text[50];
                ASSERT_GT(
                    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, 50),
                    0);
                EXPECT_EQ(std::u16string(text), u"12/18/2026");
                SYSTEMTIME read{};
                EXPECT_TRUE(device::ParseShortDate(text, read));
                SYSTEMTIME now{};
                GetLocalTime(&now);
            }
        });
    }
    for (int i = 0; i < 20; ++i) device::ReloadLocale();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
