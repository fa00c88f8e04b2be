#!/usr/bin/env python3
"""Writes the nest and group file fixtures the nest file tests compare
against: every_code.nst (a nest using every record code), cluster.grp (a
group with members and its own cutting path) and legacy.grp (a group file of
the older layout, in inches). Kept out of the build; run it again only when
the fixtures are meant to change, and look at the difference before
committing them.

Everything is laid out from the record tables of the two files, not from
the program's writer. The nest (plate 3000 x 1500, material 0 of job1):

  1  enslaved part abcdefgh.cmp (12 characters) at (100, 100)
  2  archived text "OLD" at (10, 20), height 5
  3  archived, mirrored part abcdefghi.cmp (13 characters) at (200, 300),
     angle 0.5
  4  a part named with 41 characters at (500, 500) with its own lead-in
     (line with extension, 5 long, at (0, 25)) and lead-out (line, 3 long)
  5  a rapid move into (700, 600), then a feed move to (800, 600) that leads
     into part 6: stored as the move's start with feed 0, then its end
  6  a part named with 42 characters at (800, 550)
  7  a rapid move to (1000, 1000)
  8  texts of 28 and 29 characters
  9  a stop marker, a start marker and a head spacing
 10  a line, a radius, an angle and a diameter dimension
 11  skeleton parameters
 12  the group cluster.grp placed at (2000, 800)
 13  the part legacy.grp, read from an older group file, at (2500, 300)
"""
import struct
from pathlib import Path

BLOCK = 29
HEADER = 203


def mbf(value):
    """IEEE single -> 4-byte Microsoft Binary Format."""
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    exponent = (bits >> 23) & 0xFF
    if exponent == 0:
        return b"\0\0\0\0"
    sign = bits >> 31
    mantissa = bits & 0x7FFFFF
    return struct.pack("<I", mantissa | (sign << 23) | ((exponent + 2) << 24))


def mbf_double(value):
    if value == 0.0:
        return b"\0" * 8
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    sign = bits >> 63
    exponent = (bits >> 52) & 0x7FF
    mantissa = bits & ((1 << 52) - 1)
    return struct.pack("<Q", (mantissa << 3) | (sign << 55) | ((exponent - 1023 + 129) << 56))


def i16(v):
    return struct.pack("<h", v)


class Rec:
    def __init__(self, size=BLOCK, fill=b" "):
        self.b = bytearray(fill * size)

    def put(self, offset, data):
        self.b[offset:offset + len(data)] = data
        return self

    def bytes(self):
        return bytes(self.b)


def continuations(text):
    out = b""
    for i in range(0, len(text), BLOCK):
        out += Rec(fill=b"\0").put(0, text[i:i + BLOCK]).bytes()
    return out


def placement(code, x, y, angle, name):
    r = Rec().put(0, mbf(x)).put(4, mbf(y)).put(8, mbf(angle)).put(12, bytes([code]))
    r.put(13, name[:12])
    rest = name[12:]
    n = (len(rest) + BLOCK - 1) // BLOCK
    r.put(25, bytes([n]))
    return r.bytes() + continuations(rest)


def text(code, x, y, angle, height, characters):
    n = (len(characters) + 1 + BLOCK - 1) // BLOCK
    r = Rec().put(0, mbf(x)).put(4, mbf(y)).put(8, mbf(angle)).put(12, bytes([code]))
    r.put(13, mbf(height)).put(17, i16(n))
    body = characters + b"\0" * (n * BLOCK - len(characters))
    return r.bytes() + body


def marker(code, x, y, size):
    return Rec().put(0, mbf(x)).put(4, mbf(y)).put(8, mbf(size)).put(12, bytes([code])).bytes()


def move(x, y, feed):
    return Rec().put(0, mbf(x)).put(4, mbf(y)).put(8, mbf(0.0)).put(12, bytes([7])).put(13, bytes([feed])).bytes()


def cells(code, values):
    """values: five reals of one block at offsets 0, 4, 8, 13, 17."""
    r = Rec(fill=b"\0")
    for offset, value in zip((0, 4, 8, 13, 17), values):
        r.put(offset, mbf(value))
    return r.put(12, bytes([code])).bytes()


