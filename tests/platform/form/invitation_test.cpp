// Scheduling messages a mail program hands to the calendar: requests and
// their updates match the appointment by UID, cancellations remove it (or
// one occurrence) once the user agrees, replies set an attendee's answer;
// and the user's own answer goes into the appointment and into a reply for
// the organiser. khal, reading the same files, lists what the user expects.
#include <functional>

#include "platform/form/invitation_notice.h"
#include "platform/pim/import_queue.h"
#include "platform/pim/store.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using device::pim::ImportedSeries;
using device::pim::ImportResult;
using Outcome = ImportedSeries::Outcome;

// Passed to importFile as the user's own addresses. The user's ATTENDEE lines below carry this
// same address.
const std::vector<std::string> kMe = {"me@example.org"};

// Wraps one event's lines in a calendar. END:VEVENT follows the event directly, so the text passed
// in must end with its own line end. An empty method leaves the METHOD line out, which is how the
// stored copy differs from a message.
std::string Message(const std::string& method, const std::string& event) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Mailer//EN\r\n" +
           (method.empty() ? "" : "METHOD:" + method + "\r\n") + "BEGIN:VEVENT\r\n" + event +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The user has accepted and Ana has not answered. The two different answers let a case see whose
// PARTSTAT a message changed, and that the other one stayed.
const std::string kAttendees =
    "ORGANIZER;CN=Olga:mailto:olga@example.org\r\n"
    "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.org\r\n"
    "ATTENDEE;CN=Ana;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:ana@example.org\r\n";
// No message from the organiser below carries a category or an alarm, so finding them after an
// update proves they were kept from the stored copy. The category is also the "Work" that ends
// khal's lines.
const std::string kUsersOwn =
    "CATEGORIES:Work\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n";

// The user's copy of a meeting on Tuesday 5 March, 10:00 (Berlin; 9:00 UTC),
// with their answer, alarm and category; once, or weekly four times.
std::string Meeting(bool weekly) {
    // The weekly form falls on 5, 12, 19 and 26 March, each at 9:00 UTC. All four lie before
    // Berlin's change to summer time on 31 March, so local times in this test are one hour ahead
    // of UTC throughout.
    return Message("",
                   "UID:team-sync@example.org\r\nDTSTAMP:20240301T090000Z\r\nSEQUENCE:0\r\n"
                   "DTSTART:20240305T090000Z\r\nDTEND:20240305T100000Z\r\n" +
                       std::string(weekly ? "RRULE:FREQ=WEEKLY;COUNT=4\r\n" : "") +
                       "SUMMARY:Team sync\r\nLOCATION:Room 1\r\n" + kAttendees + kUsersOwn);
}

// The organiser's message about the meeting.
std::string FromOrganiser(const std::string& method, const std::string& lines) {
    // The user stands here as NEEDS-ACTION, although the stored copy says ACCEPTED. An update that
    // copied the organiser's attendee line as it is would therefore lose the user's answer, and
    // the first update case looks for exactly that line. The lines passed in must end with a line
    // end.
    return Message(method, "UID:team-sync@example.org\r\n" + lines +
                               "ORGANIZER;CN=Olga:mailto:olga@example.org\r\n"
                               "ATTENDEE;CN=Me;PARTSTAT=NEEDS-ACTION:mailto:me@example.org\r\n");
}

// One row of the table: what the calendar holds, the messages imported in order, and what must be
// true after the last of them. Results of earlier messages are overwritten and not checked.
struct Case {
    const char* what;
    const char* stored;  // "", "once" or "weekly": the meeting in the "work" collection
    std::vector<std::string> messages;
    bool agree;                       // to a cancellation
    Outcome outcome;                  // of the last message
    // Each line is start, end, title and categories, parted by bars. An empty list also means that
    // no calendar file may be left.
    std::vector<std::string> khal;    // March 2024, in UTC
    std::u16string notice;            // of the last message
    // Looked for as plain substrings, so an entry may be just the part of a line that matters. An
    // empty list checks no lines.
    std::vector<std::string> inFile;  // lines the meeting's file holds afterwards
};

