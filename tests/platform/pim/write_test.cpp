/*
 * Checks that changes made through the appointment interfaces reach the iCalendar files correctly
 * and leave the rest of those files alone. A typical test puts an .ics file into calendar_, logs
 * on, finds an item through OidOf and ItemFromOid, changes it and calls Save or Delete. It then
 * judges the result twice over: by the raw text from Read, and by what Query lists. Where a test
 * logs off and on again, the second listing has to come from what was stored and not from the
 * earlier session. Dates passed in and read back are local time in Europe/Berlin, while the files
 * may use other zones.
 */
#include "platform/cedb/cedb.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/hostile_calendars.h"

namespace {

using WriteTest = PimTest;

// Packed with content an appointment has no plain field for: a Windows zone name, X- properties
// inside the event, the alarm and the calendar, an escaped comma and an attendee with parameters.
// CATEGORIES is split over two lines on purpose, so that a writer which merges them shows up as a
// difference. A test that edits this text has to keep the CRLF line ends, because the comparison
// covers them.
const std::string kForeignFile =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nX-WR-CALNAME:Work\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\n"
    "DTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
    "DTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:foreign-1\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=W. Europe Standard Time:20240610T090000\r\n"
    "DTEND;TZID=W. Europe Standard Time:20240610T100000\r\n"
    "SUMMARY:Planning\r\nX-CUSTOM:keep\\, exactly\r\n"
    "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.org\r\n"
    "CATEGORIES:Work\r\nCATEGORIES:Team\r\n"
    "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT10M\r\nX-ALARM-NOTE:loud\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nX-UNKNOWN-TAIL:stays\r\nEND:VCALENDAR\r\n";

// The caller owns the string and frees it with SysFreeString. Several tests free it straight after
// the put call and before Save, so an item has to keep its own copy.
BSTR Text(const char16_t* text) { return SysAllocString(text); }

// Goes from no change to one change: first a save that must not touch the file, then a new subject
// that may alter the SUMMARY line and nothing else but change stamps.
TEST_F(WriteTest, AnEditChangesOnlyItsOwnLines) {
    Write("foreign-1.ics", kForeignFile);
    LogOn();
    IAppointment* item = ItemFromOid(OidOf(u"Planning", Between(2024, 6, 10, 2024, 6, 10)));
    ASSERT_NE(item, nullptr);
    BSTR categories = nullptr;
    item->get_Categories(&categories);
    // The two CATEGORIES lines, Work and Team, come back as one list joined by a comma and a
    // space.
    EXPECT_EQ(std::u16string(categories), u"Work, Team");
    SysFreeString(categories);
    LONG minutes = 0;
    item->get_ReminderMinutesBeforeStart(&minutes);
    // Taken from the alarm's TRIGGER:-PT10M, ten minutes before the start.
    EXPECT_EQ(minutes, 10);
    // Saving an unchanged item, or one set to what it already holds, writes nothing.
    const auto before = std::filesystem::last_write_time(calendar_ / "foreign-1.ics");
    BSTR same = Text(u"Planning");
    item->put_Subject(same);
    // A changed item still holds every other field it was read with.
    item->get_Categories(&categories);
    EXPECT_EQ(std::u16string(categories), u"Work, Team");
    SysFreeString(categories);
    item->get_ReminderMinutesBeforeStart(&minutes);
    EXPECT_EQ(minutes, 10);
    EXPECT_EQ(item->Save(), S_OK);
    // The modification time is compared and not the text, because rewriting the file with
    // identical bytes would also count as a write.
    EXPECT_EQ(std::filesystem::last_write_time(calendar_ / "foreign-1.ics"), before);

    BSTR subject = Text(u"Planning, revised");
    item->put_Subject(subject);
    ASSERT_EQ(item->Save(), S_OK);
    std::string expected = kForeignFile;
    // The 16 characters replaced are SUMMARY: and Planning, eight each. The comma in the new
    // subject gains a backslash, since a bare comma is a separator in iCalendar text.
    expected.replace(expected.find("SUMMARY:Planning"), 16, "SUMMARY:Planning\\, revised");
    EXPECT_EQ(WithoutChangeStamps(Read(calendar_ / "foreign-1.ics")),
              WithoutChangeStamps(expected));
    // The edit went into the file the item came from; no second file appeared beside it.
    EXPECT_EQ(Files().size(), 1u);
    SysFreeString(subject);
    SysFreeString(same);
    item->Release();
}

// Follows a new item from CreateItem to its first file: which folder it lands in, how the file is
// named, which zone it is written in, and whether a new session lists it again.
TEST_F(WriteTest, NewItemsGetTheirOwnFileInTheSystemZone) {
    // b-work is created before a-home, so the expected choice of a-home below follows the order of
    // names and not the order of creation.
    std::filesystem::create_directories(calendar_ / "b-work");
    std::filesystem::create_directories(calendar_ / "a-home");
    LogOn();
    IDispatch* created = nullptr;
    ASSERT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
    auto* item = static_cast<IAppointment*>(created);
    BSTR subject = Text(u"Dentist");
    item->put_Subject(subject);
    item->put_Start(Date(2024, 7, 1, 9));
    item->put_End(Date(2024, 7, 1, 10, 30));
    ASSERT_EQ(item->Save(), S_OK);
    LONG oid = 0;
    item->get_Oid(&oid);
    // Saving is what gives the item its identifier; an unsaved one reports 0, as the test of
    // copies checks.
    EXPECT_NE(oid, 0);
    const std::vector<std::filesystem::path> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path().filename(), "a-home");
    const std::string text = Read(files[0]);
    // The file name without its extension is the event's UID, so the two have to be made together.
    EXPECT_NE(text.find("UID:" + files[0].stem().string() + "\r\n"), std::string::npos);
    // The zone definition has to travel with the event, because DTSTART refers to it by the same
    // TZID.
    EXPECT_NE(text.find("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20240701T090000"), std::string::npos);
    EXPECT_EQ(text.find("freeassociation"), std::string::npos);
    // As the UID doubles as a file name, it is held to ASCII-style letters, digits and the four
    // marks listed, which leaves out path separators and spaces.
    for (char ch : files[0].stem().string())
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) ||
                    std::string("_.-+").find(ch) != std::string::npos);
    // A fresh session makes the listing depend on the saved file, not on the object still held
    // here.
    LogOff();
    LogOn();
    const std::vector<Listed> listed = Query(Between(2024, 7, 1, 2024, 7, 1));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].subject, u"Dentist");
    EXPECT_DOUBLE_EQ(listed[0].end, Date(2024, 7, 1, 10, 30));
    SysFreeString(subject);
    item->Release();
}

