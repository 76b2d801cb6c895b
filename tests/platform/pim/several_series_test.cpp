// A file that holds several series (events of several UIDs): each is an
// appointment of its own in the views, the search and a start from the
// cache, and a write to one of them keeps every line of the others.
#include <functional>
#include <set>

#include "platform/pim/calendars.h"
#include "platform/pim/search.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

namespace fs = std::filesystem;

// The strings spell out their CRLF line ends because the tests compare whole files byte for byte
// with sums of these pieces.
const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n";
const std::string kTail = "END:VCALENDAR\r\n";
// A zone only the file defines: a series taken apart must take it along.
const std::string kZone =
    "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// Weekly on Tuesdays, four times; the third moves to Wednesday (its
// changed occurrence comes after another series' event in the file).
const std::string kChoir =
    "BEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240305T190000\r\n"
    "DTEND:20240305T210000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Choir\r\n"
    "X-OTHER-PROGRAM:kept\r\nEND:VEVENT\r\n";
// RECURRENCE-ID names the slot the rule gave, Tuesday 19 March at 19:00, while DTSTART holds the
// new time. This event replaces that occurrence and does not add a fifth.
const std::string kChoirMoved =
    "BEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\nRECURRENCE-ID:20240319T190000\r\n"
    "DTSTART:20240320T180000\r\nDTEND:20240320T200000\r\nSUMMARY:Choir moved\r\nEND:VEVENT\r\n";
// 10:00 in the file's zone (+03:00) is 08:00 in Berlin.
const std::string kDentist =
    "BEGIN:VEVENT\r\nUID:dentist\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Office Time:20240312T100000\r\nDTEND;TZID=Office Time:20240312T110000\r\n"
    "SUMMARY:Dentist\r\nDESCRIPTION:Bring the card\r\nEND:VEVENT\r\n";
// DTEND is exclusive for dates, so 14 to 15 March is the single day 14 March.
const std::string kFair =
    "BEGIN:VEVENT\r\nUID:fair\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240314\r\n"
    "DTEND;VALUE=DATE:20240315\r\nSUMMARY:Book fair\r\nEND:VEVENT\r\n";
// The dentist stands between the two choir events, so a reader has to group events by UID and not
// by their place in the file. Expected contents elsewhere are this sum with one series left out,
// in the same order.
const std::string kShared = kHead + kZone + kChoir + kDentist + kChoirMoved + kFair + kTail;

// The text with the events of one UID cut out (each begins with its UID line).
std::string WithoutEventsOf(std::string text, const std::string& uid) {
    // The marker spans two lines, so an event is matched only if UID directly follows
    // BEGIN:VEVENT. An event written with another property first would stay in the text.
    const std::string begin = "BEGIN:VEVENT\r\nUID:" + uid + "\r\n", end = "END:VEVENT\r\n";
    // Each pass cuts one event, its END line included, and searches again from the front, so the
    // choir's two events go in two passes. The text shrinks each time, which ends the loop. An
    // END:VEVENT must follow every match.
    for (std::size_t at; (at = text.find(begin)) != std::string::npos;)
        text.erase(at, text.find(end, at) + end.size() - at);
    return text;
}

// A row as khal lists it in Berlin time: "start|end|title" (all-day: dates,
// to the last day).
std::string KhalLine(const Listed& row, bool allDay) {
    SYSTEMTIME start{}, end{};
    VariantTimeToSystemTime(row.start, &start);
    VariantTimeToSystemTime(row.end, &end);
    // The longer form takes 34 characters (two times of 16, each with a bar), so the title is
    // appended afterwards and its length does not matter here.
    char text[96];
    // The end day is printed as the row gives it, with no day taken off, so an all-day row has to
    // end on its last day: the fair must give 14 March, not the 15 March of its DTEND.
    if (allDay)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d|%04d-%02d-%02d|", start.wYear,
                      start.wMonth, start.wDay, end.wYear, end.wMonth, end.wDay);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d|%04d-%02d-%02d %02d:%02d|",
                      start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute, end.wYear,
                      end.wMonth, end.wDay, end.wHour, end.wMinute);
    return text + device::ToUtf8(row.subject);
}

