"""Writers for the picture file formats the demonstration uses:
24-bit and 4-bit Windows bitmaps, Windows icons (4 bits per pixel with an
AND mask) and GIF87a with LZW compression.  Python 3 standard library only.
"""

import struct

PELS_PER_METRE_96_DPI = 3780


def _bitmap_info_header(width, height, bit_count, image_size, colours_used,
                        pels_per_metre=PELS_PER_METRE_96_DPI):
    # BITMAPINFOHEADER, BI_RGB (no compression)
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bit_count, 0,
                       image_size, pels_per_metre, pels_per_metre,
                       colours_used, 0)


def _file_header(file_size, bits_offset):
    # BITMAPFILEHEADER
    return struct.pack('<2sIHHI', b'BM', file_size, 0, 0, bits_offset)


def _palette_bytes(palette):
    # RGBQUAD entries: blue, green, red, reserved
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)


def _pack_4bpp_rows(rows):
    """Bottom-up 4-bit rows, each padded to a multiple of 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for i in range(0, len(row), 2):
            hi = row[i]
            lo = row[i + 1] if i + 1 < len(row) else 0
            line.append((hi << 4) | lo)
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def bmp24(rows):
    """24-bit uncompressed bottom-up bitmap from rows of (r, g, b)."""
    height, width = len(rows), len(rows[0])
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        while len(line) % 4:
            line.append(0)
        data += line
    offset = 14 + 40
    return (_file_header(offset + len(data), offset)
            + _bitmap_info_header(width, height, 24, len(data), 0)
            + bytes(data))


def bmp4(rows, palette):
    """4-bit uncompressed bottom-up bitmap; rows hold palette indices."""
    assert len(palette) == 16
    height, width = len(rows), len(rows[0])
    data = _pack_4bpp_rows(rows)
    offset = 14 + 40 + 16 * 4
    return (_file_header(offset + len(data), offset)
            + _bitmap_info_header(width, height, 4, len(data), 16)
            + _palette_bytes(palette) + data)


def ico4(images, palette):
    """Icon file with several 4-bit images.  images: list of rows of palette
    indices, None marking a transparent pixel (set in the AND mask)."""
    assert len(palette) == 16
    blobs = []
    for rows in images:
        size = len(rows)
        xor_rows = [[0 if v is None else v for v in row] for row in rows]
        xor = _pack_4bpp_rows(xor_rows)
        mask = bytearray()
        for row in reversed(rows):
            line = bytearray((size + 7) // 8)
            for x, v in enumerate(row):
                if v is None:
                    line[x // 8] |= 0x80 >> (x % 8)
            while len(line) % 4:
                line.append(0)
            mask += line
        header = _bitmap_info_header(size, 2 * size, 4, len(xor) + len(mask),
                                     0, pels_per_metre=0)
        blobs.append((size, header + _palette_bytes(palette) + xor + bytes(mask)))
    out = bytearray(struct.pack('<HHH', 0, 1, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0, 1, 4,
                           len(blob), offset)
        offset += len(blob)
    for _, blob in blobs:
        out += blob
    return bytes(out)


def lzw_encode(indices, min_code_size):
    """GIF variable-length LZW: starts with a clear code, ends with the end
    code, emits a clear code whenever the 4096-entry table is full."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh_table():
        return {(i,): i for i in range(clear)}

    table = fresh_table()
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)
    prefix = ()
    for v in indices:
        candidate = prefix + (v,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        table[candidate] = next_code
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
        if next_code == 4096:
            emit(clear, width)
            table = fresh_table()
            next_code = end + 1
            width = min_code_size + 1
        prefix = (v,)
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif87a(rows, palette):
    """GIF87a with a global colour table; rows hold palette indices.
    The palette length must be a power of two from 2 to 256."""
    height, width = len(rows), len(rows[0])
    n = len(palette)
    size_field = n.bit_length() - 2
    assert 1 << (size_field + 1) == n and 0 <= size_field <= 7
    out = bytearray(b'GIF87a')
    # logical screen: global table present, colour resolution 8 bits
    out += struct.pack('<HHBBB', width, height,
                       0x80 | (7 << 4) | size_field, 0, 0)
    for (r, g, b) in palette:
        out += bytes((r, g, b))
    out += b',' + struct.pack('<HHHHB', 0, 0, width, height, 0)
    min_code_size = max(2, size_field + 1)
    out.append(min_code_size)
    data = lzw_encode([v for row in rows for v in row], min_code_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    out += b';'
    return bytes(out)
