// Copy, cut, paste, delete and beam on a real calendar: the files the store
// writes, and what khal then lists.
#include "edit/clipboard.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/store_connection.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/window/window.h"
#include "resources/edit_resources.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;
using Lines = std::vector<std::string>;

// 11 March 2024 is a Monday. The times carry no zone, so they are floating: a paste must keep them
// as written.
constexpr char kMonday[] = "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n";
// Three Tuesdays: 12, 19 and 26 March. Tests use the 13th or the 20th as days without an
// occurrence.
constexpr char kWeekly[] =
    "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n";
// What a copy or a move must keep: an attendee, an attachment, another
// program's property and an audible alarm.
constexpr char kKept[] =
    "ATTENDEE;CN=Ann:mailto:ann@example.org\r\nATTACH:https://example.org/agenda\r\n"
    "X-OTHER-PROGRAM:kept\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n";
// The parts of kKept, each searched for on its own, so that the order in which the store writes
// them does not matter. A change to kKept must be made here too.
const char* const kKeptLines[] = {
    "ATTENDEE;CN=Ann:mailto:ann@example.org\r\n", "ATTACH:https://example.org/agenda\r\n",
    "X-OTHER-PROGRAM:kept\r\n", "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"};

// Searches on from one character past the last hit, so overlapping hits count as well. An empty
// part must not be passed, as it is found at every position.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The helpers fix the month to March 2024, so a test names days alone. Paste hands both days over
// as arguments, whereas Delete must first select the day in the program, because DeleteAppointment
// is given only the appointment and the choice.
class ClipboardTest : public EditTest {
protected:
    // Paste as the daily view does: the shown day as target, the clipboard's as source.
    void Paste(LONG oid, LONG move, int targetDay, int sourceDay) {
        // Target and source are each passed as month, day, year. A move of 1 pastes a cut and 0
        // pastes a copy.
        RunAsUser([&] { PasteAppointment(oid, move, 3, targetDay, 2024, 3, sourceDay, 2024); });
    }
    void Delete(LONG oid, DeleteChoice choice, int shownDay) {
        SelectDay(2024, 3, shownDay);
        RunAsUser([&] { DeleteAppointment(oid, choice); });
    }
    // The text of the one file besides `original` (which Paste added).
    std::string PastedText(const std::string& original) const {
        // Stays empty when nothing was pasted. A test that looks for text that must be absent
        // would then pass for nothing, so it has to check the number of files first.
        std::string text;
        for (const std::filesystem::path& file : Files())
            if (file.filename() != original) text = Text(file);
        return text;
    }
};

// The calendar is empty, so 7 and 9 name no appointment: copy and cut only note the id and the
// shown day, and the appointment is first needed at the paste. Each sets the other's id to 0,
// which leaves one kind of paste pending at a time.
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
    // Joins the three fields into one number: 2024 * 10000 + 4 * 100 + 2 is 20240402. The copy
    // noted 11 March, so this also shows that the cut replaced the whole date and not just the
    // day.
    EXPECT_EQ(
        AppState.clipboardYear * 10000 + AppState.clipboardMonth * 100 + AppState.clipboardDay,
        20240402);
}

// A copy is a new appointment (a UID of its own) that keeps everything
// else of the original, its floating times floating; the original stays
// as it was.
TEST_F(ClipboardTest, PastedCopyIsANewAppointmentWithEverythingElseKept) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", std::string(kMonday) + "LOCATION:Room 4\r\n" + kKept);
    Start();
    // Read before the paste and compared whole afterwards, so even a rewrite of the original with
    // the same meaning would fail.
    const std::string original = Text(device_.calendar() / "dentist.ics");
    Paste(OidOf(u"dentist"), 0, 14, 11);
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(Files().size(), 2u);
    EXPECT_EQ(Text(device_.calendar() / "dentist.ics"), original);
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-11 09:00|2024-03-11 10:00|dentist",
                     "2024-03-14 09:00|2024-03-14 10:00|dentist"}));
    const std::string copy = PastedText("dentist.ics");
    EXPECT_EQ(copy.find("UID:dentist"), std::string::npos) << copy;
    // The line break in front ties the match to the start of a line, so a property whose name
    // merely ends in UID is not counted.
    EXPECT_EQ(Count(copy, "\r\nUID:"), 1) << copy;
    for (const char* line : kKeptLines)
        EXPECT_NE(copy.find(line), std::string::npos) << line << copy;
    for (const char* line : {"SUMMARY:dentist\r\n", "LOCATION:Room 4\r\n",
                             "DTSTART:20240314T090000\r\n", "DTEND:20240314T100000\r\n"})
        EXPECT_NE(copy.find(line), std::string::npos) << line << copy;
    EXPECT_EQ(copy.find("SEQUENCE"), std::string::npos) << copy;  // a first version
}

