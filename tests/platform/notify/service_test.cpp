// The reminder service on the headless device: its timer rings on the test
// clock, the bubble's buttons dismiss and snooze, and another program's
// change to the calendar is rung without a restart.
#include <fstream>

#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/notify/bubble.h"
#include "tests/platform/notify/reminder_fixture.h"
#include "tests/platform/notify/service_runner.h"

namespace {

using device::notify::kBubbleClass;

// Tap takes a bare point and no window, so these depend on where the bubble and its controls lie
// on the display; a change of layout means changing them.
constexpr POINT kSnoozeButton{134, 137}, kDismissButton{198, 137}, kLengthBox{50, 136},
    kTenMinutes{50, 168};  // the list's second row, below the box

class ServiceTest : public ::testing::Test {
public:
    void Write(const std::string& name, const std::string& events) {
        std::ofstream(device_.calendar() / name, std::ios::binary)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
            << events << "END:VCALENDAR\r\n";
    }
    static void SetClock(int hour, int minute, int second) {
        const SYSTEMTIME time{2026,
                              6,
                              0,
                              10,
                              static_cast<WORD>(hour),
                              static_cast<WORD>(minute),
                              static_cast<WORD>(second),
                              0};
        device::SetTestLocalTime(&time);
    }
    static HWND Bubble() {
        HWND bubble = FindWindowW(kBubbleClass, nullptr);
        return bubble && IsWindowVisible(bubble) ? bubble : nullptr;
    }
    static std::u16string Text(HWND window, int id = 0) {
        WCHAR text[128] = {};
        if (id)
            GetDlgItemTextW(window, id, text, 128);
        else
            GetWindowTextW(window, text, 128);
        return text;
    }
    void TearDown() override { device::SetTestLocalTime(nullptr); }
    std::filesystem::path StateFile() const { return device_.folder() / "reminders.db"; }

    testdevice::TestDevice device_;
};

// The uid doubles as the subject the bubble shows. The start is given as HHMMSS and must lie
// before the fixed end at 11:30.
std::string Meeting(const std::string& uid, const std::string& start, const std::string& alarm) {
    return Vevent(uid,
                  "DTSTART;TZID=Europe/Berlin:20260610T" + start +
                      "\r\nDTEND;TZID=Europe/Berlin:20260610T113000\r\nSUMMARY:" + uid +
                      "\r\nLOCATION:Room 4\r\n",
                  Valarm(alarm));
}

TEST_F(ServiceTest, TheTimerRingsOnTimeAndADismissedRingStaysAwayAfterARestart) {
    Write("review.ics", Meeting("Review", "100000", "TRIGGER:-PT15M"));
    SetClock(9, 44, 58);
    const int beeps = device::BeepCount();
    RunReminderService([&] {
        // The clock runs on from 9:44:58 while the service starts, so the
        // time the bubble appears tells an early ring from one on time.
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }));
        SYSTEMTIME now{};
        GetLocalTime(&now);
        EXPECT_EQ(now.wMinute * 60 + now.wSecond, 45 * 60) << "rang early or late";
        EXPECT_EQ(device::BeepCount(), beeps + 1);
        EXPECT_EQ(Text(Bubble()), u"Reminder");
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Review");
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_TIME), u"10:00 – 11:30");
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_LOCATION), u"Room 4");
        testdevice::Tap(kDismissButton.x, kDismissButton.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Bubble(), nullptr);
    });
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Bubble(), nullptr) << "a dismissed ring came back";
    });
}

// Also with the clock set back to 8:00: the ring is due at the start, not
// once the clock reaches 9:45 again.
TEST_F(ServiceTest, ARingLeftUnansweredAtTheCloseRingsAgainAtTheNextStart) {
    struct NextStart {
        const char* what;
        int hour;
    };
    constexpr NextStart kNextStarts[] = {{"later", 11}, {"with the clock set back", 8}};
    Write("review.ics", Meeting("Review", "100000", "TRIGGER:-PT15M"));
    for (const NextStart& next : kNextStarts) {
        SCOPED_TRACE(next.what);
        for (const char* ending : {"", "-wal", "-shm"})
            std::filesystem::remove(std::filesystem::path(StateFile()).concat(ending));
        SetClock(9, 44, 59);
        RunReminderService(
            [&] { ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; })); });
        SetClock(next.hour, 0, 0);
        RunReminderService([&] {
            ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }))
                << "the ring was lost";
            EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Review");
            testdevice::Tap(kDismissButton.x, kDismissButton.y);
            ASSERT_TRUE(testdevice::WaitUntilIdle());
        });
        RunReminderService([&] {
            ASSERT_TRUE(testdevice::WaitUntilIdle());
            EXPECT_EQ(Bubble(), nullptr) << "a dismissed ring came back";
        });
    }
}

