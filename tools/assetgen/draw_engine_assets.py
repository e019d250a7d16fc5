#!/usr/bin/env python3
"""Draws the engine's own pictures into src/engine/assets/images/ as PNG files.

    tools/assetgen/draw_engine_assets.py [OUT_DIR]

varn.png     the engine's logo: a white "V" with a spark on a blue field (shown clipped to a circle)
tqlogo.png   the logo of the start-up page: the same white "V" and spark, ringed, on a clear field for its blue
unknown.png  the stand-in of a picture that cannot be shown: a grey landscape in a frame
empty.png    the empty-list mark: an open grey tray

Only the standard library: every pixel is the average of 4 x 4 samples of simple shapes.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def png_bytes(width, height, rows):
    """RGBA rows (lists of 4-tuples) as a PNG file."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw.extend((r, g, b, a))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def render(width, height, layers):
    """layers: (inside(x, y) -> bool, (r, g, b, a)) painted in order with source-over blending."""
    rows = []
    step = 1.0 / SAMPLES
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    r = g = b = a = 0.0
                    for inside, (cr, cg, cb, ca) in layers:
                        if not inside(x, y):
                            continue
                        sa = ca / 255.0
                        r = cr * sa + r * (1 - sa)
                        g = cg * sa + g * (1 - sa)
                        b = cb * sa + b * (1 - sa)
                        a = sa + a * (1 - sa)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            # The colour sums are premultiplied; the file holds straight alpha.
            row.append(tuple(min(255, round(c / n / alpha)) for c in acc[:3]) + (min(255, round(alpha * 255)),))
        rows.append(row)
    return png_bytes(width, height, rows)


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        nx = min(max(x, left + radius), right - radius)
        ny = min(max(y, top + radius), bottom - radius)
        return (x - nx) ** 2 + (y - ny) ** 2 <= radius * radius

    return inside


def frame(left, top, right, bottom, radius, width):
    outer = rounded_rect(left, top, right, bottom, radius)
    inner = rounded_rect(left + width, top + width, right - width, bottom - width, max(0.0, radius - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(points):
    """Even-odd fill of a closed polygon."""

    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def stroke(x0, y0, x1, y1, half):
    """A straight stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half

    return inside


def clip(shape, region):
    return lambda x, y: region(x, y) and shape(x, y)


def spark(cx, cy, long, short):
    """A four-pointed star."""
    points = []
    for k in range(8):
        angle = math.pi / 4 * k - math.pi / 2
        radius = long if k % 2 == 0 else short
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return polygon(points)


def engine_logo():
    size = 200
    blue = (0x21, 0x96, 0xF3, 255)
    deep = (0x15, 0x65, 0xC0, 255)
    white = (255, 255, 255, 255)
    return render(size, size, [
        (lambda x, y: True, blue),
        # A darker lower half gives the field some depth.
        (lambda x, y: y > x * 0.35 + 118, deep),
        (stroke(58, 62, 100, 148, 15), white),
        (stroke(142, 62, 100, 148, 15), white),
        (spark(150, 48, 20, 6), white),
    ])


def splash_logo():
    size = 200
    white = (255, 255, 255, 255)
    return render(size, size, [
        (ring(100, 100, 96, 88), white),
        (stroke(62, 66, 100, 144, 14), white),
        (stroke(138, 66, 100, 144, 14), white),
        (spark(144, 52, 18, 5), white),
    ])


def unknown_picture():
    size = 96
    grey = (0x9E, 0x9E, 0x9E, 255)
    light = (0xF2, 0xF2, 0xF2, 255)
    mid = (0xC4, 0xC4, 0xC4, 255)
    inner = rounded_rect(16, 22, 80, 74, 4)
    return render(size, size, [
        (rounded_rect(16, 22, 80, 74, 6), light),
        (clip(polygon([(16, 74), (40, 44), (58, 66), (66, 56), (80, 72), (80, 74)]), inner), mid),
        (circle(62, 38, 6), mid),
        (frame(16, 22, 80, 74, 6, 4), grey),
    ])


def empty_mark():
    size = 64
    grey = (0xBD, 0xBD, 0xBD, 255)
    light = (0xEE, 0xEE, 0xEE, 255)
    tray = [(8, 34), (18, 16), (46, 16), (56, 34), (56, 52), (8, 52)]
    return render(size, size, [
        (polygon(tray), light),
        (lambda x, y: any(stroke(*a, *b, 2.0)(x, y) for a, b in zip(tray, tray[1:] + tray[:1])), grey),
        # The tray's floor with a dip where a thing would lie.
        (stroke(8, 34, 22, 34, 2.0), grey),
        (stroke(42, 34, 56, 34, 2.0), grey),
        (stroke(22, 34, 26, 40, 2.0), grey),
        (stroke(26, 40, 38, 40, 2.0), grey),
        (stroke(38, 40, 42, 34, 2.0), grey),
    ])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src", "engine", "assets", "images")
    os.makedirs(out, exist_ok=True)
    for name, draw in (("varn.png", engine_logo), ("tqlogo.png", splash_logo), ("unknown.png", unknown_picture),
                       ("empty.png", empty_mark)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw())


if __name__ == "__main__":
    main()
