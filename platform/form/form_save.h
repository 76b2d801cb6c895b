// What closing the form writes, through the store's writers: a single
// item or one occurrence is saved as its appointment object; a change for
// every occurrence is applied to the series' own event.
#pragma once

#include "platform/form/form_model.h"
#include "platform/pim/patch.h"

namespace device::pim {

// The content as it is saved: an empty subject becomes "No subject".
FormContent SavedContent(FormContent content);

// Whether `after` differs from what the form was opened on; whether its
// repetition does.
bool ContentChanged(const FormSource& source, const FormContent& after);
bool RepetitionChanged(const FormSource& source, const FormContent& after);
// Whether more than its calendar changed.
bool FieldsChanged(const FormSource& source, const FormContent& after);
// Whether the save moves a saved series (every occurrence) to another calendar.
bool MovesSeries(const FormSource& source, const FormContent& after);

// Whether the write goes to the whole series: for an occurrence when asked
// or when the repetition changed; for a series opened as itself always.
bool WritesSeries(const FormSource& source, const FormContent& after, bool wholeSeries);
// Whether that write replaces the series' changed and deleted occurrences,
// as a new repetition does (also one that follows a moved start).
bool DropsExceptions(const FormSource& source, const FormContent& after, bool wholeSeries);

// Writes what differs between the source and `after` (after SavedContent):
// to the appointment object itself (a single item, or one occurrence as a
// changed occurrence), or to the series (see WritesSeries). A series write
// moves the series as far as the occurrence moved. A new calendar is
// where a new appointment is made; a saved one moves there (its whole
// series) after its changes are written. False when the store could not
// write.
// Where another program changed a field of the appointment to another
// value since the form opened it, `choice` decides; asking, nothing is
// written and `conflicts` names those fields (FieldMask bits).
bool SaveForm(const FormSource& source, const FormContent& after, bool wholeSeries,
              OnConflict choice = OnConflict::kAsk, std::uint32_t* conflicts = nullptr);

// Closing a new appointment without saving still names it "No subject"
// (its caller takes it out again); a saved one is left as it is.
bool SaveNoSubject(const FormSource& source);

}  // namespace device::pim
