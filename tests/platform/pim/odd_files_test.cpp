// Files as other programs and people leave them: every one reads the way a
// user would expect, or is skipped, and none is rewritten by merely reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "platform/pim/vdir.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using OddFilesTest = PimTest;

// One occurrence a file should yield. Subject and start find its row in the query result; the end
// is only compared afterwards, so a wrong end shows as a wrong end and not as a missing row.
struct Expected {
    const char16_t* subject;
    // DATE counts days as a floating-point number with the time of day as the fraction, so 12:00
    // adds 0.5. Both are local times.
    DATE start, end;
};

// Opens a calendar that the case closes itself, for a file with several VEVENTs of one UID.
const std::string kCalendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";

// All cases share one calendar and one query. Each case then picks out its own rows, and the total
// at the end catches rows that belong to no case.
TEST_F(OddFilesTest, OutsideFilesReadAsTheirAuthorsMeantThem) {
    using T = PimTest;
    const struct {
        const char* name;
        // Kept whole, because the file is compared with it byte for byte after the reading.
        std::string text;
        std::vector<Expected> expected;  // occurrences from 1 January to 30 April 2024
    } cases[] = {
        {"folded.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:folded\r\n"
         "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nSUMMARY:Fol\r\n ded \r\n\tline\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n",
         {{u"Folded line", T::Date(2024, 3, 5, 10), T::Date(2024, 3, 5, 11)}}},
        {"duration.ics",
         Event("duration", "DTSTART:20240305T100000\r\nDURATION:PT90M\r\nSUMMARY:Duration\r\n"),
         {{u"Duration", T::Date(2024, 3, 5, 10), T::Date(2024, 3, 5, 11, 30)}}},
        {"instant.ics",
         Event("instant", "DTSTART:20240305T100000\r\nSUMMARY:Instant\r\n"),
         {{u"Instant", T::Date(2024, 3, 5, 10), T::Date(2024, 3, 5, 10)}}},
        {"oneday.ics",
         Event("oneday", "DTSTART;VALUE=DATE:20240306\r\nSUMMARY:One day\r\n"),
         {{u"One day", T::Date(2024, 3, 6), T::Date(2024, 3, 6, 23, 59)}}},
        // UNTIL in UTC against a floating start: 23:30 in Berlin is 22:30 UTC.
        {"until.ics",
         Event("until",
               "DTSTART:20240305T233000\r\nDTEND:20240305T234500\r\n"
               "RRULE:FREQ=DAILY;UNTIL=20240307T223000Z\r\nSUMMARY:Until\r\n"),
         {{u"Until", T::Date(2024, 3, 5, 23, 30), T::Date(2024, 3, 5, 23, 45)},
          {u"Until", T::Date(2024, 3, 6, 23, 30), T::Date(2024, 3, 6, 23, 45)},
          {u"Until", T::Date(2024, 3, 7, 23, 30), T::Date(2024, 3, 7, 23, 45)}}},
        {"lastweekday.ics",
         Event("lastweekday",
               "DTSTART:20240329T170000\r\nDTEND:20240329T180000\r\n"
               "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=2\r\n"
               "SUMMARY:Last weekday\r\n"),
         {{u"Last weekday", T::Date(2024, 3, 29, 17), T::Date(2024, 3, 29, 18)},
          {u"Last weekday", T::Date(2024, 4, 30, 17), T::Date(2024, 4, 30, 18)}}},
        {"exdates.ics",
         Event("exdates",
               "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
               "EXDATE:20240306T090000,20240308T090000\r\nSUMMARY:Gaps\r\n"),
         {{u"Gaps", T::Date(2024, 3, 5, 9), T::Date(2024, 3, 5, 10)},
          {u"Gaps", T::Date(2024, 3, 7, 9), T::Date(2024, 3, 7, 10)},
          {u"Gaps", T::Date(2024, 3, 9, 9), T::Date(2024, 3, 9, 10)}}},
        {"period.ics",
         Event("period",
               "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\n"
               "RDATE;VALUE=PERIOD:20240310T140000/PT2H\r\nSUMMARY:Period\r\n"),
         {{u"Period", T::Date(2024, 3, 5, 9), T::Date(2024, 3, 5, 10)},
          {u"Period", T::Date(2024, 3, 10, 14), T::Date(2024, 3, 10, 15)}}},
        // An occurrence moved into the next month, and one moved back from it.
        {"moved.ics",
         kCalendarHead +
             "BEGIN:VEVENT\r\nUID:moved\r\nDTSTART:20240325T090000\r\nDTEND:20240325T100000\r\n"
             "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:moved\r\nRECURRENCE-ID:20240325T090000\r\n"
             "DTSTART:20240402T090000\r\nDTEND:20240402T100000\r\nSUMMARY:Later\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:moved\r\nRECURRENCE-ID:20240408T090000\r\n"
             "DTSTART:20240328T090000\r\nDTEND:20240328T100000\r\nSUMMARY:Earlier\r\n"
             "END:VEVENT\r\nEND:VCALENDAR\r\n",
         {{u"Earlier", T::Date(2024, 3, 28, 9), T::Date(2024, 3, 28, 10)},
          {u"Weekly", T::Date(2024, 4, 1, 9), T::Date(2024, 4, 1, 10)},
          {u"Later", T::Date(2024, 4, 2, 9), T::Date(2024, 4, 2, 10)}}},
        {"todo.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VTODO\r\nUID:todo\r\n"
         "DUE:20240305T100000\r\nSUMMARY:Task\r\nEND:VTODO\r\nBEGIN:VJOURNAL\r\nUID:j\r\n"
         "DTSTART:20240305T100000\r\nSUMMARY:Notes\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n",
         {}},
        {"badutf8.ics", Event("badutf8", "DTSTART:20240311T100000\r\nSUMMARY:Caf\xC3\r\n"), {}},
        // An unknown zone without its VTIMEZONE reads as local time.
        {"mars.ics",
         Event("mars", "DTSTART;TZID=Mars/Olympus:20240312T100000\r\nSUMMARY:Mars\r\n"),
         {{u"Mars", T::Date(2024, 3, 12, 10), T::Date(2024, 3, 12, 10)}}},
        {"windows.ics",
         Event("windows",
               "DTSTART;TZID=Eastern Standard Time:20240115T100000\r\n"
               "DTEND;TZID=W. Europe Standard Time:20240115T170000\r\nSUMMARY:Windows\r\n"),
         {{u"Windows", T::Date(2024, 1, 15, 16), T::Date(2024, 1, 15, 17)}}},
    };
    for (const auto& file : cases) Write(file.name, file.text);
    LogOn();
    // The last day counts in full: the second "Last weekday" starts at 17:00 on 30 April and has
    // to be listed.
    const std::vector<Listed> all = Query(Between(2024, 1, 1, 2024, 4, 30));
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        std::vector<Listed> found;
        // The rows stay in the order of the query, so each expected list must be in that order
        // too. In moved.ics the occurrences of 25 March, 1 April and 8 April become 2 April, 1
        // April and 28 March, hence Earlier, Weekly, Later. Rows are told apart by subject and
        // start alone, so no two cases may share both.
        for (const Listed& row : all)
            for (const Expected& want : file.expected)
                if (row.subject == want.subject && row.start == want.start) found.push_back(row);
        // Must stop the test on a mismatch, since the loop below uses the index of one list in the
        // other. A case that expects nothing passes here with 0 rows; a row it yields by mistake
        // shows only in the total.
        ASSERT_EQ(found.size(), file.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_DOUBLE_EQ(found[i].start, file.expected[i].start) << i;
            // The start and end may be in different zones: in windows.ics 10:00 Eastern is 15:00
            // UTC and so 16:00 in Berlin, while the end is given as 17:00 Berlin time and stays
            // so.
            EXPECT_DOUBLE_EQ(found[i].end, file.expected[i].end) << i;
        }
        EXPECT_EQ(Read(calendar_ / file.name), file.text);
    }
    std::size_t expectedTotal = 1;  // the file with invalid UTF-8, under a replaced character
    // The cases list 19 occurrences, so 20 rows are due. One more would mean, say, that a task was
    // shown or that the excluded 6 March of exdates.ics came back.
    for (const auto& file : cases) expectedTotal += file.expected.size();
    EXPECT_EQ(all.size(), expectedTotal);
}

