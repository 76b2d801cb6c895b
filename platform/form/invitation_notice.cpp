/*
 * Turns the outcome of an imported scheduling message into English sentences and shows them in
 * message boxes. ImportNotice goes through the series and joins the lines that SeriesNotice picks
 * by outcome, with ChangeText wording updates and ReplyText wording answers. An empty string means
 * there is nothing to say, and it passes up through these functions unchanged. The text functions
 * open no window and keep no state; only AskCancellation and TellImport put up a box.
 */
#include "platform/form/invitation_notice.h"

#include "platform/form/form_text.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

using Outcome = ImportedSeries::Outcome;

constexpr WCHAR kImportTitle[] = u"Calendar";

// The appointment by name, and the occurrence when the message is for one.
std::u16string Named(const ImportedSeries& series) {
    const std::u16string subject = series.subject.empty() ? u"An appointment" : series.subject;
    if (!series.occurrence) return subject;
    const CivilTime day = ToCivil(*series.occurrence);
    return subject + u" on " + WeekdayName(WeekdayOf(*series.occurrence), false) + u", " +
           DayAndMonthText(day.day, day.month);
}

// What the organiser's update changed: "moved to …", "is now called …".
std::u16string ChangeText(const ImportedSeries& series) {
    const Fields& before = series.before;
    const Fields& after = series.after;
    std::vector<std::u16string> changes;
    if (after.subject != before.subject) changes.push_back(u"is now called " + after.subject);
    // The end is looked at only when the start and the all-day flag are unchanged. Moving
    // 10:00-11:00 to 14:00-15:00 therefore reads as one move, without a second remark about the
    // end.
    if (after.start != before.start || after.allDay != before.allDay)
        changes.push_back(u"moved to " + WhenText(after.start, after.allDay));
    else if (after.end != before.end)
        changes.push_back(u"now ends at " + TimeText(after.end));
    if (after.location != before.location)
        changes.push_back(after.location.empty() ? u"no longer has a place"
                                                 : u"is now at " + after.location);
    if (changes.empty()) return Named(series) + u" was updated by the organiser.";
    std::u16string text = Named(series);
    // Subject, time and place give three changes at most. With three, the separators are a space,
    // a comma and "and": "Team sync is now called Review, moved to … and is now at Room 2."
    for (std::size_t i = 0; i < changes.size(); ++i)
        text += (i == 0 ? u" " : i + 1 == changes.size() ? u" and " : u", ") + changes[i];
    return text + u".";
}

// One line per answer. Without answers the text is empty, and ImportNotice then leaves the series
// out.
std::u16string ReplyText(const ImportedSeries& series) {
    std::u16string text;
    for (const Answer& answer : series.answers)
        text += (text.empty() ? u"" : u"\n") + answer.name + u" " + AnswerWord(answer.partstat) +
                u" " + Named(series) + u".";
    return text;
}

// `reply` tells apart outcomes that a reply shares with other messages: kKept is silent unless
// answers came with it, and kNotInCalendar has separate wordings.
std::u16string SeriesNotice(const ImportedSeries& series, bool reply) {
    switch (series.outcome) {
        case Outcome::kAdded:
            return {};
        case Outcome::kAlreadyThere:
            if (series.method == ItipMethod::kCancel)
                return u"This cancellation of " + Named(series) +
                       u" is older than the invitation in your calendar. Nothing was changed.";
            return Named(series) + u" is already in your calendar.";
        case Outcome::kUpdated:
            return ChangeText(series);
        case Outcome::kCancelled:
            return Named(series) + u" was removed from your calendar.";
        case Outcome::kKept:
            return reply ? ReplyText(series) : std::u16string();
        case Outcome::kAnswered:
            return ReplyText(series);
        // Covers three situations. Without `reply` it is a cancellation of something not in the
        // calendar. For a reply, before.start equal to kNoDate means the appointment was not
        // found, while a real date means it is there but the sender is not among the invited.
        case Outcome::kNotInCalendar:
            if (!reply)
                return u"The organiser cancelled " + Named(series) +
                       u", which is not in your calendar. Nothing was changed.";
            if (series.before.start == kNoDate)
                return u"This answer is for " + Named(series) +
                       u", which is not in your calendar. Nothing was changed.";
            return u"This answer is from someone who is not invited to " + Named(series) +
                   u". Nothing was changed.";
        case Outcome::kNotWritten:
            return Named(series) + u" could not be changed in your calendar.";
        case Outcome::kNotTaken:
            return u"This message about " + Named(series) +
                   u" is for the organiser's calendar program. Nothing was changed.";
    }
    return {};
}

}  // namespace

std::u16string WhenText(LocalSeconds time, bool allDay) {
    const CivilTime day = ToCivil(time);
    std::u16string text =
        WeekdayName(WeekdayOf(time), false) + u", " + DayAndMonthText(day.day, day.month);
    return allDay ? text : text + u", " + TimeText(time);
}

std::u16string CancellationQuestion(const ImportedSeries& planned) {
    return u"The organiser cancelled " + Named(planned) + u". Remove it from your calendar?";
}

// The line break goes in only between lines that have text. An added, an updated and a cancelled
// series give two lines and one break, with no blank line for the first.
std::u16string ImportNotice(const ImportResult& result) {
    std::u16string text;
    for (const ImportedSeries& series : result.series) {
        const std::u16string line = SeriesNotice(series, series.method == ItipMethod::kReply);
        if (!line.empty()) text += (text.empty() ? u"" : u"\n") + line;
    }
    return text;
}

// Worded to follow a name, as ReplyText uses it, while AnswerStatus gives words that stand alone.
// The match is exact, including case, and other values such as NEEDS-ACTION fall through to the
// last line.
std::u16string AnswerWord(const std::string& partstat) {
    if (partstat == "ACCEPTED") return u"accepted";
    if (partstat == "DECLINED") return u"declined";
    if (partstat == "TENTATIVE") return u"tentatively accepted";
    if (partstat == "DELEGATED") return u"delegated";
    return u"has not answered";
}

std::u16string AnswerStatus(const std::string& partstat) {
    if (partstat == "ACCEPTED") return u"Accepted";
    if (partstat == "DECLINED") return u"Declined";
    if (partstat == "TENTATIVE") return u"Tentative";
    if (partstat == "DELEGATED") return u"Delegated";
    return u"Not answered yet";
}

bool AskCancellation(HWND owner, const ImportedSeries& planned) {
    // Only Yes gives true, so a box that could not be shown leaves the appointment in place.
    return MessageBoxW(owner, CancellationQuestion(planned).c_str(), kImportTitle, MB_YESNO) ==
           IDYES;
}

// Shows a box even for an empty notice, so the caller decides beforehand whether there is anything
// to tell.
void TellImport(HWND owner, const std::u16string& notice) {
    MessageBoxW(owner, notice.c_str(), kImportTitle, MB_OK);
}

}  // namespace device::pim
