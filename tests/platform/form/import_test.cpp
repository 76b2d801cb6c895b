// A calendar file dropped on the presenter, imported through the input
// thread into the store while it is logged on.
#include <sys/stat.h>

#include <functional>
#include <set>
#include <thread>

#include "platform/display/display.h"
#include "platform/shell/shell.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/hostile_calendars.h"

namespace {

constexpr UINT kDbNotification = 0x3FD;
// Globals, as the window procedure is a plain function that cannot reach the fixture. They outlive
// a test, so SetUp resets them.
int notifications = 0;
LONG shownDay = 0;  // the day an import asked the window to show
// The boxes an import showed, in turn.
std::vector<std::u16string> boxes;

// Runs when Drop dispatches the messages queued for the window, so both values change on the
// test's own thread. A day asked for later replaces the earlier one.
LRESULT CALLBACK CountNotifications(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDbNotification) ++notifications;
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

// The tests drop files through Drop and then compare the files in "home", what a query returns,
// and the messages, boxes and beeps the import caused.
class ImportTest : public PimTest {
public:
    void SetUp() override {
        PimTest::SetUp();
        device::StartDisplay(true);
        notifications = 0;
        shownDay = 0;
        boxes.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CountNotifications;
        windowClass.lpszClassName = u"PimImport";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, u"PimImport", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
        // A failure here ends SetUp, and gtest then skips the test body but still runs TearDown.
        ASSERT_NE(window_, nullptr);
        // Two collections: imports go into the first one, "home".
        std::filesystem::create_directories(calendar_ / "home");
        std::filesystem::create_directories(calendar_ / "work");
        std::ofstream(calendar_ / "work" / "held.ics", std::ios::binary)
            << Event("held.2024", "DTSTART:20240601T080000\r\nSUMMARY:Held\r\n");
        LogOn(window_);
    }
    // The base class is torn down while the window still exists, and the window goes before the
    // display is stopped.
    void TearDown() override {
        PimTest::TearDown();
        DestroyWindow(window_);
        device::StopDisplay();
    }

