// What the user is told of an imported scheduling message, and asked before
// a cancellation removes anything.
#pragma once

#include <string>

#include "platform/pim/store.h"
#include "platform/window/window.h"

namespace device::pim {

// "Thursday, March 16, 10:00 AM" ("Thursday, March 16" for a day).
std::u16string WhenText(LocalSeconds time, bool allDay);
// "The organiser cancelled Team sync. Remove it from your calendar?"
std::u16string CancellationQuestion(const ImportedSeries& planned);
// One line per series that has something to say ("Team sync moved to
// Thursday, March 16, 10:00 AM."); empty when all were simply added.
std::u16string ImportNotice(const ImportResult& result);
// "accepted", "declined", … for a PARTSTAT.
std::u16string AnswerWord(const std::string& partstat);
// "Accepted", "Declined", "Tentative", "Not answered yet": the card's line.
std::u16string AnswerStatus(const std::string& partstat);

// The import's dialogs: the question (Yes removes) and the notice.
bool AskCancellation(HWND owner, const ImportedSeries& planned);
void TellImport(HWND owner, const std::u16string& notice);

}  // namespace device::pim
