// The options sheet: a modal, full-screen property sheet titled "Pellucan"
// with the pages "Options", "Times", "Color", "Category", "Icons" and
// "Calendars". Each page applies its controls to Settings and the registry
// (the Calendars page: to the store's calendars) when the sheet closes with
// "ok"; the Color and Icons pages change some values at once.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

// Shows the sheet over `owner` and answers the property sheet's result;
// -1 after telling the user that the sheet could not be shown.
INT_PTR ShowOptionsSheet(HWND owner);
int CALLBACK OptionsSheetCallback(HWND sheet, UINT message, LPARAM lParam);