// Saving with a new subject; true when the store reports it written.
bool Rename(IAppointment* item, const char16_t* subject) {
    // By the COM rules a string passed in still belongs to the caller, who frees it after the
    // call.
    BSTR text = SysAllocString(subject);
    item->put_Subject(text);
    SysFreeString(text);
    // Any result but S_OK counts as not written, success codes such as S_FALSE included.
    return item->Save() == S_OK;
}

TEST_F(OddFilesTest, FilesTheStoreDoesNotOwnAreNotReplaced) {
    // A link to a file elsewhere: shown, but neither written through nor
    // replaced by a copy.
    const std::string outside = Event("outside", "DTSTART:20240305T100000\r\nSUMMARY:Linked\r\n");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the link to it is read.
    std::ofstream(home_ / "outside.ics", std::ios::binary) << outside;
    std::filesystem::create_symlink(home_ / "outside.ics", calendar_ / "linked.ics");
    Write("gone.ics", Event("gone", "DTSTART:20240306T100000\r\nSUMMARY:Gone\r\n"));
    LogOn();
    const std::u16string days = Between(2024, 3, 5, 2024, 3, 6);
    // Both items are fetched while their files are still there; the saves below then meet a link
    // and a missing file.
    IAppointment* linked = ItemFromOid(OidOf(u"Linked", days));
    IAppointment* gone = ItemFromOid(OidOf(u"Gone", days));
    ASSERT_TRUE(linked && gone);
    EXPECT_FALSE(Rename(linked, u"Renamed"));
    // is_symlink looks at the link itself. A save that renames a new file over the path would turn
    // it into a plain file and fail here; one that writes through the link would fail on the next
    // line.
    EXPECT_TRUE(std::filesystem::is_symlink(calendar_ / "linked.ics"));
    EXPECT_EQ(Read(home_ / "outside.ics"), outside);
    // A file another program removed is not brought back by a save.
    std::filesystem::remove(calendar_ / "gone.ics");
    EXPECT_FALSE(Rename(gone, u"Back"));
    EXPECT_FALSE(std::filesystem::exists(calendar_ / "gone.ics"));
    linked->Release();
    gone->Release();
}

