// What closing the form writes: a changed occurrence or a changed series,
// a reminder as an alarm, "No subject", and every line it did not mean to
// change kept as it was; khal reads the results.
#include "platform/form/form_save.h"

#include "platform/base/text.h"
#include "platform/form/form_ui.h"
#include "platform/pim/calendars.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using namespace device::pim;

// Tuesday rehearsals in March 2024, 19:00-21:00 Berlin time; the one of
// the 19th moved to Wednesday 18:00, the one of the 26th cancelled.
const std::string kRehearsals =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20240305T190000\r\nDTEND;TZID=Europe/Berlin:20240305T210000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=4\r\nEXDATE;TZID=Europe/Berlin:20240326T190000\r\n"
    "SUMMARY:Choir\r\nX-ROOM-COLOUR:teal\r\n"
    "ATTENDEE;CN=\"Ann Lee\";ROLE=CHAIR:mailto:ann@example.org\r\n"
    "ATTENDEE:mailto:bo@example.org\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\n"
    "RECURRENCE-ID;TZID=Europe/Berlin:20240319T190000\r\n"
    "DTSTART;TZID=Europe/Berlin:20240320T180000\r\nDTEND;TZID=Europe/Berlin:20240320T200000\r\n"
    "SUMMARY:Choir (moved)\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// Fixture for tests that go through a real calendar folder. A test puts iCalendar text into the
// home calendar, takes a FormSource from an appointment, edits a copy of its content, hands both
// to SaveForm, and then checks the file's bytes, khal's listing or both. The FormSource stays as
// it was opened, because SaveForm tells what changed by comparing the two.
class FormSaveTest : public PimTest {
public:
    // Calendars are folders below calendar_, and "home" is the one that the helpers below write to
    // and list.
    void SetUp() override {
        PimTest::SetUp();
        std::filesystem::create_directories(calendar_ / "home");
    }
    // item_ holds a reference of its own, which is given back before the base fixture is taken
    // down. A test that releases the item itself must set item_ to null or fill it again, or it
    // would be released twice.
    void TearDown() override {
        if (item_) item_->Release();
        PimTest::TearDown();
    }

    // The file is written before LogOn, so the session starts with the appointment already there.
    // The returned path lets a test read the file back after saving.
    std::filesystem::path Put(const std::string& name, const std::string& text) {
        Write("home/" + name, text);
        LogOn();
        return calendar_ / "home" / name;
    }
    // The form's source for the occurrence of the series starting then.
    FormSource Occurrence(const std::u16string& subject, DATE start) {
        // The subject is looked up within March 2024 and may also be that of a changed occurrence:
        // "Choir (moved)" leads to the same series as "Choir".
        IAppointment* series = ItemFromOid(OidOf(subject, Between(2024, 3, 1, 2024, 3, 31)));
        EXPECT_TRUE(series);
        IRecurrencePattern* pattern = nullptr;
        series->GetRecurrencePattern(&pattern);
        // GetOccurrence goes by the time at which the occurrence now takes place, so the moved
        // rehearsal is found at 20 March 18:00 and not at 19 March 19:00. The result lands in
        // item_ and overwrites what was there, so an earlier item must be released first.
        EXPECT_EQ(pattern->GetOccurrence(start, &item_), S_OK);
        pattern->Release();
        series->Release();
        return ReadFormSource(item_);
    }
    // A call at 9:00-10:00 New York time on 12 March 2024.
    std::filesystem::path PutCall() {
        // On this date New York already has summer time (UTC-4) and Berlin does not yet (UTC+1),
        // so the distance is 5 hours instead of the usual 6: 9:00 there is 13:00 UTC and 14:00 in
        // Berlin.
        return Put("call.ics", Event("call",
                                     "DTSTART;TZID=America/New_York:20240312T090000\r\n"
                                     "DTEND;TZID=America/New_York:20240312T100000\r\n"
                                     "SUMMARY:Call\r\n"));
    }
    // For appointments that do not repeat. Like Occurrence it leaves the item in item_ for
    // TearDown and searches March 2024 only; an empty subject finds the unnamed appointment.
    FormSource Single(const std::u16string& subject) {
        item_ = ItemFromOid(OidOf(subject, Between(2024, 3, 1, 2024, 3, 31)));
        return ReadFormSource(item_);
    }
    // Lists March 2024 of the home calendar only, so an appointment that went to another calendar
    // drops out of the result.
    std::vector<std::string> Khal(const std::string& format = "{start}|{title}") {
        return KhalList(home_, calendar_ / "home", "2024-03-01", "2024-03-31", format);
    }

