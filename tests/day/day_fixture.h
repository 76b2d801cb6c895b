// A headless device with a real calendar directory and registry file for the
// day screens. List tests fill the day list as the daily view creates it, in
// a window of the view's size on the test's thread; screen tests run the
// whole program on the test's thread while `user` acts from a helper thread
// with taps and keys, and end it afterwards. Every test runs in Berlin time,
// on 17 May 2004 at 9:30 unless it sets another time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "tests/support/test_device.h"

namespace daytest {

// One row of the list as the user's eyes and the other screens see it.
struct Row {
    std::u16string time;
    std::u16string icons;
    std::u16string subject;
    LONG oid;
};

// The screen position of the daily view's list point (x, y), and of the
// middle of row r.
constexpr int kListLeftOnScreen = 4 + 4 + 1;  // dialog, list, border
constexpr int kListTopOnScreen = 26 + 5 + 22 + 1;
constexpr int kRowHeight = 13;
inline int RowY(int row) { return kListTopOnScreen + kRowHeight * row + kRowHeight / 2; }

class DayTest : public testdevice::ScreenTest {
protected:
    DayTest();
    ~DayTest() override;
    void TearDown() override;

    // "<uid>.ics" holding one event with these lines (DTSTART, DTEND,
    // SUMMARY, ... each ending in CRLF), and any further VEVENTs after it.
    void AddEvent(const std::string& uid, const std::string& lines,
                  const std::string& more = "") const;
    static void SetOption(const char16_t* name, DWORD value);
    // The user locale, e.g. "en_US.UTF-8" (12-hour clock) or "en_GB.UTF-8".
    static void SetLocale(const char* locale);
    static void SetNow(int year, int month, int day, int hour, int minute);

    // List tests: loads the settings, opens the store and makes the list.
    void OpenList();
    void Fill(int year, int month, int day) const;
    // The rows of the list; from any thread.
    static std::vector<Row> Rows();
    static int ColumnWidth(int column);

    // Screen tests: the program from start to exit.
    void RunProgram(const std::function<void()>& user);
    // Taps day cell (row, column) of the month view, whose pen-up starts the
    // zoom into the daily view, and waits until the view is painted.
    static void TapDayCell(int row, int column);

    HWND window_ = nullptr;
    HWND list_ = nullptr;

private:
    bool screenSaved_ = false;  // by RunProgram, while the program still showed it
};

}  // namespace daytest