// Has the SEQUENCE and DTSTAMP of the stored meeting but no place, alarm or category, so khal's
// line for it ends in an empty category. Its second import is neither newer nor unknown, hence
// kAlreadyThere.
const std::string kRequest =
    FromOrganiser("REQUEST",
                  "DTSTAMP:20240301T090000Z\r\nSEQUENCE:0\r\nDTSTART:20240305T090000Z\r\n"
                  "DTEND:20240305T100000Z\r\nSUMMARY:Team sync\r\n");
// Changes time, title and place at once, so the notice has to name all three. 13:00 UTC is 14:00
// in Berlin, the hour the notice gives.
const std::string kMovedAndRenamed =
    FromOrganiser("REQUEST",
                  "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\nDTSTART:20240307T130000Z\r\n"
                  "DTEND:20240307T140000Z\r\nSUMMARY:Planning\r\nLOCATION:Room 2\r\n");

// SEQUENCE decides which version is newer, and DTSTAMP decides between equal ones. The stored copy
// is SEQUENCE 0 of 1 March, 9:00: the same SEQUENCE stamped 10:00 that day wins, one stamped 1
// February loses. RECURRENCE-ID names an occurrence by its original start, so the update for 12
// March, 9:00 moves that one to the 13th and leaves the RRULE alone. Cancelling one occurrence
// leaves an EXDATE in the series. A line missing from an update is a change too: without LOCATION
// the meeting "no longer has a place".
const Case kCases[] = {
    {"a request imported twice is one appointment",
     "",
     {kRequest, kRequest},
     true,
     Outcome::kAlreadyThere,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|"},
     u"Team sync is already in your calendar.",
     {"UID:team-sync@example.org"}},
    {"an update with a higher SEQUENCE moves and renames it and keeps the user's own",
     "once",
     {kMovedAndRenamed},
     true,
     Outcome::kUpdated,
     {"2024-03-07 13:00|2024-03-07 14:00|Planning|Work"},
     u"Team sync is now called Planning, moved to Thursday, 7 March, 14:00 and is now at Room 2.",
     {"TRIGGER:-PT10M", "CATEGORIES:Work", "SEQUENCE:1", "LOCATION:Room 2",
      "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.org"}},
    {"the same SEQUENCE with a later DTSTAMP is newer",
     "once",
     {FromOrganiser("REQUEST",
                    "DTSTAMP:20240301T100000Z\r\nSEQUENCE:0\r\n"
                    "DTSTART:20240305T100000Z\r\nDTEND:20240305T110000Z\r\n"
                    "SUMMARY:Team sync\r\n")},
     true,
     Outcome::kUpdated,
     {"2024-03-05 10:00|2024-03-05 11:00|Team sync|Work"},
     u"Team sync moved to Tuesday, 5 March, 11:00 and no longer has a place.",
     {"TRIGGER:-PT10M"}},
    {"an older version changes nothing",
     "once",
     {FromOrganiser("REQUEST",
                    "DTSTAMP:20240201T090000Z\r\nSEQUENCE:0\r\n"
                    "DTSTART:20240306T090000Z\r\nDTEND:20240306T100000Z\r\n"
                    "SUMMARY:Old\r\n")},
     true,
     Outcome::kAlreadyThere,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"Team sync is already in your calendar.",
     {}},
    {"an update for one occurrence changes that occurrence of the series",
     "weekly",
     {FromOrganiser("REQUEST",
                    "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\n"
                    "RECURRENCE-ID:20240312T090000Z\r\nDTSTART:20240313T140000Z\r\n"
                    "DTEND:20240313T150000Z\r\nSUMMARY:Team sync\r\n"
                    "LOCATION:Room 1\r\n")},
     true,
     Outcome::kUpdated,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work",
      "2024-03-13 14:00|2024-03-13 15:00|Team sync|Work",
      "2024-03-19 09:00|2024-03-19 10:00|Team sync|Work",
      "2024-03-26 09:00|2024-03-26 10:00|Team sync|Work"},
     u"Team sync on Tuesday, 12 March moved to Wednesday, 13 March, 15:00.",
     {"RECURRENCE-ID:20240312T090000Z", "RRULE:FREQ=WEEKLY;COUNT=4"}},
    {"a cancellation of the series removes it",
     "weekly",
     {FromOrganiser("CANCEL", "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\nSTATUS:CANCELLED\r\n")},
     true,
     Outcome::kCancelled,
     {},
     u"Team sync was removed from your calendar.",
     {}},
    {"a cancellation of one occurrence removes that occurrence",
     "weekly",
     {FromOrganiser("CANCEL",
                    "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\nSTATUS:CANCELLED\r\n"
                    "RECURRENCE-ID:20240319T090000Z\r\n")},
     true,
     Outcome::kCancelled,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work",
      "2024-03-12 09:00|2024-03-12 10:00|Team sync|Work",
      "2024-03-26 09:00|2024-03-26 10:00|Team sync|Work"},
     u"Team sync on Tuesday, 19 March was removed from your calendar.",
     {"EXDATE:20240319T090000Z"}},
    {"a cancellation older than the invitation the calendar holds removes nothing",
     "once",
     {kMovedAndRenamed, FromOrganiser("CANCEL", "DTSTAMP:20240301T100000Z\r\nSEQUENCE:0\r\n")},
     true,
     Outcome::kAlreadyThere,
     {"2024-03-07 13:00|2024-03-07 14:00|Planning|Work"},
     u"This cancellation of Planning is older than the invitation in your calendar. Nothing "
     u"was changed.",
     {"SEQUENCE:1"}},
    {"a cancellation the user declines keeps the appointment",
     "once",
     {FromOrganiser("CANCEL", "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\n")},
     false,
     Outcome::kKept,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"",
     {}},
    {"a cancellation for what the calendar lacks says so",
     "once",
     {Message("CANCEL",
              "UID:other@example.org\r\nDTSTAMP:20240302T090000Z\r\n"
              "SUMMARY:Lunch\r\nDTSTART:20240308T110000Z\r\n")},
     true,
     Outcome::kNotInCalendar,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"The organiser cancelled Lunch, which is not in your calendar. Nothing was changed.",
     {}},
    {"a reply from an attendee sets that attendee's answer",
     "once",
     {Message("REPLY",
              "UID:team-sync@example.org\r\nDTSTAMP:20240302T090000Z\r\n"
              "ORGANIZER;CN=Olga:mailto:olga@example.org\r\n"
              "ATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:MAILTO:Ana@Example.org\r\n")},
     true,
     Outcome::kAnswered,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"Ana accepted Team sync.",
     {"PARTSTAT=ACCEPTED:mailto:ana@example.org",
      "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.org"}},
    {"an attendee's counter-proposal is not taken in",
     "once",
     {FromOrganiser("COUNTER",
                    "DTSTAMP:20240302T090000Z\r\nSEQUENCE:0\r\n"
                    "DTSTART:20240306T090000Z\r\nDTEND:20240306T100000Z\r\n"
                    "SUMMARY:Team sync\r\n")},
     true,
     Outcome::kNotTaken,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"This message about Team sync is for the organiser's calendar program. Nothing was "
     u"changed.",
     {}},
    {"a reply for what the calendar lacks says so",
     "once",
     {Message("REPLY",
              "UID:other@example.org\r\nDTSTAMP:20240302T090000Z\r\n"
              "SUMMARY:Lunch\r\n"
              "ATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:mailto:ana@example.org\r\n")},
     true,
     Outcome::kNotInCalendar,
     {"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work"},
     u"This answer is for Lunch, which is not in your calendar. Nothing was changed.",
     {}},
};