    // The appointment the form is open on, owned by the fixture; null until Occurrence, Single or
    // the test itself sets it.
    IAppointment* item_ = nullptr;
};

// Gives the LocalSeconds that form content holds, while Date gives the DATE that the calendar
// interfaces take. Expected form values therefore use At, and calls on items use Date.
LocalSeconds At(int year, int month, int day, int hour = 0, int minute = 0) {
    return FromCivil({year, month, day, hour, minute, 0});
}

TEST_F(FormSaveTest, ReadsAnOccurrenceWithItsSeriesAttendeesAndExceptions) {
    Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    EXPECT_TRUE(source.occurrence);
    // The 12th is a plain occurrence, so the start the series gives it and its present start
    // agree; the series itself starts a week earlier, on the 5th.
    EXPECT_EQ(source.originalStart, At(2024, 3, 12, 19));
    EXPECT_EQ(source.content.fields.start, At(2024, 3, 12, 19));
    EXPECT_EQ(source.series.start, At(2024, 3, 5, 19));
    EXPECT_TRUE(source.content.recurring);
    // The count is the rule's COUNT, which still includes the moved and the cancelled rehearsal:
    // the 5th, 12th, 19th and 26th.
    EXPECT_EQ(source.content.pattern.occurrences, 4);
    EXPECT_EQ(OccursOf(source.content), Occurs::Weekly);
    // One exception is the changed occurrence of the 19th (RECURRENCE-ID), the other the cancelled
    // 26th (EXDATE).
    EXPECT_EQ(source.exceptions, 2u);
    // An attendee is shown by the CN parameter where there is one, otherwise by the address
    // without "mailto:".
    EXPECT_EQ(source.attendees, (std::vector<std::u16string>{u"Ann Lee", u"bo@example.org"}));
    EXPECT_TRUE(source.timeZone.empty());  // Berlin is the system's zone
}

TEST_F(FormSaveTest, TheCardShowsTheOccurrenceWithItsSeriesDetails) {
    Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    FormContent content = source.content;
    // The notes are changed in the content only and never saved, so the card has to take them from
    // the content it is given and not from the file.
    content.fields.body = u"Scores";
    std::vector<std::string> texts;
    for (const CardLine& line : CardLines(source, content))
        texts.push_back(device::ToUtf8(line.text));
    // Date and time share one card line with a line break inside. COUNT=4 becomes "4 times", and
    // no time zone line appears because the series is in the system's zone.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Choir", "Tuesday, 12 March 2024\n19:00 - 21:00",
                                        "Occurs: Every Tuesday, 4 times", "Reminder: None",
                                        "Status: Busy", "Sensitivity: Normal", "Calendar: home",
                                        "Attendees: Ann Lee, bo@example.org", "Scores"}));
    // The subject is the heading, and the notes, which come last, are set off by a rule above
    // them.
    EXPECT_TRUE(CardLines(source, content).front().heading);
    EXPECT_TRUE(CardLines(source, content).back().ruleAbove);
}

TEST_F(FormSaveTest, ShowsAForeignTimeZone) {
    PutCall();
    const FormSource source = Single(u"Call");
    EXPECT_EQ(source.timeZone, "America/New_York");
    EXPECT_EQ(source.content.fields.start, At(2024, 3, 12, 14));  // New York is 5 hours behind
    // zoneStart is the same moment on the clock of the event's own zone, here 9:00 against 14:00
    // in Berlin.
    EXPECT_EQ(source.zoneStart, At(2024, 3, 12, 9));
    // The zone line comes third, after the subject and the date with its time, and gives the hours
    // in the event's own zone.
    EXPECT_EQ(device::ToUtf8(CardLines(source, source.content)[2].text),
              "America/New_York: 09:00 - 10:00");
}

TEST_F(FormSaveTest, AMovedTimeKeepsTheEventsOwnZone) {
    const auto path = PutCall();
    const FormSource source = Single(u"Call");
    // The form works in Berlin time: 15:00 there is 14:00 UTC and 10:00 in New York, which is what
    // the file must say. The end moves along from 10:00 to 11:00, so the call still lasts an hour.
    ASSERT_TRUE(SaveForm(source, WithStart(source.content, At(2024, 3, 12, 15), true), false));
    const std::string text = Read(path);
    EXPECT_NE(text.find("DTSTART;TZID=America/New_York:20240312T100000\r\n"), std::string::npos);
    EXPECT_NE(text.find("DTEND;TZID=America/New_York:20240312T110000\r\n"), std::string::npos);
}