// Both calendars exist before any log-on: "home" holds the shared file and "work" starts empty, as
// the target of moves. The tests log on themselves, so they can first replace the file or capture
// output.
class SeveralSeriesTest : public PimTest {
public:
    void SetUp() override {
        PimTest::SetUp();
        fs::create_directories(calendar_ / "home");
        fs::create_directories(calendar_ / "work");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test logs on.
        std::ofstream(calendar_ / "home" / "shared.ics", std::ios::binary) << kShared;
    }
    fs::path Shared() const { return calendar_ / "home" / "shared.ics"; }
    // All-day rows are told by the title "Book fair" alone. A test that renames the fair, or adds
    // another all-day event, must change this condition too. Rows keep the order of the query,
    // which the comparisons with kMarch therefore check as well.
    std::vector<std::string> March() {
        std::vector<std::string> lines;
        for (const Listed& row : Query(Between(2024, 3, 1, 2024, 3, 31)))
            lines.push_back(KhalLine(row, row.subject == u"Book fair"));
        return lines;
    }
    LONG Oid(const std::u16string& subject) {
        return OidOf(subject, Between(2024, 3, 1, 2024, 3, 31));
    }
    // An oid with no item gives E_FAIL without calling the store. The name, the item and the
    // interface are released here on both paths, so callers only look at the result.
    HRESULT MoveTo(LONG oid, const std::string& folder) {
        ICalendars* calendars = nullptr;
        EXPECT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
        IAppointment* item = ItemFromOid(oid);
        BSTR name = SysAllocString(device::FromUtf8(folder).c_str());
        const HRESULT result = item ? calendars->SetItemCalendar(item, name) : E_FAIL;
        SysFreeString(name);
        if (item) item->Release();
        calendars->Release();
        return result;
    }
};

// Sorted by start, and other tests pick rows by index: 1 is the dentist, 2 the choir of 12 March,
// 3 the fair. The choir's four weeks are 5, 12, 19 and 26 March, with the 19th shown at its moved
// time on the 20th.
const std::vector<std::string> kMarch = {
    "2024-03-05 19:00|2024-03-05 21:00|Choir",       "2024-03-12 08:00|2024-03-12 09:00|Dentist",
    "2024-03-12 19:00|2024-03-12 21:00|Choir",       "2024-03-14|2024-03-14|Book fair",
    "2024-03-20 18:00|2024-03-20 20:00|Choir moved", "2024-03-26 19:00|2024-03-26 21:00|Choir",
};

TEST_F(SeveralSeriesTest, EachSeriesIsShownAsKhalShowsItInAFileOfItsOwn) {
    // Capturing starts before the log-on and ends after the log-off, so a message from any point
    // of the session counts towards the check that it comes once.
    testing::internal::CaptureStderr();
    LogOn();
    EXPECT_EQ(March(), kMarch);
    LogOff();
    const std::string errors = testing::internal::GetCapturedStderr();
    // Three series from four events: the choir and its changed occurrence share a UID.
    const std::string named = "shared.ics: it holds 3 series";
    EXPECT_NE(errors.find(named), std::string::npos) << errors;
    // The first and the last match are at the same position only when the text occurs once.
    EXPECT_EQ(errors.find(named), errors.rfind(named)) << "named once:\n" << errors;

    // A start from the cache shows them all again, with the same identities.
    LogOn();
    // The order matters below, where the search cases refer to these by index: 0 choir, 1 dentist,
    // 2 fair.
    const std::vector<LONG> oids = {Oid(u"Choir"), Oid(u"Dentist"), Oid(u"Book fair")};
    EXPECT_EQ(March(), kMarch);
    EXPECT_EQ(std::set<LONG>(oids.begin(), oids.end()).size(), 3u);
    EXPECT_EQ(std::count(oids.begin(), oids.end(), 0), 0);
    EXPECT_EQ(TextOf(oids[1], &IAppointment::get_Body), u"Bring the card");

    // The search finds each series by its own words only.
    for (const auto& [word, oid] : {std::pair{u"dentist", oids[1]},
                                    {u"card", oids[1]},
                                    {u"choir", oids[0]},
                                    {u"fair", oids[2]}}) {
        // "card" occurs only in the dentist's description, so descriptions must be searched too.
        // "choir" matches the series and its moved occurrence, yet one result is expected, as both
        // belong to one appointment. The search is repeated until it finds something, and only
        // then is the number of results checked.
        std::vector<FoundAppointment> found;
        ASSERT_TRUE(Eventually([&] {
            return FindAppointments(app_, word, static_cast<LONG>(Date(2024, 3, 1)), 10, &found) ==
                       S_OK &&
                   !found.empty();
        })) << device::ToUtf8(word);
        ASSERT_EQ(found.size(), 1u) << device::ToUtf8(word);
        EXPECT_EQ(found[0].oid, oid) << device::ToUtf8(word);
    }

    // The skip leaves the test, so it comes after all checks that do not need khal.
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    // khal skips a file of several UIDs; split into files of their own, it agrees.
    const fs::path split = home_ / "split";
    fs::create_directories(split);
    // The choir's two events stay together because they share a UID. Only the dentist's file needs
    // the zone, since the other events name no TZID.
    std::ofstream(split / "choir.ics", std::ios::binary) << kHead + kChoir + kChoirMoved + kTail;
    std::ofstream(split / "dentist.ics", std::ios::binary) << kHead + kZone + kDentist + kTail;
    std::ofstream(split / "fair.ics", std::ios::binary) << kHead + kFair + kTail;
    EXPECT_EQ(KhalList(home_, split, "2024-03-01", "2024-03-31", "{start}|{end}|{title}", "",
                       "Europe/Berlin"),
              kMarch);
}

