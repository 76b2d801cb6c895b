// What a write keeps of a file other programs wrote: its line endings and
// permission bits, its zone names; and what it tells them: when it changed
// (DTSTAMP, LAST-MODIFIED) and whether it is a new version (SEQUENCE).
#include <sys/stat.h>

#include <ctime>

#include "platform/pim/own_addresses.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using KeepingTest = PimTest;

BSTR Text(const char16_t* text) { return SysAllocString(text); }

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The value of the first line of that property in the text ("" for none).
std::string ValueOf(const std::string& text, const std::string& name) {
    const std::size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos) return {};
    const std::size_t begin = at + name.size() + 2;
    std::string value = text.substr(begin, text.find('\n', begin) - begin);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A file as a program that ends its lines in LF alone writes it.
const std::string kLineFeedFile =
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Unix//EN\nBEGIN:VEVENT\nUID:lf-1\n"
    "DTSTAMP:20240101T000000Z\nSEQUENCE:3\nDTSTART;TZID=Europe/Berlin:20240312T090000\n"
    "DTEND;TZID=Europe/Berlin:20240312T100000\nSUMMARY:Review\nX-OTHER:kept\n"
    "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nEND:VALARM\nEND:VEVENT\nEND:VCALENDAR\n";

TEST_F(KeepingTest, AWriteKeepsTheFilesLineEndingsAndMode) {
    struct Case {
        const char* name;
        std::string text;
        unsigned mode;
    };
    std::string crlf = kLineFeedFile;
    for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    const Case cases[] = {{"lf-1.ics", kLineFeedFile, 0600}, {"crlf-1.ics", crlf, 0640}};
    for (const Case& file : cases) {
        SCOPED_TRACE(file.name);
        LogOff();
        std::filesystem::remove_all(calendar_);
        std::filesystem::create_directories(calendar_);
        std::string text = file.text;
        text.replace(text.find("UID:lf-1"), 8, std::string("UID:") + file.name);
        Write(file.name, text);
        std::filesystem::permissions(calendar_ / file.name,
                                     static_cast<std::filesystem::perms>(file.mode));
        LogOn();
        IAppointment* item = ItemFromOid(OidOf(u"Review", Between(2024, 3, 12, 2024, 3, 12)));
        ASSERT_NE(item, nullptr);
        BSTR subject = Text(u"Review, with a subject long enough to be folded when it is written");
        item->put_Subject(subject);
        SysFreeString(subject);
        item->put_Start(Date(2024, 3, 13, 9));
        item->put_End(Date(2024, 3, 13, 10));
        ASSERT_EQ(item->Save(), S_OK);
        item->Release();
        const std::string written = Read(calendar_ / file.name);
        const bool lineFeedsOnly = file.text.find('\r') == std::string::npos;
        EXPECT_EQ(written.find('\r') == std::string::npos, lineFeedsOnly) << written;
        std::size_t lines = 0, crlfs = 0;
        for (std::size_t at = 0; (at = written.find('\n', at)) != std::string::npos; ++at, ++lines)
            crlfs += at > 0 && written[at - 1] == '\r';
        EXPECT_EQ(crlfs, lineFeedsOnly ? 0 : lines) << written;
        EXPECT_EQ(ModeOf(calendar_ / file.name), file.mode);
        // What the write did not change is as it was.
        for (const char* kept : {"X-OTHER:kept", "ACTION:AUDIO", "TRIGGER:-PT5M"})
            EXPECT_NE(written.find(kept), std::string::npos) << kept;
        if (testdevice::KhalInstalled()) {
            EXPECT_EQ(KhalList(home_, calendar_, "2024-03-12", "2024-03-13"),
                      std::vector<std::string>{"2024-03-13 08:00|2024-03-13 09:00|Review, with a "
                                               "subject long enough to be folded when it is "
                                               "written|"});
        }
    }
}

TEST_F(KeepingTest, NewFilesAndTheStoresOwnFilesArePrivate) {
    std::filesystem::create_directories(calendar_ / "home");
    LogOn();
    IDispatch* created = nullptr;
    ASSERT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
    auto* item = static_cast<IAppointment*>(created);
    BSTR subject = Text(u"Dentist");
    item->put_Subject(subject);
    SysFreeString(subject);
    item->put_Start(Date(2024, 7, 1, 9));
    item->put_End(Date(2024, 7, 1, 10));
    ASSERT_EQ(item->Save(), S_OK);
    item->Release();
    LogOff();
    const std::vector<std::filesystem::path> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ModeOf(files[0]), 0600u);
    for (const char* own : {"series.cache", "oids.db"}) {
        ASSERT_TRUE(std::filesystem::exists(home_ / own)) << own;
        EXPECT_EQ(ModeOf(home_ / own), 0600u) << own;
    }
}

