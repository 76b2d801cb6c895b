#!/usr/bin/env python3
"""Draws the program's bitmaps and writes them as XPM files beside this script.

The icons are drawn here as character grids (one character a pixel, see
PALETTE); the larger pictures are drawn by small functions. Run it after a
change and commit the XPM files with it:  python3 draw_bitmaps.py
"""
import os

MAGENTA = (255, 0, 255)  # transparent wherever the program draws keyed

PALETTE = {
    '.': MAGENTA,
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'a': (128, 128, 128),
    's': (192, 192, 192),
    'r': (208, 0, 0),
    'R': (128, 0, 0),
    'p': (255, 112, 176),
    'o': (255, 128, 0),
    'y': (255, 216, 0),
    'd': (216, 160, 0),
    'g': (0, 160, 0),
    'G': (0, 96, 0),
    'b': (0, 80, 208),
    'B': (0, 32, 128),
    'c': (96, 176, 255),
    'n': (139, 90, 43),
    'v': (128, 64, 192),
}

# The 39 category icons, 9 x 9 each, in strip order. Icon 2 also stands in
# for a user icon that does not exist, so it is a plain bullet.
ICONS = [
    ("star", """
....d....
....d....
...ddd...
ddddddddd
.ddddddd.
..ddddd..
..ddddd..
.ddd.ddd.
.dd...dd.
"""),
    ("heart", """
.rr...rr.
rwrr.rrrr
rrrrrrrrr
rrrrrrrrr
.rrrrrrr.
..rrrrr..
...rrr...
....r....
.........
"""),
    ("bullet", """
.........
...bbb...
..bbbbb..
.bcbbbbb.
.bbbbbbb.
.bbbbbbb.
..bbbbb..
...bbb...
.........
"""),
    ("cake", """
..o.o.o..
..r.r.r..
..r.r.r..
.wwwwwww.
.pwpwpwp.
.ppppppp.
.nnnnnnn.
.ppppppp.
aaaaaaaaa
"""),
    ("gift", """
..rr.rr..
....r....
bbbbrbbbb
bbbbrbbbb
rrrrrrrrr
.bbbrbbb.
.bbbrbbb.
.bbbrbbb.
.bbbrbbb.
"""),
    ("phone", """
..kkkkk..
..kccck..
..kccck..
..kccck..
..kkkkk..
..kakak..
..kkkkk..
..kakak..
..kkkkk..
"""),
    ("plane", """
....b....
...bbb...
...bbb...
.bbbbbbb.
bbbbbbbbb
...bbb...
...bbb...
..bbbbb..
.bb.b.bb.
"""),
    ("car", """
.........
...rrrr..
..rccrcr.
.rrrrrrrr
rrrrrrrrr
rrrrrrrrr
.kk...kk.
.kk...kk.
.........
"""),
    ("house", """
....R....
...RRR...
..RRRRR..
.RRRRRRR.
RRRRRRRRR
.nnnnnnn.
.ncnnnkn.
.ncnnnkn.
.nnnnnkn.
"""),
    ("briefcase", """
.........
...kkk...
...k.k...
nnnnnnnnn
nnnnnnnnn
nnnnynnnn
nnnnnnnnn
nnnnnnnnn
.........
"""),
    ("coin", """
..ddddd..
.dyyyyyd.
dyyydyyyd
dyyddyyyd
dyyydyyyd
dyyydyyyd
dyydddyyd
.dyyyyyd.
..ddddd..
"""),
    ("flag", """
krrrrrr..
krrrrrrr.
krrrrrr..
krrrrrrr.
k........
k........
k........
k........
k........
"""),
    ("bell", """
....d....
...ddd...
..dyyyd..
..dyyyd..
..dyyyd..
.dyyyyyd.
ddddddddd
....d....
.........
"""),
    ("note", """
...kkkkkk
...kkkkkk
...k....k
...k....k
...k....k
.kkk..kkk
kkkk.kkkk
.kk...kk.
.........
"""),
    ("book", """
.BBBBBB..
.BbbbbbB.
.BbwwwbB.
.BbbbbbB.
.BbbbbbB.
.BbbbbbB.
.BbbbbbB.
.BwwwwwB.
.BBBBBB..
"""),
    ("cross", """
.........
...rrr...
...rrr...
.rrrrrrr.
.rrrrrrr.
.rrrrrrr.
...rrr...
...rrr...
.........
"""),
    ("cap", """
.........
....k....
..kkkkk..
kkkkkkkkk
..kkkkk.y
...kkk..y
...kkk..y
.......yy
.........
"""),
    ("sun", """
o...o...o
.o..o..o.
...yyy...
..yyyyy..
ooyyyyyoo
..yyyyy..
...yyy...
.o..o..o.
o...o...o
"""),
    ("moon", """
..ddd....
.ddd.....
ddd......
ddd......
ddd......
ddd......
ddd......
.ddd.....
..ddd....
"""),
    ("umbrella", """
....b....
..bbbbb..
.bbbbbbb.
bbbbbbbbb
....k....
....k....
....k....
.k..k....
..kk.....
"""),
    ("ball", """
..kkkkk..
.krrwbbk.
krrrwbbbk
krrrwbbbk
kwwwwwwwk
kyyywgggk
kyyywgggk
.kyywggk.
..kkkkk..
"""),
    ("cup", """
..a..a...
.a..a....
.........
kkkkkkk..
knnnnnkkk
knnnnnk.k
knnnnnkkk
.knnnk...
..kkk....
"""),
    ("pin", """
...vvv...
..vvvvv..
.vvwvvvv.
.vvvvvvv.
..vvvvv..
...vvv...
....v....
....k....
....k....
"""),
    ("tick", """
.........
........g
.......gg
......gg.
g....gg..
gg..gg...
.gggg....
..gg.....
.........
"""),
    ("clock", """
..kkkkk..
.kwwkwwk.
kwwwkwwwk
kwwwkwwwk
kwwwkkkwk
kwwwwwwwk
kwwwwwwwk
.kwwwwwk.
..kkkkk..
"""),
    ("key", """
.........
.........
.ddd.....
d...d....
d...ddddd
d...d.d.d
.ddd..d.d
.........
.........
"""),
    ("envelope", """
.........
kkkkkkkkk
kkwwwwwkk
kwkwwwkwk
kwwkwkwwk
kwwwkwwwk
kwwwwwwwk
kkkkkkkkk
.........
"""),
    ("tree", """
....G....
...GGG...
..GGgGG..
...GGG...
..GGGGG..
.GGGgGGG.
GGGGGGGGG
....n....
....n....
"""),
    ("flower", """
...p.p...
..ppppp..
..ppypp..
..ppppp..
...p.p...
....g....
..g.g....
...gg....
....g....
"""),
    ("exclamation", """
...rrr...
...rrr...
...rrr...
...rrr...
...rrr...
....r....
.........
...rrr...
...rrr...
"""),
    ("person", """
...kkk...
..kkkkk..
..kkkkk..
...kkk...
.........
..bbbbb..
.bbbbbbb.
.bbbbbbb.
.bbbbbbb.
"""),
    ("smiley", """
..ddddd..
.dyyyyyd.
dykyyykyd
dyyyyyyyd
dyyyyyyyd
dykyyykyd
dyykkkyyd
.dyyyyyd.
..ddddd..
"""),
    ("lightning", """
.....dd..
....dd...
...dd....
..dddddd.
.....dd..
....dd...
...dd....
..dd.....
.d.......
"""),
    ("snowflake", """
....b....
.b..b..b.
..b.b.b..
...bbb...
bbbbbbbbb
...bbb...
..b.b.b..
.b..b..b.
....b....
"""),
    ("glass", """
.kkkkkkk.
.krrrrrk.
.krrrrrk.
..krrrk..
...kkk...
....k....
....k....
....k....
..kkkkk..
"""),
    ("cancel", """
rr.....rr
rrr...rrr
.rrr.rrr.
..rrrrr..
...rrr...
..rrrrr..
.rrr.rrr.
rrr...rrr
rr.....rr
"""),
    ("pencil", """
.......kk
......kyk
.....kyk.
....kyk..
...kyk...
..kyk....
.kak.....
.kk......
k........
"""),
    ("camera", """
.........
..kkk..r.
kkkkkkkkk
kaakkkaak
kaakckaak
kaakkkaak
kkkkkkkkk
.........
.........
"""),
    ("question", """
..bbbbb..
.bb...bb.
.....bb..
....bb...
...bb....
...bb....
.........
...bb....
...bb....
"""),
]