// One row of the table below: the write runs on a fresh shared file, then the file and the view
// are compared with the expected values.
struct WriteCase {
    const char* name;
    std::u16string subject;  // of the series written
    std::string uid;
    // The write, on the item of that series (or its occurrence).
    std::function<HRESULT(SeveralSeriesTest&, IAppointment*)> write;
    // What the file holds after it, but for that series' events (when it
    // keeps any); its lines must hold `written`.
    std::string others, written;
    std::vector<std::string> march;
};

TEST_F(SeveralSeriesTest, AWriteToOneSeriesKeepsEveryLineOfTheOthers) {
    // Compares the end of the line, so "Choir" leaves "Choir moved" in place. Removing the whole
    // choir series therefore takes two calls.
    const auto without = [](const std::vector<std::string>& lines, std::string_view title) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (!line.ends_with(title)) kept.push_back(line);
        return kept;
    };
    std::vector<std::string> renamed = kMarch;
    renamed[1] = "2024-03-12 08:00|2024-03-12 09:00|Orthodontist";
    std::vector<std::string> fewerChoirs = kMarch;
    // Index 2 is the choir of 12 March, the occurrence deleted below.
    fewerChoirs.erase(fewerChoirs.begin() + 2);
    const WriteCase cases[] = {
        {"an edit of the series in the file's zone", u"Dentist", "dentist",
         [](SeveralSeriesTest&, IAppointment* item) {
             BSTR subject = SysAllocString(u"Orthodontist");
             item->put_Subject(subject);
             SysFreeString(subject);
             return item->Save();
         },
         kHead + kZone + kChoir + kChoirMoved + kFair + kTail, "SUMMARY:Orthodontist\r\n", renamed},
        {"a deleted series", u"Dentist", "dentist",
         [](SeveralSeriesTest&, IAppointment* item) { return item->Delete(); },
         kHead + kZone + kChoir + kChoirMoved + kFair + kTail, "", without(kMarch, "Dentist")},
        {"a deleted series with a changed occurrence", u"Choir", "choir",
         [](SeveralSeriesTest&, IAppointment* item) { return item->Delete(); },
         kHead + kZone + kDentist + kFair + kTail, "",
         without(without(kMarch, "Choir"), "Choir moved")},
        {"a deleted occurrence", u"Choir", "choir",
         [](SeveralSeriesTest& test, IAppointment* item) {
             IRecurrencePattern* pattern = nullptr;
             item->GetRecurrencePattern(&pattern);
             IAppointment* occurrence = nullptr;
             // The occurrence is asked for by its start, 12 March at 19:00. Its deletion must
             // leave the series in the file with an EXDATE of that same local time, and the
             // remaining dates unchanged: an excluded date still counts towards COUNT=4.
             HRESULT result = pattern->GetOccurrence(test.Date(2024, 3, 12, 19), &occurrence);
             if (result == S_OK) result = occurrence->Delete();
             if (occurrence) occurrence->Release();
             pattern->Release();
             return result;
         },
         kHead + kZone + kDentist + kFair + kTail, "EXDATE:20240312T190000\r\n", fewerChoirs},
        {"a series moved to another calendar", u"Dentist", "dentist",
         [](SeveralSeriesTest& test, IAppointment*) {
             // Goes by oid and not by the item handed in. The view is expected to stay as it was,
             // because March() shows both calendars.
             return test.MoveTo(test.Oid(u"Dentist"), "work");
         },
         kHead + kZone + kChoir + kChoirMoved + kFair + kTail, "", kMarch},
    };
    for (const WriteCase& c : cases) {
        // Every case starts from the full file, rewritten while logged off, so no case depends on
        // the writes of the one before.
        std::ofstream(Shared(), std::ios::binary) << kShared;
        LogOn();
        const LONG oid = Oid(c.subject);
        IAppointment* item = ItemFromOid(oid);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(c.write(*this, item), S_OK) << c.name;
        item->Release();
        // Read at once, without waiting: the write has to be on disk when Save, Delete or the move
        // returns.
        const std::string text = Read(Shared());
        // The written series is cut out because its own lines may change, while everything else
        // must match byte for byte. This would also hide an event that a delete left behind, which
        // the comparison of the view below catches.
        EXPECT_EQ(WithoutEventsOf(text, c.uid), c.others) << c.name;
        EXPECT_NE(text.find(c.written), std::string::npos) << c.name << ":\n" << text;
        EXPECT_EQ(March(), c.march) << c.name;
        // The file reads back as the store shows it, in a start of its own.
        LogOff();
        LogOn();
        EXPECT_EQ(March(), c.march) << c.name << ", started again";
        LogOff();
        // Takes away files a case made beside the shared one, such as the moved dentist's in
        // "work", which would otherwise show up in the next case.
        for (const fs::path& file : Files())
            if (file != Shared()) fs::remove(file);
    }
}

