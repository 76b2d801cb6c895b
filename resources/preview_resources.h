// The resources of the day preview and the go-to-date dialog: their dialog
// templates and the preview's title band.
#pragma once

constexpr unsigned IDD_GO_TO_DATE = 123;
constexpr unsigned IDD_DAY_PREVIEW = 124;
constexpr unsigned IDB_PREVIEW_TITLE = 126;  // 200 x 20, a blue gradient, dark to light

constexpr unsigned short IDC_PREVIEW_LIST = 1029;

void RegisterPreviewResources();
