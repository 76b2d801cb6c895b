// A calendar file dropped on the presenter, imported through the input
// thread into the store while it is logged on.
#include <sys/stat.h>

#include <functional>
#include <set>

#include "platform/display/display.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/hostile_calendars.h"

namespace {

// The message the window counts. The tests expect one for a drop that is imported, however many
// series it holds, and none for a drop that is refused.
constexpr UINT kDbNotification = 0x3FD;
// A global because the window procedure is a plain function without access to the fixture; SetUp
// sets it back to zero so that tests do not add up.
int notifications = 0;
LONG shownDay = 0;  // the day an import asked the window to show

LRESULT CALLBACK CountNotifications(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDbNotification) ++notifications;
    // wParam carries a whole day number, a DATE without its time: 3 June 2024 arrives as 45446.
    if (message == PIM_WM_SHOWDAY) shownDay = static_cast<LONG>(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// A meeting in a zone the file defines (with a zone no event uses beside
// it) and a weekly series with a moved occurrence, as an invitation
// program writes them.
const std::string kDropped =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nMETHOD:PUBLISH\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Unused/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:talk.2024\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20240603T100000\r\nDTEND;TZID=Europe/Berlin:20240603T110000\r\n"
    "SUMMARY:Talk\r\nX-ODD;Y=1:kept\\, as is\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:weekly@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART:20240604T090000\r\nDTEND:20240604T093000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
    "SUMMARY:Standup\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:weekly@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "RECURRENCE-ID:20240611T090000\r\nDTSTART:20240611T140000\r\nDTEND:20240611T143000\r\n"
    "SUMMARY:Standup moved\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

class ImportTest : public PimTest {
public:
    // The order matters: the window needs the display and its registered class, and LogOn needs
    // the window's handle. The collections and the held appointment are on disk before the logon.
    void SetUp() override {
        PimTest::SetUp();
        device::StartDisplay(true);
        notifications = 0;
        shownDay = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CountNotifications;
        windowClass.lpszClassName = u"PimImport";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, u"PimImport", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Two collections: imports go into the first one, "home".
        std::filesystem::create_directories(calendar_ / "home");
        std::filesystem::create_directories(calendar_ / "work");
        // This takes the UID "talk.2024" in the other collection, so an imported Talk must get a
        // new one. It lies on 1 June, a day before the range the tests query, and outside "home",
        // so neither the June rows nor Imported() include it.
        std::ofstream(calendar_ / "work" / "held.ics", std::ios::binary)
            << Event("talk.2024", "DTSTART:20240601T080000\r\nSUMMARY:Held\r\n");
        LogOn(window_);
    }
    void TearDown() override {
        // The base class is torn down while the window given to LogOn still exists; the window
        // goes next, and the display it was made on last.
        PimTest::TearDown();
        DestroyWindow(window_);
        device::StopDisplay();
    }

    // Returns once the import has run and its messages have been handled, so callers can check
    // files and counters at once. A time-out fails the test but leaves only this function, as a
    // fatal assertion does.
    void Drop(const std::filesystem::path& path) {
        device::PostInput({device::InputKind::DropFile, 0, 0, 0, 0, path.string()});
        ASSERT_TRUE(device::WaitUntilIdle(3000));
        // The messages wait in the queue until they are dispatched here, which runs
        // CountNotifications; without this loop the counters could lag behind the import.
        MSG message{};
        while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    // Every call overwrites the same dropped.ics, so only the latest text exists. Binary mode
    // keeps the CRLF line ends, and the temporary stream is closed before the path is returned.
    std::filesystem::path Dropped(const std::string& text) const {
        const std::filesystem::path path = home_ / "dropped.ics";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<std::filesystem::path> Imported() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(calendar_ / "home"))
            files.push_back(entry.path());
        // Directory iteration has no fixed order.
        std::sort(files.begin(), files.end());
        return files;
    }
    // The UIDs a file's events carry, each once.
    std::set<std::string> UidsOf(const std::filesystem::path& file) const {
        std::set<std::string> uids;
        std::istringstream lines(Read(file));
        // getline leaves the "\r" on the line, so five characters go: "UID:" and that one.
        // "UID:talk.2024\r" has 14 characters and yields the 9 of "talk.2024". A UID folded over
        // two lines would be cut at the fold.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("UID:")) uids.insert(line.substr(4, line.size() - 5));
        return uids;
    }
    // Starts on 2 June to pass over the held appointment. Repeated subjects stay in the list, so
    // occurrences can be counted.
    std::vector<std::u16string> JuneSubjects() {
        std::vector<std::u16string> subjects;
        for (const Listed& row : Query(Between(2024, 6, 2, 2024, 6, 30)))
            subjects.push_back(row.subject);
        return subjects;
    }

    HWND window_ = nullptr;
};

TEST_F(ImportTest, EachSeriesBecomesANewFileWithTheFilesOwnText) {
    Drop(Dropped(kDropped));
    EXPECT_EQ(notifications, 1);
    // The window is asked to show the day of the file's first appointment.
    EXPECT_EQ(shownDay, static_cast<LONG>(Date(2024, 6, 3, 0)));

    const std::vector<Listed> june = Query(Between(2024, 6, 2, 2024, 6, 30));
    // COUNT=3 from 4 June gives the 4th, 11th and 18th; the override replaces the 11th at 9:00 by
    // 14:00, so the series still has three rows. Talk is expected at 10:00 as in Berlin, which
    // needs a local time of the same offset that day.
    const std::vector<std::pair<std::u16string, DATE>> expected = {
        {u"Talk", Date(2024, 6, 3, 10)},
        {u"Standup", Date(2024, 6, 4, 9)},
        {u"Standup moved", Date(2024, 6, 11, 14)},
        {u"Standup", Date(2024, 6, 18, 9)},
    };
    // Fatal, because the loop below indexes both lists with one counter.
    ASSERT_EQ(june.size(), expected.size());
    for (std::size_t i = 0; i < june.size(); ++i) {
        EXPECT_EQ(june[i].subject, expected[i].first) << i;
        EXPECT_EQ(june[i].start, expected[i].second) << i;
    }

    const std::vector<std::filesystem::path> files = Imported();
    ASSERT_EQ(files.size(), 2u);
    std::set<std::string> uids;
    for (const auto& file : files) {
        const std::string text = Read(file);
        EXPECT_EQ(text.find("METHOD"), std::string::npos) << file;
        EXPECT_EQ(text.find("Unused/Zone"), std::string::npos) << file;
        EXPECT_EQ(UidsOf(file).size(), 1u) << file;
        uids.merge(UidsOf(file));
    }
    // The calendar holds "talk.2024" already; "weekly@example.org" is kept
    // in a file of a safe name.
    EXPECT_EQ(uids.count("talk.2024"), 0u);
    EXPECT_EQ(uids.count("weekly@example.org"), 1u);
    for (const auto& file : files) {
        const std::string text = Read(file);
        const bool talk = text.find("SUMMARY:Talk") != std::string::npos;
        // Comparing with talk checks both directions: the property must be in Talk's file and must
        // not be in the other.
        EXPECT_EQ(text.find("X-ODD;Y=1:kept\\, as is\r\n") != std::string::npos, talk);
        EXPECT_EQ(text.find("TZID:Europe/Berlin") != std::string::npos, talk);
        if (talk) {
            // The new UID is not known beforehand, so the expected name is built from the one
            // found in the file.
            EXPECT_EQ(file.filename(), *UidsOf(file).begin() + ".ics");
        } else {
            EXPECT_EQ(file.filename().string().find('@'), std::string::npos) << file;
            // The moved occurrence must share the file of its series, not become a third one.
            EXPECT_NE(text.find("RECURRENCE-ID:20240611T090000"), std::string::npos);
        }
    }
}

TEST_F(ImportTest, DroppingTheSameFileTwiceGivesSeriesOfDifferentUids) {
    const std::filesystem::path dropped = Dropped(kDropped);
    Drop(dropped);
    Drop(dropped);
    EXPECT_EQ(notifications, 2);
    const std::vector<std::filesystem::path> files = Imported();
    ASSERT_EQ(files.size(), 4u);
    // Starts with the held UID, so the insert below fails for an import that reused it as well as
    // for two imports that share one.
    std::set<std::string> uids{"talk.2024"};
    for (const auto& file : files) {
        const std::set<std::string> own = UidsOf(file);
        ASSERT_EQ(own.size(), 1u) << file;
        EXPECT_TRUE(uids.insert(*own.begin()).second) << *own.begin();
    }
    // The second weekly series kept its override under its new UID.
    const std::vector<std::u16string> subjects = JuneSubjects();
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"Standup moved"), 2);
}

