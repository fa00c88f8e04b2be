#pragma once
// The shapes DXF entities make through the build's insert transforms:
// circles and arcs that unequal scales turn into ellipses, ellipses as
// loose arcs, bulged segments, light-weight polylines and texts. With no
// insert open the transforms leave every point as it is, so the entities
// read directly make the same shapes.
#include <cmath>
#include <string>
#include <vector>

#include "common/model/point.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_build.h"

namespace korv {

// A point in an entity's own plane as seen in the drawing's: mirrored in x
// when seen from below.
inline Point OwnPlane(const Point& p, int zSign) { return zSign < 0 ? Point{-p.x, p.y} : p; }

// The image through the insert transforms of the ellipse c + cos t u + sin t w
// of a block's plane (u and w its half-diameters at the parameters 0 and
// pi/2), told by its axes as the ellipse builder takes them: the point of
// the image at parameter t is centre + cos(t - shift) major + sin(t - shift)
// minor, the minor axis a quarter turn clockwise of the major one when the
// transforms mirror.
struct EllipseImage {
  Point centre;
  Point major;
  Point minor;
  double shift = 0.0;
  bool mirrored = false;
  double MajorLength() const { return std::hypot(major.x, major.y); }
  double MinorLength() const { return std::hypot(minor.x, minor.y); }
  // Turns, mirrors and equal scales keep a circle a circle.
  bool IsCircle() const { return std::fabs(MajorLength() - MinorLength()) < kCoincidenceTolerance; }
};

// A circle of a block's plane, centre and radius, as an ellipse: its
// half-diameters at the angles 0 and 90 degrees, seen from below mirrored
// in x like its centre.
EllipseImage ImageOfCircle(const DxfTransformStack& t, const Point& centre, double radius, int zSign);

// Makes the loose arcs of an ellipse image, from the parameter `start` to
// `end` of the ellipse it is the image of when partial, whole otherwise.
void AddEllipseImage(DxfBuild& build, const EllipseImage& image, bool partial, double start, double end);

// Makes the loose arcs of an ellipse (centre, major axis vector, minor to
// major ratio, start and end parameters in radians) through the build's
// transforms. A full turn of parameters makes the whole ellipse. Seen from
// below (zSign -1) its parameters run clockwise in the drawing.
void AddTransformedEllipse(DxfBuild& build, const Point& centre, const Point& vector, double ratio, double start,
                           double end, int zSign);

// A segment from `from` to `to` in the block's plane, with the bulge of
// the vertex it leaves. Unequal scales make a bulged one part of an
// ellipse.
void AddTransformedSegment(DxfBuild& build, const Point& from, const Point& to, double bulge);

// One vertex of a light-weight polyline: its point and the bulge of the
// segment that leaves it.
struct DxfPolyVertex {
  Point point{0.0, 0.0};
  double bulge = 0.0;
};

// Makes the segments of a light-weight polyline through the build's
// transforms: between its vertices, each with the bulge of the vertex it
// leaves, and the closing one when it is closed. Its points lie in its own
// plane; seen from below (zSign -1) they are mirrored in x.
void AddDxfLwPolyline(DxfBuild& build, const std::vector<DxfPolyVertex>& vertices, bool closed, int zSign);

// Makes a text element whose insertion point (bottom left) is `at`; the
// element keeps its top-left corner.
Element* AddDxfText(DesignDatabase& design, const std::string& text, const Point& at, double height,
                    double angle);

}  // namespace korv
