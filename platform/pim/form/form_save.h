// What closing the form writes, through the store's writers: a single
// item or one occurrence is saved as its appointment object; a change for
// every occurrence is applied to the series' own event.
#pragma once

#include "platform/pim/form/form_model.h"

namespace device::pim {

// The content as it is saved: an empty subject becomes "No subject".
FormContent SavedContent(FormContent content);

// Whether `after` differs from what the form was opened on.
bool ContentChanged(const FormSource& source, const FormContent& after);

// Whether saving `after` changes the repetition of a series that has
// changed or deleted occurrences, which then go.
bool DropsExceptions(const FormSource& source, const FormContent& after);

// Writes what differs between the source and `after` (after SavedContent);
// for an occurrence, to that occurrence alone or to the whole series. A
// change of the repetition always goes to the series, whose start then
// moves to the first day the pattern names. False when the store could not
// write.
bool SaveForm(const FormSource& source, const FormContent& after, bool wholeSeries);

// Closing without saving still names an unnamed appointment "No subject".
bool SaveNoSubject(const FormSource& source);

}  // namespace device::pim