// Holds one store at a time over a calendar with two collections, and counts how often an import
// asks the user.
class InvitationTest : public PimTest {
public:
    void SetUp() override {
        PimTest::SetUp();
        // The stored meeting goes into "work"; "home" stays empty, so a message that wrote a
        // second copy there would show up.
        std::filesystem::create_directories(calendar_ / "home");
        std::filesystem::create_directories(calendar_ / "work");
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before its own close, so a store may still be open here.
        // It is closed before the base class tears down.
        if (store_) store_->close();
        store_.reset();
        PimTest::TearDown();
    }
    // Called once the meeting's file is in place, so the store finds it there from the start.
    void Open() { store_ = device::pim::Store::Open(nullptr); }
    // Hands the store a message the way a mail program would, as a file, and answers any question
    // about a cancellation with agree.
    ImportResult Import(const std::string& text, bool agree) {
        const std::filesystem::path path = home_ / "invite.ics";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before importFile reads the file.
        std::ofstream(path, std::ios::binary) << text;
        // Reset for each message, so the count belongs to the last import alone.
        asked_ = 0;
        return store_->importFile(
            path,
            [&](const ImportedSeries&) {
                ++asked_;
                return agree;
            },
            kMe);
    }
    // Within the fixture this hides the free function of the same name, which is why the tests
    // write ::Meeting for the text and Meeting() for the path.
    std::filesystem::path Meeting() const { return calendar_ / "work" / "meeting.ics"; }

