#!/usr/bin/env python3
"""Draws the day preview's title band (bitmap 126) and writes it as XPM
beside this script, with the helpers of draw_bitmaps.py:
python3 draw_preview_bitmaps.py
"""
import os

from draw_bitmaps import blank, blend, write_xpm

WIDTH, HEIGHT = 200, 20
DARK = (0, 24, 112)
LIGHT = (112, 164, 248)
STEPS = 50  # colour steps across, four pixels each: XPM has symbols for fewer than 80


def title_band():
    """A horizontal blue gradient, dark on the left, light on the right."""
    image = blank(WIDTH, HEIGHT, DARK)
    for x in range(WIDTH):
        colour = blend(DARK, LIGHT, (x * STEPS // WIDTH) / (STEPS - 1))
        for y in range(HEIGHT):
            image[y][x] = colour
    return image


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    write_xpm(os.path.join(folder, "day_preview_title.xpm"), "day_preview_title_xpm", title_band())