NOTES = """
kkkkkk..
kwwwwkk.
kwaawwkk
kwwwwwwk
kwaaaawk
kwwwwwwk
kwaaaawk
kkkkkkkk
"""

ALARM = """
....d....
...dyd...
..dyyyd..
..dyyyd..
.dyyyyyd.
ddddddddd
...kkk...
....k....
"""

LEFT_ARROW = """
wwwwww
wwwwbw
wwwbbw
wwbbbw
wbbbbw
bbbbbw
wbbbbw
wwbbbw
wwwbbw
wwwwbw
wwwwww
"""

MARKER = """
wrrrw
rrrrr
rrrrr
rrrrr
wrrrw
"""


def grid(text):
    return [[PALETTE[ch] for ch in row] for row in text.strip('\n').split('\n')]


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def paste(target, image, left, top):
    for y, row in enumerate(image):
        for x, colour in enumerate(row):
            target[top + y][left + x] = colour


def mirrored(image):
    return [list(reversed(row)) for row in image]


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def icon_strip():
    strip = blank(9 * len(ICONS), 9, MAGENTA)
    for index, (name, drawing) in enumerate(ICONS):
        image = grid(drawing)
        assert len(image) == 9 and all(len(row) == 9 for row in image), name
        paste(strip, image, 9 * index, 0)
    return strip