    std::shared_ptr<device::pim::Store> store_;
    int asked_ = 0;
};

TEST_F(InvitationTest, MessagesChangeTheMatchingAppointmentAsTheUserExpects) {
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Removes files but keeps the folders, since SetUp makes the two collections once and
        // every row needs them.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(calendar_))
            if (entry.is_regular_file()) std::filesystem::remove(entry.path());
        if (std::string(c.stored) != "")
            std::ofstream(Meeting(), std::ios::binary)
                << ::Meeting(std::string(c.stored) == "weekly");
        Open();
        ImportResult result;
        std::string before;  // the meeting's file before the last message
        // Both variables are overwritten on each pass. With two messages, as in the row with the
        // older cancellation, "before" ends up as the file after the first message and "result" as
        // the outcome of the second.
        for (const std::string& message : c.messages) {
            before = Read(Meeting());
            result = Import(message, c.agree);
        }
        // This and the next line are ASSERTs because the checks after them index series[0].
        ASSERT_TRUE(result.read);
        ASSERT_EQ(result.series.size(), 1u);
        EXPECT_EQ(result.series[0].outcome, c.outcome);
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(device::ToUtf8(device::pim::ImportNotice(result)), device::ToUtf8(c.notice));
        // A cancellation asks only about what the calendar holds as it was sent.
        const bool cancels = c.messages.back().find("METHOD:CANCEL") != std::string::npos;
        // One question is due when the cancellation was carried out or declined. An outdated one,
        // one for an unknown meeting, and any message that is not a cancellation must ask nothing.
        EXPECT_EQ(
            asked_,
            cancels && (c.outcome == Outcome::kCancelled || c.outcome == Outcome::kKept) ? 1 : 0);
        // Nothing is written where nothing changes.
        if (c.outcome == Outcome::kAlreadyThere || c.outcome == Outcome::kKept ||
            c.outcome == Outcome::kNotInCalendar || c.outcome == Outcome::kNotTaken) {
            // Compares the whole file, so even a rewrite that means the same would fail.
            EXPECT_EQ(Read(Meeting()), before);
        }
        // The collections are listed one after the other, not sorted together. The expected lists
        // still match because the appointment sits in a single file, so one of the two lists is
        // empty.
        std::vector<std::string> khal;
        for (const char* collection : {"home", "work"})
            for (std::string& line : KhalList(home_, calendar_ / collection)) khal.push_back(line);
        EXPECT_EQ(khal, c.khal);
        // One file holds the appointment, wherever it was.
        const std::vector<std::filesystem::path> files = Files();
        // An occurrence with its own time stays in the file of its series, so four dates still
        // make one file. A cancelled series must take its file with it.
        EXPECT_EQ(files.size(), c.khal.empty() ? 0u : 1u);
        const std::string text = files.empty() ? std::string() : Read(files.front());
        for (const std::string& line : c.inFile)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        // METHOD belongs to the message, not to the stored appointment, and must be dropped when a
        // request is taken in.
        EXPECT_EQ(text.find("METHOD"), std::string::npos);
        // Closed before the next row deletes the files and opens a new store over the same
        // folders.
        store_->close();
        store_.reset();
    }
}

