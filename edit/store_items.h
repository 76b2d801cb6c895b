// The appointments that editing, deleting and the clipboard work on: an
// appointment got from the store by its OID, and the occurrence of a
// recurring appointment that the daily view shows on a given day.
#pragma once

#include "platform/pim/pim.h"

// The appointment with this OID, or null when the store does not hold it
// (or no store is open). The caller releases it.
IAppointment* AppointmentFromOid(LONG oid);

// The series' time of day on the given day: where its occurrence of that day
// starts unless the occurrence was moved.
DATE SeriesTimeOnDay(IAppointment* series, WORD year, WORD month, WORD day);

// Replaces `date` by the start of the series' changed occurrence that starts
// on the same day, if there is one. An exception that cannot be read is
// reported ("error in pExceptions->Item() call") and ends the search.
void ApplyExceptionStart(IRecurrencePattern* pattern, DATE* date);

// The occurrence shown on the day of `lookupDate` (the series' time of day
// on that day): the changed occurrence that starts that day, else the one at
// that time, else one that began on one of the (duration div 1440) + 1 days
// before and still runs into that day, else any occurrence of the series
// that the day's appointment list holds. S_OK with the occurrence (which the
// caller releases), or the last failure of the store's lookup by time.
HRESULT FindOccurrenceOnDay(IAppointment* series, IRecurrencePattern* pattern, DATE lookupDate,
                            IAppointment** occurrence);
