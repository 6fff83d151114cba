#!/usr/bin/env python3
"""Writes the picture fixtures ImageMagick cannot make: a small placeable WMF (pen, brushes, a
rectangle, an ellipse, a text) and 4-bit PCX files (one plane of 4 bits, four planes of 1 bit) of a
16-colour picture, with the expected pixels beside them."""
import struct
import sys


def wmf(path):
    records = []

    def rec(function, *words, raw=b""):
        body = b"".join(struct.pack("<h", w) for w in words) + raw
        size = 3 + len(body) // 2
        records.append(struct.pack("<IH", size, function) + body)

    def colorref(r, g, b):
        return struct.pack("<I", r | (g << 8) | (b << 16))

    rec(0x020B, 0, 0)           # SetWindowOrg(y, x)
    rec(0x020C, 100, 200)       # SetWindowExt(y, x)
    rec(0x0102, 1)              # SetBkMode: transparent
    rec(0x02FC, 0, raw=colorref(255, 0, 0) + struct.pack("<h", 0))   # object 0: red brush
    rec(0x02FA, 0, 1, 0, raw=colorref(0, 0, 0))                       # object 1: black pen, width 1
    rec(0x02FC, 0, raw=colorref(0, 0, 255) + struct.pack("<h", 0))   # object 2: blue brush
    rec(0x012D, 0)              # SelectObject red brush
    rec(0x012D, 1)              # SelectObject pen
    rec(0x041B, 90, 90, 10, 10)  # Rectangle(bottom, right, top, left)
    rec(0x012D, 2)              # SelectObject blue brush
    rec(0x0418, 90, 190, 10, 110)  # Ellipse(bottom, right, top, left)
    # Pie(yEnd, xEnd, yStart, xStart, bottom, right, top, left): the left half of a small circle
    rec(0x081A, 98, 184, 75, 184, 98, 198, 75, 170)
    rec(0x0209, raw=colorref(0, 128, 0))  # SetTextColor: green
    text = b"WMF"
    rec(0x0521, len(text), raw=text + b"\0" + struct.pack("<hh", 92, 20))  # TextOut(count, text, y, x)
    rec(0x0000)                 # end of file
    body = b"".join(records)
    max_record = max(len(r) // 2 for r in records)
    total_words = 9 + len(body) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, total_words, 3, max_record, 0)
    # Placeable header: 200 x 100 units at 96 units per inch, 200 x 100 pixels.
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 200, 100, 96, 0)
    checksum = 0
    for w in struct.unpack("<10H", placeable[:20]):
        checksum ^= w
    placeable += struct.pack("<H", checksum)
    with open(path, "wb") as f:
        f.write(placeable + header + body)


def rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        j = i
        while j < len(line) and j - i < 63 and line[j] == line[i]:
            j += 1
        count = j - i
        if count > 1 or line[i] >= 0xC0:
            out += bytes([0xC0 | count, line[i]])
        else:
            out.append(line[i])
        i = j
    return bytes(out)


def pcx4(path, rows, palette, planar):
    height, width = len(rows), len(rows[0])
    if planar:
        bpp, planes = 1, 4
        bpl = (width + 7) // 8
    else:
        bpp, planes = 4, 1
        bpl = (width + 1) // 2
    bpl += bpl % 2
    header = bytearray(128)
    header[0], header[1], header[2], header[3] = 0x0A, 5, 1, bpp
    struct.pack_into("<HHHH", header, 4, 0, 0, width - 1, height - 1)
    struct.pack_into("<HH", header, 12, 96, 96)
    for i, (r, g, b) in enumerate(palette[:16]):
        header[16 + 3 * i:19 + 3 * i] = bytes([r, g, b])
    header[65] = planes
    struct.pack_into("<HH", header, 66, bpl, 1)
    data = bytearray()
    for row in rows:
        line = bytearray()
        if planar:
            for p in range(4):
                plane = bytearray(bpl)
                for x, index in enumerate(row):
                    if index & (1 << p):
                        plane[x // 8] |= 0x80 >> (x % 8)
                line += plane
        else:
            packed = bytearray(bpl)
            for x, index in enumerate(row):
                packed[x // 2] |= (index << 4) if x % 2 == 0 else index
            line += packed
        data += rle(line)
    with open(path, "wb") as f:
        f.write(bytes(header) + bytes(data))


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "wmf":
        wmf(path)
    else:
        # A 16-colour picture with every palette index, 23 x 9 (odd sizes pad the lines).
        palette = [(i * 16, 255 - i * 16, (i * 53) % 256) for i in range(16)]
        rows = [[(x + y) % 16 for x in range(23)] for y in range(9)]
        pcx4(path, rows, palette, kind == "pcx4planar")
        with open(path + ".expected", "w") as f:
            for row in rows:
                f.write(" ".join("%02X%02X%02X" % palette[i] for i in row) + "\n")