TEST_F(ImportTest, WhatIsNoCleanCalendarChangesNothingAndBeeps) {
    const std::string header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n";
    // The file is made by a function, not in advance, because the cases share dropped.ics: made
    // together, only the last text would be left.
    struct Case {
        const char* what;
        std::function<std::filesystem::path()> make;
    };
    const Case cases[] = {
        {"a value libical cannot read",
         [&] { return Dropped(Event("bad", "DTSTART:notadate\r\nSUMMARY:Bad\r\n")); }},
        {"no event",
         [&] {
             return Dropped(header + "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n" + "END:VCALENDAR\r\n");
         }},
        {"an event that never ends",
         [&] {
             return Dropped(header + "BEGIN:VEVENT\r\nUID:open\r\nDTSTART:20240603T100000\r\n" +
                            "END:VCALENDAR\r\n");
         }},
        {"an event inside an unknown component",
         [&] {
             // The second event is well formed and stands where it should, yet the file is refused
             // as a whole, not imported in part.
             return Dropped(header + "BEGIN:X-WRAP\r\n" +
                            "BEGIN:VEVENT\r\nUID:inner\r\nDTSTART:20240603T100000\r\n" +
                            "END:VEVENT\r\nEND:X-WRAP\r\n" +
                            "BEGIN:VEVENT\r\nUID:outer\r\nDTSTART:20240604T100000\r\n" +
                            "END:VEVENT\r\nEND:VCALENDAR\r\n");
         }},
        {"an event without its calendar",
         [&] {
             return Dropped(
                 "BEGIN:VEVENT\r\nUID:bare\r\nDTSTART:20240603T100000\r\n"
                 "END:VEVENT\r\n");
         }},
        {"components nested 300 000 deep",
         [&] { return Dropped(testdevice::NestedEvents(300'000)); }},
        {"not a calendar at all", [&] { return Dropped("hello\r\n"); }},
        {"a directory", [&] { return home_; }},
        {"a missing file", [&] { return home_ / "missing.ics"; }},
        {"a pipe",
         [&] {
             const std::filesystem::path pipe = home_ / "pipe.ics";
             // Nobody writes to this pipe. A plain blocking open for reading would wait for a
             // writer and use up the time Drop allows.
             mkfifo(pipe.c_str(), 0600);
             return pipe;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::filesystem::path> before = Files();
        // The count runs on from case to case, so each is measured against its own start.
        const int beeps = device::BeepCount();
        Drop(c.make());
        EXPECT_EQ(Files(), before) << c.what;
        EXPECT_EQ(device::BeepCount(), beeps + 1) << c.what;
        EXPECT_EQ(notifications, 0) << c.what;
    }
    EXPECT_TRUE(JuneSubjects().empty());
}

// Unlike a refused file, one dropped after logoff gives no beep either: it is ignored, not judged.
TEST_F(ImportTest, AfterLogoffADroppedFileIsLeftAlone) {
    LogOff();
    Drop(Dropped(kDropped));
    EXPECT_TRUE(Imported().empty());
    EXPECT_EQ(device::BeepCount(), 0);
}

}  // namespace
