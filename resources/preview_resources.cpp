#include "resources/preview_resources.h"

#include <iterator>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/window/window.h"

namespace {

// The art, drawn by bitmaps/draw_preview_bitmaps.py.
#include "resources/bitmaps/day_preview_title.xpm"

const device::XpmImage kTitleImage = {day_preview_title_xpm};

// The preview is laid out in units of a 6-point font: one pixel across and
// 1.25 pixels down, which are 2/3 and 10/13 of the device's units.
constexpr short AcrossUnits(int smallFontUnits) {
    return static_cast<short>(smallFontUnits * 2 / 3);
}
constexpr short DownUnits(int smallFontUnits) {
    return static_cast<short>(smallFontUnits * 10 / 13);
}

// The day preview (180 x 166 units, no border, no caption): the list of the
// day's appointments below the title band; the popup sizes both at start.
const DialogItemTemplate kPreviewItems[] = {
    {WC_LISTVIEWW, u"", IDC_PREVIEW_LIST,
     WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOLABELWRAP, 0, AcrossUnits(4),
     DownUnits(12), AcrossUnits(169), DownUnits(141)},
};
const DialogTemplate kPreviewDialog = {
    WS_POPUP | WS_VISIBLE | DS_SETFOREGROUND,
    0,
    0,
    0,
    AcrossUnits(180),
    DownUnits(166),
    nullptr,
    kPreviewItems,
    std::size(kPreviewItems),
};

// The go-to-date dialog: no items of its own (it creates its month
// calendar), a size that it replaces at start.
const DialogTemplate kGoToDateDialog = {
    WS_POPUP | WS_VISIBLE | WS_BORDER | DS_CENTER | DS_SETFOREGROUND,
    WS_EX_TOOLWINDOW,
    0,
    0,
    134,
    109,
    nullptr,
    nullptr,
    0,
};

}  // namespace

void RegisterPreviewResources() {
    device::RegisterResource(device::ResourceType::Bitmap, IDB_PREVIEW_TITLE, &kTitleImage);
    device::RegisterResource(device::ResourceType::Dialog, IDD_DAY_PREVIEW, &kPreviewDialog);
    device::RegisterResource(device::ResourceType::Dialog, IDD_GO_TO_DATE, &kGoToDateDialog);
}
