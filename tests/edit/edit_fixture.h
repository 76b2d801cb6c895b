// A headless device with a real calendar directory for the editing
// operations: events are written as files, the store connection is opened
// as at start-up with a recording main window, and the operations run on the
// test's thread as the user-interface thread while a helper thread acts as
// the user: it answers every message box (recording it) and hands any other
// window that comes up to the test. khal reads the calendar afterwards.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "tests/edit/khal_list.h"
#include "tests/support/test_device.h"

namespace edittest {

struct Box {
    std::u16string title;
    std::u16string text;
    HWND owner;
};

class EditTest : public testdevice::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One event file "<uid>.ics", with SUMMARY:<uid> unless `lines` has a
    // SUMMARY of its own; `lines` holds its
    // DTSTART, DTEND and any further properties, each ending in CRLF, and
    // may go on with changed occurrences, whose UID is written "{uid}".
    void AddEvent(const std::string& uid, const std::string& lines);
    // Loads the settings and opens the store, as the start-up does.
    void Start();
    // Starts again on a calendar that holds only this event.
    void StartWithOnly(const std::string& uid, const std::string& lines);
    void SelectDay(int year, int month, int day);

    // Runs `action` as the user-interface thread. Each message box is
    // recorded in boxes_ and closed with Return; any other window that
    // becomes active goes to `onWindow` (after the device is idle), or, when
    // there is none, is closed with the navigation bar's "ok".
    void RunAsUser(const std::function<void()>& action,
                   const std::function<void(HWND)>& onWindow = {});

    // The OID of the appointment whose subject is `subject`; 0 when none.
    LONG OidOf(const std::u16string& subject);
    // The calendar's files, by name.
    std::vector<std::filesystem::path> Files() const;
    static std::string Text(const std::filesystem::path& path);
    // "start|end|title" per occurrence that khal lists in the calendar (or
    // in `folder`) between the two dates (yyyy-mm-dd).
    std::vector<std::string> Khal(const std::string& from, const std::string& to,
                                  const std::filesystem::path& folder = {}) const;

    // Taps the centre of a dialog's control.
    static void TapControl(HWND dialog, int id);

    // DB_CEOID_CHANGED requests the main window received.
    static int Refreshes();

    std::vector<Box> boxes_;
    HWND mainWindow_ = nullptr;
};

}  // namespace edittest