    // Drops the file; the boxes it shows are answered with these buttons in
    // turn (OK for any further box), as a tap on them would, from another
    // thread while the import waits for the answer.
    void Drop(const std::filesystem::path& path, std::vector<int> buttons = {}) {
        // Started before the file is posted, because the import waits on each box until it is
        // answered. At the end of Drop, also when the assertion below returns early, the jthread
        // destructor asks it to stop and joins it. So nothing writes to boxes when a test reads
        // it, and the captured buttons outlive the thread.
        std::jthread answering([&](std::stop_token stop) {
            std::size_t answered = 0;
            while (!stop.stop_requested()) {
                HWND box = FindWindowW(nullptr, u"Calendar");
                HWND text = box ? GetDlgItem(box, 100) : nullptr;
                if (!text || !IsWindowVisible(box)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                WCHAR buffer[512] = {};
                GetWindowTextW(text, buffer, 512);
                boxes.push_back(buffer);
                const int button = answered < buttons.size() ? buttons[answered] : IDOK;
                ++answered;
                PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
                // Until the answered box is gone, FindWindowW would find it again, and it would be
                // recorded twice and use up the next button.
                while (IsWindow(box) && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        device::PostInput({device::InputKind::DropFile, 0, 0, 0, 0, path.string()});
        // Generous: a sanitised build on a busy machine takes its time.
        ASSERT_TRUE(device::WaitUntilIdle(10000));
        // The notification and the day to show wait for this thread to fetch its messages. Without
        // this loop, the counters would still hold their old values when the test checks them.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    // Each call overwrites the same file, so an earlier path then leads to the new text. The
    // temporary stream closes at the end of its statement, which writes out the whole text before
    // the path is handed out.
    std::filesystem::path Dropped(const std::string& text) const {
        const std::filesystem::path path = home_ / "dropped.ics";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<std::filesystem::path> Imported() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(calendar_ / "home"))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The UIDs a file's events carry, each once.
    std::set<std::string> UidsOf(const std::filesystem::path& file) const {
        std::set<std::string> uids;
        std::istringstream lines(Read(file));
        // getline leaves the carriage return of the line end in place, so five characters go:
        // "UID:" and that one. The line for talk.2024 has 14 characters with it and gives the 9 of
        // the UID.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("UID:")) uids.insert(line.substr(4, line.size() - 5));
        return uids;
    }
    // The event "Held" in the other collection lies on 1 June, the day before this range begins,
    // so it does not turn up among the subjects.
    std::vector<std::u16string> JuneSubjects() {
        std::vector<std::u16string> subjects;
        for (const Listed& row : Query(Between(2024, 6, 2, 2024, 6, 30)))
            subjects.push_back(row.subject);
        return subjects;
    }

    HWND window_ = nullptr;
};

// Two UIDs make two files: the moved occurrence has the UID of its series and stays with it. The
// METHOD line and the zone no event uses are left out of both.
TEST_F(ImportTest, EachSeriesBecomesANewFileWithTheFilesOwnText) {
    Drop(Dropped(kDropped));
    EXPECT_EQ(notifications, 1);
    // The window is asked to show the day of the file's first appointment.
    EXPECT_EQ(shownDay, static_cast<LONG>(Date(2024, 6, 3, 0)));

    // COUNT=3 from 4 June gives the 4th, 11th and 18th; the entry with RECURRENCE-ID
    // 20240611T090000 takes the place of the 11th at 9:00 and puts it at 14:00.
    const std::vector<Listed> june = Query(Between(2024, 6, 2, 2024, 6, 30));
    const std::vector<std::pair<std::u16string, DATE>> expected = {
        {u"Talk", Date(2024, 6, 3, 10)},
        {u"Standup", Date(2024, 6, 4, 9)},
        {u"Standup moved", Date(2024, 6, 11, 14)},
        {u"Standup", Date(2024, 6, 18, 9)},
    };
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
    // Both UIDs are kept, "weekly@example.org" in a file of a safe name;
    // a new appointment is shown without a word.
    EXPECT_EQ(uids, (std::set<std::string>{"talk.2024", "weekly@example.org"}));
    EXPECT_TRUE(boxes.empty());
    for (const auto& file : files) {
        const std::string text = Read(file);
        // Tells the two files apart. The next two checks compare a find with it, so they fail when
        // the text is missing from the talk's file and also when it turns up in the series' file.
        // The series has floating times and needs no zone.
        const bool talk = text.find("SUMMARY:Talk") != std::string::npos;
        EXPECT_EQ(text.find("X-ODD;Y=1:kept\\, as is\r\n") != std::string::npos, talk);
        EXPECT_EQ(text.find("TZID:Europe/Berlin") != std::string::npos, talk);
        if (talk) {
            EXPECT_EQ(file.filename(), *UidsOf(file).begin() + ".ics");
        } else {
            EXPECT_EQ(file.filename().string().find('@'), std::string::npos) << file;
            EXPECT_NE(text.find("RECURRENCE-ID:20240611T090000"), std::string::npos);
        }
    }
}

TEST_F(ImportTest, DroppingTheSameFileTwiceKeepsOneOfEachAndSaysSo) {
    const std::filesystem::path dropped = Dropped(kDropped);
    Drop(dropped);
    // Names and texts are kept from after the first drop, to show that the second leaves both as
    // they were.
    const std::vector<std::filesystem::path> first = Imported();
    std::vector<std::string> texts;
    for (const auto& file : first) texts.push_back(Read(file));
    shownDay = 0;
    Drop(dropped);
    EXPECT_EQ(notifications, 1);  // the second drop writes nothing
    EXPECT_EQ(shownDay, static_cast<LONG>(Date(2024, 6, 3, 0)));
    ASSERT_EQ(Imported(), first);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Read(first[i]), texts[i]);
    EXPECT_EQ(boxes,
              (std::vector<std::u16string>{
                  u"Talk is already in your calendar.\nStandup is already in your calendar."}));
    const std::vector<std::u16string> subjects = JuneSubjects();
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"Standup moved"), 1);
}

// The organiser moves the talk a day later: the dropped update moves it in
// its own file and says so; the cancellation asks before it removes it.
TEST_F(ImportTest, AnUpdateMovesTheAppointmentAndACancellationAsksFirst) {
    Drop(Dropped(kDropped));
    // Each replace gives the length of the text it looks for: 14 for METHOD:PUBLISH, 15 for a date
    // and time, 12 for SUMMARY:Talk. The two times occur in the talk alone, so the series stays
    // unchanged.
    std::string update = kDropped;
    update.replace(update.find("METHOD:PUBLISH"), 14, "METHOD:REQUEST");
    update.replace(update.find("20240603T100000"), 15, "20240604T100000");
    update.replace(update.find("20240603T110000"), 15, "20240604T110000");
    // An event without SEQUENCE counts as 0, so 1 marks this one as the newer version.
    update.replace(update.find("SUMMARY:Talk"), 12, "SEQUENCE:1\r\nSUMMARY:Talk");
    Drop(Dropped(update));
    ASSERT_EQ(Imported().size(), 2u);
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Talk moved to Tuesday, 4 June, 10:00.\n"
                                                  u"Standup is already in your calendar."}));
    EXPECT_EQ(shownDay, static_cast<LONG>(Date(2024, 6, 4, 0)));
    std::vector<std::u16string> subjects = JuneSubjects();
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"Talk"), 1);

    // SEQUENCE 2 is above the update's 1. The message has no SUMMARY, so the "Talk" in the
    // question has to come from the appointment in the calendar.
    const std::string cancel =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nMETHOD:CANCEL\r\n"
        "BEGIN:VEVENT\r\nUID:talk.2024\r\nDTSTAMP:20240102T000000Z\r\nSEQUENCE:2\r\n"
        "DTSTART:20240604T080000Z\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    boxes.clear();
    // After a no there is no second box and the file stays. The same message can then be dropped
    // again and asks anew.
    Drop(Dropped(cancel), {IDNO});
    EXPECT_EQ(boxes, (std::vector<std::u16string>{
                         u"The organiser cancelled Talk. Remove it from your calendar?"}));
    EXPECT_EQ(Imported().size(), 2u);
    boxes.clear();
    Drop(Dropped(cancel), {IDYES, IDOK});
    EXPECT_EQ(boxes, (std::vector<std::u16string>{
                         u"The organiser cancelled Talk. Remove it from your calendar?",
                         u"Talk was removed from your calendar."}));
    EXPECT_EQ(Imported().size(), 1u);
    subjects = JuneSubjects();
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"Talk"), 0);
}