// A time saved into a file's own zone, a millennium on, is written on that
// zone's clock and reads back as the time saved.
TEST_F(WriteTest, AFarTimeSavedInTheFilesZoneReadsBackAsSaved) {
    Write("far.ics", Event("far",
                           "DTSTART;TZID=Asia/Kolkata:30000701T183000\r\n"
                           "DTEND;TZID=Asia/Kolkata:30000701T193000\r\nSUMMARY:Far\r\n"));
    LogOn();
    const std::vector<Listed> before = Query(Between(3000, 7, 1, 3000, 7, 1));
    ASSERT_EQ(before.size(), 1u);
    // 18:30 in Kolkata is 13:00 UTC at +05:30, and 15:00 in Berlin at +02:00. Summer time
    // therefore has to apply in the year 3000 too.
    EXPECT_DOUBLE_EQ(before[0].start, Date(3000, 7, 1, 15));
    IAppointment* item = ItemFromOid(OidOf(u"Far", Between(3000, 7, 1, 3000, 7, 1)));
    ASSERT_NE(item, nullptr);
    item->put_Start(Date(3000, 7, 1, 16));
    item->put_End(Date(3000, 7, 1, 17, 30));
    ASSERT_EQ(item->Save(), S_OK);
    item->Release();
    const std::string text = Read(calendar_ / "far.ics");
    // The new start of 16:00 in Berlin is 14:00 UTC, which is 19:30 in Kolkata. The end goes the
    // same way: 17:30, 15:30 UTC, 21:00. The file keeps its own zone instead of taking over the
    // system's.
    EXPECT_NE(text.find("DTSTART;TZID=Asia/Kolkata:30000701T193000\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("DTEND;TZID=Asia/Kolkata:30000701T210000\r\n"), std::string::npos) << text;
    LogOff();
    LogOn();
    const std::vector<Listed> after = Query(Between(3000, 7, 1, 3000, 7, 1));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(after[0].start, Date(3000, 7, 1, 16));
    EXPECT_DOUBLE_EQ(after[0].end, Date(3000, 7, 1, 17, 30));
}

void WriteWeekly(WriteTest& test) {
    // Six Tuesdays at 11:00: 5, 12, 19 and 26 March, then 2 and 9 April 2024. Berlin changes to
    // summer time on 31 March, so the run spans both offsets, and an error of one hour would show
    // in the last two. X-KEEP stands for a property the appointment does not know.
    test.Write("weekly.ics", Event("weekly",
                                   "DTSTART;TZID=Europe/Berlin:20240305T110000\r\n"
                                   "DTEND;TZID=Europe/Berlin:20240305T120000\r\n"
                                   "RRULE:FREQ=WEEKLY;COUNT=6\r\nSUMMARY:Weekly\r\n"
                                   "X-KEEP:this\r\n"));
}

// Finds the occurrence by its local start, which must match to the minute the time the rule gives
// it. The series must not be null. The pattern is released before returning, so the occurrence has
// to live on without it, and the caller releases the occurrence. The result stays null if
// GetOccurrence sets nothing, which is why most callers assert on it.
IAppointment* Occurrence(WriteTest&, IAppointment* series, DATE start) {
    IRecurrencePattern* pattern = nullptr;
    series->GetRecurrencePattern(&pattern);
    IAppointment* occurrence = nullptr;
    pattern->GetOccurrence(start, &occurrence);
    pattern->Release();
    return occurrence;
}

TEST_F(WriteTest, OccurrencesChangeAndDeleteOnThemselves) {
    WriteWeekly(*this);
    LogOn();
    const LONG oid = OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5));
    IAppointment* series = ItemFromOid(oid);
    IAppointment* second = Occurrence(*this, series, Date(2024, 3, 12, 11));
    ASSERT_NE(second, nullptr);
    // Deleting one occurrence leaves the series in place and records the day as an EXDATE, checked
    // below.
    EXPECT_EQ(second->Delete(), S_OK);
    IAppointment* third = Occurrence(*this, series, Date(2024, 3, 19, 11));
    ASSERT_NE(third, nullptr);
    third->put_Start(Date(2024, 3, 20, 15));
    ASSERT_EQ(third->Save(), S_OK);
    const std::string text = Read(calendar_ / "weekly.ics");
    EXPECT_NE(text.find("EXDATE;TZID=Europe/Berlin:20240312T110000"), std::string::npos) << text;
    // The changed occurrence is still identified by the start the rule gave it, 19 March at 11:00,
    // although it now takes place on 20 March at 15:00. Without that link the rule would produce
    // the 19 March meeting as well.
    EXPECT_NE(text.find("RECURRENCE-ID;TZID=Europe/Berlin:20240319T110000"), std::string::npos);
    // The search starts at RECURRENCE-ID, so a copy of X-KEEP that stands before it does not
    // count: the changed occurrence needs the unknown property too.
    EXPECT_NE(text.find("X-KEEP:this", text.find("RECURRENCE-ID")), std::string::npos);
    std::vector<DATE> starts;
    for (const Listed& row : Query(Between(2024, 3, 1, 2024, 4, 30))) starts.push_back(row.start);
    // Six occurrences less the deleted 12 March leave five, with 19 March listed under its new day
    // and hour.
    const std::vector<DATE> expected = {Date(2024, 3, 5, 11), Date(2024, 3, 20, 15),
                                        Date(2024, 3, 26, 11), Date(2024, 4, 2, 11),
                                        Date(2024, 4, 9, 11)};
    EXPECT_EQ(starts, expected);
    // The series goes as a whole.
    EXPECT_EQ(series->Delete(), S_OK);
    // The file held nothing but this series, so deleting the series removes the file, exceptions
    // included.
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(ItemFromOid(oid), nullptr);
    // Deleting an item does not release its object; the references taken above are still owned
    // here.
    for (IAppointment* object : {series, second, third}) object->Release();
}

