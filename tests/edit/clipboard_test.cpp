// Copy, cut, paste, delete and beam on a real calendar: the files the store
// writes, and what khal then lists.
#include "edit/clipboard.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/store_connection.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;
using Lines = std::vector<std::string>;

constexpr char kMonday[] = "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n";
constexpr char kWeekly[] =
    "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n";

class ClipboardTest : public EditTest {
protected:
    // Paste as the daily view does: the shown day as target, the clipboard's as source.
    void Paste(LONG oid, LONG move, int targetDay, int sourceDay) {
        RunAsUser([&] { PasteAppointment(oid, move, 3, targetDay, 2024, 3, sourceDay, 2024); });
    }
    void Delete(LONG oid, DeleteChoice choice, int shownDay) {
        SelectDay(2024, 3, shownDay);
        RunAsUser([&] { DeleteAppointment(oid, choice); });
    }
};

TEST_F(ClipboardTest, CopyAndCutTakeTheShownDay) {
    Start();
    SelectDay(2024, 3, 11);
    CopyAppointment(7);
    EXPECT_EQ(AppState.clipboardCopied, 7);
    EXPECT_EQ(AppState.clipboardCut, 0);
    SelectDay(2024, 4, 2);
    CutAppointment(9);
    EXPECT_EQ(AppState.clipboardCut, 9);
    EXPECT_EQ(AppState.clipboardCopied, 0);
    EXPECT_EQ(
        AppState.clipboardYear * 10000 + AppState.clipboardMonth * 100 + AppState.clipboardDay,
        20240402);
}

TEST_F(ClipboardTest, PastedCopyIsANewAppointmentAtTheSameTimes) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", kMonday);
    Start();
    Paste(OidOf(u"dentist"), 0, 14, 11);
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(Files().size(), 2u);
    EXPECT_NE(OidOf(u"dentist"), 0);
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-11 09:00|2024-03-11 10:00|dentist",
                     "2024-03-14 09:00|2024-03-14 10:00|dentist"}));
    // The copy has a UID of its own.
    const std::string copy = Text(Files()[0].filename() == "dentist.ics" ? Files()[1] : Files()[0]);
    EXPECT_EQ(copy.find("UID:dentist"), std::string::npos) << copy;
}

// A cut and paste is a move: the same file, UID and properties (attendees,
// an audible alarm, other programs' lines), only the times change, and
// servers see a new version of it.
TEST_F(ClipboardTest, PastedCutMovesTheAppointment) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", std::string(kMonday) +
                            "ATTENDEE;CN=Ann:mailto:ann@example.org\r\n"
                            "ATTACH:https://example.org/agenda\r\nX-OTHER-PROGRAM:kept\r\n"
                            "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n");
    Start();
    Paste(OidOf(u"dentist"), 1, 14, 11);
    ASSERT_EQ(Files().size(), 1u);
    const std::string moved = Text(device_.calendar() / "dentist.ics");
    for (const char* line :
         {"UID:dentist\r\n", "ATTENDEE;CN=Ann:mailto:ann@example.org\r\n",
          "ATTACH:https://example.org/agenda\r\n", "X-OTHER-PROGRAM:kept\r\n",
          "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n",
          "DTSTART:20240314T090000\r\n", "DTEND:20240314T100000\r\n", "SEQUENCE:1\r\n"})
        EXPECT_NE(moved.find(line), std::string::npos) << line << moved;
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-14 09:00|2024-03-14 10:00|dentist"}));
}

struct MoveCase {
    const char* name;
    const char* lines;
    Lines expected;  // after a copy to Friday 15 March
};

TEST_F(ClipboardTest, PasteKeepsTheTimeOfDayAndTheLength) {
    SKIP_WITHOUT_KHAL();
    const MoveCase cases[] = {
        {"a conference of 39 hours stays 39 hours",
         "DTSTART:20240311T100000\r\nDTEND:20240313T010000\r\n",
         {"2024-03-15 10:00|2024-03-17 01:00|a conference of 39 hours stays 39 hours"}},
        {"overnight keeps its length",
         "DTSTART:20240311T220000\r\nDTEND:20240312T010000\r\n",
         {"2024-03-15 22:00|2024-03-16 01:00|overnight keeps its length"}},
        {"all day",
         "DTSTART;VALUE=DATE:20240311\r\nDTEND;VALUE=DATE:20240312\r\n",
         {"2024-03-15|2024-03-15|all day"}},
        {"a five-day trip",
         "DTSTART;VALUE=DATE:20240311\r\nDTEND;VALUE=DATE:20240316\r\n",
         {"2024-03-15|2024-03-19|a five-day trip"}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithOnly(c.name, c.lines);
        Paste(OidOf(device::FromUtf8(c.name)), 1, 15, 11);
        EXPECT_EQ(Files().size(), 1u);
        EXPECT_EQ(Khal("2024-03-15", "2024-03-15"), c.expected);
    }
}

TEST_F(ClipboardTest, PastedCutOfAnOccurrenceLeavesTheRestOfTheSeries) {
    SKIP_WITHOUT_KHAL();
    AddEvent("meeting", kWeekly);
    Start();
    Paste(OidOf(u"meeting"), 1, 20, 19);
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-12 09:00|2024-03-12 10:00|meeting",
                     "2024-03-20 09:00|2024-03-20 10:00|meeting",
                     "2024-03-26 09:00|2024-03-26 10:00|meeting"}));
    EXPECT_EQ(Files().size(), 2u);
}