// Another program removes the talk's file while Pellucan runs, and a
// message about the talk is dropped at once, before the watch has
// reported the removal: each finds the calendar as the folder is.
TEST_F(ImportTest, AMessageAboutAnAppointmentRemovedMeanwhileFindsItGone) {
    // Unlike the cancellation in the test before, this one has a SUMMARY: the talk's file is gone,
    // so the name in the box has to come from the message.
    const std::string cancel =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nMETHOD:CANCEL\r\n"
        "BEGIN:VEVENT\r\nUID:talk.2024\r\nDTSTAMP:20240102T000000Z\r\nSEQUENCE:1\r\n"
        "DTSTART:20240603T080000Z\r\nSUMMARY:Talk\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    const std::string reply =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nMETHOD:REPLY\r\n"
        "BEGIN:VEVENT\r\nUID:talk.2024\r\nDTSTAMP:20240102T000000Z\r\nSUMMARY:Talk\r\n"
        "ATTENDEE;PARTSTAT=ACCEPTED:mailto:ana@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    struct Case {
        const char* what;
        std::string message;
        std::vector<std::u16string> boxes;
        bool talkAfter;  // the talk is in the calendar again
    };
    const Case cases[] = {
        // Imported as new: its UID and the file's name as the first time.
        {"the same invitation again", kDropped, {u"Standup is already in your calendar."}, true},
        // Nothing is asked about what is gone.
        {"a cancellation",
         cancel,
         {u"The organiser cancelled Talk, which is not in your calendar. Nothing was changed."},
         false},
        {"a reply",
         reply,
         {u"This answer is for Talk, which is not in your calendar. Nothing was changed."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty "home". The wait lets the store notice the removal, so
        // that the import that follows finds none of the old appointments.
        for (const auto& file : Imported()) std::filesystem::remove(file);
        ASSERT_TRUE(Eventually([&] { return JuneSubjects().empty(); }));
        Drop(Dropped(kDropped));
        const std::filesystem::path talk = calendar_ / "home" / "talk.2024.ics";
        ASSERT_TRUE(std::filesystem::exists(talk));
        const std::string text = Read(talk);
        boxes.clear();
        // No wait between the removal and the drop, unlike above: a pause would let the watch
        // report the removal first, and the case under test would not arise.
        std::filesystem::remove(talk);
        Drop(Dropped(c.message));
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(std::filesystem::exists(talk), c.talkAfter);
        if (c.talkAfter) {
            EXPECT_EQ(Read(talk), text);
        }
        EXPECT_EQ(Imported().size(), c.talkAfter ? 2u : 1u);
        const std::vector<std::u16string> subjects = JuneSubjects();
        EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"Talk"), c.talkAfter ? 1 : 0);
    }
}

TEST_F(ImportTest, WhatIsNoCleanCalendarChangesNothingAndBeeps) {
    const std::string header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n";
    // make is a function because most cases write the same dropped.ics: made in advance, the last
    // text would replace the others. It runs just before its own drop.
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
             // The outer event is complete, yet the file as a whole is refused; nothing is
             // imported from the part that could be read.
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
             // Opening a pipe for reading normally blocks until there is a writer, and there is
             // none here, so an import that simply opened it would hang until the wait in Drop ran
             // out.
             const std::filesystem::path pipe = home_ / "pipe.ics";
             mkfifo(pipe.c_str(), 0600);
             return pipe;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::filesystem::path> before = Files();
        // The beep count runs on from case to case, so each drop is measured against the value
        // before it. notifications is not reset in the loop, so 0 covers all cases so far.
        const int beeps = device::BeepCount();
        Drop(c.make());
        EXPECT_EQ(Files(), before) << c.what;
        EXPECT_EQ(device::BeepCount(), beeps + 1) << c.what;
        EXPECT_EQ(notifications, 0) << c.what;
    }
    EXPECT_TRUE(JuneSubjects().empty());
}

// After the logoff the file is neither imported nor refused: where a bad file gives a beep, this
// one gives none.
TEST_F(ImportTest, AfterLogoffADroppedFileIsLeftAlone) {
    LogOff();
    Drop(Dropped(kDropped));
    EXPECT_TRUE(Imported().empty());
    EXPECT_EQ(device::BeepCount(), 0);
}

}  // namespace
