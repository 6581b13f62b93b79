#!/usr/bin/env python3
"""Writes the small pictures the shipped content names: the gun skins (content/images/textures/) and the
menu's sprites (content/images/sprites/). Deterministic: the same pictures on every run and every Python 3,
with nothing but the standard library (its own PNG writer, its own noise, a 5 x 7 pixel font), so that a
change to a picture is a change to this script.

    python3 tools/make-content-images.py [CONTENT_DIR]     (default: the tree's content folder)
"""

import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows top first, each a list of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw.extend((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def seed_of(name):
    """FNV-1a of the name: a stable seed (Python's own string hash changes from run to run)."""
    h = 2166136261
    for c in name.encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h


class Noise:
    """Values in [0, 1) on a coarse grid, smoothly between its points; a small LCG picks them."""

    def __init__(self, seed, cells):
        self.cells = cells
        state = seed or 1
        self.grid = []
        for _ in range(cells * cells):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            self.grid.append((state >> 8) / float(1 << 23))

    def at(self, u, v):
        """u, v in [0, 1); the pattern wraps, so the picture tiles."""
        n = self.cells
        x, y = u * n, v * n
        x0, y0 = int(x) % n, int(y) % n
        x1, y1 = (x0 + 1) % n, (y0 + 1) % n
        fx, fy = x - int(x), y - int(y)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.grid
        top = g[y0 * n + x0] * (1 - fx) + g[y0 * n + x1] * fx
        bottom = g[y1 * n + x0] * (1 - fx) + g[y1 * n + x1] * fx
        return top * (1 - fy) + bottom * fy


# Three tones a skin's camouflage is made of, darkest first.
SKIN_TONES = {
    "Default": [(38, 40, 44), (62, 65, 70), (92, 96, 102)],
    "Desert": [(122, 92, 58), (170, 132, 84), (210, 180, 128)],
    "Arctic": [(120, 128, 138), (182, 190, 198), (232, 236, 240)],
}
GUNS = ["Pistol", "SMG", "AK", "M4", "Shotgun", "Sniper", "LMG"]

# The chapters' scenery: the same blots in the tones of each surface, darkest first.
SCENERY_TONES = {
    "City_Asphalt": [(38, 40, 42), (52, 54, 57), (66, 68, 71)],
    "City_Brick": [(112, 48, 36), (146, 66, 48), (170, 92, 70)],
    "City_Concrete": [(120, 120, 116), (146, 146, 142), (170, 170, 166)],
    "City_CarPaint": [(30, 52, 96), (44, 72, 128), (70, 100, 160)],
    "City_Jersey": [(176, 176, 170), (204, 204, 198), (226, 120, 40)],
    "City_Awning": [(150, 30, 34), (190, 44, 48), (228, 220, 208)],
    "City_Plywood": [(150, 112, 70), (182, 142, 92), (206, 170, 118)],
    "Snow_Drift": [(214, 222, 232), (232, 238, 246), (248, 250, 253)],
    "Snow_Packed": [(190, 200, 212), (210, 218, 228), (228, 234, 242)],
    "Snow_Granite": [(84, 88, 96), (110, 114, 122), (140, 144, 150)],
    "Snow_PineBoards": [(92, 62, 38), (118, 84, 52), (146, 108, 70)],
    "Snow_FrostConcrete": [(150, 158, 166), (178, 186, 194), (206, 212, 220)],
    "Snow_WhiteCamo": [(150, 156, 160), (200, 204, 208), (240, 242, 244)],
    "Snow_ParkaCloth": [(60, 74, 58), (80, 98, 76), (104, 122, 98)],
    "Snow_MedicCloth": [(200, 200, 200), (236, 236, 236), (200, 40, 40)],
    "Snow_FlareSmoke": [(190, 40, 30), (230, 80, 40), (250, 160, 90)],
}
SKIN_SIZE = 32  # pixels a side


def skin(name, tones):
    """A tiling camouflage of the three tones, its blots placed by the name."""
    noise = Noise(seed_of(name), 6)
    rows = []
    for y in range(SKIN_SIZE):
        row = []
        for x in range(SKIN_SIZE):
            value = noise.at(x / SKIN_SIZE, y / SKIN_SIZE)
            tone = tones[0] if value < 0.36 else tones[1] if value < 0.64 else tones[2]
            row.append(tone + (255,))
        rows.append(row)
    return rows


# Capital letters and the few signs the menu's faces need, 5 pixels wide and 7 high, top row first.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "$": ["00100", "01111", "10100", "01110", "00101", "11110", "00100"],
    " ": ["00000"] * 7,
}


def blank(width, height):
    return [[(0, 0, 0, 0)] * width for _ in range(height)]


def fill_rounded(rows, color, radius):
    height, width = len(rows), len(rows[0])
    for y in range(height):
        for x in range(width):
            dx = max(radius - x, 0, x - (width - 1 - radius))
            dy = max(radius - y, 0, y - (height - 1 - radius))
            if dx * dx + dy * dy <= radius * radius:
                rows[y][x] = color


def fill_disc(rows, color, inner=0.0, outer=1.0, gap=None):
    """A disc (or a ring between two shares of the half size); `gap` leaves out a quarter at the top
    right."""
    height, width = len(rows), len(rows[0])
    half = min(width, height) / 2.0
    for y in range(height):
        for x in range(width):
            dx, dy = (x + 0.5 - width / 2.0) / half, (y + 0.5 - height / 2.0) / half
            d = (dx * dx + dy * dy) ** 0.5
            if inner <= d <= outer and not (gap and dx > 0 and dy < 0):
                rows[y][x] = color


def write_text(rows, text, color, scale):
    """The text in the middle of the picture."""
    height, width = len(rows), len(rows[0])
    advance = 6 * scale
    left = (width - (len(text) * advance - scale)) // 2
    top = (height - 7 * scale) // 2
    for i, letter in enumerate(text):
        glyph = FONT[letter]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        x, y = left + i * advance + gx * scale + sx, top + gy * scale + sy
                        if 0 <= x < width and 0 <= y < height:
                            rows[y][x] = color


def button_face(face, width=168, height=48):
    """A plain face: the button's own text is drawn over it."""
    rows = blank(width, height)
    fill_rounded(rows, (20, 24, 28, 255), 10)  # the rim
    inner = blank(width - 6, height - 6)
    fill_rounded(inner, face, 8)
    for y, line in enumerate(inner):
        for x, pixel in enumerate(line):
            if pixel[3]:
                rows[y + 3][x + 3] = pixel
    return rows


def round_icon(label, face, ink=(255, 255, 255, 255), size=48):
    rows = blank(size, size)
    fill_disc(rows, (20, 24, 28, 255))
    fill_disc(rows, face, outer=0.86)
    write_text(rows, label, ink, 4)
    return rows


def loading_circle(size=64):
    rows = blank(size, size)
    fill_disc(rows, (240, 240, 240, 255), inner=0.62, outer=1.0, gap=True)
    return rows


GREEN, BLUE, RED, GREY, GOLD = (46, 160, 67, 255), (40, 98, 190, 255), (190, 46, 46, 255), (96, 102, 110, 255), (
    214, 168, 40, 255)

SPRITES = {
    "sound_on": lambda: button_face(GREEN),
    "sound_off": lambda: button_face(GREY),
    "cash": lambda: round_icon("$", GOLD),
    "play": lambda: button_face(GREEN, width=192, height=56),
    "settings": lambda: button_face(BLUE),
    "rate_us": lambda: button_face(BLUE),
    "more_games": lambda: button_face(BLUE),
    "free_cash": lambda: button_face(GOLD),
    "exit": lambda: button_face(RED),
    "close": lambda: round_icon("", RED),
    "loading_circle": loading_circle,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content")
    for gun in GUNS:
        for look, tones in SKIN_TONES.items():
            name = f"{gun}_{look}"
            rows = skin(name, tones)
            write_png(os.path.join(content, "images", "textures", name.lower() + ".png"), SKIN_SIZE, SKIN_SIZE,
                      rows)
    for name, tones in SCENERY_TONES.items():
        write_png(os.path.join(content, "images", "textures", name.lower() + ".png"), SKIN_SIZE, SKIN_SIZE,
                  skin(name, tones))
    for name, draw in SPRITES.items():
        rows = draw()
        write_png(os.path.join(content, "images", "sprites", name + ".png"), len(rows[0]), len(rows), rows)


if __name__ == "__main__":
    main()
