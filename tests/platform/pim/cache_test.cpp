// The series cache of the device folder between two starts: whatever
// happened to the calendar files or to the cache itself, the second start
// shows the calendar as its files are.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pim/calendar_file.h"
#include "platform/pim/index.h"
#include "platform/pim/series_cache.h"
#include "platform/pim/vdir.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

class SeriesCacheTest : public PimTest {
protected:
    static std::string Appointment(const std::string& uid, const std::string& subject) {
        return Event(
            uid, "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\nSUMMARY:" + subject + "\r\n");
    }
    std::vector<std::u16string> Subjects() {
        std::vector<std::u16string> subjects;
        for (const Listed& row : Query(Between(2024, 3, 12, 2024, 3, 12)))
            subjects.push_back(row.subject);
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    // A start that leaves the cache behind.
    void StartOnce() {
        LogOn();
        LogOff();
        ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    }
    std::filesystem::path CacheFile() const { return home_ / "series.cache"; }
    // Between two starts alpha.ics is rewritten in place to the same size
    // and its modification time put back (as touch -r does), bravo.ics
    // removed and delta.ics added: the
    // second start shows them as they are, at once when the calendar is
    // checked before it is shown, soon when it is not; the start after it
    // at once.
    void ExpectChangesShownAtTheNextStart(bool checkedBeforeShown) {
        Write("alpha.ics", Appointment("alpha", "Alpha"));
        Write("bravo.ics", Appointment("bravo", "Bravo"));
        StartOnce();
        const std::filesystem::path alpha = calendar_ / "alpha.ics";
        struct stat before {};
        ASSERT_EQ(stat(alpha.c_str(), &before), 0);
        Write("alpha.ics", Appointment("alpha", "Gamma"));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, alpha.c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(stat(alpha.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        std::filesystem::remove(calendar_ / "bravo.ics");
        Write("delta.ics", Appointment("delta", "Delta"));

        const std::vector<std::u16string> now = {u"Delta", u"Gamma"};
        LogOn();
        if (checkedBeforeShown)
            EXPECT_EQ(Subjects(), now);
        else
            EXPECT_TRUE(Eventually([&] { return Subjects() == now; }));
        LogOff();
        LogOn();
        EXPECT_EQ(Subjects(), now);
    }
};

TEST_F(SeriesCacheTest, FilesChangedAddedOrRemovedBetweenStartsAreShownAsTheyAre) {
    // A calendar this small is checked before it is shown.
    ExpectChangesShownAtTheNextStart(true);
}

TEST_F(SeriesCacheTest, ADamagedOrReplacedCacheIsNeverTrusted) {
    Write("alpha.ics", Appointment("alpha", "Alpha"));
    StartOnce();
    const std::string kept = Read(CacheFile());
    const std::string subject = "Alpha";
    ASSERT_NE(kept.find(subject), std::string::npos);

    std::string renamed = kept;
    renamed[renamed.find(subject)] = 'X';  // "Xlpha", under a checksum of "Alpha"
    const std::vector<std::string> replacements = {renamed, kept.substr(0, kept.size() - 1), "",
                                                   std::string(4096, '\x7f'), kept + "x"};
    for (const std::string& replacement : replacements) {
        SCOPED_TRACE(replacement.size());
        std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << replacement;
        LogOn();
        EXPECT_EQ(Subjects(), std::vector<std::u16string>{u"Alpha"});
        LogOff();
        EXPECT_EQ(Read(CacheFile()), kept) << "rebuilt from the files";
    }
}

TEST_F(SeriesCacheTest, TheCacheOfAnotherCalendarOrZoneIsNotUsed) {
    Write("alpha.ics", Appointment("alpha", "Alpha"));
    StartOnce();
    // The other calendar's file has the same name; its identity differs
    // anyway, but the cache must not even be read for it.
    const std::filesystem::path other = home_ / "other";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(calendar_ / "alpha.ics", other / "alpha.ics");
    setenv("PELLUCAN_CALENDAR", other.c_str(), 1);
    LogOn();
    EXPECT_EQ(Subjects(), std::vector<std::u16string>{u"Alpha"});
    LogOff();
    const std::string cache = Read(CacheFile());
    EXPECT_NE(cache.find(other.string()), std::string::npos);
}

}  // namespace

namespace {

// What the index packs of a plain appointment, and the cache keeps of it,
// comes back whole but for its notes (read from the file when asked for);
// its alarms too (the reminders of a warm start ring from them). Only for
// the zone rules it was written with.
TEST_F(SeriesCacheTest, KeepsEveryMemberOfAPlainAppointmentButItsNotes) {
    using namespace device::pim;
    const std::string text =
        Event("rings",
              "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\nSUMMARY:Rings \u00e9\r\n"
              "LOCATION:Room 4\r\nDESCRIPTION:Notes\r\nCATEGORIES:Work,Home\r\n"
              "TRANSP:TRANSPARENT\r\nCLASS:PRIVATE\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
              "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:PT5M\r\nEND:VALARM\r\n");
    Write("rings.ics", text);
    std::optional<Series> read = ReadSeries(text);
    ASSERT_TRUE(read);
    read->path = (calendar_ / "rings.ics").string();
    read->stamp = *StampOf(calendar_ / "rings.ics");
    read->oid = 77;
    ASSERT_TRUE(PackedSeries::Packs(*read));
    ASSERT_EQ(read->alarms.size(), 2u);
    ASSERT_EQ(read->master.body, u"Notes");

    const Snapshot snapshot(
        std::make_shared<const PackedList>(std::vector<std::string>{calendar_.string()},
                                           std::vector<PackedSeries>{PackedSeries(*read, 0)}),
        {}, {});
    const CacheOwner owner{calendar_, home_ / "oids.db", home_ / "tzdata.zi"};
    std::ofstream(owner.oidFile) << "";
    std::ofstream(owner.zoneRules) << "# version 2026a\n";
    WriteSeriesCache(CacheFile(), owner, snapshot);
    const std::optional<KeptIndex> kept = ReadSeriesCache(CacheFile(), owner);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->packed->items().size(), 1u);
    const Series unpacked = kept->packed->items()[0].unpack(calendar_.string());
    Series expected = *read;
    expected.master.body.clear();
    expected.notesInFile = true;
    EXPECT_EQ(unpacked.path, expected.path);
    EXPECT_EQ(unpacked.uid, expected.uid);
    EXPECT_EQ(unpacked.stamp, expected.stamp);
    EXPECT_EQ(unpacked.oid, expected.oid);
    EXPECT_EQ(unpacked.master, expected.master);
    EXPECT_EQ(unpacked.alarms, expected.alarms);
    EXPECT_EQ(unpacked.notesInFile, expected.notesInFile);
    EXPECT_TRUE(kept->others.empty());

    // Updated zone rules may move every local time: the cache is not used.
    std::ofstream(owner.zoneRules) << "# version 2026b, longer\n";
    EXPECT_FALSE(ReadSeriesCache(CacheFile(), owner));
}

}  // namespace

namespace {

// The index keeps no notes: an item reads them from its file, a changed
// occurrence its own, and a save of another field leaves them as they are.
TEST_F(SeriesCacheTest, NotesComeFromTheFile) {
    Write("plain.ics", Event("plain",
                             "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\n"
                             "SUMMARY:Plain\r\nDESCRIPTION:Bring the slides\r\n"));
    Write("weekly.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
          "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\n"
          "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
          "SUMMARY:Weekly\r\nDESCRIPTION:Agenda\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20240101T000000Z\r\n"
          "RECURRENCE-ID:20240312T100000\r\nDTSTART:20240312T120000\r\nDTEND:20240312T130000\r\n"
          "SUMMARY:Weekly\r\nDESCRIPTION:Moved agenda\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    StartOnce();
    LogOn();
    const auto notesOn = [&](int day, int hour) {
        IPOutlookItemCollection* items = nullptr;
        folder_->get_Items(&items);
        items->put_IncludeRecurrences(VARIANT_TRUE);
        BSTR text = SysAllocString(Between(2024, 3, day, 2024, 3, day).c_str());
        std::u16string notes = u"(none)";
        IDispatch* item = nullptr;
        for (items->Find(text, &item); item; items->FindNext(&item)) {
            auto* appointment = static_cast<IAppointment*>(item);
            if (Describe(appointment).start == Date(2024, 3, day, hour)) {
                BSTR body = nullptr;
                appointment->get_Body(&body);
                notes = body;
                SysFreeString(body);
            }
            item->Release();
        }
        SysFreeString(text);
        items->Release();
        return notes;
    };
    EXPECT_EQ(notesOn(12, 9), u"Bring the slides");
    EXPECT_EQ(notesOn(5, 10), u"Agenda");
    EXPECT_EQ(notesOn(12, 12), u"Moved agenda");

    IAppointment* plain = ItemFromOid(OidOf(u"Plain", Between(2024, 3, 12, 2024, 3, 12)));
    ASSERT_NE(plain, nullptr);
    BSTR location = SysAllocString(u"Room 2");
    plain->put_Location(location);
    SysFreeString(location);
    ASSERT_EQ(plain->Save(), S_OK);
    plain->Release();
    EXPECT_NE(Read(calendar_ / "plain.ics").find("DESCRIPTION:Bring the slides\r\n"),
              std::string::npos);
    EXPECT_EQ(notesOn(12, 9), u"Bring the slides");
}

// A calendar too large to be checked before it is shown is shown from the
// cache at once and then as its files are: changed (within the same second,
// to the same size), added and removed files alike.
TEST_F(SeriesCacheTest, ALargeCalendarIsShownAsItsFilesAreOnceChecked) {
    constexpr int kFiles = 4200;
    for (int i = 0; i < kFiles; ++i)
        Write("f" + std::to_string(i) + ".ics",
              Event("f" + std::to_string(i),
                    "DTSTART:20240401T090000\r\nDTEND:20240401T100000\r\nSUMMARY:Filler\r\n"));
    ExpectChangesShownAtTheNextStart(false);
    EXPECT_EQ(Query(Between(2024, 4, 1, 2024, 4, 1)).size(), static_cast<std::size_t>(kFiles));
}

}  // namespace