// The alarms fall at 9:40:00 and 9:40:01. The later one, Late, is on top, and the title counts
// both.
TEST_F(ServiceTest, RingsDueAtOnceShowNewestFirstAndASnoozeChosenFromTheListComesBack) {
    Write("early.ics", Meeting("Early", "100000", "TRIGGER:-PT20M"));
    Write("late.ics", Meeting("Late", "100000", "TRIGGER:-PT19M59S"));
    SetClock(9, 40, 0);
    RunReminderService([&] {
        ASSERT_TRUE(
            testdevice::WaitFor([] { return Bubble() && Text(Bubble()) == u"Reminder (2)"; }));
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Late");
        // 10 minutes, the second length of the list.
        testdevice::Tap(kLengthBox.x, kLengthBox.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        testdevice::Tap(kTenMinutes.x, kTenMinutes.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        // The selection counts from 0, so 1 is the second row.
        EXPECT_EQ(SendDlgItemMessageW(Bubble(), device::notify::IDC_BUBBLE_SNOOZE_LENGTH,
                                      CB_GETCURSEL, 0, 0),
                  1);
        // Snoozing acts on the ring shown, Late; Early then moves up and the title loses its
        // count.
        testdevice::Tap(kSnoozeButton.x, kSnoozeButton.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Text(Bubble()), u"Reminder");
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Early");
        testdevice::Tap(kDismissButton.x, kDismissButton.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        // A snoozed ring does not keep the bubble open.
        EXPECT_EQ(Bubble(), nullptr);
    });
    // Ten minutes later, not five, the snoozed ring is back, after a restart.
    SetClock(9, 48, 0);
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Bubble(), nullptr) << "snoozed for less than 10 minutes";
    });
    // The snooze was chosen shortly after 9:40:01, so it is due at about 9:50; 9:48 above lies
    // past a five-minute snooze but before this one. WaitFor bridges the seconds the taps took.
    SetClock(9, 50, 2);
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }));
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Late");
    });
}

// The alarm is at 9:00:01 (9:01:00 less 59 seconds), just after the set time. The file is written
// only once the service is idle on an empty calendar, so the ring can come only from noticing the
// change.
TEST_F(ServiceTest, AnAlarmAnotherProgramWritesRingsWithoutARestart) {
    SetClock(9, 0, 0);
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        Write("sync.ics", Meeting("Synced", "090100", "TRIGGER:-PT59S"));
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }, 4000));
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Synced");
    });
}

// The clock set back from 12:00 to 9:44:58 (a wrong boot time corrected):
// the ring that already rang at 12:00 for 9:45 stays away, and an alarm
// synced meanwhile for 9:45 rings on time.
TEST_F(ServiceTest, AfterTheClockIsSetBackOnlyTheRingsNotYetShownRing) {
    Write("review.ics", Meeting("Review", "100000", "TRIGGER:-PT15M"));
    device::notify::ReminderState(StateFile())
        .setHandledUntil(device::pim::FromCivil({2026, 6, 10, 9, 0, 0}));
    SetClock(11, 59, 58);
    RunReminderService([&] {
        // Missed while nothing ran, it rings at the start.
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }));
        testdevice::Tap(kDismissButton.x, kDismissButton.y);
        ASSERT_TRUE(testdevice::WaitUntilIdle());
    });
    Write("sync.ics", Meeting("Synced", "100000", "TRIGGER:-PT15M"));
    SetClock(9, 44, 58);
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; }));
        ASSERT_TRUE(testdevice::WaitUntilIdle());
        EXPECT_EQ(Text(Bubble()), u"Reminder");
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Synced");
    });
}

// Snoozed to 9:50, rung at 9:50, the clock set back and snoozed to 9:50
// again: the second snooze rings too, and the service then rests.
TEST_F(ServiceTest, ASnoozeForATimeThatRangBeforeTheClockWentBackRingsAndRests) {
    Write("review.ics", Meeting("Review", "100000", "TRIGGER:-PT15M"));
    SnoozeTwiceForTheSameTime(StateFile(), device::pim::FromCivil({2026, 6, 10, 9, 50, 0}));
    SetClock(9, 49, 58);
    RunReminderService([&] {
        ASSERT_TRUE(testdevice::WaitFor([] { return Bubble() != nullptr; })) << "the ring was lost";
        EXPECT_EQ(Text(Bubble(), device::notify::IDC_BUBBLE_SUBJECT), u"Review");
        EXPECT_TRUE(testdevice::WaitUntilIdle()) << "the service keeps waking";
    });
}

}  // namespace
