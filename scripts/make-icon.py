#!/usr/bin/env python3
"""Writes the program's icon (32 x 32, 32-bit with alpha) to the file given: the
yellow frame of the tray animation, from the rows of shell/res/picture.inc, which
shell/TrayImages.cpp draws as well. The Windows build runs it (shell/CMakeLists.txt).
    scripts/make-icon.py OUT.ico"""
import pathlib
import struct
import sys

SIZE = 32
COLOURS = {".": 0, "#": 0xFFF5D21E, "o": 0xFF5A4A10, "*": 0xFF1E4FD8}  # yellow band


def pixels(picture):
    rows = [line.strip().rstrip(",").strip('"') for line in picture.read_text().splitlines()
            if line.startswith('"')]
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        sys.exit(f"{picture}: not {SIZE} rows of {SIZE} pixels")
    return [COLOURS[c] for row in rows for c in row]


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


if len(sys.argv) != 2:
    sys.exit(__doc__)
picture = pathlib.Path(__file__).resolve().parent.parent / "shell/res/picture.inc"
pathlib.Path(sys.argv[1]).write_bytes(ico(pixels(picture)))
