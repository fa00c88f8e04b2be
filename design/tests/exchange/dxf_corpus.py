"""Writes the DXF reader's test corpus with ezdxf and what a reader must
make of it, or explodes an existing DXF file the same way.

Usage: dxf_corpus.py corpus OUT_DIR    writes corpus_r12.dxf, corpus_r2000.dxf,
                                       corpus_below.dxf and beside each its .txt
       dxf_corpus.py explode DXF OUT   the expectations of one file
       dxf_corpus.py units OUT_DIR     writes one flange drawn in millimetres,
                                       inches and metres (flange_mm.dxf,
                                       flange_in.dxf, flange_m.dxf) and the
                                       millimetre drawing's expectations
                                       (flange_mm.txt)

Expectations, one a line, in world coordinates, as ezdxf explodes the
model space (inserts through virtual_entities(), arrays through
multi_insert()); arcs are given counter-clockwise from start to end:
  POINT x y
  LINE x1 y1 x2 y2
  ARC cx cy r sx sy ex ey
  CIRCLE cx cy r
  ELLIPSE cx cy mx my ratio full sx sy ex ey hx hy   (major axis m, the point h halfway along)
  TEXT x y angle height text        (insertion point, base line direction)
  MTEXT x y height text
  CLOSED n                          closed outlines (for automatic profiling)
A text read directly is imported half as high again as the file says; a
text of a block keeps its height: the heights below are the imported ones.
Spline frame vertices of polylines are left out before exploding.
"""
import math
import sys

import ezdxf
from ezdxf.math import Vec3


def wcs_arc(e):
    ocs = e.ocs()
    c = ocs.to_wcs(e.dxf.center)
    s, t = e.start_point, e.end_point
    if e.dxf.extrusion.z < 0:
        s, t = t, s
    return "ARC %.9f %.9f %.9f %.9f %.9f %.9f %.9f" % (c.x, c.y, e.dxf.radius, s.x, s.y, t.x, t.y)


def without_frame_vertices(polyline):
    copy = polyline.copy()
    copy.vertices[:] = [v for v in copy.vertices if not v.dxf.flags & 16]
    return copy


def explode(e, out, in_block):
    kind = e.dxftype()
    if kind == "INSERT":
        for placed in e.multi_insert():
            for v in placed.virtual_entities():
                explode(v, out, True)
    elif kind == "POLYLINE":
        for v in without_frame_vertices(e).virtual_entities():
            explode(v, out, in_block)
    elif kind == "LWPOLYLINE":
        for v in e.virtual_entities():
            explode(v, out, in_block)
    elif kind == "POINT":
        p = e.dxf.location
        out.append("POINT %.9f %.9f" % (p.x, p.y))
    elif kind == "LINE":
        s, t = e.dxf.start, e.dxf.end
        out.append("LINE %.9f %.9f %.9f %.9f" % (s.x, s.y, t.x, t.y))
    elif kind == "ARC":
        out.append(wcs_arc(e))
    elif kind == "CIRCLE":
        c = e.ocs().to_wcs(e.dxf.center)
        out.append("CIRCLE %.9f %.9f %.9f" % (c.x, c.y, e.dxf.radius))
    elif kind == "ELLIPSE":
        c, m = e.dxf.center, e.dxf.major_axis
        full = abs(e.dxf.start_param) < 1e-9 and abs(e.dxf.end_param - math.tau) < 1e-9
        s, t = e.start_point, e.end_point
        if e.dxf.extrusion.z < 0:
            s, t = t, s
        sweep = (e.dxf.end_param - e.dxf.start_param) % math.tau
        mid = list(e.vertices([e.dxf.start_param + sweep / 2]))[0]
        out.append("ELLIPSE %.9f %.9f %.9f %.9f %.9f %d %.9f %.9f %.9f %.9f %.9f %.9f"
                   % (c.x, c.y, m.x, m.y, e.dxf.ratio, 1 if full else 0, s.x, s.y, t.x, t.y, mid.x, mid.y))
    elif kind == "TEXT":
        ocs = e.ocs()
        p = ocs.to_wcs(e.dxf.insert)
        d = ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation))
        angle = math.atan2(d.y, d.x) % math.tau
        height = e.dxf.height * (1.0 if in_block else 1.5)
        out.append("TEXT %.9f %.9f %.9f %.9f %s" % (p.x, p.y, angle, height, e.dxf.text))
    elif kind == "MTEXT":
        p = e.dxf.insert
        out.append("MTEXT %.9f %.9f %.9f %s" % (p.x, p.y, e.dxf.char_height * 1.5, e.text))
    else:
        out.append("OTHER %s" % kind)


