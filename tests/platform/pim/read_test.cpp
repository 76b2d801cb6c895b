/*
 * Checks what the store makes of iCalendar files that it did not write itself. A typical test
 * writes its files into the fixture's calendar folder, logs on, and compares what comes back
 * through the item collection, the recurrence pattern or the OID lookup with dates worked out by
 * hand. The files have to be there before the log-on, as that starts the reading. Several tests
 * share one set of series, so a change to that set shifts their expected lists and counts. Busy
 * days are checked twice over: against fixed days and against a separate count made from a walk
 * over the items.
 */
#include <array>
#include <string>
#include <vector>

#include "tests/platform/pim/pim_fixture.h"

namespace {

using ReadTest = PimTest;

// Has to be called before LogOn. The set mixes a zoned start, a UTC start, a start without zone
// and a plain date, so that the expansion meets these forms side by side.
void WriteSeriesCalendar(ReadTest& test) {
    // COUNT=3 ends the series by itself: 4, 5 and 6 March at 8:00.
    test.Write("daily.ics", Event("daily",
                                  "DTSTART;TZID=Europe/Berlin:20240304T080000\r\n"
                                  "DTEND;TZID=Europe/Berlin:20240304T083000\r\n"
                                  "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Daily\r\n"));
    // Weekly on Tuesday at 10:00 UTC (11:00 in Berlin), the 12th deleted and
    // the 19th moved to Wednesday 15:00 Berlin time.
    test.Write("weekly.ics",
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
               "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\n"
               "DTSTART:20240305T100000Z\r\nDTEND:20240305T110000Z\r\n"
               "RRULE:FREQ=WEEKLY;BYDAY=TU\r\nEXDATE:20240312T100000Z\r\nSUMMARY:Weekly\r\n"
               "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\n"
               "RECURRENCE-ID:20240319T100000Z\r\nDTSTART;TZID=Europe/Berlin:20240320T150000\r\n"
               "DTEND;TZID=Europe/Berlin:20240320T160000\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    // Its length comes from DURATION instead of an end, and the rule has no end, so it gives
    // twelve items in 2025.
    test.Write("monthly.ics", Event("monthly",
                                    "DTSTART:20240115T090000\r\nDURATION:PT1H\r\n"
                                    "RRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\n"
                                    "SUMMARY:Monthly\r\n"));
    // Starts in 2020, years before the queried ranges, so its occurrences there come from the rule
    // and not from the start date. The end date is exclusive, which makes it one day long.
    test.Write("yearly.ics", Event("yearly",
                                   "DTSTART;VALUE=DATE:20200310\r\n"
                                   "DTEND;VALUE=DATE:20200311\r\n"
                                   "RRULE:FREQ=YEARLY\r\nSUMMARY:Birthday\r\n"));
    // A rule that can never occur must neither hang nor show anything.
    test.Write("never.ics", Event("never",
                                  "DTSTART:20240101T090000\r\n"
                                  "RRULE:FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4\r\n"
                                  "SUMMARY:Never\r\n"));
}

// The days of a year as the year view marks them walking the year's items:
// each from its start's day to the day of the end it reports.
std::array<BYTE, 366> WalkedBusyDays(ReadTest& test, int year) {
    // Midnight of 1 January is a whole number, so a day's index is its own number less this one: 1
    // January is 0, and 31 December is 364 or, in a leap year, 365.
    const DATE first = ReadTest::Date(year, 1, 1);
    const int days = static_cast<int>(ReadTest::Date(year + 1, 1, 1) - first);
    SYSTEMTIME last{};
    // Day 365 is 31 December in a leap year but 1 January of the next year otherwise, so the query
    // may reach one day too far. An item that starts on that extra day has from = 365 and to =
    // 364, and marks nothing.
    VariantTimeToSystemTime(first + 365, &last);
    std::array<BYTE, 366> busy{};
    for (const Listed& item :
         test.Query(ReadTest::Between(year, 1, 1, last.wYear, last.wMonth, last.wDay))) {
        // An item from the year before starts at a negative index and is cut to 0: one from 30
        // December 2023 gives -2 in 2024.
        const int from = std::max(static_cast<int>(item.start) - static_cast<int>(first), 0);
        // The last day, not the end itself, is used, so an end at midnight leaves the following
        // day unmarked. The cut to days - 1 keeps an item that runs into the next year inside the
        // array: 31 December 2024 23:00 to 1:00 gives 366, cut to 365.
        const int to = std::min(
            static_cast<int>(AppointmentLastDay(item.start, item.end)) - static_cast<int>(first),
            days - 1);
        for (int day = from; day <= to; ++day) busy[static_cast<std::size_t>(day)] = 1;
    }
    return busy;
}

// The file of a series and its overrides: each event's lines after UID and DTSTAMP.
std::string SeriesFile(const std::string& uid, const std::vector<std::string>& events) {
    // The events share one UID, which is what ties an override, known by its RECURRENCE-ID, to its
    // series. The lines of an event must end in \r\n, because END:VEVENT follows directly.
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";
    for (const std::string& lines : events)
        text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n" + lines +
                "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// What the organiser called off is not busy: a single appointment, a whole
// series, one occurrence of a series and, from one on, the rest of a series.
TEST_F(ReadTest, BusyDaysLeaveCancelledAppointmentsAndOccurrencesOut) {
    Write("off.ics", Event("off",
                           "DTSTART:20240210T100000\r\nDTEND:20240210T110000\r\n"
                           "STATUS:CANCELLED\r\nSUMMARY:Off\r\n"));
    // The status stands on the event that carries the rule, so it calls off the four occurrences
    // together.
    Write("gone.ics", Event("gone",
                            "DTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"
                            "RRULE:FREQ=WEEKLY;COUNT=4\r\nSTATUS:CANCELLED\r\nSUMMARY:Gone\r\n"));
    // The override keeps the time of the occurrence it replaces and differs in its status, so 3
    // April drops out of 1 to 5 April.
    Write("choir.ics",
          SeriesFile("choir", {"DTSTART:20240401T190000\r\nDTEND:20240401T210000\r\n"
                               "RRULE:FREQ=DAILY;COUNT=5\r\nSUMMARY:Choir\r\n",
                               "RECURRENCE-ID:20240403T190000\r\nDTSTART:20240403T190000\r\n"
                               "DTEND:20240403T210000\r\nSTATUS:CANCELLED\r\nSUMMARY:Choir\r\n"}));
    // THISANDFUTURE makes the override count from its RECURRENCE-ID on: of 6, 13, 20 and 27 May
    // the last two are called off.
    Write("course.ics",
          SeriesFile("course", {"DTSTART:20240506T180000\r\nDTEND:20240506T200000\r\n"
                                "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Course\r\n",
                                "RECURRENCE-ID;RANGE=THISANDFUTURE:20240520T180000\r\n"
                                "DTSTART:20240520T180000\r\nDTEND:20240520T200000\r\n"
                                "STATUS:CANCELLED\r\nSUMMARY:Course\r\n"}));
    LogOn();
    // The query makes sure that the files have been read before the busy days are asked for, as
    // log-on returns earlier.
    AwaitReading();
    IPOutlookItemCollection* items = nullptr;
    folder_->get_Items(&items);
    std::array<BYTE, 366> busy{};
    ASSERT_EQ(GetBusyDays(items, 2024, busy.data()), S_OK);
    items->Release();
    std::array<BYTE, 366> expected{};
    // The choir on 1, 2, 4 and 5 April, the course on 6 and 13 May.
    for (const DATE day : {Date(2024, 4, 1), Date(2024, 4, 2), Date(2024, 4, 4), Date(2024, 4, 5),
                           Date(2024, 5, 6), Date(2024, 5, 13)})
        expected[static_cast<std::size_t>(day - Date(2024, 1, 1))] = 1;
    // Comparing whole arrays also catches a day marked by mistake, such as 10 February or 4 March
    // from the two cancelled files.
    EXPECT_EQ(busy, expected);
    // Every occurrence is still there to be shown.
    EXPECT_EQ(Query(Between(2024, 1, 1, 2024, 12, 31)).size(), 1u + 4u + 5u + 4u);
}

// The index's busy days are the walk's, across the turn of the year, an
// end at midnight, an instant, a leap year's last day and a long span.
TEST_F(ReadTest, BusyDaysOfAYearAreTheDaysItsItemsCover) {
    WriteSeriesCalendar(*this);
    // Covers 30 December to 2 January, since the end date is exclusive: indexes 363 and 364 of
    // 2023, then 0 and 1 of 2024.
    Write("across.ics", Event("across",
                              "DTSTART;VALUE=DATE:20231230\r\nDTEND;VALUE=DATE:20240103\r\n"
                              "SUMMARY:Across\r\n"));
    Write("late.ics", Event("late",
                            "DTSTART:20240305T220000\r\nDTEND:20240306T000000\r\n"
                            "SUMMARY:Late\r\n"));
    // Start and end are equal, yet the item still takes up its day.
    Write("instant.ics", Event("instant",
                               "DTSTART:20240601T120000\r\nDTEND:20240601T120000\r\n"
                               "SUMMARY:Instant\r\n"));
    Write("eve.ics", Event("eve",
                           "DTSTART:20241231T230000\r\nDTEND:20250101T010000\r\n"
                           "SUMMARY:Eve\r\n"));
    // Begins in one year and ends in the next: it covers 2022 from index 151 (1 June) on, and 2023
    // up to index 13 (14 January).
    Write("long.ics", Event("long",
                            "DTSTART;VALUE=DATE:20220601\r\nDTEND;VALUE=DATE:20230115\r\n"
                            "SUMMARY:Long\r\n"));
    LogOn();
    AwaitReading();
    IPOutlookItemCollection* items = nullptr;
    folder_->get_Items(&items);
    // Runs from the year in which the long span begins to the year in which the eve item ends,
    // with the leap year 2024 between ordinary ones.
    for (const int year : {2022, 2023, 2024, 2025}) {
        std::array<BYTE, 366> busy{};
        ASSERT_EQ(GetBusyDays(items, year, busy.data()), S_OK);
        EXPECT_EQ(busy, WalkedBusyDays(*this, year)) << year;
        // Asked again, from what the index kept.
        std::array<BYTE, 366> again{};
        GetBusyDays(items, year, again.data());
        EXPECT_EQ(again, busy) << year;
    }
    std::array<BYTE, 366> busy{};
    GetBusyDays(items, 2024, busy.data());
    EXPECT_EQ(busy[0] + busy[1] + busy[365], 3) << "1 to 2 January, 31 December";
    // 31 + 29 days lead to 1 March at index 60, so 6 more give 7 March.
    EXPECT_EQ(busy[2] + busy[31 + 29 + 6], 0) << "3 January and 7 March: nothing";
    GetBusyDays(items, 2023, busy.data());
    EXPECT_EQ(busy[363] + busy[364] + busy[13], 3) << "30 to 31 December, 14 January";
    EXPECT_EQ(busy[14], 0) << "15 January";
    // The array still held the 1 of 31 December 2024 from the call before, so this also shows that
    // the call sets the last entry in a year of 365 days.
    EXPECT_EQ(busy[365], 0) << "no 366th day";
    EXPECT_EQ(GetBusyDays(nullptr, 2024, busy.data()), E_INVALIDARG);
    items->Release();
}

TEST_F(ReadTest, SeriesExpandWithDeletedAndMovedOccurrences) {
    WriteSeriesCalendar(*this);
    LogOn();
    const std::vector<Listed> listed = Query(Between(2024, 3, 4, 2024, 3, 24));
    // The weekly series starts at 10:00 UTC, which is 11:00 in Berlin in winter. Its occurrence of
    // the 12th is missing, the one of the 19th appears as Moved on the 20th, and the next, on the
    // 26th, lies past the range.
    const struct {
        const char16_t* subject;
        DATE start;
    } expected[] = {
        {u"Daily", Date(2024, 3, 4, 8)},   {u"Daily", Date(2024, 3, 5, 8)},
        {u"Weekly", Date(2024, 3, 5, 11)}, {u"Daily", Date(2024, 3, 6, 8)},
        {u"Birthday", Date(2024, 3, 10)},  {u"Monthly", Date(2024, 3, 15, 9)},
        {u"Moved", Date(2024, 3, 20, 15)},
    };
    // The loop below indexes both lists by the expected size, so a different size has to stop the
    // test here.
    ASSERT_EQ(listed.size(), std::size(expected));
    std::vector<Listed> sorted = listed;
    // No two expected starts are equal, so the order after sorting is definite. Checking contents
    // on the sorted copy and order on the list itself keeps the two kinds of failure apart.
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sorted[i].subject, expected[i].subject) << i;
        EXPECT_DOUBLE_EQ(sorted[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(listed[i].start, sorted[i].start) << "not in start order at " << i;
    }
}

TEST_F(ReadTest, RestrictionsCompareWholeDays) {
    Write("midnight.ics", Event("midnight",
                                "DTSTART:20240310T220000\r\nDTEND:20240311T000000\r\n"
                                "SUMMARY:Till midnight\r\n"));
    Write("allday.ics", Event("allday",
                              "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240313\r\n"
                              "SUMMARY:All day\r\n"));
    // Spans the leap day: a query for 29 February alone must find it, although it starts before
    // that day and ends after it.
    Write("trip.ics", Event("trip",
                            "DTSTART:20240228T100000\r\nDTEND:20240302T120000\r\n"
                            "SUMMARY:Trip\r\n"));
    Write("point.ics", Event("point",
                             "DTSTART:20240314T000000\r\nDTEND:20240314T000000\r\n"
                             "SUMMARY:Point\r\n"));
    LogOn();
    // The strict comparisons go by days as well. Trip ends on 2 March at 12:00, yet [End] > 2
    // March leaves it out; Till midnight ends as the 11th begins, and [End] > 10 March leaves it
    // out too. Thus the passes of the month view do not list an item twice.
    const struct {
        std::u16string restriction;
        std::vector<std::u16string> subjects;
    } cases[] = {
        // An end is exclusive: an end at midnight is no moment of the next day.
        {Between(2024, 3, 10, 2024, 3, 10), {u"Till midnight"}},
        {Between(2024, 3, 11, 2024, 3, 11), {}},
        {Between(2024, 3, 14, 2024, 3, 14), {u"Point"}},  // starts and ends at midnight
        {Between(2024, 3, 12, 2024, 3, 12), {u"All day"}},
        {Between(2024, 3, 13, 2024, 3, 13), {}},  // an all-day end is 23:59 of its last day
        {Between(2024, 2, 29, 2024, 2, 29), {u"Trip"}},
        // The month view's three passes over February 26 .. March 31 2024.
        {Between(2024, 2, 26, 2024, 3, 1, u"[End] >= %1 AND [Start] <  %2"), {u"Trip"}},
        {Between(2024, 3, 1, 2024, 3, 31), {u"Trip", u"Till midnight", u"All day", u"Point"}},
        {Between(2024, 3, 31, 2024, 4, 7, u"[End] >  %1 AND [Start] <= %2"), {}},
        {Between(2024, 3, 2, 2024, 3, 10, u"[End] >  %1 AND [Start] <= %2"), {u"Till midnight"}},
        {Between(2024, 3, 10, 2024, 3, 13, u"[End] >  %1 AND [Start] <= %2"), {u"All day"}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> subjects;
        for (const Listed& row : Query(c.restriction)) subjects.push_back(row.subject);
        // The order counts here as well: Query sorts by start, so the expected subjects are given
        // in start order.
        EXPECT_EQ(subjects, c.subjects) << device::ToUtf8(c.restriction);
    }
}

// What the views count as an appointment's last day, from what it reports.
TEST_F(ReadTest, TheLastDayIsTheDayOfTheLastMoment) {
    // The end is exclusive, so 11 March 0:00 still belongs to the 10th, while one minute later the
    // 11th is the last day. With an end at or before the start there is no last moment to go by,
    // and the day of the start counts.
    const struct {
        DATE start, end;
        int lastDay;  // of March 2024
    } cases[] = {
        {Date(2024, 3, 10, 22), Date(2024, 3, 11), 10},
        {Date(2024, 3, 10, 22), Date(2024, 3, 11, 0, 1), 11},
        {Date(2024, 3, 14), Date(2024, 3, 14), 14},
        {Date(2024, 3, 12), Date(2024, 3, 13, 23, 59), 13},  // two days all day
        {Date(2024, 3, 12, 10), Date(2024, 3, 12, 9), 12},   // an end before the start
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppointmentLastDay(c.start, c.end), static_cast<LONG>(Date(2024, 3, c.lastDay)))
            << c.start << " " << c.end;
}

TEST_F(ReadTest, AllDayItemsReportTheirLastMinute) {
    Write("allday.ics", Event("allday",
                              "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240314\r\n"
                              "SUMMARY:Two days\r\n"));
    LogOn();
    // Asks for the second day alone, so the item has to be found by its end. DTEND names the 14th,
    // exclusive, which is reported as the 13th at 23:59.
    const std::vector<Listed> listed = Query(Between(2024, 3, 13, 2024, 3, 13));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_DOUBLE_EQ(listed[0].start, Date(2024, 3, 12));
    EXPECT_DOUBLE_EQ(listed[0].end, Date(2024, 3, 13, 23, 59));
}

TEST_F(ReadTest, BadRestrictionsAndFilesFailCleanly) {
    const std::string broken = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nthis is no calendar";
    Write("broken.ics", broken);
    Write("ok.ics", Event("ok", "DTSTART:20240310T090000\r\nSUMMARY:Fine\r\n"));
    // The contents of this and the next file are valid calendar text; the missing .ics ending
    // alone keeps them out of the list.
    Write("ignored.tmp", Event("tmp", "DTSTART:20240310T090000\r\nSUMMARY:Temporary\r\n"));
    Write("noextension", Event("bare", "DTSTART:20240310T090000\r\nSUMMARY:Bare\r\n"));
    LogOn();
    ASSERT_EQ(Query(Between(2024, 3, 10, 2024, 3, 10)).size(), 1u);
    IPOutlookItemCollection* items = nullptr;
    folder_->get_Items(&items);
    // In turn: a word in place of a date, an empty text, another field, and an [End] part without
    // the [Start] part.
    for (const char16_t* text :
         {u"[Start] <= tomorrow", u"", u"[Subject] = x", u"[End] >= 1/1/2024"}) {
        BSTR restriction = SysAllocString(text);
        // A value other than null, never followed, so that the check for null below proves that
        // the failing Find cleared the pointer.
        IDispatch* item = reinterpret_cast<IDispatch*>(1);
        EXPECT_EQ(items->Find(restriction, &item), E_INVALIDARG) << device::ToUtf8(text);
        EXPECT_EQ(item, nullptr);
        SysFreeString(restriction);
    }
    items->Release();
    // A file that cannot be parsed must keep its contents to the byte.
    EXPECT_EQ(Read(calendar_ / "broken.ics"), broken);
}

// A calendar path that is a regular file, or lies below one, cannot be a
// calendar folder: the log-on fails and the file is left as it was.
TEST_F(ReadTest, LogonFailsWhenTheCalendarCannotBeAFolder) {
    const std::filesystem::path file = home_ / "plain-file";
    std::ofstream(file) << "a file";
    for (const std::filesystem::path& calendar : {file, file / "calendar"}) {
        // Replaces the path from SetUp before the application is created; the next test's SetUp
        // sets it again. The LogOn helper is no use here, since it asserts success.
        setenv("PELLUCAN_CALENDAR", calendar.c_str(), 1);
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IPOutlookApp, reinterpret_cast<void**>(&app_)),
                  S_OK);
        EXPECT_EQ(app_->Logon(nullptr), E_FAIL) << calendar;
        EXPECT_EQ(app_->GetDefaultFolder(olFolderCalendar, &folder_), E_FAIL) << calendar;
        // The application object exists even though its log-on failed, so it has to be released
        // before the next turn overwrites app_.
        LogOff();
        EXPECT_EQ(Read(file), "a file");
    }
}

TEST_F(ReadTest, YearViewWalksARestrictedCollectionByIndex) {
    WriteSeriesCalendar(*this);
    LogOn();
    IPOutlookItemCollection* items = nullptr;
    folder_->get_Items(&items);
    BSTR sort = SysAllocString(u"[Start]");
    items->Sort(sort, VARIANT_FALSE);
    // Sorting and recurrences are set on the full collection before Restrict; the count and the
    // order below show that the restricted one goes by them.
    items->put_IncludeRecurrences(VARIANT_TRUE);
    BSTR restriction = SysAllocString(Between(2025, 1, 1, 2025, 12, 31).c_str());
    IPOutlookItemCollection* year = nullptr;
    ASSERT_EQ(items->Restrict(restriction, &year), S_OK);
    int count = 0;
    year->get_Count(&count);
    // 2025 begins on a Wednesday, so its Tuesdays run from 7 January to 30 December, 52 in all.
    // The deleted and the moved occurrence lie in 2024 and change nothing here.
    EXPECT_EQ(count, 52 + 12 + 1);  // Tuesdays, the 15ths and the birthday of 2025
    IDispatch* item = nullptr;
    DATE previous = 0;
    // Indexes start at 1, and the loop ends at the first one that fails, which the check below
    // expects to be the one after the last.
    for (int i = 1; year->Item(i, &item) == S_OK; ++i) {
        const Listed row = Describe(static_cast<IAppointment*>(item));
        EXPECT_GE(row.start, previous);
        previous = row.start;
        item->Release();
    }
    EXPECT_EQ(year->Item(count + 1, &item), E_INVALIDARG);
    // The casts give the list one common type, as the objects have different interfaces.
    for (IUnknown* object : {static_cast<IUnknown*>(year), static_cast<IUnknown*>(items)})
        object->Release();
    SysFreeString(sort);
    SysFreeString(restriction);
}

TEST_F(ReadTest, GetOccurrenceFindsExactStartsOnly) {
    WriteSeriesCalendar(*this);
    LogOn();
    // The lookup by OID gives the series, not the occurrence of 5 March that served to find it.
    IAppointment* weekly = ItemFromOid(OidOf(u"Weekly", Between(2024, 3, 5, 2024, 3, 5)));
    ASSERT_NE(weekly, nullptr);
    IRecurrencePattern* pattern = nullptr;
    ASSERT_EQ(weekly->GetRecurrencePattern(&pattern), S_OK);
    // The starts are local times: 10:00 UTC is 11:00 in Berlin, still so on 26 March because
    // summer time begins on the 31st. A moved occurrence is found at its new start and no longer
    // at its old one.
    const struct {
        DATE start;
        HRESULT result;
        const char16_t* subject;
    } cases[] = {
        {Date(2024, 3, 26, 11), S_OK, u"Weekly"},
        {Date(2024, 3, 26, 10), E_INVALIDARG, nullptr},  // another time of day
        {Date(2024, 3, 12, 11), E_INVALIDARG, nullptr},  // deleted
        {Date(2024, 3, 19, 11), E_INVALIDARG, nullptr},  // moved away
        {Date(2024, 3, 20, 15), S_OK, u"Moved"},
    };
    for (const auto& c : cases) {
        IAppointment* occurrence = nullptr;
        EXPECT_EQ(pattern->GetOccurrence(c.start, &occurrence), c.result) << c.start;
        // For a start without an occurrence the pointer stays null, and there is nothing more to
        // compare or release.
        if (!occurrence) continue;
        EXPECT_EQ(Describe(occurrence).subject, c.subject);
        LONG oid = 0;
        occurrence->get_Oid(&oid);
        LONG seriesOid = 0;
        weekly->get_Oid(&seriesOid);
        // An occurrence has no OID of its own, even when it was moved and renamed: it reports that
        // of its series.
        EXPECT_EQ(oid, seriesOid);
        occurrence->Release();
    }
    IExceptions* exceptions = nullptr;
    pattern->get_Exceptions(&exceptions);
    int count = 0;
    exceptions->get_Count(&count);
    // The two are the deletion of the 12th and the move of the 19th. Items are numbered from 1, in
    // that order.
    ASSERT_EQ(count, 2);
    IException* deleted = nullptr;
    exceptions->Item(1, &deleted);
    IAppointment* none = nullptr;
    // A deleted occurrence has no appointment to hand out, so asking for one fails, while the
    // moved one gives its changed appointment.
    EXPECT_EQ(deleted->get_AppointmentItem(&none), E_FAIL);
    IException* moved = nullptr;
    exceptions->Item(2, &moved);
    IAppointment* changed = nullptr;
    ASSERT_EQ(moved->get_AppointmentItem(&changed), S_OK);
    EXPECT_DOUBLE_EQ(Describe(changed).start, Date(2024, 3, 20, 15));
    for (IUnknown* object : {static_cast<IUnknown*>(changed), static_cast<IUnknown*>(moved),
                             static_cast<IUnknown*>(deleted), static_cast<IUnknown*>(exceptions),
                             static_cast<IUnknown*>(pattern), static_cast<IUnknown*>(weekly)})
        object->Release();
}

TEST_F(ReadTest, OidsStayTheSameAcrossRestartsAndFailForUnknownOnes) {
    WriteSeriesCalendar(*this);
    LogOn();
    const LONG oid = OidOf(u"Monthly", Between(2024, 3, 15, 2024, 3, 15));
    // OidOf returns 0 when it finds nothing, so without this check two failed searches would pass
    // as the same OID.
    EXPECT_NE(oid, 0);
    EXPECT_NE(oid, -1);
    // Logging off and on again over the same folder stands for a restart of the device.
    LogOff();
    LogOn();
    EXPECT_EQ(OidOf(u"Monthly", Between(2024, 3, 15, 2024, 3, 15)), oid);
    IDispatch* item = nullptr;
    // The exclusive or flips some bits, so the number is sure to differ from the OID just found.
    EXPECT_EQ(app_->GetItemFromOid(oid ^ 0x5A5A5A5A, &item), E_INVALIDARG);
    EXPECT_EQ(item, nullptr);
}

}  // namespace

TEST_F(ReadTest, IntervalsKeepTheirStepFarFromTheStart) {
    // The series starts four years before the queried month, so a step counted from the wrong day
    // would show. From 1 January 2020 to 1 March 2024 are 1521 days, or 507 steps of 3; to
    // Wednesday 6 March are 1526 days, or 109 steps of 14.
    const struct {
        const char* rule;
        std::vector<int> marchDays;  // days of March 2024 with an occurrence
    } cases[] = {
        // 1 January 2020 + 3k days.
        {"FREQ=DAILY;INTERVAL=3", {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31}},
        // Wednesdays every other week from 1 January 2020.
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=WE", {6, 20}},
        {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=1", {1}},  // 50 months after the start
        {"FREQ=MONTHLY;INTERVAL=2;BYDAY=2FR", {8}},     // January, March, ...
        {"FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYMONTHDAY=9", {9}},
    };
    // The same file is written anew for each rule, and the log-off at the end of the turn makes
    // the next rule start with a fresh log-on.
    for (const auto& c : cases) {
        Write("step.ics", Event("step", std::string("DTSTART;TZID=Europe/Berlin:20200101T090000\r\n"
                                                    "DTEND;TZID=Europe/Berlin:20200101T100000\r\n"
                                                    "RRULE:") +
                                            c.rule + "\r\nSUMMARY:Step\r\n"));
        LogOn();
        std::vector<int> days;
        for (const Listed& row : Query(Between(2024, 3, 1, 2024, 3, 31))) {
            SYSTEMTIME time{};
            VariantTimeToSystemTime(row.start, &time);
            days.push_back(time.wDay);
            // Berlin changes to summer time on 31 March 2024, a day that the first rule hits: the
            // hour must stay 9 although the distance to UTC changes.
            EXPECT_EQ(time.wHour, 9) << c.rule;
        }
        EXPECT_EQ(days, c.marchDays) << c.rule;
        LogOff();
    }
}
