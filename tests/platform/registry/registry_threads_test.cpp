/*
 * Four threads write twenty values each into the same key, every thread through its own handle.
 * After they are joined, the registry is reloaded and the main thread reads all eighty values, so
 * a write that overwrote another thread's would show as a missing value.
 */
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace {

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
    constexpr int kThreads = 4, kValues = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            HKEY key = OpenProgramKey();
            for (DWORD n = 0; n < kValues; ++n) {
                // The second letter is the thread and the third the number: thread 2 writes 5 as
                // "vcF". No two names are equal, even without letter case.
                const std::u16string name = u"v" + std::u16string(1, u'a' + t) +
                                            std::u16string(1, static_cast<char16_t>(u'A' + n));
                EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&n), 4),
                          ERROR_SUCCESS);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& thread : threads) thread.join();

    device::ReloadRegistry();
    HKEY key = OpenProgramKey();
    for (int t = 0; t < kThreads; ++t) {
        for (DWORD n = 0; n < kValues; ++n) {
            const std::u16string name = u"v" + std::u16string(1, u'a' + t) +
                                        std::u16string(1, static_cast<char16_t>(u'A' + n));
            // No thread writes 99, so a value the query left untouched cannot pass.
            DWORD value = 99, size = 4;
            EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(value, n);
        }
    }
    RegCloseKey(key);
}

}  // namespace
