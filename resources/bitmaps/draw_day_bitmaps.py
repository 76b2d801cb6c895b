#!/usr/bin/env python3
"""Draws the daily view's header strip (bitmap 106) and writes it as XPM
beside this script, with the helpers of draw_bitmaps.py:
python3 draw_day_bitmaps.py
"""
import os

from draw_bitmaps import blank, blend, rect, frame, write_xpm

WIDTH, HEIGHT = 232, 18
WHITE = (255, 255, 255)
YELLOW = (255, 224, 0)


def day_header():
    """A dark blue strip, lighter at the top; a four-colour square (the
    colour scheme button, x 196..206) and a yellow cross (the close button,
    x 213..224) at its right end."""
    image = blank(WIDTH, HEIGHT, (0, 0, 0))
    for y in range(HEIGHT):
        colour = blend((24, 48, 136), (0, 16, 80), y / (HEIGHT - 1))
        for x in range(WIDTH):
            image[y][x] = colour
    # The colour button: four quarters framed in white.
    left, top, size = 196, 3, 11
    frame(image, left, top, size, size, WHITE)
    half = (size - 2) // 2
    quarters = [(214, 222, 239), (247, 255, 247), (255, 128, 0), (0, 160, 0)]
    for index, colour in enumerate(quarters):
        rect(image, left + 1 + (index % 2) * (half + 1), top + 1 + (index // 2) * (half + 1),
             half + (index % 2), half + (index // 2), colour)
    # The close cross, two pixels thick.
    for i in range(10):
        for x, y in ((214 + i, 4 + i), (215 + i, 4 + i), (223 - i, 4 + i), (224 - i, 4 + i)):
            image[y][x] = YELLOW
    return image


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    write_xpm(os.path.join(folder, "day_header.xpm"), "day_header_xpm", day_header())