// Each write dates the event it changed; a change of its times or its
// repetition is a new version, a change of its subject is not.
TEST_F(KeepingTest, AWriteDatesTheChangeAndCountsNewVersions) {
    Write("lf-1.ics", kLineFeedFile);
    Write("weekly-1.ics", Event("weekly-1",
                                "DTSTART;TZID=Europe/Berlin:20240305T190000\r\n"
                                "DTEND;TZID=Europe/Berlin:20240305T210000\r\n"
                                "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Choir\r\n"));
    LogOn();
    const std::string before = UtcNow();
    IAppointment* item = ItemFromOid(OidOf(u"Review", Between(2024, 3, 12, 2024, 3, 12)));
    ASSERT_NE(item, nullptr);
    BSTR subject = Text(u"Review, renamed");
    item->put_Subject(subject);
    SysFreeString(subject);
    ASSERT_EQ(item->Save(), S_OK);
    std::string text = Read(calendar_ / "lf-1.ics");
    EXPECT_GE(ValueOf(text, "DTSTAMP"), before);
    EXPECT_EQ(ValueOf(text, "LAST-MODIFIED"), ValueOf(text, "DTSTAMP"));
    EXPECT_EQ(ValueOf(text, "SEQUENCE"), "3");
    item->put_Start(Date(2024, 3, 12, 11));
    item->put_End(Date(2024, 3, 12, 12));
    ASSERT_EQ(item->Save(), S_OK);
    item->Release();
    text = Read(calendar_ / "lf-1.ics");
    EXPECT_EQ(ValueOf(text, "SEQUENCE"), "4");
    EXPECT_EQ(text.find("\nSEQUENCE:", text.find("\nSEQUENCE:") + 1), std::string::npos);

    // A deleted occurrence changes the repetition: a new version of the series.
    IAppointment* choir = ItemFromOid(OidOf(u"Choir", Between(2024, 3, 5, 2024, 3, 5)));
    IRecurrencePattern* pattern = nullptr;
    choir->GetRecurrencePattern(&pattern);
    IAppointment* occurrence = nullptr;
    ASSERT_EQ(pattern->GetOccurrence(Date(2024, 3, 12, 19), &occurrence), S_OK);
    EXPECT_EQ(occurrence->Delete(), S_OK);
    occurrence->Release();
    pattern->Release();
    choir->Release();
    text = Read(calendar_ / "weekly-1.ics");
    EXPECT_EQ(ValueOf(text, "SEQUENCE"), "1");
    EXPECT_GE(ValueOf(text, "LAST-MODIFIED"), before);
}

// SEQUENCE is the organiser's (RFC 5546): the user's own move of an
// invitation, or a deleted occurrence of it, leaves it as the organiser
// sent it, so that the organiser's next update still reads as newer. Of
// the user's own meeting, and of an appointment without attendees, each
// is a new version.
TEST_F(KeepingTest, OnlyTheOrganiserMakesNewVersions) {
    ASSERT_TRUE(device::pim::AddOwnAddress("me@example.org"));
    struct Case {
        const char* what;
        std::string people;
        const char* afterMove;
        const char* afterDelete;
    };
    const Case cases[] = {
        {"an invitation from Olga",
         "ORGANIZER;CN=Olga:mailto:olga@example.org\r\nATTENDEE:mailto:me@example.org\r\n", "2",
         "2"},
        {"the user's own meeting",
         "ORGANIZER:mailto:Me@Example.org\r\nATTENDEE:mailto:ann@example.org\r\n", "3", "4"},
        {"an appointment of the user alone", "", "3", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogOff();
        std::filesystem::remove_all(calendar_);
        std::filesystem::create_directories(calendar_);
        Write("team.ics", Event("team",
                                "SEQUENCE:2\r\nDTSTART:20240305T100000\r\n"
                                "DTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                                "SUMMARY:Team\r\n" +
                                    c.people));
        LogOn();
        IAppointment* series = ItemFromOid(OidOf(u"Team", Between(2024, 3, 5, 2024, 3, 5)));
        ASSERT_NE(series, nullptr);
        series->put_Start(Date(2024, 3, 5, 11));
        ASSERT_EQ(series->Save(), S_OK);
        EXPECT_EQ(ValueOf(Read(calendar_ / "team.ics"), "SEQUENCE"), c.afterMove);
        IRecurrencePattern* pattern = nullptr;
        series->GetRecurrencePattern(&pattern);
        IAppointment* occurrence = nullptr;
        ASSERT_EQ(pattern->GetOccurrence(Date(2024, 3, 12, 11), &occurrence), S_OK);
        EXPECT_EQ(occurrence->Delete(), S_OK);
        const std::string text = Read(calendar_ / "team.ics");
        EXPECT_NE(text.find("EXDATE"), std::string::npos) << text;
        EXPECT_EQ(ValueOf(text, "SEQUENCE"), c.afterDelete);
        for (IUnknown* object : {static_cast<IUnknown*>(occurrence),
                                 static_cast<IUnknown*>(pattern), static_cast<IUnknown*>(series)})
            object->Release();
    }
}

// Outlook names zones by their Windows names and sends no VTIMEZONE with
// them; khal reads such a file, and still does after the store moved it.
TEST_F(KeepingTest, AWindowsZoneNameStaysReadableByKhalAfterAMove) {
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    Write("outlook-1.ics", Event("outlook-1",
                                 "DTSTART;TZID=W. Europe Standard Time:20240312T090000\r\n"
                                 "DTEND;TZID=W. Europe Standard Time:20240312T100000\r\n"
                                 "SUMMARY:Planning\r\nX-MICROSOFT-CDO-OWNERAPPTID:7\r\n"));
    ASSERT_EQ(KhalList(home_, calendar_, "2024-03-12", "2024-03-13"),
              std::vector<std::string>{"2024-03-12 08:00|2024-03-12 09:00|Planning|"});
    LogOn();
    IAppointment* item = ItemFromOid(OidOf(u"Planning", Between(2024, 3, 12, 2024, 3, 12)));
    ASSERT_NE(item, nullptr);
    item->put_Start(Date(2024, 3, 13, 9));
    item->put_End(Date(2024, 3, 13, 10));
    ASSERT_EQ(item->Save(), S_OK);
    item->Release();
    EXPECT_EQ(KhalList(home_, calendar_, "2024-03-12", "2024-03-13"),
              std::vector<std::string>{"2024-03-13 08:00|2024-03-13 09:00|Planning|"})
        << Read(calendar_ / "outlook-1.ics");
}

}  // namespace