// A cut and paste is a move: the same file, UID and properties (attendees,
// an audible alarm, other programs' lines), only the times change, and
// servers see a new version of it.
TEST_F(ClipboardTest, PastedCutMovesTheAppointment) {
    SKIP_WITHOUT_KHAL();
    AddEvent("dentist", std::string(kMonday) + kKept);
    Start();
    Paste(OidOf(u"dentist"), 1, 14, 11);
    ASSERT_EQ(Files().size(), 1u);
    // Read under the old file name: a move that wrote a new file and removed the old one would
    // fail here even with the right content.
    const std::string moved = Text(device_.calendar() / "dentist.ics");
    for (const char* line : kKeptLines) EXPECT_NE(moved.find(line), std::string::npos) << line;
    for (const char* line : {"UID:dentist\r\n", "DTSTART:20240314T090000\r\n",
                             "DTEND:20240314T100000\r\n", "SEQUENCE:1\r\n"})
        EXPECT_NE(moved.find(line), std::string::npos) << line << moved;
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-14 09:00|2024-03-14 10:00|dentist"}));
}

// The name serves three ends: it traces a failure, finds the appointment by its subject, and is
// the title khal prints in the expected line.
struct MoveCase {
    const char* name;
    const char* lines;
    Lines expected;  // after a copy to Friday 15 March
};

TEST_F(ClipboardTest, PasteKeepsTheTimeOfDayAndTheLength) {
    SKIP_WITHOUT_KHAL();
    // From Monday 10:00 to Wednesday 01:00 is 14 + 24 + 1 = 39 hours, so a start on the 15th ends
    // on the 17th at 01:00. An all-day DTEND is the day after the last: the trip from the 11th to
    // the 16th covers five days, and khal prints its last day, the 19th, after the paste.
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
        // Pasted as a cut, so one file must remain. The query for the 15th alone is enough, since
        // khal prints an appointment's whole span even when it ends on a later day.
        Paste(OidOf(device::FromUtf8(c.name)), 1, 15, 11);
        EXPECT_EQ(Files().size(), 1u);
        EXPECT_EQ(Khal("2024-03-15", "2024-03-15"), c.expected);
    }
}

