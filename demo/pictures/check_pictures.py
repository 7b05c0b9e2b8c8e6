#!/usr/bin/env python3
"""Checks the committed pictures of Demo_KRT1 and the control's toolbox
image: headers, dimensions, bit depths, palettes, the GIF's LZW stream
(decoded in full), and that each file is exactly what its generator
script produces now (so a stale committed file is caught).

    python3 demo/pictures/check_pictures.py

Python 3 standard library only.  Prints one line per file and exits with
a non-zero status on the first failure.
"""

import importlib.util
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source folder clean

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(
    os.path.join(HERE, '..', '..', 'control', 'automation', 'resources'))


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


# -- Windows bitmaps ---------------------------------------------------------

def parse_info_header(data, at):
    (size, width, height, planes, bits, compression, image_size,
     xppm, yppm, used, important) = struct.unpack_from('<IiiHHIIiiII', data, at)
    return dict(size=size, width=width, height=height, planes=planes,
                bits=bits, compression=compression, image_size=image_size,
                xppm=xppm, yppm=yppm, used=used)


def check_bmp(path, width, height, bits, ppm=None):
    data = read(path)
    magic, file_size, r1, r2, offset = struct.unpack_from('<2sIHHI', data, 0)
    expect(magic == b'BM', 'not a bitmap')
    expect(file_size == len(data), 'file size field %d, file %d'
           % (file_size, len(data)))
    h = parse_info_header(data, 14)
    expect(h['size'] == 40, 'not a BITMAPINFOHEADER')
    expect((h['width'], h['height']) == (width, height),
           'size %dx%d' % (h['width'], h['height']))  # positive: bottom-up
    expect(h['planes'] == 1 and h['bits'] == bits, 'bit depth %d' % h['bits'])
    expect(h['compression'] == 0, 'compressed')
    if ppm is not None:
        expect(h['xppm'] == ppm and h['yppm'] == ppm,
               'resolution %d x %d pixels per metre' % (h['xppm'], h['yppm']))
    colours = 0
    if bits <= 8:
        colours = h['used'] or (1 << bits)
        expect(colours == 1 << bits, 'palette of %d colours' % colours)
    expect(offset == 14 + 40 + 4 * colours, 'pixel data offset %d' % offset)
    stride = (width * bits + 31) // 32 * 4
    expect(len(data) - offset == stride * height, 'pixel data size')
    expect(h['image_size'] in (0, stride * height), 'image size field')
    return data, offset, stride


def check_image1(path):
    data, offset, stride = check_bmp(path, 459, 232, 24, ppm=3780)
    # the top-left pixel is on the last stored row: the light blue ground
    top_left = data[offset + 231 * stride: offset + 231 * stride + 3]
    b, g, r = top_left
    expect(b > 200 and b > r and g > r, 'ground is not light blue')
    pixels = data[offset:]
    black = sum(1 for i in range(0, 459 * 3, 3)
                for row in range(232)
                if pixels[row * stride + i: row * stride + i + 3] == b'\0\0\0')
    expect(black > 2000, 'too few black pixels for a diagram')
    return '459x232, 24 bits, 96 dpi'


def check_toolbox(path):
    check_bmp(path, 16, 15, 4)
    return '16x15, 4 bits, 16 colours'


# -- GIF -----------------------------------------------------------------------

