// The main window's name and the messages the screens send it when the
// appointments changed, so that its view shows them.
#pragma once

#include "platform/base/types.h"

constexpr const WCHAR* kMainWindowName = u"Pellucan";  // class and title
constexpr UINT WM_REFRESH_APPOINTMENTS = 0x406;        // DB_CEOID_CHANGED: appointments changed
constexpr UINT DB_CEOID_CREATED = 0x401;
constexpr UINT DB_CEOID_RECORD_DELETED = 0x403;
constexpr UINT DB_CEOID_CHANGED = 0x406;
constexpr UINT WM_DBNOTIFICATION = 0x3FD;
