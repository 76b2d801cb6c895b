// The program's own appointment clipboard and the operations of the daily
// view's menu behind Copy, Cut, Paste, Delete and "Beam...". The clipboard
// holds only an OID and the day it was taken from (AppState's clipboard
// fields); a recurring appointment is handled one occurrence at a time,
// the one shown on the given day.
#pragma once

#include "edit/delete_dialog.h"
#include "platform/base/types.h"

// Fill the clipboard with the appointment and the shown day (AppState's
// selectedMonth, selectedDay, selectedYear); Copy clears a cut appointment
// and Cut a copied one.
void CopyAppointment(LONG oid);
void CutAppointment(LONG oid);

// Puts a copy of the appointment (of a recurring one: of its occurrence on
// the source day) on the target day at the same times of day; with move 1
// the appointment or that occurrence is deleted afterwards.
void PasteAppointment(LONG oid, LONG move, LONG targetMonth, LONG targetDay, LONG targetYear,
                      LONG sourceMonth, LONG sourceDay, LONG sourceYear);

// Deletes as the user chose in ConfirmDeleteDialog (never CancelDelete): a
// one-off appointment, the whole series, or its occurrence on the shown day.
// An appointment whose file vanished meanwhile is reported.
void DeleteAppointment(LONG oid, DeleteChoice choice);

// Asks in ConfirmDeleteDialog, modal over `owner`, and deletes as the user
// chose what the question showed. When another program changed the file
// while the question was open, nothing is deleted: the user is told, and
// asked again about what the file holds now.
void ConfirmAndDeleteAppointment(HWND owner, LONG oid);

// Hands the appointment to the infrared folder; 1 when the transfer was
// started, 0 otherwise.
LONG BeamAppointment(LONG oid);