// Opening a pipe for reading normally blocks until someone opens it for writing, so a single pipe
// in the calendar could hang the whole reading.
TEST_F(OddFilesTest, APipeNamedLikeACalendarFileIsNotWaitedOn) {
    const std::filesystem::path pipe = calendar_ / "pipe.ics";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Runs on its own thread so that the test can time it. The future waits for that thread when
    // it is destroyed, so a blocked reader has to be released before the test can end.
    auto read = std::async(std::launch::async, [&] { return device::pim::ReadCalendarFile(pipe); });
    if (read.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
        ADD_FAILURE() << "reading the pipe waits for a writer";
        // Opening the write end lets a blocked reader go on, and closing it gives the reader end
        // of file. With O_NONBLOCK the open fails at once when nobody is reading, instead of
        // blocking in turn.
        close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_FALSE(read.get());
}

// A calendar path that cannot be a calendar is named with the reason, and
// no log-on pretends otherwise; one that is missing is made, and said so.
TEST_F(OddFilesTest, ACalendarPathThatIsAFileIsNamedAndAMissingOneIsMadeAloud) {
    const std::filesystem::path file = home_ / "calendar.ics";
    std::ofstream(file) << "not a folder";
    setenv("PELLUCAN_CALENDAR", file.c_str(), 1);
    // One capture spans both the direct call and the log-on; it has to be fetched before the next
    // one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CalendarFolderProblem(),
              device::FromUtf8(file.string()) + u" is a file, not a folder.");
    IPOutlookApp* app = nullptr;
    CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                     reinterpret_cast<void**>(&app));
    EXPECT_EQ(app->Logon(nullptr), E_FAIL);
    app->Release();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file.string() + " is a file"),
              std::string::npos);

    // Two levels are missing, so the parent folder has to be made as well.
    const std::filesystem::path missing = home_ / "new" / "calendar";
    setenv("PELLUCAN_CALENDAR", missing.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CalendarFolderProblem(), u"");
    // The second call finds the folder in place. As the captured text is compared whole, a second
    // message would fail the test.
    EXPECT_EQ(CalendarFolderProblem(), u"");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pellucan: made the calendar folder " + missing.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    // The environment belongs to the whole process, so the variable is pointed back at the
    // fixture's calendar.
    setenv("PELLUCAN_CALENDAR", calendar_.c_str(), 1);
}

