// Which alarms ring when: triggers, series, zones, the claim of a ring,
// missed reminders, snoozes and dismissals across restarts.
#include <signal.h>
#include <sys/resource.h>

#include <future>

#include "tests/platform/notify/reminder_fixture.h"

using device::notify::ReminderSchedule;
using device::pim::LocalSeconds;

namespace {

// Wednesday 10 June 2026, 10:00 to 11:30 in Berlin. The expected rings below are counted from
// these two times; the alarm is left out so that each test can add its own.
constexpr const char* kMeeting =
    "DTSTART;TZID=Europe/Berlin:20260610T100000\r\nDTEND;TZID=Europe/Berlin:20260610T113000\r\n"
    "SUMMARY:Meeting\r\nLOCATION:Room 4\r\n";

// An alarm and the Berlin local times at which it must ring; an empty list means that it never
// rings.
struct TriggerCase {
    const char* name;
    std::string alarm;
    std::vector<LocalSeconds> rings;
};

TEST_F(ReminderTest, EachKindOfTriggerRingsAtItsMoment) {
    // Relative triggers count from the start unless RELATED=END is given: five minutes after 11:30
    // is 11:35. The absolute 16:00 UTC is 18:00 in Berlin, which is two hours ahead in June. An
    // e-mail alarm is not the device's to show, so it yields nothing.
    const TriggerCase cases[] = {
        {"before the start", Valarm("TRIGGER:-PT15M"), {At(2026, 6, 10, 9, 45)}},
        {"after the end", Valarm("TRIGGER;RELATED=END:PT5M"), {At(2026, 6, 10, 11, 35)}},
        {"before the end", Valarm("TRIGGER;RELATED=END:-PT10M"), {At(2026, 6, 10, 11, 20)}},
        {"absolute, in UTC",
         Valarm("TRIGGER;VALUE=DATE-TIME:20260609T160000Z"),
         {At(2026, 6, 9, 18)}},
        {"audible", Valarm("TRIGGER:-P1D", "AUDIO"), {At(2026, 6, 9, 10)}},
        {"two alarms",
         Valarm("TRIGGER:-PT1H") + Valarm("TRIGGER:-PT5M"),
         {At(2026, 6, 10, 9), At(2026, 6, 10, 9, 55)}},
        {"by e-mail only", Valarm("TRIGGER:-PT15M", "EMAIL"), {}},
    };
    for (const TriggerCase& c : cases) {
        // Each case overwrites the same file and opens the store again, so only the current alarm
        // counts.
        Write("meeting.ics", Vevent("meeting", kMeeting, c.alarm));
        Open();
        EXPECT_EQ(Rings(At(2026, 6, 1, 0), At(2026, 7, 1, 0)), c.rings) << c.name;
    }
}

TEST_F(ReminderTest, APlainAppointmentKeepsItsAlarmsInAStartFromTheStoresCache) {
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER;RELATED=END:PT5M")));
    Open();
    store_.reset();  // writes the cache of plain appointments
    // Without this file the second Open would read the calendar itself and the test would prove
    // nothing about the cache. The trigger counts from the end, so a cache that lost that detail
    // would give 10:05, not 11:35.
    ASSERT_TRUE(std::filesystem::exists(folder_.path() / "series.cache"));
    Open();
    EXPECT_EQ(Rings(At(2026, 6, 1, 0), At(2026, 7, 1, 0)),
              std::vector<LocalSeconds>{At(2026, 6, 10, 11, 35)});
}

TEST_F(ReminderTest, ADailySeriesRingsEachDayButItsDeletedOneAndAtAMovedOnesTime) {
    // Three events share one UID: the series and two replacements for single days, named by
    // RECURRENCE-ID. 2 June is excluded. 3 June moves to 14:00 with its own 30 minutes, so it
    // rings at 13:30. 4 June has no alarm in its replacement and must not inherit the series' one.
    // 1 and 5 June ring at 8:50.
    Write("daily.ics",
          Vevent("daily",
                 "DTSTART;TZID=Europe/Berlin:20260601T090000\r\n"
                 "DTEND;TZID=Europe/Berlin:20260601T093000\r\nRRULE:FREQ=DAILY\r\n"
                 "EXDATE;TZID=Europe/Berlin:20260602T090000\r\nSUMMARY:Stand-up\r\n",
                 Valarm("TRIGGER:-PT10M")) +
              Vevent("daily",
                     "RECURRENCE-ID;TZID=Europe/Berlin:20260603T090000\r\n"
                     "DTSTART;TZID=Europe/Berlin:20260603T140000\r\n"
                     "DTEND;TZID=Europe/Berlin:20260603T143000\r\nSUMMARY:Stand-up later\r\n",
                     Valarm("TRIGGER:-PT30M")) +
              Vevent("daily",
                     "RECURRENCE-ID;TZID=Europe/Berlin:20260604T090000\r\n"
                     "DTSTART;TZID=Europe/Berlin:20260604T100000\r\n"
                     "DTEND;TZID=Europe/Berlin:20260604T103000\r\nSUMMARY:No alarm\r\n"));
    Open();
    EXPECT_EQ(Rings(At(2026, 6, 1, 0), At(2026, 6, 6, 0)),
              (std::vector<LocalSeconds>{At(2026, 6, 1, 8, 50), At(2026, 6, 3, 13, 30),
                                         At(2026, 6, 5, 8, 50)}));
}

TEST_F(ReminderTest, EachSeriesOfAFileOfSeveralRingsByItsOwnAlarms) {
    // Two unrelated UIDs in one file: 10:00 less 15 minutes is 9:45, and 12:30 less 5 minutes is
    // 12:25. Alarms mixed up between them would give other times.
    Write("shared.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT15M")) +
                            Vevent("lunch",
                                   "DTSTART;TZID=Europe/Berlin:20260610T123000\r\n"
                                   "DTEND;TZID=Europe/Berlin:20260610T133000\r\nSUMMARY:Lunch\r\n",
                                   Valarm("TRIGGER:-PT5M")));
    const std::vector<LocalSeconds> rings = {At(2026, 6, 10, 9, 45), At(2026, 6, 10, 12, 25)};
    Open();
    EXPECT_EQ(Rings(At(2026, 6, 1, 0), At(2026, 7, 1, 0)), rings);
    store_.reset();
    Open();  // from the cache
    EXPECT_EQ(Rings(At(2026, 6, 1, 0), At(2026, 7, 1, 0)), rings);
    // The times alone don't show whose alarm rang, so the UIDs are checked too, here on the store
    // opened from the cache.
    std::vector<std::string> uids;
    for (const auto& alarm :
         device::pim::AlarmsBetween(*store_->snapshot(), At(2026, 6, 1, 0), At(2026, 7, 1, 0)))
        uids.push_back(alarm.uid);
    EXPECT_EQ(uids, (std::vector<std::string>{"meeting", "lunch"}));
}