NAME41 = b"abcdefghijklmnopqrstuvwxyz0123456789a.cmp"
NAME42 = b"abcdefghijklmnopqrstuvwxyz0123456789ab.cmp"
assert len(NAME41) == 41 and len(NAME42) == 42


def nest_records():
    out = b""
    out += placement(0x01 | 0x20, 100.0, 100.0, 0.0, b"abcdefgh.cmp")
    out += text(0x03 | 0x40, 10.0, 20.0, 0.0, 5.0, b"OLD")
    out += placement(0x01 | 0x40 | 0x80, 200.0, 300.0, 0.5, b"abcdefghi.cmp")
    # Own lead-in: point (0, 25), length 5, kind line with extension, angle
    # 0, direction 1. Own lead-out: point (0, 25), length 3, kind line,
    # angle 0, overrun 0.
    out += Rec(fill=b"\0").put(0, mbf(0.0)).put(4, mbf(25.0)).put(8, mbf(5.0)).put(12, bytes([10])) \
        .put(13, struct.pack("<H", 0x0100 | 123)).put(15, mbf(0.0)).put(19, bytes([1])).bytes()
    out += Rec(fill=b"\0").put(0, mbf(0.0)).put(4, mbf(25.0)).put(8, mbf(3.0)).put(12, bytes([12])) \
        .put(13, struct.pack("<H", 131)).put(15, mbf(0.0)).put(19, mbf(0.0)).bytes()
    out += placement(0x01, 500.0, 500.0, 0.0, NAME41)
    out += move(700.0, 600.0, 0)
    out += move(800.0, 600.0, 1)
    out += placement(0x01, 800.0, 550.0, 0.0, NAME42)
    out += move(1000.0, 1000.0, 0)
    out += text(0x03, 1000.0, 1000.0, 0.25, 10.0, b"x" * 28)
    out += text(0x03, 1000.0, 900.0, 0.0, 10.0, b"y" * 29)
    out += marker(5, 1100.0, 1100.0, 4.0)
    out += marker(6, 50.0, 60.0, 4.0)
    out += Rec().put(0, mbf(1200.0)).put(4, mbf(1200.0)).put(8, mbf(300.0)).put(12, bytes([11])) \
        .put(13, mbf(5.0)).bytes()
    # Line dimension values 1-9: first point, second point, anchor, value,
    # direction.
    out += cells(13, (0.0, 0.0, 100.0, 0.0, 1.0)) + cells(13, (50.0, -20.0, 100.0, 0.0, 0.0))
    # Radius: centre, anchor, value, direction; integer value 7.
    out += cells(14, (300.0, 300.0, 320.0, 320.0, 0.5)) + cells(14, (25.0, 7.0, 0.0, 0.0, 0.5))
    # Angle: anchor, vertex, arm start, arm end, radius, angle.
    out += cells(15, (10.0, 10.0, 0.0, 0.0, 0.0)) + cells(15, (20.0, 0.0, 0.0, 20.0, 45.0))
    # Diameter, as the radius.
    out += cells(16, (400.0, 400.0, 420.0, 420.0, 1.0)) + cells(16, (50.0, 9.0, 0.0, 0.0, 0.0))
    out += Rec(fill=b"\0").put(0, mbf(10.0)).put(4, mbf(5.0)).put(8, mbf(50.0)).put(12, bytes([19])) \
        .put(13, bytes([3])).put(14, i16(4)).put(16, mbf(500.0)).put(20, bytes([1])).put(21, i16(-2)) \
        .put(23, mbf(250.0)).bytes()
    out += placement(0x01, 2000.0, 800.0, 0.0, b"cluster.grp")
    out += placement(0x02, 2500.0, 300.0, 0.0, b"legacy.grp")
    return out


# Entities of the nest list: the plate, 13 parts, texts and markers above,
# the three moves written (the rapid one into the feed move stands in for
# itself), 4 dimensions and the skeleton: every record but the lead
# overrides, the settings and the options counts one, and the plate one.
ENTITIES = 1 + 20


