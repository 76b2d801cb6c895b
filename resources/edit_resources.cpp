#include "resources/edit_resources.h"

#include <iterator>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/window/window.h"

namespace {

// The art, drawn by bitmaps/draw_bitmaps.py.
#include "resources/bitmaps/delete_warning.xpm"

const device::XpmImage kWarningImage = {delete_warning_xpm};

// The delete confirmation (139 x 96 dialog units, no caption): the question
// beside the warning picture, the subject below, and the buttons of either
// layout in one row; the dialog hides the layout that does not apply.
const DialogItemTemplate kDeleteItems[] = {
    {u"STATIC", u"Do you want to delete this recurring appointment?", IDC_DELETE_QUESTION,
     WS_VISIBLE | SS_LEFT, 0, 41, 18, 93, 17},
    {u"STATIC", u"(Appointment Subject Text)", IDC_DELETE_SUBJECT, WS_VISIBLE | SS_CENTER, 0, 3, 41,
     132, 16},
    {u"BUTTON", u"OK", IDC_DELETE_OK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 22, 69, 40, 19},
    {u"BUTTON", u"Cancel", IDC_DELETE_CANCEL, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 74, 69,
     40, 19},
    {u"BUTTON", u"Single\nOccurance", IDC_DELETE_OCCURRENCE,
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, 5, 69, 40, 19},
    {u"BUTTON", u"Entire\nSeries", IDC_DELETE_SERIES,
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, 49, 69, 40, 19},
    {u"BUTTON", u"Cancel", IDC_DELETE_SERIES_CANCEL, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
     94, 69, 40, 19},
};
const DialogTemplate kDeleteDialog = {
    WS_POPUP | WS_VISIBLE | WS_BORDER | DS_CENTER | DS_SETFOREGROUND,
    0,
    0,
    0,
    139,
    96,
    nullptr,
    kDeleteItems,
    std::size(kDeleteItems),
};

}  // namespace

void RegisterEditResources() {
    device::RegisterResource(device::ResourceType::Bitmap, IDB_DELETE_WARNING, &kWarningImage);
    device::RegisterResource(device::ResourceType::Dialog, IDD_DELETE_CONFIRM, &kDeleteDialog);
}