TEST_F(FormSaveTest, ThisOccurrenceOnlyChangesThatOccurrence) {
    const auto path = Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    FormContent after = WithStart(source.content, At(2024, 3, 12, 20), false);
    after.fields.subject = u"Choir (late)";
    // The last argument says whether the change is meant for every occurrence; false keeps it to
    // the one the form was opened on.
    ASSERT_TRUE(SaveForm(source, after, false));
    // khal lists in UTC: Berlin is an hour ahead in March.
    EXPECT_EQ(Khal(),
              (std::vector<std::string>{"2024-03-05 18:00|Choir", "2024-03-12 19:00|Choir (late)",
                                        "2024-03-20 17:00|Choir (moved)"}));
    const std::string text = Read(path);
    // RECURRENCE-ID names the occurrence by the start the series gives it, 19:00, although it now
    // begins at 20:00. With the new time there it would no longer match an occurrence of the
    // series.
    EXPECT_NE(text.find("RECURRENCE-ID;TZID=Europe/Berlin:20240312T190000"), std::string::npos);
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20240305T190000"), std::string::npos);
}

TEST_F(FormSaveTest, EveryOccurrenceMovesTheSeriesAndKeepsItsExceptions) {
    Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    // The new time is set on the 12th, but the series takes over the shift of half an hour: the
    // 5th also goes from 19:00 to 18:30, which is 17:30 UTC.
    FormContent after = WithStart(source.content, At(2024, 3, 12, 18, 30), false);
    after.fields.location = u"Hall";
    // The weekday stays Tuesday, so the exceptions still belong to occurrences and can be kept.
    // The 26th is missing from the list below, so its cancellation has followed the series to the
    // new time.
    EXPECT_FALSE(DropsExceptions(source, after, true));
    ASSERT_TRUE(SaveForm(source, after, true));
    // The moved occurrence keeps its own time and subject and takes the
    // location, as it had the series' old one (none).
    EXPECT_EQ(
        Khal("{start}|{title}|{location}"),
        (std::vector<std::string>{"2024-03-05 17:30|Choir|Hall", "2024-03-12 17:30|Choir|Hall",
                                  "2024-03-20 17:00|Choir (moved)|Hall"}));
}

TEST_F(FormSaveTest, AChangedOccurrenceEditedForEveryOccurrenceTakesTheChangeToo) {
    Put("choir.ics", kRehearsals);
    // Opened through the changed occurrence, by its own subject and its moved start on Wednesday
    // the 20th.
    const FormSource source = Occurrence(u"Choir (moved)", Date(2024, 3, 20, 18));
    EXPECT_TRUE(source.changedOccurrence);
    FormContent after = source.content;
    after.fields.location = u"Hall";
    // Only the location differs from what was opened, so only that reaches the series. The subject
    // "Choir (moved)" and the Wednesday time belong to this occurrence and must not spread to the
    // others.
    ASSERT_TRUE(SaveForm(source, after, true));
    EXPECT_EQ(
        Khal("{start}|{title}|{location}"),
        (std::vector<std::string>{"2024-03-05 18:00|Choir|Hall", "2024-03-12 18:00|Choir|Hall",
                                  "2024-03-20 17:00|Choir (moved)|Hall"}));
}

TEST_F(FormSaveTest, ANewRepetitionReplacesTheExceptionsAndStartsOnItsFirstDay) {
    const auto path = Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    FormContent after = source.content;
    // The series started on Tuesday the 5th, which the new rule does not include, so its start
    // moves on to the first Thursday, the 7th. The count of 4 then gives the 7th, 14th, 21st and
    // 28th.
    after.pattern.dayOfWeekMask = olThursday;
    ASSERT_TRUE(DropsExceptions(source, after, true));
    // A repetition belongs to the series as a whole, so it is rewritten even though the argument
    // says this occurrence only.
    ASSERT_TRUE(SaveForm(source, after, false));
    EXPECT_EQ(Khal(),
              (std::vector<std::string>{"2024-03-07 18:00|Choir", "2024-03-14 18:00|Choir",
                                        "2024-03-21 18:00|Choir", "2024-03-28 18:00|Choir"}));
    const std::string text = Read(path);
    // Both exceptions named Tuesdays that the new rule no longer has, so neither kind may be left
    // in the file. Properties that the form does not know, such as the room colour, stay.
    EXPECT_EQ(text.find("RECURRENCE-ID"), std::string::npos);
    EXPECT_EQ(text.find("EXDATE"), std::string::npos);
    EXPECT_NE(text.find("X-ROOM-COLOUR:teal"), std::string::npos);
}