// EXDATE and RECURRENCE-ID name occurrences by their start. When the series moves from 11:00 to
// 9:30 they have to move too, or they would match nothing: 12 March would return, and 19 March
// would appear next to its replacement.
TEST_F(WriteTest, ASeriesMovedToAnotherHourTakesItsExceptionsAlong) {
    WriteWeekly(*this);
    LogOn();
    IAppointment* series = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    IAppointment* second = Occurrence(*this, series, Date(2024, 3, 12, 11));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Delete(), S_OK);
    IAppointment* third = Occurrence(*this, series, Date(2024, 3, 19, 11));
    ASSERT_NE(third, nullptr);
    third->put_Start(Date(2024, 3, 20, 15));
    ASSERT_EQ(third->Save(), S_OK);
    series->Release();
    // Fetched anew, so that the move starts from the series as it stands after the delete and the
    // changed occurrence were written.
    series = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    series->put_Start(Date(2024, 3, 5, 9, 30));
    ASSERT_EQ(series->Save(), S_OK);
    std::vector<DATE> starts;
    for (const Listed& row : Query(Between(2024, 3, 1, 2024, 4, 30))) starts.push_back(row.start);
    // The rule's own occurrences move to 9:30, 12 March stays away, and the changed one keeps 20
    // March at 15:00 because that time was set for it alone.
    const std::vector<DATE> expected = {Date(2024, 3, 5, 9, 30), Date(2024, 3, 20, 15),
                                        Date(2024, 3, 26, 9, 30), Date(2024, 4, 2, 9, 30),
                                        Date(2024, 4, 9, 9, 30)};
    EXPECT_EQ(starts, expected) << Read(calendar_ / "weekly.ics");
    for (IAppointment* object : {series, second, third}) object->Release();
}

