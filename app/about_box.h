// The About box: the program's name, version and logo, full screen.
#pragma once

#include "platform/base/types.h"

void ShowAboutBox(HWND owner);
INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