def month_strip():
    """A deep blue band that white month labels and the yellow underline read well on."""
    top, bottom = (58, 96, 150), (22, 44, 92)
    strip = [[blend(top, bottom, y / 19)] * 240 for y in range(20)]
    strip[0] = [(120, 150, 200)] * 240
    strip[19] = [(12, 24, 56)] * 240
    return strip


def rect(image, left, top, width, height, colour):
    for y in range(top, top + height):
        for x in range(left, left + width):
            image[y][x] = colour


def frame(image, left, top, width, height, colour):
    for x in range(left, left + width):
        image[top][x] = image[top + height - 1][x] = colour
    for y in range(top, top + height):
        image[y][left] = image[y][left + width - 1] = colour


def toolbar():
    """Image 0: one month page (back to the month view); image 1: the year's months."""
    black, white, blue, red = (0, 0, 0), (255, 255, 255), (0, 80, 208), (208, 0, 0)
    strip = blank(32, 16, MAGENTA)
    # A month page: blue header, a grid of days, today in red.
    rect(strip, 1, 1, 14, 14, white)
    frame(strip, 1, 1, 14, 14, black)
    rect(strip, 2, 2, 12, 3, blue)
    for row in range(4):
        for column in range(4):
            strip[6 + 2 * row][3 + 3 * column] = black
            strip[6 + 2 * row][4 + 3 * column] = black
    strip[10][9] = strip[10][10] = red
    # Twelve small months, three rows of four.
    for row in range(3):
        for column in range(4):
            left, top = 16 + 1 + 4 * column, 2 + 4 * row + row
            rect(strip, left, top, 3, 4, white)
            rect(strip, left, top, 3, 1, red if (row, column) == (0, 0) else blue)
            strip[top + 2][left + 1] = black
    return strip