// A read-only calendar (by the user's choice or by its folder's rights) or
// file is never written by a message, nor is the user asked to agree to a
// cancellation that cannot be made.
TEST_F(InvitationTest, NoMessageWritesAReadOnlyCalendarOrFile) {
    // The cancellation of one occurrence needs the weekly meeting, as 12 March is its second date.
    const struct {
        const char* what;
        bool weekly;
        std::string message;
    } kMessages[] = {
        {"a cancellation of the appointment", false,
         FromOrganiser("CANCEL", "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\nSTATUS:CANCELLED\r\n")},
        {"a cancellation of one occurrence", true,
         FromOrganiser("CANCEL",
                       "DTSTAMP:20240302T090000Z\r\nSEQUENCE:1\r\n"
                       "RECURRENCE-ID:20240312T090000Z\r\nSTATUS:CANCELLED\r\n")},
        {"an update", false, kMovedAndRenamed},
    };
    // The choice is made through the open store; the other two are file permissions set before it
    // opens. The trace prints the value: 0 for choice, 1 for folder, 2 for file.
    enum class ReadOnly { kByChoice, kByFolder, kByFile };
    const std::filesystem::path work = calendar_ / "work";
    for (const ReadOnly how : {ReadOnly::kByChoice, ReadOnly::kByFolder, ReadOnly::kByFile})
        for (const auto& m : kMessages) {
            SCOPED_TRACE(std::string(m.what) + ", read-only " +
                         std::to_string(static_cast<int>(how)));
            // Kept to compare with the file after the import, byte for byte.
            const std::string stored = ::Meeting(m.weekly);
            std::ofstream(Meeting(), std::ios::binary) << stored;
            // The folder stays writable here, so replacing the file by a rename would succeed in
            // spite of its mode. The store has to heed the file's own rights.
            if (how == ReadOnly::kByFile)
                std::filesystem::permissions(Meeting(), std::filesystem::perms(0444));
            // Set after the file was written, because a folder without write permission lets no
            // new file be created in it. The file itself keeps its normal rights.
            if (how == ReadOnly::kByFolder)
                std::filesystem::permissions(work, std::filesystem::perms(0555));
            Open();
            if (how == ReadOnly::kByChoice) {
                ASSERT_TRUE(store_->setReadOnly("work", true));
            }
            // The user would agree, so a calendar left unchanged cannot be put down to a refusal.
            const ImportResult result = Import(m.message, true);
            ASSERT_EQ(result.series.size(), 1u);
            EXPECT_EQ(result.series[0].outcome, Outcome::kNotWritten);
            EXPECT_EQ(asked_, 0);
            EXPECT_EQ(Read(Meeting()), stored);
            // The update must not end up in "home" as a way round the read-only collection, nor
            // leave another file behind.
            EXPECT_EQ(Files(), std::vector<std::filesystem::path>{Meeting()});
            if (how == ReadOnly::kByChoice) {
                // Taken back while the store is open, so the choice cannot carry over into the
                // next round.
                ASSERT_TRUE(store_->setReadOnly("work", false));
            }
            store_->close();
            store_.reset();
            // Without its write permission back, the meeting's file could not be written again for
            // the next round, nor could the folder be emptied.
            std::filesystem::permissions(work, std::filesystem::perms(0755));
            std::filesystem::permissions(Meeting(), std::filesystem::perms(0644));
        }
}