TEST_F(ReminderTest, ASeriesOfAnotherZoneRingsAtItsOwnClockAcrossBothSummerTimeChanges) {
    // New York starts summer time on 8 March 2026, Berlin on 29 March.
    Write("call.ics", Vevent("call",
                             "DTSTART;TZID=America/New_York:20260306T090000\r\n"
                             "DTEND;TZID=America/New_York:20260306T100000\r\n"
                             "RRULE:FREQ=WEEKLY;BYDAY=FR,MO\r\nSUMMARY:Call\r\n",
                             Valarm("TRIGGER:-PT15M")));
    Open();
    // The ring is at 8:45 in New York. On 6 March Berlin is six hours ahead, giving 14:45; from 9
    // to 27 March only New York has summer time and the gap is five hours, giving 13:45; on 30
    // March both have it and 14:45 returns.
    EXPECT_EQ(Rings(At(2026, 3, 6, 0), At(2026, 3, 31, 0)),
              (std::vector<LocalSeconds>{At(2026, 3, 6, 14, 45), At(2026, 3, 9, 13, 45),
                                         At(2026, 3, 13, 13, 45), At(2026, 3, 16, 13, 45),
                                         At(2026, 3, 20, 13, 45), At(2026, 3, 23, 13, 45),
                                         At(2026, 3, 27, 13, 45), At(2026, 3, 30, 14, 45)}));
}

