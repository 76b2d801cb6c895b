#include "resources/program_resources.h"

#include "platform/base/resources.h"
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

}  // namespace

void RegisterProgramResources() {
    for (const BitmapResource& bitmap : kBitmaps)
        device::RegisterResource(device::ResourceType::Bitmap, bitmap.id, &bitmap.image);
}
