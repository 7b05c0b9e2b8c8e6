#!/usr/bin/env python3
"""Draws toolbox.bmp, the control's 16 x 15 toolbox image (16 colours).

Run from anywhere (Python 3, standard library only):

    python3 control/automation/resources/draw_toolbox.py

The picture is a small needle meter above a label reading "EA" on the
usual light grey toolbox ground.  Hosts take the colour of the lower-left
pixel as transparent, so that pixel is left grey.  Output is deterministic; toolbox.bmp is
committed so the build does not need Python.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# the standard 16-colour palette
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# one character per pixel, 16 x 15, top row first
KEY = {'.': 7, 'k': 0, 'g': 8, 'w': 15, 'r': 9, 'n': 4}
DRAWING = [
    '...kkkkkkkkkkkk.',
    '...kwwwwwwwwwwk.',
    '...kwgwgwgwwrwk.',
    '...kwwwwwwwrwwk.',
    '...kwwwwwwrwwwk.',
    '...kwwwwkkwwwwk.',
    '...kkkkkkkkkkkk.',
    '................',
    '.kkkkkkkkkkkkkkk',
    '.kwwwnnnwwnwwwwk',
    '.kwwwnwwwnwnwwwk',
    '.kwwwnnwwnnnwwwk',
    '.kwwwnwwwnwnwwwk',
    '.kwwwnnnwnwnwwwk',
    '.kkkkkkkkkkkkkkk',
]


def bmp4(rows, palette, pels_per_metre=3780):
    """4-bit uncompressed bottom-up Windows bitmap (BI_RGB)."""
    height, width = len(rows), len(rows[0])
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for i in range(0, width, 2):
            line.append((row[i] << 4) | (row[i + 1] if i + 1 < width else 0))
        while len(line) % 4:
            line.append(0)
        data += line
    offset = 14 + 40 + 4 * len(palette)
    return (struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
            + struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0,
                          len(data), pels_per_metre, pels_per_metre,
                          len(palette), 0)
            + b''.join(struct.pack('<BBBB', b, g, r, 0)
                       for (r, g, b) in palette)
            + bytes(data))


def build():
    """The bitmap file's bytes."""
    assert len(DRAWING) == 15 and all(len(r) == 16 for r in DRAWING)
    assert DRAWING[-1][0] == '.'  # lower-left pixel: the ground
    return bmp4([[KEY[ch] for ch in line] for line in DRAWING], PALETTE)


def main():
    with open(os.path.join(HERE, 'toolbox.bmp'), 'wb') as f:
        f.write(build())


if __name__ == '__main__':
    main()
