#!/usr/bin/env python3
"""Writes shapes.des, the hand-made design geometry file the design file
tests compare against. Kept out of the build; run it again only when the
fixture is meant to change, and look at the difference before committing it.

The design (millimetres, named c: DES1 shapes.des, view -10,-10 to 110,60,
dimension style 3.5, 1, 2, 2.5, 15 with 2 decimals), in list order:
  a hidden point at (5, 7.25);
  four lines round the rectangle (0, 0) (100, 0) (100, 50) (0, 50), each used
  once by the profile;
  the closed profile on them, anticlockwise from (0, 0), area 5000 and
  perimeter 300, its third element a pre-cut with a corner size of 2.5;
  a full circle of radius 12.5 at (50, 25);
  the text "Bracket" at (10, 60), angle 0.25, height 5.
Everything below is laid out from the record layout of the file (a 266-byte
header, 138-byte records, little-endian), not from the program's writer.
"""
import struct
import sys
from pathlib import Path

HEADER = 266
REC = 138
NONE = -1

POINT, LINE, CIRCLE, PFELEM, PROFILE, TEXT = 1, 2, 3, 4, 5, 14
MILLIMETRES = 164
COMPLETE = 0x01


def record(kind, number, nxt, prev, use_count=0, hidden=0, data=b""):
    head = struct.pack("<HiiiiH", kind, number, nxt, prev, use_count, hidden)
    body = head + data
    assert len(body) <= REC
    return body + b"\0" * (REC - len(body))


def point(x, y):
    return struct.pack("<dd", x, y)


def text(value, size):
    raw = value.encode("ascii")[: size - 1]
    return raw + b"\0" * (size - len(raw))


corners = [(0.0, 0.0), (100.0, 0.0), (100.0, 50.0), (0.0, 50.0)]
# Direction cosines and sines of the four sides, anticlockwise.
directions = [(1.0, 0.0), (0.0, 1.0), (-1.0, 0.0), (0.0, -1.0)]

out = bytearray()
header = bytearray(HEADER)
struct.pack_into("<iii", header, 23, 0, 11, 12)           # first, last, element count
struct.pack_into("<dddd", header, 35, -10.0, -10.0, 110.0, 60.0)
struct.pack_into("<hh", header, 67, MILLIMETRES, 4)        # units, version
struct.pack_into("<ddddd", header, 71, 3.5, 1.0, 2.0, 2.5, 15.0)
struct.pack_into("<h", header, 111, 2)                     # decimals
header[113:164] = text("c:", 51)
header[164:215] = text("DES1", 51)
header[215:266] = text("shapes.des", 51)
out += header

# Numbers: point 0, lines 1-4, profile elements 5-8, profile 9, circle 10,
# text 11. The design list runs 0, 1, 2, 3, 4, 9, 10, 11.
out += record(POINT, 0, 1, NONE, hidden=1, data=point(5.0, 7.25))
for i, (a, (c, s)) in enumerate(zip(corners, directions)):
    b = corners[(i + 1) % 4]
    # Distance of the line from the origin across it, and where its ends
    # lie along it.
    d = a[1] * c - a[0] * s
    t1 = a[0] * c + a[1] * s
    t2 = b[0] * c + b[1] * s
    data = struct.pack("<Bddddd", 1, d, t1, t2, s, c) + point(*a) + point(*b)
    out += record(LINE, 1 + i, 2 + i if i < 3 else 9, i, use_count=1, data=data)
for i in range(4):
    end = corners[(i + 1) % 4]
    corner = 2.5 if i == 2 else 0.0
    pre_cut = 1 if i == 2 else 0
    data = struct.pack("<ib", 1 + i, 1) + point(*end) + struct.pack("<d", corner) + b"\0\0" + struct.pack("<h", pre_cut)
    out += record(PFELEM, 5 + i, 6 + i if i < 3 else NONE, 4 + i if i > 0 else NONE, data=data)
measures = point(0, 0) + point(100, 50) + point(0, 0) + point(0, 0) + point(0, 0) + struct.pack("<dd", 5000, 300)
out += record(PROFILE, 9, 10, 4, data=struct.pack("<iiiiB", 5, 8, 0, 4, COMPLETE) + measures)
circle = struct.pack("<Bd", 0, 12.5) + point(50, 25) + point(62.5, 25) + point(62.5, 25)
out += record(CIRCLE, 10, 11, 9, data=circle)
body = b"Bracket\0"
pieces = (len(body) + REC - 1) // REC
out += record(TEXT, 11, NONE, 10, data=struct.pack("<H", pieces) + point(10, 60) + struct.pack("<dd", 0.25, 5))
out += body + b"\0" * (pieces * REC - len(body))

target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("shapes.des")
target.write_bytes(bytes(out))
