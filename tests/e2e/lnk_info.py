#!/usr/bin/env python3
"""Prints the target path and the working folder of a Windows shortcut (.lnk), one
per line: what the Shell Link format's LinkInfo (or relative path) and WORKING_DIR
hold. Usage: lnk_info.py FILE.lnk"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def main(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit("not a shortcut: " + path)
    flags = struct.unpack_from("<I", data, 20)[0]
    pos = 76
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, base = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            end = data.index(b"\0", pos + base)
            target = data[pos + base:end].decode("cp1252")
        pos += size

    def string():
        nonlocal pos
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        if flags & IS_UNICODE:
            text = data[pos:pos + 2 * count].decode("utf-16-le")
            pos += 2 * count
        else:
            text = data[pos:pos + count].decode("cp1252")
            pos += count
        return text

    if flags & HAS_NAME:
        string()
    relative = string() if flags & HAS_RELATIVE_PATH else ""
    working = string() if flags & HAS_WORKING_DIR else ""
    print((target or relative).rstrip("\0"))
    print(working.rstrip("\0"))


if __name__ == "__main__":
    main(sys.argv[1])