// The user answers the meeting (weekly; the second occurrence moved by the
// organiser): their PARTSTAT goes into the appointment, and a METHOD:REPLY
// that khal reads into the outbox, with what RFC 5546 asks of a reply.
TEST_F(InvitationTest, AnAnswerWritesTheUsersPartstatAndAReplyForTheOrganiser) {
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    std::string meeting = ::Meeting(true);
    // A SEQUENCE other than 0 shows that the reply takes its number from the appointment. The 10
    // is the length of the text replaced, as is the 17 below.
    meeting.replace(meeting.find("SEQUENCE:0"), 10, "SEQUENCE:2");
    // The first match is the user's own line, as Ana's says NEEDS-ACTION. Unanswered at first, the
    // series can say ACCEPTED later only through the answer.
    meeting.replace(meeting.find("PARTSTAT=ACCEPTED"), 17, "PARTSTAT=NEEDS-ACTION");
    // The occurrence of 12 March, held a day later at the same hour. It has its own attendees,
    // with the user as ACCEPTED, but no category, so its line in khal's final list ends empty.
    const std::string moved =
        "BEGIN:VEVENT\r\nUID:team-sync@example.org\r\nDTSTAMP:20240301T090000Z\r\n"
        "SEQUENCE:2\r\nRECURRENCE-ID:20240312T090000Z\r\nDTSTART:20240313T090000Z\r\n"
        "DTEND:20240313T100000Z\r\nSUMMARY:Team sync\r\n" +
        kAttendees + "END:VEVENT\r\n";
    // Goes in after the series' own event, so the first RECURRENCE-ID in the file divides the two.
    // The check on where the answer landed relies on this order.
    meeting.insert(meeting.find("END:VCALENDAR"), moved);
    std::ofstream(Meeting(), std::ios::binary) << meeting;
    Open();
    // answer() names an appointment by its oid, so the meeting is looked up by UID first.
    const std::uint32_t oid =
        store_->snapshot()
            ->series(static_cast<std::size_t>(store_->snapshot()->findUid("team-sync@example.org")))
            ->oid;
    const std::filesystem::path outbox = home_ / "outbox";
    struct Answering {
        const char* partstat;
        // Without a value the whole series is answered. Otherwise it is the occurrence's original
        // start in local time, not the time it was moved to: 12 March, 10:00 in Berlin is the 9:00
        // UTC of the RECURRENCE-ID.
        std::optional<device::pim::LocalSeconds> occurrence;
        const char* recurrenceId;  // the reply's, or none
    };
    // Both answers go through the same store into the same file and outbox, so the second round
    // starts from what the first one left.
    const Answering answers[] = {
        {"ACCEPTED", std::nullopt, nullptr},
        {"DECLINED", device::pim::FromCivil({2024, 3, 12, 10, 0, 0}),
         "RECURRENCE-ID:20240312T090000Z"},
    };
    for (const Answering& a : answers) {
        SCOPED_TRACE(a.partstat);
        // The address is given with "mailto:" and capitals, unlike the line in the file. It has to
        // match all the same, and the file's spelling is what stays in the appointment and goes
        // into the reply.
        const std::optional<std::filesystem::path> reply =
            store_->answer(oid, a.occurrence, "mailto:Me@Example.org", a.partstat, outbox);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->parent_path(), outbox);
        // The answer is in the event answered, and nowhere else.
        const std::string text = Read(Meeting());
        const std::string mine =
            std::string("ATTENDEE;CN=Me;PARTSTAT=") + a.partstat + ":mailto:me@example.org";
        const std::size_t moved = text.find("RECURRENCE-ID");
        const std::size_t at = text.find(mine);
        ASSERT_NE(at, std::string::npos) << text;
        // The series comes before RECURRENCE-ID and the moved occurrence after it. For the first
        // answer the position is what counts: the occurrence said ACCEPTED already, so a match
        // there alone would mean the series was not answered. DECLINED must come after the mark.
        EXPECT_EQ(at > moved, a.occurrence.has_value()) << text;
        // The reply: the one attendee and what identifies the event.
        const std::string sent = Read(*reply);
        for (const std::string& line :
             {std::string("METHOD:REPLY"), std::string("UID:team-sync@example.org"),
              std::string("SEQUENCE:2"), std::string("ORGANIZER;CN=Olga:mailto:olga@example.org"),
              std::string("ATTENDEE;CN=Me;PARTSTAT=") + a.partstat + ":mailto:me@example.org",
              std::string("DTSTAMP:")})
            EXPECT_NE(sent.find(line), std::string::npos) << line << "\n" << sent;
        // A reply speaks for one attendee, so the others on the list stay out of it.
        EXPECT_EQ(sent.find("ana@example.org"), std::string::npos) << sent;
        // The alarm and the category are the user's own and must not be sent to the organiser.
        EXPECT_EQ(sent.find("VALARM"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("CATEGORIES"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("RSVP"), std::string::npos) << sent;
        // Checked both ways: an answer to the whole series must carry no RECURRENCE-ID, or it
        // would speak for one date only.
        EXPECT_EQ(sent.find("RECURRENCE-ID") != std::string::npos, a.recurrenceId != nullptr);
        if (a.recurrenceId) {
            EXPECT_NE(sent.find(a.recurrenceId), std::string::npos) << sent;
        }
        // khal reads each reply as the meeting it answers.
        const std::vector<std::string> khalReplies = KhalList(home_, outbox);
        // Replies gather in the outbox: one after the first round, two after the second. The
        // second must not replace the first, though both have the same UID.
        EXPECT_EQ(khalReplies.size(), a.occurrence ? 2u : 1u);
        for (const std::string& line : khalReplies)
            EXPECT_NE(line.find("|Team sync|"), std::string::npos) << line;
    }
    // A declined occurrence stays in the calendar.
    EXPECT_EQ(KhalList(home_, calendar_ / "work"),
              (std::vector<std::string>{"2024-03-05 09:00|2024-03-05 10:00|Team sync|Work",
                                        "2024-03-13 09:00|2024-03-13 10:00|Team sync|",
                                        "2024-03-19 09:00|2024-03-19 10:00|Team sync|Work",
                                        "2024-03-26 09:00|2024-03-26 10:00|Team sync|Work"}));
    // Someone who is not invited cannot answer.
    EXPECT_FALSE(store_->answer(oid, std::nullopt, "eve@example.org", "ACCEPTED", outbox));
}

}  // namespace

