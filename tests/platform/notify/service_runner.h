// Runs the reminder service on the headless device's user-interface thread,
// over the store of the device folder, while `user` acts from a helper
// thread; the service ends when `user` returns. Its windows claim the
// device's instance, as Pellucan's do.
#pragma once

#include <functional>

#include "platform/controls/controls.h"
#include "platform/notify/reminder_service.h"
#include "tests/support/test_device.h"

inline void RunReminderService(const std::function<void()>& user) {
    DWORD uiThread = 0;
    testdevice::RunWithUser(
        [&] {
            INITCOMMONCONTROLSEX classes{sizeof classes, 0};
            InitCommonControlsEx(&classes);
            device::notify::ReminderService service(device::pim::Store::Open(nullptr));
            uiThread = GetCurrentThreadId();
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            return 0;
        },
        [&] {
            if (!testdevice::WaitFor([&] { return uiThread != 0; })) return;
            user();
            PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
        });
}