// Invitations from Outlook name their zone only in the file, under a name
// no zone database knows.
struct FileZoneCase {
    std::string tzid;       // as the file's VTIMEZONE names it
    std::string reference;  // as a TZID parameter writes it
    std::string rules;      // its STANDARD and DAYLIGHT
    // Local hours: the series' start, its occurrences of 12 March, of the
    // rest of March and of 9 April after it moves two hours later, the
    // changed one of 2 April.
    int start, deleted, movedMarch, movedApril, changed;
};

// The hours are Berlin's. The first case has Berlin's own rules, so 11:00 stays 11 and two hours
// later is 13 all through. In the second, 11:00 in New York on 5 March is 16:00 UTC, or 17 in
// Berlin. By 12 March New York is on summer time and Berlin is not, which gives 16. On 2 April
// both are, so it is 17 again. Moved to 13:00 in New York, the series falls at 18 in late March
// and at 19 on 9 April.
const std::vector<FileZoneCase> kFileZones = {
    {"Customized Time Zone", "Customized Time Zone",
     "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
     "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
     "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
     "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n",
     11, 11, 13, 13, 11},
    // New York's rules, under a name that has to be quoted; its summer time
    // starts three weeks before Berlin's.
    {"(UTC-05:00) Eastern Time (US & Canada)", "\"(UTC-05:00) Eastern Time (US & Canada)\"",
     "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
     "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
     "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
     "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n",
     17, 16, 18, 19, 17},
};

// A content line of a time in the case's zone, on a day of 2024.
std::string ZonedLine(const FileZoneCase& zone, const std::string& name, const std::string& time) {
    // Takes the reference and not the plain name, because a colon as in (UTC-05:00) would end the
    // parameter unless the name is quoted. For DTSTART and 0305T110000 the line ends in
    // :20240305T110000.
    return name + ";TZID=" + zone.reference + ":2024" + time + "\r\n";
}

