// A new month or year picture, asked of the render thread by any screen whose
// change shows in the view behind it.
#pragma once

// Makes the render thread abandon the picture it composes, if any, and
// compose a new one.
void RequestRepaint();
