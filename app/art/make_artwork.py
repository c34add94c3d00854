#!/usr/bin/env python3
"""Draws the program icon (104) and the About logo (108) and writes them as PNG files beside this
script and as byte arrays into app/Artwork.cpp.

Shapes are signed distance functions; each pixel's coverage comes from its centre's distance to
the edge, which gives clean anti-aliased edges without supersampling. Only the standard library is
used, so the artwork can be regenerated anywhere:  python3 app/art/make_artwork.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ARTWORK_CPP = os.path.join(HERE, "..", "Artwork.cpp")

BLUE_TOP = (0x2F, 0x86, 0xC4)
BLUE_BOTTOM = (0x1B, 0x4F, 0x7E)
INK = (0x22, 0x33, 0x44)
WHITE = (0xFF, 0xFF, 0xFF)


# --- distance functions (negative inside) -------------------------------------------------------

def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke(points, width):
    """A polyline of the given width with round ends."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)

    def distance(px, py):
        if px < box[0] or px > box[2] or py < box[1] or py > box[3]:
            return width
        d = min(segment(px, py, *points[i], *points[i + 1]) for i in range(len(points) - 1))
        return d - width / 2

    return distance


def arc(cx, cy, r, start, end, steps=24):
    """Points of a circular arc; angles in degrees, counter-clockwise, y pointing down."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy - r * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


# --- canvas --------------------------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def fill(self, distance, colour):
        """Paints colour (an RGB tuple, or a function of y giving one) where distance < 0."""
        for y in range(self.height):
            rgb = colour(y) if callable(colour) else colour
            row = self.pixels[y]
            for x in range(self.width):
                d = distance(x + 0.5, y + 0.5)
                coverage = min(max(0.5 - d, 0.0), 1.0)
                if coverage > 0.0:
                    row[x] = over(row[x], rgb, coverage)

    def png(self):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)  # filter: none
            for r, g, b, a in row:
                raw += bytes((round(r), round(g), round(b), round(a * 255)))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def over(under, rgb, alpha):
    r, g, b, a = under
    out = alpha + a * (1 - alpha)
    if out == 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda top, bottom: (top * alpha + bottom * a * (1 - alpha)) / out
    return (mix(rgb[0], r), mix(rgb[1], g), mix(rgb[2], b), out)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def gradient(top, bottom, y0, y1):
    def colour(y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


# --- the padlock emblem --------------------------------------------------------------------------

def draw_padlock(canvas, x, y, size):
    """A white padlock on a blue rounded square, the square's top-left corner at x, y."""
    s = size / 64.0
    half = size / 2
    canvas.fill(lambda px, py: rounded_box(px, py, x + half, y + half, half - s, half - s, 13 * s),
                gradient(BLUE_TOP, BLUE_BOTTOM, y, y + size))
    # Shackle: a half ring with two legs reaching into the body.
    shackle = [(x + 21 * s, y + 34 * s)] + arc(x + 32 * s, y + 24 * s, 11 * s, 180, 0) + [(x + 43 * s, y + 34 * s)]
    canvas.fill(stroke(shackle, 6 * s), WHITE)
    canvas.fill(lambda px, py: rounded_box(px, py, x + 32 * s, y + 41 * s, 17 * s, 13 * s, 4 * s), WHITE)
    # Keyhole cut back to the background colour.
    keyhole_colour = gradient(BLUE_TOP, BLUE_BOTTOM, y, y + size)
    canvas.fill(lambda px, py: circle(px, py, x + 32 * s, y + 38 * s, 4.5 * s), keyhole_colour)
    canvas.fill(stroke([(x + 32 * s, y + 39 * s), (x + 32 * s, y + 47 * s)], 4 * s), keyhole_colour)


# --- the wordmark --------------------------------------------------------------------------------

def wordmark_strokes(x, baseline, x_height, width):
    """Monoline letters of "Varnel"; returns the strokes and the right edge."""
    h = x_height
    r = (h - width) / 2           # bowl radius to the stroke's centre line
    mid = baseline - h / 2        # centre of the bowls
    top = baseline - h + width / 2
    bottom = baseline - width / 2
    cap = baseline - h * 1.45 + width / 2
    gap = h * 0.28
    strokes = []

    # V
    vw = h * 1.0
    strokes.append([(x, cap), (x + vw / 2, bottom), (x + vw, cap)])
    x += vw + gap

    # a: a bowl with its stem on the right
    strokes.append(arc(x + r, mid, r, 0, 360, 48))
    strokes.append([(x + 2 * r, top), (x + 2 * r, bottom)])
    x += 2 * r + gap + width / 2

    # r: a stem with a shoulder
    strokes.append([(x, top), (x, bottom)])
    strokes.append(arc(x + r, mid + width * 0.2, r, 180, 75, 16))
    x += r * 1.35 + gap

    # n: a stem, an arch and a second stem
    strokes.append([(x, top), (x, bottom)])
    strokes.append(arc(x + r, mid, r, 180, 0, 24) + [(x + 2 * r, bottom)])
    x += 2 * r + gap + width / 2

    # e: a bar and a bowl opened at the lower right
    strokes.append([(x, mid), (x + 2 * r, mid)])
    strokes.append(arc(x + r, mid, r, 0, 315, 42))
    x += 2 * r + gap + width / 2

    # l
    strokes.append([(x, cap), (x, bottom)])
    return strokes, x + width / 2


def draw_logo(canvas):
    height = canvas.height
    emblem = round(height * 0.8)
    x_height = height * 0.36
    width = height * 0.09
    baseline = height * 0.72
    # Lay the text out once to learn its width, then centre emblem and text together.
    _, text_right = wordmark_strokes(0, baseline, x_height, width)
    spacing = height * 0.18
    total = emblem + spacing + text_right
    left = (canvas.width - total) / 2
    draw_padlock(canvas, left, (height - emblem) / 2, emblem)
    strokes, _ = wordmark_strokes(left + emblem + spacing + width / 2, baseline, x_height, width)
    for points in strokes:
        canvas.fill(stroke(points, width), INK)


# --- output --------------------------------------------------------------------------------------

def c_array(name, data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    return "const uint8_t %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    icon = Canvas(64, 64)
    draw_padlock(icon, 0, 0, 64)
    logo = Canvas(320, 80)
    draw_logo(logo)
    images = {"icon104.png": icon.png(), "logo108.png": logo.png()}
    for name, data in images.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

    source = [
        "// Generated by app/art/make_artwork.py; edit the script, not this file.\n",
        '#include "Artwork.h"\n\n#include <cstdint>\n\nnamespace {\n\n',
        # The byte rows keep the layout written here; the formatter would only reflow them.
        "// clang-format off\n",
        c_array("kIconPng", images["icon104.png"]),
        "\n",
        c_array("kLogoPng", images["logo108.png"]),
        "// clang-format on\n",
        "\n} // namespace\n\n",
        "// A white padlock on a blue rounded square.\n",
        "const platform::ImageResource kProgramIcon = {kProgramIconId, kIconPng, static_cast<int>(sizeof(kIconPng))};\n",
        "// The padlock beside the \"Varnel\" wordmark.\n",
        "const platform::ImageResource kAboutLogo = {kAboutLogoId, kLogoPng, static_cast<int>(sizeof(kLogoPng))};\n",
    ]
    with open(ARTWORK_CPP, "w") as f:
        f.write("".join(source))


if __name__ == "__main__":
    main()
