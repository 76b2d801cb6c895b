// Finding appointments on a real calendar: words against every field the
// files hold, the order of the rows, the agenda, and the index following
// changes of the files and of the calendars shown.
#include "platform/pim/search.h"

#include <algorithm>

#include "platform/pim/calendars.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using device::FromUtf8;
using device::ToUtf8;

// Logs on to a calendar of six files, with the day of the search fixed at Sunday 10 March 2024 so
// that the rows do not depend on the clock. "library" occurs in four of them, two coming and two
// past, which most tests build on; changing a text or date here changes their expected rows.
class SearchTest : public PimTest {
public:
    void SetUp() override {
        PimTest::SetUp();
        // Zürich stands in the location alone, so a match on it proves both that the field is
        // searched and that accents are folded.
        Write("dentist.ics", Event("dentist",
                                   "DTSTART:20240305T090000\r\nDTEND:20240305T093000\r\n"
                                   "SUMMARY:Dentist\r\nLOCATION:Zürich\r\n"));
        // Spreads its words over the fields: an escaped comma and capitals in the notes, accents
        // in a quoted attendee name, a category, and an alarm whose own DESCRIPTION must not be
        // found.
        Write("talk.ics", Event("talk",
                                "DTSTART:20240312T140000\r\nDTEND:20240312T150000\r\n"
                                "SUMMARY:Talk\r\nLOCATION:Public library\r\nCATEGORIES:Business\r\n"
                                "DESCRIPTION:Bring the slides\\, the ADAPTER and the projectors\r\n"
                                "ATTENDEE;CN=\"Åsa Öberg\";ROLE=REQ-PARTICIPANT:mailto:asa@x.se\r\n"
                                "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                                "TRIGGER:-PT15M\r\nEND:VALARM\r\n"));
        // This and the next file are both past and a month apart, to show that past rows run
        // backwards in time.
        Write("review.ics", Event("review",
                                  "DTSTART:20240201T100000\r\nDTEND:20240201T110000\r\n"
                                  "SUMMARY:Library review\r\n"));
        Write("old.ics", Event("old",
                               "DTSTART:20240101T100000\r\nDTEND:20240101T110000\r\n"
                               "SUMMARY:Library tour\r\n"));
        // Weekly on Mondays from 5 February 2024 for ever.
        Write("yoga.ics", Event("yoga",
                                "DTSTART:20240205T180000\r\nDTEND:20240205T190000\r\n"
                                "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Yoga at the library\r\n"));
        // All day from Sunday 10 to Tuesday 12 March.
        Write("fair.ics", Event("fair",
                                "DTSTART;VALUE=DATE:20240310\r\nDTEND;VALUE=DATE:20240313\r\n"
                                "SUMMARY:Book fair\r\n"));
        LogOn();
    }

    // The rows for `words` once the index holds every file (10 s at most).
    std::vector<FoundAppointment> Find(const std::u16string& words, std::size_t most = 100) {
        std::vector<FoundAppointment> found;
        // Any result but S_OK counts as not ready and is tried again. EXPECT is used because
        // gtest's ASSERT cannot stand in a function that returns a value; after a timeout the list
        // is returned as it is.
        EXPECT_TRUE(Eventually(
            [&] { return FindAppointments(app_, words, kToday, most, &found) == S_OK; }));
        return found;
    }
    std::u16string SubjectOf(LONG oid) {
        // The caller owns the reference it gets here, so it is released below, after the subject
        // has been copied out. A missing item gives "(none)", which shows up as a plain mismatch.
        IAppointment* item = ItemFromOid(oid);
        if (!item) return u"(none)";
        const std::u16string subject = Describe(item).subject;
        item->Release();
        return subject;
    }
    // Keeps the order and any repeats of the rows, so comparing the result checks both.
    std::vector<std::u16string> Subjects(const std::vector<FoundAppointment>& found) {
        std::vector<std::u16string> subjects;
        for (const FoundAppointment& row : found) subjects.push_back(SubjectOf(row.oid));
        return subjects;
    }

    // Sunday 10 March 2024.
    static inline const LONG kToday = static_cast<LONG>(Date(2024, 3, 10));
};

TEST_F(SearchTest, EveryWordMustStartAWordOfAnyFieldWithCaseAndAccentsAside) {
    // "projection" shares "project" with the notes' "projectors" but does not begin that word, so
    // a long word must be compared beyond its first letters.
    struct Case {
        std::u16string words;
        std::vector<std::u16string> subjects;
    } cases[] = {
        {u"zurich", {u"Dentist"}},            // location, accent folded
        {u"ZÜR", {u"Dentist"}},               // a prefix, upper case
        {u"adapter slides", {u"Talk"}},       // notes, any order
        {u"asa oberg", {u"Talk"}},            // an attendee's name
        {u"busi", {u"Talk"}},                 // categories
        {u"talk library slides", {u"Talk"}},  // three fields at once
        {u"brary", {}},                       // not the start of a word
        {u"reminder", {}},                    // an alarm's text is not the event's
        {u"talk dentist", {}},                // every word must occur
        {u"library", {u"Yoga at the library", u"Talk", u"Library review", u"Library tour"}},
        // Longer than the prefix indexes reach: the start of a longer word, the
        // whole word, more than the word.
        {u"projector", {u"Talk"}},
        {u"Projectors", {u"Talk"}},
        {u"projectorsx", {}},
        {u"projection slides", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Subjects(Find(test.words)), test.subjects) << ToUtf8(test.words);
}

TEST_F(SearchTest, ComingRowsNearestFirstThenThePastMostRecentFirstAndASeriesOnce) {
    const std::vector<FoundAppointment> found = Find(u"library");
    // Stops here on a wrong size, as the rows are read by index below.
    ASSERT_EQ(found.size(), 4u);
    // Today is Sunday the 10th: the yoga's next occurrence is on Monday the 11th.
    EXPECT_EQ(SubjectOf(found[0].oid), u"Yoga at the library");
    // The series began on 5 February; 11 March is five weeks later. Its past Mondays add no rows.
    EXPECT_EQ(found[0].start, Date(2024, 3, 11, 18));
    EXPECT_TRUE(found[0].recurring);
    EXPECT_FALSE(found[0].earlier);
    EXPECT_EQ(SubjectOf(found[1].oid), u"Talk");
    EXPECT_FALSE(found[1].earlier);
    EXPECT_EQ(found[2].start, Date(2024, 2, 1, 10));
    EXPECT_TRUE(found[2].earlier);
    EXPECT_EQ(found[3].start, Date(2024, 1, 1, 10));
    EXPECT_TRUE(found[3].earlier);
    // A DATE counts days, with the time as a fraction (18:00 is .75); the cast drops that and
    // leaves the day.
    EXPECT_EQ(found[0].day, static_cast<LONG>(Date(2024, 3, 11)));
}

TEST_F(SearchTest, AtMostAsManyRowsAsAskedTheFirstInReadingOrder) {
    const std::vector<std::u16string> all = {u"Yoga at the library", u"Talk", u"Library review",
                                             u"Library tour"};
    // A limit of 3 must give Yoga, Talk and Library review, so the cut has to follow the ordering
    // rather than take whichever matches come first.
    for (std::size_t most = 1; most <= all.size(); ++most)
        EXPECT_EQ(Subjects(Find(u"library", most)),
                  std::vector<std::u16string>(all.begin(), all.begin() + most))
            << most;
    // The limit holds for the agenda too, which has six rows without it.
    EXPECT_EQ(Find(u"", 2).size(), 2u);
}

TEST_F(SearchTest, ASeriesThatEndedShowsAtItsLastOccurrence) {
    Write("course.ics", Event("course",
                              "DTSTART:20240108T180000\r\nDTEND:20240108T190000\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Course\r\n"));
    // A new session takes in the file just written. Find waits for S_OK alone and cannot tell
    // whether the index has this file yet.
    LogOff();
    LogOn();
    const std::vector<FoundAppointment> found = Find(u"course");
    ASSERT_EQ(found.size(), 1u);
    // COUNT=3 gives 8, 15 and 22 January, all before the day of the search.
    EXPECT_EQ(found[0].start, Date(2024, 1, 22, 18));
    EXPECT_TRUE(found[0].earlier);
}

// Unlike a search by words, the agenda has a row for each day of an appointment. The fair's DTEND
// of 13 March is exclusive, giving offsets 0 to 2, and it precedes the timed rows of its day. Yoga
// falls on offsets 1 and 8; its next Monday, offset 15, is outside the fourteen days.
TEST_F(SearchTest, NothingTypedIsTheAgendaOfFourteenDaysDayByDay) {
    const std::vector<FoundAppointment> agenda = Find(u"  ");
    std::vector<std::pair<LONG, std::u16string>> rows;
    for (const FoundAppointment& row : agenda)
        rows.emplace_back(row.day - kToday, SubjectOf(row.oid));
    const std::vector<std::pair<LONG, std::u16string>> expected = {
        {0, u"Book fair"}, {1, u"Book fair"}, {1, u"Yoga at the library"},
        {2, u"Book fair"}, {2, u"Talk"},      {8, u"Yoga at the library"},
    };
    EXPECT_EQ(rows, expected);
    for (const FoundAppointment& row : agenda) EXPECT_FALSE(row.earlier);
}

TEST_F(SearchTest, AHiddenCalendarIsLeftOutOfMatchesAndAgendaUntilShownAgain) {
    // The folder is a calendar of its own, named "work" below; the files beside it belong to the
    // one with the empty name.
    std::filesystem::create_directories(calendar_ / "work");
    Write("work/meeting.ics", Event("meeting",
                                    "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n"
                                    "SUMMARY:Library meeting\r\n"));
    Write("work/standup.ics", Event("standup",
                                    "DTSTART:20240304T083000\r\nDTEND:20240304T084500\r\n"
                                    "RRULE:FREQ=DAILY\r\nSUMMARY:Standup at the library\r\n"));
    LogOff();
    LogOn();
    ICalendars* calendars = nullptr;
    ASSERT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
    // Allocates and frees the name itself. VARIANT_TRUE is -1, so the bool is translated and not
    // cast.
    const auto show = [&](const char16_t* folder, bool shown) {
        BSTR name = SysAllocString(folder);
        EXPECT_EQ(calendars->SetShown(name, shown ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        SysFreeString(name);
    };
    const auto agendaHolds = [&](const std::u16string& subject) {
        const std::vector<std::u16string> subjects = Subjects(Find(u""));
        return std::find(subjects.begin(), subjects.end(), subject) != subjects.end();
    };
    const std::vector<std::u16string> loose = {u"Yoga at the library", u"Talk", u"Library review",
                                               u"Library tour"};
    // The daily standup next occurs on the 10th at 8:30 and the meeting is on the 11th at 9:00,
    // both before yoga at 18:00 on the 11th.
    std::vector<std::u16string> all = {u"Standup at the library", u"Library meeting"};
    all.insert(all.end(), loose.begin(), loose.end());
    ASSERT_EQ(Subjects(Find(u"library")), all);
    ASSERT_TRUE(agendaHolds(u"Standup at the library"));

    show(u"work", false);
    // Asked once, without waiting for a change: the first successful answer after SetShown must
    // already leave the folder out.
    EXPECT_EQ(Subjects(Find(u"library")), loose);
    EXPECT_FALSE(agendaHolds(u"Standup at the library"));
    EXPECT_FALSE(agendaHolds(u"Library meeting"));
    EXPECT_TRUE(agendaHolds(u"Book fair"));
    show(u"", false);  // the loose files' calendar
    EXPECT_TRUE(Find(u"library").empty());
    EXPECT_TRUE(Find(u"").empty());
    show(u"work", true);
    show(u"", true);
    EXPECT_EQ(Subjects(Find(u"library")), all);
    calendars->Release();
}

TEST_F(SearchTest, TheIndexFollowsFilesWrittenChangedAndRemoved) {
    // Waits for the first index, so that the steps below are changes to it. There is no new log-on
    // in this test; the running session has to notice them.
    ASSERT_TRUE(Find(u"library").size() == 4u);
    Write("new.ics", Event("new",
                           "DTSTART:20240320T100000\r\nDTEND:20240320T110000\r\n"
                           "SUMMARY:Meeting\r\nDESCRIPTION:At the library\r\n"));
    std::filesystem::remove(calendar_ / "old.ics");
    Write("dentist.ics", Event("dentist",
                               "DTSTART:20240305T090000\r\nDTEND:20240305T093000\r\n"
                               "SUMMARY:Dentist\r\nLOCATION:Library lane\r\n"));
    // Find may succeed on the index as it was before the changes, so the whole query is repeated
    // until the rows fit. Meeting, on the 20th, joins the coming rows; Dentist, on 5 March, now
    // leads the past ones, and the removed tour is gone.
    EXPECT_TRUE(Eventually([&] {
        return Subjects(Find(u"library")) ==
               std::vector<std::u16string>{u"Yoga at the library", u"Talk", u"Meeting", u"Dentist",
                                           u"Library review"};
    }));
    // The text that was replaced must leave the index, not just be joined by the new one.
    EXPECT_TRUE(Find(u"zurich").empty());
}

TEST_F(SearchTest, TheIndexFileIsReadAgainAtTheNextLogOn) {
    // Makes sure the index holds Talk before the session ends.
    ASSERT_EQ(Find(u"slides").size(), 1u);
    LogOff();
    ASSERT_TRUE(std::filesystem::exists(home_ / "search.db"));
    // Removed while logged off, so no running session sees it go; the next log-on has to find that
    // the stored index is out of date.
    std::filesystem::remove(calendar_ / "talk.ics");
    LogOn();
    EXPECT_TRUE(Find(u"slides").empty());
}

TEST_F(SearchTest, FindsWhatKhalSearchFinds) {
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is not installed";
    for (const char* word : {"library", "Dentist", "fair"}) {
        std::vector<std::string> khal = testdevice::KhalSearch(home_, calendar_, word);
        std::vector<std::string> ours;
        for (const std::u16string& subject : Subjects(Find(FromUtf8(word))))
            ours.push_back(ToUtf8(subject));
        // khal lists a series at each of its occurrences; the rows show it once.
        std::sort(khal.begin(), khal.end());
        khal.erase(std::unique(khal.begin(), khal.end()), khal.end());
        // Sorted but not made unique: a series shown twice by the store would fail here.
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, khal) << word;
    }
}

}  // namespace