// Moving an occurrence to Wednesday: alone it is a changed occurrence; for
// every occurrence the series becomes Every Wednesday, which replaces its
// exceptions.
TEST_F(FormSaveTest, AnOccurrenceMovedToAnotherDayMovesTheSeriesRepetitionOnlyForAll) {
    for (const bool wholeSeries : {false, true}) {
        Put("choir.ics", kRehearsals);
        const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
        const FormContent after = WithStart(source.content, At(2024, 3, 13, 19), false);
        // Moving the day is not an edit of the repetition itself; whether the exceptions are lost
        // depends here on the answer about every occurrence.
        EXPECT_FALSE(RepetitionChanged(source, after));
        EXPECT_EQ(DropsExceptions(source, after, wholeSeries), wholeSeries);
        ASSERT_TRUE(SaveForm(source, after, wholeSeries));
        // The 12th becomes an exception on the 13th; the rehearsal already moved stays at 17:00
        // UTC and the 26th stays cancelled.
        const std::vector<std::string> alone = {"2024-03-05 18:00|Choir", "2024-03-13 18:00|Choir",
                                                "2024-03-20 17:00|Choir (moved)"};
        // The series now runs on Wednesdays from the 6th. The 20th is an ordinary rehearsal again
        // at 18:00 UTC, and the 27th takes place because the cancellation went with the other
        // exceptions.
        const std::vector<std::string> all = {"2024-03-06 18:00|Choir", "2024-03-13 18:00|Choir",
                                              "2024-03-20 18:00|Choir", "2024-03-27 18:00|Choir"};
        EXPECT_EQ(Khal(), wholeSeries ? all : alone);
        // The second round puts the file back and logs on again, so the first one's item and
        // session must be gone. The null keeps TearDown from releasing the item a second time.
        item_->Release();
        item_ = nullptr;
        LogOff();
    }
}

TEST_F(FormSaveTest, AnOccurrenceMadeOnceLeavesOneAppointmentOnItsDay) {
    const auto path = Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    const FormContent after = WithOccurs(source.content, Occurs::Once);
    // Without a repetition there is nothing left for exceptions to belong to, so they go even when
    // only this occurrence was meant.
    EXPECT_TRUE(DropsExceptions(source, after, false));
    ASSERT_TRUE(SaveForm(source, after, false));
    // The remaining appointment is on the day of the opened occurrence, the 12th, and not on the
    // 5th, where the series began.
    EXPECT_EQ(Khal(), (std::vector<std::string>{"2024-03-12 18:00|Choir"}));
    const std::string text = Read(path);
    EXPECT_EQ(text.find("RRULE:FREQ=WEEKLY"), std::string::npos);
    EXPECT_EQ(text.find("RECURRENCE-ID"), std::string::npos);
}

TEST_F(FormSaveTest, AReminderIsAnAlarmBeforeTheStart) {
    const auto path = Put("dentist.ics", Event("dentist",
                                               "DTSTART:20240312T080000Z\r\n"
                                               "DTEND:20240312T090000Z\r\n"
                                               "SUMMARY:Dentist\r\n"));
    const FormSource source = Single(u"Dentist");
    FormContent after = source.content;
    after.fields.reminderSet = true;
    // The reminder is held in minutes and written in minutes too: two hours become PT120M, with
    // the minus sign placing the alarm before the start.
    after.fields.reminderMinutes = 2 * 60;
    ASSERT_TRUE(SaveForm(source, after, false));
    const std::string text = Read(path);
    const std::size_t alarm = text.find("BEGIN:VALARM\r\n");
    ASSERT_NE(alarm, std::string::npos);
    // The search begins at the alarm, so a match must come after its BEGIN line.
    EXPECT_NE(text.find("TRIGGER:-PT120M\r\n", alarm), std::string::npos);
    EXPECT_EQ(Khal("{title}|{alarm-symbol}"), (std::vector<std::string>{"Dentist| ⏰"}));
}