// Builds two events with one UID: the weekly series, and a changed occurrence tied to it by
// RECURRENCE-ID. That occurrence keeps the hour the rule gives it and differs only in its summary,
// so its own time and the time it stands for are equal until the series moves. The VTIMEZONE takes
// the unquoted name, as a property value needs no quotes.
std::string FileZoneSeries(const FileZoneCase& zone) {
    const std::string event = "BEGIN:VEVENT\r\nUID:custom-1\r\nDTSTAMP:20240101T000000Z\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTIMEZONE\r\nTZID:" +
           zone.tzid + "\r\n" + zone.rules + "END:VTIMEZONE\r\n" + event +
           ZonedLine(zone, "DTSTART", "0305T110000") + ZonedLine(zone, "DTEND", "0305T120000") +
           "RRULE:FREQ=WEEKLY;COUNT=6\r\nSUMMARY:Review\r\nEND:VEVENT\r\n" + event +
           ZonedLine(zone, "RECURRENCE-ID", "0402T110000") +
           ZonedLine(zone, "DTSTART", "0402T110000") + ZonedLine(zone, "DTEND", "0402T120000") +
           "SUMMARY:Review, moved room\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Runs three steps on one file per case: rename the changed occurrence, delete another one, then
// move the whole series. The later checks build on the earlier steps, so their order matters.
TEST_F(WriteTest, AChangedOccurrenceInTheFilesOwnZoneEditsInPlace) {
    for (const FileZoneCase& zone : kFileZones) {
        SCOPED_TRACE(zone.tzid);
        // The session ends before the folder is emptied, so nothing read in the previous case
        // carries over into this one. In the first round this runs before the test has logged on.
        LogOff();
        std::filesystem::remove_all(calendar_);
        std::filesystem::create_directories(calendar_);
        const std::string file = FileZoneSeries(zone);
        Write("custom-1.ics", file);
        LogOn();
        IAppointment* series = ItemFromOid(OidOf(u"Review", Between(2024, 3, 5, 2024, 3, 5)));
        ASSERT_NE(series, nullptr);
        IAppointment* changed = Occurrence(*this, series, Date(2024, 4, 2, zone.changed));
        ASSERT_NE(changed, nullptr);
        BSTR subject = Text(u"Review, new room");
        changed->put_Subject(subject);
        SysFreeString(subject);
        EXPECT_EQ(changed->Save(), S_OK);
        changed->Release();
        std::string expected = file;
        // The 26 characters are the whole old summary line without its line end. The old text has
        // a bare comma, and the rewritten one is escaped.
        expected.replace(expected.find("SUMMARY:Review, moved room"), 26,
                         "SUMMARY:Review\\, new room");
        EXPECT_EQ(WithoutChangeStamps(Read(calendar_ / "custom-1.ics")),
                  WithoutChangeStamps(expected));
        // 12 March is asked for by its Berlin hour, 16 in the New York case, since callers deal in
        // local time whatever zone the file uses.
        IAppointment* deleted = Occurrence(*this, series, Date(2024, 3, 12, zone.deleted));
        ASSERT_NE(deleted, nullptr);
        EXPECT_EQ(deleted->Delete(), S_OK);
        deleted->Release();

        // The series two hours later: the changed occurrence keeps its own
        // time and still names its occurrence, written in the file's zone.
        series->Release();
        series = ItemFromOid(OidOf(u"Review", Between(2024, 3, 5, 2024, 3, 5)));
        // The shift is made in Berlin time but has to come out as two hours in the file's zone: 17
        // becomes 19 on 5 March, which is 18:00 UTC and 13:00 in New York.
        series->put_Start(Date(2024, 3, 5, zone.start + 2));
        EXPECT_EQ(series->Save(), S_OK);
        series->Release();
        std::string text = Read(calendar_ / "custom-1.ics");
        // Long content lines may be folded, that is, broken by CRLF and a space. Removing those
        // three characters joins them again, so that a line with the long zone name can be found
        // whole.
        for (std::size_t fold; (fold = text.find("\r\n ")) != std::string::npos;)
            text.erase(fold, 3);
        // The last two lines belong together: RECURRENCE-ID follows the series to 13:00, while
        // DTSTART of the changed occurrence stays at 11:00.
        for (const std::string& line :
             {ZonedLine(zone, "DTSTART", "0305T130000"), ZonedLine(zone, "EXDATE", "0312T130000"),
              ZonedLine(zone, "RECURRENCE-ID", "0402T130000"),
              ZonedLine(zone, "DTSTART", "0402T110000")})
            EXPECT_NE(text.find(line), std::string::npos) << line << text;
        std::vector<std::pair<std::u16string, DATE>> listed;
        for (const Listed& row : Query(Between(2024, 3, 12, 2024, 4, 9)))
            listed.emplace_back(row.subject, row.start);
        // The query begins on 12 March, so its absence shows that the exclusion moved along with
        // the series. A single entry on 2 April shows the same for the changed occurrence.
        const std::vector<std::pair<std::u16string, DATE>> expectedList = {
            {u"Review", Date(2024, 3, 19, zone.movedMarch)},
            {u"Review", Date(2024, 3, 26, zone.movedMarch)},
            {u"Review, new room", Date(2024, 4, 2, zone.changed)},
            {u"Review", Date(2024, 4, 9, zone.movedApril)}};
        EXPECT_EQ(listed, expectedList);
    }
}

// The rule repeats every six hours on two weekdays, which the pattern's fields can only
// approximate. Putting back values just read must therefore not count as a change, or opening and
// saving the form would replace the rule with the approximation.
TEST_F(WriteTest, ARuleTheFormCannotShowSurvivesAFormRoundTrip) {
    const std::string rule = "RRULE:FREQ=HOURLY;INTERVAL=6;BYDAY=MO,WE;COUNT=8\r\n";
    Write("hourly.ics", Event("hourly",
                              "DTSTART;TZID=Europe/Berlin:20240304T060000\r\n"
                              "DTEND;TZID=Europe/Berlin:20240304T070000\r\n" +
                                  rule + "SUMMARY:Shift\r\n"));
    LogOn();
    IAppointment* series = ItemFromOid(OidOf(u"Shift", Between(2024, 3, 4, 2024, 3, 4)));
    ASSERT_NE(series, nullptr);
    // A form reads every field of the pattern and writes back what it shows.
    IRecurrencePattern* pattern = nullptr;
    series->GetRecurrencePattern(&pattern);
    LONG type = 0, interval = 0, mask = 0, count = 0;
    pattern->get_RecurrenceType(&type);
    pattern->get_Interval(&interval);
    pattern->get_DayOfWeekMask(&mask);
    pattern->get_Occurrences(&count);
    // Each value is the one read a moment ago, so the subject below is the only real change in
    // this save.
    pattern->put_RecurrenceType(type);
    pattern->put_Interval(interval);
    pattern->put_DayOfWeekMask(mask);
    pattern->put_Occurrences(count);
    BSTR subject = Text(u"Early shift");
    series->put_Subject(subject);
    SysFreeString(subject);
    ASSERT_EQ(series->Save(), S_OK);
    std::string text = Read(calendar_ / "hourly.ics");
    EXPECT_NE(text.find(rule), std::string::npos) << text;
    EXPECT_NE(text.find("SUMMARY:Early shift"), std::string::npos);
    // A pattern the user changes is written as the form shows it.
    pattern->put_Interval(interval + 1);
    ASSERT_EQ(series->Save(), S_OK);
    text = Read(calendar_ / "hourly.ics");
    EXPECT_EQ(text.find(rule), std::string::npos) << text;
    EXPECT_EQ(text.find("RRULE"), text.rfind("RRULE")) << text;  // one rule, replaced
    pattern->Release();
    series->Release();
}

// Copies one single item and one occurrence of a series. Either copy has to be a separate,
// non-recurring item that gets an identifier and a file only when saved.
TEST_F(WriteTest, CopiesAreNewSingleItems) {
    WriteWeekly(*this);
    Write("single.ics", Event("single",
                              "DTSTART:20240306T090000\r\nDTEND:20240306T100000\r\n"
                              "SUMMARY:Single\r\nLOCATION:Room 1\r\n"));
    LogOn();
    IAppointment* single = ItemFromOid(OidOf(u"Single", Between(2024, 3, 6, 2024, 3, 6)));
    IAppointment* series = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    IAppointment* occurrence = Occurrence(*this, series, Date(2024, 3, 19, 11));
    for (IAppointment* source : {single, occurrence}) {
        IAppointment* copy = nullptr;
        ASSERT_EQ(source->Copy(&copy), S_OK);
        // Starts at a value the call is not expected to return, so a 0 must have been set by
        // get_Oid. The recurring flag below starts at true for the same reason.
        LONG oid = -2;
        copy->get_Oid(&oid);
        EXPECT_EQ(oid, 0);  // not saved yet
        VARIANT_BOOL recurring = VARIANT_TRUE;
        copy->get_IsRecurring(&recurring);
        EXPECT_EQ(recurring, VARIANT_FALSE);
        DATE start = 0;
        copy->get_Start(&start);
        // A DATE counts days, so adding 2 keeps the hour. The single item's copy lands on 8 March
        // and the occurrence's copy on 21 March, days on which neither original takes place.
        copy->put_Start(start + 2);  // two days later, same time
        ASSERT_EQ(copy->Save(), S_OK);
        copy->Release();
    }
    // The two files written at the start plus one for each copy.
    EXPECT_EQ(Files().size(), 4u);
    std::vector<std::u16string> subjects;
    for (const Listed& row : Query(Between(2024, 3, 8, 2024, 3, 8)))
        subjects.push_back(row.subject);
    EXPECT_EQ(subjects, std::vector<std::u16string>{u"Single"});
    subjects.clear();
    for (const Listed& row : Query(Between(2024, 3, 21, 2024, 3, 21)))
        subjects.push_back(row.subject);
    EXPECT_EQ(subjects, std::vector<std::u16string>{u"Weekly"});
    for (IAppointment* object : {single, series, occurrence}) object->Release();
}

// The item is read before the other program writes and saved afterwards. Save has to apply the
// changed body to the file as it is now; writing out everything the item was read with would lose
// the location.
TEST_F(WriteTest, AnOutsideEditSinceReadingIsKept) {
    Write("shared.ics", Event("shared",
                              "DTSTART:20240306T090000\r\nDTEND:20240306T100000\r\n"
                              "SUMMARY:Shared\r\n"));
    LogOn();
    IAppointment* item = ItemFromOid(OidOf(u"Shared", Between(2024, 3, 6, 2024, 3, 6)));
    // Another program adds a location meanwhile.
    Write("shared.ics", Event("shared",
                              "DTSTART:20240306T090000\r\nDTEND:20240306T100000\r\n"
                              "SUMMARY:Shared\r\nLOCATION:Hall\r\n"));
    BSTR body = Text(u"Bring slides");
    item->put_Body(body);
    ASSERT_EQ(item->Save(), S_OK);
    const std::string text = Read(calendar_ / "shared.ics");
    EXPECT_NE(text.find("LOCATION:Hall"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:Bring slides"), std::string::npos) << text;
    SysFreeString(body);
    item->Release();
}

// Sends a series through the infrared folder and uses the resulting file as a calendar of its own,
// which shows that it is complete without the original.
TEST_F(WriteTest, BeamingWritesAFileThatReadsBack) {
    WriteWeekly(*this);
    LogOn();
    IAppointment* series = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    IFolder* infrared = nullptr;
    ASSERT_EQ(app_->GetDefaultFolder(olFolderInfrared, &infrared), S_OK);
    ASSERT_EQ(infrared->AddItemToInfraredFolder(olAppointmentItem, series), S_OK);
    EXPECT_EQ(infrared->SendToInfrared(), S_OK);
    infrared->Release();
    series->Release();
    const std::filesystem::path beamed = home_ / "outbox" / "weekly.ics";
    ASSERT_TRUE(std::filesystem::exists(beamed));
    LogOff();
    // The original goes first, so that the occurrences listed below can come only from the beamed
    // copy.
    std::filesystem::remove(calendar_ / "weekly.ics");
    std::filesystem::copy_file(beamed, calendar_ / "weekly.ics");
    LogOn();
    // All six occurrences are there, so the series was sent with its rule and not as a single
    // appointment.
    EXPECT_EQ(Query(Between(2024, 3, 1, 2024, 4, 30)).size(), 6u);
}

}  // namespace

namespace {

// The names in the object store's categories database, in its order.
std::vector<std::u16string> DeviceCategories() {
    CEOID oid = 0;
    // Opened by name, as the object identifier is 0, and sorted by the name property.
    // CEDB_AUTOINCREMENT moves to the next record after each read, which is what makes the loop
    // below advance and end.
    HANDLE database = CeOpenDatabase(&oid, const_cast<LPWSTR>(device::kCategoriesDatabaseName),
                                     device::kCategoryNameProperty, CEDB_AUTOINCREMENT, nullptr);
    EXPECT_NE(database, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    WORD count = 0;
    // With CEDB_ALLOWREALLOC the call allocates the buffer and enlarges it as needed, so one
    // buffer serves all records and is freed once with LocalFree. The name points into that
    // buffer, and storing it as a string copies it before the next read overwrites it. The name
    // has to be the first property of its record.
    while (CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size))
        names.push_back(reinterpret_cast<CEPROPVAL*>(buffer)->val.lpwstr);
    LocalFree(buffer);
    CloseHandle(database);
    return names;
}

// Gathers names from both CATEGORIES lines of the series and from its changed occurrence. Business
// is in the database beforehand and must not be entered twice.
TEST_F(WriteTest, CalendarCategoriesJoinTheDeviceDatabaseOnce) {
    Write("tagged.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
          "BEGIN:VEVENT\r\nUID:tagged\r\nDTSTAMP:20240101T000000Z\r\n"
          "DTSTART:20240305T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Tagged\r\n"
          "CATEGORIES:work,Business\r\nCATEGORIES:Garden\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:tagged\r\nDTSTAMP:20240101T000000Z\r\n"
          "RECURRENCE-ID:20240306T100000\r\nDTSTART:20240306T120000\r\n"
          "SUMMARY:Tagged\r\nCATEGORIES:Travel\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    LogOn();
    // The database is looked at only after the wait, since LogOn may return before the calendar's
    // names have been entered.
    AwaitReading();
    const std::vector<std::u16string> expected = {u"Business", u"Garden", u"Holiday", u"Personal",
                                                  u"Seasonal", u"Travel", u"work"};
    EXPECT_EQ(DeviceCategories(), expected);
    LogOff();
    LogOn();
    AwaitReading();
    // A second session meets the same names again and must add none.
    EXPECT_EQ(DeviceCategories(), expected);
    // A category saved with an item joins as well.
    IAppointment* item = ItemFromOid(OidOf(u"Tagged", Between(2024, 3, 5, 2024, 3, 5)));
    ASSERT_NE(item, nullptr);
    BSTR categories = Text(u"work, Choir");
    item->put_Categories(categories);
    ASSERT_EQ(item->Save(), S_OK);
    SysFreeString(categories);
    item->Release();
    const std::vector<std::u16string> names = DeviceCategories();
    EXPECT_EQ(std::count(names.begin(), names.end(), u"Choir"), 1) << names.size();
    // Just one more than before: work was already known. Business and Garden stay in the database
    // although the item no longer carries them.
    EXPECT_EQ(names.size(), expected.size() + 1);
}

// Names a calendar brings in by the hundred join as one write, every one of
// them, in the database's order and beside the names it held.
TEST_F(WriteTest, ManyNewCategoryNamesJoinTogether) {
    Write("many.ics", testdevice::EventOfCategoryNames("many", 300));
    Write("more.ics", testdevice::EventOfCategoryNames("more", 1, 300));
    LogOn();
    AwaitReading();
    const std::vector<std::u16string> names = DeviceCategories();
    // Four names were there before, and the two files together bring Tag-0 to Tag-300, which makes
    // 301.
    ASSERT_EQ(names.size(), 4u + 301);
    EXPECT_EQ(names.front(), u"Business");
    // Business, Holiday, Personal and Seasonal sort ahead of the Tag- names, hence the offset of
    // 4. The order is that of text and not of numbers: Tag-10 comes before Tag-2.
    EXPECT_TRUE(std::is_sorted(names.begin() + 4, names.end())) << "the Tag- names, in order";
    for (int i = 0; i <= 300; ++i)
        EXPECT_EQ(
            std::count(names.begin(), names.end(), u"Tag-" + device::FromUtf8(std::to_string(i))),
            1)
            << i;
}

}  // namespace

namespace {

// No file ever gets an end before its start, neither a new item nor an edit
// of a saved one, its series or one of its occurrences.
TEST_F(WriteTest, AnEndBeforeTheStartIsRefusedUnwritten) {
    WriteWeekly(*this);
    LogOn();
    IDispatch* created = nullptr;
    app_->CreateItem(olAppointmentItem, &created);
    auto* fresh = static_cast<IAppointment*>(created);
    fresh->put_Start(Date(2024, 3, 8, 12));
    fresh->put_End(Date(2024, 3, 8, 11, 30));
    // The refusal comes at Save, when both times are known. The item stays without an identifier
    // and no file is created for it.
    EXPECT_EQ(fresh->Save(), E_INVALIDARG);
    LONG oid = -2;
    fresh->get_Oid(&oid);
    EXPECT_EQ(oid, 0);
    fresh->Release();
    EXPECT_EQ(Files().size(), 1u);

    const std::string before = Read(Files()[0]);
    IAppointment* series = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    IAppointment* occurrence = Occurrence(*this, series, Date(2024, 3, 19, 11));
    for (IAppointment* item : {series, occurrence}) {
        DATE start = 0;
        item->get_Start(&start);
        // A DATE counts days, so 1.0 / 24 is one hour: an item that starts at 11:00 would end at
        // 10:00.
        item->put_End(start - 1.0 / 24);
        EXPECT_EQ(item->Save(), E_INVALIDARG);
    }
    // Compared without removing change stamps, so a refused save may not even update those.
    EXPECT_EQ(Read(Files()[0]), before);
    for (IAppointment* item : {series, occurrence}) item->Release();
}

// "New" saves an item without a subject before the form names it: its
// file must stay writable.
TEST_F(WriteTest, ANewItemWithoutSubjectCanBeSavedAgain) {
    LogOn();
    IDispatch* created = nullptr;
    app_->CreateItem(olAppointmentItem, &created);
    auto* item = static_cast<IAppointment*>(created);
    BSTR empty = Text(u"");
    item->put_Subject(empty);
    SysFreeString(empty);
    item->put_Start(Date(2024, 3, 8, 12));
    item->put_End(Date(2024, 3, 8, 12, 30));
    ASSERT_EQ(item->Save(), S_OK);
    BSTR named = Text(u"Dentist");
    item->put_Subject(named);
    SysFreeString(named);
    EXPECT_EQ(item->Save(), S_OK);
    item->Release();
    // Both saves went to the same file: the second found the one the first had made and put the
    // subject into it.
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_NE(Read(Files()[0]).find("SUMMARY:Dentist"), std::string::npos);
}

}  // namespace
