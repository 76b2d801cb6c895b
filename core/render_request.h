// A new month or year picture, asked of the render thread by any screen whose
// change shows in the view behind it.
#pragma once

// Makes the render thread abandon the picture it composes, if any, and
// compose a new one.
void RequestRepaint();

// Tells the main window that the picture being composed has more to show,
// at most once a frame (16 ms): cells appear as they are marked without a
// copy of the picture for every appointment. The render thread tells it
// once more when the picture is complete.
void ShowPictureProgress();
// Marks the start of a picture: its first progress shows a frame after it.
// A picture composed within a frame is shown once, whole, and not held back
// by the presenter for the frame in which a part of it was just shown.
void StartPictureProgress();
