// The confirmation asked before an appointment is deleted: its subject under
// a warning picture, with OK and Cancel for a one-off appointment, or
// "Single Occurance", "Entire Series" and Cancel for a recurring one. It
// deletes nothing itself.
#pragma once

#include "platform/base/types.h"

enum DeleteChoice : LONG {
    DeleteItem = 0,        // OK (one-off appointment)
    CancelDelete = 1,      // either Cancel, or the appointment could not be read
    DeleteOccurrence = 2,  // the occurrence on the shown day
    DeleteSeries = 3,      // the whole series
};

// Asks about the appointment with this OID in dialog 122, modal over `owner`.
DeleteChoice ConfirmDeleteDialog(HWND owner, LONG oid);
INT_PTR CALLBACK ConfirmDeleteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads the appointment's subject (at most length - 1 characters, always
// terminated) and whether it recurs (1 or 0). FALSE when the store does not
// hold the appointment.
BOOL GetAppointmentSummary(LONG oid, WCHAR* text, int length, LONG* recurring);