TEST_F(ReminderTest, AFileChangedByAnotherProgramChangesTheNextRing) {
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT15M")));
    Open();
    ReminderSchedule schedule(StateFile());
    const LocalSeconds now = At(2026, 6, 10, 8);
    EXPECT_EQ(schedule.plan(*store_->snapshot(), now), At(2026, 6, 10, 9, 45));
    // The store reports the change by itself, so the test waits for its listener before planning
    // again. The listener refers to this local promise and is taken off before the promise goes
    // out of scope.
    std::promise<void> changed;
    store_->setChangeListener([&] { changed.set_value(); });
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT1H")));
    ASSERT_EQ(changed.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    store_->setChangeListener({});
    // A new snapshot is needed to see the rewritten file. plan returns the next ring, now 10:00
    // less an hour, and fills the queue with the alarms due then.
    EXPECT_EQ(schedule.plan(*store_->snapshot(), now), At(2026, 6, 10, 9));
    ASSERT_EQ(schedule.queue().size(), 1u);
    EXPECT_EQ(schedule.queue().front().subject, u"Meeting");
    EXPECT_EQ(schedule.queue().front().location, u"Room 4");
}

TEST_F(ReminderTest, ARingIsClaimedOnceAcrossSchedulesOfOneDeviceFolder) {
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT15M")));
    Open();
    // Two schedules on one state file stand for two programs sharing a device folder; the file is
    // all that connects them.
    ReminderSchedule first(StateFile()), second(StateFile());
    // Both run once before the ring, since a state file without an earlier run treats past alarms
    // as not missed.
    EXPECT_TRUE(first.takeDue(*store_->snapshot(), At(2026, 6, 10, 9, 44)).empty());
    EXPECT_TRUE(second.takeDue(*store_->snapshot(), At(2026, 6, 10, 9, 44)).empty());
    EXPECT_EQ(first.takeDue(*store_->snapshot(), At(2026, 6, 10, 9, 45)).size(), 1u);
    // The second schedule learns of the claim from the file, and a later minute does not make the
    // ring due again.
    EXPECT_TRUE(second.takeDue(*store_->snapshot(), At(2026, 6, 10, 9, 46)).empty());
    EXPECT_TRUE(first.takeDue(*store_->snapshot(), At(2026, 6, 10, 9, 47)).empty());
}

// The time of the last run, absent for a device that never ran, and how many rings must then be
// shown an hour late.
struct MissedCase {
    const char* name;
    std::optional<LocalSeconds> lastRun;
    std::size_t shown;
};

TEST_F(ReminderTest, ARingMissedWhileNothingRanIsShownOnceWithinADay) {
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT15M")));
    Open();
    const LocalSeconds ring = At(2026, 6, 10, 9, 45);
    // Lateness is measured from the ring, not from the last run: after two days without a run, a
    // ring one hour old is still shown. A new device has no last run, so it doesn't announce old
    // alarms.
    const MissedCase cases[] = {
        {"an hour after", ring - 3600, 1},
        {"the last run two days before", ring - 2 * 86400, 1},
        {"a new device", std::nullopt, 0},
    };
    for (const MissedCase& c : cases) {
        // Each case starts without a state file, or a ring claimed in the case before would stay
        // silent.
        std::filesystem::remove(StateFile());
        ReminderSchedule schedule(StateFile());
        if (c.lastRun) schedule.state().setHandledUntil(*c.lastRun);
        EXPECT_EQ(schedule.takeDue(*store_->snapshot(), ring + 3600).size(), c.shown) << c.name;
        EXPECT_TRUE(schedule.takeDue(*store_->snapshot(), ring + 3601).empty()) << c.name;
    }
    // This reuses the file left by the new-device case, which showed nothing, and sets its last
    // run to a minute before the ring. Only the age, 86401 seconds against a day's 86400, can now
    // keep the ring back.
    ReminderSchedule late(StateFile());
    late.state().setHandledUntil(ring - 60);
    EXPECT_TRUE(late.takeDue(*store_->snapshot(), ring + 86401).empty()) << "over a day late";
}

TEST_F(ReminderTest, SnoozedAndDismissedRingsSurviveARestart) {
    Write("meeting.ics", Vevent("meeting", kMeeting, Valarm("TRIGGER:-PT15M")));
    Write("lunch.ics", Vevent("lunch",
                              "DTSTART;TZID=Europe/Berlin:20260610T100000\r\n"
                              "DTEND;TZID=Europe/Berlin:20260610T110000\r\nSUMMARY:Lunch\r\n",
                              Valarm("TRIGGER:-PT15M")));
    Open();
    const LocalSeconds ring = At(2026, 6, 10, 9, 45);
    {
        ReminderSchedule schedule(StateFile());
        // Setting the last run to one second before the ring makes both 9:45 alarms due at once.
        schedule.state().setHandledUntil(ring - 1);
        const auto due = schedule.takeDue(*store_->snapshot(), ring);
        ASSERT_EQ(due.size(), 2u);
        // The lunch is snoozed, then dismissed on the desktop.
        schedule.state().snooze(due[0], ring + 600);
        schedule.state().snooze(due[1], ring + 600);
        // Dismissing must also remove the snooze just stored for this alarm, or it would ring
        // again at 9:55.
        schedule.state().dismiss(due[1]);
    }
    // The first schedule is gone by now, so whatever this one knows about the snooze comes from
    // the state file.
    ReminderSchedule restarted(StateFile());
    EXPECT_EQ(restarted.plan(*store_->snapshot(), ring + 60), ring + 600);
    EXPECT_TRUE(restarted.takeDue(*store_->snapshot(), ring + 599).empty());
    const auto again = restarted.takeDue(*store_->snapshot(), ring + 600);
    ASSERT_EQ(again.size(), 1u);
    // This takes the first alarm of the range as the one snoozed, which relies on takeDue and
    // AlarmsBetween listing the two simultaneous alarms in the same order.
    EXPECT_EQ(again[0].key(),
              device::pim::AlarmsBetween(*store_->snapshot(), ring, ring + 1)[0].key());
    EXPECT_TRUE(restarted.takeDue(*store_->snapshot(), ring + 700).empty());
}

}  // namespace

namespace {

// On a full disk (here: no file may grow) a first start leaves no empty
// reminders file behind; the reminders are kept for the run.
TEST_F(ReminderTest, AFullDiskLeavesNoEmptyStateFile) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error that the state has to handle.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    // Only the soft limit drops to zero. The hard limit stays, so the old value can be restored
    // without special rights.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    std::optional<LocalSeconds> handled;
    {
        // The state is closed at the end of this block, while the limit still holds, so closing it
        // can't write a file after all. The value is read back first, as it lives only as long as
        // the state.
        device::notify::ReminderState state(StateFile());
        state.setHandledUntil(At(2026, 6, 10, 9));
        handled = state.handledUntil();
    }
    // The limit and the signal handler apply to the whole process, so they are put back before the
    // checks and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
    EXPECT_EQ(handled, At(2026, 6, 10, 9));
}

}  // namespace