def explode_file(path):
    doc = ezdxf.readfile(path)
    out = []
    for e in doc.modelspace():
        explode(e, out, False)
    return out


def polyline2d(layout, points, closed, frame=()):
    """A 2D POLYLINE through (x, y, bulge) points; indexes in `frame` are
    spline frame control points."""
    p = layout.add_polyline2d([(x, y) for x, y, _ in points], close=closed)
    for i, v in enumerate(p.vertices):
        v.dxf.bulge = points[i][2]
        if i in frame:
            v.dxf.flags = 16
    return p


def build(version):
    doc = ezdxf.new(version, units=4)
    msp = doc.modelspace()
    closed = 0
    modern = version != "R12"

    # Inner block: a bit of every kind a block keeps.
    inner = doc.blocks.new("INNER", base_point=(5, 5))
    inner.add_line((5, 5), (25, 5))
    inner.add_arc((15, 15), 6, 30, 200)
    inner.add_circle((40, 10), 3)
    inner.add_point((0, 0))
    inner.add_text("IN", dxfattribs={"insert": (5, 25), "height": 2, "rotation": 15})
    polyline2d(inner, [(50, 0, 0), (60, 0, 0.5), (60, 10, 0), (55, 12, -0.3)], True)
    if modern:
        inner.add_ellipse((80, 10), major_axis=(8, 3), ratio=0.5)
        inner.add_ellipse((100, 10), major_axis=(0, 7), ratio=0.4, start_param=0.3, end_param=2.2)

    # Outer block: inserts the inner one turned, mirrored and scaled, and a
    # line of its own.
    outer = doc.blocks.new("OUTER", base_point=(0, 0))
    outer.add_line((0, -5), (120, -5))
    outer.add_blockref("INNER", (0, 0), dxfattribs={"rotation": 30, "xscale": 1.5, "yscale": 1.5})
    outer.add_blockref("INNER", (0, 60), dxfattribs={"rotation": -20, "xscale": -1, "yscale": 1})

    # Direct entities, apart from each other.
    msp.add_point((-50, -50))
    msp.add_line((-50, -40), (-20, -30))
    msp.add_arc((-40, -100), 8, 300, 45)
    msp.add_circle((-80, -100), 5)
    closed += 1
    msp.add_text("DIRECT", dxfattribs={"insert": (-60, -140), "height": 2.5, "rotation": 30})
    polyline2d(msp, [(-200, 0, 0), (-180, 0, 0.4), (-180, 20, 1.8), (-190, 25, -0.7)], False)
    polyline2d(msp, [(-200, 50, 0), (-180, 50, 1), (-180, 70, 0), (-200, 70, 0.25)], True)
    closed += 1
    polyline2d(msp, [(-200, 100, 0), (-195, 110, 0), (-190, 100, 0), (-185, 110, 0), (-180, 100, 0)], False,
               frame=(1, 3))
    polyline2d(msp, [(-200, 150, 0), (-195, 160, 0), (-180, 150, 0.3), (-185, 170, 0), (-200, 170, 0)], True,
               frame=(1, 3))
    closed += 1
    if modern:
        msp.add_lwpolyline([(-300, 0, 0, 0, 0.5), (-280, 0, 0, 0, -2.2), (-280, 20, 0, 0, -0.2)], format="xyseb")
        lw = msp.add_lwpolyline([(-300, 50, 0, 0, 0), (-280, 50, 0, 0, 0.3), (-280, 70, 0, 0, 0),
                                 (-300, 70, 0, 0, 0.6)], format="xyseb")
        lw.close(True)
        closed += 1
        msp.add_ellipse((-300, -100), major_axis=(12, 5), ratio=0.45)
        closed += 1
        msp.add_ellipse((-300, -150), major_axis=(-4, 9), ratio=0.6, start_param=4.0, end_param=1.0)
        msp.add_mtext("FIRST\\PSECOND", dxfattribs={"insert": (-400, 0), "char_height": 3})

    # Two deep, placed four ways: plain, turned and scaled, mirrored, and
    # as a column and row array.
    msp.add_blockref("OUTER", (0, 0))
    msp.add_blockref("OUTER", (300, 0), dxfattribs={"rotation": 45, "xscale": 0.75, "yscale": 0.75})
    msp.add_blockref("OUTER", (700, 0), dxfattribs={"xscale": -2, "yscale": 2, "rotation": 10})
    array = msp.add_blockref("OUTER", (0, 400), dxfattribs={"rotation": 15})
    array.dxf.column_count = 3
    array.dxf.row_count = 2
    array.dxf.column_spacing = 250
    array.dxf.row_spacing = 180
    # Each placement of OUTER holds two of INNER, each with one closed
    # polyline, one circle and (R2000) one full ellipse.
    closed += (1 + 1 + 1 + 6) * 2 * (3 if modern else 2)
    # Lines only: a scale that differs between x and y.
    lines = doc.blocks.new("LINES", base_point=(0, 0))
    lines.add_line((0, 0), (10, 0))
    lines.add_line((0, 0), (0, 10))
    msp.add_blockref("LINES", (-500, -500), dxfattribs={"xscale": 3, "yscale": -0.5, "rotation": 70})
    # Curves placed with unequal scales: circles, arcs and bulges become
    # ellipses and parts of them, an ellipse another ellipse. Plain, turned
    # and mirrored, and inside a block placed again (with equal scales:
    # ezdxf folds two inserts into one, which cannot hold the shear that
    # unequal scales of both would make).
    curves = doc.blocks.new("CURVES", base_point=(3, -2))
    curves.add_circle((0, 0), 5)
    curves.add_arc((20, 0), 4, 30, 250)
    curves.add_arc((40, 0), 6, 300, 80)
    polyline2d(curves, [(50, -5, 0.6), (60, -5, 0), (60, 5, -0.4), (50, 5, 0)], False)
    if modern:
        curves.add_ellipse((80, 0), major_axis=(6, 2), ratio=0.5, start_param=0.5, end_param=4.0)
        curves.add_ellipse((100, 0), major_axis=(0, 4), ratio=0.7)
    twice = doc.blocks.new("CURVES2", base_point=(0, 0))
    twice.add_blockref("CURVES", (10, 10), dxfattribs={"xscale": 1, "yscale": 2.5, "rotation": 40})
    msp.add_blockref("CURVES", (-600, 300), dxfattribs={"xscale": 2, "yscale": 3})
    msp.add_blockref("CURVES", (-600, 500), dxfattribs={"xscale": -1.5, "yscale": 0.5, "rotation": 25})
    msp.add_blockref("CURVES2", (-900, 300), dxfattribs={"xscale": -2, "yscale": 2, "rotation": -15})
    # Each placement holds one whole circle and (R2000) one whole ellipse.
    closed += 3 * (2 if modern else 1)
    return doc, closed