// The daily view shows a moved occurrence at its new time, and one of a
// series of two days on its second day too: both are what is pasted.
TEST_F(ClipboardTest, PasteFindsMovedAndEarlierBegunOccurrences) {
    SKIP_WITHOUT_KHAL();
    AddEvent("moved", std::string("SUMMARY:moved\r\n") + kWeekly +
                          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
                          "SUMMARY:moved later\r\nRECURRENCE-ID:20240319T090000\r\n"
                          "DTSTART:20240319T150000\r\nDTEND:20240319T160000\r\n");
    AddEvent("long",
             "DTSTART:20240311T090000\r\nDTEND:20240313T110000\r\nRRULE:FREQ=WEEKLY;COUNT=1\r\n");
    Start();
    Paste(OidOf(u"moved"), 0, 28, 19);
    Paste(OidOf(u"long"), 0, 29, 13);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Khal("2024-03-28", "2024-03-29"),
              (Lines{"2024-03-28 15:00|2024-03-28 16:00|moved later",
                     "2024-03-29 09:00|2024-03-31 11:00|long"}));  // its whole length
}

TEST_F(ClipboardTest, NoOccurrenceOnTheDayBeepsAndChangesNothing) {
    AddEvent("meeting", kWeekly);
    Start();
    const std::string before = Text(device_.calendar() / "meeting.ics");
    const int beeps = device::BeepCount();
    Paste(OidOf(u"meeting"), 1, 20, 13);
    Delete(OidOf(u"meeting"), DeleteOccurrence, 13);
    EXPECT_EQ(device::BeepCount(), beeps + 2);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_EQ(Text(device_.calendar() / "meeting.ics"), before);
}

TEST_F(ClipboardTest, DeleteRemovesTheOneOffTheOccurrenceOrTheSeries) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", kMonday);
    AddEvent("meeting", kWeekly);
    AddEvent("standup", kWeekly);
    // Its occurrence of the 19th moved to 15:00: that one is deleted.
    AddEvent("moved", std::string("SUMMARY:moved\r\n") + kWeekly +
                          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
                          "SUMMARY:moved\r\nRECURRENCE-ID:20240319T090000\r\n"
                          "DTSTART:20240319T150000\r\nDTEND:20240319T160000\r\n");
    Start();
    // A one-off goes whatever the choice.
    Delete(OidOf(u"dentist"), DeleteOccurrence, 11);
    Delete(OidOf(u"meeting"), DeleteOccurrence, 19);
    Delete(OidOf(u"standup"), DeleteSeries, 19);
    Delete(OidOf(u"moved"), DeleteOccurrence, 19);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Files(), (std::vector<std::filesystem::path>{device_.calendar() / "meeting.ics",
                                                           device_.calendar() / "moved.ics"}));
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"), (Lines{"2024-03-12 09:00|2024-03-12 10:00|meeting",
                                                       "2024-03-12 09:00|2024-03-12 10:00|moved",
                                                       "2024-03-26 09:00|2024-03-26 10:00|meeting",
                                                       "2024-03-26 09:00|2024-03-26 10:00|moved"}));
}

TEST_F(ClipboardTest, AVanishedAppointmentIsReported) {
    AddEvent("dentist", kMonday);
    Start();
    const LONG oid = OidOf(u"dentist");
    std::filesystem::remove(device_.calendar() / "dentist.ics");
    CloseStoreConnection();
    Start();
    Paste(oid, 0, 14, 11);
    Delete(oid, DeleteItem, 11);
    EXPECT_EQ(BeamAppointment(oid), 0);
    ASSERT_EQ(boxes_.size(), 2u);
    for (const edittest::Box& box : boxes_) {
        EXPECT_EQ(box.title, u"Error");
        EXPECT_EQ(box.text, u"Failure to Obtain Appointment Item");
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(ClipboardTest, BeamWritesOneCalendarFileIntoTheOutbox) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", kMonday);
    AddEvent("meeting", kWeekly);
    Start();
    EXPECT_EQ(BeamAppointment(OidOf(u"dentist")), 1);
    EXPECT_EQ(BeamAppointment(OidOf(u"meeting")), 1);
    const std::filesystem::path outbox = device_.folder() / "outbox";
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31", outbox),
              (Lines{"2024-03-11 09:00|2024-03-11 10:00|dentist",
                     "2024-03-12 09:00|2024-03-12 10:00|meeting",
                     "2024-03-19 09:00|2024-03-19 10:00|meeting",
                     "2024-03-26 09:00|2024-03-26 10:00|meeting"}));
    EXPECT_EQ(Files().size(), 2u);
}

}  // namespace
