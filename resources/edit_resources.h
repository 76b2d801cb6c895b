// The resources of appointment editing: the delete confirmation dialog and
// its warning picture.
#pragma once

constexpr unsigned IDD_DELETE_CONFIRM = 122;
constexpr unsigned IDB_DELETE_WARNING = 122;  // 31 x 32, a yellow warning triangle
constexpr unsigned short IDC_DELETE_OK = 1000;
constexpr unsigned short IDC_DELETE_CANCEL = 1001;         // one-off appointments
constexpr unsigned short IDC_DELETE_SERIES_CANCEL = 1029;  // recurring appointments
constexpr unsigned short IDC_DELETE_SUBJECT = 1052;
constexpr unsigned short IDC_DELETE_QUESTION = 1053;
constexpr unsigned short IDC_DELETE_OCCURRENCE = 1054;
constexpr unsigned short IDC_DELETE_SERIES = 1055;

void RegisterEditResources();