// Every line the form did not mean to change stays byte for byte.
TEST_F(FormSaveTest, OnlyTheChangedLinesChange) {
    // The lines are awkward on purpose for a writer that would parse and format everything again:
    // a quoted colon, double and trailing spaces, lower-case names, a folded description and an
    // alarm of another kind.
    const std::string before =
        Event("odd",
              "DTSTART;TZID=Europe/Berlin:20240312T090000\r\n"
              "DTEND;TZID=Europe/Berlin:20240312T100000\r\nSUMMARY:Review\r\n"
              "X-UNKNOWN;X-P=\"a:b\":keep  me \r\nattendee;cn=Zoe:MAILTO:zoe@example.org\r\n"
              "DESCRIPTION:first line that is long enough to be folded by any writer at th\r\n"
              " e seventy-fifth octet\r\n"
              "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n");
    const auto path = Put("odd.ics", before);
    const FormSource source = Single(u"Review");
    FormContent after = source.content;
    after.fields.location = u"Room 4";
    after.fields.subject = u"Review, final";
    ASSERT_TRUE(SaveForm(source, after, false));
    std::string expected = before;
    // The 16 characters are "SUMMARY:Review" and its line end. In the new line the comma is
    // written with a backslash, as iCalendar text requires.
    expected.replace(expected.find("SUMMARY:Review\r\n"), 16,
                     "SUMMARY:Review\\, final\r\nLOCATION:Room 4\r\n");
    const std::string text = Read(path);
    // The location may join the event anywhere among its properties.
    std::string withoutLocation = text;
    // The 17 characters are the location with its line end. If the line were missing, find would
    // give npos and erase would throw, which fails the test.
    withoutLocation.erase(withoutLocation.find("LOCATION:Room 4\r\n"), 17);
    std::string expectedWithout = expected;
    expectedWithout.erase(expectedWithout.find("LOCATION:Room 4\r\n"), 17);
    // Differences in what WithoutChangeStamps removes do not count; the rest has to match exactly
    // and in the same order.
    EXPECT_EQ(WithoutChangeStamps(withoutLocation), WithoutChangeStamps(expectedWithout));
}

TEST_F(FormSaveTest, AnUnnamedAppointmentIsSavedAsNoSubjectWhenTheUserSavesIt) {
    const std::string text = Event("blank",
                                   "DTSTART:20240312T080000Z\r\n"
                                   "DTEND:20240312T090000Z\r\n");
    const auto path = Put("blank.ics", text);
    // The event has no SUMMARY line at all, which reads as an empty subject.
    const FormSource source = Single(u"");
    // Closed unchanged: nothing is written.
    ASSERT_TRUE(SaveNoSubject(source));
    EXPECT_EQ(Read(path), text);
    FormContent after = source.content;
    after.fields.location = u"Room 4";
    // SavedContent fills in the missing subject, and its result is what goes to SaveForm, so the
    // name is written together with the location.
    EXPECT_EQ(SavedContent(after).fields.subject, u"No subject");
    ASSERT_TRUE(SaveForm(source, SavedContent(after), false));
    EXPECT_NE(Read(path).find("SUMMARY:No subject\r\n"), std::string::npos);
    EXPECT_EQ(Khal("{title}"), (std::vector<std::string>{"No subject"}));
    // The item that was opened must give the new subject without being fetched again. The string
    // belongs to the caller and is freed below.
    BSTR subject = nullptr;
    item_->get_Subject(&subject);
    EXPECT_EQ(std::u16string(subject), u"No subject");  // the caller reads it back
    SysFreeString(subject);
}

TEST_F(FormSaveTest, NothingChangedWritesNothing) {
    const auto path = Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    const auto stamp = std::filesystem::last_write_time(path);
    FormContent after = WithOccurs(source.content, Occurs::Weekly);  // the same repetition again
    EXPECT_FALSE(ContentChanged(source, after));
    // The call still reports success, since having nothing to write is not a failure.
    ASSERT_TRUE(SaveForm(source, after, true));
    EXPECT_EQ(Read(path), kRehearsals);
    // Equal text alone would also pass if the same bytes had been written again; the unchanged
    // file time shows that the file was left alone.
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST_F(FormSaveTest, AnotherCalendarMovesTheWholeSeriesWithTheOccurrencesChange) {
    std::filesystem::create_directories(calendar_ / "work");
    // The displayname file holds the name shown to the user, while FormContent names a calendar by
    // its folder, "work". The stream is a temporary and closes at the end of the statement, before
    // the session reads the folder.
    std::ofstream(calendar_ / "work" / "displayname") << "Work";
    const auto path = Put("choir.ics", kRehearsals);
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    EXPECT_EQ(source.content.calendar, "home");
    EXPECT_FALSE(source.readOnly);
    FormContent after = source.content;
    after.calendar = "work";
    EXPECT_TRUE(ContentChanged(source, after));
    // The calendar is not one of the fields: choosing another one counts as a change of the
    // content, but leaves no field to write.
    EXPECT_FALSE(FieldsChanged(source, after));
    EXPECT_TRUE(MovesSeries(source, after));
    // The series and its changed occurrences share one file, so the whole file moves even though
    // the argument says this occurrence only. With no field changed it arrives byte for byte.
    ASSERT_TRUE(SaveForm(source, after, false));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Read(calendar_ / "work" / "choir.ics"), kRehearsals);
    // With a change of its own: written first, then moved.
    item_->Release();
    // The item was released just before because Occurrence overwrites item_ without releasing it.
    // The series is opened afresh, so the source describes the file in its new place.
    const FormSource moved = Occurrence(u"Choir", Date(2024, 3, 12, 19));
    EXPECT_EQ(moved.content.calendar, "work");
    after = moved.content;
    after.calendar = "home";
    after.fields.location = u"Crypt";
    // The location is written for the 12th alone, while the move back to "home" again takes the
    // whole series; the listing shows "Crypt" in one row and the other two empty.
    ASSERT_TRUE(SaveForm(moved, after, false));
    EXPECT_FALSE(std::filesystem::exists(calendar_ / "work" / "choir.ics"));
    EXPECT_EQ(Khal("{start}|{title}|{location}"),
              (std::vector<std::string>{"2024-03-05 18:00|Choir|", "2024-03-12 18:00|Choir|Crypt",
                                        "2024-03-20 17:00|Choir (moved)|"}));
}