def logo():
    """The About picture: a calendar page seen through a lens."""
    size = 48
    white, black, blue, grey = (255, 255, 255), (40, 40, 40), (0, 80, 208), (160, 160, 160)
    today, lens = (255, 232, 140), (140, 200, 255)
    image = blank(size, size, white)
    rect(image, 4, 6, 36, 36, white)
    frame(image, 4, 6, 36, 36, black)
    rect(image, 5, 7, 34, 8, blue)
    for ring in (12, 30):
        rect(image, ring, 3, 2, 7, black)
    for row in range(4):
        for column in range(5):
            left, top = 7 + 6 * column, 18 + 6 * row
            rect(image, left, top, 5, 5, today if (row, column) == (1, 3) else (228, 228, 203))
    # The lens: a ring over the highlighted day, with a handle.
    centre, radius = (27, 27), 9
    for y in range(size):
        for x in range(size):
            d = ((x - centre[0]) ** 2 + (y - centre[1]) ** 2) ** 0.5
            if radius - 1.5 <= d <= radius + 0.5:
                image[y][x] = black
            elif d < radius - 1.5:
                image[y][x] = blend(image[y][x], lens, 0.35)
    for step in range(10):
        for w in range(3):
            x, y = 34 + step + w, 34 + step
            if x < size and y < size:
                image[y][x] = grey if w == 1 else black
    return image


def warning():
    """The delete dialog's caution sign: a yellow triangle, black rim, black exclamation mark."""
    width, height = 31, 32
    white, black, yellow, shade = (255, 255, 255), (0, 0, 0), (255, 216, 0), (216, 160, 0)
    image = blank(width, height, white)
    apex, base = 1, 29  # rows of the tip and of the base line
    for y in range(apex, base + 1):
        half = (y - apex) * 15 / (base - apex)  # half width of the triangle on this row
        left, right = round(15 - half), round(15 + half)
        for x in range(left, right + 1):
            rim = x <= left + 1 or x >= right - 1 or y >= base - 1
            image[y][x] = black if rim else yellow
        if y < base - 1 and right - left > 5:
            image[y][right - 2] = shade  # the lit face darkens towards the right edge
    rect(image, 14, 10, 3, 11, black)  # the bar
    rect(image, 14, 23, 3, 3, black)  # the dot
    # A soft shadow under the base.
    for x in range(2, 30):
        image[base + 1][x] = (200, 200, 200)
    return image


def write_xpm(path, name, image):
    colours = sorted({colour for row in image for colour in row})
    symbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@^_~:;<>?/|"
    assert len(colours) <= len(symbols), name
    symbol_of = {}
    if MAGENTA in colours:
        symbol_of[MAGENTA] = '.'
    rest = iter(symbols)
    for colour in colours:
        if colour not in symbol_of:
            symbol_of[colour] = next(rest)
    lines = [f"{len(image[0])} {len(image)} {len(colours)} 1"]
    lines += [f"{symbol} c #{r:02X}{g:02X}{b:02X}" for (r, g, b), symbol in sorted(symbol_of.items(), key=lambda i: i[1])]
    lines += ["".join(symbol_of[colour] for colour in row) for row in image]
    with open(path, "w") as out:
        out.write("/* XPM */\n")
        out.write(f"static const char* const {name}[] = {{\n")
        out.write(",\n".join(f'"{line}"' for line in lines))
        out.write("};\n")


BITMAPS = [
    # (file, resource, picture)
    ("month_strip", 105, month_strip),
    ("notes_icon", 107, lambda: grid(NOTES)),
    ("category_icons", 117, icon_strip),
    ("year_right_arrow", 127, lambda: mirrored(grid(LEFT_ARROW))),
    ("year_left_arrow", 128, lambda: grid(LEFT_ARROW)),
    ("view_buttons", 129, toolbar),
    ("year_marker", 130, lambda: grid(MARKER)),
    ("alarm_icon", 131, lambda: grid(ALARM)),
    ("about_logo", 133, logo),
    ("delete_warning", 122, warning),
]

if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    for file, _, draw in BITMAPS:
        write_xpm(os.path.join(folder, file + ".xpm"), file + "_xpm", draw())
