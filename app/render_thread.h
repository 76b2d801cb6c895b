// The back buffer and the render thread that composes the month and year
// pictures into it. The user-interface thread only requests pictures and
// copies the back buffer; a request made while a picture is being composed
// makes the thread abandon it and start again.
#pragma once

#include "core/render_request.h"
#include "platform/base/types.h"

void CreateBackBuffer(int width, int height);
void DeleteBackBuffer();
void BlitBackBuffer(HWND window);

// Creates the lock and the wake-up event, and starts the render thread.
void StartRenderThread();
// Makes the thread abandon its picture and end, and waits for it; then
// releases the lock and the event.
void StopRenderThread();
DWORD WINAPI RenderThread(LPVOID parameter);

// The painters the thread calls after the frame of their view. They answer 1
// when the picture is complete and 0 when they gave it up because
// renderStatus became RenderRequested. Tests that need a picture to take its
// time put slower painters here.
struct ViewPainters {
    int (*monthGrid)(HDC dc, int month, int year);
    int (*year)(HDC dc, int year);
};
extern ViewPainters renderPainters;