// The restriction texts as the program builds them: short dates of the
// system locale, whose order of day and month differs between locales.
TEST_F(OddFilesTest, RestrictionsReadTheShortDatesOfEachLocale) {
    Write("fifth.ics", Event("fifth", "DTSTART:20240305T100000\r\nSUMMARY:Fifth of March\r\n"));
    LogOn();
    // The United States write the month first, Germany and Britain the day. With the two swapped,
    // 5 March would read as 3 May, where there is no event.
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8"}) {
        SCOPED_TRACE(name);
        setenv("LC_ALL", name, 1);
        // Comes after setenv, so that the reload sees the new value.
        device::ReloadLocale();
        // The third field is the day of the week, which GetDateFormatW works out from the date
        // itself; the day of the month is the fourth.
        const SYSTEMTIME day{2024, 3, 0, 5, 0, 0, 0, 0};
        char16_t text[50];
        ASSERT_GT(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &day, nullptr, text, 50),
                  0);
        const std::u16string date(text);
        // The date has to stand for the whole day in [Start]: the event starts at 10:00, which is
        // later than midnight of that date, and is still expected.
        const std::vector<Listed> found = Query(u"[End] >= " + date + u" AND [Start] <= " + date);
        ASSERT_EQ(found.size(), 1u) << device::ToUtf8(date);
        EXPECT_EQ(found[0].subject, u"Fifth of March");
    }
}

}  // namespace

namespace {

// A collection that links back to the calendar, and another link to a
// collection: each real folder is read once.
TEST_F(OddFilesTest, EachRealFolderIsOneCollection) {
    std::filesystem::create_directory(calendar_ / "work");
    std::ofstream(calendar_ / "work" / "a.ics", std::ios::binary)
        << Event("a", "DTSTART:20240314T090000\r\nSUMMARY:Work\r\n");
    Write("b.ics", Event("b", "DTSTART:20240314T100000\r\nSUMMARY:Root\r\n"));
    // Followed blindly, this link would lead from the calendar into itself without end; the next
    // one would list a.ics twice.
    std::filesystem::create_directory_symlink(calendar_, calendar_ / "loop");
    std::filesystem::create_directory_symlink(calendar_ / "work", calendar_ / "work2");
    LogOn();
    const std::vector<Listed> day = Query(Between(2024, 3, 14, 2024, 3, 14));
    // One row for each real file, in the order of their starts, 09:00 and 10:00.
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0].subject, u"Work");
    EXPECT_EQ(day[1].subject, u"Root");
}

// The scratch files of writes killed midway are removed at the start once
// they are a minute old; a fresh one (a write under way) and other
// programs' hidden files stay.
TEST_F(OddFilesTest, StaleScratchFilesOfKilledWritesAreRemoved) {
    std::filesystem::create_directory(calendar_ / "work");
    // Only the first has the full form of a scratch name, a dot, the file name with .ics, digits
    // and .tmp, and its age alone keeps it. The others lack the .ics, lack the number, or have a
    // letter in it.
    const std::string kept[] = {".fresh.ics.42.tmp", ".other.tmp", ".x.ics.tmp", ".y.ics.12a.tmp"};
    // One lies in a collection's folder, so the clearing has to reach below the top of the
    // calendar.
    const std::string stale[] = {".a.ics.123456789.tmp", "work/.b.ics.7.tmp"};
    for (const std::string& name : kept) Write(name, "partial");
    for (const std::string& name : stale) Write(name, "partial");
    // Access and modification time, both two minutes back and so well past the limit of one
    // minute.
    const timespec old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    for (const std::string& name : kept) {
        // The other kept files are aged as well, so that only their names can be what saves them.
        if (name != ".fresh.ics.42.tmp") {
            ASSERT_EQ(utimensat(AT_FDCWD, (calendar_ / name).c_str(), old, 0), 0);
        }
    }
    for (const std::string& name : stale) {
        ASSERT_EQ(utimensat(AT_FDCWD, (calendar_ / name).c_str(), old, 0), 0);
    }
    LogOn();
    // The files are checked only once the reading is over; a check during it could still find the
    // stale ones.
    AwaitReading();
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(calendar_ / name)) << name;
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(calendar_ / name)) << name;
}

}  // namespace
