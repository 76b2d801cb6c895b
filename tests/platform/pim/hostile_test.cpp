// Calendar files that once stalled the start or ran away with memory: a
// zone repeating every minute, a line of megabytes, rules repeating every
// second or by the hundred, an END before its BEGIN, events nested
// 300 000 deep, 15 MiB of unknown properties and standard ones repeated
// (flood_bench.cpp measures the memory of reading eight). The store reads
// each in bounded time, shows what it can and names what it skips.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pim/local_time.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/hostile_calendars.h"

namespace {

// A zone of its own name whose observances repeat every minute since 1601.
const std::string kMinutelyZone =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Every Minute Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nRRULE:FREQ=MINUTELY\r\n"
    "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T000030\r\nRRULE:FREQ=MINUTELY\r\n"
    "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Every Minute Time:20240311T100000\r\n"
    "DTEND;TZID=Every Minute Time:20240311T110000\r\nSUMMARY:Zoned\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

std::string ManyRules(int count) {
    std::string rules;
    for (int i = 0; i < count; ++i)
        rules += "RRULE:FREQ=DAILY;BYHOUR=" + std::to_string(i % 24) +
                 ";BYMINUTE=" + std::to_string(i % 60) + "\r\n";
    return rules;
}

class HostileFilesTest : public PimTest {};

long Count(const std::vector<Listed>& rows, std::u16string_view subject) {
    return std::count_if(rows.begin(), rows.end(),
                         [&](const Listed& row) { return row.subject == subject; });
}

TEST_F(HostileFilesTest, AreReadInBoundedTimeAndTheRestIsShown) {
    Write("zoned.ics", kMinutelyZone);
    Write("long-line.ics", Event("long", "DTSTART:20240312T090000\r\nSUMMARY:Long\r\nDESCRIPTION:" +
                                             std::string(10 << 20, 'x') + "\r\n"));
    Write("one-line.ics", std::string(10 << 20, 'y'));
    Write("secondly.ics", Event("secondly",
                                "DTSTART:20240301T000000\r\nDURATION:PT1S\r\n"
                                "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\n"));
    Write("rules.ics", Event("rules", "DTSTART:20240301T000000\r\nDURATION:PT1M\r\n" +
                                          ManyRules(200) + "SUMMARY:Rules\r\n"));
    Write("ends.ics", "END:VEVENT\r\n" + Event("ends", "DTSTART:20240313T090000\r\n"));
    Write("nested.ics", testdevice::NestedEvents(300'000));
    Write("flooded.ics", testdevice::FloodedEvent("flooded", 15 << 20));
    std::string twoSeries = Event("first", "DTSTART:20240314T110000\r\nSUMMARY:First\r\n");
    twoSeries.insert(twoSeries.rfind("END:VCALENDAR"),
                     "BEGIN:VEVENT\r\nUID:second\r\nDTSTART:20240314T120000\r\n"
                     "SUMMARY:Second\r\nEND:VEVENT\r\n");
    Write("two-series.ics", twoSeries);
    Write("plain.ics", Event("plain",
                             "DTSTART:20240314T090000\r\nDTEND:20240314T100000\r\n"
                             "SUMMARY:Plain\r\n"));
    testing::internal::CaptureStderr();
    LogOn();
    const std::vector<Listed> day11 = Query(Between(2024, 3, 11, 2024, 3, 11));
    const std::vector<Listed> day14 = Query(Between(2024, 3, 14, 2024, 3, 14));
    const std::string errors = testing::internal::GetCapturedStderr();

    // The zone gave way to its fixed offset (zero): 10:00 UTC in local time.
    EXPECT_EQ(Count(day11, u"Zoned"), 1);
    EXPECT_EQ(Count(day14, u"Plain"), 1);
    EXPECT_EQ(Count(day14, u"Flooded"), 1);
    EXPECT_EQ(Count(day14, u"First"), 1);
    EXPECT_EQ(Count(day14, u"Second"), 1);
    // Each repeating series gives a day at most its bounded number of occurrences.
    EXPECT_GT(Count(day14, u"Tick"), 0);
    EXPECT_LE(Count(day14, u"Tick"), 24);
    EXPECT_GT(Count(day14, u"Rules"), 0);

    for (const char* named :
         {"zoned.ics: its time zone \"Every Minute Time\" changes more often than yearly",
          "long-line.ics: a content line is longer than 1 MiB; it is not shown",
          "one-line.ics: a content line is longer than 1 MiB; it is not shown",
          "ends.ics: an END line comes before its BEGIN; it is not shown",
          "nested.ics: its components nest more than 32 deep; it is not shown",
          "two-series.ics: it holds 2 series (UIDs \"first\" and \"second\"); each is shown on "
          "its own"})
        EXPECT_NE(errors.find(named), std::string::npos) << named << " in:\n" << errors;
    // Nothing of libical's own complaints reaches the terminal.
    EXPECT_EQ(errors.find("icalparser"), std::string::npos) << errors;
    // Nothing was written.
    EXPECT_EQ(Read(calendar_ / "plain.ics"),
              Event("plain",
                    "DTSTART:20240314T090000\r\nDTEND:20240314T100000\r\n"
                    "SUMMARY:Plain\r\n"));
}

// What is no regular file is not waited on and is named once.
TEST_F(HostileFilesTest, WhatIsNoRegularFileIsNamedAndSkipped) {
    ASSERT_EQ(mkfifo((calendar_ / "fifo.ics").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", calendar_ / "zero.ics");
    Write("plain.ics", Event("plain", "DTSTART:20240314T090000\r\nSUMMARY:Plain\r\n"));
    testing::internal::CaptureStderr();
    LogOn();
    const std::vector<Listed> day = Query(Between(2024, 3, 14, 2024, 3, 14));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(day.size(), 1u);
    EXPECT_NE(errors.find("fifo.ics: it is not a regular file; it is not shown"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("zero.ics: it is not a regular file; it is not shown"), std::string::npos)
        << errors;
}

}  // namespace

// Repeated standard properties cost the reading what it keeps: the first of
// a single one, a bounded number of a list's items (named), no more of
// what nothing reads than a real file has; a write keeps every line.
TEST_F(HostileFilesTest, RepeatedPropertiesAreReadAsFarAsTheStoreUsesThem) {
    Write("twice.ics", Event("twice",
                             "DTSTART:20240312T090000\r\nDTSTART:20240313T090000\r\n"
                             "SUMMARY:First\r\nSUMMARY:Second\r\nDESCRIPTION:One\r\n"
                             "DESCRIPTION:Two\r\n"));
    // Daily from 1 January 2024; one more EXDATE than is read.
    std::string exdates = "DTSTART:20240101T090000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Daily\r\n";
    for (int day = 0; day <= 4096; ++day) {
        using namespace device::pim;
        const CivilTime at = ToCivil(FromCivil({2024, 1, 1, 9, 0, 0}) + day * kSecondsPerDay);
        char line[40];
        std::snprintf(line, sizeof line, "EXDATE:%04d%02d%02dT090000\r\n", at.year, at.month,
                      at.day);
        exdates += line;
    }
    Write("exdates.ics", Event("exdates", exdates));
    std::string categories = "DTSTART:20240314T090000\r\nSUMMARY:Tagged\r\n";
    // One name (each new one costs the categories database a write).
    for (int i = 0; i < 4096; ++i) categories += "CATEGORIES:Seen\r\n";
    categories += "CATEGORIES:Unseen\r\n";
    Write("categories.ics", Event("categories", categories));
    const std::string commented =
        testdevice::FloodedEvent("commented", 1 << 20, "COMMENT:one of many");
    Write("commented.ics", commented);

    testing::internal::CaptureStderr();
    LogOn();
    const std::vector<Listed> day12 = Query(Between(2024, 3, 12, 2024, 3, 12));
    EXPECT_EQ(Count(day12, u"First"), 1);
    EXPECT_EQ(Count(Query(Between(2024, 3, 13, 2024, 3, 13)), u"First"), 0);
    EXPECT_EQ(Count(day12, u"Daily"), 0);
    // The last day whose EXDATE is read, the day of the one past them, and the next.
    EXPECT_EQ(Count(Query(Between(2035, 3, 19, 2035, 3, 19)), u"Daily"), 0);
    EXPECT_EQ(Count(Query(Between(2035, 3, 20, 2035, 3, 20)), u"Daily"), 1);
    EXPECT_EQ(Count(Query(Between(2035, 3, 21, 2035, 3, 21)), u"Daily"), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const char* named : {"exdates.ics: a component lists EXDATE more than 4096 times",
                              "categories.ics: a component lists CATEGORIES more than 4096 times"})
        EXPECT_NE(errors.find(named), std::string::npos) << named << " in:\n" << errors;
    EXPECT_EQ(errors.find("twice.ics"), std::string::npos) << errors;

    EXPECT_EQ(TextOf(OidOf(u"First", Between(2024, 3, 12, 2024, 3, 12)), &IAppointment::get_Body),
              u"One");
    const std::u16string read =
        TextOf(OidOf(u"Tagged", Between(2024, 3, 14, 2024, 3, 14)), &IAppointment::get_Categories);
    EXPECT_EQ(read.size(), 4096 * std::u16string_view(u"Seen, ").size() - 2);
    EXPECT_EQ(read.find(u"Unseen"), std::u16string::npos);

    // An edit of the flooded file writes its subject and keeps every comment.
    IAppointment* flooded = ItemFromOid(OidOf(u"Flooded", Between(2024, 3, 14, 2024, 3, 14)));
    ASSERT_NE(flooded, nullptr);
    BSTR subject = SysAllocString(u"Mended");
    flooded->put_Subject(subject);
    SysFreeString(subject);
    EXPECT_EQ(flooded->Save(), S_OK);
    flooded->Release();
    std::string expected = commented;
    expected.replace(expected.find("SUMMARY:Flooded"), 15, "SUMMARY:Mended");
    EXPECT_EQ(WithoutChangeStamps(Read(calendar_ / "commented.ics")),
              WithoutChangeStamps(expected));
}