TEST_F(FormSaveTest, ANewAppointmentIsMadeInTheChosenCalendar) {
    std::filesystem::create_directories(calendar_ / "work");
    // There is no file to put first, so the test logs on itself, after both calendar folders
    // exist.
    LogOn();
    IDispatch* created = nullptr;
    ASSERT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
    // The reference that CreateItem returned passes to item_, and TearDown releases it.
    item_ = static_cast<IAppointment*>(created);
    const FormSource source = ReadFormSource(item_);
    EXPECT_EQ(source.content.calendar, "home");  // the default: the first by name
    FormContent after = source.content;
    after.fields.subject = u"Planning";
    after.calendar = "work";
    ASSERT_TRUE(SaveForm(source, after, false));
    // Exactly one file means that nothing was left behind in the default calendar on the way to
    // the chosen one.
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(Files()[0].parent_path(), calendar_ / "work");
}

TEST_F(FormSaveTest, AReadOnlyCalendarsAppointmentHasNoEditor) {
    std::filesystem::create_directories(calendar_ / "holidays");
    std::ofstream(calendar_ / "holidays" / "displayname") << "Holidays";
    Write("holidays/may.ics", Event("may", "DTSTART;VALUE=DATE:20240501\r\nSUMMARY:May Day\r\n"));
    LogOn();
    ICalendars* calendars = nullptr;
    ASSERT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
    // The calendar is named by its folder, not by its display name. The string stays the caller's
    // and is freed after the call.
    BSTR folder = SysAllocString(u"holidays");
    ASSERT_EQ(calendars->SetReadOnly(folder, VARIANT_TRUE), S_OK);
    SysFreeString(folder);
    calendars->Release();
    // The holiday is in May, outside the month that Single searches, so the item is fetched
    // directly.
    item_ = ItemFromOid(OidOf(u"May Day", Between(2024, 5, 1, 2024, 5, 1)));
    const FormSource source = ReadFormSource(item_);
    EXPECT_TRUE(source.readOnly);
    const std::vector<CardLine> lines = CardLines(source, source.content);
    // The line may stand anywhere on the card. It shows the display name "Holidays", not the
    // folder's "holidays".
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CardLine& line) {
        return line.text == u"Calendar: Holidays";
    }));
}

struct CheckCase {
    LocalSeconds start, end;
    bool allDay;
    const char* problem;  // null: accepted
};

// A timed appointment may end at the moment it starts. An all-day end is the day after the last
// one, so 12 to 13 March is the single day of the 12th, while 12 to 12 March would end before it
// began.
TEST(FormChecks, RefuseEndsBeforeStartsNamingTheField) {
    const CheckCase cases[] = {
        {At(2024, 3, 12, 9), At(2024, 3, 12, 8), false, "Ends: the end is before the start."},
        {At(2024, 3, 12, 9), At(2024, 3, 12, 9), false, nullptr},
        {At(2024, 3, 12), At(2024, 3, 12), true, "Ends: the end date is before the start date."},
        {At(2024, 3, 12), At(2024, 3, 13), true, nullptr},
    };
    for (const CheckCase& c : cases) {
        FormContent content;
        content.fields.start = c.start;
        content.fields.end = c.end;
        content.fields.allDay = c.allDay;
        const std::optional<FormProblem> problem = CheckForm(content);
        // An accepted form and a null problem both become an empty string, so one comparison
        // covers both outcomes.
        EXPECT_EQ(problem ? device::ToUtf8(problem->message) : "", c.problem ? c.problem : "");
    }
}