def build_below():
    """Entities seen from below (extrusion 0, 0, -1) directly, in blocks and
    as inserts; polylines in blocks; a block placing one defined after it."""
    doc = ezdxf.new("R2000", units=4)
    msp = doc.modelspace()
    below = {"extrusion": (0, 0, -1)}

    outer = doc.blocks.new("OUTER", base_point=(2, 1))
    outer.add_blockref("LATER", (10, 0), dxfattribs={"rotation": 30})
    outer.add_blockref("LATER", (60, 0), dxfattribs=dict(below, rotation=20, xscale=1.5, yscale=1.5))
    outer.add_line((0, 0), (5, 5), dxfattribs=below)
    outer.add_circle((-10, 3), 2.5, dxfattribs=below)

    later = doc.blocks.new("LATER", base_point=(1, 2))
    later.add_lwpolyline([(0, 0, 0, 0, 0.4), (20, 0, 0, 0, 0), (20, 10, 0, 0, -0.6), (0, 10, 0, 0, 0)],
                         format="xyseb", close=True)
    later.add_lwpolyline([(30, 0, 0, 0, 0.3), (40, 5, 0, 0, 0), (30, 10, 0, 0, 0)], format="xyseb",
                         dxfattribs=below)
    later.add_arc((50, 5), 4, 10, 130, dxfattribs=below)
    later.add_circle((60, 5), 2, dxfattribs=below)
    later.add_arc((70, 5), 3, 200, 20)
    later.add_line((80, 0), (90, 8))

    msp.add_blockref("OUTER", (0, 0))
    msp.add_blockref("OUTER", (200, 100), dxfattribs=dict(below, rotation=45))
    msp.add_blockref("LATER", (-200, 0), dxfattribs=dict(below, xscale=-1))
    msp.add_blockref("LATER", (-300, -200), dxfattribs=dict(below, rotation=-35, xscale=0.5, yscale=0.5))
    msp.add_lwpolyline([(-100, -100, 0, 0, 0.5), (-80, -100, 0, 0, 0), (-80, -80, 0, 0, -1), (-95, -85, 0, 0, 0)],
                       format="xyseb", dxfattribs=below)
    closed = msp.add_lwpolyline([(-100, 100, 0, 0, 0), (-80, 100, 0, 0, 0.7), (-80, 120, 0, 0, 0)], format="xyseb",
                                dxfattribs=below)
    closed.close(True)
    msp.add_line((-50, -50), (-40, -30), dxfattribs=below)
    msp.add_arc((-60, 80), 7, 300, 60, dxfattribs=below)
    msp.add_circle((-70, 60), 3, dxfattribs=below)
    msp.add_ellipse((-150, 80), major_axis=(6, 3), ratio=0.5, start_param=0.4, end_param=2.5, dxfattribs=below)
    # Curves seen from below in a block placed with unequal scales, and
    # placed so from below.
    curves = doc.blocks.new("CURVES", base_point=(0, 0))
    curves.add_circle((10, 5), 3, dxfattribs=below)
    curves.add_arc((25, 5), 4, 20, 160, dxfattribs=below)
    curves.add_ellipse((40, 5), major_axis=(5, 1), ratio=0.6, start_param=1.0, end_param=5.0, dxfattribs=below)
    msp.add_blockref("CURVES", (-400, 300), dxfattribs={"xscale": 2, "yscale": 1, "rotation": 30})
    msp.add_blockref("CURVES", (-400, 500), dxfattribs=dict(below, xscale=1, yscale=-3))
    # LATER (a closed polyline and a circle) is placed twice in each of the
    # two OUTERs and twice directly; each OUTER adds a circle; two direct;
    # each CURVES a circle.
    closed = 2 * (2 * 2 + 2) + 2 + 2 + 2
    return doc, closed