def lzw_decode(data, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    pos = 0
    total_bits = len(data) * 8

    def read_code(width):
        nonlocal pos
        expect(pos + width <= total_bits, 'LZW data ends without an end code')
        value = 0
        for i in range(width):
            bit = (data[(pos + i) >> 3] >> ((pos + i) & 7)) & 1
            value |= bit << i
        pos += width
        return value

    width = min_code_size + 1
    expect(read_code(width) == clear, 'LZW data does not start with a clear code')
    table = [[i] for i in range(clear)] + [None, None]
    prev = None
    out = []
    while True:
        code = read_code(width)
        if code == clear:
            table = [[i] for i in range(clear)] + [None, None]
            width = min_code_size + 1
            prev = None
            continue
        if code == end:
            break
        if prev is None:
            expect(code < clear, 'first code after clear is not a literal')
            entry = table[code]
        else:
            if code < len(table):
                entry = table[code]
                expect(entry is not None, 'code %d is not an entry' % code)
                new = table[prev] + entry[:1]
            else:
                expect(code == len(table), 'code %d out of range' % code)
                new = table[prev] + table[prev][:1]
                entry = new
            if len(table) < 4096:
                table.append(new)
            if len(table) == (1 << width) and width < 12:
                width += 1
        out.extend(entry)
        prev = code
    return out


def check_image2(path):
    data = read(path)
    expect(data[:6] == b'GIF87a', 'version %r' % data[:6])
    width, height, flags, bg, aspect = struct.unpack_from('<HHBBB', data, 6)
    expect((width, height) == (48, 48), 'screen %dx%d' % (width, height))
    expect(flags & 0x80, 'no global colour table')
    expect(flags & 7 == 6, 'colour table size field %d' % (flags & 7))
    colours = 2 << (flags & 7)
    expect(colours == 128, 'colour table of %d' % colours)
    at = 13 + 3 * colours
    expect(data[at:at + 1] == b',', 'no image descriptor after the table')
    left, top, w, h, iflags = struct.unpack_from('<HHHHB', data, at + 1)
    expect((left, top, w, h) == (0, 0, 48, 48), 'image rectangle')
    expect(iflags == 0, 'local table or interlace set')
    at += 10
    min_code_size = data[at]
    expect(min_code_size == 7, 'LZW minimum code size %d' % min_code_size)
    at += 1
    stream = bytearray()
    while True:
        n = data[at]
        at += 1
        if n == 0:
            break
        stream += data[at:at + n]
        at += n
    expect(data[at:] == b';', 'trailer missing or data after it')
    pixels = lzw_decode(bytes(stream), min_code_size)
    expect(len(pixels) == 48 * 48, '%d pixels decoded' % len(pixels))
    expect(max(pixels) < 128, 'index outside the colour table')
    used = len(set(pixels))
    expect(used >= 8, 'only %d colours used' % used)
    return 'GIF87a 48x48, 128-colour table, %d colours used, LZW ok' % used


# -- icon ----------------------------------------------------------------------

def check_icon(path):
    data = read(path)
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    expect(reserved == 0 and kind == 1, 'not an icon file')
    expect(count == 2, '%d images' % count)
    sizes = []
    for i in range(count):
        (w, h, colours, res, planes, bits, length,
         offset) = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        expect(w == h and w in (16, 32), 'entry %d: %dx%d' % (i, w, h))
        expect(colours == 16 and bits == 4, 'entry %d: not 16 colours' % i)
        expect(offset + length <= len(data), 'entry %d past the end' % i)
        info = parse_info_header(data, offset)
        expect(info['size'] == 40, 'entry %d: header' % i)
        expect(info['width'] == w and info['height'] == 2 * w,
               'entry %d: bitmap %dx%d' % (i, info['width'], info['height']))
        expect(info['bits'] == 4 and info['compression'] == 0,
               'entry %d: bitmap depth' % i)
        xor = (w * 4 + 31) // 32 * 4 * w
        mask = (w + 31) // 32 * 4 * w
        expect(length == 40 + 16 * 4 + xor + mask,
               'entry %d: %d bytes, AND mask missing?' % (i, length))
        mask_bytes = data[offset + length - mask: offset + length]
        expect(any(mask_bytes) and not all(b == 0xFF for b in mask_bytes),
               'entry %d: mask is all opaque or all transparent' % i)
        sizes.append(w)
    expect(sorted(sizes) == [16, 32], 'sizes %r' % sizes)
    return '2 images, 32x32 and 16x16, 4 bits, AND masks'


# -- against the generators ------------------------------------------------------

def load(path, name):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def generated():
    sys.path.insert(0, HERE)
    pictures = load(os.path.join(HERE, 'draw_pictures.py'), 'draw_pictures')
    toolbox = load(os.path.join(RESOURCES, 'draw_toolbox.py'), 'draw_toolbox')
    out = {os.path.join(HERE, k): v for k, v in pictures.build().items()}
    out[os.path.join(RESOURCES, 'toolbox.bmp')] = toolbox.build()
    return out


def main():
    checks = [
        (os.path.join(HERE, 'Image1.bmp'), check_image1),
        (os.path.join(HERE, 'Image2.gif'), check_image2),
        (os.path.join(HERE, 'Demo_KRT1.ico'), check_icon),
        (os.path.join(RESOURCES, 'toolbox.bmp'), check_toolbox),
    ]
    failed = False
    first, second = generated(), generated()
    for path, check in checks:
        name = os.path.relpath(path, os.path.join(HERE, '..', '..'))
        try:
            summary = check(path)
            expect(first[path] == second[path], 'generator not deterministic')
            expect(read(path) == first[path],
                   'differs from what its generator draws; rerun it')
            print('ok    %s: %s' % (name, summary))
        except (CheckFailed, OSError, struct.error, IndexError) as e:
            print('FAIL  %s: %s' % (name, e))
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
