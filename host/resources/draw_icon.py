#!/usr/bin/env python3
"""Draws the product mark (the boot splash's badge) into a Windows icon file.

The mark lives in a 64 x 64 view box: a rounded square with a slate-to-green gradient and
a faint white outline, a white route (a bar and a stem that bends to the left) and a
yellow pin with a dark dot. The pulsing ring of the splash is an animation and is left
out, as in the splash's reduced-motion form.

Usage: draw_icon.py OUTPUT.ico
Writes seven 32-bit images (16 to 256 pixels); the 256-pixel one is PNG-compressed.
"""

import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

SLATE = (0x0F, 0x17, 0x2A)
GREEN = (0x0D, 0x7C, 0x66)
WHITE = (0xFF, 0xFF, 0xFF)
YELLOW = (0xF5, 0xB8, 0x00)

ROUTE_HALF_WIDTH = 5.5 / 2


def cubic(p0, p1, p2, p3, steps):
    points = []
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        points.append(tuple(u**3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t**3 * d
                            for a, b, c, d in zip(p0, p1, p2, p3)))
    return points


# "M18 22H46" and "M32 22V38C32 43 28 46 23 46H20" as polylines.
ROUTE_BAR = [(18, 22), (46, 22)]
ROUTE_STEM = [(32, 22), (32, 38)] + cubic((32, 38), (32, 43), (28, 46), (23, 46), 24) + [(20, 46)]
ROUTE_SEGMENTS = [(a, b) for line in (ROUTE_BAR, ROUTE_STEM) for a, b in zip(line, line[1:])]


def segment_distance(px, py, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def rounded_square_distance(px, py):
    # x 0.75, y 0.75, 62.5 x 62.5, corner radius 17.25.
    half, radius = 31.25, 17.25
    qx = abs(px - 32) - half + radius
    qy = abs(py - 32) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(distance, pixel):
    """Share of a pixel covered by the inside (distance < 0) of a shape."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def over(dst, color, alpha):
    """Paints a colour with the alpha over a premultiplied pixel."""
    r, g, b, a = dst
    return (color[0] * alpha + r * (1 - alpha), color[1] * alpha + g * (1 - alpha),
            color[2] * alpha + b * (1 - alpha), alpha + a * (1 - alpha))


def render(size):
    """Rows of straight-alpha RGBA tuples, top row first."""
    pixel = 64.0 / size
    rows = []
    for y in range(size):
        row = []
        py = (y + 0.5) * pixel
        for x in range(size):
            px = (x + 0.5) * pixel
            color = (0.0, 0.0, 0.0, 0.0)
            square = rounded_square_distance(px, py)
            fill = coverage(square, pixel)
            if fill > 0:
                # The gradient runs from (0,0) to (64,64) in view-box units.
                t = max(0.0, min(1.0, (px + py) / 128))
                gradient = tuple(s + (e - s) * t for s, e in zip(SLATE, GREEN))
                color = over(color, gradient, fill)
            outline = coverage(abs(square) - 0.75, pixel)
            if outline > 0:
                color = over(color, WHITE, 0.16 * outline)
            if 14 <= px <= 50 and 18 <= py <= 50:
                route = min(segment_distance(px, py, a, b) for a, b in ROUTE_SEGMENTS)
                color = over(color, WHITE, coverage(route - ROUTE_HALF_WIDTH, pixel))
            pin = math.hypot(px - 44, py - 43)
            if pin < 8:
                color = over(color, YELLOW, coverage(pin - 6.5, pixel))
                color = over(color, SLATE, coverage(pin - 2.6, pixel))
            r, g, b, a = color
            if a > 0:
                r, g, b = r / a, g / a, b / a
            row.append(tuple(int(round(max(0.0, min(255.0, v)))) for v in (r, g, b, a * 255)))
        rows.append(row)
    return rows


def png(size, rows):
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib(size, rows):
    """A 32-bit device-independent bitmap as icons store it: bottom-up BGRA, then the
    1-bit mask (set where the image is fully transparent) in rows of whole 32-bit words."""
    mask_stride = (size + 31) // 32 * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def icon(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        dimension = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return directory + data


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_icon.py OUTPUT.ico")
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 256 else dib(size, rows)))
    with open(sys.argv[1], "wb") as out:
        out.write(icon(images))


if __name__ == "__main__":
    main()