TEST(FormChecks, RefuseARepetitionThatNeverOccurs) {
    FormContent content;
    content.fields.start = At(2024, 3, 12, 9);
    content.fields.end = At(2024, 3, 12, 10);
    // The yearly pattern made from a start on 12 March does occur, so the form is accepted until
    // the day is changed.
    content = WithOccurs(content, Occurs::Yearly);
    EXPECT_FALSE(CheckForm(content));
    // 30 February is in no year, so the rule has no occurrence at all.
    content.pattern.dayOfMonth = 30;
    content.pattern.monthOfYear = 2;
    // This has to stop the test when there is no problem, because the next line reads the message
    // out of the optional.
    ASSERT_TRUE(CheckForm(content));
    EXPECT_EQ(device::ToUtf8(CheckForm(content)->message), "Occurs: this repetition never occurs.");
}

}  // namespace

namespace {

// A new appointment is created and saved before the form opens on it, as
// the program's New command does.
TEST_F(FormSaveTest, ANewAppointmentSavedBeforeTheFormIsWrittenInTheSystemsZone) {
    LogOn();
    IDispatch* created = nullptr;
    ASSERT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
    item_ = static_cast<IAppointment*>(created);
    BSTR empty = SysAllocString(u"");
    item_->put_Subject(empty);
    SysFreeString(empty);
    // 12:00 in Berlin is 11:00 UTC, the start that khal lists below.
    item_->put_Start(Date(2024, 3, 12, 12));
    item_->put_End(Date(2024, 3, 12, 12, 30));
    // The first save creates the file, so the form then opens on a stored appointment and its own
    // save is a change to it. The single row in khal's list shows that no second appointment came
    // of it.
    ASSERT_EQ(item_->Save(), S_OK);
    const FormSource source = ReadFormSource(item_);
    FormContent after = source.content;
    after.fields.subject = u"Band practice";
    ASSERT_TRUE(SaveForm(source, after, false));
    EXPECT_EQ(Khal("{start}|{title}"),
              (std::vector<std::string>{"2024-03-12 11:00|Band practice"}));
    const std::string text = Read(Files().at(0));
    // The time is written with the system's zone by name, not as a UTC time ending in Z.
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20240312T120000"), std::string::npos);
}

}  // namespace

namespace {

// What the form opened, and what a sync wrote into the file meanwhile (as
// vdirsyncer does: a new file renamed over the old one).
const std::string kOpened = Event("sync",
                                  "DTSTART:20240312T080000Z\r\nDTEND:20240312T090000Z\r\n"
                                  "SUMMARY:Review\r\nLOCATION:Room 1\r\n");

// The temporary file is in the same folder, so the rename stays within one file system and
// replaces the old file in one step. The stream closes at the end of its statement, so the text is
// complete before the rename; binary mode leaves the line ends as given.
void WriteAsASync(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.parent_path() / ".sync.tmp";
    std::ofstream(temporary, std::ios::binary) << text;
    std::filesystem::rename(temporary, path);
}

// Changes the first match in a copy of the text. The searched text must be there: otherwise find
// gives npos and replace throws, which fails the test instead of going on with unchanged input.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

}  // namespace

