/*
 * Registers the resources of the whole program. It defines the main window's menu bar, the About
 * box and the shared bitmaps itself, and calls the registration functions of the day, edit,
 * options and preview resources for the rest. One call to RegisterProgramResources is therefore
 * enough, and it has to come before anything is looked up by its identifier.
 */
#include "resources/program_resources.h"

#include <iterator>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "resources/day_resources.h"
#include "resources/edit_resources.h"
#include "resources/options_resources.h"
#include "resources/preview_resources.h"
#include "resources/resource_ids.h"

namespace {

// The art, drawn by bitmaps/draw_bitmaps.py.
#include "resources/bitmaps/about_logo.xpm"
#include "resources/bitmaps/alarm_icon.xpm"
#include "resources/bitmaps/category_icons.xpm"
#include "resources/bitmaps/month_strip.xpm"
#include "resources/bitmaps/notes_icon.xpm"
#include "resources/bitmaps/view_buttons.xpm"
#include "resources/bitmaps/year_left_arrow.xpm"
#include "resources/bitmaps/year_marker.xpm"
#include "resources/bitmaps/year_right_arrow.xpm"

// The options resources define a struct of the same name; the unnamed namespaces keep the two
// types apart.
struct BitmapResource {
    unsigned id;
    device::XpmImage image;
};

const BitmapResource kBitmaps[] = {
    {IDB_MONTH_STRIP, {month_strip_xpm}},    {IDB_NOTES_ICON, {notes_icon_xpm}},
    {IDB_ICON_STRIP, {category_icons_xpm}},  {IDB_RIGHT_ARROW, {year_right_arrow_xpm}},
    {IDB_LEFT_ARROW, {year_left_arrow_xpm}}, {IDB_VIEW_BUTTONS, {view_buttons_xpm}},
    {IDB_YEAR_MARKER, {year_marker_xpm}},    {IDB_ALARM_ICON, {alarm_icon_xpm}},
    {IDB_ABOUT_LOGO, {about_logo_xpm}},
};

// The About box (full screen, 160 x 165 dialog units): the logo, the
// program's name and its version, centred, and where the calendar lives.
const DialogItemTemplate kAboutItems[] = {
    {u"STATIC", MAKEINTRESOURCE(IDB_ABOUT_LOGO), IDC_ABOUT_LOGO, WS_VISIBLE | SS_BITMAP, 0, 64, 14,
     32, 30},
    {u"STATIC", u"Pellucan", IDC_ABOUT_TITLE, WS_VISIBLE | SS_CENTER, 0, 0, 50, 160, 10},
    {u"STATIC", u"2.4", IDC_ABOUT_VERSION, WS_VISIBLE | SS_CENTER, 0, 0, 62, 160, 9},
    {u"STATIC", u"A calendar for the stylus", IDC_STATIC, WS_VISIBLE | SS_CENTER, 0, 0, 80, 160, 9},
    {u"STATIC", u"", IDC_ABOUT_CALENDAR, WS_VISIBLE | SS_CENTER, 0, 4, 100, 152, 40},
};
// Everything is centred on 80, half of the 160 units: the logo spans 64 to 96, the calendar text 4
// to 156, and the other lines take the full width.
const DialogTemplate kAboutDialog = {
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 165, u"Pellucan", kAboutItems, std::size(kAboutItems),
};

// The main window's menu bar: New, the Options menu and Exit; the window
// appends the view button.
const MenuItemTemplate kOptionsItems[] = {
    {MF_STRING, IDM_FIND, u"Find...", nullptr},
    {MF_STRING, IDM_SETTINGS, u"Settings...", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING, IDM_ABOUT, u"About...", nullptr},
};
const MenuTemplate kOptionsMenu = {kOptionsItems, std::size(kOptionsItems)};
// Only Options carries a menu; New and Exit have none and stand for a command alone.
const MenuBarButton kMainMenuBarButtons[] = {
    {IDM_NEW, u"New", -1, nullptr},
    {IDM_OPTIONS, u"Options", -1, &kOptionsMenu},
    {IDM_EXIT, u"Exit", -1, nullptr},
};
const MenuBarTemplate kMainMenuBar = {kMainMenuBarButtons, std::size(kMainMenuBarButtons)};

}  // namespace

// Identifiers must not repeat within one resource type across all these groups. Between types they
// may: 126 is the icon picker as a dialog and the preview's title band as a bitmap.
void RegisterProgramResources() {
    for (const BitmapResource& bitmap : kBitmaps)
        device::RegisterResource(device::ResourceType::Bitmap, bitmap.id, &bitmap.image);
    device::RegisterResource(device::ResourceType::Dialog, IDD_ABOUT, &kAboutDialog);
    device::RegisterResource(device::ResourceType::MenuBar, IDR_MAIN_MENU_BAR, &kMainMenuBar);
    // Each group keeps its tables private to its own source file, so this call is the only way to
    // reach them from here.
    RegisterEditResources();
    RegisterDayResources();
    RegisterOptionsResources();
    RegisterPreviewResources();
}
