#include "resources/day_resources.h"

#include <iterator>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

namespace {

// The art, drawn by bitmaps/draw_day_bitmaps.py.
#include "resources/bitmaps/day_header.xpm"
#include "resources/bitmaps/repeat_icon.xpm"

const device::XpmImage kHeaderImage = {day_header_xpm};
const device::XpmImage kRepeatImage = {repeat_icon_xpm};

// The Find screen: full screen; it makes its edit box and list itself.
const DialogTemplate kFindScreen = {
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 165, u"Find", nullptr, 0,
};

// The daily view: no controls of its own; the view places itself, creates
// its list and paints its header.
const DialogTemplate kDailyView = {
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 155, 162, nullptr, nullptr, 0,
};

// The notes popup: one text, placed and sized by the popup itself.
const DialogItemTemplate kNotesItems[] = {
    {u"STATIC", u"Static", IDC_NOTES_TEXT, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 3, 3, 153, 39},
};
const DialogTemplate kNotesPopup = {
    WS_POPUP | WS_VISIBLE | DS_SETFOREGROUND,
    0,
    0,
    0,
    159,
    45,
    nullptr,
    kNotesItems,
    std::size(kNotesItems),
};

// The long-press menu: one popup, Paste greyed until something is copied.
const MenuItemTemplate kDayMenuItems[] = {
    {MF_STRING, IDM_DAY_COPY, u"Copy", nullptr},
    {MF_STRING, IDM_DAY_CUT, u"Cut", nullptr},
    {MF_STRING | MF_GRAYED, IDM_DAY_PASTE, u"Paste", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING, IDM_DAY_BEAM, u"Beam...", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING, IDM_DAY_DELETE, u"Delete", nullptr},
    {MF_STRING, IDM_DAY_EDIT, u"Edit", nullptr},
    {MF_STRING, IDM_DAY_NEW, u"New", nullptr},
};
const MenuTemplate kDayMenuPopup = {kDayMenuItems, std::size(kDayMenuItems)};
const MenuItemTemplate kDayMenuBar[] = {
    {MF_POPUP, 0, u"Day", &kDayMenuPopup},
};
const MenuTemplate kDayMenu = {kDayMenuBar, std::size(kDayMenuBar)};

}  // namespace

void RegisterDayResources() {
    device::RegisterResource(device::ResourceType::Bitmap, IDB_DAY_HEADER, &kHeaderImage);
    device::RegisterResource(device::ResourceType::Dialog, IDD_DAILY_VIEW, &kDailyView);
    device::RegisterResource(device::ResourceType::Dialog, IDD_NOTES_POPUP, &kNotesPopup);
    device::RegisterResource(device::ResourceType::Menu, IDR_DAY_MENU, &kDayMenu);
    device::RegisterResource(device::ResourceType::Dialog, IDD_FIND, &kFindScreen);
    device::RegisterResource(device::ResourceType::Bitmap, IDB_REPEAT_ICON, &kRepeatImage);
}
