// Finding appointments: the words a user types matched against every
// appointment of the calendar, and with nothing typed the agenda of the
// days ahead. Answered by the store of an application's log-on from a
// full-text index that it keeps in step with the calendar in the
// background (platform/pim/search_index.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/pim/pim.h"

// One row of the answer: an appointment, or one day of an agenda item.
struct FoundAppointment {
    LONG oid = 0;
    LONG day = 0;    // the day it is listed under (a DATE's whole part)
    DATE start = 0;  // of the occurrence found
    DATE end = 0;    // as the appointment reports it
    bool recurring = false;
    bool earlier = false;  // before `today`: the rows of the past
};

constexpr int kAgendaDays = 14;

// Every appointment of the shown calendars in which each of the words
// occurs, at the start of a word of its subject, location, notes,
// categories or an attendee's name, case and accents aside. From `today` on
// first, nearest first, then the earlier ones, most recent first; a series
// once, at its next (else its last) occurrence. Words that are all blank:
// every appointment of the kAgendaDays days from `today`, day by day, one
// spanning several days on each of them. Of either, the `most` first rows
// (one more than a list shows tells whether there are more). S_FALSE while
// the index is still being filled for the first time (notes and attendees
// may not be found yet); E_FAIL when the application is not logged on.
HRESULT FindAppointments(IPOutlookApp* app, std::u16string_view words, LONG today, std::size_t most,
                         std::vector<FoundAppointment>* found);
