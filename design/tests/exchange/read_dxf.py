"""Reads a DXF file with ezdxf and prints what it holds, one entity a line.

Usage: read_dxf.py DXF_FILE OUT_FILE

The first line is "AUDIT <errors>"; then per entity of the model space:
  LINE x1 y1 x2 y2
  ARC cx cy r sx sy ex ey
  CIRCLE cx cy r
  POLYLINE closed vertices, followed by "V x y" per vertex and by
  "BULGE i cx cy r" for every bulged segment i (its arc's centre, radius).
"""
import sys

import ezdxf
from ezdxf.math import bulge_to_arc


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    out = ["AUDIT %d" % len(auditor.errors)]
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            out.append("LINE %.9f %.9f %.9f %.9f" % (s.x, s.y, t.x, t.y))
        elif kind == "ARC":
            c = e.dxf.center
            s, t = e.start_point, e.end_point
            out.append("ARC %.9f %.9f %.9f %.9f %.9f %.9f %.9f" % (c.x, c.y, e.dxf.radius, s.x, s.y, t.x, t.y))
        elif kind == "CIRCLE":
            c = e.dxf.center
            out.append("CIRCLE %.9f %.9f %.9f" % (c.x, c.y, e.dxf.radius))
        elif kind == "POLYLINE":
            vertices = list(e.vertices)
            out.append("POLYLINE %d %d" % (1 if e.is_closed else 0, len(vertices)))
            for v in vertices:
                out.append("V %.9f %.9f" % (v.dxf.location.x, v.dxf.location.y))
            n = len(vertices)
            for i, v in enumerate(vertices):
                bulge = v.dxf.bulge
                if not bulge or (i == n - 1 and not e.is_closed):
                    continue
                start = v.dxf.location
                end = vertices[(i + 1) % n].dxf.location
                centre, _, _, radius = bulge_to_arc(start, end, bulge)
                out.append("BULGE %d %.9f %.9f %.9f" % (i, centre.x, centre.y, radius))
        else:
            out.append("OTHER %s" % kind)
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