// An alarm at a fixed time (in UTC: Berlin is UTC+1, and UTC+2 from 31
// March) moves with the pasted appointment, 15 minutes before its new
// start; the relative alarm beside it and the original are as they were.
TEST_F(ClipboardTest, PasteMovesAnAlarmAtAFixedTimeWithTheStart) {
    SKIP_WITHOUT_KHAL();
    // Its trigger counts from the start of the appointment, so it follows a move without being
    // rewritten and must come out letter for letter.
    const std::string relative =
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:soon\r\n"
        "TRIGGER:-PT5M\r\nEND:VALARM\r\n";
    // Builds both alarms as one text, so a single search checks the new trigger, the order of the
    // alarms and all the lines between. The parameter holds a colon inside quotes: the trigger's
    // value begins only after the colon that follows the closing quote.
    const auto alarms = [&](const std::string& trigger) {
        return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:at\r\nTRIGGER;VALUE=DATE-TIME;"
               "X-NOTE=\"kept:as is\":" +
               trigger + "\r\nEND:VALARM\r\n" + relative;
    };
    struct Case {
        const char* what;
        const char* times;
        const char* trigger;
        LONG move;
        int sourceDay, targetDay;
        const char* pastedTrigger;
        Lines khal;  // the pasted day
    };
    // The move into summer time shows why the shift cannot be whole days of UTC. 07:45 UTC on 25
    // March is 08:45 in Berlin, and six days later the same UTC time would be 09:45, after the
    // start. The right value is 06:45 UTC. In the last case the occurrence moves one day, from the
    // 19th to the 20th, but the alarm's date moves eight, because the series states it for its
    // first occurrence on the 12th.
    const Case cases[] = {
        {"a copy",
         kMonday,
         "20240311T074500Z",
         0,
         11,
         14,
         "20240314T074500Z",
         {"2024-03-14 09:00|2024-03-14 10:00|a copy"}},
        {"a move into summer time",
         "DTSTART:20240325T090000\r\nDTEND:20240325T100000\r\n",
         "20240325T074500Z",
         1,
         25,
         31,
         "20240331T064500Z",
         {"2024-03-31 09:00|2024-03-31 10:00|a move into summer time"}},
        {"a floating alarm time",
         kMonday,
         "20240311T084500",
         1,
         11,
         12,
         "20240312T084500",
         {"2024-03-12 09:00|2024-03-12 10:00|a floating alarm time"}},
        {"a cut occurrence",
         kWeekly,
         "20240312T074500Z",
         1,
         19,
         20,
         "20240320T074500Z",
         {"2024-03-20 09:00|2024-03-20 10:00|a cut occurrence"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithOnly(c.what, c.times + alarms(c.trigger));
        const std::string file = std::string(c.what) + ".ics";
        const std::string original = Text(device_.calendar() / file);
        Paste(OidOf(device::FromUtf8(c.what)), c.move, c.targetDay, c.sourceDay);
        EXPECT_TRUE(boxes_.empty());
        // A cut one-off is rewritten in its own file. A copy, and an occurrence cut out of a
        // series, leave a second file, and the pasted text is then the one that is not the
        // original's.
        const bool sameFile = c.move == 1 && Files().size() == 1;
        const std::string pasted = sameFile ? Text(device_.calendar() / file) : PastedText(file);
        EXPECT_NE(pasted.find(alarms(c.pastedTrigger)), std::string::npos) << pasted;
        const std::string left = Text(device_.calendar() / file);
        if (c.move == 0) {
            EXPECT_EQ(left, original);
        } else if (!sameFile) {  // the series keeps its own alarm
            EXPECT_NE(left.find(alarms(c.trigger)), std::string::npos) << left;
        }
        // Every target day has two digits, so the number needs no leading zero to make a valid
        // date.
        const std::string day = "2024-03-" + std::to_string(c.targetDay);
        EXPECT_EQ(Khal(day, day), c.khal);
    }
}

// A cut occurrence leaves its series (an EXDATE) and becomes a one-off
// that keeps all the series holds but the repetition, and the
// occurrence's own changes when it has them.
TEST_F(ClipboardTest, PastedCutOfAnOccurrenceIsAOneOffWithTheSeriesProperties) {
    SKIP_WITHOUT_KHAL();
    // The text goes inside one VEVENT, so it closes that one itself and opens a second for the
    // changed occurrence, whose end is again left to the surrounding text. Four weekly starts are
    // 12, 19 and 26 March and 2 April. The last is already excluded, which leaves three to see.
    const std::string series =
        std::string(
            "SUMMARY:meeting\r\nDTSTART:20240312T090000\r\nDTEND:20240312T100000\r\n"
            "RRULE:FREQ=WEEKLY;COUNT=4\r\nEXDATE:20240402T090000\r\n") +
        kKept +
        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
        "RECURRENCE-ID:20240326T090000\r\nSUMMARY:meeting, later\r\n"
        "DTSTART:20240326T150000\r\nDTEND:20240326T160000\r\n"
        "X-OCCURRENCE:its own\r\n" +
        kKept;
    struct Case {
        const char* what;
        int sourceDay, targetDay;
        Lines khal;                       // March 2024 afterwards
        std::vector<const char*> pasted;  // lines of the pasted one-off
    };
    const Case cases[] = {
        {"an occurrence as the series has it",
         19,
         20,
         {"2024-03-12 09:00|2024-03-12 10:00|meeting", "2024-03-20 09:00|2024-03-20 10:00|meeting",
          "2024-03-26 15:00|2024-03-26 16:00|meeting, later"},
         {"SUMMARY:meeting\r\n", "DTSTART:20240320T090000\r\n", "DTEND:20240320T100000\r\n"}},
        {"a changed occurrence",
         26,
         28,
         {"2024-03-12 09:00|2024-03-12 10:00|meeting", "2024-03-19 09:00|2024-03-19 10:00|meeting",
          "2024-03-28 15:00|2024-03-28 16:00|meeting, later"},
         {"SUMMARY:meeting, later\r\n", "X-OCCURRENCE:its own\r\n", "DTSTART:20240328T150000\r\n",
          "DTEND:20240328T160000\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithOnly("meeting", series);
        Paste(OidOf(u"meeting"), 1, c.targetDay, c.sourceDay);
        EXPECT_TRUE(boxes_.empty());
        ASSERT_EQ(Files().size(), 2u);
        // Asks to the end of April so that 2 April would show if the cut dropped the series'
        // earlier exclusion while adding its own.
        EXPECT_EQ(Khal("2024-03-01", "2024-04-30"), c.khal);
        const std::string pasted = PastedText("meeting.ics");
        // Whichever occurrence was cut, the new file holds a single VEVENT. The changed occurrence
        // must therefore stand alone, without the series it was an exception to.
        EXPECT_EQ(Count(pasted, "BEGIN:VEVENT"), 1) << pasted;
        // These lines tie an event to its series or repeat it. With any of them left, the one-off
        // would clash with the original or not be a single appointment.
        for (const char* gone : {"UID:meeting", "RRULE", "EXDATE", "RECURRENCE-ID"})
            EXPECT_EQ(pasted.find(gone), std::string::npos) << gone << pasted;
        for (const char* line : kKeptLines)
            EXPECT_NE(pasted.find(line), std::string::npos) << line << pasted;
        for (const char* line : c.pasted)
            EXPECT_NE(pasted.find(line), std::string::npos) << line << pasted;
        const std::string left = Text(device_.calendar() / "meeting.ics");
        // Looks for the date only, at the start of an EXDATE value. The exclusion the series had
        // from the beginning starts with 202404, so it cannot be taken for the new one.
        EXPECT_NE(left.find("EXDATE:202403" + std::to_string(c.sourceDay)), std::string::npos)
            << left;
    }
}

// The daily view shows a moved occurrence at its new time, and one of a
// series of two days on its second day too: both are what is pasted.
TEST_F(ClipboardTest, PasteFindsMovedAndEarlierBegunOccurrences) {
    SKIP_WITHOUT_KHAL();
    AddEvent("moved", std::string("SUMMARY:moved\r\n") + kWeekly +
                          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\n"
                          "SUMMARY:moved later\r\nRECURRENCE-ID:20240319T090000\r\n"
                          "DTSTART:20240319T150000\r\nDTEND:20240319T160000\r\n");
    // Runs from the 11th at 09:00 to the 13th at 11:00, and is pasted from the 13th, its last day.
    // The paste must go back to the start: the target day gets 09:00, not the hours left on the
    // 13th.
    AddEvent("long",
             "DTSTART:20240311T090000\r\nDTEND:20240313T110000\r\nRRULE:FREQ=WEEKLY;COUNT=1\r\n");
    Start();
    Paste(OidOf(u"moved"), 0, 28, 19);
    Paste(OidOf(u"long"), 0, 29, 13);
    EXPECT_TRUE(boxes_.empty());
    // The long copy ends on the day summer time begins. Its floating end is still two days and two
    // hours later by the clock, at 11:00. Neither series has an occurrence of its own on these two
    // days, so the lines come from the copies.
    EXPECT_EQ(Khal("2024-03-28", "2024-03-29"),
              (Lines{"2024-03-28 15:00|2024-03-28 16:00|moved later",
                     "2024-03-29 09:00|2024-03-31 11:00|long"}));  // its whole length
}

TEST_F(ClipboardTest, NoOccurrenceOnTheDayBeepsAndChangesNothing) {
    AddEvent("meeting", kWeekly);
    Start();
    const std::string before = Text(device_.calendar() / "meeting.ics");
    // The count runs on through the whole program, so only the difference tells. One beep is
    // expected from the paste and one from the delete.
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
    // Three equal weekly series get different treatment: this one loses the 19th and keeps its
    // file, the next loses its file altogether, and the last loses an occurrence that has a VEVENT
    // of its own. There the exception must go and the 19th must not come back at 09:00.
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

// Another program changes (or removes) the file while the delete question
// is open: what the user did not see is not deleted. A change is told and
// asked about again, showing the file as it is now; a vanished file is
// reported, and nothing is written.
TEST_F(ClipboardTest, DeleteAsksAgainWhenTheFileChangedWhileAsking) {
    // The cases below keep pointers into this string, so it must live as long as they do and must
    // not be changed after they are made.
    const std::string weekly = std::string(kWeekly) + kKept;
    std::string changed = weekly;
    // The new subject is what tells the two versions apart in the dialog.
    changed.insert(0, "SUMMARY:standup, moved by the sync\r\n");
    struct Case {
        const char* what;
        const char* lines;      // the appointment as first asked about
        std::string meanwhile;  // what another program writes then ("": removes it)
        int delete_, again;     // the buttons of the two questions
        bool kept;              // the other program's file stays
        std::vector<std::u16string> boxes;
    };
    const std::u16string told =
        u"This appointment was changed by another program. It was not deleted.";
    // The first answer is to delete in each case, so a file that is still there, or a second
    // question, comes from the change noticed in between. A series and a one-off have different
    // buttons. The removed file has 0 for the second answer because no second question may come.
    const Case cases[] = {
        {"a series changed, then kept",
         weekly.c_str(),
         changed,
         IDC_DELETE_SERIES,
         IDC_DELETE_SERIES_CANCEL,
         true,
         {told}},
        {"a series changed, then deleted",
         weekly.c_str(),
         changed,
         IDC_DELETE_SERIES,
         IDC_DELETE_SERIES,
         false,
         {told}},
        {"a one-off changed, then deleted",
         kMonday,
         std::string(kMonday) + "SUMMARY:standup, moved by the sync\r\n",
         IDC_DELETE_OK,
         IDC_DELETE_OK,
         false,
         {told}},
        {"a series removed meanwhile",
         weekly.c_str(),
         "",
         IDC_DELETE_SERIES,
         0,
         false,
         {u"Failure to Obtain Appointment Item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithOnly("standup", c.lines);
        const std::filesystem::path file = device_.calendar() / "standup.ics";
        const LONG oid = OidOf(u"standup");
        SelectDay(2024, 3, 19);
        // Boxes gather over the cases, so without this a case would also see those of the ones
        // before it.
        boxes_.clear();
        std::vector<std::u16string> subjects;
        std::string written;  // by the other program
        // The second function is called for each question that opens, in the role of both the user
        // and the other program. The length of `subjects` tells which question it is at.
        RunAsUser([&] { ConfirmAndDeleteAppointment(mainWindow_, oid); },
                  [&](HWND dialog) {
                      WCHAR subject[128] = {};
                      GetDlgItemTextW(dialog, IDC_DELETE_SUBJECT, subject, 128);
                      // Noted before the file is touched, so the first entry is what the user saw
                      // when deciding, and the second shows whether the new question read the file
                      // again.
                      subjects.emplace_back(subject);
                      if (subjects.size() == 1) {
                          // The change falls between the opening of the question and the tap on
                          // its button, after the program has read the appointment and before it
                          // deletes.
                          if (c.meanwhile.empty())
                              std::filesystem::remove(file);
                          else
                              AddEvent("standup", c.meanwhile);
                          // Read back from the disk, because the file holds more than the lines
                          // handed to AddEvent and is later compared whole.
                          written = c.meanwhile.empty() ? "" : Text(file);
                      }
                      TapControl(dialog, subjects.size() == 1 ? c.delete_ : c.again);
                  });
        std::vector<std::u16string> texts;
        for (const edittest::Box& box : boxes_) texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes);
        // With the file gone there is nothing to ask about again: one question, then the error,
        // and no file made anew.
        if (c.meanwhile.empty()) {
            EXPECT_EQ(subjects, std::vector<std::u16string>{u"standup"});
            EXPECT_TRUE(Files().empty());
            continue;
        }
        EXPECT_EQ(subjects,
                  (std::vector<std::u16string>{u"standup", u"standup, moved by the sync"}));
        EXPECT_EQ(std::filesystem::exists(file), c.kept);
        // A kept file must be exactly what the other program wrote, so the refused delete may not
        // leave so much as a new version number in it.
        EXPECT_EQ(Text(file), c.kept ? written : "");
    }
}

TEST_F(ClipboardTest, AVanishedAppointmentIsReported) {
    AddEvent("dentist", kMonday);
    Start();
    const LONG oid = OidOf(u"dentist");
    std::filesystem::remove(device_.calendar() / "dentist.ics");
    // Reopening makes the store read the folder without the file, so `oid` is now an id from an
    // earlier connection that no appointment answers to.
    CloseStoreConnection();
    Start();
    Paste(oid, 0, 14, 11);
    Delete(oid, DeleteItem, 11);
    EXPECT_EQ(BeamAppointment(oid), 0);
    // Three calls, but two boxes: the failed beam is checked by its result of 0.
    ASSERT_EQ(boxes_.size(), 2u);
    for (const edittest::Box& box : boxes_) {
        EXPECT_EQ(box.title, u"Error");
        EXPECT_EQ(box.text, u"Failure to Obtain Appointment Item");
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_TRUE(Files().empty());
}

// Each beam returns 1 and the originals stay, so the calendar still has its two files at the end.
// khal reads the outbox as a calendar here, and the three meeting lines show that the series was
// written with its repetition and not as one occurrence.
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