def build_flange(insunits, mm_per_unit):
    """A 12 inch square flange with rounded corners, a bore, four bolt holes
    placed as a block, a slot of two arcs and two lines, and a text; its
    sizes given in millimetres and written in the drawing's units."""
    doc = ezdxf.new("R2000", units=insunits)
    msp = doc.modelspace()

    def u(*values):
        return tuple(v / mm_per_unit for v in values)

    r = 25.4
    side = 304.8
    msp.add_lwpolyline([u(r, 0) + (0, 0, 0), u(side - r, 0) + (0, 0, 0.41421356237309503),
                        u(side, r) + (0, 0, 0), u(side, side - r) + (0, 0, 0.41421356237309503),
                        u(side - r, side) + (0, 0, 0), u(r, side) + (0, 0, 0.41421356237309503),
                        u(0, side - r) + (0, 0, 0), u(0, r) + (0, 0, 0.41421356237309503)],
                       format="xyseb", close=True)
    msp.add_circle(u(152.4, 152.4), *u(50.8))
    bolt = doc.blocks.new("BOLT", base_point=u(0, 0))
    bolt.add_circle(u(0, 0), *u(9.525))
    for x, y in ((50.8, 50.8), (254.0, 50.8), (254.0, 254.0), (50.8, 254.0)):
        msp.add_blockref("BOLT", u(x, y))
    # A slot: two half circles joined by lines.
    msp.add_arc(u(127.0, 25.4 + 12.7), *u(6.35), 90, 270)
    msp.add_arc(u(177.8, 25.4 + 12.7), *u(6.35), 270, 90)
    msp.add_line(u(127.0, 31.75), u(177.8, 31.75))
    msp.add_line(u(177.8, 44.45), u(127.0, 44.45))
    msp.add_text("FLANGE", dxfattribs={"insert": u(101.6, 228.6), "height": u(12.7)[0]})
    return doc, 1 + 1 + 4 + 1


def main():
    if sys.argv[1] == "units":
        out_dir = sys.argv[2]
        for name, insunits, mm_per_unit in (("mm", 4, 1.0), ("in", 1, 25.4), ("m", 6, 1000.0)):
            doc, closed = build_flange(insunits, mm_per_unit)
            doc.saveas("%s/flange_%s.dxf" % (out_dir, name))
        with open("%s/flange_mm.txt" % out_dir, "w") as f:
            f.write("\n".join(explode_file("%s/flange_mm.dxf" % out_dir) + ["CLOSED %d" % closed]) + "\n")
        return
    if sys.argv[1] == "explode":
        with open(sys.argv[3], "w") as f:
            f.write("\n".join(explode_file(sys.argv[2])) + "\n")
        return
    out_dir = sys.argv[2]
    for version, name in (("R12", "corpus_r12"), ("R2000", "corpus_r2000")):
        doc, closed = build(version)
        path = "%s/%s.dxf" % (out_dir, name)
        doc.saveas(path)
        lines = explode_file(path) + ["CLOSED %d" % closed]
        with open("%s/%s.txt" % (out_dir, name), "w") as f:
            f.write("\n".join(lines) + "\n")
    doc, closed = build_below()
    path = "%s/corpus_below.dxf" % out_dir
    doc.saveas(path)
    with open("%s/corpus_below.txt" % out_dir, "w") as f:
        f.write("\n".join(explode_file(path) + ["CLOSED %d" % closed]) + "\n")


if __name__ == "__main__":
    main()
