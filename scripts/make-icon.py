#!/usr/bin/env python3
"""Writes shell/res/morvek-csv.ico: the program's icon, the yellow frame of the
tray animation as shell/TrayImages.cpp draws it (32 x 32, 32-bit with alpha)."""
import math
import pathlib
import struct

SIZE = 32
BAND = 0xF5D21E


def pixels():
    px = [0] * (SIZE * SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            distance = abs(x + y - (SIZE - 1)) / math.sqrt(2.0)
            if distance <= 6.0:
                px[y * SIZE + x] = 0xFF000000 | BAND
            elif distance <= 7.2:
                px[y * SIZE + x] = 0xFF5A4A10
    for centre in range(5, SIZE, 7):
        cx, cy = centre, SIZE - 1 - centre
        for y in range(cy - 2, cy + 3):
            for x in range(cx - 2, cx + 3):
                if 0 <= x < SIZE and 0 <= y < SIZE and (x - cx) ** 2 + (y - cy) ** 2 <= 5:
                    px[y * SIZE + x] = 0xFF1E4FD8
    return px


def ico(px):
    # A bitmap in the icon: bottom-up rows, the height counts colour and mask.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(struct.pack("<I", px[y * SIZE + x])
                      for y in reversed(range(SIZE)) for x in range(SIZE))
    mask = b"\0" * (SIZE * SIZE // 8)  # the alpha channel decides; rows of 4 bytes
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + image


out = pathlib.Path(__file__).resolve().parent.parent / "shell/res/morvek-csv.ico"
out.write_bytes(ico(pixels()))