def nest_header():
    r = Rec(HEADER)
    count = ENTITIES + 5
    r.put(0, b"1").put(1, i16(count >> 16)).put(53, bytes([1]))
    r.put(54, i16(3)).put(56, i16(-2)).put(87, b"SECOND")
    r.put(112, i16(5)).put(114, i16(0)).put(145, struct.pack("<H", count & 0xFFFF)).put(147, b"M")
    r.put(148, mbf(3000.0)).put(152, mbf(1500.0)).put(156, mbf(10.0))
    r.put(160, b"P1234" + b"\0" * 9)
    r.put(174, mbf(-75.0)).put(178, mbf(-37.5)).put(182, mbf(3075.0)).put(186, mbf(1537.5))
    r.put(190, b" ").put(191, bytes([0x20, 0x20, 0x20, 0x42])).put(195, bytes([0x20, 0x20, 0x20, 0x42]))
    # Mark plate first (bit 0 clear), trace plate outline, punch all features.
    r.put(199, bytes([0x02 | 0x08]))
    return r.bytes()


def settings_and_options():
    dims = Rec(fill=b"\0").put(0, mbf(15.0)).put(4, mbf(10.0)).put(8, mbf(30.0)).put(12, bytes([17])) \
        .put(13, mbf(10.0)).put(17, mbf(10.0)).put(21, i16(1)).bytes()
    options = Rec(fill=b"\0").put(0, bytes([1, 1, 1])).put(3, mbf(10.0)).put(7, mbf(90.0)).put(12, bytes([18])) \
        .put(13, i16(1045)).put(15, i16(3)).put(17, i16(1053)).put(19, mbf(10.0)).put(23, bytes([1, 0])) \
        .put(25, mbf(2.0)).bytes()
    return dims + options


def group_file():
    description = b"D" * 80
    r = Rec(HEADER, b"\0")
    r.put(0, b"1").put(1, i16(5)).put(3, i16(0)).put(5, b"M").put(6, bytes([1]))
    r.put(7, struct.pack("<i", 3)).put(11, struct.pack("<i", 2)).put(15, mbf(1.0))
    r.put(29, description[:79] + b"\0")
    members = placement(0x01, 10.0, 20.0, 0.0, b"abcdefgh.cmp")
    members += text(0x03, 5.0, 5.0, 0.0, 3.0, b"G")
    members += marker(5, 30.0, 30.0, 2.0)
    line = Rec().put(0, mbf(0.0)).put(4, mbf(0.0)).put(8, mbf(10.0)).put(12, mbf(15.0)) \
        .put(16, mbf(0.0)).put(20, mbf(0.0)).put(24, bytes([2, 0, 0, 1, 1])).bytes()
    arc = Rec().put(0, mbf(10.0)).put(4, mbf(15.0)).put(8, mbf(10.0)).put(12, mbf(25.0)) \
        .put(16, mbf(10.0)).put(20, mbf(20.0)).put(24, bytes([3, 1 | 2 | 4, 1, 0xFF, 0xFF])).bytes()
    return r.bytes() + members + line + arc


def legacy_group():
    """A square of one inch, anticlockwise from (0, 0), in the first run."""
    r = Rec(250)
    r.put(1, b"LEGACY        ").put(15, mbf(1.0)).put(19, mbf(4.0)).put(27, b"I")
    r.put(150, mbf(0.0)).put(154, mbf(25.4)).put(158, mbf(0.0)).put(162, mbf(25.4))
    r.put(204, i16(6)).put(206, i16(5)).put(208, i16(0)).put(210, i16(0))
    out = r.bytes()
    corners = [(0.0, 0.0, 2), (1.0, 0.0, 2), (1.0, 1.0, 2), (0.0, 1.0, 2), (0.0, 0.0, 1)]
    for i, (x, y, code) in enumerate(corners):
        rec = Rec(50).put(0, mbf_double(x)).put(8, mbf_double(y)).put(16, mbf_double(code * 1000.0))
        rec.put(24, mbf_double(0.0)).put(32, mbf_double(0.0)).put(40, mbf_double(0.0))
        rec.put(48, b"A" if i == 0 else b" ")
        out += rec.bytes()
    return out


def main():
    here = Path(__file__).resolve().parent
    (here / "every_code.nst").write_bytes(nest_header() + settings_and_options() + nest_records())
    (here / "cluster.grp").write_bytes(group_file())
    (here / "legacy.grp").write_bytes(legacy_group())


if __name__ == "__main__":
    main()
