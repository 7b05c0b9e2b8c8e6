"""Tiny RGB canvas with the drawing primitives and the 5 x 7 pixel font
used by draw_pictures.py.  Python 3 standard library only.

Colours are (red, green, blue) tuples of 0..255.  Coordinates are pixels,
origin at the top-left corner, y growing downwards.  Everything is
computed the same way on every run, so the output is byte-for-byte stable.
"""

# 5 x 7 glyphs, '#' = ink.  Only the characters the pictures use, plus the
# rest of the capitals and digits so labels can be changed freely.
_GLYPHS = {
    ' ': ['.....'] * 7,
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'D': ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'G': ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.###.'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'I': ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    'J': ['..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'Q': ['.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    'W': ['#...#', '#...#', '#...#', '#.#.#', '#.#.#', '#.#.#', '.#.#.'],
    'X': ['#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#'],
    'Y': ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    'Z': ['#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'],
    '0': ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '3': ['#####', '...#.', '..#..', '...#.', '....#', '#...#', '.###.'],
    '4': ['...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'],
    '5': ['#####', '#....', '####.', '....#', '....#', '#...#', '.###.'],
    '6': ['..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'],
    '7': ['#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'],
    '8': ['.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'],
    '9': ['.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'],
    'a': ['.....', '.....', '.###.', '....#', '.####', '#...#', '.####'],
    '\u00e0': ['.#...', '..#..', '.###.', '....#', '.####', '#...#', '.####'],
    'e': ['.....', '.....', '.###.', '#...#', '#####', '#....', '.###.'],
    '\u00e9': ['...#.', '..#..', '.###.', '#...#', '#####', '#....', '.###.'],
    'i': ['..#..', '.....', '.##..', '..#..', '..#..', '..#..', '.###.'],
    'n': ['.....', '.....', '#.##.', '##..#', '#...#', '#...#', '#...#'],
    'o': ['.....', '.....', '.###.', '#...#', '#...#', '#...#', '.###.'],
    'r': ['.....', '.....', '#.##.', '##..#', '#....', '#....', '#....'],
    's': ['.....', '.....', '.####', '#....', '.###.', '....#', '####.'],
    't': ['.#...', '.#...', '###..', '.#...', '.#...', '.#..#', '..##.'],
    'u': ['.....', '.....', '#...#', '#...#', '#...#', '#..##', '.##.#'],
    '+': ['.....', '..#..', '..#..', '#####', '..#..', '..#..', '.....'],
    '\u2212': ['.....', '.....', '.....', '#####', '.....', '.....', '.....'],
    '-': ['.....', '.....', '.....', '.###.', '.....', '.....', '.....'],
    '/': ['.....', '....#', '...#.', '..#..', '.#...', '#....', '.....'],
}

GLYPH_W = 5
GLYPH_H = 7


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [background] * (width * height)

    # -- single pixels -------------------------------------------------
    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def rows(self):
        """Rows top to bottom, each a list of colours."""
        w = self.width
        return [self.pixels[y * w:(y + 1) * w] for y in range(self.height)]

    # -- shapes --------------------------------------------------------
    def fill_rect(self, x0, y0, x1, y1, colour):
        """Filled rectangle, corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour, thickness=1):
        """Outline of a rectangle, drawn inwards from the given corners."""
        for i in range(thickness):
            self.fill_rect(x0 + i, y0 + i, x1 - i, y0 + i, colour)
            self.fill_rect(x0 + i, y1 - i, x1 - i, y1 - i, colour)
            self.fill_rect(x0 + i, y0 + i, x0 + i, y1 - i, colour)
            self.fill_rect(x1 - i, y0 + i, x1 - i, y1 - i, colour)

    def line(self, x0, y0, x1, y1, colour, thickness=1):
        """Bresenham line; thickness stamps a square pen."""
        lo = -((thickness - 1) // 2)
        hi = lo + thickness
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        x, y = x0, y0
        while True:
            for oy in range(lo, hi):
                for ox in range(lo, hi):
                    self.set(x + ox, y + oy, colour)
            if x == x1 and y == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x += sx
            if e2 <= dx:
                err += dx
                y += sy

    def circle(self, cx, cy, r, colour, thickness=1):
        """Ring of the given thickness whose outer edge has radius r."""
        inner = r - thickness
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d2 = 4 * ((x - cx) ** 2 + (y - cy) ** 2)
                # compare doubled distances against r +/- half a pixel
                if (2 * inner + 1) ** 2 <= d2 < (2 * r + 1) ** 2:
                    self.set(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                if 4 * ((x - cx) ** 2 + (y - cy) ** 2) < (2 * r + 1) ** 2:
                    self.set(x, y, colour)

    def polygon(self, points, colour):
        """Filled polygon (even-odd rule, sampled at pixel centres).
        Points are integer pixel coordinates."""
        ys = [p[1] for p in points]
        n = len(points)
        for y in range(min(ys), max(ys) + 1):
            # pixel centre row is y + 1/2; work in doubled coordinates
            yc2 = 2 * y + 1
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                ay2, by2 = 2 * ay + 1, 2 * by + 1
                if (ay2 <= yc2 < by2) or (by2 <= yc2 < ay2):
                    # x at the crossing, in doubled coordinates (+1 centre)
                    num = (2 * ax + 1) * (by2 - ay2) + (yc2 - ay2) * 2 * (bx - ax)
                    xs.append((num, by2 - ay2))
            xs = sorted(xs, key=lambda f: f[0] / f[1])
            for i in range(0, len(xs) - 1, 2):
                a = xs[i][0] / xs[i][1]
                b = xs[i + 1][0] / xs[i + 1][1]
                for x in range(self.width):
                    c2 = 2 * x + 1
                    if a <= c2 <= b:
                        self.set(x, y, colour)

    # -- text ----------------------------------------------------------
    @staticmethod
    def text_width(text, scale=1):
        if not text:
            return 0
        return (len(text) * (GLYPH_W + 1) - 1) * scale

    def text(self, x, y, text, colour, scale=1):
        """Draw text with its top-left corner at (x, y)."""
        for ch in text:
            glyph = _GLYPHS[ch]
            for gy, row in enumerate(glyph):
                for gx, cell in enumerate(row):
                    if cell == '#':
                        self.fill_rect(x + gx * scale, y + gy * scale,
                                       x + (gx + 1) * scale - 1,
                                       y + (gy + 1) * scale - 1, colour)
            x += (GLYPH_W + 1) * scale

    def text_centred(self, cx, y, text, colour, scale=1):
        self.text(cx - self.text_width(text, scale) // 2, y, text, colour, scale)
