#!/usr/bin/env python3
"""Writes bracket.cmp, the hand-made component file the component file tests
compare against. Kept out of the build; run it again only when the fixture is
meant to change, and look at the difference before committing it.

The component: a closed 100 x 50 rectangle whose lower-left corner lies at
(10, 20) in the design, drawn anticlockwise from that corner, cut
anticlockwise (side 1), with a line lead-in (extension flag set) entering
the left edge half way up and a line lead-out after an overrun of 2, and a
set of five round holes of diameter 8 whose third hole is excluded.
Everything below is laid out from the record layout of the file, not from
the program's writer.

The lead-out's end point is where the lead geometry puts it: the overrun
runs from the entry (0, 25) against the chain up the left edge to the exit
(0, 27); the lead-out with its extension leaves along the edge's travel
direction (0, -1) turned by the angle 0.5 and reversed, 4 long.
"""
import math
import struct
import sys
from pathlib import Path

REC = 50


def mbf_single(value):
    """IEEE single -> 4-byte Microsoft Binary Format."""
    if value == 0.0:
        return b"\0\0\0\0"
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    sign = bits >> 31
    exponent = (bits >> 23) & 0xFF
    mantissa = bits & 0x7FFFFF
    return struct.pack("<I", mantissa | (sign << 23) | ((exponent + 2) << 24))


def mbf_double(value):
    """IEEE double -> 8-byte Microsoft Binary Format (low three bits of the
    55-bit MBF mantissa are zero)."""
    if value == 0.0:
        return b"\0" * 8
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    sign = bits >> 63
    exponent = (bits >> 52) & 0x7FF
    mantissa = bits & ((1 << 52) - 1)
    mbf_exponent = exponent - 1023 + 129
    assert 0 < mbf_exponent < 256
    return struct.pack("<Q", (mantissa << 3) | (sign << 55) | (mbf_exponent << 56))


class Record:
    def __init__(self, size=REC, fill=b" "):
        self.b = bytearray(fill * size)

    def put(self, offset, data):
        self.b[offset:offset + len(data)] = data
        return self

    def bytes(self):
        return bytes(self.b)


def lead_in(type_, flags, angle, x, y, length):
    r = Record()
    r.put(0, b"081").put(3, b"\0" * 8).put(11, bytes([type_])).put(12, bytes([flags]))
    r.put(13, b"\0" * 4).put(17, mbf_single(0.0)).put(22, mbf_single(angle)).put(26, b"\0" * 4)
    r.put(30, mbf_single(x)).put(34, mbf_single(y)).put(38, mbf_single(length))
    return r.bytes()


def lead_out(type_, ext, angle, x, y, length, overrun):
    r = Record()
    r.put(0, b"081").put(3, b"\0" * 8).put(11, bytes([type_])).put(12, bytes([ext]))
    r.put(13, b"\0" * 4).put(17, mbf_single(0.0)).put(22, mbf_single(angle)).put(26, b"\0" * 4)
    r.put(30, mbf_single(x)).put(34, mbf_single(y)).put(38, mbf_single(length))
    r.put(42, mbf_single(overrun))
    return r.bytes()


def count(last, kerf, area, perimeter):
    r = Record()
    r.put(0, b"081").put(3, mbf_single(last)).put(7, mbf_single(last)).put(11, b"C").put(12, kerf)
    r.put(13, mbf_single(area)).put(17, mbf_single(perimeter)).put(21, b" ").put(22, b"\0" * 8)
    return r.bytes()


def geometry(x, y, code, cx=0.0, cy=0.0, radius=0.0):
    r = Record()
    r.put(0, b"09").put(2, mbf_double(x)).put(10, mbf_double(y)).put(18, bytes([code]) + b"\0" * 7)
    r.put(26, mbf_double(cx)).put(34, mbf_double(cy)).put(42, mbf_double(radius))
    return r.bytes()


def hole_header(kind, a, b, c, d, flag):
    r = Record()
    r.put(0, b"08").put(2, bytes([kind])).put(3, mbf_single(a)).put(7, mbf_single(b))
    r.put(11, mbf_single(c)).put(15, mbf_single(d)).put(19, bytes([flag])).put(20, b"\0" * 30)
    return r.bytes()


def holes(*places):
    r = Record()
    r.put(0, b"09")
    places = list(places) + [(999999.0, 999999.0)] * (3 - len(places))
    for i, (x, y) in enumerate(places):
        r.put(2 + 16 * i, mbf_double(x)).put(10 + 16 * i, mbf_double(y))
    return r.bytes()


def main(out):
    # Element records from record 15.
    body = [
        lead_in(123, 0x01, 1.5, 0.0, 25.0, 5.0),             # 15
        lead_out(131, 1, 0.5, -4.0 * math.sin(0.5), 27.0 + 4.0 * math.cos(0.5), 4.0, 2.0),  # 16
        count(22, b"-", 5000.0, 300.0),                      # 17: closed, side 1 x role 1 >= 0
        geometry(0.0, 0.0, 2),                               # 18 line from (10, 20)
        geometry(100.0, 0.0, 2),                             # 19
        geometry(100.0, 50.0, 2),                            # 20
        geometry(0.0, 50.0, 2),                              # 21
        geometry(0.0, 0.0, 1),                               # 22 closing record
        hole_header(1, 8.0, 0.0, 0.0, 0.0, 0),               # 23
        holes((10.0, 10.0), (90.0, 10.0), (10.0, 40.0)),     # 24: holes 1, 2 and 4
        holes((50.0, 25.0)),                                 # 25: hole 5; hole 3 is excluded
    ]
    block1 = Record(350)
    block1.put(0, b"011").put(3, b"HDR-TEXT").put(46, struct.pack("<h", 3)).put(48, struct.pack("<H", 2))
    description = b"Bracket plate with five holes".ljust(78)
    block1.put(50, b"02").put(100, b"03").put(102, description[:40])
    block1.put(150, b"04").put(152, description[40:78]).put(190, b"\0\0").put(196, struct.pack("<h", 3))
    block1.put(200, b"05").put(202, b"M").put(203, mbf_single(5000.0)).put(207, mbf_single(300.0))
    block1.put(250, b"06").put(252, mbf_single(0.0) + mbf_single(100.0) + mbf_single(0.0) + mbf_single(50.0)
                               + mbf_single(0.0))
    runs = [15, 22, 0, 0, 22, 24, 0, 0, 0, 0]
    block1.put(300, b"07").put(302, b"".join(mbf_single(v) for v in runs))

    payload = b"".join(t.ljust(51, b"\0") for t in (b"c:", b"DES1", b"bracket.des"))
    block2 = bytearray(b" " * 350)
    it = iter(payload)
    for i in range(350):
        if i % REC < 2:
            continue
        try:
            block2[i] = next(it)
        except StopIteration:
            break
    for tag in range(7):
        block2[tag * REC:tag * REC + 2] = b"0" + bytes([ord("1") + tag])

    data = block1.bytes() + bytes(block2) + b"".join(body)
    assert len(data) == 700 + 11 * REC
    Path(out).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).with_name("bracket.cmp")))
