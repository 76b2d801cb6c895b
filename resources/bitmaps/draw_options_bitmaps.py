#!/usr/bin/env python3
"""Draws the options sheet's bitmaps and writes them as XPM files beside this script.

Run it after a change and commit the XPM files with it:  python3 draw_options_bitmaps.py
"""
import os

from draw_bitmaps import blank, frame, rect, write_xpm

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
NAVY = (0, 0, 153)
HEADER = (40, 70, 130)
GRID = (190, 190, 190)
DAY = (60, 60, 60)
MONTH1 = (255, 255, 255)  # the default month view colours
MONTH2 = (228, 228, 203)
TODAY = (255, 232, 140)


def time_bracket():
    """A bracket joining the four indicator times, with a pointer to each span's name."""
    image = blank(23, 69, WHITE)
    ticks = (0, 22, 45, 68)
    for y in ticks:
        rect(image, 2, y, 9, 1, NAVY)
    rect(image, 10, 0, 1, 69, NAVY)
    for top, bottom in zip(ticks, ticks[1:]):
        middle = (top + bottom) // 2
        rect(image, 11, middle, 9, 1, NAVY)
        for step in range(3):  # the arrow head
            rect(image, 19 - step, middle - step, 1, 2 * step + 1, NAVY)
    return image


def month_preview(weekend_columns):
    """A small month: title band, five weeks of seven days, today highlighted.

    Without weekend columns the weeks alternate between the two row colours;
    with them the weekend days take the second colour.
    """
    image = blank(71, 40, WHITE)
    rect(image, 1, 1, 69, 7, HEADER)
    rect(image, 28, 3, 15, 3, WHITE)  # the month's name
    for week in range(5):
        top = 8 + 6 * week
        height = 6 if week < 4 else 7
        for column in range(7):
            left = 1 + 10 * column
            if weekend_columns:
                colour = MONTH2 if column in weekend_columns else MONTH1
            else:
                colour = MONTH2 if week % 2 else MONTH1
            if (week, column) == (2, 3):
                colour = TODAY
            rect(image, left, top, 9, height, colour)
            rect(image, left + 1, top + 1, 2, 2, DAY)  # the day's number
    for column in range(1, 7):
        rect(image, 10 * column, 8, 1, 31, GRID)
    frame(image, 0, 0, 71, 40, BLACK)
    return image


def scroll_arrow(pointing_up):
    image = blank(21, 14, WHITE)
    frame(image, 0, 0, 21, 14, BLACK)
    for step in range(5):
        y = 4 + step if pointing_up else 9 - step
        rect(image, 10 - step, y, 2 * step + 1, 1, BLACK)
    return image


BITMAPS = [
    # (file, resource, picture)
    ("time_bracket", 109, time_bracket),
    ("preview_rows", 112, lambda: month_preview(())),
    ("preview_monday_week", 113, lambda: month_preview((5, 6))),
    ("preview_sunday_week", 114, lambda: month_preview((0, 6))),
    ("scroll_down", 137, lambda: scroll_arrow(False)),
    ("scroll_up", 138, lambda: scroll_arrow(True)),
]

if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    for file, _, draw in BITMAPS:
        write_xpm(os.path.join(folder, file + ".xpm"), file + "_xpm", draw())
