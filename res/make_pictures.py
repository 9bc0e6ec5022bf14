#!/usr/bin/env python3
"""Draws the program's pictures and writes them beside this script:

  quendrel.ico   the main window's icon: 32x32 and 16x16, 24-bit with a mask
  banner.bmp     the About box banner: 480x120, 24-bit, uncompressed
  hand.cur       the link's pointing hand: 32x32, monochrome and 256-colour,
                 hot spot at the finger tip (0, 0)

Plain python3, no modules beyond the standard library. Run it again after a
change and commit the files it writes.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SAND = (222, 200, 150)
RED = (200, 20, 20)
DARK_RED = (110, 0, 0)

# 5x7 capitals of the program's name.
GLYPHS = {
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
}


def blank(width, height, colour):
    return [[colour for _ in range(width)] for _ in range(height)]


def rainbow(t):
    """A colour that runs through the hues as t goes from 0 to 1."""
    h = (t % 1.0) * 6.0
    i = int(h)
    f = h - i
    q = 1.0 - f
    r, g, b = [(1, f, 0), (q, 1, 0), (0, 1, f), (0, q, 1), (f, 0, 1), (1, 0, q)][i % 6]
    return (int(40 + 200 * r), int(40 + 200 * g), int(40 + 200 * b))


def draw_sine(pixels, amplitude, cycles, thickness):
    height = len(pixels)
    width = len(pixels[0])
    middle = height / 2.0
    for x in range(width):
        y = middle - amplitude * math.sin(2 * math.pi * cycles * x / width)
        colour = rainbow(x / width)
        for dy in range(-thickness, thickness + 1):
            yy = int(round(y + dy))
            if 0 <= yy < height:
                pixels[yy][x] = colour


def draw_text(pixels, text, left, top, scale, colour, shadow):
    for index, letter in enumerate(text):
        rows = GLYPHS[letter]
        x0 = left + index * 6 * scale
        for row, bits in enumerate(rows):
            for col, bit in enumerate(bits):
                if bit != '1':
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        sx = x0 + col * scale + dx
                        sy = top + row * scale + dy
                        if shadow and 0 <= sy + 3 < len(pixels) and 0 <= sx + 3 < len(pixels[0]):
                            pixels[sy + 3][sx + 3] = shadow
        for row, bits in enumerate(rows):
            for col, bit in enumerate(bits):
                if bit != '1':
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[top + row * scale + dy][x0 + col * scale + dx] = colour


def bmp_rows_24(pixels):
    """Bottom-up rows of BGR bytes, each padded to four bytes."""
    out = bytearray()
    width = len(pixels[0])
    pad = (4 - (width * 3) % 4) % 4
    for row in reversed(pixels):
        for (r, g, b) in row:
            out += bytes((b, g, r))
        out += b'\0' * pad
    return bytes(out)


def mask_rows(mask):
    """Bottom-up rows of a 1-bit mask (1 = transparent), padded to four bytes."""
    out = bytearray()
    width = len(mask[0])
    stride = ((width + 31) // 32) * 4
    for row in reversed(mask):
        line = bytearray(stride)
        for x, bit in enumerate(row):
            if bit:
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    return bytes(out)


def info_header(width, height, bits, colours, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 0, 0, colours, 0)


def write_bmp(path, pixels):
    data = bmp_rows_24(pixels)
    header = info_header(len(pixels[0]), len(pixels), 24, 0, len(data))
    offset = 14 + len(header)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset))
        f.write(header)
        f.write(data)


def icon_image(pixels, mask):
    size = len(pixels)
    data = bmp_rows_24(pixels) + mask_rows(mask)
    return info_header(size, size * 2, 24, 0, 0) + data


def write_icon_file(path, kind, images):
    """images: (width, height, field_a, field_b, bytes); for an icon the two
    fields are planes and bit count, for a cursor the hot spot."""
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, kind, len(images)))
        offset = 6 + 16 * len(images)
        for (w, h, colours, a, b, blob) in images:
            f.write(struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, a, b, len(blob), offset))
            offset += len(blob)
        for image in images:
            f.write(image[5])


def make_icon(size):
    """A sine wave in channel colours on the grey of the views, in a frame."""
    pixels = blank(size, size, (128, 128, 128))
    for i in range(size):
        pixels[0][i] = pixels[i][0] = (255, 255, 255)
        pixels[size - 1][i] = pixels[i][size - 1] = (64, 64, 64)
    inner = [row[1:size - 1] for row in pixels[1:size - 1]]
    draw_sine(inner, (size - 6) / 2.5, 1.5, 1 if size >= 32 else 0)
    for y in range(size - 2):
        for x in range(size - 2):
            pixels[y + 1][x + 1] = inner[y][x]
    mask = [[0] * size for _ in range(size)]
    return pixels, mask


# The pointing hand, finger tip at the top left. '#' outline, '.' white.
HAND = [
    "##",
    "#.#",
    "#..#",
    " #..#",
    "  #..#",
    "   #..#",
    "    #..#",
    "     #..###",
    "      #...#####",
    "       #.......##",
    "     ###..#.#...#",
    "    #..#........#",
    "    #...........#",
    "     #..........#",
    "      #.........#",
    "       #.......#",
    "        #......#",
    "         #.....#",
    "          #####",
]


def make_cursor_masks():
    size = 32
    colour = [[None] * size for _ in range(size)]
    for y, line in enumerate(HAND):
        for x, ch in enumerate(line):
            if ch == '#':
                colour[y][x] = 0
            elif ch == '.':
                colour[y][x] = 1
    return colour


def cursor_mono(colour):
    size = 32
    xor = [[1 if colour[y][x] == 1 else 0 for x in range(size)] for y in range(size)]
    andm = [[1 if colour[y][x] is None else 0 for x in range(size)] for y in range(size)]
    header = info_header(size, size * 2, 1, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    return header + palette + mask_rows(xor) + mask_rows(andm)


def cursor_256(colour):
    size = 32
    header = info_header(size, size * 2, 8, 256, 0)
    palette = bytearray(256 * 4)
    palette[4:8] = bytes((255, 255, 255, 0))
    rows = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            rows.append(1 if colour[y][x] == 1 else 0)
    andm = [[1 if colour[y][x] is None else 0 for x in range(size)] for y in range(size)]
    return header + bytes(palette) + bytes(rows) + mask_rows(andm)


def make_banner():
    pixels = blank(480, 120, SAND)
    draw_sine(pixels, 42, 2.0, 3)
    text = "QUENDREL"
    scale = 9
    width = len(text) * 6 * scale - scale
    # The About box shows the whole banner, drawn to the dialog's width.
    draw_text(pixels, text, (480 - width) // 2, (120 - 7 * scale) // 2, scale, RED, DARK_RED)
    return pixels


def main():
    write_bmp(os.path.join(HERE, 'banner.bmp'), make_banner())
    big, big_mask = make_icon(32)
    small, small_mask = make_icon(16)
    write_icon_file(os.path.join(HERE, 'quendrel.ico'), 1, [
        (32, 32, 0, 1, 24, icon_image(big, big_mask)),
        (16, 16, 0, 1, 24, icon_image(small, small_mask)),
    ])
    colour = make_cursor_masks()
    write_icon_file(os.path.join(HERE, 'hand.cur'), 2, [
        (32, 32, 2, 0, 0, cursor_mono(colour)),
        (32, 32, 0, 0, 0, cursor_256(colour)),
    ])


if __name__ == '__main__':
    main()
