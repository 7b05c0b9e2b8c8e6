#!/usr/bin/env python3
"""Draws the pictures of the demonstration program Demo_KRT1.

Run from anywhere (Python 3, standard library only):

    python3 demo/pictures/draw_pictures.py

It rewrites, next to this script:
    Image1.bmp     wiring diagram, 24-bit bitmap, 459 x 232, 96 dpi
    Image2.gif     instrument emblem, GIF87a, 48 x 48, 128-colour table
    Demo_KRT1.ico  window icon, 32 x 32 and 16 x 16, 16 colours
The output is deterministic; the generated files are committed so the
build does not need Python.  check_pictures.py verifies them.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import Canvas  # noqa: E402
import picture_formats  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
MINUS = '\u2212'
A_GRAVE = '\u00e0'


# ---------------------------------------------------------------------------
# Image1: wiring diagram
# ---------------------------------------------------------------------------

LIGHT_BLUE = (204, 232, 255)
PANEL = (238, 238, 238)
PANEL_SHADOW = (150, 160, 175)
CONNECTOR = (205, 205, 205)
CONNECTOR_RIM = (120, 120, 120)
PLUS_RED = (200, 0, 0)
MINUS_BLUE = (0, 0, 190)


def arrow_head(c, tip_x, tip_y, dx, dy, colour, length=8, half=4):
    """Filled arrow head with its tip at (tip_x, tip_y) pointing along the
    axis direction (dx, dy), one of (0, -1), (0, 1), (1, 0), (-1, 0) or a
    diagonal (+/-1, +/-1)."""
    bx, by = tip_x - dx * length, tip_y - dy * length
    px, py = -dy, dx  # perpendicular
    if dx and dy:
        half = half * 7 // 10
    c.polygon([(tip_x, tip_y), (bx + px * half, by + py * half),
               (bx - px * half, by - py * half)], colour)


def draw_image1():
    w, h = 459, 232
    c = Canvas(w, h, LIGHT_BLUE)

    # --- interface panel with connector A and the switch ---
    px0, py0, px1, py1 = 236, 14, 452, 218
    c.fill_rect(px0 + 4, py0 + 4, px1 + 4, py1 + 4, PANEL_SHADOW)
    c.fill_rect(px0, py0, px1, py1, PANEL)
    c.rect(px0, py0, px1, py1, BLACK, 2)
    c.text(px0 + 8, py0 + 8, 'INTERFACE', BLACK)

    # round connector A: rim, key notch, pins
    kx, ky, kr = 318, 116, 54
    c.disc(kx, ky, kr, CONNECTOR)
    c.circle(kx, ky, kr, BLACK, 2)
    c.circle(kx, ky, kr - 5, CONNECTOR_RIM, 1)
    c.fill_rect(kx - 5, ky - kr - 1, kx + 5, ky - kr + 6, PANEL)
    c.rect(kx - 6, ky - kr - 1, kx + 6, ky - kr + 7, BLACK, 1)
    c.text(kx + kr - 2, ky - kr - 4, 'A', BLACK, 3)

    pin_ea0 = (285, 90)
    pin_ref = (285, 142)
    other_pins = [(318, 76), (348, 96), (348, 136), (318, 156)]
    for (x, y) in other_pins:
        c.disc(x, y, 4, WHITE)
        c.circle(x, y, 4, BLACK, 1)
    for (x, y) in (pin_ea0, pin_ref):
        c.disc(x, y, 5, BLACK)
    c.text(pin_ea0[0] + 10, pin_ea0[1] - 7, 'EA0', BLACK, 2)
    c.text(pin_ref[0] + 10, pin_ref[1] - 7, 'REF', BLACK, 2)

    # two-position switch, set to REF, with the arrow showing the way
    sx = 408
    c.text_centred(sx, 38, 'REF', BLACK, 2)
    c.text_centred(sx, 180, '0 V', BLACK, 2)
    c.fill_rect(sx - 9, 62, sx + 9, 170, WHITE)
    c.rect(sx - 9, 62, sx + 9, 170, BLACK, 2)
    c.fill_rect(sx - 4, 70, sx + 4, 162, (90, 90, 90))      # slot
    c.fill_rect(sx - 7, 72, sx + 7, 100, (40, 40, 40))      # lever, up
    c.fill_rect(sx - 5, 74, sx + 5, 77, (150, 150, 150))    # lever shine
    ax = sx + 26
    c.line(ax, 158, ax, 80, BLACK, 3)
    arrow_head(c, ax, 66, 0, -1, BLACK, length=14, half=8)

    # --- voltage source 0 to 5 V ---
    vx, vy, vr = 62, 116, 26
    top_y, bot_y = 50, 182
    c.line(vx, top_y, vx, vy - vr, BLACK, 2)
    c.line(vx, vy + vr, vx, bot_y, BLACK, 2)
    c.disc(vx, vy, vr, WHITE)
    c.circle(vx, vy, vr, BLACK, 2)
    # long and short plates inside: the cell symbol
    c.fill_rect(vx - 13, vy - 6, vx + 13, vy - 5, BLACK)
    c.fill_rect(vx - 7, vy + 4, vx + 7, vy + 7, BLACK)
    # adjustable: diagonal arrow across the symbol
    c.line(vx - 26, vy + 26, vx + 22, vy - 22, BLACK, 2)
    arrow_head(c, vx + 28, vy - 28, 1, -1, BLACK, length=10, half=7)
    c.text(vx + 6, vy - 50, '+', PLUS_RED, 2)
    c.text(vx + 6, vy + 34, MINUS, MINUS_BLUE, 2)
    c.text_centred(vx, 196, '0 ' + A_GRAVE + ' 5 V', BLACK, 2)

    # --- voltmeter Ue across the source ---
    mx, my, mr = 150, 116, 18
    c.line(mx, top_y, mx, my - mr, BLACK, 2)
    c.line(mx, my + mr, mx, bot_y, BLACK, 2)
    c.disc(mx, my, mr, WHITE)
    c.circle(mx, my, mr, BLACK, 2)
    c.text_centred(mx + 1, my - 7, 'V', BLACK, 2)
    c.text(mx + mr + 7, my - 7, 'Ue', BLACK, 2)

    # --- wires: + to EA0, - to REF ---
    bend = pin_ea0[0] - 30
    c.line(vx, top_y, bend, top_y, BLACK, 2)
    c.line(bend, top_y, bend, pin_ea0[1], BLACK, 2)
    c.line(bend, pin_ea0[1], pin_ea0[0], pin_ea0[1], BLACK, 2)
    c.line(vx, bot_y, bend, bot_y, BLACK, 2)
    c.line(bend, bot_y, bend, pin_ref[1], BLACK, 2)
    c.line(bend, pin_ref[1], pin_ref[0], pin_ref[1], BLACK, 2)
    for (x, y) in ((vx, top_y), (mx, top_y), (vx, bot_y), (mx, bot_y)):
        c.disc(x, y, 3, BLACK)
    # keep the pins on top of the wires
    for (x, y) in (pin_ea0, pin_ref):
        c.disc(x, y, 5, BLACK)
    return c


# ---------------------------------------------------------------------------
# Image2: emblem, a small oscilloscope showing a wave
# ---------------------------------------------------------------------------

FORM_ORANGE = (255, 224, 192)   # the window's background colour


def _mix(a, b, num, den):
    return tuple(a[i] + (b[i] - a[i]) * num // den for i in range(3))


def _dist2(x, y, cx, cy):
    return (x - cx) ** 2 + (y - cy) ** 2


def draw_image2():
    n = 48
    c = Canvas(n, n, FORM_ORANGE)
    # case: rounded rectangle with a vertical gradient
    x0, y0, x1, y1, rad = 2, 4, 45, 43, 5
    top, bottom = (120, 140, 180), (40, 50, 85)
    for y in range(y0, y1 + 1):
        col = _mix(top, bottom, y - y0, y1 - y0)
        for x in range(x0, x1 + 1):
            cx = min(max(x, x0 + rad), x1 - rad)
            cy = min(max(y, y0 + rad), y1 - rad)
            d2 = _dist2(x, y, cx, cy)
            if d2 <= rad * rad:
                edge = d2 > (rad - 1) * (rad - 1) or x in (x0, x1) or y in (y0, y1)
                c.set(x, y, (20, 24, 40) if edge else col)
    for x in range(x0 + rad, x1 - rad + 1):
        c.set(x, y0 + 1, (190, 205, 235))  # highlight along the top
    # screen with a bezel
    sx0, sy0, sx1, sy1 = 6, 9, 34, 33
    c.rect(sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1, (20, 24, 40))
    for y in range(sy0, sy1 + 1):
        for x in range(sx0, sx1 + 1):
            d2 = _dist2(2 * x, 2 * y, sx0 + sx1, sy0 + sy1)
            level = min(d2 // 80, 6)
            c.set(x, y, _mix((10, 80, 45), (0, 30, 15), level, 6))
    grid = (30, 110, 70)
    for x in range(sx0 + 3, sx1, 7):
        for y in range(sy0 + 1, sy1, 2):
            c.set(x, y, grid)
    for y in range(sy0 + 3, sy1, 6):
        for x in range(sx0 + 1, sx1, 2):
            c.set(x, y, grid)
    # the wave: one and a half periods of a sine, with a soft glow
    mid = (sy0 + sy1) // 2
    amp = 8
    samples = []
    for i in range(0, (sx1 - sx0) * 8 + 1):
        fx = sx0 + i / 8
        fy = mid - amp * math.sin((fx - sx0) / (sx1 - sx0) * 3 * math.pi)
        samples.append((fx, fy))
    trace, glow1, glow2 = (170, 255, 170), (60, 220, 100), (25, 140, 70)
    for y in range(sy0, sy1 + 1):
        for x in range(sx0, sx1 + 1):
            d2 = min((x - fx) ** 2 + (y - fy) ** 2 for fx, fy in samples)
            # rounded so the result cannot depend on the last bits
            d2 = round(d2, 6)
            if d2 <= 0.36:
                c.set(x, y, trace)
            elif d2 <= 1.1:
                c.set(x, y, glow1)
            elif d2 <= 2.3:
                c.set(x, y, glow2)
    # knobs on the right
    for (kx, ky, hi, lo) in ((40, 14, (255, 120, 100), (150, 20, 20)),
                             (40, 24, (255, 230, 120), (170, 120, 0))):
        for y in range(ky - 4, ky + 5):
            for x in range(kx - 4, kx + 5):
                d2 = _dist2(x, y, kx, ky)
                if d2 <= 16:
                    shade = _dist2(x, y, kx - 2, ky - 2)
                    col = _mix(hi, lo, min(shade, 32), 32)
                    c.set(x, y, (20, 24, 40) if d2 > 10 else col)
        c.line(kx, ky, kx + 1, ky - 2, (30, 30, 30))
    # power lamp
    c.disc(40, 33, 2, (20, 24, 40))
    c.disc(40, 33, 1, (110, 255, 110))
    c.set(39, 32, (220, 255, 220))
    # push buttons under the screen
    for i, bx in enumerate((8, 15, 22, 29)):
        c.fill_rect(bx, 37, bx + 4, 40, (20, 24, 40))
        c.fill_rect(bx + 1, 37, bx + 3, 39, (200, 205, 215) if i else (240, 200, 60))
    return c


def indexed(canvas, size):
    """Palette of exactly `size` entries (colours in order of first use,
    then a grey ramp as filler) and the rows as palette indices."""
    palette = []
    index = {}
    for colour in canvas.pixels:
        if colour not in index:
            index[colour] = len(palette)
            palette.append(colour)
    if len(palette) > size:
        raise SystemExit('Image2 uses %d colours, more than %d'
                         % (len(palette), size))
    filler = size - len(palette)
    for i in range(filler):
        g = 255 * i // max(filler - 1, 1)
        palette.append((g, g, g))
    rows = [[index[p] for p in row] for row in canvas.rows()]
    return rows, palette


# ---------------------------------------------------------------------------
# Icon: two crossed yellow rulers
# ---------------------------------------------------------------------------

# the standard 16-colour palette
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
I_BLACK, I_OLIVE, I_YELLOW, I_WHITE = 0, 3, 11, 15


def _ruler_pixel(x, y, shape):
    """Palette index of a ruler lying along the diagonal x = y, or None.
    In the rotated frame s = x + y runs along the ruler and t = x - y
    across it; both are integers, so edges and ticks are clean diagonal
    pixel lines.  Pixels exist only where s and t have the same parity."""
    s, t = x + y, x - y
    s0, s1, t0, t1, step, short, long_, shade = shape
    if not (s0 <= s <= s1 and t0 <= t <= t1):
        return None
    if s <= s0 + 1 or s >= s1 - 1 or t == t0 or t == t1:
        return I_BLACK
    # tick marks from the t1 edge inwards, a long one every second; they
    # sit on diagonals of the same parity as t1 so they touch the edge
    first = s0 + step + ((s0 + step - t1) % 2)
    if s >= first and (s - first) % step == 0 and s <= s1 - 3:
        k = (s - first) // step
        length = long_ if k % 2 == 0 else short
        if t >= t1 - 2 * length:
            return I_BLACK
    if t <= t0 + shade:
        return I_OLIVE       # shaded far edge
    return I_YELLOW


def draw_icon(size):
    # s range, t range, tick step, short and long tick (in pixels),
    # width of the shaded edge
    if size == 32:
        shape = (3, 59, -4, 4, 6, 1, 3, 2)
    else:
        shape = (1, 29, -3, 3, 4, 1, 2, 1)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # second ruler along the other diagonal, drawn on top
            top = _ruler_pixel(size - 1 - x, y, shape)
            row.append(top if top is not None else _ruler_pixel(x, y, shape))
        rows.append(row)
    return rows


def build():
    """The generated files, as a {file name: bytes} mapping."""
    rows, palette = indexed(draw_image2(), 128)
    return {
        'Image1.bmp': picture_formats.bmp24(draw_image1().rows()),
        'Image2.gif': picture_formats.gif87a(rows, palette),
        'Demo_KRT1.ico': picture_formats.ico4([draw_icon(32), draw_icon(16)],
                                              VGA16),
    }


def main():
    for name, data in build().items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main()