namespace {

// What an import says to the start that gave it the file: what it added,
// the notice's lines, and whether everything it read reached the calendar.
TEST(ImportAnswerTest, SaysWhatTheImportDidAndWhetherItSucceeded) {
    // Sets nothing but the outcome, as the notice is handed to ImportAnswer ready-made.
    const auto series = [](Outcome outcome) {
        ImportedSeries one;
        one.outcome = outcome;
        return one;
    };
    // Stands for a file that could not be read as a calendar: it has a reason and no series.
    ImportResult unread;
    unread.problem = "it holds no calendar";
    const auto read = [](std::vector<ImportedSeries> series) {
        ImportResult result;
        result.read = true;
        result.series = std::move(series);
        return result;
    };
    // Here the notice is an input, passed on to ImportAnswer; the expected results are "imported"
    // and "text".
    struct Case {
        const char* what;
        ImportResult result;
        std::u16string notice;
        bool imported;
        std::string text;
    };
    // The number counts added series only: one added and one updated give "imported 1
    // appointment", and the update is told by the notice. One series that could not be written
    // makes the whole import count as failed, although another was added. A cancellation the user
    // kept is no failure. The texts end with a line end, except the one for an unread file, which
    // ends with the problem.
    const Case cases[] = {
        {"added", read({series(Outcome::kAdded), series(Outcome::kAdded)}), u"", true,
         "imported 2 appointments from invite.ics\n"},
        {"one added, one updated", read({series(Outcome::kAdded), series(Outcome::kUpdated)}),
         u"Review moved to Thursday, March 16, 10:00 AM.", true,
         "imported 1 appointment from invite.ics\nReview moved to Thursday, March 16, 10:00 "
         "AM.\n"},
        {"a cancellation the user kept", read({series(Outcome::kKept)}), u"", true,
         "invite.ics changed nothing in your calendar\n"},
        {"a series that could not be written",
         read({series(Outcome::kAdded), series(Outcome::kNotWritten)}),
         u"Lunch could not be changed in your calendar.", false,
         "imported 1 appointment from invite.ics\nLunch could not be changed in your "
         "calendar.\n"},
        {"no calendar", unread, u"", false, "invite.ics was not imported: it holds no calendar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given the full path, the answer names just the file, invite.ics.
        const device::DropAnswer answer =
            device::pim::ImportAnswer("/home/me/Downloads/invite.ics", c.result, c.notice);
        EXPECT_EQ(answer.imported, c.imported);
        EXPECT_EQ(answer.text, c.text);
    }
}

}  // namespace