// A sync that lands while the form is open: fields only one side changed
// are merged; a field both changed is asked about and written only as the
// answer says; nothing of the other side is lost without that answer.
TEST_F(FormSaveTest, AChangeByAnotherProgramMeanwhileIsMergedOrAskedAbout) {
    // One row of the table. The form always sets the location to "Room 9" and the subject to
    // "Review, final"; the row says what the sync did, how a conflict is answered and what must
    // come out.
    struct Case {
        const char* what;
        const char* theirLocation;  // the sync's location
        OnConflict choice;
        bool saved;
        std::uint32_t conflicts;
        const char* subject;  // khal's title afterwards
        const char* location;
    };
    // "Room 1" is the location the form opened, so in the first row the sync has not touched it
    // and there is no conflict. In the others it differs from both "Room 1" and "Room 9". A
    // conflict is reported only where the answer is still open; once it is given, the result is 0.
    const Case cases[] = {
        {"different fields", "Room 1", OnConflict::kAsk, true, 0, "Review, final", "Room 9"},
        {"the same field, asked", "Room 2", OnConflict::kAsk, false, kLocationField, "Review",
         "Room 2"},
        {"the same field, theirs kept", "Room 2", OnConflict::kKeepTheirs, true, 0, "Review, final",
         "Room 2"},
        {"the same field, mine kept", "Room 2", OnConflict::kKeepMine, true, 0, "Review, final",
         "Room 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from an empty home calendar and a new session, so nothing written or
        // cached in one row can reach the next.
        LogOff();
        if (item_) item_->Release();
        item_ = nullptr;
        std::filesystem::remove_all(calendar_ / "home");
        std::filesystem::create_directories(calendar_ / "home");
        const auto path = Put("sync.ics", kOpened);
        const FormSource source = Single(u"Review");
        // The sync changes the notes, and the location when the case says so.
        std::string theirs =
            Replaced(kOpened, "LOCATION:Room 1", std::string("LOCATION:") + c.theirLocation);
        // The notes are a field the form leaves alone, so they must survive in every row, also
        // where the user's own location wins.
        theirs = Replaced(theirs, "SUMMARY:Review\r\n", "SUMMARY:Review\r\nDESCRIPTION:Agenda\r\n");
        WriteAsASync(path, theirs);
        FormContent after = source.content;
        after.fields.location = u"Room 9";
        after.fields.subject = u"Review, final";
        std::uint32_t conflicts = 0;
        // While a question is open nothing at all is written, not even the subject, which had no
        // conflict; the file must still be the sync's text.
        EXPECT_EQ(SaveForm(source, after, false, c.choice, &conflicts), c.saved);
        EXPECT_EQ(conflicts, c.conflicts);
        if (!c.saved) {
            EXPECT_EQ(Read(path), theirs);
        }
        EXPECT_EQ(Khal("{title}|{location}|{description}"),
                  std::vector<std::string>{std::string(c.subject) + "|" + c.location + "|Agenda"});
    }
}

TEST_F(FormSaveTest, AnAppointmentDeletedMeanwhileIsNotWrittenAgain) {
    const auto path = Put("sync.ics", kOpened);
    const FormSource source = Single(u"Review");
    std::filesystem::remove(path);
    FormContent after = source.content;
    after.fields.subject = u"Review, final";
    std::uint32_t conflicts = 0;
    // A deleted appointment fails with no conflicting fields, which sets it apart from a conflict
    // the user could settle. Writing it anyway would bring back what the other side had removed.
    EXPECT_FALSE(SaveForm(source, after, false, OnConflict::kAsk, &conflicts));
    EXPECT_EQ(conflicts, 0u);
    EXPECT_TRUE(Files().empty());
}

// A subject saved for every occurrence reaches the changed occurrences that
// still had the series' subject, also one moved to an earlier day; one with
// a subject of its own keeps it.
TEST_F(FormSaveTest, EveryOccurrenceReachesTheChangedOccurrencesThatHeldTheOldValue) {
    // The searched text matches only at the end of the file, because the first END:VEVENT is
    // followed by another event. The addition therefore becomes the third event, a second changed
    // occurrence of the series.
    std::string rehearsals = kRehearsals;
    // The 12th moved a day earlier, keeping the series' subject.
    rehearsals = Replaced(rehearsals, "END:VEVENT\r\nEND:VCALENDAR",
                          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\n"
                          "RECURRENCE-ID;TZID=Europe/Berlin:20240312T190000\r\n"
                          "DTSTART;TZID=Europe/Berlin:20240311T190000\r\n"
                          "DTEND;TZID=Europe/Berlin:20240311T210000\r\nSUMMARY:Choir\r\n"
                          "X-KEPT:yes\r\nEND:VEVENT\r\nEND:VCALENDAR");
    Put("choir.ics", rehearsals);
    // Opened on the 5th, an ordinary occurrence, so the changed ones are reached only through the
    // series.
    const FormSource source = Occurrence(u"Choir", Date(2024, 3, 5, 19));
    FormContent after = source.content;
    after.fields.subject = u"Rehearsal";
    ASSERT_TRUE(SaveForm(source, after, true));
    // The rehearsal on the 11th still had "Choir", the series' old subject, and takes the new one
    // at its own time. "Choir (moved)" differs from the old subject and stays.
    EXPECT_EQ(Khal(),
              (std::vector<std::string>{"2024-03-05 18:00|Rehearsal", "2024-03-11 18:00|Rehearsal",
                                        "2024-03-20 17:00|Choir (moved)"}));
    // The changed occurrence is edited in place: a property of its own that the form does not know
    // is still there.
    EXPECT_NE(Read(calendar_ / "home" / "choir.ics").find("X-KEPT:yes\r\n"), std::string::npos);
}