TEST_F(SeveralSeriesTest, AMovedSeriesTakesItsEventsAndZoneAlongUnchanged) {
    LogOn();
    const LONG oid = Oid(u"Dentist");
    ASSERT_EQ(MoveTo(oid, "work"), S_OK);
    ASSERT_TRUE(fs::exists(calendar_ / "work" / "dentist.ics"));
    // The new file is named after the UID and holds the zone as well, since without it the TZID of
    // the dentist's times would have no definition there.
    EXPECT_EQ(Read(calendar_ / "work" / "dentist.ics"), kHead + kZone + kDentist + kTail);
    // The zone stays here too, although no event left in this file refers to it.
    EXPECT_EQ(Read(Shared()), kHead + kZone + kChoir + kChoirMoved + kFair + kTail);
    EXPECT_EQ(Oid(u"Dentist"), oid);
    EXPECT_EQ(March(), kMarch);
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    // khal reads only the "work" folder, so it must list the dentist alone, at 08:00 Berlin time,
    // which it can only work out from the zone that came along.
    EXPECT_EQ(KhalList(home_, calendar_ / "work", "2024-03-01", "2024-03-31",
                       "{start}|{end}|{title}", "", "Europe/Berlin"),
              std::vector<std::string>{kMarch[1]});
}

TEST_F(SeveralSeriesTest, AnotherProgramsChangesOfTheSeriesInAFileAreFollowed) {
    // Starts with a single series, so the steps below take the file from one series to several and
    // back.
    std::ofstream(Shared(), std::ios::binary) << kHead + kFair + kTail;
    LogOn();
    ASSERT_EQ(March(), std::vector<std::string>{kMarch[3]});
    const LONG fair = Oid(u"Book fair");
    struct Step {
        const char* name;
        std::string text;
        std::vector<std::string> march;
    };
    // Each text replaces the whole file. In the first step the fair comes before the dentist in
    // the file, but the view still lists by start, 12 March before 14 March.
    const Step steps[] = {
        {"a second series added", kHead + kZone + kFair + kDentist + kTail, {kMarch[1], kMarch[3]}},
        {"a third one", kShared, kMarch},
        {"two taken out again", kHead + kZone + kDentist + kTail, {kMarch[1]}},
    };
    for (const Step& step : steps) {
        std::ofstream(Shared().string() + ".tmp", std::ios::binary) << step.text;
        // The rename swaps the finished file in at once, so the store never reads a half-written
        // one under the real name.
        fs::rename(Shared().string() + ".tmp", Shared());
        EXPECT_TRUE(Eventually([&] { return March() == step.march; })) << step.name;
    }
    // Written in place this time, without a rename. The last step had taken the fair out of the
    // file, so the check of its oid below covers a series that went away and came back.
    std::ofstream(Shared(), std::ios::binary) << kShared;
    ASSERT_TRUE(Eventually([&] { return March() == kMarch; }));
    EXPECT_EQ(Oid(u"Book fair"), fair);  // an identity of its UID, wherever it is
    fs::remove(Shared());
    EXPECT_TRUE(Eventually([&] { return March().empty(); }));
}

}  // namespace
